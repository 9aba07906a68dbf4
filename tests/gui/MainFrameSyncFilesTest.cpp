// Background image and sync settings files: the sync-data question, the
// picture types, the picture size against the settings, loading settings
// with the picture beside them or browsed for, saving them, and the recent
// settings files.
#include "MainApp.h"
#include "MainFrameSyncSupport.h"
#include "ShownModalSupport.h"

#include <wx/filehistory.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const wxString NoSyncStatus = "the image has no Sync, so presses on it trace nothing: load Sync "
                              "Settings, or sync it in Sync Mode";

const wxString SyncDataQuestion =
    "Warning: There are existing Sync Settings.\n\nDo you wish to:\n Clear All and start a New "
    "Sync Mode Project?\n Or keep the same Sync Settings with a new image file in Trace Mode?";

wxImage Picture(int width, int height)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 30, 120, 200);
    return picture;
}

} // namespace

struct SyncFilesFixture : SyncSessionFixture
{
    // Sync mode with the fixture picture, its settings and three unsaved points.
    void SyncWithPoints()
    {
        frame->DoModeChange(SyncMode);
        PumpEvents();
        WriteFixture();
        ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
        ShowBackground(FixturePicture(), folder.Path("world.png"));
        AddSync(250, 125, 45, -90);
        AddSync(750, 375, -45, 90);
        AddSync(500, 100, 54, 0);
        ASSERT_EQ(frame->syncPoints.size(), 3u);
    }
};

TEST_F(SyncFilesFixture, SyncDataQuestionAndEachAnswer)
{
    const wxString newPicture = folder.Path("new.png");
    ASSERT_TRUE(Picture(1000, 500).SaveFile(newPicture, wxBITMAP_TYPE_PNG));

    // Cancel: nothing changes.
    SyncWithPoints();
    const size_t records = frame->traceList.size();
    const size_t floor = frame->undoFloor;
    dialogs.Box(wxID_CANCEL);
    Command(ID_MENU_LOAD_IMAGE);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
    EXPECT_EQ(dialogs.asked[0].message, SyncDataQuestion);
    EXPECT_EQ(dialogs.asked[0].yesLabel, "Clear All - &Sync Mode");
    EXPECT_EQ(dialogs.asked[0].noLabel, "Keep Settings - &Trace Mode");
    EXPECT_TRUE(dialogs.asked[0].style & wxCANCEL);
    EXPECT_TRUE(dialogs.asked[0].style & wxICON_WARNING);
    EXPECT_TRUE(choosers.requests().empty());
    EXPECT_EQ(frame->traceList.size(), records);
    EXPECT_EQ(frame->undoFloor, floor);
    EXPECT_TRUE(frame->imageLoaded);

    // Yes, with the unsaved-sync check of the mode change cancelled: the
    // command stops, the picture keeps its sync points and markers.
    dialogs.Box(wxID_YES);
    dialogs.Sync(wxID_CANCEL);
    Command(ID_MENU_LOAD_IMAGE);
    EXPECT_TRUE(choosers.requests().empty());
    EXPECT_EQ(frame->programMode, SyncMode);
    EXPECT_EQ(frame->syncPoints.size(), 3u);
    EXPECT_EQ(frame->traceList.size(), records);
    EXPECT_EQ(frame->imageFile, folder.Path("world.png"));
    EXPECT_TRUE(frame->imageLoaded);

    // Yes: a new sync project; the chooser cancelled still leaves the
    // raised undo floor.
    dialogs.Box(wxID_YES);
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
    choosers.Cancel();
    Command(ID_MENU_LOAD_IMAGE);
    EXPECT_EQ(frame->programMode, SyncMode);
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_EQ(frame->undoFloor, frame->traceList.size());
    EXPECT_EQ(choosers.requests().back().title, "Select Background Image File");
    EXPECT_EQ(choosers.requests().back().wildcard, PictureOpenWildcard);

    // No: Trace mode with the same settings and the new picture.
    frame->DoModeChange(TraceMode);
    ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
    frame->currentLat = 45;
    frame->currentLon = -90;
    frame->contourValue = NoAltitude;
    frame->AddMapPoint("", MapPointType::Vertex);
    frame->redoList.push_back(MapPoint(1, 2, NoAltitude, 0, "", *wxRED));
    dialogs.Box(wxID_NO);
    choosers.Choose(newPicture);
    Command(ID_MENU_LOAD_IMAGE);
    EXPECT_EQ(frame->programMode, TraceMode);
    EXPECT_TRUE(frame->syncSettings.valid);
    EXPECT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->imageFile, newPicture);
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_EQ(log.Statuses().back(), "Loaded Image");
    // The stored name is compared with the full path: unsaved.
    EXPECT_TRUE(frame->syncSettings.unsaved);
}

