// The main window's keys as a user presses them under a window manager:
// where the keyboard focus is at start, after a dialog from a menu, after
// the focused field was hidden and on the mode choice, and what F1, Ctrl+F1,
// Up and Esc do there; and that an open menu keeps Esc, F1 and the arrows.
#include "MainApp.h"
#include "ShownModalSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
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
        void* focus = native::gtk_window_get_focus(frame->GetHandle());
        void* choice = frame->modeChoice->GetHandle();
        return focus && (focus == choice || native::gtk_widget_is_ancestor(focus, choice));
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

namespace {

// The menu bar's menus as GTK shows them: which one is open, and which of
// its items is highlighted (-1: none).
struct MenuLook
{
    int open = -1;
    int highlighted = -1;
};

MenuLook LookAtMenus(wxMenuBar* bar)
{
    MenuLook look;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        wxMenu* menu = bar->GetMenu(m);
        if (!native::gtk_widget_get_mapped(menu->m_menu))
            continue;
        look.open = int(m);
        void* item = native::gtk_menu_shell_get_selected_item(menu->m_menu);
        int index = 0;
        for (wxMenuItem* entry : menu->GetMenuItems()) {
            if (item && entry->GetMenuItem() == item)
                look.highlighted = index;
            ++index;
        }
    }
    return look;
}

// A GTK widget's rectangle on the screen.
wxRect WidgetOnScreen(void* widget)
{
    void* window = widget ? native::gtk_widget_get_window(widget) : nullptr;
    if (!window)
        return wxRect();
    native::Rect box{};
    native::gtk_widget_get_allocation(widget, &box);
    int x = 0, y = 0;
    native::gdk_window_get_origin(window, &x, &y);
    return wxRect(x + box.x, y + box.y, box.width, box.height);
}

// The enabled items of a menu that the arrows can highlight, in order.
std::vector<int> Selectable(wxMenu* menu)
{
    std::vector<int> items;
    int index = 0;
    for (wxMenuItem* entry : menu->GetMenuItems()) {
        if (!entry->IsSeparator() && entry->IsEnabled())
            items.push_back(index);
        ++index;
    }
    return items;
}

} // namespace

TEST_F(MainFrameKeysUnderWindowManager, AnOpenMenuTakesItsOwnKeys)
{
    wxMenuBar* bar = frame->GetMenuBar();
    const int file = bar->FindMenu(_("&File"));
    const int sync = bar->FindMenu(_("&Sync-Image"));
    ASSERT_GE(file, 0);
    ASSERT_GE(sync, 0);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    const std::vector<int> fileItems = Selectable(bar->GetMenu(file));
    ASSERT_GE(fileItems.size(), 2u);
    ASSERT_TRUE(Selectable(bar->GetMenu(sync)).empty()) << "Sync-Image items greyed at start";

    const auto clickTitle = [bar, file] {
        const wxRect title = WidgetOnScreen(bar->GetMenu(file)->m_owner);
        ASSERT_FALSE(title.IsEmpty());
        shown::ClickAt(title, 200);
        shown::Settle(500);
    };
    struct Menu
    {
        const char* name;
        std::function<void()> open;
        int menu;
        int highlighted; // once open
        int afterDown;   // the item Down highlights
    };
    const Menu menus[] = {
        {"opened by a click", clickTitle, file, -1, fileItems[0]},
        {"Alt+letter, no item enabled",
         [] {
             shown::Key('S', wxMOD_ALT);
             shown::Settle(500);
         },
         sync, -1, -1},
        {"an item highlighted",
         [&] {
             clickTitle();
             const wxRect item = WidgetOnScreen(
                 bar->GetMenu(file)->FindItemByPosition(fileItems[0])->GetMenuItem());
             ASSERT_FALSE(item.IsEmpty());
             wxUIActionSimulator sim;
             sim.MouseMove(item.GetLeft() + item.width / 2, item.GetTop() + item.height / 2);
             shown::Settle(500);
         },
         file, fileItems[0], fileItems[1]},
    };
    struct Key
    {
        const char* name;
        int code;
        bool closes;
    };
    const Key keys[] = {
        {"Esc", WXK_ESCAPE, true}, {"F1", WXK_F1, false}, {"Down", WXK_DOWN, false}};
    for (const Menu& menu : menus) {
        for (const Key& key : keys) {
            SCOPED_TRACE(testing::Message() << menu.name << ", " << key.name);
            ASSERT_TRUE(FocusOnLatitude()) << "the arrows' rule of the fields applies";
            menu.open();
            MenuLook look = LookAtMenus(bar);
            ASSERT_EQ(look.open, menu.menu);
            ASSERT_EQ(look.highlighted, menu.highlighted);
            exits = 0;
            help.shown.clear();
            shown::Key(key.code);
            shown::Settle(500);
            look = LookAtMenus(bar);
            EXPECT_EQ(exits, 0) << "the program ends";
            EXPECT_TRUE(help.shown.empty()) << "a help window opens behind the menu";
            EXPECT_EQ(look.open, key.closes ? -1 : menu.menu);
            if (!key.closes) {
                EXPECT_EQ(look.highlighted,
                          key.code == WXK_DOWN ? menu.afterDown : menu.highlighted);
            }
            // Closed again (a click beside it where its Esc does not reach
            // it), the window takes its own keys as before.
            for (int tries = 0; LookAtMenus(bar).open >= 0 && tries < 3; ++tries) {
                shown::Key(WXK_ESCAPE);
                shown::Settle(300);
            }
            if (LookAtMenus(bar).open >= 0) {
                shown::Click(frame->statusBar);
                shown::Settle(300);
                ClickInto(frame->latField);
            }
            ASSERT_EQ(LookAtMenus(bar).open, -1);
            exits = 0;
            shown::Key(WXK_F1);
            shown::Settle(300);
            EXPECT_EQ(help.shown, std::vector<int>{0});
            help.shown.clear();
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
            frame->syncPoints.resize(3);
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
        frame->syncPoints.resize(0);
        frame->DoModeChange(MapOnlyMode);
    }
}
