#pragma once
// Shared pieces of the dialog tests: a host frame standing in for the main
// window, key and button events sent to a dialog, and dialog expectations.
#include "ModalDriveSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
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

// Width in pixels of the text a field shows on screen: the columns of pixels
// clearly darker than the field's background, 3 pixels in from each side so
// that the frame and the focus ring stay out; 0 when nothing is drawn.
inline int ShownTextWidth(wxWindow* field)
{
    const wxImage image = CaptureWindow(field).ConvertToImage();
    if (!image.IsOk() || image.GetWidth() < 8 || image.GetHeight() < 8)
        return 0;
    const int inset = 3;
    auto luma = [&](int x, int y) {
        return (image.GetRed(x, y) * 299 + image.GetGreen(x, y) * 587 + image.GetBlue(x, y) * 114) /
               1000;
    };
    std::map<int, int> counts; // the background is the commonest level
    for (int y = inset; y < image.GetHeight() - inset; ++y)
        for (int x = inset; x < image.GetWidth() - inset; ++x)
            ++counts[luma(x, y)];
    int background = 255, most = 0;
    for (const auto& [level, count] : counts)
        if (count > most) {
            most = count;
            background = level;
        }
    int first = -1, last = -1;
    for (int x = inset; x < image.GetWidth() - inset; ++x)
        for (int y = inset; y < image.GetHeight() - inset; ++y)
            if (luma(x, y) < background - 80) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Puts each text into its field and expects the field to show it whole: as
// wide on screen as the same text in a field of 460 pixels with the same font.
inline void ExpectTextsShowWhole(wxWindow* dialog,
                                 const std::vector<std::pair<wxTextCtrl*, wxString>>& fields)
{
    for (const auto& [field, text] : fields) {
        field->ChangeValue(text);
        field->SetInsertionPoint(0);
    }
    if (wxWindow* ok = dialog->FindWindow(wxID_OK))
        ok->SetFocus(); // no caret in the fields
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Reference", wxPoint(700, 600), wxSize(500, 90));
    auto* panel = new wxPanel(frame);
    auto* wide = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(460, -1));
    frame->Show();
    SettleForScreenshot();
    for (const auto& [field, text] : fields) {
        wide->SetFont(field->GetFont());
        wide->ChangeValue(text);
        wide->SetInsertionPoint(0);
        SettleForScreenshot();
        const int whole = ShownTextWidth(wide);
        EXPECT_GT(whole, 0) << text;
        EXPECT_NEAR(ShownTextWidth(field), whole, 1)
            << "\"" << text << "\" is cut in a field " << field->GetSize().x << " pixels wide";
    }
    frame->Destroy();
    PumpEvents();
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

// Shows the dialog modally and runs the script inside its modal loop; the
// script ends the dialog (a click, a key). A message box that no
// expectation answers is closed after a second, reported with its title and
// text, and the dialog is then ended with wxID_ABORT. A dialog still open
// after 10 s is ended with wxID_ABORT (first any modal dialog it opened) and
// the test fails.
inline int RunModal(wxDialog* dialog, std::function<void()> script)
{
    wxStopWatch clock;
    bool timedOut = false;
    bool unexpectedBox = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const bool late = clock.Time() > 10000;
        for (const MessageBoxWatch::Box& box : MessageBoxWatch::CloseOpenBoxes(late ? 0 : 1000)) {
            unexpectedBox = true;
            ADD_FAILURE() << "an unexpected message box opened: \"" << box.title.utf8_string()
                          << "\": " << box.text.utf8_string();
        }
        // The dialog ends once the closed boxes have returned.
        if (MessageBoxWatch::AnyOpen() || !dialog->IsModal() || !(late || unexpectedBox))
            return;
        timedOut = !unexpectedBox;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* nested = dynamic_cast<wxDialog*>(window))
                if (nested != dialog && nested->IsModal())
                    nested->EndModal(wxID_ABORT);
        dialog->EndModal(wxID_ABORT);
    });
    watchdog.Start(100);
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
