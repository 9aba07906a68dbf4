/*
 * Tells focus that comes back after a modal window closes, or that the program placed itself,
 * apart from focus the user moved. As a modal hook it gets Enter and Exit around modal dialogs and
 * keeps a stack with the owner's focus before each one opened. When the last one closes, Exit arms
 * a one-shot return, and IsReturn uses it up on the next focus. As a global event filter it
 * disarms that return, and any placed window, when a mouse button or key goes down inside the
 * owner.
 */
#include "ModalFocusReturn.h"

#include <wx/event.h>
#include <wx/window.h>

#include <algorithm>

ModalFocusReturn::ModalFocusReturn(wxWindow* owner) : owner(owner)
{
    Register();
    wxEvtHandler::AddFilter(this);
}

ModalFocusReturn::~ModalFocusReturn()
{
    wxEvtHandler::RemoveFilter(this);
    Unregister();
}

bool ModalFocusReturn::InOwner(wxWindow* window) const
{
    // True for the owner or any window below it; null on either side gives false.
    return window && owner && (window == owner || owner->IsDescendant(window));
}

void ModalFocusReturn::ForgetClosed()
{
    // Weak references go null when their dialog is destroyed, so dialogs destroyed without an Exit
    // drop out here.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](const Shown& entry) { return !entry.dialog; }),
                shown.end());
}

int ModalFocusReturn::Enter(wxDialog* dialog)
{
    ForgetClosed();
    Shown entry{dialog, nullptr, false};
    wxWindow* focus = wxWindow::FindFocus();
    // The owner's own focus comes first, then an armed return not yet used, then the focus saved
    // by the enclosing modal window.
    if (InOwner(focus)) {
        entry.focus = focus;
    } else if (returning) {
        // Opened before the focus came back from the one before.
        entry.focus = returnTo;
        entry.anyWindow = returnToAny;
    } else if (!shown.empty()) {
        // Opened from another modal window: the focus goes back to that one.
        entry.focus = shown.back().focus;
        entry.anyWindow = shown.back().anyWindow;
    } else {
        entry.anyWindow = true;
    }
    shown.push_back(entry);
    // wxID_NONE lets the dialog be shown as usual.
    return wxID_NONE;
}

void ModalFocusReturn::Exit(wxDialog* dialog)
{
    auto it = std::find_if(shown.begin(), shown.end(),
                           [dialog](const Shown& entry) { return entry.dialog == dialog; });
    if (it == shown.end())
        return;
    const Shown entry = *it;
    // Erasing to the end also drops any dialogs opened above this one that have not reported their
    // close.
    shown.erase(it, shown.end());
    ForgetClosed();
    if (!shown.empty())
        return; // the focus goes back to the modal window below
    returning = true;
    returnTo = entry.focus;
    returnToAny = entry.anyWindow;
}

void ModalFocusReturn::Placed(wxWindow* window) { placed = window; }

bool ModalFocusReturn::IsReturn(wxWindow* focused)
{
    ForgetClosed();
    if (placed && placed == focused) {
        placed = nullptr;
        return true;
    }
    if (!shown.empty())
        return true;
    if (!returning)
        return false;
    // One-shot: whatever the answer, the next focus after this one counts as the user's.
    returning = false;
    return returnToAny || (returnTo && returnTo == focused);
}

int ModalFocusReturn::FilterEvent(wxEvent& event)
{
    if (returning || placed) {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN ||
            type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN || type == wxEVT_KEY_DOWN) {
            // The user acts in the window: the next focus is theirs.
            if (InOwner(wxDynamicCast(event.GetEventObject(), wxWindow))) {
                returning = false;
                placed = nullptr;
            }
        }
    }
    // Only watches: every event goes on to its normal handling.
    return Event_Skip;
}
