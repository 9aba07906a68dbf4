#pragma once
// Tells the focus that comes back into a window when one of the program's
// modal windows (a dialog, a message box, a file chooser) has closed, and the
// focus the program puts somewhere itself, apart from a change of focus by
// the user.
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <vector>

class ModalFocusReturn : public wxModalDialogHook, public wxEventFilter
{
public:
    // Watches the focus inside the top-level window owner.
    explicit ModalFocusReturn(wxWindow* owner);
    ~ModalFocusReturn() override;
    ModalFocusReturn(const ModalFocusReturn&) = delete;
    ModalFocusReturn& operator=(const ModalFocusReturn&) = delete;

    // For a child focus of the owner on this window: true while a modal
    // window is open, and for the first focus after the last one closed when
    // it comes back to the window focused before it opened (to any window
    // when none of the owner's had the focus) and no mouse button or key was
    // pressed in the owner since. Every other focus is the user's.
    bool IsReturn(wxWindow* focused);

    // The program puts the focus on this window of the owner itself: the next
    // child focus on it is no change by the user either (unless a mouse
    // button or key is pressed in the owner first).
    void Placed(wxWindow* window);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    int FilterEvent(wxEvent& event) override;

private:
    struct Shown
    {
        wxWeakRef<wxDialog> dialog;
        wxWeakRef<wxWindow> focus; // the owner's focused window before it opened
        bool anyWindow;            // none of the owner's windows had the focus
    };
    bool InOwner(wxWindow* window) const;
    void ForgetClosed();

    wxWindow* owner;
    // The modal windows opened and not yet closed. A dialog answered by an
    // earlier hook is never shown and never closed: it leaves when destroyed.
    std::vector<Shown> shown;
    bool returning = false;
    wxWeakRef<wxWindow> returnTo;
    bool returnToAny = false;
    wxWeakRef<wxWindow> placed;
};
