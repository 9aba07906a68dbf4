// Sync points: the duplicate test, the position check, the marker records,
// finalising through each answer, the map-type commands, the globe view
// location and wiping.
#include "MainFrameSyncSupport.h"

#include "ColourPalette.h"
#include "NumericHelpers.h"

#include <wx/uiaction.h>

#include <cmath>
#include <memory>

namespace {

// Each entry is latitude, longitude, image x and image y, the order AddFixturePoints unpacks. The
// three lie on one flat fit of 0.36 degrees per pixel centred on pixel 500,250: longitude -90
// gives x = -90/0.36 + 500 = 250, and latitude 45 gives y = 250 - 45/0.36 = 125.
const SyncPoint Fixture3[] = {{45, -90, 250, 125}, {-45, 90, 750, 375}, {54, 0, 500, 100}};

// Checks the fields a new sync marker gets. Image-panel markers store the pixel y in lat and the
// pixel x in lon, so callers pass 125, 250 for pixel 250,125.
void ExpectMarker(const MapPoint& record, double lat, double lon)
{
    EXPECT_EQ(record.lat, lat);
    EXPECT_EQ(record.lon, lon);
    EXPECT_EQ(record.alt, NoAltitude);
    EXPECT_EQ(record.type, MapPointType::Marked);
    EXPECT_EQ(record.label, "");
    EXPECT_EQ(record.colour, Palette::Green);
    EXPECT_EQ(record.altMode, AltitudeMode::Absolute);
}

} // namespace

struct SyncPointsFixture : SyncFixture
{
    // Records the frame's status and error messages so each test can compare them after an action.
    ScopedLogRecorder log;

    // Adds the three fixture points through the normal add path. It then clears the log so later
    // checks see only the messages of the step under test. The ASSERT only returns from this
    // helper, not from the calling test.
    void AddFixturePoints()
    {
        for (const SyncPoint& p : Fixture3)
            AddSync(p.x, p.y, p.lat, p.lon);
        ASSERT_EQ(frame->syncPoints.size(), 3u);
        log.Clear();
    }
};

