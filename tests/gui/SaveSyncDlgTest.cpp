// The unsaved sync dialog: each button's choice and Cancel.
#include "SaveSyncDlg.h"
#include "DialogCommon.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <set>

// The expected values put saveSettings at 1 and savePointList at 256, so SaveBoth, with both flags
// set, reads 1 + 256 = 257, and Discard, with neither set, reads 0.
TEST(SaveSyncChoice, FlagsReadAsOneLittleEndianNumber)
{
    EXPECT_EQ(SaveSyncChoice::Discard.Value(), 0);
    EXPECT_EQ(SaveSyncChoice::SaveSettings.Value(), 1);
    EXPECT_EQ(SaveSyncChoice::SavePointList.Value(), 256);
    EXPECT_EQ(SaveSyncChoice::SaveBoth.Value(), 257);
    EXPECT_TRUE(SaveSyncChoice::SaveBoth.saveSettings && SaveSyncChoice::SaveBoth.savePointList);
    // A default-built choice equals Discard, so a dialog that ends without a choice button holds
    // no save flags.
    EXPECT_EQ(SaveSyncChoice{}, SaveSyncChoice::Discard);
}

TEST(SaveSyncDlg, TextsFontsAndFocus)
{
    HostPtr host = MakeHost();
    host->Show();
    SaveSyncDlg dialog(host.get(), wxID_ANY, "Sync Data Query");
    EXPECT_EQ(dialog.choice, SaveSyncChoice::Discard);
    // Wrapping at 250 pixels turns some blanks into line ends.
    wxString message = dialog.message->GetLabel();
    // Line ends become blanks again so the comparison ignores where the wrap fell. The three
    // blanks after "data." are compared as they stand.
    message.Replace("\n", " ");
    EXPECT_EQ(message, "Please Note: You currently have unsaved Sync Project data.   How would you "
                       "like to proceed?");
    EXPECT_LE(dialog.message->GetSize().x, 250);
    EXPECT_EQ(dialog.finalizeButton->GetLabelText(),
              "Finalize Sync Settings & Save to a syncora File");
    EXPECT_EQ(dialog.savePointListButton->GetLabel(),
              "Save current Sync Point List to text file for Later");
    EXPECT_EQ(dialog.saveBothButton->GetLabel(),
              "Save Both Sync Settings file and Sync Point List file");
    EXPECT_EQ(dialog.discardButton->GetLabel(), "Discard all current Sync Data");
    EXPECT_EQ(dialog.message->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dialog.saveBothButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // Only the message and the save-both button are checked as bold; the finalize button must not
    // be.
    EXPECT_NE(dialog.finalizeButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(dialog.FindWindow(wxID_OK), nullptr) << "no OK button";
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    EXPECT_LT(dialog.discardButton->GetSize().x, dialog.finalizeButton->GetSize().x)
        << "the discard button keeps its own width";
    // The lambda runs inside the modal loop. Focus must already be on the save-both button, then a
    // screenshot is taken, and the Cancel click ends the loop with wxID_CANCEL.
    const int code = RunModal(&dialog, [&] {
        PumpEvents();
        EXPECT_EQ(wxWindow::FindFocus(), dialog.saveBothButton);
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("save-sync")));
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
}

TEST(SaveSyncDlg, EachButtonEndsWithOkAndItsChoice)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        // A pointer to member lets one loop fetch the matching button from each freshly built
        // dialog.
        wxButton* SaveSyncDlg::*button;
        int value;
    } cases[] = {
        {&SaveSyncDlg::finalizeButton, 1},
        {&SaveSyncDlg::savePointListButton, 256},
        {&SaveSyncDlg::saveBothButton, 257},
        {&SaveSyncDlg::discardButton, 0},
    };
    // Each button's id goes into this set; insert returns false in second for a repeated id, so
    // two buttons sharing an id fail here.
    std::set<wxWindowID> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SaveSyncDlg dialog(host.get(), wxID_ANY, "Sync Data Query");
        const wxWindowID id = (dialog.*c.button)->GetId();
        EXPECT_TRUE(ids.insert(id).second);
        // Ids in the wxWidgets stock range would make a button act as a standard one, so each
        // choice button must lie outside it.
        EXPECT_FALSE(id >= wxID_LOWEST && id <= wxID_HIGHEST);
        EXPECT_EQ(RunModal(&dialog, [&] { ClickButton(&dialog, id); }), wxID_OK);
        EXPECT_EQ(dialog.choice.Value(), c.value);
    }
}

TEST(SaveSyncDlg, CancelEscAndCloseGiveCancelAndNoFlags)
{
    HostPtr host = MakeHost();
    host->Show();
    // Every ending from CancelEndings must end the loop with wxID_CANCEL and leave the choice at
    // Discard.
    for (const auto& end : CancelEndings()) {
        SaveSyncDlg dialog(host.get(), wxID_ANY, "Sync Data Query");
        EXPECT_EQ(RunModal(&dialog, [&] { end(&dialog); }), wxID_CANCEL);
        EXPECT_EQ(dialog.choice, SaveSyncChoice::Discard);
    }
}
