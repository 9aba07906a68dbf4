// Three-point circles and arcs in the main window: the method choice, the
// image method on the synced fixture picture, the globe and the satellite,
// and the refusals that keep the three points.
#include "MainFrameTraceSupport.h"

#include "CWorld.h"
#include "ModalDriveSupport.h"
#include "GlobeViewDlg.h"
#include "NumericHelpers.h"
#include "RadioChoiceDlg.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Holds what the method dialog showed while it was open, so a test can check the texts after the
// dialog has closed; topic stays -1 when nothing was recorded.
struct Seen
{
    // The window title, and the label of the static box around the radio choices.
    wxString title, group;
    // The radio choices in the order the dialog offers them, which is the order the returned index
    // counts in.
    std::vector<wxString> choices;
    // The frame's help topic read while the dialog was open, not after it closed.
    int topic = -1;
};

// Chooses a method (or cancels with -1) and records the dialog's texts.
DriveModal<RadioChoiceDlg> ChooseMethod(MainFrame* frame, int selection, Seen* seen = nullptr)
{
    // The lambda runs while the dialog is modal, and its return value is the code the dialog ends
    // with; frame, selection and seen are captured by value, so the pointers must outlive the
    // command that opens the dialog.
    return DriveModal<RadioChoiceDlg>([=](RadioChoiceDlg* dialog) {
        if (seen) {
            seen->title = dialog->GetTitle();
            // The group label comes from the static box sizer that holds the radio box; if the
            // radio box sits in any other sizer, the cast gives null and the label is recorded as
            // empty.
            auto* group = dynamic_cast<wxStaticBoxSizer*>(dialog->radioBox->GetContainingSizer());
            seen->group = group ? group->GetStaticBox()->GetLabel() : wxString();
            for (unsigned i = 0; i < dialog->radioBox->GetCount(); ++i)
                seen->choices.push_back(dialog->radioBox->GetString(i));
            // helpTopic is read here because the frame sets it only while the dialog is open; the
            // tests later expect it to be back to None.
            seen->topic = frame->helpTopic;
        }
        // Each method dialog is expected to open with the first choice preselected.
        EXPECT_EQ(dialog->selection, 0);
        // A negative selection cancels and leaves the dialog's selection at 0, so the command sees
        // a cancel, not a choice.
        if (selection < 0)
            return int(wxID_CANCEL);
        // The index counts the choices as offered, so in Map-Only mode 0 picks the globe even
        // though the frame reports that choice as 1.
        dialog->selection = selection;
        return int(wxID_OK);
    });
}

// Drives the satellite viewpoint dialog, checking its title and help topic, entering latitude,
// longitude and an altitude in kilometres, and ending with answer (OK unless a test passes a
// cancel code).
DriveModal<GlobeViewDlg> Satellite(MainFrame* frame, double lat, double lon, double altitude,
                                   int answer = wxID_OK)
{
    return DriveModal<GlobeViewDlg>([=](GlobeViewDlg* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Satellite View Location");
        EXPECT_EQ(frame->helpTopic, HelpTopic::SatelliteView);
        dialog->latitude = lat;
        dialog->longitude = lon;
        dialog->altitude = altitude;
        return answer;
    });
}

} // namespace

// Each test gets a fresh frame from FrameFixture; the helpers below leave exactly three points in
// the open line, with the log emptied so only the command's own messages are checked.
struct ThreePointTest : FrameFixture
{
    // Records status texts and error messages so each test can compare them in order.
    ScopedLogRecorder log;