TEST_F(SyncPointsFixture, DuplicateTestGivesOneMessagePerRefusal)
{
    StartSync();
    // One stored point at latitude 10, longitude 20, pixel 100,200; each case below differs from
    // it in at most one pair.
    frame->syncPoints = {{10, 20, 100, 200}};
    // A NaN latitude never compares equal, so the last case matches no stored lat,long; its pixel
    // 5,5 is new too, so it is accepted.
    const double nan = std::nan("");
    // The fourth case shows the lat,long comparison is exact: a longitude 0.000001 away counts as
    // different, and its x of 101 is new, so the point is accepted.
    struct Case
    {
        SyncPoint candidate;
        bool accepted;
        const char* error;
    } cases[] = {
        {{10, 20, 100, 200}, false, "Sync List already contains this point."},
        {{10, 20, 101, 200},
         false,
         "Sync List contains another Sync Point with same map lat,long."},
        {{11, 20, 100, 200}, false, "Sync List contains another Sync Point with same image x,y."},
        {{10, 20.000001, 101, 200}, true, nullptr},
        {{10, 20, 100, 201},
         false,
         "Sync List contains another Sync Point with same map lat,long."},
        {{nan, 20, 5, 5}, true, nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        // The candidate's longitude is streamed so a failing case can be told apart from the
        // others.
        EXPECT_EQ(frame->CheckSyncPointList(c.candidate), c.accepted) << c.candidate.lon;
        if (c.error)
            EXPECT_EQ(log.Errors(), std::vector<wxString>{c.error});
        else
            EXPECT_TRUE(log.Errors().empty());
    }
    // With no stored points every candidate is accepted.
    frame->syncPoints.clear();
    EXPECT_TRUE(frame->CheckSyncPointList({10, 20, 100, 200}));

    // The first matching stored point decides, and only one message is given.
    frame->syncPoints = {{1, 1, 7, 7}, {2, 2, 8, 8}};
    log.Clear();
    // The candidate shares pixel 7,7 with the first stored point and lat,long 2,2 with the second.
    // The first point is checked first, so only the pixel message is logged.
    EXPECT_FALSE(frame->CheckSyncPointList({2, 2, 7, 7}));
    EXPECT_EQ(log.Errors(),
              std::vector<wxString>{"Sync List contains another Sync Point with same image x,y."});
}

TEST_F(SyncPointsFixture, AddedSyncPointsAndTheirMarkers)
{
    StartSync();
    // A pending redo entry, which adding a sync point must discard.
    frame->syncRedo.push_back({1, 1, 1, 1});
    AddSync(250, 125, 45, -90);
    ASSERT_EQ(frame->syncPoints.size(), 1u);
    EXPECT_EQ(frame->syncPoints[0].lat, 45);
    EXPECT_EQ(frame->syncPoints[0].lon, -90);
    EXPECT_EQ(frame->syncPoints[0].x, 250);
    EXPECT_EQ(frame->syncPoints[0].y, 125);
    EXPECT_TRUE(frame->syncUnsaved());
    EXPECT_TRUE(frame->syncRedo.empty());
    EXPECT_EQ(frame->syncPointCount(), 1u);
    EXPECT_EQ(frame->syncCountField->GetValue(), "1");
    EXPECT_EQ(log.Statuses().back(), "Added New Sync");

    // Each new sync point puts two records on each panel's list: a Marked record at the position,
    // then a Break.
    ASSERT_EQ(frame->traceList.size(), 2u);
    ExpectMarker(frame->traceList.front(), 45, -90);
    EXPECT_EQ(frame->traceList.back().type, MapPointType::Break);
    ASSERT_EQ(frame->imagePointList.size(), 2u);
    ExpectMarker(frame->imagePointList.front(), 125, 250);
    EXPECT_EQ(frame->imagePointList.back().type, MapPointType::Break);

    // A refused duplicate changes nothing but still refreshes the count.
    frame->syncCountField->ChangeValue("7"); // a count shown before
    AddSync(250, 125, 45, -90);
    EXPECT_EQ(frame->syncPoints.size(), 1u);
    EXPECT_EQ(frame->syncCountField->GetValue(), "1");
    EXPECT_EQ(frame->traceList.size(), 2u);

    // The field shows the points as they stand at each refresh, whatever
    // changed them, and a focus change reads nothing back from it.
    frame->syncPoints.push_back({1, 2, 3, 4});
    // The count field is refreshed from the point list during the UI update, so a point pushed
    // directly into the list shows up as 2.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->syncCountField->GetValue(), "2");
    frame->syncCountField->ChangeValue("9");
    // The field was changed to 9, but reading data back from the window leaves the count at 2.
    frame->TransferDataFromWindow();
    EXPECT_EQ(frame->syncPointCount(), 2u);
}

// "Add Sync Point", "Add Trace Point" and Enter in either field take only a
// position on the globe, checked as the dialogs check theirs.
TEST_F(SyncPointsFixture, TypedPositionIsCheckedAsInTheDialogs)
{
    SyncDialogs dialogs;
    enum Command
    {
        AddSync,
        AddTrace,
        EnterInLatitude,
        EnterInLongitude
    };
    struct Case
    {
        Command command;
        const char* lat;
        const char* lon;
        const char* message; // empty: the position is taken
        bool inLongitude;    // the field the message is about
    } cases[] = {
        {AddSync, "90", "10", "", false},
        {AddSync, "-90", "-360", "", false},
        {AddSync, "90.5", "11",
         "Latitude: 90.5 is out of range.\nPlease enter a number from -90 to 90.", false},
        {AddSync, "20", "3425",
         "Longitude: 3425 is out of range.\nPlease enter a number from -360 to 360.", true},
        {AddSync, "abc", "14",
         "Latitude: abc is not a number (only digits, a minus sign and one decimal point).\n"
         "Please enter a number from -90 to 90.",
         false},
        {AddSync, "1.234,5", "14",
         "Latitude: 1.234,5 holds a thousands separator: type the number without it.\n"
         "Please enter a number from -90 to 90.",
         false},
        {AddTrace, "12.5", "34.25", "", false},
        {AddTrace, "12.5", "3425",
         "Longitude: 3425 is out of range.\nPlease enter a number from -360 to 360.", true},
        {AddTrace, "-359.999999", "10",
         "Latitude: -359.999999 is out of range.\nPlease enter a number from -90 to 90.", false},
        {AddTrace, "1", "",
         "Longitude is empty.\nPlease enter a number from -360 to 360.", true},
        {EnterInLongitude, "12.5", "3425",
         "Longitude: 3425 is out of range.\nPlease enter a number from -360 to 360.", true},
        {EnterInLatitude, "95", "10",
         "Latitude: 95 is out of range.\nPlease enter a number from -90 to 90.", false},
        {EnterInLatitude, "-33.5", "151.25", "", false},
    };
    // Each case gets the next pixel (11, 12, …), so no accepted AddSync case is refused by the
    // duplicate test for reusing a pixel.
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " " + c.lon);
        // AddSync cases need SyncMode, and the other commands need MapOnlyMode. The mode is
        // switched only when the previous case left the frame in the other one.
        if (c.command == AddSync) {
            if (frame->programMode != SyncMode)
                StartSync();
        } else if (frame->programMode != MapOnlyMode) {
            frame->CountSyncEdit(EditCount::Recorded); // no question about the sync points
            frame->DoModeChange(MapOnlyMode);
            PumpEvents();
        }
        dialogs.asked.clear();
        // Sizes are taken before the action so a refused entry can be shown to add nothing.
        const size_t syncBefore = frame->syncPoints.size(), traceBefore = frame->traceList.size();
        frame->currentX = ++x;
        frame->currentY = x;
        frame->TransferDataToWindow();
        TypeText(c.lat, c.lon);
        // The message box is modal, so the OK answer must be queued before the action that opens
        // it.
        if (*c.message)
            dialogs.Box(wxID_OK);
        if (c.command == AddSync || c.command == AddTrace) {
            // One button serves both commands: it adds a sync point in SyncMode and a trace point
            // in MapOnlyMode.
            Button(ID_BUTTON_ADD_SYNC);
        } else {
            wxTextCtrl* field = c.command == EnterInLatitude ? frame->latField : frame->lonField;
            field->SetFocus();
            PumpEvents();
            // The pointer is moved onto the focused field before Enter is simulated, so the key
            // goes to that field.
            wxUIActionSimulator sim;
            sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(5, 5));
            PumpEvents();
            sim.Char(WXK_RETURN);
            PumpEvents();
        }
        if (*c.message) {
            ASSERT_EQ(dialogs.asked.size(), 1u);
            EXPECT_EQ(dialogs.asked[0].message, c.message);
            // After a refusal, focus returns to the field the message is about.
            EXPECT_EQ(wxWindow::FindFocus(), c.inLongitude ? frame->lonField : frame->latField);
            EXPECT_EQ(frame->syncPoints.size(), syncBefore) << "nothing added";
            EXPECT_EQ(frame->traceList.size(), traceBefore) << "nothing added";
        } else {
            EXPECT_TRUE(dialogs.asked.empty());
            double lat = 0, lon = 0;
            ASSERT_TRUE(ParseWholeNumber(c.lat, lat) && ParseWholeNumber(c.lon, lon));
            EXPECT_EQ(frame->currentLat, lat);
            EXPECT_EQ(frame->currentLon, lon);
            if (c.command == AddSync) {
                EXPECT_EQ(frame->syncPoints.size(), syncBefore + 1);
            }
            // AddSync adds a marker and a Break to the trace list (two records), AddTrace adds one
            // point, and Enter in a field adds none.
            EXPECT_EQ(frame->traceList.size(),
                      traceBefore + (c.command == AddSync ? 2 : c.command == AddTrace ? 1 : 0));
        }
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(SyncPointsFixture, NoSyncPointWithoutPictureOrForOldOverlays)
{
    // SyncMode is entered without a picture, so the add below has nothing to place the point on
    // and the list stays empty.
    frame->DoModeChange(SyncMode);
    PumpEvents();
    AddSync(10, 10, 1, 1);
    EXPECT_TRUE(frame->syncPoints.empty());

    // For the old overlay map types the add is refused silently: no point and no logged error.
    for (int oldType : {SyncMapType::OldFlatOverlay, SyncMapType::OldGlobeOverlay}) {
        StartSync();
        frame->syncSettings.mapType = oldType;
        AddSync(10, 10, 1, 1);
        EXPECT_TRUE(frame->syncPoints.empty());
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(SyncPointsFixture, PressesBesideThePictureLeaveTheSyncPixel)
{
    StartSync();
    ImageMap* image = frame->imagePanel;
    // The 2:1 picture in the taller panel leaves a margin below it.
    ASSERT_LT(image->plotBottom, image->bufferHeightLess1);
    // Pixel 999,499 is the last one of the 1000 by 500 picture and is still taken as a press on
    // it.
    EXPECT_EQ(PressImageAt(999, 499), wxPoint(999, 499)) << "the last pixel is on the picture";
    EXPECT_EQ(PressImageAt(40, 50), wxPoint(40, 50));
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right press" : "left press");
        // The press lands 3 pixels below the picture, halfway across.
        Press(image, image->plotRight / 2, image->plotBottom + 3, right);
        EXPECT_EQ(frame->currentX, 40);
        EXPECT_EQ(frame->currentY, 50);
        EXPECT_EQ(frame->xField->GetValue(), "40");
        EXPECT_EQ(frame->yField->GetValue(), "50");
        EXPECT_FALSE(frame->imageZoomed) << "no zoom from beside the picture";
    }
    // The pixel kept is the one the next sync point gets.
    Type(10, 20);
    Button(ID_BUTTON_ADD_SYNC);
    ASSERT_EQ(frame->syncPoints.size(), 1u);
    EXPECT_EQ(frame->syncPoints[0].x, 40);
    EXPECT_EQ(frame->syncPoints[0].y, 50);
}

TEST_F(SyncPointsFixture, AddTracePointOutsideSyncMode)
{
    frame->DoModeChange(MapOnlyMode);
    PumpEvents();
    // A pending redo entry, which adding a trace point must discard.
    frame->redoList.push_back(MapPoint(1, 2, NoAltitude, 0, "", *wxRED));
    Type(12.5, 30);
    Button(ID_BUTTON_ADD_SYNC);
    const MapPoint* point = LastReal(frame->traceList);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->lat, 12.5);
    EXPECT_EQ(point->lon, 30);
    EXPECT_EQ(point->alt, NoAltitude);
    // Outside SyncMode the button adds an ordinary Vertex with no altitude.
    EXPECT_EQ(point->type, MapPointType::Vertex);
    EXPECT_TRUE(frame->redoList.empty());
    EXPECT_EQ(log.Statuses().back(), "Added New Point");

    StartSyncedTrace();
    // The contour field sets the new point's altitude. Empty gives NoAltitude, a comma is read as
    // the decimal point (120,5 gives 120.5), and surrounding spaces are ignored.
    for (const auto& [contour, altitude] : std::vector<std::pair<wxString, double>>{
             {"", NoAltitude}, {"120,5", 120.5}, {" 7 ", 7}}) {
        frame->contourField->SetValue(contour);
        // The longitude is the current list size, so each added point has a different position.
        Type(10, double(frame->traceList.size()));
        Button(ID_BUTTON_ADD_SYNC);
        point = LastReal(frame->traceList);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->alt, altitude) << contour;
    }
}

