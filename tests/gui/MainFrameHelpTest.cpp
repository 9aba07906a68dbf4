// Help, About and notices of the main window: the context-help table, the
// help topic while a dialog is open, the About box and the notices, with the
// recording help service and notifier installed.
#include "AboutDialog.h"
#include "CircleDialog.h"
#include "DialogTestSupport.h"
#include "DisplayWatch.h"
#include "GlobeViewDlg.h"
#include "MainFrameTestSupport.h"
#include "MapTypeDlg.h"
#include "PlatformServices.h"
#include "SaveSyncDlg.h"

#include <wx/display.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

namespace {

// Fixture that installs the recording help service and notifier for each test and puts back
// whatever was installed before. Help requests then land in help.shown and notices in
// notifier.notes, where the tests read them.
class MainFrameHelpTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // Each Install call returns the service it replaced. Keeping that pointer lets TearDown
        // restore it, so the member recorders are not left installed after the fixture that owns
        // them is gone.
        previousHelp = InstallHelpService(&help);
        previousNotifier = InstallNotifier(&notifier);
    }
    void TearDown() override
    {
        // The base teardown runs while the recorders are still installed, so anything it triggers
        // is still recorded and does not reach the earlier services.
        MainFrameTest::TearDown();
        InstallHelpService(previousHelp);
        InstallNotifier(previousNotifier);
    }

    // Sends a menu command straight through the frame's handler, synchronously. value becomes the
    // event's integer, which context help reads as the picker's request in the table below.
    void Command(wxWindowID id, int value = 0)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(value);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    RecordingHelpService help;
    RecordingNotifier notifier;
    HelpService* previousHelp = nullptr;
    Notifier* previousNotifier = nullptr;
};

} // namespace

TEST_F(MainFrameHelpTest, ContextHelpShowsTheSectionOfThePlaceAsked)
{
    struct Case
    {
        int topic;   // the frame's help topic
        int request; // the command's integer
        // Sections the recording service reports as absent from the book. A section that is absent
        // shows up as an extra -1, the index, after it in shown.
        std::vector<int> missing;
        std::vector<int> shown; // 0 = the contents page
        const char* error;
    };
    // Traced from the rows: {GlobeView, 0, {14}} tries section 14, finds it missing and then shows
    // the index, giving {14, -1}. {16, 1} shows 5, because a picker request ignores the topic.
    // {16, 0} shows nothing and logs only the unknown-topic error.
    const Case cases[] = {
        {HelpTopic::None, 0, {}, {0}, nullptr},
        {HelpTopic::DistanceCircle, 1, {}, {5}, nullptr}, // its major-city picker
        {HelpTopic::DistanceCircle, 2, {}, {6}, nullptr}, // its location-file picker
        {HelpTopic::NewMapPoint, 1, {}, {5}, nullptr},
        {HelpTopic::SyncPoint, 2, {}, {6}, nullptr},
        {16, 1, {}, {5}, nullptr}, // a picker's request needs no topic
        {16, 0, {}, {}, "Unknown Help Topic 16."},
        {-1, 0, {}, {}, "Unknown Help Topic -1."},
        {HelpTopic::DistanceCircle, 3, {}, {7}, nullptr},   // any other integer: the topic
        {HelpTopic::GlobeView, 0, {14}, {14, -1}, nullptr}, // the book lacks it: the index
        {3, 0, {3}, {3, -1}, nullptr},
        {HelpTopic::None, 0, {-1}, {0}, nullptr},
    };
    MainFrame* window = Make();
    for (const Case& c : cases) {
        // The recorder is reset for each case, so shown holds only what this one command asked
        // for.
        help.shown.clear();
        help.missingSections = std::set<int>(c.missing.begin(), c.missing.end());
        window->helpTopic = c.topic;
        // A non-empty status is set first, so the check below proves that context help clears the
        // status text.
        window->statusBar->SetStatusText("Added New Point", 0);
        ScopedLogRecorder log;
        Command(wxID_HELP_CONTEXT, c.request);
        EXPECT_EQ(help.shown, c.shown) << c.topic << "/" << c.request;
        EXPECT_EQ(log.Errors(), c.error ? std::vector<wxString>{c.error} : std::vector<wxString>{})
            << c.topic << "/" << c.request;
        EXPECT_EQ(window->statusBar->GetStatusText(0), "");
        EXPECT_EQ(window->helpTopic, c.topic) << "context help leaves the topic alone";
    }
    // Every dialog's section, asked for with the integer 0.
    for (int topic = HelpTopic::NewMapPoint; topic <= HelpTopic::SatelliteView; ++topic) {
        // Each topic in the NewMapPoint..SatelliteView range is expected to show the section with
        // its own value when the request integer is 0.
        help.shown.clear();
        help.missingSections.clear();
        window->helpTopic = topic;
        Command(wxID_HELP_CONTEXT, 0);
        EXPECT_EQ(help.shown, std::vector<int>{topic});
    }
}

