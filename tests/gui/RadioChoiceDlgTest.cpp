// The radio choice dialog: preset, shown and returned index.
#include "RadioChoiceDlg.h"
#include "DialogCommon.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

namespace {
// The three choices in a fixed order; MakeCircleQuestion passes on only the last count of them.
const wxString kCircleChoices[] = {"Circle on Trace Image", "Circle on Globe (distance circle)",
                                   "Circle from satellite viewpoint"};

// Offsets the array by 3 - count: count 2 starts at the globe choice, and count 1 keeps only the
// satellite choice. The pointer stays within the array only for counts from 1 to 3.
RadioChoiceDlg* MakeCircleQuestion(wxWindow* parent, int count)
{
    // In Map-Only mode the first choice is left out.
    return new RadioChoiceDlg(
        parent, count, kCircleChoices + (3 - count),
        "Add Three point Circle:", "Where does the curve look like a perfect Circle?");
}
} // namespace

TEST(RadioChoiceDlg, ShowsTheChoicesInOneColumnUnderABoldLabel)
{
    HostPtr host = MakeHost();
    host->Show();
    std::unique_ptr<RadioChoiceDlg> dialog(MakeCircleQuestion(host.get(), 3));
    EXPECT_EQ(dialog->GetTitle(), "Add Three point Circle:");
    EXPECT_EQ(dialog->selection, 0);
    ASSERT_NE(dialog->radioBox, nullptr);
    EXPECT_EQ(dialog->radioBox->GetName(), "radioBox");
    EXPECT_EQ(dialog->radioBox->GetCount(), 3u);
    EXPECT_EQ(dialog->radioBox->GetColumnCount(), 1u);
    EXPECT_EQ(dialog->radioBox->GetString(2), "Circle from satellite viewpoint");
    // The dialog's first sizer item must be a static box sizer, and its box carries the question
    // as a bold label above the radio buttons.
    auto* group =
        dynamic_cast<wxStaticBoxSizer*>(dialog->GetSizer()->GetItem(size_t(0))->GetSizer());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetStaticBox()->GetLabel(),
              "Where does the curve look like a perfect Circle?");
    EXPECT_EQ(group->GetStaticBox()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // RunModal runs the lambda while the dialog is modal. The screenshot is saved before OK is
    // clicked, so it shows the dialog with its preset.
    const int code = RunModal(dialog.get(), [&] {
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(dialog.get(), ScreenshotPath("radio-choice")));
        ClickButton(dialog.get(), wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog->selection, 0) << "OK without touching the buttons gives the first choice";
}

TEST(RadioChoiceDlg, PresetIsShownAndTheChosenIndexComesBack)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        // count is the number of choices, preset is written to selection before the dialog is
        // shown, pick is the index chosen in the shown dialog (-1 for none), and expected is
        // selection after OK.
        int count, preset, pick, expected;
    } cases[] = {
        {3, 0, -1, 0}, {3, 2, -1, 2}, {3, 0, 1, 1}, {3, 1, 2, 2},
        {2, 0, -1, 0}, {2, 1, -1, 1}, {2, 0, 1, 1}, {1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " choices, preset " << c.preset);
        std::unique_ptr<RadioChoiceDlg> dialog(MakeCircleQuestion(host.get(), c.count));
        EXPECT_EQ(dialog->radioBox->GetCount(), unsigned(c.count));
        dialog->selection = c.preset;
        const int code = RunModal(dialog.get(), [&] {
            // The preset must already be on the radio box once the modal loop is running, so
            // selection is copied into the box when the dialog is shown.
            EXPECT_EQ(dialog->radioBox->GetSelection(), c.preset);
            if (c.pick >= 0)
                dialog->radioBox->SetSelection(c.pick);
            ClickButton(dialog.get(), wxID_OK);
        });
        EXPECT_EQ(code, wxID_OK);
        EXPECT_EQ(dialog->selection, c.expected);
    }
}

TEST(RadioChoiceDlg, CancelEscAndCloseLeaveTheSelection)
{
    HostPtr host = MakeHost();
    host->Show();
    // Each cancelling ending is tried in turn. Although choice 2 was picked, selection must keep
    // its preset 1, so the box's choice is copied back only when OK ends the dialog.
    for (const auto& end : CancelEndings()) {
        std::unique_ptr<RadioChoiceDlg> dialog(MakeCircleQuestion(host.get(), 3));
        dialog->selection = 1;
        const int code = RunModal(dialog.get(), [&] {
            dialog->radioBox->SetSelection(2);
            end(dialog.get());
        });
        EXPECT_EQ(code, wxID_CANCEL);
        EXPECT_EQ(dialog->selection, 1);
    }
}

TEST(RadioChoiceDlg, WideEnoughForItsTitleAndEnterInTheChoicesPressesOK)
{
    HostPtr host = MakeHost();
    host->Show();
    const wxString arcChoices[] = {"Circular Arc on Trace Image",
                                   "Circular Arc on Globe (distance circle)",
                                   "Circular Arc from satellite viewpoint"};
    RadioChoiceDlg dialog(host.get(), 3, arcChoices, "Add Three point Circular Arc:",
                          "Where does the curve look like the Arc of a Circle?");
    // The dialog must be at least as wide as its title bar needs. The long title used here goes
    // past kTitleBarRoom, so the dialog's width has to come from its title.
    EXPECT_GE(dialog.GetSize().x, TitleBarWidth(&dialog));
    EXPECT_GT(TitleBarWidth(&dialog), kTitleBarRoom);
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.okButton);
    const int code = RunModal(&dialog, [&] {
        dialog.radioBox->SetSelection(2);
        // Focus is left in the radio box and the mouse is moved near the dialog's bottom-right
        // corner, away from the buttons. Return must then press the default OK button from within
        // the choices.
        dialog.radioBox->SetFocus();
        PumpEvents();
        wxUIActionSimulator sim;
        sim.MouseMove(dialog.GetScreenRect().GetBottomRight() - wxPoint(3, 3));
        PumpEvents();
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.selection, 2);
}