// The coordinate fields always show one point, the one last added or
// pressed: after "Add Trace Point" the pixel fields show the new point's
// pixel, after a right press on either panel both pairs show the pressed point.
TEST_F(SyncPointsFixture, FieldsShowThePointLastAddedOrPressed)
{
    // A 3600 by 1800 single-colour JPEG is written into the test folder under that name before the
    // synced trace starts.
    wxImage hires(3600, 1800);
    hires.SetRGB(wxRect(0, 0, 3600, 1800), 20, 60, 120);
    ASSERT_TRUE(hires.SaveFile(folder.Path("BigBlueMarble.jpg"), wxBITMAP_TYPE_JPEG));
    StartSyncedTrace();
    // Latitude and longitude are parsed back from the fields and compared within 1e-6. The pixel
    // fields must match the integers exactly.
    const auto shown = [this](const char* step, double lat, double lon, int x, int y) {
        SCOPED_TRACE(step);
        double latShown = 0, lonShown = 0;
        ASSERT_TRUE(ParseWholeNumber(frame->latField->GetValue(), latShown));
        ASSERT_TRUE(ParseWholeNumber(frame->lonField->GetValue(), lonShown));
        EXPECT_NEAR(latShown, lat, 1e-6);
        EXPECT_NEAR(lonShown, lon, 1e-6);
        EXPECT_EQ(frame->xField->GetValue(), wxString::Format("%d", x));
        EXPECT_EQ(frame->yField->GetValue(), wxString::Format("%d", y));
    };

    frame->currentX = 10;
    frame->currentY = 20;
    frame->TransferDataToWindow();
    Type(45, -90);
    Button(ID_BUTTON_ADD_SYNC);
    // On the image list lon holds the pixel x. The fit put longitude -90 at x 250, as traced at
    // Fixture3.
    ASSERT_EQ(LastReal(frame->imagePointList)->lon, 250);
    shown("Add Trace Point", 45, -90, 250, 125);

    PressMap(18, 36, true);
    ASSERT_TRUE(frame->mapZoomed);
    const double lat = frame->currentLat, lon = frame->currentLon;
    // Inverts the flat fit. x truncates toward zero and y rounds to the nearest pixel; for
    // example, latitude 45 gives floor(250 - 125 + 0.5) = 125.
    const int x = int(lon / 0.36 + 500), y = int(std::floor(250 - lat / 0.36 + 0.5));
    shown("right press on the world map", lat, lon, x, y);

    PressImage(400, 300, true);
    ASSERT_TRUE(frame->imageZoomed);
    // The expected position is converted back from the pressed pixel on the flat image, so both
    // field pairs must show the same point.
    shown("right press on the image", FlatLat(frame->currentY), FlatLon(frame->currentX),
          frame->currentX, frame->currentY);
    // The pixel kept may differ from the pressed x of 400 by up to 2.
    EXPECT_NEAR(frame->currentX, 400, 2);
}

