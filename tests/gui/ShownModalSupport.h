#pragma once
// Modal windows shown for real, as a user meets them: each message box,
// dialog or file chooser that the code under test opens is left to open on
// the screen, and a step of the test acts on it there (real keys with the
// pointer over it, or its own response) once it is mapped.
#include "DisplayWatch.h"
#include "MainFrameTraceSupport.h"
#include "NativeToolkit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace shown {

// The modal window's rectangle on the screen; empty while it is not mapped.
inline wxRect ScreenRect(wxDialog* dialog)
{
    void* widget = dialog ? dialog->GetHandle() : nullptr;
    if (!widget || !native::gtk_widget_get_mapped(widget))
        return wxRect();
    void* window = native::gtk_widget_get_window(widget);
    if (!window)
        return wxRect();
    int x = 0, y = 0;
    native::gdk_window_get_origin(window, &x, &y);
    return wxRect(x, y, native::gdk_window_get_width(window),
                  native::gdk_window_get_height(window));
}

// The GDK window of a window; null before it is realized.
inline void* GdkWindowOf(wxWindow* window)
{
    return window && window->GetHandle() ? native::gtk_widget_get_window(window->GetHandle())
                                         : nullptr;
}

// The window's rectangle with the window manager's frame, as the X server
// has it (the frame extents the window manager set on the window).
inline wxRect FrameRect(wxWindow* window)
{
    void* gdkWindow = GdkWindowOf(window);
    if (!gdkWindow)
        return wxRect();
    native::Rect frame{};
    native::gdk_window_get_frame_extents(gdkWindow, &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

// Answers a GTK dialog as its button of this response would (GTK_RESPONSE_*).
inline void Respond(wxDialog* dialog, int response)
{
    if (dialog->GetHandle())
        native::gtk_dialog_response(dialog->GetHandle(), response);
}

// The whole screen, as the user sees it now.
inline bool SaveScreen(const wxString& name) { return SaveScreenPng(ScreenshotPath(name)); }

// The input faked so far taken by the display and run by the toolkit.
inline void InputRun()
{
    EXPECT_TRUE(display::InputTaken()) << "the display still holds the input";
    PumpEvents();
}

// Real keys: the pointer rests over the window, which then takes them
// (no window manager gives the focus).
inline void PointAt(const wxRect& rect)
{
    wxUIActionSimulator sim;
    display::KeysGoUnderThePointer();
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    InputRun();
}

inline void Key(int keyCode, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    InputRun();
}

// A pause of the user's (a pointer resting, the time between clicks), with
// events run meanwhile. Never a wait for what the program does: wait for that
// state itself.
inline void Settle(long ms = 700)
{
    const wxLongLong until = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < until) {
        wxMilliSleep(20);
        wxYield();
    }
}

// A real click at the middle of a rectangle on the screen, with the pointer
// resting over it for pauseMs first (a menu highlights an item only then).
inline void ClickAt(const wxRect& rect, long pauseMs = 0)
{
    wxUIActionSimulator sim;
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    InputRun();
    if (pauseMs > 0)
        Settle(pauseMs);
    sim.MouseClick();
    InputRun();
}

// A real click at the middle of a window.
inline void Click(wxWindow* window) { ClickAt(window->GetScreenRect()); }

// The X display the toolkit shows its windows on; null on another kind.
inline void* XDisplay()
{
    void* display = native::gdk_display_get_default();
    return display ? native::gdk_x11_display_get_xdisplay(display) : nullptr;
}

// A key pressed and released (with a modifier key held), or a click of the
// first button, that the display queues for the program without the program
// running its loop (as while it is busy).
inline void QueueInput(unsigned long keysym, unsigned long modifier = 0)
{
    void* x = XDisplay();
    ASSERT_TRUE(x);
    const auto key = [x](unsigned long symbol, int down) {
        native::XTestFakeKeyEvent(x, native::XKeysymToKeycode(x, symbol), down, 0);
    };
    if (modifier)
        key(modifier, 1);
    for (int down : {1, 0}) {
        if (keysym)
            key(keysym, down);
        else
            native::XTestFakeButtonEvent(x, 1, down, 0);
    }
    if (modifier)
        key(modifier, 0);
    // Taken by the display and sent on, not yet run by the busy program.
    EXPECT_TRUE(display::InputTaken()) << "the display still holds the queued input";
}
// X key symbols; kClick is QueueInput's click.
constexpr unsigned long kClick = 0, kReturnKey = 0xff0d, kDownKey = 0xff54, kEscapeKey = 0xff1b,
                        kF4Key = 0xffc1, kAltKey = 0xffe9;

// A click of the first button at a screen point, queued as QueueInput does.
// The window manager's click binding holds the pointer from the press until
// it lets the press through; a motion faked meanwhile moves the press and
// release held with it. So the next input waits until the display has taken
// the release (the button is up again), as a hand's next click would.
inline void QueueClickAt(const wxPoint& screen)
{
    void* x = XDisplay();
    ASSERT_TRUE(x);
    native::XTestFakeMotionEvent(x, -1, screen.x, screen.y, 0);
    native::XSync(x, 0);
    QueueInput(kClick);
}

inline void Type(const wxString& text)
{
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    InputRun();
}

// Every window below top (its children, theirs, ...), top-level ones too.
inline std::vector<wxWindow*> Descendants(wxWindow* top)
{
    std::vector<wxWindow*> all, pending(top->GetChildren().begin(), top->GetChildren().end());
    while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        all.push_back(window);
        pending.insert(pending.end(), window->GetChildren().begin(), window->GetChildren().end());
    }
    return all;
}
} // namespace shown