TEST_F(MainFrameHelpTest, ViewHelpAndLicenceOpenTheirPagesOrTheIndex)
{
    MainFrame* window = Make();
    window->helpTopic = HelpTopic::AMGEntry; // never used by these two
    Command(wxID_HELP);
    Command(ID_MENU_LICENCE);
    // View Help opens section 1 and the licence opens section 2. With both reported missing, each
    // falls back to the index (-1) right after its own attempt, hence the order 1, -1, 2, -1.
    EXPECT_EQ(help.shown, (std::vector<int>{1, 2}));
    help.shown.clear();
    help.missingSections = {1, 2};
    Command(wxID_HELP);
    Command(ID_MENU_LICENCE);
    EXPECT_EQ(help.shown, (std::vector<int>{1, -1, 2, -1}));
    EXPECT_EQ(window->helpTopic, HelpTopic::AMGEntry);

    // Without a help service nothing happens and nothing is reported.
    InstallHelpService(nullptr);
    // TearDown reinstalls the previous service, so leaving none installed here does not carry over
    // into other tests.
    ScopedLogRecorder log;
    Command(wxID_HELP);
    Command(ID_MENU_LICENCE);
    Command(wxID_HELP_CONTEXT);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(MainFrameHelpTest, F1InTheMainWindowShowsTheContents)
{
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    EXPECT_FALSE(SendCharHook(window, WXK_F1)) << "the key is consumed";
    EXPECT_TRUE(help.shown.empty()) << "queued, not run at once";
    // Only this second pump runs the queued call, which shows section 0, the contents.
    PumpEvents();
    EXPECT_EQ(help.shown, std::vector<int>{0});
}

TEST_F(MainFrameHelpTest, TopicHoldsWhileADialogIsOpenAndIsNoneAfter)
{
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    // Three ways to close the dialog. Only the first gives wxID_OK, which the answer check below
    // relies on to tell the endings apart.
    const std::vector<std::function<void(wxDialog*)>> endings = {
        [](wxDialog* d) { ClickButton(d, wxID_OK); },
        [](wxDialog* d) { ClickButton(d, wxID_CANCEL); },
        [](wxDialog* d) { SendCharHook(d, WXK_ESCAPE); },
    };
    for (size_t i = 0; i < endings.size(); ++i) {
        help.shown.clear();
        MapTypeDlg dialog(window, wxID_ANY, "Confirm Map Type");
        int during = -1;
        int answer = 0;
        {
            // The scope gives the dialog its topic for as long as it runs. The checks below expect
            // the topic to be None once the scope ends, whichever ending closed the dialog.
            HelpTopicScope topic(window->helpTopic, HelpTopic::ConfirmMapType);
            // RunModal runs the lambda while the dialog is modal, so during captures the topic as
            // it stands with the dialog open.
            answer = RunModal(&dialog, [&] {
                during = window->helpTopic;
                SendCharHook(&dialog, WXK_F1); // queued to the main window
                // Pumping lets the queued F1 reach the main window while the dialog is still open,
                // so the dialog's topic is shown, not the contents.
                PumpEvents();
                endings[i](&dialog);
            });
        }
        EXPECT_EQ(answer, i == 0 ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(during, HelpTopic::ConfirmMapType) << i;
        EXPECT_EQ(window->helpTopic, HelpTopic::None) << i;
        EXPECT_EQ(help.shown, std::vector<int>{HelpTopic::ConfirmMapType}) << i;
    }
}

TEST_F(MainFrameHelpTest, APickerInsideADialogAsksForItsOwnSection)
{
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    CircleDialog dialog(window, wxID_ANY, "Add Distance Circle");
    HelpTopicScope topic(window->helpTopic, HelpTopic::DistanceCircle);
    RunModal(&dialog, [&] {
        // F1 in the dialog itself, then as relayed from its two pickers.
        SendCharHook(&dialog, WXK_F1);
        PumpEvents();
        for (const int picker : {1, 2}) {
            dialog.helpSelector = picker;
            wxCommandEvent relay(wxEVT_MENU, wxID_HELP_CONTEXT);
            dialog.GetEventHandler()->ProcessEvent(relay);
            PumpEvents();
        }
        // Back to 0, the value at which a request asks for the dialog's own topic, as the first F1
        // did.
        dialog.helpSelector = 0;
        ClickButton(&dialog, wxID_CANCEL);
    });
    // F1 in the dialog shows the DistanceCircle topic's section 7. The selectors 1 and 2 give 5
    // and 6, the same numbers as in the context-help table above.
    EXPECT_EQ(help.shown, (std::vector<int>{7, 5, 6}));
}

TEST_F(MainFrameHelpTest, AboutShowsTheBoxWithItsOkButtonNotTheSplash)
{
    MainFrame* window = Make();
    // Both the Help menu entry and the system-menu entry must open the same box with its OK
    // button, not the splash.
    for (const wxWindowID id : {wxWindowID(wxID_ABOUT), ID_SYSMENU_ABOUT}) {
        window->statusBar->SetStatusText("Changed Colour", 0);
        bool seen = false;
        // wxTEST_DIALOG runs the command and answers the modal AboutDialog through the lambda.
        // seen records that the lambda actually ran.
        wxTEST_DIALOG(Command(id), DriveModal<AboutDialog>([&](AboutDialog* about) {
                          seen = true;
                          EXPECT_FALSE(about->splash);
                          EXPECT_EQ(about->GetTitle(), "About Pointry-Sync...");
                          EXPECT_EQ(about->GetParent(), window);
                          EXPECT_TRUE(about->FindWindow(wxID_OK)->IsShown());
                          return wxID_OK;
                      }));
        EXPECT_TRUE(seen) << id;
        EXPECT_EQ(window->statusBar->GetStatusText(0), "");
    }
}

TEST_F(MainFrameHelpTest, AboutBoxOnScreen)
{
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    wxString shot = ScreenshotPath("main-about");
    bool saved = false;
    // Command below blocks in the About box's modal loop. The check is queued with CallAfter so
    // that it runs inside that loop, saves the picture and ends the dialog with OK.
    window->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* about = dynamic_cast<AboutDialog*>(w)) {
                SettleForScreenshot();
                saved = SaveWindowPng(about, shot);
                EXPECT_FALSE(about->splash);
                about->EndModal(wxID_OK);
            }
    });
    Command(wxID_ABOUT);
    EXPECT_TRUE(saved);
}

