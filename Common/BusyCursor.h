#pragma once
// The application's busy cursor and program folder as the dialogs reach
// them. The application object installs its own at start-up; until then the
// stock wait cursor and the executable's folder are used.
#include <wx/cursor.h>
#include <wx/string.h>

class wxWindow;

#include <functional>

using BusyCursorProvider = std::function<wxCursor()>;

// Installs the provider of the busy cursor; an empty one restores the stock
// wait cursor. Returns the previous provider.
BusyCursorProvider SetBusyCursorProvider(BusyCursorProvider provider);
wxCursor AppBusyCursor();

// wxBeginBusyCursor with the application's busy cursor while it lives, or
// until End() is called; a close asked for meanwhile becomes a queued Close
// of its window at its end. Given a window and a status, it is the busy
// screen of a long command that runs on the window thread: the status goes to
// the window's status bar and the screen is brought up to date (the window
// repaints what a just closed chooser or box covered, and the busy cursor
// shows) before the command goes on. Only the painting of the window runs
// then, no event loop: input, sizing, focus changes, timers and idle work
// wait in their queues until the command has returned. The key presses, clicks and wheel turns the
// display queued while it lasted go on to the window as they were typed (the
// next clicks of a fast trace across a slow redraw), unless a question opens
// before the window thread returns to its loop: when the busy time was long
// enough for the user to wait on it, the question opening drops them, so that
// they do not answer it.
class AppBusyCursorScope
{
public:
    // When the busy cursor shows: at once, or only once ShowCursorNow is
    // called (work that is mostly quick, such as a redraw, whose cursor would
    // only flicker at each click).
    enum class Cursor
    {
        AtOnce,
        WhenAsked
    };
    explicit AppBusyCursorScope(Cursor shown = Cursor::AtOnce);
    AppBusyCursorScope(wxWindow* window, const wxString& status);
    ~AppBusyCursorScope();
    AppBusyCursorScope(const AppBusyCursorScope&) = delete;
    AppBusyCursorScope& operator=(const AppBusyCursorScope&) = delete;
    void End();
    bool Active() const { return active; }
    // Brings the busy cursor to the screen at once, without painting: for
    // work that turns out long while it runs (a redraw half done).
    void ShowCursorNow();
    // Drops the key presses, clicks and wheel turns the display has queued so
    // far: for a wait whose end acts on nothing typed meanwhile.
    void DropQueuedInput();

private:
    wxCursor cursor;
    long long started;
    bool active = true;
    bool cursorBegun = false;
};

// While it lives (around a file chooser's modal loop), the clicks, wheel
// turns and pointer moves given to the owner's window after the dialog's last
// key or click (its answer: Enter, or its button), while the dialog still
// finishes and holds the input to itself (GTK's chooser looks at the chosen
// name first, which takes a moment), are kept; once the dialog has closed with
// that answer they go to the window in their order, ahead of what came later,
// as input given while the window is busy does (a question opening before the
// window takes them drops them). Those given before the answer, to a window
// that showed it was not taking input, and all of them when the dialog is
// cancelled, are dropped as GTK drops them; so are the keys typed meanwhile,
// which go to the dialog, and the clicks on the dialog itself.
class InputAfterAnswer
{
public:
    explicit InputAfterAnswer(wxWindow* owner);
    ~InputAfterAnswer();
    InputAfterAnswer(const InputAfterAnswer&) = delete;
    InputAfterAnswer& operator=(const InputAfterAnswer&) = delete;
    // The dialog closed with this answer (wxID_OK gives the input on).
    void Closed(int answer) { closedWith = answer; }

private:
    int closedWith = 0;
    bool watching = false; // this one keeps the input (not one around it)
};

// The busy screen's status for work on a file: "Loading route.gpx…".
wxString BusyStatus(const wxString& doing, const wxString& path);
// Tests: called as the busy screen is brought up to date. Returns the
// previous one.
std::function<void()> SetBusyScreenSeam(std::function<void()> seam);

// The folder that holds the running executable, or the folder set with
// SetProgramFolder (tests); an empty folder restores the executable's.
wxString ProgramFolder();
void SetProgramFolder(const wxString& folder);
// A file in the program folder.
wxString ProgramFilePath(const wxString& name);
