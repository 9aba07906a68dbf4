// The application's message boxes (Copy/OK for errors, OK for the rest) and
// the order of the start windows.
#include "AboutDialog.h"
#include "DialogTestSupport.h"
#include "MainApp.h"
#include "MainFrameTestSupport.h"
#include "PlatformServices.h"
#include "ProgramInfo.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {
// Answers a message box with a code and keeps what it showed.
struct SeenBox
{
    wxString message, okLabel, cancelLabel;
    long style = 0;
};

// Stands in for a wxMessageDialog under wxTEST_DIALOG. Instead of showing the box, OnInvoked
// copies its message, button labels and style into SeenBox and returns the given answer. seen must
// outlive the expectation.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox>
{
public:
    AnswerBox(int answer, SeenBox* seen) : answer(answer), seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        seen->message = box->GetMessage();
        seen->okLabel = box->GetOKLabel();
        seen->cancelLabel = box->GetCancelLabel();
        seen->style = box->GetMessageDialogStyle();
        return answer;
    }

private:
    int answer;
    SeenBox* seen;
};

// MyLogGui as the active log target while it lives.
class ScopedLogGui
{
public:
    // previous is initialised from SetActiveTarget, which returns the old target. target is
    // declared first, so it is already constructed when its address is installed. The destructor
    // puts the old target back.
    ScopedLogGui() : previous(wxLog::SetActiveTarget(&target)) {}
    ~ScopedLogGui() { wxLog::SetActiveTarget(previous); }
    // Flushing is what turns the logged messages into a box, so the tests wrap it in
    // wxTEST_DIALOG.
    void Flush() { target.Flush(); }

private:
    MyLogGui target;
    wxLog* previous;
};

void PutOnClipboard(const wxString& text)
{
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test carries on.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// A button label as shown: GTK gives stock buttons as "gtk-copy", "gtk-ok".
wxString ShownLabel(const wxString& label)
{
    if (label == "gtk-copy")
        return "Copy";
    if (label == "gtk-ok")
        return "OK";
    // Other labels lose their mnemonic codes, so "&Copy" compares as "Copy".
    return wxStripMenuCodes(label);
}

wxString ClipboardText()
{
    wxTextDataObject data;
    // A failure to open gives a text no check expects, so a clipboard problem fails the comparison
    // visibly.
    if (!wxTheClipboard->Open())
        return "(no clipboard)";
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText();
}
} // namespace

TEST(MessageBoxes, ErrorBoxCopyPutsExactlyTheMessageOnTheClipboard)
{
    struct Case
    {
        int answer; // the box's OK button is labelled Copy
        bool copied;
    };
    // wxID_OK is the button labelled Copy and puts the message on the clipboard. wxID_CANCEL is
    // the button labelled OK and leaves "before".
    for (const Case c : {Case{wxID_OK, true}, Case{wxID_CANCEL, false}}) {
        PutOnClipboard("before");
        SeenBox seen;
        {
            // The log target lives only in this block, so the previous one is back before the
            // checks.
            ScopedLogGui log;
            wxLogError("Error - File not found:\n%s", "/tmp/x.syncora");
            wxTEST_DIALOG(log.Flush(), AnswerBox(c.answer, &seen));
        }
        EXPECT_EQ(seen.message, "Error - File not found:\n/tmp/x.syncora");
        EXPECT_EQ(ShownLabel(seen.okLabel), "Copy");
        EXPECT_EQ(ShownLabel(seen.cancelLabel), "OK");
        EXPECT_TRUE(seen.style & wxICON_ERROR);
        EXPECT_TRUE(seen.style & wxCANCEL_DEFAULT) << "OK is the default button";
        EXPECT_EQ(ClipboardText(), c.copied ? seen.message : wxString("before"));
    }
}

TEST(MessageBoxes, WarningsAndMessagesGetAnOkOnlyBox)
{
    for (bool warning : {true, false}) {
        PutOnClipboard("before");
        SeenBox seen;
        {
            ScopedLogGui log;
            if (warning)
                wxLogWarning("Unable to save preferences. (E1)");
            else
                wxLogMessage("Loaded 3 points");
            wxTEST_DIALOG(log.Flush(), AnswerBox(wxID_OK, &seen));
        }
        EXPECT_EQ(seen.message, warning ? "Unable to save preferences. (E1)" : "Loaded 3 points");
        // Without wxCANCEL the box has a single button, so nothing can be copied.
        EXPECT_FALSE(seen.style & wxCANCEL);
        EXPECT_TRUE(seen.style & (warning ? wxICON_WARNING : wxICON_INFORMATION));
        EXPECT_EQ(ClipboardText(), "before");
    }
}

TEST_F(MainFrameTest, ErrorLoggedWhileTheFrameIsBuiltShowsBeforeTheSplash)
{
    SeenBox seen;
    // The error is logged before the frame exists. ShowStartWindows must show its box first, then
    // the splash, then the window.
    ScopedLogGui log;
    wxLogError("Error Reading from File:\n%s", "prefs");
    MainFrame* window = Make();
    // wxTEST_DIALOG fails when the boxes come in another order.
    wxTEST_DIALOG(MainApp::ShowStartWindows(window), AnswerBox(wxID_CANCEL, &seen),
                  DriveModal<AboutDialog>([](AboutDialog* splash) {
                      EXPECT_TRUE(splash->splash);
                      return wxID_OK;
                  }));
    EXPECT_EQ(seen.message, "Error Reading from File:\nprefs");
    EXPECT_TRUE(window->IsShown()) << "the window comes last";
}

TEST(ProgramNames, NamesAndTheMakersHost)
{
    const ProgramInfo& p = Program();
    EXPECT_EQ(p.appName, "Pointry-Sync");
    EXPECT_EQ(p.vendorName, "Pellomar Software");
    EXPECT_EQ(p.title, "Pointry-Sync version 2.3");
    EXPECT_EQ(p.version, "2.3");
    // The download address is built from the host constant, which must equal the macro given to
    // the build.
    EXPECT_EQ(p.downloadUrl, wxString("https://") + kMakerWebAddress + "/soft/pointrysync/");
    EXPECT_EQ(wxString(kMakerWebAddress), POINTRY_MAKER_HOST);
    EXPECT_FALSE(p.copyright.empty());
}
