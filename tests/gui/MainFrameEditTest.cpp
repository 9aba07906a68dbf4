// The point editing commands of the main window: close polygon, label last
// point, new map point, trace colour, waypoint labels and AMG point, with
// their dialogs answered in place and the trace and image lists read back.
#include "MainFrameSyncSupport.h"

#include "AMGEntryDlg.h"
#include "LabelDlg.h"
#include "ModalDriveSupport.h"

#include <wx/colordlg.h>
#include <wx/stattext.h>

namespace {

// Filled by AnswerLabel from the dialog before any answer is written, so it holds what the command
// gave the dialog; topic is the frame's help topic while the dialog is open, and stays -1 when
// nothing was recorded.
struct LabelSeen
{
    wxString title, label;
    double lat = 0, lon = 0;
    bool isMarker = false, syncPointMode = false, labelLastMode = false;
    wxString locationListPath;
    int topic = -1;
};

// Answers a LabelDlg: OK with a label, a point type and optionally a
// position and folder, or Cancel; records what the dialog was given.
struct LabelAnswer
{
    // Any id other than wxID_OK is returned at once, and no field below is written to the dialog.
    int id = wxID_OK;
    wxString label;
    bool isMarker = true;
    // Only when true are lat and lon written to the dialog; otherwise the dialog keeps the
    // position the command gave it.
    bool movePosition = false;
    double lat = 0, lon = 0;
    // Empty leaves the dialog's locationListPath as the command set it.
    wxString folder;
};

// OK with a label and a point type; the dialog's position and folder stay as the command set them.
LabelAnswer Ok(const wxString& label, bool isMarker)
{
    LabelAnswer a;
    a.label = label;
    a.isMarker = isMarker;
    return a;
}

// Cancel; the label and type of the returned answer are never read.
LabelAnswer Cancelled()
{
    LabelAnswer a;
    a.id = wxID_CANCEL;
    return a;
}

// OK with a position and a location-list folder picked in the dialog.
LabelAnswer Picked(const wxString& label, bool isMarker, double lat, double lon,
                   const wxString& folder)
{
    // Built on Ok, so the label and type are set the same way, then the move flag, position and
    // folder are added.
    LabelAnswer a = Ok(label, isMarker);
    a.movePosition = true;
    a.lat = lat;
    a.lon = lon;
    a.folder = folder;
    return a;
}

// Returns a modal driver for the next LabelDlg: it records the dialog's fields into seen (if not
// null), then writes the answer and returns its id as the dialog's result.
DriveModal<LabelDlg> AnswerLabel(MainFrame* frame, const LabelAnswer& answer, LabelSeen* seen)
{
    return DriveModal<LabelDlg>([=](LabelDlg* dialog) {
        // Read before any write, so a second call on the same seen shows the state the point has
        // at that time.
        if (seen) {
            seen->title = dialog->GetTitle();
            seen->label = dialog->label;
            seen->lat = dialog->latitude;
            seen->lon = dialog->longitude;
            seen->isMarker = dialog->isMarker;
            seen->syncPointMode = dialog->syncPointMode;
            seen->labelLastMode = dialog->labelLastMode;
            seen->locationListPath = dialog->locationListPath;
            // Read while the dialog is up; the tests compare it with HelpTopic::None after the
            // command to check it is reset.
            seen->topic = frame->helpTopic;
        }
        // Cancel leaves the dialog untouched, so the command sees exactly what it put in.
        if (answer.id != wxID_OK)
            return answer.id;
        dialog->label = answer.label;
        dialog->isMarker = answer.isMarker;
        if (answer.movePosition) {
            dialog->latitude = answer.lat;
            dialog->longitude = answer.lon;
        }
        if (!answer.folder.empty())
            dialog->locationListPath = answer.folder;
        return answer.id;
    });
}

// GTK's colour dialog takes its answer from the chooser widget at OK.
struct ColourDialogAccess : wxColourDialog
{
    using wxColourDialog::ColourDataToDialog;
};

// Only used to make redoList non-empty; the tests then check whether a command emptied it.
const MapPoint Filler(5, 5, NoAltitude, MapPointType::Vertex, "redo", *wxBLACK);

} // namespace

