// What the main window tells a user back, with its boxes and choosers shown
// for real: status texts that stay when the focus comes back from a
// command's own box, the refusal to finalise at exit with too few sync
// points, the folder a chooser remembers, and the name a save chooser offers.
#include "DisplayWatch.h"
#include "MainApp.h"
#include "MainFrameSyncSupport.h"
#include "ShownModalSupport.h"

#include "BusyCursor.h"
#include "MapTypeDlg.h"
#include "SaveSyncDlg.h"
#include "pwxFileCommon.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

namespace {

// GTK's file chooser, read back while it is shown.
wxString ChooserName(wxDialog* chooser)
{
    if (!chooser->GetHandle())
        return "?";
    char* name = native::gtk_file_chooser_get_current_name(chooser->GetHandle());
    const wxString text = wxString::FromUTF8(name ? name : "");
    native::g_free(name);
    return text;
}

wxString ChooserFilterName(wxDialog* chooser)
{
    void* filter =
        chooser->GetHandle() ? native::gtk_file_chooser_get_filter(chooser->GetHandle()) : nullptr;
    const char* name = filter ? native::gtk_file_filter_get_name(filter) : nullptr;
    return wxString::FromUTF8(name ? name : "");
}

// The frame as shown, its status texts going to its status bar and its
// errors into real boxes, as in the program.
struct ShownFeedbackUnderWindowManager : SyncFixture
{
    wxLog* previousLog = nullptr;
    int childFocus = 0;

    void SetUp() override
    {
        // A window manager gives the focus back to the frame when a box closes.
        if (!std::getenv("POINTRY_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
        SyncFixture::SetUp();
        // The manager frames, places and activates the window after it is shown.
        ASSERT_TRUE(display::AwaitWindowManager(frame)) << "the window manager never placed it";
        ASSERT_TRUE(WaitUntil([this] { return frame->IsActive(); }, 5000));
        wxTheApp->SetTopWindow(frame);
        previousLog = wxLog::SetActiveTarget(new MyLogGui);
        frame->Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
            ++childFocus;
            event.Skip();
        });
    }
    void TearDown() override
    {
        wxLog::FlushActive();
        delete wxLog::SetActiveTarget(previousLog);
        wxTheApp->SetTopWindow(nullptr);
        SyncFixture::TearDown();
    }

    wxString Status() const { return frame->statusBar->GetStatusText(0); }

    // A real click into a field, as the user gives it the focus.
    void ClickInto(wxWindow* field)
    {
        shown::Click(field);
        WaitUntil([field] { return wxWindow::FindFocus() == field; }, 3000);
        PumpEvents();
    }

    // The focus back in the frame's field after a box closed.
    bool FocusCameBack(int focusBefore, wxWindow* field)
    {
        const bool back = WaitUntil(
            [&] { return childFocus > focusBefore && wxWindow::FindFocus() == field; }, 5000);
        PumpEvents();
        return back;
    }

    // The command's open chooser, shown for real, takes the typed file with
    // Enter; look runs on it just before.
    void OpenTyped(int command, const wxString& file, std::function<void(const wxRect&)> look)
    {
        ClickInto(frame->latField);
        ShownModals modals;
        modals.Then([&](wxDialog*, const wxRect& rect) {
            shown::PointAt(rect);
            shown::Type(file);
            shown::Settle();
            look(rect);
            shown::Key(WXK_RETURN);
        });
        Command(command);
    }

    void TwoUnsavedPoints()
    {
        PressMap(-10, 20);
        PressMap(-20, 40);
        ASSERT_TRUE(frame->traceModified());
    }
};

} // namespace