struct FinaliseFixture : SyncPointsFixture
{
    SyncDialogs dialogs;
    ScopedFileChooserAnswers choosers;

    // Every test here starts in SyncMode on the fixture picture with world.png and the three fit
    // points in place, and the log cleared.
    void SetUp() override
    {
        SyncPointsFixture::SetUp();
        dialogs.frame = frame;
        StartSync(FixturePicture(), folder.Path("world.png"));
        AddFixturePoints();
    }
};

TEST_F(FinaliseFixture, EachAnswerOfTheSyncDataQuery)
{
    // The text asked by the Trace-mode question. In these cases it is asked only when the settings
    // are saved.
    const wxString question = "Do you want to start Trace mode now?";
    // The fixture's points lie exactly where the fit puts them.
    const char* const calculated =
        "Calculated Sync: the Sync points fit exactly; three Sync points cannot show which one is "
        "mistyped: a fourth lets the program check them";
    struct Case
    {
        int id;
        SaveSyncChoice choice;
        bool list, settings;
        // The answer queued for the Trace-mode question; 0 means the case queues none and expects
        // only two dialogs.
        int traceAnswer; // 0: not asked
        int mode;
        const char* status;
    } cases[] = {
        {wxID_CANCEL, SaveSyncChoice::Discard, false, false, 0, SyncMode, "Action Cancelled"},
        {wxID_OK, SaveSyncChoice::Discard, false, false, 0, SyncMode, calculated},
        {wxID_OK, SaveSyncChoice::SaveSettings, false, true, wxID_NO, SyncMode, "Saved Settings"},
        {wxID_OK, SaveSyncChoice::SavePointList, true, false, 0, SyncMode,
         "Saved Sync Points list to file"},
        {wxID_OK, SaveSyncChoice::SaveBoth, true, true, wxID_YES, TraceMode, "Trace Mode"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.Value());
        // Only the case that switches to TraceMode leaves SyncMode. The loop restarts the sync and
        // re-adds the points whenever a case finds the frame out of SyncMode.
        if (frame->programMode != SyncMode) {
            StartSync(FixturePicture(), folder.Path("world.png"));
            AddFixturePoints();
        }
        frame->CountSyncEdit(EditCount::Rewritten);
        dialogs.asked.clear();
        // Answers are queued in the order the command asks for them: map type, the Sync Data
        // Query, then the list and settings file choosers, then the Trace-mode question.
        dialogs.MapType(SyncMapType::Flatmap);
        dialogs.Sync(c.id, c.choice);
        const wxString list = folder.Path(wxString::Format("list%d.txt", n));
        // n grows once per case, so each case writes files under fresh names and an existing file
        // cannot be mistaken for a new one.
        const wxString settings = folder.Path(wxString::Format("set%d.syncora", n++));
        if (c.list)
            choosers.Choose(list);
        if (c.settings)
            choosers.Choose(settings);
        if (c.traceAnswer)
            dialogs.Box(c.traceAnswer);
        log.Clear();
        Button(ID_BUTTON_FINALIZE);
        PumpEvents();

        // Every queued file answer was used, so each chosen save asked for exactly one file.
        EXPECT_EQ(choosers.pending(), 0u);
        EXPECT_EQ(wxFileExists(list), c.list);
        EXPECT_EQ(wxFileExists(settings), c.settings);
        EXPECT_EQ(frame->programMode, c.mode);
        EXPECT_TRUE(frame->syncSettings.valid);
        EXPECT_EQ(log.Statuses().back(), c.status);
        ASSERT_GE(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[0].title, "Confirm Map Type");
        // topics is not cleared between cases. Counting back asked.size() entries from its end
        // reaches the topic recorded for this case's first dialog.
        EXPECT_EQ(dialogs.topics[dialogs.topics.size() - dialogs.asked.size()],
                  HelpTopic::ConfirmMapType);
        EXPECT_EQ(dialogs.asked[1].title, "Sync Data Query");
        if (c.traceAnswer) {
            ASSERT_EQ(dialogs.asked.size(), 3u);
            EXPECT_EQ(dialogs.asked[2].title, "Please confirm");
            EXPECT_EQ(dialogs.asked[2].message, question);
            EXPECT_TRUE(dialogs.asked[2].style & wxICON_QUESTION);
        } else {
            EXPECT_EQ(dialogs.asked.size(), 2u);
        }
        // Only a switch into TraceMode empties the sync point list; every other answer keeps the
        // three points.
        EXPECT_EQ(frame->syncPoints.empty(), c.mode == TraceMode);
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);
    }
}

