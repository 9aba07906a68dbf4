#pragma once
// Shared pieces of the dialog tests: a host frame standing in for the main
// window, key and button events sent to a dialog, and dialog expectations.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <vector>

// Records every wxID_HELP_CONTEXT menu command it receives (its int).
class HelpHostFrame : public wxFrame
{
public:
    HelpHostFrame() : wxFrame(nullptr, wxID_ANY, "Host", wxPoint(0, 0), wxSize(300, 200))
    {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { helpRequests.push_back(event.GetInt()); },
            wxID_HELP_CONTEXT);
    }
    std::vector<int> helpRequests;
};

struct FrameCloser
{
    void operator()(wxFrame* frame) const { frame->Destroy(); }
};
using HostPtr = std::unique_ptr<HelpHostFrame, FrameCloser>;
inline HostPtr MakeHost() { return HostPtr(new HelpHostFrame); }

// Lets GTK finish its check-mark animations before a screenshot.
inline void SettleForScreenshot()
{
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(40);
        PumpEvents();
    }
}

// A char-hook key event as the toolkit sends it; true when it was skipped.
inline bool SendCharHook(wxWindow* target, int keyCode, int modifiers = wxMOD_NONE)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetShiftDown(modifiers & wxMOD_SHIFT);
    key.SetControlDown(modifiers & wxMOD_CONTROL);
    key.SetAltDown(modifiers & wxMOD_ALT);
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
    return key.GetSkipped();
}

// A click on the dialog's button with this id, delivered at once.
inline void ClickButton(wxWindow* dialog, wxWindowID id)
{
    wxWindow* button = dialog->FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button ? button : dialog);
    (button ? button : dialog)->GetEventHandler()->ProcessEvent(click);
}

// Answers the modal loop of a dialog of type T by running `drive` on it; its
// result becomes ShowModal's return value.
template <class T> class DriveModal : public wxExpectModalBase<T, DriveModal<T>>
{
public:
    explicit DriveModal(std::function<int(T*)> action) : drive(std::move(action)) {}

protected:
    int OnInvoked(T* dialog) const override { return drive(dialog); }

private:
    std::function<int(T*)> drive;
};

// Shows the dialog modally and runs the script inside its modal loop; the
// script ends the dialog (a click, a key). A dialog still open after 10 s is
// ended with wxID_ABORT and the test fails.
inline int RunModal(wxDialog* dialog, std::function<void()> script)
{
    wxTimer watchdog;
    bool timedOut = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        if (dialog->IsModal())
            dialog->EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(10000);
    dialog->CallAfter([script] { script(); });
    const int code = dialog->ShowModal();
    watchdog.Stop();
    EXPECT_FALSE(timedOut) << "the dialog was not ended by the script";
    return code;
}

// The three ways a user cancels a dialog: the Cancel button, Esc, the close box.
inline std::vector<std::function<void(wxDialog*)>> CancelEndings()
{
    return {
        [](wxDialog* d) { ClickButton(d, wxID_CANCEL); },
        [](wxDialog* d) { SendCharHook(d, WXK_ESCAPE); },
        [](wxDialog* d) { d->Close(); },
    };
}

// Answers a message box with OK and keeps its text.
class CaptureMessage : public wxExpectModalBase<wxMessageDialog, CaptureMessage>
{
public:
    explicit CaptureMessage(wxString* text) : captured(text) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        *captured = box->GetMessage();
        return wxID_OK;
    }

private:
    wxString* captured;
};
