// The whole sync workflow driven through the menus: a new sync project, the
// picture, three sync points, finalising, saving the settings and the list,
// tracing in Trace mode, and the same conversion after reopening the saved
// settings in a new project; for a Flatmap and a Globemap picture.
#include "MainFrameSyncSupport.h"
#include "ShownModalSupport.h"

#include <wx/dcmemory.h>

namespace {

// A Globemap sync of a 600 x 600 picture seen from above latitude 30,
// longitude 20 at the geostationary distance: 0.03 degree of view angle per
// pixel, the view centre in the picture's centre.
SyncoraSettings GlobeReference()
{
    SyncoraSettings globe;
    globe.mapType = SyncMapType::Globemap;
    globe.viewLat = 30;
    globe.viewLon = 20;
    globe.viewDist = 42164570;
    globe.width = 600;
    globe.height = 600;
    globe.world.SetView(globe.viewLat, globe.viewLon, globe.viewDist);
    globe.scaleX = 0.03;
    globe.scaleY = -0.03;
    globe.centreX = 0;
    globe.centreY = 0;
    globe.valid = true;
    globe.UpdateLatRange();
    return globe;
}

// The globe as the reference view shows it: land-like checks of 10 degrees,
// black space around it.
wxImage RenderGlobe(const SyncoraSettings& globe)
{
    wxImage picture(globe.width, globe.height);
    for (int y = 0; y < globe.height; ++y)
        for (int x = 0; x < globe.width; ++x) {
            double lat = 0, lon = 0;
            globe.ImageToLatLong(wxPoint(x, y), lat, lon);
            if (lat < -900) {
                picture.SetRGB(x, y, 0, 0, 0);
                continue;
            }
            const bool check = (int(std::floor(lat / 10)) + int(std::floor(lon / 10))) % 2 == 0;
            picture.SetRGB(x, y, check ? 40 : 60, check ? 90 : 140, check ? 200 : 80);
        }
    return picture;
}

} // namespace

struct WorkflowFixture : SyncSessionFixture
{
    // Presses three pixels of the picture and pairs each with the position
    // the reference gives it, typed into the fields.
    void AddThreeSyncPoints(const std::function<void(wxPoint, double&, double&)>& position,
                            const wxPoint (&near)[3])
    {
        for (const wxPoint& target : near) {
            const wxPoint pixel = PressImageAt(target.x, target.y);
            double lat = 0, lon = 0;
            position(pixel, lat, lon);
            Type(lat, lon);
            Command(ID_MENU_ADD_SYNC_POINT);
        }
        ASSERT_EQ(frame->syncPoints.size(), 3u);
        EXPECT_EQ(frame->syncCountField->GetValue(), "3");
    }

    // Finalises with saving both files and answers Yes to Trace mode, the
    // focus in X Position (as after typing a pixel): it goes to Latitude
    // with its text selected, not back to X Position, which Trace mode only
    // shows.
    void FinaliseAndSave(const wxString& listPath, const wxString& settingsPath)
    {
        frame->xField->SetFocus();
        PumpEvents();
        dialogs.Sync(wxID_OK, SaveSyncChoice::SaveBoth);
        dialogs.Box(wxID_YES); // "Do you want to start Trace mode now?"
        choosers.Choose(listPath);
        choosers.Choose(settingsPath);
        Command(ID_MENU_FINALIZE_SYNC);
        PumpEvents();
        ASSERT_EQ(frame->programMode, TraceMode);
        EXPECT_EQ(wxWindow::FindFocus(), frame->latField);
        long from = 0, to = 0;
        frame->latField->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, frame->latField->GetLastPosition());
    }

    // Traces at a pixel near the given one; returns the traced record and
    // the pixel taken.
    MapPoint TraceAt(int column, int row, wxPoint& pixel)
    {
        const size_t before = frame->traceList.size();
        pixel = PressImageAt(column, row);
        EXPECT_EQ(frame->traceList.size(), before + 1);
        const MapPoint* traced = LastReal(frame->traceList);
        return traced ? *traced : MapPoint();
    }

    // A new Trace mode project with the saved settings.
    void ReopenInNewTraceProject(const wxString& settingsPath)
    {
        dialogs.Box(wxID_NO); // discard the traced points
        choosers.Choose(settingsPath);
        Command(ID_MENU_NEW_TRACE);
        PumpEvents();
        ASSERT_EQ(frame->programMode, TraceMode);
        ASSERT_TRUE(frame->syncSettings.valid);
        ASSERT_TRUE(frame->imageLoaded);
    }
};

