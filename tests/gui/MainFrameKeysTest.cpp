// The main window's keys as a user presses them under a window manager:
// where the keyboard focus is at start, after a dialog from a menu, after
// the focused field was hidden and on the mode choice, and what F1, Ctrl+F1,
// Up and Esc do there.
#include "MainApp.h"
#include "ShownModalSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

namespace {

struct MainFrameKeysUnderWindowManager : FrameFixture
{
    RecordingHelpService help;
    HelpService* previousHelp = nullptr;
    wxLog* previousLog = nullptr;
    int exits = 0;

    void SetUp() override
    {
        if (!std::getenv("POINTRY_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
        previousHelp = InstallHelpService(&help);
        // Status texts go to the frame's status bar, as in the program.
        previousLog = wxLog::SetActiveTarget(new MyLogGui);
        FrameFixture::SetUp();
        WatchExits();
    }
    // Esc's exit command is counted, not run.
    void WatchExits()
    {
        frame->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ++exits; }, wxID_EXIT);
        WaitUntil([this] { return frame->IsActive(); }, 5000);
        shown::Settle(500);
    }
    // A new window, as at the program's start.
    void Restart()
    {
        Discard();
        Make();
        frame->maximised = false;
        frame->SetSize(0, 0, 1280, 800);
        frame->Show();
        Settle();
        WatchExits();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        FrameFixture::TearDown();
        InstallHelpService(previousHelp);
        if (previousLog)
            delete wxLog::SetActiveTarget(previousLog);
    }

    // GTK's own focus widget of the frame lies in the mode choice (a native
    // button inside it that the toolkit does not know).
    bool FocusOnModeChoice() const
    {
        using GetFocus = void* (*)(void*);
        using IsAncestor = int (*)(void*, void*);
        static const auto getFocus = NativeFunction<GetFocus>("gtk_window_get_focus");
        static const auto isAncestor = NativeFunction<IsAncestor>("gtk_widget_is_ancestor");
        void* focus = getFocus ? getFocus(frame->GetHandle()) : nullptr;
        void* choice = frame->modeChoice->GetHandle();
        return focus && (focus == choice || isAncestor(focus, choice));
    }
    bool FocusOnLatitude() const
    {
        return wxWindow::FindFocus() == frame->latField && !FocusOnModeChoice();
    }

    // A dialog from the Edit menu, shown for real and ended with a real Esc.
    void DialogFromMenuClosed()
    {
        ShownModals modals;
        modals.Then([](wxDialog*, const wxRect&) { shown::Key(WXK_ESCAPE); });
        Command(ID_MENU_AMG_POINT);
        WaitUntil([this] { return frame->IsActive(); }, 5000);
        shown::Settle(500);
    }

    // The user clicks into Trace mode's Contour field and leaves for
    // Map-Only mode: the field is hidden with the focus in it.
    void FocusedFieldHidden()
    {
        frame->DoModeChange(TraceMode);
        PumpEvents();
        ClickInto(frame->contourField);
        EXPECT_EQ(wxWindow::FindFocus(), frame->contourField);
        Command(ID_MENU_NEW_MAPONLY);
        shown::Settle(500);
        // The focus put there by the program keeps the command's status text.
        EXPECT_EQ(frame->statusBar->GetStatusText(0), wxString("New Map-Only Project"));
    }

    static void ClickInto(wxWindow* window)
    {
        shown::Click(window);
        shown::Settle(700);
    }

    // The user clicks the mode choice and closes its list with Esc: the
    // focus stays on the choice.
    void ModeChoiceClicked()
    {
        ClickInto(frame->modeChoice);
        shown::Key(WXK_ESCAPE);
        shown::Settle(500);
    }
};

} // namespace

