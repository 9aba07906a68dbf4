// F1 and Esc in every dialog of the shared pattern.
#include "DialogCommon.h"
#include "DialogMakers.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>

#include <algorithm>
#include <memory>
#include <set>

// For each dialog in kDialogs, F1 alone and with Shift, Ctrl or Alt must be consumed by the
// dialog's char hook and leave exactly one help request, carrying 0, at the host.
TEST(DialogKeys, F1ReachesTheHostOnceWithIntZeroFromEveryDialog)
{
    HostPtr host = MakeHost();
    host->Show();
    for (const DialogMaker& maker : kDialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(host.get()));
        for (int mod : {wxMOD_NONE, wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT}) {
            SCOPED_TRACE(mod);
            // Cleared before each key so a request left from the previous modifier cannot pass for
            // this one's.
            host->helpRequests.clear();
            EXPECT_FALSE(SendCharHook(dialog.get(), WXK_F1, mod)) << "F1 goes no further";
            // Pending events run before the check, so a request delivered through the event queue
            // is counted too.
            PumpEvents();
            EXPECT_EQ(host->helpRequests, std::vector<int>{0});
        }
        // While the dialog is modal the request arrives and the dialog stays open.
        host->helpRequests.clear();
        // The lambda ends the dialog with Cancel, so the code RunModal yields is expected to be
        // wxID_CANCEL.
        const int code = RunModal(dialog.get(), [&] {
            SendCharHook(dialog.get(), WXK_F1);
            PumpEvents();
            EXPECT_EQ(host->helpRequests, std::vector<int>{0});
            EXPECT_TRUE(dialog->IsModal());
            ClickButton(dialog.get(), wxID_CANCEL);
        });
        EXPECT_EQ(code, wxID_CANCEL);
    }
}

// A dialog without a parent still consumes Shift+F1, yet the host, parent of none of them, must
// get no request.
TEST(DialogKeys, F1WithoutParentSendsNothing)
{
    HostPtr host = MakeHost();
    for (const DialogMaker& maker : kDialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(nullptr));
        EXPECT_FALSE(SendCharHook(dialog.get(), WXK_F1, wxMOD_SHIFT));
        PumpEvents();
    }
    // Checked once after all dialogs, since the list is never cleared in this test.
    EXPECT_TRUE(host->helpRequests.empty());
}

TEST(DialogKeys, EscapeAndCloseBoxEndEveryDialogWithCancel)
{
    HostPtr host = MakeHost();
    host->Show();
    for (const DialogMaker& maker : kDialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(host.get()));
        // Any other key, such as 'x', must come back true, meaning it passes on unhandled.
        EXPECT_TRUE(SendCharHook(dialog.get(), 'x')) << "other keys pass on";
        // The same dialog runs modal twice; Escape and then Close must each end it with
        // wxID_CANCEL.
        EXPECT_EQ(RunModal(dialog.get(), [&] { SendCharHook(dialog.get(), WXK_ESCAPE); }),
                  wxID_CANCEL);
        EXPECT_EQ(RunModal(dialog.get(), [&] { dialog->Close(); }), wxID_CANCEL);
    }
    EXPECT_TRUE(host->helpRequests.empty());
}

TEST(DialogKeys, DialogsShareThePatternAndOwnDistinctIds)
{
    HostPtr host = MakeHost();
    for (const DialogMaker& maker : kDialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(host.get()));
        EXPECT_EQ(dialog->GetName(), "dialog");
        EXPECT_TRUE(dialog->GetIcon().IsOk());
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
        EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
        // Fitted to the content, and wide enough for the title bar's title.
        const wxSize content = dialog->GetSizer()->GetMinSize();
        EXPECT_EQ(dialog->GetClientSize().y, content.y);
        // The width is the larger of two: content 300 wide with 16 of borders gives 316, and a
        // title needing 400 makes it 400.
        EXPECT_EQ(dialog->GetSize().x,
                  std::max(dialog->ClientToWindowSize(content).x, TitleBarWidth(dialog.get())));
    }
    int globe = 0, saveSync = 0;
    std::set<wxWindowID> seen;
    for (const DialogControlId& record : DialogControlIds()) {
        EXPECT_TRUE(seen.insert(record.id).second) << record.owner;
        // Ids must be unique across all dialogs and lie outside wxWidgets' reserved range
        // wxID_LOWEST..wxID_HIGHEST.
        EXPECT_FALSE(record.id >= wxID_LOWEST && record.id <= wxID_HIGHEST) << record.owner;
        // rfind(prefix, 0) == 0 tests that the owner starts with the prefix, so the counts below
        // tally the ids per dialog.
        globe += record.owner.rfind("GlobeViewDlg", 0) == 0;
        saveSync += record.owner.rfind("SaveSyncDlg", 0) == 0;
    }
    EXPECT_EQ(globe, 1);
    EXPECT_EQ(saveSync, 4);
}