TEST_F(WorkflowFixture, FlatmapSyncSavedTracedAndReopened)
{
    const wxString picture = folder.Path("world.png");
    ASSERT_TRUE(FixturePicture().SaveFile(picture, wxBITMAP_TYPE_PNG));

    // New sync project: it asks for the picture, then for its map type.
    choosers.Choose(picture);
    dialogs.MapType(SyncMapType::Flatmap);
    Command(wxID_NEW);
    PumpEvents();
    ASSERT_EQ(frame->programMode, SyncMode);
    ASSERT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->backgroundImage->GetWidth(), 1000);
    EXPECT_EQ(frame->syncSettings.width, 1000);
    EXPECT_EQ(frame->syncSettings.height, 500);

    const wxPoint near[3] = {{250, 125}, {750, 375}, {500, 100}};
    AddThreeSyncPoints(
        [](wxPoint p, double& lat, double& lon) {
            lat = FlatLat(p.y);
            lon = FlatLon(p.x);
        },
        near);
    EXPECT_TRUE(frame->syncUnsaved());
    Refresh();
    SaveWindowPng(frame, ScreenshotPath("mainframe-sync-three-points"));

    dialogs.MapType(SyncMapType::Flatmap);
    const wxString listPath = folder.Path("points.txt");
    const wxString settingsPath = folder.Path("world.syncora");
    FinaliseAndSave(listPath, settingsPath);
    EXPECT_EQ(frame->programMode, TraceMode);
    ASSERT_TRUE(frame->syncSettings.valid);
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_FALSE(frame->syncUnsaved());
    EXPECT_TRUE(wxFileExists(listPath));
    EXPECT_TRUE(wxFileExists(settingsPath));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

    wxPoint pixel;
    MapPoint traced = TraceAt(400, 300, pixel);
    EXPECT_NEAR(traced.lat, FlatLat(pixel.y), 1e-6);
    EXPECT_NEAR(traced.lon, FlatLon(pixel.x), 1e-6);

    ReopenInNewTraceProject(settingsPath);
    EXPECT_EQ(frame->imageFile, picture);
    const MapPoint again = TraceAt(400, 300, pixel);
    EXPECT_NEAR(again.lat, FlatLat(pixel.y), 1e-6);
    EXPECT_NEAR(again.lon, FlatLon(pixel.x), 1e-6);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(WorkflowFixture, GlobemapSyncSavedTracedAndReopened)
{
    const SyncoraSettings globe = GlobeReference();
    const wxString picture = folder.Path("globe.png");
    ASSERT_TRUE(RenderGlobe(globe).SaveFile(picture, wxBITMAP_TYPE_PNG));

    // The view location is asked when Globemap is chosen for the picture.
    choosers.Choose(picture);
    dialogs.MapType(SyncMapType::Globemap);
    dialogs.GlobeView(true, 30, 20, 35786.433);
    Command(wxID_NEW);
    PumpEvents();
    ASSERT_TRUE(frame->imageLoaded);
    EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Globemap);
    EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_GLOBEMAP));
    EXPECT_NEAR(frame->syncSettings.viewDist, 42164570, 1e-6);

    const auto position = [&globe](wxPoint p, double& lat, double& lon) {
        globe.ImageToLatLong(p, lat, lon);
    };
    const wxPoint near[3] = {{200, 220}, {420, 260}, {300, 430}};
    AddThreeSyncPoints(position, near);
    Refresh();
    SaveWindowPng(frame, ScreenshotPath("mainframe-sync-globe-points"));

    // Confirming Globemap again runs the unsaved-sync check and asks no view.
    dialogs.MapType(SyncMapType::Globemap);
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
    const wxString settingsPath = folder.Path("globe.syncora");
    FinaliseAndSave(folder.Path("globe-points.txt"), settingsPath);
    EXPECT_EQ(frame->programMode, TraceMode);
    ASSERT_TRUE(frame->syncSettings.valid);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

    for (const wxPoint& target : {wxPoint(330, 280), wxPoint(250, 350)}) {
        wxPoint pixel;
        const MapPoint traced = TraceAt(target.x, target.y, pixel);
        double lat = 0, lon = 0;
        position(pixel, lat, lon);
        EXPECT_NEAR(traced.lat, lat, 1e-4) << pixel.x << "," << pixel.y;
        EXPECT_NEAR(traced.lon, lon, 1e-4) << pixel.x << "," << pixel.y;
    }

    ReopenInNewTraceProject(settingsPath);
    EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Globemap);
    EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_GLOBEMAP));
    wxPoint pixel;
    const MapPoint again = TraceAt(330, 280, pixel);
    double lat = 0, lon = 0;
    position(pixel, lat, lon);
    EXPECT_NEAR(again.lat, lat, 1e-4);
    EXPECT_NEAR(again.lon, lon, 1e-4);
}

