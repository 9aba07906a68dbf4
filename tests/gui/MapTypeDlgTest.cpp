// The map type dialog: every preset, the button it shows and the type OK returns.
#include "MapTypeDlg.h"
#include "DialogCommon.h"
#include "DialogTestSupport.h"
#include "SyncoraSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

namespace {
// Returns the one map-type button whose value is set, and records a non-fatal failure when none or
// several are set; with several it returns the last set one in list order, with none nullptr.
wxRadioButton* Selected(MapTypeDlg& dialog)
{
    wxRadioButton* selected = nullptr;
    int count = 0;
    for (wxRadioButton* button : {dialog.flatmapButton, dialog.globemapButton,
                                  dialog.mercatorButton, dialog.mercatorLikeButton})
        if (button->GetValue()) {
            selected = button;
            ++count;
        }
    EXPECT_EQ(count, 1) << "exactly one button is selected";
    return selected;
}
} // namespace

// Checks the dialog as built, before it is shown: mapType starts at Flatmap, the title and labels
// are as given, the first button opens the radio group and sits inside a static box labelled "Map
// Type:". Then a Mercator preset must survive a round trip through OK.
TEST(MapTypeDlg, DefaultsAndLabels)
{
    HostPtr host = MakeHost();
    host->Show();
    MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
    EXPECT_EQ(dialog.mapType, SyncMapType::Flatmap);
    EXPECT_EQ(dialog.GetTitle(), "Confirm Map Type");
    EXPECT_EQ(dialog.flatmapButton->GetLabel(), "Flatmap");
    EXPECT_EQ(dialog.globemapButton->GetLabel(), "Globemap");
    EXPECT_EQ(dialog.mercatorButton->GetLabel(), "Mercator");
    EXPECT_EQ(dialog.mercatorLikeButton->GetLabel(), "Mercator-like");
    EXPECT_TRUE(dialog.flatmapButton->HasFlag(wxRB_GROUP));
    auto* box = dynamic_cast<wxStaticBox*>(dialog.flatmapButton->GetParent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Map Type:");
    dialog.mapType = SyncMapType::Mercator;
    // RunModal runs the lambda inside the dialog's modal loop and returns the code that ended it,
    // so the screenshot is taken while the dialog is on screen and before OK closes it.
    EXPECT_EQ(RunModal(&dialog,
                       [&] {
                           SettleForScreenshot();
                           EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("map-type")));
                           ClickButton(&dialog, wxID_OK);
                       }),
              wxID_OK);
    EXPECT_EQ(dialog.mapType, SyncMapType::Mercator);
}