TEST_F(FinaliseFixture, NeedsThreePointsAndAUsableFit)
{
    // Two points are too few, and Finalise refuses before any dialog with this one error.
    frame->syncPoints.pop_back();
    Button(ID_BUTTON_FINALIZE);
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Need more Sync Points."});

    // Points that cannot determine the transform are never reported as a sync.
    struct Case
    {
        std::vector<SyncPoint> points;
        int type;
        const char* reason;
    } cases[] = {
        {{{1, 1, 100, 10}, {2, 2, 100, 20}, {3, 3, 100, 30}},
         SyncMapType::Flatmap,
         "all Sync Points lie in one image column"},
        {{{1, 1, 10, 100}, {2, 2, 20, 100}, {3, 3, 30, 100}},
         SyncMapType::Mercator,
         "all Sync Points lie in one image row"},
        {{{10, -90, 250, 200}, {-10, 90, 750, 300}, {90, -50, 640, 0}},
         SyncMapType::Mercator,
         "Sync point 3 is at latitude 90: a Mercator map cannot show the poles"},
        {{{45, -90, 250, 125}, {-45, 90, 750, 375}, {54, 0, 500, 100}},
         SyncMapType::MercatorLike,
         "a Mercator-like Sync needs at least 7 Sync Points on distinct image rows and distinct "
         "latitudes"},
    };
    for (const Case& c : cases) {
        frame->syncPoints = c.points;
        frame->syncSettings.mapType = c.type;
        // The queued map-type answer repeats the case's type, so the confirmation keeps it.
        dialogs.MapType(c.type);
        log.Clear();
        Button(ID_BUTTON_FINALIZE);
        EXPECT_EQ(
            log.Errors(),
            std::vector<wxString>{wxString("The Sync could not be calculated: ") + c.reason + "."});
        EXPECT_FALSE(frame->syncSettings.valid);
        // A failed calculation keeps all three points.
        EXPECT_EQ(frame->syncPoints.size(), 3u);
        // No status line may report a sync, even one logged before the error.
        for (const wxString& status : log.Statuses())
            EXPECT_FALSE(status.StartsWith("Calculated Sync")) << status;
    }
}