TEST_F(MainFrameKeysUnderWindowManager, KeysDoWhatTheyMeanWhereverTheFocusIs)
{
    struct Place
    {
        const char* name;
        std::function<void(MainFrameKeysUnderWindowManager*)> reach;
        bool onChoice; // else in the latitude field
    };
    const Place places[] = {
        {"at start", [](MainFrameKeysUnderWindowManager*) {}, false},
        {"after a dialog from a menu", &MainFrameKeysUnderWindowManager::DialogFromMenuClosed,
         false},
        {"after the focused field was hidden", &MainFrameKeysUnderWindowManager::FocusedFieldHidden,
         false},
        {"on the mode choice, clicked", &MainFrameKeysUnderWindowManager::ModeChoiceClicked, true},
    };
    struct Key
    {
        const char* name;
        int code;
        int modifiers;
        std::vector<int> helpShown; // 1 = the main window's section, 0 = the contents
        int exits;
        bool changesModeOnChoice; // and leaves it in the field
    };
    const Key keys[] = {
        {"F1", WXK_F1, wxMOD_NONE, {0}, 0, false},
        {"Ctrl+F1", WXK_F1, wxMOD_CONTROL, {1}, 0, false},
        {"Esc", WXK_ESCAPE, wxMOD_NONE, {}, 1, false},
        {"Up", WXK_UP, wxMOD_NONE, {}, 0, true},
    };
    for (const Place& place : places) {
        if (&place != places)
            Restart(); // the first one has the window of SetUp
        for (const Key& key : keys) {
            SCOPED_TRACE(testing::Message() << place.name << ", " << key.name);
            place.reach(this);
            EXPECT_EQ(FocusOnModeChoice(), place.onChoice);
            EXPECT_EQ(FocusOnLatitude(), !place.onChoice);
            help.shown.clear();
            exits = 0;
            shown::Key(key.code, key.modifiers);
            shown::Settle(500);
            EXPECT_EQ(help.shown, key.helpShown);
            EXPECT_EQ(exits, key.exits);
            EXPECT_EQ(frame->programMode, key.changesModeOnChoice && place.onChoice
                                              ? int(TraceMode)
                                              : int(MapOnlyMode));
            // No key takes the focus out of the field: GTK's Up and Down
            // would walk it over the toolbar to the mode choice, where the
            // fourth Up changed the mode.
            if (!place.onChoice) {
                for (int again = 0; again < 4; ++again) {
                    shown::Key(key.code, key.modifiers);
                    shown::Settle(300);
                }
                EXPECT_TRUE(FocusOnLatitude());
                EXPECT_EQ(frame->programMode, int(MapOnlyMode));
            }
        }
    }
}

TEST_F(MainFrameKeysUnderWindowManager, TabWalksTheToolbarsFieldsInOrder)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<int> modifiers; // of Tab, pressed in turn from the mode choice
        const char* ends;           // "choice", "contour" or "finalize"
    };
    const Case cases[] = {
        {"Trace, Tab", TraceMode, {wxMOD_NONE}, "contour"},
        {"Trace, Tab Shift+Tab", TraceMode, {wxMOD_NONE, wxMOD_SHIFT}, "choice"},
        {"Sync, Tab", SyncMode, {wxMOD_NONE}, "finalize"},
        {"Sync, Tab Shift+Tab", SyncMode, {wxMOD_NONE, wxMOD_SHIFT}, "choice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(c.mode);
        if (c.mode == SyncMode) { // finalizing needs three sync points
            frame->syncPointCount = 3;
            frame->TransferDataToWindow();
        }
        shown::Settle(300);
        ModeChoiceClicked();
        ASSERT_TRUE(FocusOnModeChoice());
        for (int modifiers : c.modifiers) {
            shown::Key(WXK_TAB, modifiers);
            shown::Settle(300);
        }
        const std::string ends = c.ends;
        EXPECT_EQ(FocusOnModeChoice(), ends == "choice");
        EXPECT_EQ(wxWindow::FindFocus() == frame->contourField, ends == "contour");
        EXPECT_EQ(wxWindow::FindFocus() == frame->finalizeButton, ends == "finalize");
        EXPECT_EQ(frame->programMode, c.mode);
        EXPECT_EQ(exits, 0);
        frame->syncPointCount = 0;
        frame->DoModeChange(MapOnlyMode);
    }
}