    // Traces three pixels on the synced fixture picture, the first labelled.
    void TracePixels(const MapXY (&pixels)[3])
    {
        // The picture must be synced before tracing, because each pixel press then also makes a
        // map record in traceList.
        StartSyncedTrace();
        // As a press on the panel at these pixels traces them.
        for (const MapXY& p : pixels) {
            // The current pixel is an int, so a fractional pixel would be truncated here; the
            // callers pass whole pixels.
            frame->currentX = int(p.x);
            frame->currentY = int(p.y);
            frame->AddPointAtPixel(wxEmptyString);
        }
        // The three presses must form one open line of three points, the precondition of both
        // three-point commands.
        ASSERT_EQ(frame->linePointCount, 3);
        ASSERT_EQ(frame->imagePointList.size(), 3u);
        auto it = frame->imagePointList.begin();
        for (const MapXY& p : pixels) {
            // Image records keep the pixel x in lon and the pixel y in lat.
            ASSERT_EQ(it->lon, p.x);
            ASSERT_EQ(it->lat, p.y);
            ++it;
        }
        // Labelling the oldest record in both lists lets the tests check that the curve keeps only
        // that one label.
        frame->traceList.front().label = "first";
        frame->imagePointList.front().label = "first";
        log.Clear();
    }

    // Three points on the world map (x longitude, y latitude).
    void TraceMap(const MapXY (&positions)[3])
    {
        // Positions go through the map path, so each record's altitude comes from contourValue,
        // here 120 for all three.
        for (const MapXY& p : positions) {
            frame->currentLat = p.y;
            frame->currentLon = p.x;
            frame->contourValue = 120;
            frame->AddMapPoint(wxEmptyString, MapPointType::Vertex);
        }
        ASSERT_EQ(frame->linePointCount, 3);
        log.Clear();
    }

    // Empty status texts (the status bar being cleared) are dropped, so a command that sets one
    // message yields exactly one entry.
    std::vector<wxString> Statuses() const
    {
        std::vector<wxString> out;
        for (const wxString& s : log.Statuses())
            if (!s.empty())
                out.push_back(s);
        return out;
    }
};

// The circle through the pixels has centre (100,100) and radius 50; vertex t lies at x = 100 + 50
// sin t, y = 100 - 50 cos t, so t = 0 is the top pixel, t = 90 is (150,100) and the curve runs
// clockwise on screen.
TEST_F(ThreePointTest, ImageArcRunsClockwiseThroughTheMiddlePoint)
{
    const struct
    {
        MapXY o, m, n;
        int first, last;
        bool oldestFirst;
    } cases[] = {
        {{100, 50}, {150, 100}, {100, 150}, 1, 180, true},
        {{100, 150}, {150, 100}, {100, 50}, 361, 540, false},
        {{100, 50}, {50, 100}, {100, 150}, 181, 360, false},
    };
    // The first case starts at the oldest point; the second traces the same three pixels newest
    // first, so the arc starts from the newest record; the third passes through the left point
    // (50,100), so the clockwise run goes from the bottom (t = 180) over the left to the top (t =
    // 360).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TracePixels({c.o, c.m, c.n});
        const std::vector<MapPoint> trace = Records(frame->traceList);
        const std::vector<MapPoint> image = Records(frame->imagePointList);
        log.Clear();
        // Choice 0 is the trace image method.
        wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, 0));
        // Start end, 180 vertices, other end, closing break, in both lists.
        ASSERT_EQ(frame->imagePointList.size(), 183u);
        ASSERT_EQ(frame->traceList.size(), 183u);
        // start and end are indexes into the three saved records: 0 and 2 when the oldest point is
        // the start, 2 and 0 otherwise.
        const size_t start = c.oldestFirst ? 0 : 2, end = 2 - start;
        EXPECT_TRUE(SameRecord(frame->imagePointList.front(), image[start]));
        EXPECT_TRUE(SameRecord(frame->traceList.front(), trace[start]));
        auto img = std::next(frame->imagePointList.begin());
        auto trc = std::next(frame->traceList.begin());
        // Each case checks last - first + 1 = 180 vertices; the second case uses 361 to 540 so its
        // trace label differs, and fmod brings them back to 1 to 180.
        for (int t = c.first; t <= c.last; ++t, ++img, ++trc) {
            const double radians = std::fmod(double(t), 360.0) * DEG_TO_RAD;
            EXPECT_NEAR(img->lon, 100 + 50 * std::sin(radians), 1e-9) << t;
            EXPECT_NEAR(img->lat, 100 - 50 * std::cos(radians), 1e-9) << t;
            double lat = 0, lon = 0;
            // Each trace vertex is the sync conversion of its truncated pixel; at t = 1 the image
            // x is 100 + 50 sin 1° ≈ 100.87, converted as pixel 100.
            frame->syncSettings.ImageToLatLong(
                wxPoint(int(std::trunc(img->lon)), int(std::trunc(img->lat))), lat, lon);
            EXPECT_EQ(trc->lat, lat);
            EXPECT_EQ(trc->lon, lon);
            EXPECT_EQ(trc->label, "");
            // Vertices take the altitude and colour of the oldest traced record, even when the arc
            // starts from the newest.
            EXPECT_EQ(trc->alt, trace[0].alt);
            EXPECT_EQ(trc->colour, trace[0].colour);
        }
        EXPECT_TRUE(SameRecord(*img, image[end]));
        EXPECT_TRUE(SameRecord(*trc, trace[end]));
        // The closing break ends the line in both lists, which is why newLine is set and the point
        // count drops to 0.
        EXPECT_EQ(frame->traceList.back().type, MapPointType::Break);
        EXPECT_EQ(frame->imagePointList.back().type, MapPointType::Break);
        EXPECT_TRUE(frame->newLine);
        EXPECT_EQ(frame->linePointCount, 0);
        EXPECT_EQ(Statuses(), std::vector<wxString>{"Three Point Arc done."});
        EXPECT_TRUE(log.Errors().empty());
        // Only the first case writes a screenshot.
        if (c.first == 1) {
            Refresh();
            SaveWindowPng(frame, ScreenshotPath("mainframe-three-point-arc"));
        }
        // Clearing between cases lets the next TracePixels start a new three-point line.
        frame->ClearTraceData();
    }
}