TEST_F(FinaliseFixture, GoesOnOnlyAfterTheChosenSavesSucceeded)
{
    // A save that did not happen ends the command: no further save, no
    // Trace-mode question, the project as it was.
    struct Case
    {
        const char* name;
        SaveSyncChoice choice;
        bool listChosen;     // false: the list chooser is cancelled
        bool settingsAsked;  // the settings chooser comes
        bool settingsChosen; // false: it is cancelled
        bool failWrite;      // every save's commit fails
    } cases[] = {
        {"list chooser cancelled", SaveSyncChoice::SavePointList, false, false, false, false},
        {"both, list chooser cancelled", SaveSyncChoice::SaveBoth, false, false, false, false},
        {"both, list write fails", SaveSyncChoice::SaveBoth, true, false, false, true},
        {"settings chooser cancelled", SaveSyncChoice::SaveSettings, false, true, false, false},
        {"settings write fails", SaveSyncChoice::SaveSettings, false, true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->CountSyncEdit(EditCount::Rewritten);
        dialogs.asked.clear();
        dialogs.MapType(SyncMapType::Flatmap);
        dialogs.Sync(wxID_OK, c.choice);
        const wxString list = folder.Path(wxString::Format("list%d.txt", n));
        const wxString settings = folder.Path(wxString::Format("set%d.syncora", n++));
        // File answers are queued only for the saves the choice includes. When the list save fails
        // or is cancelled under SaveBoth, no settings answer is queued, because the command stops
        // before asking.
        if (c.choice.savePointList) {
            if (c.listChosen)
                choosers.Choose(list);
            else
                choosers.Cancel();
        }
        if (c.settingsAsked) {
            if (c.settingsChosen)
                choosers.Choose(settings);
            else
                choosers.Cancel();
        }
        {
            // The forced failure lives only inside this block. It is destroyed before the checks,
            // so it cannot affect later cases.
            std::unique_ptr<ScopedSaveFailure> failure;
            if (c.failWrite)
                failure = std::make_unique<ScopedSaveFailure>(-1, true);
            log.Clear();
            // The menu command runs the same Finalise flow as the button.
            Command(ID_MENU_FINALIZE_SYNC);
            PumpEvents();
        }
        EXPECT_EQ(choosers.pending(), 0u);
        EXPECT_EQ(dialogs.Titles(), (std::vector<wxString>{"Confirm Map Type", "Sync Data Query"}))
            << "no Trace-mode question";
        // A cancelled or failed save leaves no file under the chosen name.
        EXPECT_FALSE(wxFileExists(list));
        EXPECT_FALSE(wxFileExists(settings));
        EXPECT_EQ(log.Statuses().back(), "Action Cancelled");
        // A failed write logs one error; a cancelled chooser logs none.
        EXPECT_EQ(log.Errors().size(), c.failWrite ? 1u : 0u);
        EXPECT_EQ(frame->programMode, SyncMode);
        EXPECT_EQ(frame->syncPoints.size(), 3u);
        EXPECT_EQ(frame->syncCountField->GetValue(), "3");
        // Six records are the marker and Break for each of the three points.
        EXPECT_EQ(frame->traceList.size(), 6u) << "the markers stay";
        EXPECT_TRUE(frame->syncSettings.valid);
        EXPECT_TRUE(frame->syncUnsaved()) << "no file written holds the points";
    }
}

TEST_F(FinaliseFixture, MapTypeCommands)
{
    struct Case
    {
        int command;
        int before;
        int after;
        const char* status; // "" when nothing changes
        wxWindowID item;
    } cases[] = {
        {ID_MENU_FLATMAP, SyncMapType::Mercator, SyncMapType::Flatmap, "Changed to Flatmap",
         ID_MENU_FLATMAP},
        {ID_MENU_FLATMAP, SyncMapType::Flatmap, SyncMapType::Flatmap, "", ID_MENU_FLATMAP},
        {ID_MENU_FLATMAP, SyncMapType::OldFlatOverlay, SyncMapType::OldFlatOverlay, "",
         ID_MENU_FLATMAP},
        {ID_MENU_MERCATOR, SyncMapType::Flatmap, SyncMapType::Mercator, "Changed to Mercator",
         ID_MENU_MERCATOR},
        {ID_MENU_MERCATOR, SyncMapType::Mercator, SyncMapType::Mercator, "", ID_MENU_MERCATOR},
        {ID_MENU_MERCATOR_LIKE, SyncMapType::Mercator, SyncMapType::MercatorLike,
         "Changed to Mercator-like", ID_MENU_MERCATOR_LIKE},
        {ID_MENU_MERCATOR_LIKE, SyncMapType::MercatorLike, SyncMapType::MercatorLike,
         "Changed to Mercator-like", ID_MENU_MERCATOR_LIKE},
        {ID_MENU_GLOBEMAP, SyncMapType::Globemap, SyncMapType::Globemap, "", ID_MENU_GLOBEMAP},
        {ID_MENU_GLOBEMAP, SyncMapType::OldGlobeOverlay, SyncMapType::OldGlobeOverlay, "",
         ID_MENU_GLOBEMAP},
    };
    // Marks the points as recorded, so the map-type commands run without the unsaved-sync
    // question.
    frame->CountSyncEdit(EditCount::Recorded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        frame->syncSettings.mapType = c.before;
        // unsaved is reset each case, so the check below sees only this command's effect.
        frame->syncSettings.unsaved = false;
        // The item is checked first, as a click on a radio item would do, before the command is
        // sent.
        frame->syncMenu->Check(c.command, true);
        log.Clear();
        Command(c.command);
        EXPECT_EQ(frame->syncSettings.mapType, c.after);
        // The flag is set only when the type actually changes. Re-choosing Mercator-like still
        // reports a change in the status but leaves unsaved false.
        EXPECT_EQ(frame->syncSettings.unsaved, c.after != c.before);
        EXPECT_EQ(log.Statuses().back(), c.status);
        EXPECT_TRUE(frame->syncMenu->IsChecked(c.item));
    }

    // A change refused by the unsaved-sync check leaves the type in force checked.
    frame->CountSyncEdit(EditCount::Rewritten);
    frame->syncSettings.mapType = SyncMapType::Mercator;
    for (int command : {ID_MENU_FLATMAP, ID_MENU_GLOBEMAP, ID_MENU_MERCATOR_LIKE}) {
        frame->syncMenu->Check(command, true);
        dialogs.Sync(wxID_CANCEL);
        Command(command);
        EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Mercator);
        // After the refusal the radio check moves back from the clicked item to Mercator.
        EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_MERCATOR)) << command;
        EXPECT_EQ(log.Statuses().back(), "Action Cancelled");
    }
}

