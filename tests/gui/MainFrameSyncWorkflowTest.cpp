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

    // Finalises with saving both files and answers Yes to Trace mode.
    void FinaliseAndSave(const wxString& listPath, const wxString& settingsPath)
    {
        dialogs.Sync(wxID_OK, SaveSyncChoice::SaveBoth);
        dialogs.Box(wxID_YES); // "Do you want to start Trace mode now?"
        choosers.Choose(listPath);
        choosers.Choose(settingsPath);
        Command(ID_MENU_FINALIZE_SYNC);
        PumpEvents();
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
    for (const wxPoint p : {wxPoint(250, 125), wxPoint(750, 375), wxPoint(500, 100)})
        fixture.AddSync(p.x, p.y, SyncFixture::FlatLat(p.y), SyncFixture::FlatLon(p.x));
    fixture.AddSync(600, 300, SyncFixture::FlatLat(300) + 5, SyncFixture::FlatLon(600));
}
} // namespace

// "Calculated Sync" gives the misfit, a warning names the point and
// what commonly causes it, and the user goes on; the count field's tooltip
// says the misfit again until the points change.
TEST_F(WorkflowFixture, MisfitWarnedNamedAndShownUntilThePointsChange)
{
    AddPointsOneMistyped(*this);
    ASSERT_EQ(frame->syncPoints.size(), 4u);
    log.Clear();
    dialogs.MapType(SyncMapType::Flatmap);
    dialogs.Box(wxID_OK);
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
    Command(ID_MENU_FINALIZE_SYNC);
    PumpEvents();

    ASSERT_TRUE(frame->syncSettings.valid) << "the user may go on";
    EXPECT_EQ(dialogs.Titles(),
              (std::vector<wxString>{"Confirm Map Type", "Sync Misfit", "Sync Data Query"}));
    ASSERT_EQ(dialogs.asked.size(), 3u);
    const SyncDialogs::Asked& warning = dialogs.asked[1];
    EXPECT_EQ(warning.message,
              "Sync point 4 (latitude -13, longitude 36, pixel 600,300) lies 8.9 pixels (356 km) "
              "from where the Sync puts its position; the Sync points lie 6 pixels (238 km) off "
              "on average.\n\nThis commonly comes from a mistyped Sync point, a picture that is "
              "not north-up, or a map type that does not fit the picture.\n\nWithout Sync point "
              "4 the other Sync points fit exactly: check it, or remove it and finalize again.\n\nThe Sync has been calculated all the same; you may go on with it.")
        << warning.message;
    EXPECT_TRUE(warning.style & wxICON_WARNING);
    EXPECT_TRUE(warning.style & wxOK);
    EXPECT_FALSE(warning.style & wxCANCEL);
    ASSERT_FALSE(log.Statuses().empty());
    const wxString status = log.Statuses().back();
    const wxString start = "Calculated Sync: misfit ";
    ASSERT_TRUE(status.StartsWith(start)) << status;
    EXPECT_EQ(status, start + "at most 8.9 pixels (356 km) at Sync point 4, 6 pixels (238 km) "
                              "on average")
        << status;

    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncCountField->GetToolTipText(),
              "Misfit of the last Sync: " + status.Mid(start.length()));
    // A new point: the misfit no longer holds.
    AddSync(400, 400, FlatLat(400), FlatLon(400));
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncCountField->GetToolTipText(), "");
    // Nor when it is undone: the points changed.
    Command(wxID_UNDO);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncPoints.size(), 4u);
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