// SyncFixture with a status recorder; a test calls log.Clear() before a command, and Statuses then
// holds the status texts set since, which the tests expect to start with an empty text.
struct PointEditTest : SyncFixture
{
    ScopedLogRecorder log;

    std::vector<wxString> Statuses() const { return log.Statuses(); }

    // Something to undo-redo, so that a command can be seen to empty it.
    void FillRedo() { frame->redoList.push_back(Filler); }

    // A mode, or Trace mode with the synced fixture picture.
    void EnterMode(int mode, bool synced)
    {
        // The mode argument is not used here; StartSyncedTrace enters Trace mode with the fixture
        // picture synced.
        if (synced) {
            StartSyncedTrace();
        } else {
            frame->DoModeChange(mode);
            // Lets the events queued by the mode change run before the test goes on.
            PumpEvents();
        }
    }

    // A contour altitude that a new map point must not take, and something to redo.
    void ContourAndRedo()
    {
        // ChangeValue sends no text event, so contourValue is set by hand to match the field.
        frame->contourField->ChangeValue("250");
        frame->contourValue = 250;
        FillRedo();
    }

    // Empties the lists for the next case of a table, with nothing left to save.
    void NextCase()
    {
        // Redo list first, then the trace data, then the edits are marked as recorded so the next
        // case starts with nothing to save.
        frame->redoList.Clear();
        frame->ClearTraceData();
        frame->CountTraceEdit(EditCount::Recorded);
    }

    // Trace points at pixels of the synced fixture picture, as presses do.
    void TracePixels(std::initializer_list<wxPoint> pixels)
    {
        // Each pixel is set as the current pixel and added with an empty label, one point per
        // pixel.
        for (const wxPoint& p : pixels) {
            frame->currentX = p.x;
            frame->currentY = p.y;
            frame->AddPointAtPixel(wxEmptyString);
        }
    }

    // Points at positions on the world map.
    void TraceMap(std::initializer_list<MapXY> positions)
    {
        // PressMap takes y first, so {-90, 45} presses at y 45, x -90.
        for (const MapXY& p : positions)
            PressMap(p.y, p.x);
    }

    // The world map's buffer as it is drawn now.
    wxImage MapBuffer()
    {
        // Drawn first so the buffer shows the current lists and settings.
        frame->DrawPanels();
        return frame->mapPanel->GetBufferImage();
    }
};

