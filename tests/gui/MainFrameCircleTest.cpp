// Distance circles in the main window: the record layout, the altitudes, the
// kept settings, the perimeter on the ellipsoid and the label on the map.
#include "MainFrameTraceSupport.h"

#include "CWorld.h"
#include "ModalDriveSupport.h"

#include <wx/textctrl.h>

#include <cmath>

namespace {

// The longitude a circle's ring and spokes are computed from.
double Folded(double lon)
{
    // Only one shift of 360 is made each way, so 190 becomes -170 (the sixth case's centre), while
    // a value such as 600 would only come down to 240.
    if (lon > 180)
        lon -= 360;
    if (lon < -180)
        lon += 360;
    return lon;
}

// Returns the geodesic length between the two points that CWorld::InverseGeodesic puts into km, in
// the same unit as the circle's radius. When asked, it also reports the azimuth az1 at the first
// point.
double DistanceKm(double lat1, double lon1, double lat2, double lon2, double* bearing = nullptr)
{
    double az1 = 0, az2 = 0, km = 0;
    CWorld::InverseGeodesic(lat1, lon1, lat2, lon2, az1, az2, km);
    // Ring checks pass no bearing; spoke checks pass one so they can compare the spoke's direction
    // with its spacing.
    if (bearing)
        *bearing = az1;
    return km;
}

// Joins piece times times over; a count of zero or less gives an empty string, as in the cases
// without radials.
std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

struct DistanceCircleTest : FrameFixture
{
    // Cleared before each drawing, so Statuses() returns only the messages of that one circle.
    ScopedLogRecorder log;

    // Confirms the circle dialog with these settings.
    void DrawCircle(const CircleSettings& settings)
    {
        // Opens the dialog through the menu command and checks that it was set up for a circle:
        // its help topic, no line width field, the "Last Location" viewpoint and the trace list as
        // its current list. It then replaces the settings and confirms with OK.
        wxTEST_DIALOG(Command(ID_MENU_DISTANCE_CIRCLE),
                      DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                          EXPECT_EQ(frame->helpTopic, HelpTopic::DistanceCircle);
                          EXPECT_FALSE(dialog->showLineWidth);
                          EXPECT_EQ(dialog->viewpointLabel, "Last Location");
                          EXPECT_EQ(dialog->currentList, &frame->traceList);
                          dialog->settings = settings;
                          return int(wxID_OK);
                      }));
        // Closing the modal must reset the help topic.
        EXPECT_EQ(frame->helpTopic, HelpTopic::None);
    }
};