TEST_F(MainFrameHelpTest, NoticesCarryTextIconTimeOutAndParent)
{
    MainFrame* window = Make();
    ScopedLogRecorder log;
    window->DoNotify("Hires map not found, using lores map.", wxICON_INFORMATION);
    window->DoNotify("Unable to save preferences. (E2)", wxICON_WARNING);
    ASSERT_EQ(notifier.notes.size(), 2u);
    EXPECT_EQ(notifier.notes[0].title, "Pointry-Sync");
    EXPECT_EQ(notifier.notes[0].message, "Hires map not found, using lores map.");
    EXPECT_EQ(notifier.notes[0].flags, wxICON_INFORMATION);
    // The title and the five-second time-out come from DoNotify itself; the caller passes only the
    // text and the icon flags.
    EXPECT_EQ(notifier.notes[0].timeoutSeconds, 5);
    EXPECT_EQ(notifier.notes[0].parent, window);
    EXPECT_EQ(notifier.notes[1].message, "Unable to save preferences. (E2)");
    EXPECT_EQ(notifier.notes[1].flags, wxICON_WARNING);
    EXPECT_TRUE(log.entries().empty()) << "a shown notice is not logged as well";
}

TEST_F(MainFrameHelpTest, WithoutANotificationServiceOnlyWarningsAreLogged)
{
    // In both passes the notifier shows nothing, once because the installed recorder refuses and
    // once because none is installed. In both, only the warning notice reaches the log, as a
    // warning.
    for (const bool installed : {true, false}) {
        InstallNotifier(installed ? &notifier : nullptr);
        notifier.shows = false; // the desktop shows nothing
        notifier.notes.clear();
        MainFrame* window = Make();
        ScopedLogRecorder log;
        window->DoNotify("Hires map not found, using lores map.", wxICON_INFORMATION);
        window->DoNotify("Unable to save preferences. (E1)", wxICON_WARNING);
        EXPECT_EQ(log.Warnings(), std::vector<wxString>{"Unable to save preferences. (E1)"})
            << installed;
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_TRUE(log.Messages().empty());
        // When installed, the recorder still receives both notes even though it shows neither.
        // With none installed, nothing is recorded.
        EXPECT_EQ(notifier.notes.size(), installed ? 2u : 0u);
    }
}