// Lets every modal window open for real while it lives, and runs the next
// queued step on each one once it has been on the screen for a moment. A
// window with no step left is closed by its close box and fails the test; so
// is one still open after 20 seconds.
class ShownModals : public wxModalDialogHook
{
public:
    using Step = std::function<void(wxDialog* dialog, const wxRect& onScreen)>;

    ShownModals()
    {
        ++UnexpectedDialogGuard::scripts(); // these windows are expected
        Register();
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        timer.Start(100);
    }
    ~ShownModals() override
    {
        timer.Stop();
        Unregister();
        --UnexpectedDialogGuard::scripts();
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
    }

    void Then(Step step) { steps.push_back(std::move(step)); }

    std::vector<wxString> titles; // of every window shown, in order

protected:
    int Enter(wxDialog* dialog) override
    {
        // GTK's file dialog passes here twice (its own showing and its dialog's).
        for (const Open& entry : open)
            if (entry.dialog == dialog)
                return wxID_NONE;
        open.push_back({dialog, wxGetLocalTimeMillis(), false});
        titles.push_back(dialog->GetTitle());
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [dialog](const Open& entry) { return entry.dialog == dialog; }),
                   open.end());
    }

private:
    struct Open
    {
        wxDialog* dialog;
        wxLongLong since;
        bool acted;
    };

    void Tick()
    {
        if (open.empty())
            return;
        Open& top = open.back();
        const wxLongLong age = wxGetLocalTimeMillis() - top.since;
        if (age > 20000) {
            ADD_FAILURE() << "still open after 20 s: " << top.dialog->GetTitle();
            Close(top.dialog);
            return;
        }
        if (top.acted || ticking || shown::ScreenRect(top.dialog).IsEmpty())
            return;
        // On the screen for good and, where a window manager gives the
        // focus, with the keyboard, as the user meets it.
        wxDialog* dialog = top.dialog;
        ticking = true;
        const bool ready = display::AwaitWindowManager(dialog, dialog->IsModal(), 2000) &&
                           (!display::HasWindowManager() || display::HasInputFocus(dialog));
        ticking = false;
        const auto still = std::find_if(open.begin(), open.end(), [dialog](const Open& entry) {
            return entry.dialog == dialog;
        });
        if (!ready || still == open.end() || still->acted)
            return; // looked at again at the next tick
        still->acted = true;
        const wxRect rect = shown::ScreenRect(dialog);
        if (steps.empty()) {
            ADD_FAILURE() << "a window with no step: " << dialog->GetTitle();
            Close(dialog);
            return;
        }
        const Step step = steps.front();
        steps.pop_front();
        step(dialog, rect);
    }
    static void Close(wxDialog* dialog)
    {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            shown::Respond(dialog, -4); // GTK_RESPONSE_DELETE_EVENT
    }

    wxTimer timer;
    bool ticking = false; // waiting for the window manager inside a tick
    std::vector<Open> open;
    std::deque<Step> steps;
};

namespace shown {
// A step for a window that takes typed text and Enter (a file chooser's
// name, a prompt's value).
inline ShownModals::Step TypedAndEntered(const wxString& text)
{
    return [text](wxDialog*, const wxRect& rect) {
        PointAt(rect);
        Type(text);
        Settle(); // GTK's chooser enables its button once it has looked the name up
        Key(WXK_RETURN);
    };
}
} // namespace shown