TEST_F(PointEditTest, ClosePolygonAddsTheFirstPositionWithItsAltitude)
{
    // The closing point's altitude comes from the contour field's text: 250 gives 250, "  12.5 m"
    // gives 12.5, an empty field gives NoAltitude and "high" gives 0; in map-only mode the field
    // is not used and the altitude is NoAltitude.
    const struct
    {
        int mode;
        const char* contour;
        double alt;
    } cases[] = {
        {TraceMode, "250", 250},     {TraceMode, "  12.5 m", 12.5}, {TraceMode, "", NoAltitude},
        {TraceMode, "high", 0},      {MapOnlyMode, "250", NoAltitude},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " \"" + c.contour + "\"");
        // Three vertices either way: three pixels of the synced picture, or three presses on the
        // world map.
        if (c.mode == TraceMode) {
            StartSyncedTrace();
            TracePixels({{250, 125}, {400, 125}, {400, 300}});
        } else {
            frame->DoModeChange(MapOnlyMode);
            TraceMap({{-90, 45}, {-36, 45}, {-36, -18}});
        }
        // Taken before the close, for comparison with the closing point.
        const MapPoint first = frame->traceList.front();
        frame->contourField->ChangeValue(c.contour);
        FillRedo();
        log.Clear();
        Command(ID_TOOL_POLYGON);
        // One letter per record: the three traced vertices, the closing vertex with the first
        // position, then a break.
        EXPECT_EQ(Types(frame->traceList), "VVVVB");
        const MapPoint closing = *std::next(frame->traceList.begin(), 3);
        EXPECT_EQ(closing.lat, first.lat);
        EXPECT_EQ(closing.lon, first.lon);
        EXPECT_EQ(closing.alt, c.alt);
        EXPECT_EQ(closing.label, "");
        EXPECT_EQ(closing.colour, frame->traceColour);
        if (c.mode == TraceMode) {
            // The closing vertex has its twin at the first pixel, then the break.
            EXPECT_EQ(Types(frame->imagePointList), "VVVVB");
            const MapPoint twin = *std::next(frame->imagePointList.begin(), 3);
            // Image records keep pixel x in lon and pixel y in lat, so the twin lies at the first
            // traced pixel, 250 by 125.
            EXPECT_EQ(wxPoint(twin.lon, twin.lat), wxPoint(250, 125));
        } else {
            EXPECT_TRUE(frame->imagePointList.empty());
        }
        // The close ends the line: the next point starts a new line and the line count is back to
        // 0.
        EXPECT_TRUE(frame->newLine);
        EXPECT_EQ(frame->linePointCount, 0);
        EXPECT_TRUE(frame->redoList.empty());
        // The position moves to the first point; the field's text is compared to 1e-5 since it is
        // formatted from the number.
        EXPECT_EQ(frame->currentLat, first.lat);
        EXPECT_NEAR(std::stod(frame->latField->GetValue().ToStdString()), first.lat, 1e-5);
        EXPECT_EQ(Statuses(), (std::vector<wxString>{"", "Closed Polygon"}));
        // The next point starts a line of its own.
        PressMap(10, 10);
        EXPECT_EQ(Types(frame->traceList), "VVVVBV");
        EXPECT_EQ(frame->linePointCount, 1);
        NextCase();
    }
}

TEST_F(PointEditTest, ClosePolygonOnOnePointAndWhenThereIsNoLine)
{
    // A line of one point closes onto itself: the closing vertex copies the only position, then a
    // break.
    frame->DoModeChange(MapOnlyMode);
    PressMap(-20, 30);
    Command(ID_MENU_CLOSE_POLYGON);
    ASSERT_EQ(Types(frame->traceList), "VVB");
    EXPECT_EQ(frame->traceList.front().lat, std::next(frame->traceList.begin())->lat);
    EXPECT_EQ(frame->traceList.front().lon, std::next(frame->traceList.begin())->lon);

    // Right after the close, after "End Current Line" and in Sync mode: nothing.
    const auto unchanged = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<MapPoint> before = Records(frame->traceList);
        log.Clear();
        Command(ID_MENU_TOOLS_POLYGON);
        ExpectSameLists(before, frame->traceList);
        EXPECT_EQ(Statuses(), std::vector<wxString>{""});
    };
    // The last record is now a break, so there is no line to close.
    unchanged("just closed");
    PressMap(-20, 60);
    PressMap(-30, 60);
    // A two-point line, then ended, so again no line is in progress.
    Command(ID_MENU_END_LINE);
    unchanged("line ended");
    frame->CountTraceEdit(EditCount::Recorded);
    frame->DoModeChange(SyncMode);
    PumpEvents();
    // Hand-built state that looks like an open line, with newLine false and a line start set, so
    // only Sync mode keeps the command from acting.
    frame->traceList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", *wxGREEN));
    frame->newLine = false;
    frame->lineStartLat = 1;
    unchanged("sync mode");
}