TEST_F(MainFrameHelpTest, F1InADialogOpensItsPageInTheRealHelpBook)
{
    std::unique_ptr<HelpService> book = CreateHelpService();
    // The real help book of the built program is needed here, so a book that cannot be opened
    // stops the test.
    ASSERT_TRUE(book->Open(BuiltProgramFile("Pointry-Sync")));
    InstallHelpService(book.get());
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    // Over a modal dialog the help window is modal too: it runs its own loop
    // until it is closed, so the check closes it from a timer.
    wxString page;
    bool dialogStillOpen = false;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* helpFrame = dynamic_cast<wxHtmlHelpFrame*>(w)) {
                // Help frames that are closed or being deleted can still be listed among the
                // top-level windows, so they are skipped.
                if (helpFrame->IsBeingDeleted() || !helpFrame->IsShown())
                    continue;
                page = helpFrame->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
                // A fixed size keeps the screenshot the same whatever the screen.
                helpFrame->SetSize(800, 560);
                SettleForScreenshot();
                EXPECT_TRUE(SaveWindowPng(helpFrame, ScreenshotPath("help-confirm-map-type")));
                helpFrame->Close();
            }
    });
    {
        MapTypeDlg dialog(window, wxID_ANY, "Confirm Map Type");
        HelpTopicScope topic(window->helpTopic, HelpTopic::ConfirmMapType);
        RunModal(&dialog, [&] {
            // The timer is armed before F1 because the help window's own loop blocks until it is
            // closed. The 300 ms delay gives the window time to open first.
            closer.StartOnce(300);
            SendCharHook(&dialog, WXK_F1);
            PumpEvents(); // returns when the help window has been closed
            // Checked after the help window has closed, this shows that the dialog stayed modal
            // through the help window's loop.
            dialogStillOpen = dialog.IsModal();
            ClickButton(&dialog, wxID_CANCEL);
        });
    }
    EXPECT_TRUE(dialogStillOpen);
    // Only the end of the page location is checked, because the opened location also carries the
    // book's own path before the page name.
    EXPECT_TRUE(page.EndsWith(":maptype.html")) << page;
    // The recorder is reinstalled before the book is destroyed, so no deleted service stays
    // installed. The final pump lets the closed help frame finish going away.
    InstallHelpService(&help);
    book->Quit();
    book.reset();
    PumpEvents();
}