TEST_F(SyncFilesFixture, PictureTypes)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const wxImage picture = Picture(64, 48);
    struct Case
    {
        const char* name;
        wxBitmapType saveAs;
    } loadable[] = {{"a.png", wxBITMAP_TYPE_PNG}, {"b.JPG", wxBITMAP_TYPE_JPEG},
                    {"c.jpeg", wxBITMAP_TYPE_JPEG}, {"d.tif", wxBITMAP_TYPE_TIFF},
                    {"e.tga", wxBITMAP_TYPE_TGA}, {"f.bmp", wxBITMAP_TYPE_BMP}};
    for (const Case& c : loadable) {
        const wxString path = folder.Path(c.name);
        ASSERT_TRUE(picture.SaveFile(path, c.saveAs)) << c.name;
        frame->imageFile = path;
        log.Clear();
        frame->LoadImageFile();
        EXPECT_TRUE(frame->imageLoaded) << c.name;
        ASSERT_NE(frame->backgroundImage, nullptr) << c.name;
        EXPECT_EQ(frame->backgroundImage->GetWidth(), 64) << c.name;
        EXPECT_EQ(frame->imagePanel->mapPicture, frame->backgroundImage);
        EXPECT_TRUE(log.Errors().empty()) << c.name;
    }

    // Each failure leaves no picture, even after one was shown.
    const wxString gif = folder.Path("g.gif");
    ASSERT_TRUE(WriteFileBytes(gif, "GIF89a"));
    const wxString missing = folder.Path("missing.png");
    const wxString broken = folder.Path("broken.png");
    ASSERT_TRUE(WriteFileBytes(broken, "not a picture"));
    const std::pair<wxString, wxString> failures[] = {
        {gif, "Unsupported image file\n" + gif + "\n"},
        {missing, SaveFailureMessage("Error - File not found:", missing, ENOENT)},
        {broken, ""}};
    for (const auto& [path, error] : failures) {
        frame->imageFile = folder.Path("a.png");
        frame->LoadImageFile();
        ASSERT_TRUE(frame->imageLoaded);
        frame->imageFile = path;
        log.Clear();
        frame->LoadImageFile();
        EXPECT_FALSE(frame->imageLoaded) << path;
        EXPECT_EQ(frame->backgroundImage, nullptr) << path;
        EXPECT_EQ(frame->imagePanel->mapPicture, nullptr) << path;
        if (!error.empty()) {
            EXPECT_EQ(log.Errors(), std::vector<wxString>{error});
        } else {
            // The decoder's words are the reason of the one message.
            const wxString head = "Error Reading from File:\n" + path + "\n";
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_TRUE(log.Errors()[0].StartsWith(head)) << log.Errors()[0];
            EXPECT_GT(log.Errors()[0].length(), head.length());
        }
        EXPECT_EQ(frame->imageFile, path);
    }

    Command(ID_MENU_UNLOAD_IMAGE);
    EXPECT_EQ(log.Statuses().back(), "Unloaded Image");
}

TEST_F(SyncFilesFixture, PictureOfAnotherSizeUpdatesTheSettings)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    WriteFixture();
    ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
    ShowBackground(FixturePicture(), folder.Path("world.png"));
    frame->currentLat = 45;
    frame->currentLon = -90;
    frame->contourValue = NoAltitude;
    frame->AddMapPoint("", MapPointType::Vertex);
    ASSERT_EQ(LastReal(frame->imagePointList)->lon, 250);

    const wxString half = folder.Path("half.png");
    ASSERT_TRUE(Picture(500, 250).SaveFile(half, wxBITMAP_TYPE_PNG));
    dialogs.Box(wxID_NO);
    choosers.Choose(half);
    Command(ID_MENU_LOAD_IMAGE);
    ASSERT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->syncSettings.width, 500);
    EXPECT_EQ(frame->syncSettings.height, 250);
    EXPECT_TRUE(frame->syncSettings.unsaved);
    EXPECT_FALSE(frame->imageZoomed);
    // The image points follow the new size.
    const MapPoint* twin = LastReal(frame->imagePointList);
    ASSERT_NE(twin, nullptr);
    const wxPoint expected = frame->syncSettings.LatLongToImage(45, -90);
    EXPECT_EQ(twin->lon, expected.x);
    EXPECT_EQ(twin->lat, expected.y);
}