TEST_F(PointEditTest, LabelLastPointKeepsPositionAltitudeAndLineCount)
{
    // The third point keeps the three-point commands, the second point leaves them off.
    for (const int points : {3, 2}) {
        SCOPED_TRACE(points);
        StartSyncedTrace();
        frame->contourField->ChangeValue("40");
        TracePixels({{250, 125}, {400, 125}, {400, 300}});
        // Undo removes the third traced point, leaving two.
        if (points == 2)
            Command(wxID_UNDO);
        ASSERT_EQ(frame->linePointCount, points);
        const MapPoint last = frame->traceList.back();
        const MapPoint twin = frame->imagePointList.back();
        // Changed after tracing, so the relabelled point shows whether it takes the current trace
        // colour.
        frame->traceColour = *wxBLUE; // the point was traced in red
        FillRedo();
        log.Clear();
        LabelSeen seen;
        // wxTEST_DIALOG runs the command and expects this LabelDlg to be shown and answered.
        wxTEST_DIALOG(Command(ID_TOOL_LABELPREV),
                      AnswerLabel(frame, Ok("Peak", true), &seen));
        // The dialog opens in label-last mode at the last point's position, with an empty label,
        // vertex type and its own help topic.
        EXPECT_TRUE(seen.labelLastMode);
        EXPECT_FALSE(seen.syncPointMode);
        EXPECT_EQ(seen.lat, last.lat);
        EXPECT_EQ(seen.lon, last.lon);
        EXPECT_EQ(seen.label, "");
        EXPECT_FALSE(seen.isMarker);
        EXPECT_EQ(seen.topic, HelpTopic::LabelLastPoint);
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);

        // Relabelling replaces the last point and its twin in place; neither list grows.
        ASSERT_EQ(frame->traceList.size(), size_t(points));
        ASSERT_EQ(frame->imagePointList.size(), size_t(points));
        const MapPoint& point = frame->traceList.back();
        EXPECT_EQ(point.lat, last.lat);
        EXPECT_EQ(point.lon, last.lon);
        // The altitude the point took from the contour field when it was traced is kept.
        EXPECT_EQ(point.alt, 40);
        EXPECT_EQ(point.type, MapPointType::Marked);
        EXPECT_EQ(point.label, "Peak");
        EXPECT_EQ(point.colour, *wxBLUE);
        EXPECT_EQ(point.altMode, AltitudeMode::Absolute);
        const MapPoint& pixel = frame->imagePointList.back();
        EXPECT_EQ(pixel.label, "Peak");
        EXPECT_EQ(pixel.type, MapPointType::Marked);
        EXPECT_EQ(wxPoint(pixel.lon, pixel.lat), wxPoint(twin.lon, twin.lat));
        // The line is not ended and its count is unchanged.
        EXPECT_EQ(frame->linePointCount, points);
        EXPECT_FALSE(frame->newLine);
        EXPECT_TRUE(frame->redoList.empty());
        EXPECT_EQ(Statuses(), (std::vector<wxString>{"", "Added Label"}));
        EXPECT_EQ(MenuEnabled(ID_MENU_THREE_POINT_CIRCLE), points == 3);
        EXPECT_EQ(MenuEnabled(ID_MENU_THREE_POINT_ARC), points == 3);

        // The dialog shows the label and type the point has now; Cancel keeps it.
        const std::vector<MapPoint> trace = Records(frame->traceList);
        wxTEST_DIALOG(Command(ID_MENU_LABEL_LAST), AnswerLabel(frame, Cancelled(), &seen));
        EXPECT_EQ(seen.label, "Peak");
        EXPECT_TRUE(seen.isMarker);
        ExpectSameLists(trace, frame->traceList);
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);
        NextCase();
    }
}