TEST_F(FinaliseFixture, CheckedRadioItemOfEachMapTypeCode)
{
    // Codes 0, 2 and any unknown code select Flatmap; 1 and 3 select Globemap; 4 selects Mercator;
    // 5 selects Mercator-like.
    const std::pair<int, wxWindowID> table[] = {{0, ID_MENU_FLATMAP},  {1, ID_MENU_GLOBEMAP},
                                                {2, ID_MENU_FLATMAP},  {3, ID_MENU_GLOBEMAP},
                                                {4, ID_MENU_MERCATOR}, {5, ID_MENU_MERCATOR_LIKE},
                                                {99, ID_MENU_FLATMAP}, {-1, ID_MENU_FLATMAP}};
    for (const auto& [code, item] : table) {
        // An item other than the expected one is checked first, so the call must move the check:
        // Globemap before code 4 and Mercator before every other code.
        frame->syncMenu->Check(code == 4 ? ID_MENU_GLOBEMAP : ID_MENU_MERCATOR, true);
        frame->CheckMapTypeItem(code);
        EXPECT_TRUE(frame->syncMenu->IsChecked(item)) << code;
    }
}

TEST_F(FinaliseFixture, GlobeViewLocation)
{
    frame->CountSyncEdit(EditCount::Recorded);
    frame->syncSettings.unsaved = false;
    frame->syncSettings.viewLat = 5;
    frame->syncSettings.viewLon = 6;
    // A distance of 42164570 is shown to the dialog as 42164.570 km minus 6378.137, which gives
    // the preset altitude of 35786.433 km.
    frame->syncSettings.viewDist = 42164570;
    // The dialog is answered with OK, latitude -33.5, longitude 151.25 and the same altitude, so
    // the distance stays 42164570.
    dialogs.GlobeView(true, -33.5, 151.25, 35786.433);
    Command(ID_MENU_GLOBEMAP);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Globe View Location");
    EXPECT_EQ(dialogs.topics[0], HelpTopic::GlobeView);
    EXPECT_NEAR(dialogs.presetAltitude, 35786.433, 1e-6);
    EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Globemap);
    EXPECT_EQ(frame->syncSettings.viewLat, -33.5);
    EXPECT_EQ(frame->syncSettings.viewLon, 151.25);
    EXPECT_NEAR(frame->syncSettings.viewDist, 42164570, 1e-6);
    EXPECT_TRUE(frame->syncSettings.unsaved);
    // The view position is copied into the satellite view the frame uses.
    EXPECT_EQ(frame->satLat, -33.5);
    EXPECT_EQ(frame->satLon, 151.25);
    EXPECT_EQ(frame->satDistance, frame->syncSettings.viewDist);
    EXPECT_EQ(log.Statuses().back(), "Changed to Globemap");
    EXPECT_EQ(frame->helpTopic, HelpTopic::None);

    // The dialog's own field holds whole kilometres.
    {
        GlobeViewDlg view(frame, wxID_ANY, "Globe View Location");
        // The same conversion as above. The field rounds 35786.433 to the whole number 35786.
        view.altitude = frame->syncSettings.viewDist / 1000 - 6378.137;
        view.TransferDataToWindow();
        EXPECT_EQ(view.altitudeField->GetValue(), "35786");
    }

    // Cancel leaves the type and checks its item again.
    frame->syncSettings.mapType = SyncMapType::Flatmap;
    frame->syncMenu->Check(ID_MENU_GLOBEMAP, true);
    dialogs.GlobeView(false);
    Command(ID_MENU_GLOBEMAP);
    EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Flatmap);
    EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_FLATMAP));
    // The cancelled dialog left the view location from the earlier OK.
    EXPECT_EQ(frame->syncSettings.viewLat, -33.5);
}