// Settings of a 2048 x 1024 world map used with a 1024 x 512 copy of it, in
// both orders: the settings are scaled to the copy (its pixels trace to the
// map's positions) and the user is told once, in a box naming both sizes.
TEST_F(SyncFilesFixture, SettingsScaledToAResizedPictureAndToldOnce)
{
    const std::string settings = "\xEF\xBB\xBF"
                                 "big.png\n2,0.17578125,-0.17578125,0,0,2048,1024\n\n";
    ASSERT_TRUE(Picture(2048, 1024).SaveFile(folder.Path("big.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(Picture(1024, 512).SaveFile(folder.Path("small.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(folder.Path("big.syncora"), settings));
    ASSERT_TRUE(WriteFileBytes(folder.Path("small.syncora"),
                               "\xEF\xBB\xBF"
                               "small.png\n2,0.17578125,-0.17578125,0,0,2048,1024\n\n"));
    const wxString told = "Warning: Current Image dimensions do not match the dimensions of\nthe "
                          "image used when saving the Sync Settings file.\n\nImage: 1024 x 512 "
                          "pixels\nSync Settings: 2048 x 1024 pixels\n\nThe Sync Settings have "
                          "been scaled to the current image.";

    struct Case
    {
        const char* name;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"settings naming the copy", [&] { frame->DoLoadSettings(folder.Path("small.syncora")); }},
        {"the copy loaded after the settings",
         [&] {
             frame->DoLoadSettings(folder.Path("big.syncora"));
             ASSERT_EQ(frame->syncSettings.width, 2048);
             dialogs.Box(wxID_NO); // keep the settings
             choosers.Choose(folder.Path("small.png"));
             Command(ID_MENU_LOAD_IMAGE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(TraceMode);
        PumpEvents();
        dialogs.asked.clear();
        // The program's own log target shows the warning in a box.
        wxLog* previous = wxLog::SetActiveTarget(new MyLogGui);
        wxTheApp->SetTopWindow(frame);
        c.load();
        dialogs.Box(wxID_OK);
        wxLog::FlushActive();
        delete wxLog::SetActiveTarget(previous);
        wxTheApp->SetTopWindow(nullptr);

        ASSERT_TRUE(frame->imageLoaded);
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked.back().message, told);
        EXPECT_EQ(std::count_if(dialogs.asked.begin(), dialogs.asked.end(),
                                [&](const SyncDialogs::Asked& a) { return a.message == told; }),
                  1);
        EXPECT_EQ(frame->syncSettings.width, 1024);
        EXPECT_EQ(frame->syncSettings.height, 512);
        EXPECT_TRUE(frame->syncSettings.valid);
        EXPECT_TRUE(frame->syncSettings.unsaved);
        // A press on the copy traces the map's position of that pixel: its
        // centre lies between two pixels of the big picture (pixel centres
        // stay in place).
        const wxPoint pixel = PressImageAt(257, 128);
        EXPECT_DOUBLE_EQ(frame->currentLat, (256 - 0.25 - pixel.y) * 0.3515625) << pixel.y;
        EXPECT_DOUBLE_EQ(frame->currentLon, (pixel.x + 0.25 - 512) * 0.3515625) << pixel.x;
    }
}

// Settings of a 2048 x 1024 world map with a 2048 x 768 crop of it: the
// shapes differ, so the picture is not a resized copy; the user chooses between
// the settings scaled to it and starting without them.
TEST_F(SyncFilesFixture, PictureOfAnotherShapeAsksBeforeScaling)
{
    ASSERT_TRUE(Picture(2048, 768).SaveFile(folder.Path("crop.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(folder.Path("crop.syncora"),
                               "\xEF\xBB\xBF"
                               "crop.png\n2,0.17578125,-0.17578125,0,0,2048,1024\n\n"));
    ASSERT_TRUE(WriteFileBytes(folder.Path("big.syncora"),
                               "\xEF\xBB\xBF"
                               "big.png\n2,0.17578125,-0.17578125,0,0,2048,1024\n\n"));
    ASSERT_TRUE(Picture(2048, 1024).SaveFile(folder.Path("big.png"), wxBITMAP_TYPE_PNG));
    const wxString question =
        "Warning: The shape of the current image differs from the shape of\nthe image used when "
        "saving the Sync Settings file.\n\nImage: 2048 x 768 pixels\nSync Settings: 2048 x 1024 "
        "pixels\n\nSo the current image is not a resized copy of that image, unless it was "
        "stretched: a cropped or extended image does not fit the Sync Settings scaled to "
        "it.\n\nDo you want to use the Sync Settings scaled to the current image, or start "
        "without them?";
    struct Case
    {
        const char* name;
        bool viaImage; // the crop loaded after the big picture's settings
        int answer;
    } cases[] = {{"settings naming the crop, scaled", false, wxID_YES},
                 {"settings naming the crop, without them", false, wxID_NO},
                 {"the crop loaded after the settings, without them", true, wxID_NO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->DoModeChange(TraceMode);
        PumpEvents();
        if (c.viaImage) {
            frame->DoLoadSettings(folder.Path("big.syncora"));
            ASSERT_TRUE(frame->syncSettings.valid);
            dialogs.Box(wxID_NO); // keep the settings
            choosers.Choose(folder.Path("crop.png"));
        }
        dialogs.asked.clear();
        dialogs.Box(c.answer);
        log.Clear();
        if (c.viaImage)
            Command(ID_MENU_LOAD_IMAGE);
        else
            frame->DoLoadSettings(folder.Path("crop.syncora"));
        ASSERT_TRUE(frame->imageLoaded);
        ASSERT_FALSE(dialogs.asked.empty());
        const SyncDialogs::Asked& asked = dialogs.asked.back();
        EXPECT_EQ(asked.message, question);
        EXPECT_EQ(asked.title, "Please confirm");
        EXPECT_EQ(asked.yesLabel, "Use &Scaled Sync Settings");
        EXPECT_EQ(asked.noLabel, "Start &Without Them");
        EXPECT_TRUE(asked.style & wxNO_DEFAULT);
        EXPECT_TRUE(log.Warnings().empty()) << "no second message";
        EXPECT_EQ(frame->syncSettings.width, 2048);
        EXPECT_EQ(frame->syncSettings.height, 768);
        EXPECT_EQ(frame->syncSettings.valid, c.answer == wxID_YES);
        EXPECT_FALSE(wxIsBusy());
        if (c.answer == wxID_YES) {
            EXPECT_EQ(log.Statuses().back(), "Loaded Settings");
            EXPECT_TRUE(frame->syncSettings.unsaved);
        } else {
            // In Trace mode with a picture and no sync: the status line says so.
            EXPECT_EQ(log.Statuses().back(), "Loaded Image; " + NoSyncStatus);
            EXPECT_EQ(frame->syncSettings.imageFile, c.viaImage ? folder.Path("crop.png")
                                                                : wxString("crop.png"));
            // The picture alone: a press on it traces nothing, and says why.
            const size_t records = frame->traceList.size();
            log.Clear();
            PressImageAt(100, 100);
            EXPECT_EQ(frame->traceList.size(), records);
            ASSERT_FALSE(log.Statuses().empty());
            EXPECT_EQ(log.Statuses().back(), "The image has no Sync, so presses on it trace "
                                             "nothing: load Sync Settings, or sync it in Sync "
                                             "Mode");
        }
    }
}

// The shape question as the user meets it, on the screen: Return takes its
// default answer, starting without the settings.
struct ShownShapeQuestion : SyncFixture
{
    ScopedLogRecorder log;
};

TEST_F(ShownShapeQuestion, ReturnStartsWithoutTheSettings)
{
    ASSERT_TRUE(Picture(2048, 768).SaveFile(folder.Path("crop.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(folder.Path("crop.syncora"),
                               "crop.png\n2,0.17578125,-0.17578125,0,0,2048,1024\n\n"));
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ShownModals modals;
    modals.Then([](wxDialog*, const wxRect& rect) {
        shown::SaveScreen("sync-settings-other-shape-question");
        shown::PointAt(rect);
        shown::Key(WXK_RETURN);
    });
    frame->DoLoadSettings(folder.Path("crop.syncora"));
    EXPECT_EQ(modals.titles, std::vector<wxString>{"Please confirm"});
    EXPECT_TRUE(frame->imageLoaded);
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_EQ(log.Statuses().back(), "Loaded Image; " + NoSyncStatus);
}

// Settings of a map that does not show latitude 0, longitude 0: the X and Y
// fields show the pixel on the picture nearest to the position shown.
TEST_F(SyncFilesFixture, SettingsAwayFromThePositionShowAPixelOnThePicture)
{
    ASSERT_TRUE(Picture(1000, 700).SaveFile(folder.Path("europe.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(folder.Path("europe.syncora"),
                               "europe.png\n2,0.05,-0.05,52.5,15,1000,700\n\n"));
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const struct
    {
        double lat, lon;
        const char *x, *y;
    } cases[] = {{0, 0, "200", "699"}, {80, -100, "0", "0"}, {50, 20, "600", "400"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Type(c.lat, c.lon);
        frame->TransferDataFromWindow();
        frame->DoLoadSettings(folder.Path("europe.syncora"));
        ASSERT_TRUE(frame->syncSettings.valid);
        EXPECT_EQ(frame->xField->GetValue(), c.x);
        EXPECT_EQ(frame->yField->GetValue(), c.y);
    }
}

TEST_F(SyncFilesFixture, LoadingSettingsFindsThePictureBesideThem)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const wxString picture = WriteFixture();
    // Line 1 naming the picture by name, by a Linux path and by a Windows path.
    const std::string tail =
        "\n2,3.600000e-01,-3.600000e-01,0.000000e+00,0.000000e+00,1000,500\n\n";
    const std::pair<const char*, std::string> files[] = {
        {"plain.syncora", "\xEF\xBB\xBF" "world.png" + tail},
        {"linux.syncora", "/elsewhere/maps/world.png" + tail},
        {"windows.syncora", "C:\\Users\\me\\maps\\world.png" + tail}};
    for (const auto& [name, bytes] : files) {
        const wxString path = folder.Path(name);
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        log.Clear();
        frame->DoLoadSettings(path);
        EXPECT_TRUE(dialogs.asked.empty()) << name;
        EXPECT_TRUE(frame->imageLoaded) << name;
        EXPECT_EQ(frame->imageFile, picture) << name;
        EXPECT_TRUE(frame->syncSettings.valid) << name;
        EXPECT_EQ(log.Statuses().back(), "Loaded Settings");
        EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), path);
        EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_FLATMAP));
        EXPECT_FALSE(wxIsBusy());
        EXPECT_TRUE(log.Errors().empty()) << name;
    }
}

TEST_F(SyncFilesFixture, MissingPictureQuestionAndItsAnswers)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const wxString settings = folder.Path("lost.syncora");
    ASSERT_TRUE(WriteFileBytes(
        settings, "gone.png\n2,3.600000e-01,-3.600000e-01,0.000000e+00,0.000000e+00,1000,500\n"));
    const wxString question = "The Image File specified in Sync Settings was not found in the same "
                              "folder:\ngone.png\n\nDo you want to Browse for the Image file?";

    // Cancel: the failure tail; the settings file stays in the history.
    frame->syncPoints = {{1, 2, 3, 4}};
    dialogs.Box(wxID_CANCEL);
    frame->DoLoadSettings(settings);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
    EXPECT_EQ(dialogs.asked[0].message, question);
    EXPECT_EQ(dialogs.asked[0].okLabel, "&Browse");
    EXPECT_TRUE(frame->imageFile.empty());
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_FALSE(frame->imageLoaded);
    EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), settings);
    EXPECT_FALSE(wxIsBusy());

    // Browse, cancelled: the same tail.
    dialogs.Box(wxID_OK);
    choosers.Cancel();
    frame->DoLoadSettings(settings);
    EXPECT_EQ(choosers.requests().back().title, "Select Background Image File");
    EXPECT_EQ(choosers.requests().back().defaultFile, "gone.png");
    EXPECT_TRUE(frame->imageFile.empty());
    EXPECT_FALSE(frame->syncSettings.valid);

    // Browse to a picture that cannot be read: the same tail.
    const wxString broken = folder.Path("broken.png");
    ASSERT_TRUE(WriteFileBytes(broken, "not a picture"));
    dialogs.Box(wxID_OK);
    choosers.Choose(broken);
    frame->DoLoadSettings(settings);
    EXPECT_TRUE(frame->imageFile.empty());
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_FALSE(wxIsBusy());

    // Browse to a picture of another name and size: loaded, settings unsaved.
    const wxString other = folder.Path("other.png");
    ASSERT_TRUE(Picture(800, 400).SaveFile(other, wxBITMAP_TYPE_PNG));
    dialogs.Box(wxID_OK);
    choosers.Choose(other);
    frame->DoLoadSettings(settings);
    EXPECT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->imageFile, other);
    EXPECT_TRUE(frame->syncSettings.valid);
    EXPECT_TRUE(frame->syncSettings.unsaved);
    EXPECT_EQ(frame->syncSettings.imageFile, "other.png");
    EXPECT_EQ(frame->syncSettings.width, 800);
    EXPECT_EQ(log.Statuses().back(), "Loaded Settings");

    // A settings file that cannot be read: reset settings, no history entry.
    const wxString bad = folder.Path("bad.syncora");
    ASSERT_TRUE(WriteFileBytes(bad, "x\nnonsense\n"));
    log.Clear();
    frame->DoLoadSettings(bad);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_FALSE(frame->imageLoaded);
    EXPECT_NE(frame->settingsHistory->GetHistoryFile(0), bad);
    EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_FLATMAP));
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(SyncFilesFixture, SavingSettings)
{
    StartSync(FixturePicture(), folder.Path("Old map.jpg"));
    frame->imageFile = folder.Path("Old map.jpg");

    // Invalid settings: nothing happens.
    Command(ID_MENU_SAVE_SETTINGS);
    EXPECT_TRUE(choosers.requests().empty());

    AddSync(250, 125, 45, -90);
    AddSync(750, 375, -45, 90);
    AddSync(500, 100, 54, 0);
    ASSERT_FALSE(frame->syncSettings.valid);
    // Sync points changed since the last fit: fitted first.
    const wxString path = folder.Path("old.syncora");
    choosers.Choose(path);
    Command(ID_MENU_SAVE_SETTINGS);
    EXPECT_EQ(choosers.requests().back().defaultFile, "Old_map");
    EXPECT_EQ(choosers.requests().back().title, "Select Sync Settings Output File...");
    EXPECT_TRUE(frame->syncSettings.valid);
    EXPECT_TRUE(wxFileExists(path));
    EXPECT_EQ(log.Statuses().back(), "Saved Settings");
    EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), path);
    EXPECT_FALSE(frame->syncUnsaved());

    // A failed write: no "Saved Settings", no history entry, the old file whole.
    const std::string before = ReadFileBytes(path);
    const wxString other = folder.Path("other.syncora");
    ASSERT_TRUE(WriteFileBytes(other, "old"));
    frame->syncSettings.unsaved = true;
    {
        ScopedSaveFailure failure(5);
        dialogs.Box(wxID_YES); // overwrite
        choosers.Choose(other);
        log.Clear();
        EXPECT_FALSE(frame->DoSaveSettings());
    }
    EXPECT_FALSE(log.Errors().empty());
    for (const wxString& status : log.Statuses())
        EXPECT_NE(status, "Saved Settings");
    EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), path);
    EXPECT_EQ(ReadFileBytes(other), "old");
    EXPECT_TRUE(frame->syncSettings.unsaved);

    // A refused save (an old overlay type) likewise.
    frame->syncSettings.mapType = SyncMapType::OldFlatOverlay;
    choosers.Choose(folder.Path("old2.syncora"));
    log.Clear();
    EXPECT_FALSE(frame->DoSaveSettings());
    EXPECT_FALSE(wxFileExists(folder.Path("old2.syncora")));
    EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), path);
}