// The circle starts at the first traced pixel (100,50) as t = 0 and goes round through t = 360:
// 361 vertices plus a break gives 362 records.
TEST_F(ThreePointTest, ImageCircleHas361VerticesAndOnlyTheFirstLabel)
{
    TracePixels({{100, 50}, {150, 100}, {100, 150}});
    wxTEST_DIALOG(Command(ID_TOOL_TRICIRCLE), ChooseMethod(frame, 0));
    ASSERT_EQ(frame->imagePointList.size(), 362u);
    ASSERT_EQ(frame->traceList.size(), 362u);
    EXPECT_EQ(frame->imagePointList.front().label, "first");
    EXPECT_EQ(frame->traceList.front().label, "first");
    EXPECT_NEAR(frame->imagePointList.front().lon, 100, 1e-9);
    EXPECT_NEAR(frame->imagePointList.front().lat, 50, 1e-9);
    int labelled = 0;
    for (const MapPoint& p : frame->traceList)
        labelled += !p.label.empty();
    EXPECT_EQ(labelled, 1);
    // None of the three traced records remains: 150,100 is only a vertex.
    auto vertex90 = std::next(frame->imagePointList.begin(), 90);
    // Index 90 is t = 90, at x = 100 + 50 sin 90° = 150.
    EXPECT_NEAR(vertex90->lon, 150, 1e-9);
    EXPECT_EQ(Statuses(), std::vector<wxString>{"Three Point Circle done."});
}