// Each case draws one circle and then walks the trace list record by record: header, centre, ring,
// optional centre marker and spokes.
TEST_F(DistanceCircleTest, RecordLayoutAltitudesAndPerimeter)
{
    const wxColour red(255, 0, 0), blue(0, 0, 255);
    const struct
    {
        const char* name;
        bool trace;          // Trace mode on the synced picture, else Map-Only
        const char* contour; // the toolbar's "Contour:" field
        bool pointBefore;    // the list ends in a traced point: a leading break
        const char* label;
        bool atCentre, radials;
        // Spokes follow from the spacing and include both bearing 0 and bearing 360: 360/30 + 1 =
        // 13, 360/90 + 1 = 5, 360/45 + 1 = 9, and 0 without radials.
        int spacing;
        double lat, lon, km;
        wxColour colour;
        // Only Trace mode reads the contour field, so "250" gives 250 there and " 12.5 m" gives
        // 12.5. In Map-Only the same "250" still yields NoAltitude.
        double alt;    // of the centre and the perimeter
        int spokes;
        const char* screenshot;
    } cases[] = {
        {"label on the circle, radials", false, "250", false, "Ring", false, true, 30, 20, 10,
         2000, red, NoAltitude, 13, "mainframe-distance-circle"},
        {"label at the centre, radials", false, "", false, "Hub", true, true, 30, -30, 140, 1500,
         blue, NoAltitude, 13, "mainframe-distance-circle-centre-label"},
        {"label at the centre, no radials, Trace mode", true, "250", true, "Hub", true, false, 30,
         10, -40, 800, blue, 250, 0, nullptr},
        {"empty label at the centre", false, "", true, "", true, false, 30, 0, 0, 100, red,
         NoAltitude, 0, nullptr},
        {"label on the circle, Trace mode", true, " 12.5 m", false, "Ring", false, true, 90, -20,
         60, 1500, red, 12.5, 5, nullptr},
        {"centre at longitude 190", false, "", false, "Far", false, true, 45, 10, 190, 800, red,
         NoAltitude, 9, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trace)
            StartSyncedTrace();
        else
            frame->DoModeChange(MapOnlyMode);
        PumpEvents();
        // The pressed point stays in the list as the "V" of the "VB" prefix. The circle then opens
        // with a break so it does not join that line.
        if (c.pointBefore)
            PressMap(-60, -100);
        frame->contourField->ChangeValue(c.contour);
        // A dummy redo entry, so the test can show that drawing empties the redo list.
        frame->redoList.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Vertex, "", red));
        const size_t before = frame->traceList.size();
        log.Clear();
        CircleSettings settings;
        settings.label = c.label;
        settings.labelAtCentre = c.atCentre;
        settings.includeRadials = c.radials;
        settings.radialSpacing = c.spacing;
        settings.latitude = c.lat;
        settings.longitude = c.lon;
        settings.radius = c.km;
        settings.colour = c.colour;
        DrawCircle(settings);

        // A centre marker is written only for a non-empty label at the centre; the fourth case has
        // an empty label and so has no marker.
        const bool marker = c.atCentre && *c.label;
        // 363 'C' records are the header, the centre and 361 ring points for bearings 0 to 360
        // inclusive. A closing break follows, then "MB" for a marker and "VVB" for each spoke.
        const std::string expected = std::string(c.pointBefore ? "VB" : "") +
                                     std::string(363, 'C') + "B" + (marker ? "MB" : "") +
                                     Repeat("VVB", c.spokes);
        ASSERT_EQ(Types(frame->traceList), expected);
        // Skips the records that were there before the circle, plus the break the circle adds
        // after a preceding point.
        const long header = long(before) + (c.pointBefore ? 1 : 0);
        auto it = std::next(frame->traceList.begin(), header);
        const auto common = [&](const MapPoint& p) {
            EXPECT_EQ(p.colour, c.colour);
            EXPECT_EQ(p.altMode, AltitudeMode::Absolute);
        };
        // Header: the radius, no altitude.
        EXPECT_EQ(it->lat, c.km);
        // The header stores the radius in lat and 0 in lon.
        EXPECT_EQ(it->lon, 0);
        EXPECT_EQ(it->alt, NoAltitude);
        EXPECT_EQ(it->label, "");
        common(*it++);
        // Centre as given, also beyond 180.
        const wxString onCircle = c.atCentre ? "" : c.label;
        EXPECT_EQ(it->lat, c.lat);
        EXPECT_EQ(it->lon, c.lon);
        EXPECT_EQ(it->alt, c.alt);
        EXPECT_EQ(it->label, onCircle);
        common(*it++);
        // The centre record keeps the raw longitude, such as 190, but the ring and spokes are
        // measured from the folded one, and every ring longitude falls in [-180, 180).
        const double lon = Folded(c.lon);
        for (int bearing = 0; bearing <= 360; ++bearing, ++it) {
            // Each ring point must lie within 0.001 of the radius from the centre.
            EXPECT_NEAR(DistanceKm(c.lat, lon, it->lat, it->lon), c.km, 0.001) << bearing;
            EXPECT_GE(it->lon, -180);
            EXPECT_LT(it->lon, 180);
            EXPECT_EQ(it->alt, c.alt) << bearing;
            EXPECT_EQ(it->label, bearing == 360 ? onCircle : "") << bearing;
            common(*it);
        }
        // The closing break sits right after bearing 360.
        ++it; // the closing break
        if (marker) {
            EXPECT_EQ(it->lat, c.lat);
            EXPECT_EQ(it->lon, c.lon);
            EXPECT_EQ(it->alt, NoAltitude);
            EXPECT_EQ(it->label, c.label);
            common(*it);
            // Skips the marker and its own break.
            std::advance(it, 2);
        }
        // Each spoke is a vertex at the centre and a vertex on the circle, without altitude.
        for (int spoke = 0; spoke < c.spokes; ++spoke) {
            EXPECT_EQ(it->lat, c.lat);
            EXPECT_EQ(it->lon, lon);
            EXPECT_EQ(it->alt, NoAltitude);
            common(*it++);
            double bearing = 0;
            EXPECT_NEAR(DistanceKm(c.lat, lon, it->lat, it->lon, &bearing), c.km, 0.001) << spoke;
            // std::remainder maps the difference into [-180, 180]; spoke 12 at spacing 30 expects
            // 360, which matches an azimuth of 0.
            EXPECT_NEAR(std::remainder(bearing - spoke * c.spacing, 360.0), 0, 1e-6) << spoke;
            EXPECT_EQ(it->alt, NoAltitude);
            // Skips the end vertex and the spoke's break.
            std::advance(it, 2);
        }

        // After drawing, the centre (raw longitude) becomes the current position, and the radius,
        // radials, spacing and colour are kept on the frame.
        EXPECT_EQ(frame->currentLat, c.lat);
        EXPECT_EQ(frame->currentLon, c.lon);
        EXPECT_EQ(frame->circleRadius, c.km);
        EXPECT_EQ(frame->circleRadials, c.radials);
        EXPECT_EQ(frame->circleSpacing, c.spacing);
        EXPECT_EQ(frame->traceColour, c.colour);
        EXPECT_EQ(frame->traceList.defaultColour, c.colour);
        EXPECT_TRUE(frame->newLine);
        EXPECT_TRUE(frame->traceModified());
        EXPECT_TRUE(frame->redoList.empty());
        // The status line is cleared first and then reports the drawing.
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Drew a Circle"}));
        if (c.trace) {
            // Rebuilt from the whole list: every record has its pixel twin here.
            EXPECT_EQ(Types(frame->imagePointList), expected);
            EXPECT_EQ(std::next(frame->imagePointList.begin(), header)->lat, c.km);
            const wxPoint centre = frame->syncSettings.LatLongToImage(c.lat, c.lon);
            EXPECT_EQ(wxPoint(frame->currentX, frame->currentY), centre);
        } else {
            EXPECT_TRUE(frame->imagePointList.empty());
        }
        if (c.screenshot) {
            Refresh();
            SaveWindowPng(frame, ScreenshotPath(c.screenshot));
        }
        // The next point starts a line of its own in the circle's colour.
        PressMap(-50, -120);
        EXPECT_EQ(std::prev(frame->traceList.end(), 2)->type, MapPointType::Break);
        EXPECT_EQ(frame->traceList.back().colour, c.colour);
        EXPECT_EQ(frame->linePointCount, 1);
        // Clears the list and records the edit count, so each case starts from an empty trace.
        frame->ClearTraceData();
        frame->CountTraceEdit(EditCount::Recorded);
    }
}