TEST_F(PointEditTest, LabelLastPointReplacesOnlyItsOwnTwin)
{
    // The last image record is not the point's twin, so it stays; the
    // relabelled point gets a twin as a new point would.
    const struct
    {
        const char* name;
        double lat, lon;
        bool synced;      // the sync was in force when the point was added
        const char* before, *after; // image record types
    } cases[] = {
        {"pixel off the picture", 80, -179.99, true, "VB", "VB"},
        {"added without a sync", 10, 20, false, "V", "VV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartSyncedTrace();
        TracePixels({{250, 125}});
        frame->currentLat = c.lat;
        frame->currentLon = c.lon;
        frame->contourValue = NoAltitude;
        // Sync is set per case only while the point is added, then restored, so the relabel always
        // runs with the sync in force.
        frame->syncSettings.valid = c.synced;
        frame->AddMapPoint(wxEmptyString, MapPointType::Vertex);
        frame->syncSettings.valid = true;
        ASSERT_EQ(Types(frame->imagePointList), c.before);
        // The traced pixel's twin must come through the relabel untouched.
        const MapPoint firstTwin = frame->imagePointList.front();
        wxTEST_DIALOG(Command(ID_MENU_LABEL_LAST), AnswerLabel(frame, Ok("Edge", false), nullptr));
        EXPECT_EQ(Types(frame->traceList), "VV");
        EXPECT_EQ(frame->traceList.back().label, "Edge");
        EXPECT_EQ(frame->traceList.back().lon, c.lon);
        EXPECT_EQ(Types(frame->imagePointList), c.after);
        EXPECT_TRUE(SameRecord(frame->imagePointList.front(), firstTwin));
        if (std::string(c.after) == "VV") {
            // The new twin lies at the pixel the sync maps the point's position to.
            const wxPoint pixel = frame->syncSettings.LatLongToImage(c.lat, c.lon);
            EXPECT_EQ(wxPoint(frame->imagePointList.back().lon, frame->imagePointList.back().lat),
                      pixel);
            EXPECT_EQ(frame->imagePointList.back().label, "Edge");
        }
        NextCase();
    }
}

TEST_F(PointEditTest, LabelLastPointOnlyOnAPointOfALineInProgress)
{
    // No dialog answer is set up here; the command must neither show a dialog, change the list nor
    // set a status.
    const auto noDialog = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<MapPoint> before = Records(frame->traceList);
        log.Clear();
        Command(ID_MENU_LABEL_LAST); // a dialog would fail the test
        ExpectSameLists(before, frame->traceList);
        EXPECT_EQ(Statuses(), std::vector<wxString>{""});
    };
    frame->DoModeChange(MapOnlyMode);
    noDialog("empty list");
    PressMap(10, 20);
    Command(ID_MENU_END_LINE);
    noDialog("line ended");
    // Leaves the line marked open while its last record is a break.
    frame->newLine = false; // as if the break were the line's last record
    noDialog("last record a break");
    frame->CountTraceEdit(EditCount::Recorded);
    frame->DoModeChange(SyncMode);
    PumpEvents();
    // Hand-built state that looks like an open line in Sync mode.
    frame->traceList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "", *wxGREEN));
    frame->newLine = false;
    noDialog("sync mode");
}

