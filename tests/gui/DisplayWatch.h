#pragma once
// The window tests' own connection to their display: what the X server and
// the window manager hold of a window and what the screen shows, read as
// another program (or the user's eyes) reads it, without flushing or syncing
// the toolkit's connection. And the one wait of the window tests for the
// window manager's answer.
#include <wx/gdicmn.h>

#include <functional>
#include <vector>

class wxWindow;

namespace display {

// Whether a window manager runs on the display.
bool HasWindowManager();

// The top-level window's rectangle with the window manager's frame, as the X
// server has it (the client window's place and size and the frame extents
// the window manager set); empty while the window is not viewable.
wxRect OuterRect(wxWindow* topLevel);

// Whether the window manager has the window maximised (its _NET_WM_STATE).
bool Maximised(wxWindow* topLevel);

// Waits until the display has taken every key and click faked so far (no
// key and no button is down any more: a window manager that holds a click
// has let it through) and has sent them on to the toolkit's queue. False when
// that does not happen within the time.
bool InputTaken(long timeoutMs = 10000);

// Without a window manager, the keys go to the window under the pointer, as
// on a display where the last window given the focus (by an earlier test)
// has closed; a window manager gives the focus itself.
void KeysGoUnderThePointer();

// Whether the display gives the keyboard to the top-level window (or to a
// window inside it).
bool HasInputFocus(wxWindow* topLevel);

// The pixels of the pointer's cursor as the display shows it now; empty when
// the display cannot tell. A cursor the program has set but not yet sent to
// the display is not shown, as on a user's screen.
std::vector<unsigned long> ShownCursor();

// Runs events until the window manager has answered every request the
// toolkit made for the top-level window (its showing, place, size,
// maximising) and the toolkit has taken the answers: the window is viewable,
// framed when a window manager runs, a round trip through the window manager
// has come back after the toolkit's requests, the toolkit has run every event
// the display sent before, and two such rounds in a row find the same place,
// size and state on the display and in the toolkit (whose maximised state
// agrees; the toolkit's own state is not read for a native message box,
// whose place it does not keep). A hidden window only needs its unmapping
// done. False when that does not happen within the time.
bool AwaitWindowManager(wxWindow* topLevel, bool toolkitKeepsPlace = true, long timeoutMs = 20000);

// Runs events with the toolkit's configure events of the top-level window
// (the window manager's answers with its size and place) held back, as on a
// busy machine where they come late, until the condition holds; then lets
// them go on, in their order. False when the condition does not come within
// the time.
bool HoldingConfigures(wxWindow* topLevel, const std::function<bool()>& until,
                       long timeoutMs = 10000);

} // namespace display