// The first dialog proposes defaults. Later ones propose the last circle until the current
// position changes, and then they propose the new position with an empty label.
TEST_F(DistanceCircleTest, KeptSettingsProposedUntilThePositionMoves)
{
    frame->DoModeChange(MapOnlyMode);
    CircleSettings seen;
    wxTEST_DIALOG(Command(ID_MENU_DISTANCE_CIRCLE),
                  DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      seen = dialog->settings;
                      dialog->settings.label = "Ring";
                      dialog->settings.latitude = 20;
                      dialog->settings.longitude = 10;
                      dialog->settings.radius = 2000;
                      dialog->settings.includeRadials = true;
                      return int(wxID_OK);
                  }));
    // The first dialog of a run: 1000 km around 0, 0 in red, unlabelled.
    EXPECT_EQ(seen.radius, 1000);
    EXPECT_EQ(seen.latitude, 0);
    EXPECT_EQ(seen.label, "");
    EXPECT_EQ(seen.colour, wxColour(255, 0, 0));
    // 364 ring-block records plus 13 spokes of three records each: 403.
    ASSERT_EQ(frame->traceList.size(), 364u + 13 * 3);

    // Unmoved: the last circle with its label; Cancel keeps the trace colour.
    wxTEST_DIALOG(Command(ID_TOOL_CIRCLE), DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      EXPECT_EQ(dialog->settings.label, "Ring");
                      EXPECT_EQ(dialog->settings.radius, 2000);
                      dialog->settings.colour = *wxGREEN;
                      return int(wxID_CANCEL);
                  }));
    EXPECT_EQ(frame->traceColour, wxColour(255, 0, 0));
    // Moved: an unlabelled circle at the new position, the rest kept.
    frame->currentLat = -30;
    wxTEST_DIALOG(Command(ID_TOOL_CIRCLE), DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      EXPECT_EQ(dialog->settings.label, "");
                      EXPECT_EQ(dialog->settings.latitude, -30);
                      EXPECT_EQ(dialog->settings.radius, 2000);
                      EXPECT_TRUE(dialog->settings.includeRadials);
                      return int(wxID_CANCEL);
                  }));
    EXPECT_EQ(frame->traceList.size(), 364u + 13 * 3);
    // The proposed move is written into circleSettings before the dialog is shown, so it survives
    // Cancel.
    EXPECT_EQ(frame->circleSettings.latitude, -30) << "the move is kept after Cancel";
    EXPECT_EQ(frame->circleSettings.label, "");
}