TEST_F(PointEditTest, NewMapPointInEachMode)
{
    // afterPoint presses at 0,0 first, so a waypoint joins that line and the line count becomes 2;
    // in Sync mode no point is added.
    const struct
    {
        const char* name;
        int mode;
        bool synced, isMarker, afterPoint;
        const char* trace;   // record types of the trace list afterwards
        const char* image;   // and of the image-point list
    } cases[] = {
        {"map-only marker", MapOnlyMode, false, true, false, "M", ""},
        {"map-only waypoint joins the line", MapOnlyMode, false, false, true, "VV", ""},
        {"trace, no sync", TraceMode, false, false, false, "V", ""},
        {"trace, synced", TraceMode, true, true, true, "VM", "VM"},
        {"sync: only the position moves", SyncMode, false, true, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterMode(c.mode, c.synced);
        if (c.afterPoint)
            PressMap(0, 0);
        // The dialog is given lastPath as its folder; the folder picked in the dialog then becomes
        // lastPath.
        frame->lastPath = folder.path();
        // The contour altitude must not reach the new point, and the redo list shows whether
        // anything was edited.
        ContourAndRedo();
        // The dialog must open at the typed position, -12.5 by 130.25, not at the earlier one.
        Type(-12.5, 130.25); // typed, not yet taken: the command takes the fields first
        log.Clear();
        LabelSeen seen;
        const wxString picked = folder.Path("lists");
        // The answer moves the position to -12.4634 by 130.8456 and picks the lists folder.
        wxTEST_DIALOG(Command(ID_TOOL_LABEL),
                      AnswerLabel(frame, Picked("Darwin", c.isMarker, -12.4634, 130.8456, picked),
                                  &seen));
        EXPECT_EQ(seen.title, "New Map Point");
        EXPECT_EQ(seen.lat, -12.5);
        EXPECT_EQ(seen.lon, 130.25);
        EXPECT_EQ(seen.locationListPath, folder.path());
        EXPECT_EQ(seen.syncPointMode, c.mode == SyncMode);
        EXPECT_FALSE(seen.labelLastMode);
        EXPECT_EQ(seen.topic, c.mode == SyncMode ? HelpTopic::SyncPoint : HelpTopic::NewMapPoint);
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);

        EXPECT_EQ(Types(frame->traceList), c.trace);
        EXPECT_EQ(Types(frame->imagePointList), c.image);
        EXPECT_EQ(frame->currentLat, -12.4634);
        EXPECT_EQ(frame->currentLon, 130.8456);
        // The field shows the position moved in the dialog, at the precision it was given.
        EXPECT_EQ(frame->latField->GetValue().ToStdString(), "-12.4634");
        EXPECT_EQ(frame->lastPath, picked);
        EXPECT_EQ(Statuses(), (std::vector<wxString>{"", "New Map Point"}));
        if (c.mode == SyncMode) {
            // Sync mode only moves the position, so the redo list stays as it was.
            EXPECT_FALSE(frame->redoList.empty()) << "nothing was edited";
        } else {
            const MapPoint& point = frame->traceList.back();
            EXPECT_EQ(point.lat, -12.4634);
            EXPECT_EQ(point.lon, 130.8456);
            EXPECT_EQ(point.alt, NoAltitude) << "a new map point has no altitude";
            EXPECT_EQ(point.type, c.isMarker ? MapPointType::Marked : MapPointType::Vertex);
            EXPECT_EQ(point.label, "Darwin");
            EXPECT_EQ(frame->linePointCount, c.afterPoint ? 2 : 1);
            EXPECT_TRUE(frame->redoList.empty());
            if (c.synced) {
                const wxPoint pixel = frame->syncSettings.LatLongToImage(-12.4634, 130.8456);
                const MapPoint& twin = frame->imagePointList.back();
                EXPECT_EQ(wxPoint(twin.lon, twin.lat), pixel);
                EXPECT_EQ(twin.label, "Darwin");
            }
        }
        NextCase();
    }
}

TEST_F(PointEditTest, CancelledNewMapPointStillShowsThePosition)
{
    // Cancel still takes the typed position into the current position and fields, but adds no
    // point and sets no status.
    frame->DoModeChange(MapOnlyMode);
    Type(33, -70);
    log.Clear();
    wxTEST_DIALOG(Command(ID_MENU_NEW_MAP_POINT),
                  AnswerLabel(frame, Cancelled(), nullptr));
    EXPECT_TRUE(frame->traceList.empty());
    EXPECT_EQ(frame->currentLat, 33);
    EXPECT_EQ(frame->lonField->GetValue().ToStdString(), "-70");
    EXPECT_EQ(frame->helpTopic, HelpTopic::None);
    EXPECT_EQ(Statuses(), std::vector<wxString>{""});
}