// ChooseCircleMethod takes true for the arc and false for the circle, and returns the chosen index
// or -1 on cancel.
TEST_F(ThreePointTest, MethodDialogTextsAndMapOnlyRemapping)
{
    // Trace mode: three choices, numbered as offered.
    TracePixels({{100, 50}, {150, 100}, {100, 150}});
    Seen circle, arc;
    wxTEST_DIALOG(EXPECT_EQ(frame->ChooseCircleMethod(false), 2),
                  ChooseMethod(frame, 2, &circle));
    wxTEST_DIALOG(EXPECT_EQ(frame->ChooseCircleMethod(true), -1), ChooseMethod(frame, -1, &arc));
    // The help topic set for the dialogs is reset once they close.
    EXPECT_EQ(frame->helpTopic, HelpTopic::None);
    EXPECT_EQ(circle.title, "Add Three point Circle:");
    EXPECT_EQ(circle.group, "Where does the curve look like a perfect Circle?");
    EXPECT_EQ(circle.choices,
              (std::vector<wxString>{"Circle on Trace Image", "Circle on Globe (distance circle)",
                                     "Circle from satellite viewpoint"}));
    EXPECT_EQ(circle.topic, HelpTopic::ThreePointCircle);
    EXPECT_EQ(arc.title, "Add Three point Circular Arc:");
    EXPECT_EQ(arc.group, "Where does the curve look like the Arc of a Circle?");
    EXPECT_EQ(arc.choices, (std::vector<wxString>{"Circular Arc on Trace Image",
                                                  "Circular Arc on Globe (distance circle)",
                                                  "Circular Arc from satellite viewpoint"}));

    // Map-Only: the image is not offered; the first choice is the globe.
    frame->DoModeChange(MapOnlyMode);
    Seen mapOnly;
    // In Map-Only mode the first offered choice, 0, comes back as 1, so callers always see the
    // globe as 1 whatever the mode.
    wxTEST_DIALOG(EXPECT_EQ(frame->ChooseCircleMethod(false), 1),
                  ChooseMethod(frame, 0, &mapOnly));
    EXPECT_EQ(mapOnly.choices, (std::vector<wxString>{"Circle on Globe (distance circle)",
                                                      "Circle from satellite viewpoint"}));
    frame->ClearTraceData();
    // With the image method gone, choice 0 below runs the globe method on these map points.
    TraceMap({{10, 40}, {20, 45}, {30, 41}});
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, 0));
    EXPECT_EQ(frame->traceList.size(), 362u); // on the globe: 361 vertices and a break
}

// A cancelled method dialog must leave both lists and the open three-point line untouched.
TEST_F(ThreePointTest, CancelledChoiceAndEndedLineChangeNothing)
{
    TracePixels({{100, 50}, {150, 100}, {100, 150}});
    const std::vector<MapPoint> trace = Records(frame->traceList);
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, -1));
    ExpectSameLists(trace, frame->traceList);
    EXPECT_EQ(frame->linePointCount, 3);
    EXPECT_EQ(Statuses(), std::vector<wxString>{"User cancelled"});

    // After "End Current Line" no dialog opens and nothing changes.
    Command(ID_MENU_END_LINE);
    const std::vector<MapPoint> ended = Records(frame->traceList);
    log.Clear();
    // End Line leaves no three open points, so both commands return at once without a dialog or
    // status.
    Command(ID_MENU_THREE_POINT_CIRCLE);
    Command(ID_MENU_THREE_POINT_ARC);
    ExpectSameLists(ended, frame->traceList);
    EXPECT_TRUE(Statuses().empty());
}

// A circle on the sphere has two centres, a pole and its antipode; the chosen one is the pole from
// which the radius is shorter.
TEST_F(ThreePointTest, GlobeCircleAroundTheNearerPole)
{
    frame->DoModeChange(MapOnlyMode);
    const MapXY o{10, 40}, m{20, 45}, n{30, 41};
    TraceMap({o, m, n});
    const MapPoint oldest = frame->traceList.front();
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, 0));
    ASSERT_EQ(frame->traceList.size(), 362u);
    ThreePoint::GlobeCurve expected;
    // The expected circle is computed directly by SphereCurve on the same three positions; it must
    // succeed for these points.
    ASSERT_TRUE(ThreePoint::SphereCurve(o, m, n, false, expected));
    double az = 0, back = 0, dAnti = 0;
    // The antipode of the pole is (-poleLat, poleLon + 180); dAnti is the distance from there to
    // the first point, the radius the circle would have around the far centre.
    CWorld::SphericalInverse(-expected.poleLat, expected.poleLon + 180, o.y, o.x, az, back,
                             dAnti);
    EXPECT_LT(expected.radiusKm, dAnti);
    // Records 0 to 360 are the 361 vertices, each within 1e-6 km of the radius from the pole;
    // record 361 is the closing break.
    int i = 0;
    for (const MapPoint& p : frame->traceList) {
        if (i++ == 361) {
            EXPECT_EQ(p.type, MapPointType::Break);
            break;
        }
        double d = 0;
        CWorld::SphericalInverse(expected.poleLat, expected.poleLon, p.lat, p.lon, az, back, d);
        EXPECT_NEAR(d, expected.radiusKm, 1e-6);
        EXPECT_EQ(p.label, "");
        EXPECT_EQ(p.alt, oldest.alt);
    }
    EXPECT_EQ(Statuses(), std::vector<wxString>{"Three Point Circle done."});
}

