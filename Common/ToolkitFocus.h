#pragma once
// The keyboard focus and keys as GTK handles them beneath the toolkit: a
// native part of a control (the button inside a choice) can hold the focus
// and take keys that the toolkit's own code never sees.
#include <functional>

class wxActivateEvent;
class wxWindow;

// Removes GTK's own Ctrl+F1 and Shift+F1 bindings of every widget (keyboard
// tooltips, "what's this"), so these keys reach the program's key handling
// and menu accelerators wherever the focus is. Once per run; later calls and
// other toolkits do nothing.
void FreeHelpKeys();

// True when no widget of the top-level window holds its keyboard focus
// (the focus it has, or gets when it becomes active).
bool HasNoFocusWidget(const wxWindow* topLevel);

// Calls stray, queued after the change, each time the focus of a top-level
// window goes astray: to no widget at all, or into watched (the control or a
// native part of it) without a key press or mouse click of the user, and
// when the window becomes active with no focus widget. The call is dropped
// when the focus has moved on by then.
class FocusWatch
{
public:
    FocusWatch(wxWindow* topLevel, wxWindow* watched, std::function<void()> stray);
    ~FocusWatch();
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // The window's focus widget is watched or a part of it.
    bool FocusInWatched() const;

private:
    void OnActivate(wxActivateEvent& event);
    static void OnSetFocus(void* window, void* widget, void* self);
    void Queue(bool intoWatched);

    wxWindow* topLevel;
    wxWindow* watched;
    std::function<void()> stray;
    unsigned long handler = 0;
};