TEST_F(PointEditTest, TraceColourAppliesToLaterPointsAndLoads)
{
    frame->DoModeChange(MapOnlyMode);
    PressMap(10, 10);
    log.Clear();
    const wxColour chosen(0, 128, 255);
    wxColour preset;
    bool full = false;
    // The id is captured by value, so each driver returns its own answer; the colour the frame put
    // in the dialog and its full-chooser flag are recorded.
    const auto answer = [&](int id) {
        return DriveModal<wxColourDialog>([&, id](wxColourDialog* dialog) {
            preset = dialog->GetColourData().GetColour();
            full = dialog->GetColourData().GetChooseFull();
            // GTK reads the answer back from its chooser widget.
            dialog->GetColourData().SetColour(chosen);
            (dialog->*(&ColourDialogAccess::ColourDataToDialog))();
            return id;
        });
    };
    // Cancel changes nothing.
    wxTEST_DIALOG(Command(ID_TOOL_COLOUR), answer(wxID_CANCEL));
    // Red is the starting trace colour.
    EXPECT_EQ(frame->traceColour, wxColour(255, 0, 0));
    EXPECT_EQ(Statuses(), std::vector<wxString>{""});

    log.Clear();
    wxTEST_DIALOG(Command(ID_MENU_TRACE_COLOUR), answer(wxID_OK));
    EXPECT_EQ(preset, wxColour(255, 0, 0));
    // The dialog opens with the full colour chooser.
    EXPECT_TRUE(full);
    EXPECT_EQ(frame->traceColour, chosen);
    EXPECT_EQ(frame->colourSwatch->GetBackgroundColour(), chosen);
    // The list's default colour changes too, which is what loaded points without a colour of their
    // own take.
    EXPECT_EQ(frame->traceList.defaultColour, chosen);
    EXPECT_EQ(Statuses(), (std::vector<wxString>{"", "Changed Colour"}));
    EXPECT_EQ(frame->traceList.front().colour, wxColour(255, 0, 0)) << "drawn points keep theirs";
    PressMap(20, 20);
    EXPECT_EQ(frame->traceList.back().colour, chosen);

    // A list without colours of its own, appended, takes the trace colour.
    const wxString file = folder.Path("plain.pointry");
    // Lines of latitude, longitude and label only, with no colour field.
    ASSERT_TRUE(WriteFileBytes(file, "-30,150,Sydney\n-31,116,Perth\n"));
    SyncDialogs dialogs;
    // Yes answers the load question with Append; the file chooser then picks the written file.
    dialogs.Box(wxID_YES); // Append
    ScopedFileChooserAnswers chooser;
    chooser.Choose(file);
    Command(ID_MENU_LOAD_POINTS);
    // The two drawn vertices, a break, the two loaded markers and a break.
    ASSERT_EQ(Types(frame->traceList), "VVBMMB");
    EXPECT_EQ(std::next(frame->traceList.begin(), 3)->colour, chosen);
    EXPECT_EQ(std::next(frame->traceList.begin(), 4)->colour, chosen);
    EXPECT_EQ(frame->traceList.front().colour, wxColour(255, 0, 0));
}

TEST_F(PointEditTest, WaypointLabelsSwapWithCircleLabels)
{
    frame->DoModeChange(MapOnlyMode);
    // A waypoint (labelled vertex) on its own, and a circle labelled on the ring.
    wxTEST_DIALOG(Command(ID_MENU_NEW_MAP_POINT),
                  AnswerLabel(frame, Picked("Waypoint", false, -20, -60, folder.path()), nullptr));
    frame->traceList.AddBreak();
    frame->traceList.AddCircle(30, 60, 1500, *wxRED, "Ring", NoAltitude, AltitudeMode::Absolute);
    frame->newLine = true;
    // Record 5 is read as a point of the ring; its pixel is where the ring label's ink is looked
    // for.
    const MapPoint ringStart = *std::next(frame->traceList.begin(), 5);
    int wx = 0, wy = 0, cx = 0, cy = 0;
    // WorldToPixel takes longitude first, so -60, -20 is the waypoint.
    frame->mapPanel->WorldToPixel(-60, -20, wx, wy);
    frame->mapPanel->WorldToPixel(ringStart.lon, ringStart.lat, cx, cy);
    // The ink of each label lies right of its point, within a few text heights.
    const auto inkNear = [](const wxImage& a, const wxImage& b, int px, int py) {
        // Counts differing pixels in a 59 by 31 box starting two pixels right of the point and 15
        // above it.
        return PixelsDiffering(a, b, wxRect(px + 2, py - 15, 59, 31)).size();
    };
    // Keeps the position marker's drawing out of both boxes.
    frame->currentLat = frame->currentLon = 0; // the position marker away from both
    const wxImage labelsOff = MapBuffer();
    // The command takes the item's check state, so the item is checked first, as a click would.
    frame->editMenu->Check(ID_MENU_WAYPOINT_LABELS, true);
    log.Clear();
    Command(ID_MENU_WAYPOINT_LABELS);
    EXPECT_TRUE(frame->waypointLabels);
    EXPECT_EQ(Statuses(), std::vector<wxString>{""});
    const wxImage labelsOn = MapBuffer();
    // The same list without any labels.
    for (MapPoint& p : frame->traceList)
        p.label.clear();
    const wxImage bare = MapBuffer();
    // The settings swap: waypoint labels only while on, ring labels only while off.
    EXPECT_EQ(inkNear(labelsOff, bare, wx, wy), 0u) << "waypoint label hidden while off";
    EXPECT_GT(inkNear(labelsOn, bare, wx, wy), 10u) << "waypoint label shown while on";
    EXPECT_GT(inkNear(labelsOff, bare, cx, cy), 10u) << "ring label shown while off";
    EXPECT_EQ(inkNear(labelsOn, bare, cx, cy), 0u) << "ring label hidden while on";

    frame->editMenu->Check(ID_MENU_WAYPOINT_LABELS, false);
    Command(ID_MENU_WAYPOINT_LABELS);
    EXPECT_FALSE(frame->waypointLabels);
}