// In Trace mode the current position is the curve's last vertex; a vertex
// beyond 180 degrees east shows folded into -180 to 180.
TEST_F(ThreePointTest, LongitudeFieldShowsTheLastVertexFolded)
{
    // Synced Trace mode offers all three methods, so choice 1 below is the globe.
    StartSyncedTrace();
    const MapXY o{-50, 10}, m{-40, 15}, n{-30, 11};
    TraceMap({o, m, n});
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, 1));
    ASSERT_EQ(frame->traceList.size(), 362u);
    // The record before the closing break is the last vertex.
    const double last = std::prev(frame->traceList.end(), 2)->lon;
    EXPECT_GT(last, 180) << "a vertex beyond 180 degrees east";
    // The current longitude is the last vertex folded into -180 to 180; for example a vertex at
    // 190 shows as -170.
    EXPECT_DOUBLE_EQ(frame->currentLon, WrapLongitude(last));
    // The longitude field shows that folded value with six decimals, trimmed.
    EXPECT_EQ(frame->lonField->GetValue(), FormatTrimmed(WrapLongitude(last), 6));
}

TEST_F(ThreePointTest, SatelliteViewpointKeptAndPointsBehindTheEarthRefused)
{
    frame->DoModeChange(MapOnlyMode);
    // Seen from geostationary height above 0,0, the point at 170 E is on the far side of the
    // Earth.
    TraceMap({{-5, 5}, {5, 5}, {170, 0}});
    const std::vector<MapPoint> trace = Records(frame->traceList);
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, 1),
                  Satellite(frame, 0, 0, GlobeViewDlg::GeoAltitude));
    // The refusal comes after the viewpoint dialog, and it keeps the three points and the open
    // line.
    ExpectSameLists(trace, frame->traceList);
    EXPECT_EQ(frame->linePointCount, 3);
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"One or more of the selected points are not "
                                                  "visible from specified Satellite location."});
    EXPECT_EQ(Statuses(), std::vector<wxString>{"Points not visible to satellite."});

    // Cancel in the viewpoint dialog.
    log.Clear();
    // Cancelling in the viewpoint dialog, after the method was chosen, is reported like a
    // cancelled method choice.
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, 1),
                  Satellite(frame, 0, 0, 1000, wxID_CANCEL));
    ExpectSameLists(trace, frame->traceList);
    EXPECT_EQ(Statuses(), std::vector<wxString>{"User cancelled"});

    // Seen from above 20 E the three are visible; the viewpoint is kept.
    frame->ClearTraceData();
    TraceMap({{-5, 5}, {5, 5}, {5, -5}});
    log.Clear();
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, 1),
                  Satellite(frame, 10, 20, 20000));
    // The viewpoint is stored: satDistance is the altitude plus the Earth radius 6378.137 km, in
    // metres from the centre, so 20000 km gives 26,378,137 m.
    EXPECT_EQ(frame->satLat, 10);
    EXPECT_EQ(frame->satLon, 20);
    EXPECT_DOUBLE_EQ(frame->satDistance, (20000 + 6378.137) * 1000);
    // The arc's vertex count depends on the viewpoint, so only a lower bound and the closing break
    // are checked.
    EXPECT_GT(frame->traceList.size(), 10u);
    EXPECT_EQ(frame->traceList.back().type, MapPointType::Break);
    EXPECT_EQ(Statuses(), std::vector<wxString>{"Three Point Arc done."});
    // The next use proposes the kept viewpoint.
    frame->ClearTraceData();
    TraceMap({{-5, 5}, {5, 5}, {5, -5}});
    // The dialog is expected to propose the kept viewpoint; its altitude is derived back from
    // satDistance, hence the tolerance.
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, 1),
                  DriveModal<GlobeViewDlg>([](GlobeViewDlg* dialog) {
                      EXPECT_EQ(dialog->latitude, 10);
                      EXPECT_EQ(dialog->longitude, 20);
                      EXPECT_NEAR(dialog->altitude, 20000, 1e-6);
                      return int(wxID_CANCEL);
                  }));
}