TEST_F(ShownFeedbackUnderWindowManager, StatusTextsStayWhenTheFocusComesBackFromTheCommandsOwnBox)
{
    struct Case
    {
        const char* name;
        int command;
        const char* status;
        // Answers the box or chooser with real keys; path is where a save goes.
        std::function<void(const wxString& path)> answer;
        bool tabAway; // the user's own change of focus: Tab, else a click
    };
    const Case cases[] = {
        {"exit-cancelled", wxID_EXIT, "Cancelled Exit",
         [](const wxString&) { shown::Key(WXK_ESCAPE); }, true},
        {"list-cleared", ID_MENU_CLEAR_POINTS, "Cleared Trace Point List",
         [](const wxString&) { shown::Key('D', wxMOD_ALT); }, false},
        {"list-saved", ID_MENU_SAVE_POINTS, "Saved Trace Point List",
         [](const wxString& path) {
             shown::Type(path);
             shown::Settle(); // GTK enables its Save button once it has looked the name up
             shown::Key(WXK_RETURN);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoUnsavedPoints();
        ClickInto(frame->latField);
        ASSERT_EQ(wxWindow::FindFocus(), frame->latField);
        const wxString path = folder.Path(wxString(c.name) + ".pointry");
        const int focusBefore = childFocus;
        {
            ShownModals modals;
            modals.Then([&](wxDialog*, const wxRect& rect) {
                shown::SaveScreen(wxString("status-") + c.name + "-box");
                shown::PointAt(rect);
                c.answer(path);
            });
            Command(c.command);
            EXPECT_EQ(modals.titles.size(), 1u);
        }
        ASSERT_TRUE(frame) << "the window stays";
        EXPECT_EQ(Status(), wxString(c.status)) << "as the command left it";
        ASSERT_TRUE(FocusCameBack(focusBefore, frame->latField))
            << childFocus - focusBefore << " child focus events; focus " << wxWindow::FindFocus()
            << " lat " << frame->latField << " lon " << frame->lonField << " " << Status();
        EXPECT_EQ(Status(), wxString(c.status)) << "the focus back from the box keeps the text";
        SaveWindowPng(frame, ScreenshotPath(wxString("status-") + c.name));
        if (c.command == ID_MENU_SAVE_POINTS) {
            EXPECT_TRUE(wxFileExists(path));
        }

        // A change of focus by the user clears it.
        EXPECT_EQ(Status(), wxString(c.status)) << "before the user's change";
        if (c.tabAway) {
            shown::PointAt(frame->latField->GetScreenRect());
            shown::Key(WXK_TAB);
            WaitUntil([&] { return wxWindow::FindFocus() != frame->latField; }, 3000);
            PumpEvents();
            EXPECT_NE(wxWindow::FindFocus(), frame->latField);
        } else {
            ClickInto(frame->lonField);
            EXPECT_EQ(wxWindow::FindFocus(), frame->lonField);
        }
        EXPECT_EQ(Status(), "") << "the user's own change of focus clears the text";

        frame->CountTraceEdit(EditCount::Recorded);
        frame->ClearTraceData();
    }
}

TEST_F(ShownFeedbackUnderWindowManager, FinalisingAtExitWithTooFewSyncPointsSaysWhyAndStaysOpen)
{
    StartSync(FixturePicture(), folder.Path("Old map.jpg"));
    AddSync(250, 125, 45, -90);
    AddSync(750, 375, -45, 90);
    ASSERT_EQ(frame->syncPoints.size(), 2u);
    ClickInto(frame->latField);

    struct Box
    {
        wxString title, message;
        long style = 0;
    };
    const auto keep = [](Box* box, const char* screenshot) {
        return [box, screenshot](wxDialog* dialog, const wxRect& rect) {
            auto* message = dynamic_cast<wxMessageDialog*>(dialog);
            ASSERT_NE(message, nullptr) << dialog->GetTitle();
            *box = {message->GetTitle(), message->GetMessage(), message->GetMessageDialogStyle()};
            shown::SaveScreen(screenshot);
            shown::PointAt(rect);
            shown::Key(WXK_RETURN);
        };
    };
    Box atExit, atFinalise;
    {
        ShownModals modals;
        modals.Then([](wxDialog* dialog, const wxRect&) {
            auto* query = dynamic_cast<SaveSyncDlg*>(dialog);
            ASSERT_NE(query, nullptr) << dialog->GetTitle();
            shown::SaveScreen("exit-sync-data-query");
            // A real click on "Finalize Sync Settings & Save to a syncora File".
            shown::Click(query->finalizeButton);
        });
        modals.Then(keep(&atExit, "exit-need-more-sync-points"));
        modals.Then(keep(&atFinalise, "finalise-need-more-sync-points"));
        const int focusBefore = childFocus;
        Command(wxID_EXIT);
        // The error box follows once the command is done, as at idle time.
        wxLog::FlushActive();
        ASSERT_TRUE(frame) << "the program stays open";
        EXPECT_TRUE(FocusCameBack(focusBefore, frame->latField));
        EXPECT_EQ(Status(), "Cancelled Exit");
        SaveWindowPng(frame, ScreenshotPath("exit-need-more-sync-points-after"));
        Command(ID_MENU_FINALIZE_SYNC);
        wxLog::FlushActive();
        EXPECT_EQ(modals.titles.size(), 3u) << "no file chooser";
    }
    EXPECT_EQ(atExit.message, "Need more Sync Points.");
    EXPECT_EQ(atExit.title, atFinalise.title);
    EXPECT_EQ(atExit.message, atFinalise.message) << "the finalise command's own words";
    EXPECT_EQ(atExit.style, atFinalise.style);
    EXPECT_TRUE(atExit.style & wxICON_ERROR);

    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->programMode, SyncMode);
    EXPECT_EQ(frame->syncPoints.size(), 2u) << "the data stays";
    EXPECT_TRUE(frame->syncUnsaved());
    EXPECT_TRUE(frame->imageLoaded);
}

TEST_F(ShownFeedbackUnderWindowManager, OpenChooserRemembersTheFolderOfATypedPath)
{
    // The real GTK chooser browses the remembered folder; the file is typed
    // in another one.
    const wxString browsed = folder.Path("browsed");
    const wxString other = folder.Path("other");
    ASSERT_TRUE(wxFileName::Mkdir(browsed) && wxFileName::Mkdir(other));
    const wxString file = other + "/typed.pointry";
    ASSERT_TRUE(WriteFileBytes(file, "1,10,P1\n2,20,P2\n"));
    frame->lastPath = browsed;
    OpenTyped(ID_MENU_LOAD_POINTS, file,
              [](const wxRect&) { shown::SaveScreen("open-chooser-typed-path"); });
    EXPECT_EQ(frame->traceList.fileName, file);
    EXPECT_EQ(frame->lastPath, other) << "the typed file's folder, not the one browsed";
    EXPECT_EQ(Status(), "Loaded Trace Point List");
}

TEST_F(ShownFeedbackUnderWindowManager, SaveChooserOffersTheListsOwnNameUnderItsFilter)
{
    struct Case
    {
        const char* name;
        const char* loaded; // the list's file; none: a traced list
        int command;
        const char* offered;
        const char* filter;
    };
    const Case cases[] = {
        {"save-chooser-traced", nullptr, ID_MENU_SAVE_POINTS, "", "Pointry Files (*.pointry)"},
        {"save-chooser-own-name", "x.pointry.txt", ID_MENU_SAVE_POINTS, "x.pointry.txt",
         "Pointry Text Files (*.pointry.txt)"},
        {"save-chooser-picture", nullptr, ID_MENU_SAVE_MAP, "", "PNG - Portable Network Graphics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CountTraceEdit(EditCount::Recorded);
        frame->ClearTraceData();
        if (c.loaded) {
            const wxString path = folder.Path(c.loaded);
            ASSERT_TRUE(WriteFileBytes(path, "1,10,P1\n2,20,P2\n"));
            ASSERT_TRUE(frame->DoLoadPoints(path, false));
        } else {
            PressMap(-10, 20);
        }
        wxString name = "?", filter = "?";
        {
            ShownModals modals;
            modals.Then([&](wxDialog* chooser, const wxRect& rect) {
                name = ChooserName(chooser);
                filter = ChooserFilterName(chooser);
                shown::SaveScreen(c.name);
                shown::PointAt(rect);
                shown::Key(WXK_ESCAPE);
            });
            Command(c.command);
        }
        EXPECT_EQ(name, c.offered) << "GTK's name field";
        EXPECT_EQ(filter, c.filter);
    }
}

namespace {
struct ChooserFolders : SyncSessionFixture
{
};
} // namespace

TEST_F(ChooserFolders, ChosenFilesFolderIsRememberedNotTheFolderBrowsed)
{
    const wxString browsed = folder.Path("browsed");
    const wxString other = folder.Path("other");
    ASSERT_TRUE(wxFileName::Mkdir(browsed) && wxFileName::Mkdir(other));
    ASSERT_TRUE(WriteFileBytes(other + "/list.pointry", "1,10,P1\n"));
    ASSERT_TRUE(FixturePicture().SaveFile(other + "/world.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(other + "/world.syncora", FixtureSettingsBytes()));
    struct Case
    {
        const char* name;
        int mode;
        int command;
        const char* file;
        wxString MainFrame::*remembered;
    };
    const Case cases[] = {
        {"load list", MapOnlyMode, ID_MENU_LOAD_POINTS, "list.pointry", &MainFrame::lastPath},
        {"save list", MapOnlyMode, ID_MENU_SAVE_POINTS, "saved.pointry", &MainFrame::lastPath},
        {"load image", SyncMode, ID_MENU_LOAD_IMAGE, "world.png", &MainFrame::settingsPath},
        {"load settings", TraceMode, ID_MENU_LOAD_SETTINGS, "world.syncora",
         &MainFrame::settingsPath},
        {"save map view", MapOnlyMode, ID_MENU_SAVE_MAP, "map.png", &MainFrame::imagePath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CountTraceEdit(EditCount::Recorded);
        frame->CountSyncEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
        frame->DoModeChange(c.mode);
        PumpEvents();
        if (c.command == ID_MENU_SAVE_POINTS)
            PressMap(-10, 20);
        if (c.mode == SyncMode)
            dialogs.MapType(-1); // "Confirm Map Type" after the picture: Cancel
        frame->*c.remembered = browsed;
        choosers.ChooseTyped(other + "/" + c.file, browsed);
        Command(c.command);
        EXPECT_EQ(choosers.pending(), 0u);
        EXPECT_EQ(frame->*c.remembered, other);
    }
}

TEST_F(ChooserFolders, SaveChoosersOfferTheListsOwnNameOrNone)
{
    struct Case
    {
        const char* loaded; // the list's file; none: a traced list
        const char* offered;
        int filterIndex;
    };
    const Case cases[] = {
        {nullptr, "", 0},      {"x.pointry", "x.pointry", 0}, {"x.pointry.txt", "x.pointry.txt", 1},
        {"t.kml", "t.kml", 4}, {"route.gpx", "route", 0}, // no save filter has GPX: the own
                                                          // format's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded ? c.loaded : "traced");
        frame->CountTraceEdit(EditCount::Recorded);
        frame->ClearTraceData();
        if (c.loaded) {
            const wxString path = folder.Path(c.loaded);
            const std::string gpx = "<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"10\"/></gpx>";
            const std::string kml = "<?xml version=\"1.0\"?><kml><Placemark><Point><coordinates>"
                                    "10,1</coordinates></Point></Placemark></kml>";
            const wxString ext = psFileCommon::GetExtension(path);
            ASSERT_TRUE(WriteFileBytes(path, ext == "gpx"   ? gpx
                                             : ext == "kml" ? kml
                                                            : std::string("1,10,P1\n")));
            ASSERT_TRUE(frame->DoLoadPoints(path, false));
        } else {
            PressMap(-10, 20);
        }
        choosers.Cancel();
        Command(ID_MENU_SAVE_POINTS);
        ASSERT_FALSE(choosers.requests().empty());
        EXPECT_EQ(choosers.requests().back().defaultFile, c.offered);
        EXPECT_EQ(choosers.requests().back().filterIndex, c.filterIndex);
    }
}

TEST_F(ChooserFolders, FinalisingAtExitWithTooFewSyncPoints)
{
    struct Case
    {
        const char* name;
        SaveSyncChoice choice;
        size_t choosers; // the sync-point list is still saved first
    };
    const Case cases[] = {
        {"settings", SaveSyncChoice::SaveSettings, 0},
        {"both", SaveSyncChoice::SaveBoth, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CountSyncEdit(EditCount::Recorded);
        StartSync(FixturePicture(), folder.Path("Old map.jpg"));
        AddSync(250, 125, 45, -90);
        AddSync(750, 375, -45, 90);
        const size_t asked = choosers.requests().size();
        if (c.choosers)
            choosers.Choose(folder.Path(wxString(c.name) + "-list.txt"));
        dialogs.Sync(wxID_OK, c.choice);
        log.Clear();
        Command(wxID_EXIT);
        ASSERT_TRUE(frame) << "the program stays open";
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Need more Sync Points."});
        EXPECT_EQ(log.Statuses().back(), "Cancelled Exit");
        EXPECT_EQ(choosers.requests().size() - asked, c.choosers) << "no settings chooser";
        EXPECT_EQ(frame->syncPoints.size(), 2u);
        EXPECT_EQ(frame->programMode, SyncMode);
    }
}

namespace {
// A PNG reader in place of the toolkit's own while it lives, with a look at
// the screen as a picture starts loading. GTK's reader, tried first, does
// not take the test's file; this one makes a grey picture of it. Real PNG
// data (the program's own pictures, such as a dialog's) is read as usual.
class WatchedPngHandler : public wxPNGHandler
{
public:
    std::function<void()> onLoad;
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
        char start[8] = {};
        stream.Read(start, sizeof start);
        const size_t got = stream.LastRead();
        stream.Ungetch(start, got);
        if (got == sizeof start && std::equal(start, start + got, signature))
            return wxPNGHandler::LoadFile(image, stream, verbose, index);
        if (onLoad)
            onLoad();
        image->Create(400, 200);
        image->SetRGB(wxRect(0, 0, 400, 200), 128, 128, 128);
        return true;
    }

protected:
    bool DoCanRead(wxInputStream&) override { return true; }
};

struct ScopedWatchedPng
{
    WatchedPngHandler* watch = new WatchedPngHandler;
    ScopedWatchedPng()
    {
        wxImage::RemoveHandler("PNG file");
        watch->SetName("Watched PNG");
        wxImage::AddHandler(watch);
    }
    ~ScopedWatchedPng()
    {
        wxImage::RemoveHandler("Watched PNG");
        wxImage::AddHandler(new wxPNGHandler);
    }
};

wxImage ScreenPart(const wxRect& rect) { return ScreenBitmap().ConvertToImage().GetSubImage(rect); }

// The cursor the display shows once the command has returned: what the
// program asked for by then (no busy one) is on the screen.
std::vector<unsigned long> CursorAfterwards()
{
    EXPECT_FALSE(wxIsBusy());
    native::gdk_display_sync(native::gdk_display_get_default());
    return display::ShownCursor();
}

// The share of pixels two pictures of one size have alike.
double SameShare(const wxImage& a, const wxImage& b)
{
    const long pixels = long(a.GetWidth()) * a.GetHeight();
    long same = 0;
    for (long i = 0; i < pixels * 3; i += 3)
        same += a.GetData()[i] == b.GetData()[i] && a.GetData()[i + 1] == b.GetData()[i + 1] &&
                a.GetData()[i + 2] == b.GetData()[i + 2];
    return pixels ? double(same) / pixels : 1.0;
}
} // namespace

TEST_F(ShownFeedbackUnderWindowManager, APictureLoadStartsBusyWithTheChooserGoneFromTheScreen)
{
    const wxString file = folder.Path("picture.png");
    ASSERT_TRUE(WriteFileBytes(file, "read by the watched reader only"));
    ScopedWatchedPng png;
    WatchedPngHandler* watch = png.watch;
    wxRect chooserRect;
    wxImage chooserLook;
    std::vector<unsigned long> loadCursor;
    bool busy = false;
    double chooserStillShown = 1.0;
    watch->onLoad = [&] {
        busy = wxIsBusy();
        loadCursor = display::ShownCursor();
        chooserStillShown = SameShare(chooserLook, ScreenPart(chooserRect));
        shown::SaveScreen("picture-load-starts");
    };
    frame->programMode = TraceMode; // no map type to confirm afterwards
    OpenTyped(ID_MENU_LOAD_IMAGE, file, [&](const wxRect& rect) {
        chooserRect = rect;
        chooserLook = ScreenPart(rect);
    });
    EXPECT_TRUE(frame->imageLoaded);
    const std::vector<unsigned long> normalCursor = CursorAfterwards();
    ASSERT_FALSE(normalCursor.empty());
    EXPECT_TRUE(busy);
    EXPECT_NE(loadCursor, normalCursor) << "the busy cursor shows while the picture loads";
    EXPECT_LT(chooserStillShown, 0.5) << "the closed chooser is still drawn over the window";
}

TEST_F(ShownFeedbackUnderWindowManager, InputQueuedDuringALoadDoesNotAnswerTheQuestionAfterIt)
{
    const wxString file = folder.Path("picture.png");
    ASSERT_TRUE(WriteFileBytes(file, "read by the watched reader only"));
    ScopedWatchedPng png;
    frame->DoModeChange(SyncMode);
    PumpEvents();
    const int before = frame->syncSettings.mapType;
    ASSERT_NE(before, int(SyncMapType::Globemap));
    struct Case
    {
        const char* name;
        std::vector<unsigned long> typed;
    };
    const Case cases[] = {
        {"Return", {shown::kReturnKey}},
        {"Down, Return", {shown::kDownKey, shown::kReturnKey}},
        {"Esc", {shown::kEscapeKey}},
        {"a click, Down, Return", {shown::kClick, shown::kDownKey, shown::kReturnKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        png.watch->onLoad = [&] {
            for (unsigned long input : c.typed)
                shown::QueueInput(input);
            wxMilliSleep(300);
        };
        int shownType = -1;
        ShownModals modals;
        modals.Then(shown::TypedAndEntered(file));
        // The question is still open, with its first choice, and takes the
        // keys pressed once it is on the screen.
        modals.Then([&](wxDialog* dialog, const wxRect& rect) {
            auto* question = dynamic_cast<MapTypeDlg*>(dialog);
            ASSERT_TRUE(question);
            shownType = question->globemapButton->GetValue() ? int(SyncMapType::Globemap) : before;
            shown::PointAt(rect);
            shown::Key(WXK_RETURN);
        });
        frame->imageFile.clear();
        Command(ID_MENU_LOAD_IMAGE);
        ASSERT_EQ(modals.titles.size(), 2u); // the chooser, the question
        EXPECT_EQ(modals.titles.back(), "Confirm Map Type");
        EXPECT_EQ(shownType, before);
        EXPECT_TRUE(frame->imageLoaded);
        EXPECT_EQ(frame->syncSettings.mapType, before);
        png.watch->onLoad = nullptr;
        shown::Settle(300);
    }
}

TEST_F(ShownFeedbackUnderWindowManager, ACloseDuringABusyLoadWaitsForTheCommandToEnd)
{
    const wxString file = folder.Path("picture.png");
    ASSERT_TRUE(WriteFileBytes(file, "read by the watched reader only"));
    ScopedWatchedPng png;
    struct Case
    {
        const char* name;
        bool unsaved; // trace points: their question comes after the command
        bool closes;
    };
    const Case cases[] = {{"unsaved points, the question cancelled", true, false},
                          {"nothing unsaved", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(SyncMode);
        PumpEvents();
        frame->traceList.push_back(MapPoint(10, 20, NoAltitude, MapPointType::Vertex, "", *wxRED));
        frame->CountTraceEdit(c.unsaved ? EditCount::Appended : EditCount::Recorded);
        // The window manager's close (Alt+F4) arrives while the screen is
        // brought up to date before the load.
        const std::function<void()> previous = SetBusyScreenSeam([] {
            shown::QueueInput(shown::kF4Key, shown::kAltKey);
            wxMilliSleep(500);
        });
        bool duringCommand = false;
        ShownModals modals;
        modals.Then(shown::TypedAndEntered(file));
        modals.Then([&](wxDialog*, const wxRect& rect) {
            duringCommand = frame && !wxTheApp->IsScheduledForDestruction(frame);
            shown::PointAt(rect);
            shown::Key(WXK_RETURN);
        });
        if (c.unsaved)
            modals.Then([](wxDialog*, const wxRect& rect) {
                shown::PointAt(rect);
                shown::Key(WXK_ESCAPE);
            });
        frame->imageFile.clear();
        Command(ID_MENU_LOAD_IMAGE);
        SetBusyScreenSeam(previous);
        EXPECT_TRUE(duringCommand) << "the window was closed under the command";
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->imageLoaded);
        EXPECT_EQ(modals.titles.size(), c.unsaved ? 3u : 2u);
        EXPECT_EQ(wxTheApp->IsScheduledForDestruction(frame), c.closes);
        if (!c.closes) {
            EXPECT_EQ(Status(), "Cancelled Exit");
        }
        PumpEvents();
        EXPECT_EQ(!frame, c.closes);
        if (!frame)
            break;
        frame->CountTraceEdit(EditCount::Recorded);
    }
}

TEST_F(ShownFeedbackUnderWindowManager, ListLoadsAndSavesAreBusyAndNameTheirFile)
{
    const wxString route = folder.Path("route.gpx");
    ASSERT_TRUE(WriteFileBytes(route, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">"
                                      "<wpt lat=\"10\" lon=\"20\"><name>A</name></wpt>"
                                      "<wpt lat=\"11\" lon=\"21\"><name>B</name></wpt></gpx>\n"));
    struct Case
    {
        const char* name;
        int command;
        wxString typed, file;
        wxString during, after;
    };
    const Case cases[] = {
        {"load", ID_MENU_LOAD_POINTS, route, route, wxString::FromUTF8("Loading route.gpx\u2026"),
         "Loaded Trace Point List"},
        // The chooser adds the filter's extension.
        {"save", ID_MENU_SAVE_POINTS, folder.Path("survey"), folder.Path("survey.pointry"),
         wxString::FromUTF8("Saving survey.pointry\u2026"), "Saved Trace Point List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool busy = false;
        wxString during;
        std::vector<unsigned long> busyCursor;
        const std::function<void()> previous = SetBusyScreenSeam([&] {
            busy = wxIsBusy();
            during = Status();
            busyCursor = display::ShownCursor();
            wxMilliSleep(300); // a long list
        });
        OpenTyped(c.command, c.typed, [](const wxRect&) {});
        SetBusyScreenSeam(previous);
        const std::vector<unsigned long> normalCursor = CursorAfterwards();
        ASSERT_FALSE(normalCursor.empty());
        EXPECT_TRUE(busy);
        EXPECT_EQ(during, c.during);
        EXPECT_NE(busyCursor, normalCursor) << "the busy cursor shows while the list is read or written";
        EXPECT_EQ(Status(), c.after);
        EXPECT_TRUE(wxFileExists(c.file));
    }
    EXPECT_FALSE(frame->traceList.empty()) << "the waypoints were loaded";
}

TEST_F(ShownFeedbackUnderWindowManager, ClicksQueuedDuringASlowRedrawAllBecomePoints)
{
    const wxRect map = frame->mapPanel->GetScreenRect();
    const auto at = [&](int i) {
        return wxPoint(map.x + map.width * (2 + i) / 8, map.y + map.height * (3 + i % 2) / 8);
    };
    struct Case
    {
        const char* name;
        bool onePlace; // the queued clicks at one place: a double, then a triple click
    };
    const Case cases[] = {{"three places", false}, {"one place", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->ClearTraceData();
        bool queued = false;
        frame->drawPanelsSeam = [&] {
            // The redraw after the first point is slow; the user clicks on.
            if (queued || frame->traceList.empty())
                return;
            queued = true;
            for (int i = 1; i <= 3; ++i)
                shown::QueueClickAt(at(c.onePlace ? 1 : i));
            wxMilliSleep(500);
        };
        shown::ClickAt(wxRect(at(0), wxSize(1, 1)));
        WaitUntil([&] { return frame->traceList.size() >= 4; }, 5000);
        shown::Settle(300);
        frame->drawPanelsSeam = nullptr;
        EXPECT_TRUE(queued);
        ASSERT_EQ(frame->traceList.size(), 4u) << "every click a point";
        const std::vector<MapPoint> points(frame->traceList.begin(), frame->traceList.end());
        for (size_t i = 1; i < points.size(); ++i) {
            if (c.onePlace && i > 1) {
                EXPECT_EQ(points[i].lon, points[1].lon) << "each where it was clicked";
            } else {
                EXPECT_NE(points[i].lon, points[i - 1].lon) << "each where it was clicked";
            }
        }
        // The next click is well past the double-click time of the last.
        shown::Settle(500);
    }
}

TEST_F(ShownFeedbackUnderWindowManager, ASlowZoomOrPanShowsTheBusyCursorUntilItEnds)
{
    // A trace long enough for the walk to look at the clock on its way.
    for (int i = 0; i < 40000; ++i)
        frame->traceList.push_back(MapPoint(i % 2 ? 10 : 11, i % 360 - 180.0, NoAltitude,
                                            MapPointType::Vertex, "", *wxRED));
    WriteHiresPicture(folder.path()); // the map zooms in
    frame->DrawPanels();
    struct Case
    {
        const char* name;
        wxButton* button; // clicked for real
        long slowMs;      // how long the redraw takes before its lists are drawn
    };
    // The arrows show once the map is zoomed.
    const Case cases[] = {{"zoom in", frame->mapZoomInButton, 600},
                          {"a quick pan right", frame->mapRightButton, 0},
                          {"pan right", frame->mapRightButton, 600},
                          {"zoom out", frame->mapZoomOutButton, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            WaitUntil([&] { return c.button->IsShownOnScreen() && c.button->IsEnabled(); }));
        ASSERT_TRUE(display::AwaitWindowManager(frame)); // placed where it shows
        shown::PointAt(c.button->GetScreenRect());
        const std::vector<unsigned long> normal = display::ShownCursor();
        ASSERT_FALSE(normal.empty());
        // What the display shows while the redraw's walk runs on, looked at
        // on the test's own connection, as the user's eyes see it.
        const auto lookDuring = [&] {
            if (c.slowMs == 0) {
                // Whatever the program asked for so far is on the screen then.
                native::gdk_display_sync(native::gdk_display_get_default());
                return display::ShownCursor();
            }
            // The busy cursor is to come within a while, the window thread busy.
            std::vector<unsigned long> now = display::ShownCursor();
            for (wxStopWatch watch; now == normal && watch.Time() < 5000;) {
                wxMilliSleep(10);
                now = display::ShownCursor();
            }
            return now;
        };
        int redraws = 0;
        int looks = 0;
        std::vector<unsigned long> during;
        frame->drawPanelsSeam = [&] {
            if (++redraws > 1)
                return;
            wxMilliSleep(c.slowMs);
            // The look comes at the walk's first pulse, after the program's own.
            for (PlotPanel* panel : {static_cast<PlotPanel*>(frame->mapPanel),
                                     static_cast<PlotPanel*>(frame->imagePanel)}) {
                const std::function<void()> own = panel->drawingPulse;
                panel->drawingPulse = [&, own] {
                    if (own)
                        own();
                    if (looks++ == 0)
                        during = lookDuring();
                };
            }
        };
        shown::Click(c.button);
        ASSERT_TRUE(WaitUntil([&] { return redraws > 0 && !wxIsBusy(); }));
        frame->drawPanelsSeam = nullptr;
        ASSERT_EQ(redraws, 1);
        ASSERT_GT(looks, 0) << "the walk ran";
        if (c.slowMs > 0) {
            EXPECT_NE(during, normal) << "the busy cursor shows while the redraw runs";
        } else {
            EXPECT_EQ(during, normal) << "a quick redraw flickers the busy cursor";
        }
        // And it ends with the redraw.
        EXPECT_TRUE(WaitUntil([&] { return display::ShownCursor() == normal; }))
            << "the busy cursor stays after the redraw";
    }
    frame->traceList.Clear();
}

// A recent file on a share that stopped answering: its look before the load
// keeps the choosers' time limit, nothing is loaded, the status line says
// that the file did not answer, the entry stays; keys pressed while the
// window waited (Esc, which is Exit in the main window) are not acted on.
TEST_F(ShownFeedbackUnderWindowManager,
       ARecentFileOnAStalledShareIsNotLoadedAndTheKeysWaitedOnAreDropped)
{
    const wxString share = folder.Path("share");
    ASSERT_TRUE(wxFileName::Mkdir(share));
    const wxString list = share + "/trace.pointry";
    const wxString settings = share + "/map.syncora";
    ASSERT_TRUE(WriteFileBytes(list, "1,2,A\n3,4,B\n"));
    ASSERT_TRUE(WriteFileBytes(settings, "world.png\n"));
    struct Case
    {
        const char* name;
        wxFileHistory* history;
        wxWindowID command;
        wxString file;
    };
    const Case cases[] = {
        {"recent point list", frame->pointsHistory, wxID_FILE1, list},
        {"recent settings file", frame->settingsHistory, ID_RECENT_SETTINGS1, settings}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.history);
        c.history->AddFileToHistory(c.file);
        const size_t entries = c.history->GetCount();
        const int mode = frame->programMode;
        ClickInto(frame->latField);
        frame->latField->ChangeValue("");
        int busyScreens = 0;
        const std::function<void()> previous = SetBusyScreenSeam([&] {
            // The user gives up waiting and presses Esc.
            if (busyScreens++ == 0)
                shown::QueueInput(shown::kEscapeKey);
        });
        {
            ScopedStalledFolder stalled(share);
            Command(c.command);
            EXPECT_EQ(stalled.Asked(), 1);
        }
        SetBusyScreenSeam(previous);
        ASSERT_TRUE(frame);
        EXPECT_GE(busyScreens, 1) << "the window shows that it waits";
        EXPECT_EQ(Status(),
                  "The file " + c.file + " did not answer within 2 seconds: nothing was loaded.");
        EXPECT_EQ(c.history->GetCount(), entries) << "the entry stays for a later try";
        EXPECT_EQ(c.history->GetHistoryFile(0), c.file);
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_EQ(frame->programMode, mode);
        EXPECT_FALSE(frame->imageLoaded);
        // A key typed now comes after the Esc: once it has arrived, the Esc
        // would have been acted on.
        shown::Type("7");
        EXPECT_TRUE(
            WaitUntil([this] { return !frame || frame->latField->GetValue() == "7"; }, 5000));
        ASSERT_TRUE(frame) << "Esc pressed while the window waited closed it";
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    }
}

// A click on the window given just after the Enter that answers a file
// chooser, while the chooser still looks at the chosen name before it closes
// (GTK's chooser does so on a helper thread, and holds the input meanwhile),
// goes on to the window once the command is done, as one given during its
// work does: for each save kind, the export of a panel, and a load.
TEST_F(ShownFeedbackUnderWindowManager, AClickGivenAsAChooserClosesGoesOnToTheWindowAfterTheCommand)
{
    const wxString loaded = folder.Path("loaded.pointry");
    ASSERT_TRUE(WriteFileBytes(loaded, "1,10,P1\n2,20,P2\n"));
    enum Start
    {
        Empty,
        Traced,
        SyncedTrace,
        SyncPoints
    };
    struct Case
    {
        const char* name;
        Start start;
        int command;
        wxString file; // typed into the chooser
    };
    const Case cases[] = {
        {"trace list, own text", Traced, ID_MENU_SAVE_POINTS, folder.Path("clicked.pointry")},
        {"trace list, KML", Traced, ID_MENU_SAVE_POINTS, folder.Path("clicked.kml")},
        {"trace list, GeoJSON", Traced, ID_MENU_SAVE_POINTS, folder.Path("clicked.json")},
        {"sync settings", SyncedTrace, ID_MENU_SAVE_SETTINGS, folder.Path("clicked.syncora")},
        {"sync-point list", SyncPoints, ID_MENU_SAVE_SYNC_POINTS, folder.Path("clicked-sync.txt")},
        {"map panel export", Traced, ID_MENU_SAVE_MAP, folder.Path("clicked-map.png")},
        {"trace list load", Empty, ID_MENU_LOAD_POINTS, loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CountTraceEdit(EditCount::Recorded);
        frame->CountSyncEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
        frame->ClearTraceData();
        if (c.start == SyncPoints) {
            StartSync();
            AddSync(250, 125, 45, -90);
            AddSync(750, 375, -45, 90);
            AddSync(250, 375, -45, -90);
            ASSERT_EQ(frame->syncPoints.size(), 3u);
        } else {
            if (c.start == SyncedTrace)
                StartSyncedTrace();
            else
                frame->DoModeChange(TraceMode);
            PumpEvents();
            if (c.start != Empty)
                PressMap(-10, 20);
        }
        AwaitShown(frame->mapPanel);
        frame->currentLat = frame->currentLon = 0;
        frame->TransferDataToWindow();
        double clickedLon = 0;
        bool clicked = false;
        ShownModals modals;
        modals.Then([&](wxDialog*, const wxRect& chooser) {
            shown::PointAt(chooser);
            shown::Key('A', wxMOD_CONTROL); // in place of the offered name, with its extension
            shown::Type(c.file);
            shown::Settle(); // GTK's chooser enables its button once it has looked the name up
            // A place on the map that the chooser (with its frame) leaves in sight.
            const wxRect map = frame->mapPanel->GetScreenRect();
            const wxRect covered = wxRect(chooser).Inflate(30);
            const int right = std::min(map.width, frame->mapPanel->plotRight);
            const int bottom = std::min(map.height, frame->mapPanel->plotBottom);
            for (int x = 10; x < right - 10 && !clicked; x += 10) {
                const wxPoint at(map.x + x, map.y + bottom / 3);
                if (covered.Contains(at) || x == right / 2)
                    continue;
                double lat = 0;
                frame->mapPanel->PixelToWorld(x, bottom / 3, clickedLon, lat);
                // The Enter, and then the click, given before the window takes either.
                shown::QueueInput(shown::kReturnKey);
                shown::QueueClickAt(at);
                clicked = true;
            }
            if (!clicked) {
                ADD_FAILURE() << "the chooser covers the whole map";
                shown::Key(WXK_RETURN);
            }
        });
        Command(c.command);
        ASSERT_TRUE(clicked);
        ASSERT_EQ(modals.titles.size(), 1u) << "the chooser alone";
        if (c.command == ID_MENU_LOAD_POINTS) {
            ASSERT_FALSE(frame->traceList.empty());
            EXPECT_EQ(frame->traceList.begin()->label, "P1") << "the list was loaded";
        } else {
            EXPECT_TRUE(wxFileExists(c.file)) << "the command was carried out";
        }
        // The map takes the click: the position fields show where it was.
        const double degreesPerPixel = 360.0 / std::max(1, frame->mapPanel->plotRight);
        EXPECT_TRUE(WaitUntil([&] { return frame->currentLon != 0; }, 5000))
            << "the click given as the chooser closed was lost";
        EXPECT_NEAR(frame->currentLon, clickedLon, 2 * degreesPerPixel);
        shown::Settle(300); // the next click is well past the double-click time
    }
}