TEST_F(PointEditTest, AMGPointInEachModeLeavesTheStatusText)
{
    const struct
    {
        const char* name;
        int mode;
        bool synced;
        const char* trace;
        const char* image;
    } cases[] = {
        {"map-only", MapOnlyMode, false, "V", ""},
        {"trace, synced", TraceMode, true, "V", "V"},
        {"sync: only the position moves", SyncMode, false, "", ""},
    };
    // Written into the dialog as if it had computed them from AMG coordinates.
    const double lat = -33.8568, lon = 151.2153; // what the dialog computed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterMode(c.mode, c.synced);
        ContourAndRedo();
        // A status set before the command; an empty Statuses afterwards shows the command set
        // none.
        wxLogStatus("before");
        log.Clear();
        int topic = -1;
        wxString title;
        wxTEST_DIALOG(Command(ID_MENU_AMG_POINT),
                      DriveModal<AMGEntryDlg>([&](AMGEntryDlg* dialog) {
                          topic = frame->helpTopic;
                          title = dialog->GetTitle();
                          EXPECT_TRUE(dialog->singlePoint);
                          // Result 1 marks the computed position as valid; the OK case below
                          // leaves it unset.
                          dialog->result = 1;
                          dialog->latitude = lat;
                          dialog->longitude = lon;
                          return int(wxID_OK);
                      }));
        EXPECT_EQ(title, "Enter AMG Coordinates");
        EXPECT_EQ(topic, HelpTopic::AMGEntry);
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);
        EXPECT_TRUE(Statuses().empty()) << "the status text is left alone";
        EXPECT_EQ(Types(frame->traceList), c.trace);
        EXPECT_EQ(Types(frame->imagePointList), c.image);
        EXPECT_EQ(frame->currentLat, lat);
        EXPECT_EQ(frame->lonField->GetValue().ToStdString(), "151.2153");
        if (c.mode != SyncMode) {
            const MapPoint& point = frame->traceList.back();
            EXPECT_EQ(point.lat, lat);
            EXPECT_EQ(point.lon, lon);
            // The contour altitude of 250 is not taken; the point gets no altitude and no label.
            EXPECT_EQ(point.alt, NoAltitude);
            EXPECT_EQ(point.label, "");
            EXPECT_TRUE(frame->redoList.empty());
        } else {
            // Sync mode only moves the position and edits nothing.
            EXPECT_FALSE(frame->redoList.empty());
        }
        NextCase();
    }

    // Cancel, and OK without a valid result: nothing.
    frame->DoModeChange(MapOnlyMode);
    PumpEvents();
    // OK without a valid result acts like Cancel: the 50 written into the dialog is not taken and
    // currentLat stays 1.
    for (const int id : {int(wxID_CANCEL), int(wxID_OK)}) {
        frame->currentLat = 1;
        wxTEST_DIALOG(Command(ID_MENU_AMG_POINT), DriveModal<AMGEntryDlg>([&](AMGEntryDlg* d) {
                          d->latitude = 50;
                          return id;
                      }));
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_EQ(frame->currentLat, 1);
    }
}
