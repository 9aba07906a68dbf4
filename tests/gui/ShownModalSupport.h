#pragma once
// Modal windows shown for real, as a user meets them: each message box,
// dialog or file chooser that the code under test opens is left to open on
// the screen, and a step of the test acts on it there (real keys with the
// pointer over it, or its own response) once it is mapped.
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

// Whether the window manager has answered the window's showing: the window
// is mapped (viewable, as the X server reported it) inside a frame of the
// window manager's (its frame extents are set).
inline bool Framed(wxWindow* window)
{
    void* gdkWindow = GdkWindowOf(window);
    if (!gdkWindow || !native::gdk_window_is_viewable(gdkWindow))
        return false;
    const wxRect frame = FrameRect(window);
    return frame.width > native::gdk_window_get_width(gdkWindow) &&
           frame.height > native::gdk_window_get_height(gdkWindow);
}

// Runs events until the window manager has placed the window for good: it
// is framed, its frame stays where it is over a few rounds of events and,
// for a window whose place the toolkit keeps (not a native message box),
// the toolkit knows that place (its configure events have arrived). False
// when that does not happen within the time.
inline bool WaitUntilPlaced(wxWindow* window, bool toolkitKeepsPlace = true,
                            long timeoutMs = 15000)
{
    wxRect last;
    int same = 0;
    const wxLongLong until = wxGetLocalTimeMillis() + timeoutMs;
    while (wxGetLocalTimeMillis() < until) {
        wxYield();
        if (Framed(window)) {
            const wxRect frame = FrameRect(window);
            same = frame == last ? same + 1 : 0;
            last = frame;
            if (same >= 3 && (!toolkitKeepsPlace || window->GetScreenRect() == frame))
                return true;
        }
        wxMilliSleep(20);
    }
    return false;
}

// Answers a GTK dialog as its button of this response would (GTK_RESPONSE_*).
inline void Respond(wxDialog* dialog, int response)
{
    if (dialog->GetHandle())
        native::gtk_dialog_response(dialog->GetHandle(), response);
}

// The whole screen, as the user sees it now.
inline bool SaveScreen(const wxString& name) { return SaveScreenPng(ScreenshotPath(name)); }

// Real keys: the pointer rests over the window, which then takes them
// (no window manager gives the focus).
inline void PointAt(const wxRect& rect)
{
    wxUIActionSimulator sim;
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    wxYield();
}

inline void Key(int keyCode, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    wxYield();
}

// A moment for the toolkit to catch up with typed keys.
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
    if (pauseMs > 0)
        Settle(pauseMs);
    else
        wxYield();
    sim.MouseClick();
    wxYield();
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
    native::XSync(x, 0);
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
    constexpr unsigned kFirstButtonDown = 1u << 8; // Button1Mask
    const auto buttonDown = [&] {
        unsigned long root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned state = 0;
        native::XQueryPointer(x, native::XDefaultRootWindow(x), &root, &child, &rootX, &rootY,
                              &windowX, &windowY, &state);
        return (state & kFirstButtonDown) != 0;
    };
    const wxLongLong until = wxGetLocalTimeMillis() + 5000;
    while (buttonDown() && wxGetLocalTimeMillis() < until)
        wxMilliSleep(5);
    EXPECT_FALSE(buttonDown()) << "the display still holds the queued click";
}

inline void Type(const wxString& text)
{
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    wxYield();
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
        const wxRect rect = shown::ScreenRect(top.dialog);
        if (top.acted || rect.IsEmpty() || age < 400)
            return;
        top.acted = true;
        wxDialog* dialog = top.dialog;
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