// Each case sets mapType before showing the dialog, then checks which button it selected and what
// OK writes back. Presets 0, 2, 6, 7 and -1 all land on the flatmap button and come back as 2, and
// 1 and 3 land on globemap and come back as 3. So OK never hands back 0, 1, 6, 7 or -1 unchanged.
TEST(MapTypeDlg, EveryPresetShowsItsButtonAndReturnsANewSyncType)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        int preset;
        // A pointer to member, so that `dialog.*c.shown` picks the expected button out of
        // whichever dialog this iteration builds.
        wxRadioButton* MapTypeDlg::*shown;
        int returned;
    } cases[] = {
        {0, &MapTypeDlg::flatmapButton, 2},  {1, &MapTypeDlg::globemapButton, 3},
        {2, &MapTypeDlg::flatmapButton, 2},  {3, &MapTypeDlg::globemapButton, 3},
        {4, &MapTypeDlg::mercatorButton, 4}, {5, &MapTypeDlg::mercatorLikeButton, 5},
        {6, &MapTypeDlg::flatmapButton, 2},  {7, &MapTypeDlg::flatmapButton, 2},
        {-1, &MapTypeDlg::flatmapButton, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // A fresh dialog for each case, so that one case's selection cannot carry into the next.
        MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
        dialog.mapType = c.preset;
        const int code = RunModal(&dialog, [&] {
            EXPECT_EQ(Selected(dialog), dialog.*c.shown);
            ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(code, wxID_OK);
        EXPECT_EQ(dialog.mapType, c.returned);
    }
}

// After OK, mapType comes only from the button ticked inside the loop. After Escape, the preset
// comes back untouched even though a button was ticked.
TEST(MapTypeDlg, TheChosenButtonDecidesAndCancelKeepsThePreset)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        wxRadioButton* MapTypeDlg::*chosen;
        int returned;
    } cases[] = {
        {&MapTypeDlg::flatmapButton, 2},
        {&MapTypeDlg::globemapButton, 3},
        {&MapTypeDlg::mercatorButton, 4},
        {&MapTypeDlg::mercatorLikeButton, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
        // Per the previous test, OK would turn 7 into 2, so a 7 that is still 7 after Escape shows
        // that Cancel wrote nothing back.
        dialog.mapType = 7;
        EXPECT_EQ(RunModal(&dialog,
                           [&] {
                               (dialog.*c.chosen)->SetValue(true);
                               ClickButton(&dialog, wxID_OK);
                           }),
                  wxID_OK);
        EXPECT_EQ(dialog.mapType, c.returned);

        MapTypeDlg cancelled(host.get(), wxID_ANY, "Confirm Map Type");
        cancelled.mapType = 7;
        EXPECT_EQ(RunModal(&cancelled,
                           [&] {
                               (cancelled.*c.chosen)->SetValue(true);
                               // Escape goes in as a char-hook event and must end the loop with
                               // wxID_CANCEL rather than wxID_OK.
                               SendCharHook(&cancelled, WXK_ESCAPE);
                           }),
                  wxID_CANCEL);
        EXPECT_EQ(cancelled.mapType, 7);
    }
}

namespace {
// Presses a key as the user does (through the X server), with the pointer
// over the dialog so that the key reaches it.
void PressKey(wxDialog* dialog, int key)
{
    wxUIActionSimulator sim;
    sim.MouseMove(dialog->GetScreenRect().GetBottomRight() - wxPoint(3, 3));
    PumpEvents();
    sim.Char(key);
}
} // namespace

// The dialog must be at least as wide as its title in the bold default GUI font plus
// kTitleBarRoom. TitleBarWidth is expected to compute exactly that sum, and the width is checked
// both before showing and inside the modal loop.
TEST(MapTypeDlg, TheTitleBarHasRoomForTheWholeTitle)
{
    HostPtr host = MakeHost();
    host->Show();
    MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    int titleWidth = 0, titleHeight = 0;
    // The bold font is passed explicitly, so the measurement does not depend on the dialog's own
    // font.
    dialog.GetTextExtent("Confirm Map Type", &titleWidth, &titleHeight, nullptr, nullptr, &bold);
    EXPECT_EQ(TitleBarWidth(&dialog), titleWidth + kTitleBarRoom);
    EXPECT_GE(dialog.GetSize().x, titleWidth + kTitleBarRoom)
        << "the title bar would shorten \"Confirm Map Type\"";
    EXPECT_EQ(RunModal(&dialog,
                       [&] {
                           // Checked again while shown, in case showing resized the window.
                           EXPECT_GE(dialog.GetSize().x, titleWidth + kTitleBarRoom);
                           // The content follows the wider window.
                           EXPECT_EQ(dialog.flatmapButton->GetParent()->GetSize().x,
                                     dialog.GetClientSize().x - 20);
                           ClickButton(&dialog, wxID_CANCEL);
                       }),
              wxID_CANCEL);
}

// Enter on a focused radio button must activate the default OK button, and OnOK must then set
// mapType from the selected button.
TEST(MapTypeDlg, EnterOnARadioButtonPressesOK)
{
    HostPtr host = MakeHost();
    host->Show();
    MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
    // Enter activates the default item, so OK must be that item.
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
    dialog.mapType = SyncMapType::Flatmap;
    const int code = RunModal(&dialog, [&] {
        dialog.mercatorButton->SetValue(true);
        dialog.mercatorButton->SetFocus();
        PumpEvents();
        ASSERT_EQ(wxWindow::FindFocus(), dialog.mercatorButton);
        // The key goes through the platform via wxUIActionSimulator rather than as a synthesized
        // event, so the native focus and default-button handling is what gets exercised.
        PressKey(&dialog, WXK_RETURN);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.mapType, SyncMapType::Mercator) << "through OnOK";
}

// Skipped unless POINTRY_WINDOW_MANAGER is set, because only a window manager draws a title bar
// around the dialog.
TEST(MapTypeDlgUnderWindowManager, ShownWithItsTitleBar)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    HostPtr host = MakeHost();
    host->Show();
    MapTypeDlg dialog(host.get(), wxID_ANY, "Confirm Map Type");
    EXPECT_EQ(RunModal(&dialog,
                       [&] {
                           SettleForScreenshot();
                           SettleForScreenshot();
                           // The window with the window manager's frame around it.
                           const wxRect inner = dialog.GetScreenRect();
                           // The capture grows the dialog's screen rectangle by 8 pixels on the
                           // left and right, 32 above and 8 below, to take in the frame and title
                           // bar.
                           const wxRect outer(inner.x - 8, inner.y - 32, inner.width + 16,
                                              inner.height + 40);
                           wxBitmap shot(outer.width, outer.height);
                           {
                               // The memory DC is scoped so that it lets go of the bitmap before
                               // the bitmap is saved.
                               wxMemoryDC memory(shot);
                               wxScreenDC screen;
                               memory.Blit(0, 0, outer.width, outer.height, &screen, outer.x,
                                           outer.y);
                           }
                           EXPECT_TRUE(SaveBitmapPng(shot, ScreenshotPath("map-type-title-bar")));
                           EXPECT_GE(dialog.GetSize().x, TitleBarWidth(&dialog));
                           ClickButton(&dialog, wxID_OK);
                       }),
              wxID_OK);
}