TEST_F(MainFrameHelpTest, CommandsKeepTheTopicOfTheirDialogWhileItIsShown)
{
    MainFrame* window = Make();
    // Sync mode together with a rewritten sync edit is the state in which OKtoOverwriteSettings
    // shows its SaveSyncDlg here.
    window->programMode = SyncMode;
    for (const int answer : {wxID_CANCEL, wxID_OK}) {
        // The unsaved-sync question of a command in Sync mode.
        window->CountSyncEdit(EditCount::Rewritten);
        int during = -1;
        bool goOn = false;
        // goOn is true only for OK, the discard answer. Cancel keeps the sync data and stops the
        // command.
        wxTEST_DIALOG(goOn = window->OKtoOverwriteSettings(),
                      DriveModal<SaveSyncDlg>([&](SaveSyncDlg*) {
                          during = window->helpTopic;
                          return answer; // OK: "Discard all current Sync Data"
                      }));
        EXPECT_EQ(during, HelpTopic::SyncDataQuery) << answer;
        EXPECT_EQ(window->helpTopic, HelpTopic::None) << answer;
        EXPECT_EQ(goOn, answer == wxID_OK);

        // The globe view location of the Globemap map type.
        window->CountSyncEdit(EditCount::Recorded);
        // The edit recorded, unsaved cleared and a Flatmap type are set up so that DoGlobemap
        // shows only the globe view dialog that wxTEST_DIALOG expects.
        window->syncSettings.unsaved = false;
        window->syncSettings.mapType = SyncMapType::Flatmap;
        during = -1;
        wxTEST_DIALOG(window->DoGlobemap(), DriveModal<GlobeViewDlg>([&](GlobeViewDlg*) {
                          during = window->helpTopic;
                          return answer;
                      }));
        EXPECT_EQ(during, HelpTopic::GlobeView) << answer;
        EXPECT_EQ(window->helpTopic, HelpTopic::None) << answer;
    }
}

// Traced from the cases: a 1920x1200 screen gives 1440x900 at three quarters, which is capped to
// 1000x800. A 1600x1000 screen gives 1200x750, where only the width is capped.
TEST(HelpWindowSize, ThreeQuartersOfTheScreenAtMost1000By800)
{
    const struct
    {
        wxSize screen, window;
    } cases[] = {
        {{1280, 800}, {960, 600}},  {{1600, 1000}, {1000, 750}}, {{1920, 1200}, {1000, 800}},
        {{1280, 1024}, {960, 768}}, {{800, 600}, {600, 450}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpWindowSize(c.screen), c.window) << c.screen.x << "x" << c.screen.y;
}

TEST_F(MainFrameHelpTest, F1OpensTheHelpWindowAtThreeQuartersOfTheScreen)
{
    std::unique_ptr<HelpService> book = CreateHelpService();
    ASSERT_TRUE(book->Open(BuiltProgramFile("Pointry-Sync")));
    InstallHelpService(book.get());
    MainFrame* window = Make();
    window->Show();
    PumpEvents();
    // F1 in the main window with no dialog open: the contents page.
    SendCharHook(window, WXK_F1);
    PumpEvents();
    wxHtmlHelpFrame* opened = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* helpFrame = dynamic_cast<wxHtmlHelpFrame*>(w))
            if (helpFrame->IsShown() && !helpFrame->IsBeingDeleted())
                opened = helpFrame;
    ASSERT_NE(opened, nullptr);
    // The first display. The help window is expected centred on it within 2 pixels, which leaves
    // room for halving odd sizes.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(opened->GetClientSize(), HelpWindowSize(screen.GetSize()));
    const wxRect placed = opened->GetRect();
    EXPECT_NEAR(placed.x + placed.width / 2, screen.x + screen.width / 2, 2) << "centred";
    EXPECT_NEAR(placed.y + placed.height / 2, screen.y + screen.height / 2, 2) << "centred";
    // About 400 ms of pumping lets the page draw before the screenshot is taken.
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(20);
        PumpEvents();
    }
    EXPECT_TRUE(SaveWindowPng(opened, ScreenshotPath("help-window")));
    InstallHelpService(&help);
    book->Quit();
    book.reset();
    PumpEvents();
}

// ---- Under a window manager, where the window's frame and title bar take
// room of their own.