// The image method works on the image records, so each of the three points needs a real pixel
// record, not a break.
TEST_F(ThreePointTest, ImageMethodNeedsRealPixelTwins)
{
    // Three points traced on the world map while the picture is synced: the
    // last image record is a break (pixel off the picture), not a twin.
    StartSyncedTrace();
    for (const wxPoint& pixel : {wxPoint(100, 50), wxPoint(150, 100)}) {
        frame->currentX = pixel.x;
        frame->currentY = pixel.y;
        frame->AddPointAtPixel(wxEmptyString);
    }
    frame->currentLat = 80;
    frame->currentLon = -179.99; // pixel x 0: a break, not a twin
    // No altitude is given for the map point.
    frame->contourValue = NoAltitude;
    frame->AddMapPoint(wxEmptyString, MapPointType::Vertex);
    ASSERT_EQ(frame->linePointCount, 3);
    ASSERT_EQ(frame->imagePointList.back().type, MapPointType::Break);
    const std::vector<MapPoint> trace = Records(frame->traceList);
    const std::vector<MapPoint> image = Records(frame->imagePointList);
    log.Clear();
    wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_ARC), ChooseMethod(frame, 0));
    ExpectSameLists(trace, frame->traceList);
    ExpectSameLists(image, frame->imagePointList);
    EXPECT_EQ(frame->linePointCount, 3);
    // The line stays open, so the three points can still be used with another method.
    EXPECT_FALSE(frame->newLine);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Errors()[0].Contains("no pixels on the Trace Image"));
    // Whatever status is set, none may report the curve as done.
    for (const wxString& s : Statuses())
        EXPECT_FALSE(s.Contains("done")) << s;
}

TEST_F(ThreePointTest, CollinearOrEqualPointsKeepTheThreePoints)
{
    // The first set lies on the line of slope 1 through the pixels; the second repeats its first
    // pixel.
    const MapXY lines[][3] = {{{100, 50}, {150, 100}, {200, 150}},
                              {{100, 50}, {100, 50}, {200, 150}}};
    for (const auto& pixels : lines) {
        TracePixels(pixels);
        const std::vector<MapPoint> trace = Records(frame->traceList);
        const std::vector<MapPoint> image = Records(frame->imagePointList);
        log.Clear();
        wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, 0));
        ExpectSameLists(trace, frame->traceList);
        ExpectSameLists(image, frame->imagePointList);
        EXPECT_EQ(frame->linePointCount, 3);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(log.Errors()[0].Contains("one straight line"));
        EXPECT_EQ(Statuses(), std::vector<wxString>{"No circle through the three points."});
        frame->ClearTraceData();
    }
}