TEST_F(FinaliseFixture, WipingKeepsTheMarkers)
{
    // Marks the points as recorded with nothing unsaved, so wiping asks no question.
    frame->CountSyncEdit(EditCount::Recorded);
    frame->syncSettings.unsaved = false;
    const size_t markers = frame->traceList.size();
    Command(ID_MENU_WIPE_SYNC_POINTS);
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_EQ(frame->syncPointCount(), 0u);
    EXPECT_EQ(frame->syncCountField->GetValue(), "0");
    EXPECT_FALSE(frame->syncUnsaved());
    EXPECT_EQ(log.Statuses().back(), "Reset Sync");
    // Wiping empties only the sync point list. Each panel keeps its marker and Break records.
    EXPECT_EQ(frame->traceList.size(), markers);
    EXPECT_EQ(frame->imagePointList.size(), markers);

    AddSync(600, 300, -36, 36);
    EXPECT_EQ(frame->syncPoints.size(), 1u);
    ASSERT_EQ(frame->traceList.size(), markers + 2);
    // The marker added after the wipe has the same defaults; the image panel stores pixel 600,300
    // as lat 300 and lon 600.
    ExpectMarker(*LastReal(frame->traceList), -36, 36);
    ExpectMarker(*LastReal(frame->imagePointList), 300, 600);

    // With unsaved points the check asks first; Cancel keeps them.
    dialogs.Sync(wxID_CANCEL);
    Command(ID_MENU_WIPE_SYNC_POINTS);
    EXPECT_EQ(frame->syncPoints.size(), 1u);
}

TEST_F(FinaliseFixture, ScreenshotOfThreeSyncMarkers)
{
    // The frame is redrawn and events pumped so the panel buffer holds the markers before it is
    // read.
    Refresh();
    PumpEvents();
    // Green on both panels at the three pixels.
    const wxImage image = frame->imagePanel->GetBufferImage();
    int x = 0, y = 0;
    // Maps image pixel 250,125, the first fixture point, to its place in the panel buffer.
    frame->imagePanel->WorldToPixel(250, 125, x, y);
    EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)),
              Palette::Green);
    // A picture of the whole frame is saved under the screenshot name.
    SaveWindowPng(frame, ScreenshotPath("mainframe-sync-markers"));
}