namespace {
// Sync mode on the fixture picture with three exact sync points and a fourth
// whose latitude was mistyped by 5 degrees.
void AddPointsOneMistyped(SyncFixture& fixture)
{
    fixture.StartSync(FixturePicture(), fixture.folder.Path("world.png"));
    for (const wxPoint p : {wxPoint(250, 125), wxPoint(750, 375), wxPoint(800, 250)})
        fixture.AddSync(p.x, p.y, SyncFixture::FlatLat(p.y), SyncFixture::FlatLon(p.x));
    fixture.AddSync(600, 300, SyncFixture::FlatLat(300) + 5, SyncFixture::FlatLon(600));
}
} // namespace

// Finalising tells in the status line how well the Sync points check each
// other, and warns in a box only when something is wrong: a point that
// stands out (named, with how to mend it), three points that disagree,
// points that cannot fix the map. The user goes on either way; the count
// field's tooltip says the status again until the points change.
TEST_F(WorkflowFixture, MisfitToldAndWarnedOnlyWhenWrong)
{
    const auto at = [](int x, int y, double dLat = 0) {
        return SyncPoint{FlatLat(y) + dLat, FlatLon(x), x, y};
    };
    // The position of a pixel on a scan turned by 5 degrees about its centre.
    const auto turned = [](int x, int y) {
        const double a = 5 * M_PI / 180, dx = x - 500, dy = y - 250;
        const double tx = 500 + dx * std::cos(a) - dy * std::sin(a);
        const double ty = 250 + dx * std::sin(a) + dy * std::cos(a);
        return SyncPoint{(250 - ty) * 0.36, (tx - 500) * 0.36, x, y};
    };
    const wxString standsOutCauses =
        "Points clicked a pixel or two off lie a pixel or two off, which needs no mending; a "
        "point far more off commonly has a mistyped position (the sign of a longitude, latitude "
        "and longitude swapped, a wrong degree) or a pixel clicked at the wrong place or read "
        "from another picture.\n\n";
    // How to mend a point: undo, or correct its line of the saved list.
    const auto mend = [](const wxString& undo, int line) {
        return "To mend it, choose Cancel in the next question, so that the Sync points stay, "
               "then either:\n- " +
               undo +
               wxString::Format("\n- Or save the list (Sync-Image > Save list of Sync Points), "
                                "correct line %d of the file (or delete that line to leave the "
                                "point out) and load the list again (Sync-Image > Load list of "
                                "Sync Points).\nThen finalize again.\n\n",
                                line);
    };
    // A scan of a map 500 pixels wide and 1000 high at 0.1 degrees a pixel,
    // turned a quarter clockwise.
    const auto quarter = [](int x, int y) { return SyncPoint{80 - 0.1 * (999 - x), 0.1 * y, x, y}; };
    const wxString goOn = "The Sync has been calculated all the same; you may go on with it.";
    struct Row
    {
        const char* name;
        int type;
        std::vector<SyncPoint> points;
        const char* status; // after "Calculated Sync: "
        wxString box;       // empty: no box
        wxString error = {}; // the fit refused with this error
    };
    const Row rows[] = {
        {"4 points, the last mistyped",
         SyncMapType::Flatmap,
         {at(250, 125), at(750, 375), at(800, 250), at(600, 300, 5)},
         "Sync point 4 lies 14 pixels (553 km) off the others, which fit exactly",
         "Sync point 4 (latitude -13, longitude 36, pixel 600,300) lies 14 pixels (553 km) from "
         "where the other Sync points put its position; without it they fit exactly.\n\n" +
             standsOutCauses +
             mend("Undo (Edit > Undo Trace/Sync, Ctrl+Z) removes it; add it again corrected.", 5) +
             goOn},
        {"5 points, the second mistyped",
         SyncMapType::Flatmap,
         {at(250, 125), at(750, 375, 5), at(500, 100), at(600, 300), at(300, 420)},
         "Sync point 2 lies 14 pixels (555 km) off the others, which fit exactly",
         "Sync point 2 (latitude -40, longitude 90, pixel 750,375) lies 14 pixels (555 km) from "
         "where the other Sync points put its position; without it they fit exactly.\n\n" +
             standsOutCauses +
             mend("Undo 4 times (Edit > Undo Trace/Sync, Ctrl+Z) to remove it and the Sync "
                  "points after it; add it again corrected, and the others after it again.",
                  3) +
             goOn},
        {"4 careful points",
         SyncMapType::Flatmap,
         {{FlatLat(125), FlatLon(250), 251, 125},
          {FlatLat(375), FlatLon(750), 750, 376},
          {FlatLat(100), FlatLon(500), 499, 101},
          {FlatLat(420), FlatLon(300), 300, 420}},
         "misfit at most 3.2 pixels (96.7 km) at Sync point 2, 1.8 pixels (58 km) on average",
         ""},
        {"3 exact points",
         SyncMapType::Flatmap,
         {at(250, 125), at(750, 375), at(500, 100)},
         "the Sync points fit exactly; three Sync points cannot show which one is mistyped: a "
         "fourth lets the program check them",
         ""},
        {"3 points, one mistyped",
         SyncMapType::Flatmap,
         {at(250, 125), at(750, 375), at(500, 100, 10)},
         "misfit at most 28 pixels (1114 km) at Sync point 3, 25 pixels (1063 km) on average; "
         "three Sync points cannot show which one is mistyped: a fourth lets the program check "
         "them",
         "The three Sync points disagree: Sync point 3 (latitude 64, longitude 0, pixel 500,100) "
         "lies 28 pixels (1114 km) from where the others put its position. Three Sync points "
         "cannot show which one is mistyped: check each of them, or add a fourth so that the "
         "program can check them.\n\nPoints clicked a pixel or two off lie a pixel or two off, "
         "which needs no mending; points far more off commonly have a mistyped position or a "
         "pixel clicked at the wrong place.\n\n" +
             goOn},
        {"4 points in a band",
         SyncMapType::Flatmap,
         {at(100, 200), at(400, 203), at(650, 201), at(900, 202)},
         "the Sync points fit exactly",
         "A pixel of click error at these Sync points moves the picture's bottom edge by about "
         "9600 km (238 pixels): add Sync points farther apart. They lie on rows 200 to 203 of "
         "the picture's 500; spread them over the whole height of the picture, then finalize "
         "again.\n\n" +
             goOn},
        {"Mercator-like, 7 points",
         SyncMapType::MercatorLike,
         {at(100, 5), at(850, 80), at(300, 160), at(700, 250), at(150, 330), at(600, 410),
          at(900, 495)},
         "Seven Sync points fit any latitudes: add more, spread over the whole height, so that "
         "they can be checked",
         ""},
        {"Mercator-like, 8 points on rows 150-350",
         SyncMapType::MercatorLike,
         {at(100, 150), at(850, 180), at(300, 210), at(700, 240), at(150, 270), at(600, 300),
          at(900, 325), at(400, 350)},
         "the Sync points fit exactly; eight Sync points cannot show which one is mistyped: a "
         "ninth lets the program check them",
         "A pixel of click error at these Sync points moves the picture's top edge farther than "
         "the picture is high: add Sync points farther apart. They lie on rows 150 to 350 of the "
         "picture's 500; spread them over the whole height of the picture, then finalize "
         "again.\n\nEight Sync points cannot show which one is mistyped: a ninth lets the "
         "program check them.\n\n" +
             goOn},
        {"a turned scan",
         SyncMapType::Flatmap,
         {turned(120, 60), turned(860, 90), turned(500, 260), turned(180, 430), turned(830, 440)},
         "misfit at most 88 pixels (2755 km) at Sync point 1, 57 pixels (1986 km) on average",
         "The Sync points lie up to 88 pixels (2755 km) from where the others put their "
         "positions, 57 pixels (1986 km) on average, and no one of them explains it; farthest off "
         "lies Sync point 1 (latitude 80.062623, longitude -130.317982, pixel 120,60).\n\n"
         "Points clicked a pixel or two off lie a pixel or two off, which needs no mending; far "
         "more than that commonly comes from a picture that is not north-up (turned or skewed), "
         "a map type that does not fit the picture, or more than one mistyped Sync point.\n\n" +
             goOn},
        {"a scan turned a quarter",
         SyncMapType::Flatmap,
         {quarter(120, 60), quarter(860, 90), quarter(500, 260), quarter(180, 430),
          quarter(830, 440)},
         "",
         "",
         "The Sync could not be calculated: the Sync points put north at the picture's right and "
         "east at its bottom, so the picture seems turned by a quarter. Turn the picture north up "
         "(with a picture editor), load it again and sync it again."},
    };
    StartSync(FixturePicture(), folder.Path("world.png"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (!frame->syncPoints.empty())
            Command(wxID_UNDO);
        for (const SyncPoint& p : row.points)
            AddSync(p.x, p.y, p.lat, p.lon);
        ASSERT_EQ(frame->syncPoints.size(), row.points.size());
        log.Clear();
        dialogs.MapType(row.type);
        if (!row.box.empty())
            dialogs.Box(wxID_OK);
        if (row.error.empty())
            dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
        dialogs.asked.clear();
        Command(ID_MENU_FINALIZE_SYNC);
        PumpEvents();

        if (!row.error.empty()) {
            // No sync, and the points stay for mending.
            EXPECT_FALSE(frame->syncSettings.valid);
            EXPECT_EQ(frame->syncPoints.size(), row.points.size());
            EXPECT_EQ(dialogs.Titles(), (std::vector<wxString>{"Confirm Map Type"}));
            EXPECT_EQ(log.Errors(), (std::vector<wxString>{row.error}));
            ASSERT_FALSE(log.Statuses().empty());
            EXPECT_EQ(log.Statuses().back(), "Sync not calculated");
            continue;
        }
        ASSERT_TRUE(frame->syncSettings.valid) << "the user may go on";
        if (!row.box.empty()) {
            EXPECT_EQ(dialogs.Titles(), (std::vector<wxString>{"Confirm Map Type", "Sync Misfit",
                                                               "Sync Data Query"}));
            ASSERT_EQ(dialogs.asked.size(), 3u);
            const SyncDialogs::Asked& warning = dialogs.asked[1];
            EXPECT_EQ(warning.message, row.box) << warning.message;
            EXPECT_TRUE(warning.style & wxICON_WARNING);
            EXPECT_TRUE(warning.style & wxOK);
            EXPECT_FALSE(warning.style & wxCANCEL);
        } else {
            EXPECT_EQ(dialogs.Titles(),
                      (std::vector<wxString>{"Confirm Map Type", "Sync Data Query"}));
        }
        ASSERT_FALSE(log.Statuses().empty());
        const wxString status = log.Statuses().back();
        const wxString start = "Calculated Sync: ";
        EXPECT_EQ(status, start + row.status) << status;
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_EQ(frame->syncCountField->GetToolTipText(),
                  "Misfit of the last Sync: " + status.Mid(start.length()));
    }
    // A new point: the misfit no longer holds.
    AddSync(400, 400, FlatLat(400), FlatLon(400));
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncCountField->GetToolTipText(), "");
    // Nor when it is undone: the points changed.
    Command(wxID_UNDO);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncPoints.size(), 5u);
    EXPECT_EQ(frame->syncCountField->GetToolTipText(), "");
}