// Sync points count as saved only once a settings file holding their fit was
// written: after a settings save that wrote nothing they stay unsaved, with
// their redo, and loading a sync-point list asks before it replaces them.
TEST_F(SyncFilesFixture, SettingsSaveThatWritesNothingLeavesTheSyncPointsUnsaved)
{
    const wxString question =
        "Current Sync project contains unsaved Sync Points. Do you want to Overwrite these?";
    struct Case
    {
        const char* name;
        bool chosen; // false: the chooser is cancelled
        bool fails;  // the write fails
        bool written;
    } cases[] = {
        {"chooser cancelled", false, false, false},
        {"write fails", true, true, false},
        {"written", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartSync(FixturePicture(), folder.Path("Old map.jpg"));
        AddSync(250, 125, 45, -90);
        AddSync(750, 375, -45, 90);
        AddSync(500, 100, 54, 0);
        AddSync(600, 300, -10, 30);
        Command(wxID_UNDO);
        ASSERT_EQ(frame->syncRedo.size(), 1u);
        const wxString path = folder.Path(wxString::Format("fit%d.syncora", n++));
        if (c.chosen)
            choosers.Choose(path);
        else
            choosers.Cancel();
        {
            std::unique_ptr<ScopedSaveFailure> failure;
            if (c.fails)
                failure = std::make_unique<ScopedSaveFailure>(-1, true);
            Command(ID_MENU_SAVE_SETTINGS);
        }
        EXPECT_EQ(wxFileExists(path), c.written);
        EXPECT_EQ(frame->syncUnsaved(), !c.written);
        EXPECT_EQ(frame->syncRedo.size(), c.written ? 0u : 1u) << "the redo list";

        dialogs.asked.clear();
        if (c.written)
            choosers.Cancel();
        else
            dialogs.Box(wxID_NO);
        Command(ID_MENU_LOAD_SYNC_POINTS);
        EXPECT_EQ(choosers.pending(), 0u);
        if (c.written) {
            EXPECT_TRUE(dialogs.asked.empty()) << "saved points are replaced without a question";
        } else {
            ASSERT_EQ(dialogs.asked.size(), 1u);
            EXPECT_EQ(dialogs.asked[0].message, question);
            EXPECT_EQ(frame->syncPoints.size(), 3u) << "No keeps the points";
            EXPECT_EQ(frame->syncRedo.size(), 1u);
        }
        dialogs.asked.clear();
        frame->CountSyncEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
    }
}

TEST_F(SyncFilesFixture, RecentSettingsFiles)
{
    const wxString picture = WriteFixture();
    const wxString settings = folder.Path("world.syncora");
    const wxString gone = folder.Path("gone.syncora");
    frame->settingsHistory->AddFileToHistory(settings);
    frame->settingsHistory->AddFileToHistory(gone);
    ASSERT_EQ(frame->settingsHistory->GetCount(), 2u);

    // Gone: the message, and the entry leaves the history.
    Command(ID_RECENT_SETTINGS1);
    EXPECT_EQ(log.Errors(),
              std::vector<wxString>{SaveFailureMessage("Error - File not found:", gone, ENOENT)});
    ASSERT_EQ(frame->settingsHistory->GetCount(), 1u);
    EXPECT_EQ(frame->settingsHistory->GetHistoryFile(0), settings);

    // Out of range: nothing.
    log.Clear();
    Command(ID_RECENT_SETTINGS1 + 5);
    EXPECT_TRUE(log.Errors().empty());

    // Existing: Trace mode first, then the load.
    frame->DoModeChange(SyncMode);
    PumpEvents();
    Command(ID_RECENT_SETTINGS1);
    EXPECT_EQ(frame->programMode, TraceMode);
    EXPECT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->imageFile, picture);
    EXPECT_EQ(frame->settingsPath, folder.path());
    EXPECT_EQ(log.Statuses().back(), "Loaded Settings");

    // In Sync mode with unsaved sync data, a cancelled question stops it.
    frame->DoModeChange(SyncMode);
    PumpEvents();
    frame->CountSyncEdit(EditCount::Rewritten);
    dialogs.Sync(wxID_CANCEL);
    Command(ID_RECENT_SETTINGS1);
    EXPECT_EQ(frame->programMode, SyncMode);
    EXPECT_FALSE(frame->syncSettings.valid);
}

// Saving settings onto the file they were loaded from or saved to after
// another program changed it: the question says so, Don't Save is its
// default and the file is kept.
TEST_F(SyncFilesFixture, SaveOverSettingsChangedOnDisk)
{
    SyncWithPoints();
    const wxString path = folder.Path("world.syncora");
    const std::string original = ReadFileBytes(path);
    for (const DiskChangeCase& c : DiskChangeCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(path, original));
        ASSERT_TRUE(frame->syncSettings.LoadFile(path));
        if (c.savedFirst) {
            dialogs.Box(wxID_YES);
            choosers.Choose(path);
            ASSERT_TRUE(frame->DoSaveSettings());
        }
        ChangeOnDisk(path, c.change);
        ExpectDefaultSaveOver(path, c.since, dialogs, choosers,
                              [&] { return frame->DoSaveSettings(); });
    }
}