// Renders the map three times (labelled, unlabelled, without the circle), so pixel differences
// isolate the label's ink and the circle's lines.
TEST_F(DistanceCircleTest, RingLabelReadableAboveItsFirstPerimeterPoint)
{
    // The circle of the screenshot: its label must not be crossed by the ring.
    frame->DoModeChange(MapOnlyMode);
    CircleSettings settings;
    settings.label = "Ring";
    settings.latitude = 20;
    settings.longitude = 10;
    settings.radius = 2000;
    settings.includeRadials = true;
    DrawCircle(settings);
    // The third record, after the header and the centre, is the ring point at bearing 0.
    const MapPoint first = *std::next(frame->traceList.begin(), 2);
    int px = 0, py = 0;
    // WorldToPixel takes the longitude before the latitude.
    frame->mapPanel->WorldToPixel(first.lon, first.lat, px, py);
    frame->DrawPanels();
    const wxImage labelled = frame->mapPanel->GetBufferImage();
    for (MapPoint& p : frame->traceList)
        p.label.clear();
    frame->DrawPanels();
    const wxImage unlabelled = frame->mapPanel->GetBufferImage();
    Pointry circle;
    circle.splice(circle.end(), frame->traceList);
    frame->DrawPanels();
    const wxImage none = frame->mapPanel->GetBufferImage();
    frame->traceList.splice(frame->traceList.end(), circle);

    const PixelSet label = PixelsDiffering(labelled, unlabelled);
    const PixelSet ring = PixelsDiffering(unlabelled, none);
    ASSERT_GT(label.size(), 10u);
    const wxRect ink = BoundsOf(label);
    // The label's bounding box must start at or right of that point's pixel and end above it.
    EXPECT_GE(ink.x, px) << "the label starts at the first perimeter point";
    EXPECT_LT(ink.GetBottom(), py) << "and stands above it";
    int crossed = 0;
    // Counts the circle's pixels that fall inside the label's box.
    for (const auto& [x, y] : ring)
        crossed += ink.Contains(x, y);
    EXPECT_EQ(crossed, 0) << "no line of the circle runs through the label";
}