// The misfit warning as the user sees it, closed with Enter.
struct MisfitShownFixture : SyncFixture
{
    ScopedLogRecorder log;
};

TEST_F(MisfitShownFixture, WarningBoxShownAndClosedWithEnter)
{
    AddPointsOneMistyped(*this);
    wxString message;
    {
        ShownModals modals;
        modals.Then([](wxDialog* dialog, const wxRect&) { dialog->EndModal(wxID_OK); });
        modals.Then([&message](wxDialog* dialog, const wxRect& rect) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            ASSERT_NE(box, nullptr) << dialog->GetTitle();
            message = box->GetMessage();
            shown::SaveScreen("sync-misfit-warning");
            shown::PointAt(rect);
            shown::Key(WXK_RETURN);
        });
        modals.Then([](wxDialog* dialog, const wxRect&) { dialog->EndModal(wxID_CANCEL); });
        Command(ID_MENU_FINALIZE_SYNC);
        EXPECT_EQ(modals.titles,
                  (std::vector<wxString>{"Confirm Map Type", "Sync Misfit", "Sync Data Query"}));
    }
    EXPECT_TRUE(message.StartsWith("Sync point 4 (latitude -13, longitude 36, pixel 600,300)"))
        << message;
    EXPECT_TRUE(frame->syncSettings.valid);
}