namespace {
// Distance in metres from p to the curve drawn through the records (their
// straight pieces), in a local plane round p: enough for a curve of metres.
double MetresToCurve(const MapXY& p, const std::vector<MapPoint>& curve)
{
    // Metres per degree of latitude on a sphere of radius 6371 km, about 111,195 m.
    const double metresPerDegree = 6371000 * DEG_TO_RAD;
    // A degree of longitude shrinks with the cosine of the latitude: at -33.86 it is about 92,300
    // m.
    const double east = metresPerDegree * std::cos(p.y * DEG_TO_RAD);
    // Puts p at the origin, so the distance to the curve is the distance from the origin to its
    // nearest segment.
    auto local = [&](const MapPoint& r) {
        return MapXY{(r.lon - p.x) * east, (r.lat - p.y) * metresPerDegree};
    };
    // With fewer than two records there is no segment and this huge value is returned.
    double best = 1e300;
    for (size_t i = 1; i < curve.size(); ++i) {
        const MapXY a = local(curve[i - 1]), b = local(curve[i]);
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        // t is where the origin projects onto the segment; clamping to 0..1 keeps the nearest
        // point on the segment, and a zero-length segment measures to its start.
        double t = length > 0 ? -(a.x * dx + a.y * dy) / length : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x + t * dx, a.y + t * dy));
    }
    return best;
}
} // namespace

// Every method x three points: equal ones are refused with one message and
// kept; points about 100 m apart near Sydney get a circle through them.
TEST_F(ThreePointTest, EveryMethodRefusesEqualPointsAndFitsClosePointsToTheMetre)
{
    // m is 0.0011° east and 0.0003° south of o, about 102 m east and 33 m south here; n is
    // similarly close.
    const MapXY o{151.21, -33.86}, m{151.2111, -33.8603}, n{151.2107, -33.8612};
    const struct
    {
        const char* name;
        MapXY points[3];
        bool circle;
    } cases[] = {
        {"three equal", {o, o, o}, false},
        {"two equal", {o, m, m}, false},
        {"about 100 m apart near Sydney", {o, m, n}, true},
    };
    // Indexes as offered in Map-Only mode, where the trace image is not a choice.
    enum Method
    {
        Globe = 0, // offered first in Map-Only mode
        SatelliteView = 1,
    };
    frame->DoModeChange(MapOnlyMode);
    for (const auto& c : cases) {
        for (Method method : {Globe, SatelliteView}) {
            SCOPED_TRACE(std::string(c.name) + (method == Globe ? ", globe" : ", satellite"));
            frame->ClearTraceData();
            TraceMap(c.points);
            const std::vector<MapPoint> trace = Records(frame->traceList);
            if (!c.circle) {
                // Refused before a viewpoint is asked for.
                wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, method));
                ExpectSameLists(trace, frame->traceList);
                EXPECT_EQ(frame->linePointCount, 3);
                EXPECT_FALSE(frame->newLine);
                // The same message for both equal cases and both methods.
                EXPECT_EQ(log.Errors(),
                          std::vector<wxString>{"The three points lie on one straight line, or "
                                                "two of them are equal: no circle passes "
                                                "through them."});
                EXPECT_EQ(Statuses(), std::vector<wxString>{"No circle through the three points."});
                continue;
            }
            if (method == Globe) {
                wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, method));
            } else {
                // The viewpoint is at geostationary height straight above the first point.
                wxTEST_DIALOG(Command(ID_MENU_THREE_POINT_CIRCLE), ChooseMethod(frame, method),
                              Satellite(frame, -33.86, 151.21, GlobeViewDlg::GeoAltitude));
            }
            EXPECT_TRUE(log.Errors().empty());
            EXPECT_EQ(Statuses(), std::vector<wxString>{"Three Point Circle done."});
            std::vector<MapPoint> curve = Records(frame->traceList);
            ASSERT_EQ(curve.size(), 362u);
            curve.pop_back(); // the closing break
            // Each traced point must lie within one metre of the drawn curve, its 361 vertices
            // joined by straight pieces.
            for (const MapXY& p : c.points)
                EXPECT_LT(MetresToCurve(p, curve), 1.0) << p.x << "," << p.y;
        }
    }
    // The trace image refuses equal pixels alike (CollinearOrEqualPoints...).
}