namespace {
// Fixture that runs only when POINTRY_WINDOW_MANAGER is set and opens the real help book for each
// test. Measured sizes then include the window manager's frame and title bar.
class HelpWindowUnderWindowManager : public MainFrameHelpTest
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so a skipped test builds nothing. TearDown tests
        // book because it stays null in that case.
        if (!std::getenv("POINTRY_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
        MainFrameHelpTest::SetUp();
        book = CreateHelpService();
        ASSERT_TRUE(book->Open(BuiltProgramFile("Pointry-Sync")));
        InstallHelpService(book.get());
    }
    void TearDown() override
    {
        if (book) {
            InstallHelpService(&help);
            book->Quit();
            book.reset();
            PumpEvents();
        }
        MainFrameHelpTest::TearDown();
    }

    // The help window on the screen, or null.
    static wxHtmlHelpFrame* ShownHelpWindow()
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* helpFrame = dynamic_cast<wxHtmlHelpFrame*>(w))
                if (helpFrame->IsShownOnScreen() && !helpFrame->IsBeingDeleted())
                    return helpFrame;
        return nullptr;
    }
    // View Help, and the help window once the window manager has placed it.
    wxHtmlHelpFrame* ViewHelp()
    {
        Command(wxID_HELP);
        wxHtmlHelpFrame* opened = nullptr;
        // opened is assigned inside the condition, so after Until it holds the window that was
        // found, or stays null on time-out.
        Until([&] { return (opened = ShownHelpWindow()) != nullptr; }, 5000);
        if (opened)
            Settle(opened);
        return opened;
    }
    // Runs events until the condition holds, for at most timeoutMs.
    template <class Condition> static bool Until(Condition done, long timeoutMs)
    {
        // The limit is wall-clock time, so the wait ends even while events keep arriving. done is
        // checked once more at the end, so a condition met on the last pump still counts.
        const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
        while (!done() && wxGetLocalTimeMillis() < end) {
            wxMilliSleep(10);
            PumpEvents();
        }
        return done();
    }
    static void Settle(wxWindow* w)
    {
        EXPECT_TRUE(display::AwaitWindowManager(w)) << "the window manager never placed the window";
    }

    std::unique_ptr<HelpService> book;
};
} // namespace

TEST_F(HelpWindowUnderWindowManager, OpensQuietlyWithThreeQuartersOfTheScreenForItsContents)
{
    MainFrame* window = Make();
    window->Show();
    Until([&] { return window->IsShownOnScreen(); }, 5000);
    Settle(window);
    // Standard error is captured only around opening the help, so each toolkit line written in
    // that step becomes its own test failure.
    ScopedStderrCapture capture;
    wxHtmlHelpFrame* opened = ViewHelp();
    const std::string written = capture.Finish();
    ASSERT_NE(opened, nullptr);
    for (const std::string& line : ToolkitLines(written))
        ADD_FAILURE() << line;
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(opened->GetClientSize(), HelpWindowSize(screen.GetSize()));
    EXPECT_GT(opened->GetSize().y, opened->GetClientSize().y) << "a title bar above the contents";
    const wxRect placed = opened->GetScreenRect();
    EXPECT_NEAR(placed.x + placed.width / 2, screen.x + screen.width / 2, 4) << "centred";
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath("help-window-on-screen")));
}

TEST_F(HelpWindowUnderWindowManager, TheUsersSizeIsKeptAtTheNextOpening)
{
    MainFrame* window = Make();
    window->Show();
    Until([&] { return window->IsShownOnScreen(); }, 5000);
    Settle(window);
    wxHtmlHelpFrame* first = ViewHelp();
    ASSERT_NE(first, nullptr);
    const wxSize given(720, 520);
    // The client size is changed as a user's resize would change it. The window manager must
    // accept the new size before the window is closed, hence the equality assertion.
    first->SetClientSize(given);
    Settle(first);
    ASSERT_EQ(first->GetClientSize(), given);
    first->Close();
    // The old help window has to be gone from the screen first, so that the second View Help
    // builds a new one. That new window must open at the size given, not at HelpWindowSize.
    ASSERT_TRUE(Until([&] { return !ShownHelpWindow(); }, 5000));

    wxHtmlHelpFrame* second = ViewHelp();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetClientSize(), given);
}
