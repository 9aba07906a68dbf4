// The world map and image panels under a real display: base map pixels,
// the equator and graticule, zoom crops, and the point-list walk recorded
// through the panels' virtual drawing operations.
#include "FlatMap.h"
#include "CWorld.h"
#include "ImageMap.h"
#include "PanelTestSupport.h"
#include "Resources.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// One recorded DrawMarker call; the colour is not kept, and == compares the doubles exactly, so
// expected coordinates must be the very values put into the list.
struct MarkerCall
{
    double lat, lon;
    wxString label;
    int shape;
    bool operator==(const MarkerCall& o) const
    {
        return lat == o.lat && lon == o.lon && label == o.label && shape == o.shape;
    }
};

// Lets gtest print a MarkerCall, so a mismatching marker vector shows each call as (lat, lon,
// "label", shape).
std::ostream& operator<<(std::ostream& out, const MarkerCall& m)
{
    return out << "(" << m.lat << ", " << m.lon << ", \"" << m.label.utf8_string() << "\", "
               << m.shape << ")";
}

// Records every marker and segment the walk asks for, then draws it.
template <class Base> class Recording : public Base
{
public:
    explicit Recording(wxWindow* parent) : Base(parent) {}
    // Records the call and then hands it to the base panel, so the picture is still drawn while
    // the walk is observed.
    void DrawMarker(double lat, double lon, const wxColour& colour, const wxString& label,
                    int shape) override
    {
        markers.push_back({lat, lon, label, shape});
        Base::DrawMarker(lat, lon, colour, label, shape);
    }
    // Counts the piece and keeps its two ends; tests read `segments` for totals and `ends` to
    // check where pieces start and stop.
    void DrawSegment(double lat1, double lon1, double lat2, double lon2) override
    {
        ++segments;
        ends.push_back({lat1, lon1, lat2, lon2});
        Base::DrawSegment(lat1, lon1, lat2, lon2);
    }
    // Tests call this before each DrawPointList, so markers, segments and ends cover only one
    // walk.
    void Reset()
    {
        markers.clear();
        segments = 0;
        ends.clear();
    }
    std::vector<MarkerCall> markers;
    int segments = 0;
    std::vector<std::array<double, 4>> ends; // lat1, lon1, lat2, lon2 of every segment
};

// Green is 160 rather than 255, so a full-green search would not find the ring or its spokes.
const wxColour red(255, 0, 0), green(0, 160, 0), magenta(255, 0, 255), yellow(255, 255, 0);

// Every point made here carries NoAltitude; callers choose only position, type, label and colour.
MapPoint Point(double lat, double lon, int type, const wxString& label, const wxColour& colour)
{
    return MapPoint(lat, lon, NoAltitude, type, label, colour);
}

// A break record uses BreakCoord for both coordinates, white and unlabelled; it ends the current
// line so the next point starts a new one.
void AddBreakRecord(Pointry& list)
{
    list.push_back(Point(BreakCoord, BreakCoord, MapPointType::Break, "", *wxWHITE));
}

// A circle block as the point list stores it: break, header (radius), centre
// with the label, 361 ring points, break; then radial spokes.
void AddCircleWithRadials(Pointry& list, double lat, double lon, double km, int step,
                          const wxString& label)
{
    AddBreakRecord(list);
    // The header carries the radius in kilometres in the latitude slot with longitude 0, so it is
    // not a position on the map.
    list.push_back(Point(km, 0, MapPointType::Circle, "", green));
    list.push_back(Point(lat, lon, MapPointType::Circle, label, green));
    // Bearings 0 to 360 inclusive give 361 points; the 360 point repeats the 0 point and closes
    // the ring, and only that last ring point carries the label.
    for (int i = 0; i <= 360; ++i) {
        double lat2 = 0, lon2 = 0, back = 0;
        CWorld::DirectGeodesic(lat, lon, i, km, lat2, lon2, back);
        list.push_back(Point(lat2, lon2, MapPointType::Circle, i == 360 ? label : "", green));
    }
    AddBreakRecord(list);
    // Each spoke is centre then end point, followed by a break so spokes are not joined to each
    // other; with step 90 the bearings are 0, 90, 180, 270 and 360, five spokes.
    for (int bearing = 0; bearing <= 360; bearing += step) {
        double lat2 = 0, lon2 = 0, back = 0;
        CWorld::DirectGeodesic(lat, lon, bearing, km, lat2, lon2, back);
        list.push_back(Point(lat, lon, MapPointType::Vertex, "", magenta));
        list.push_back(Point(lat2, lon2, MapPointType::Vertex, "", magenta));
        AddBreakRecord(list);
    }
}

// The fixture list: a line across the date line, a labelled lone marked
// point, a line with a labelled vertex and an unlabelled marked point, a
// labelled circle with four spokes (five: north twice), and doubled breaks.
void FillFixture(Pointry& list)
{
    // From longitude 170 to -170: the walk decides whether to cross the date line or run the long
    // way round.
    list.push_back(Point(10, 170, MapPointType::Vertex, "", red));
    list.push_back(Point(20, -170, MapPointType::Vertex, "", red));
    AddBreakRecord(list);
    // Two breaks in a row must act like one: no empty line and no extra marker.
    AddBreakRecord(list);
    list.push_back(Point(-30, 20, MapPointType::Marked, "Cape", yellow));
    AddBreakRecord(list);
    list.push_back(Point(40, 0, MapPointType::Vertex, "", red));
    list.push_back(Point(41, 1, MapPointType::Vertex, "Vertex", red));
    list.push_back(Point(42, 1.5, MapPointType::Marked, "", red));
    // A 1000 km ring centred at 20 S 130 E with spokes every 90 degrees, labelled "Ring".
    AddCircleWithRadials(list, -20, 130, 1000, 90, "Ring");
}

// Builds the DrawMarker calls that walking FillFixture's list should give in label mode `mode`,
// with `shape` for marked points; the ring adds only the five spoke-start dots, whatever the mode.
std::vector<MarkerCall> ExpectedMarkers(int mode, int shape)
{
    std::vector<MarkerCall> m;
    // The first point of a line gets an unlabelled dot in every mode.
    m.push_back({10, 170, "", MarkerShape::Dot});
    m.push_back({-30, 20, "", MarkerShape::Dot}); // a marked point starting a line: dot first
    switch (mode) {
    case LabelMode::MarkersAndLabels:
    case LabelMode::AllLabels:
        m.push_back({-30, 20, "Cape", shape});
        break;
    case LabelMode::LabelsWithDots:
        m.push_back({-30, 20, "Cape", MarkerShape::Dot});
        break;
    case LabelMode::LinesOnly:
        break;
    default:
        // Any other mode draws the marked point's shape without its label.
        m.push_back({-30, 20, "", shape});
        break;
    }
    // The line at (40, 0) starts after a break, so its first vertex gets a dot.
    m.push_back({40, 0, "", MarkerShape::Dot});
    // Only AllLabels labels a plain vertex, and then as a dot.
    if (mode == LabelMode::AllLabels)
        m.push_back({41, 1, "Vertex", MarkerShape::Dot});
    // The unlabelled marked point keeps its shape in every mode but LinesOnly.
    if (mode != LabelMode::LinesOnly)
        m.push_back({42, 1.5, "", shape});
    // Each of the five spokes begins at the centre, so the centre gets a dot five times.
    for (int i = 0; i < 5; ++i)
        m.push_back({-20, 130, "", MarkerShape::Dot});
    return m;
}

// Panels are made as children of a 1000 x 800 host, which as their wx parent destroys them; Make
// sizes each panel before InitBuffer so the buffer takes the panel's size.
struct MapFixture : ::testing::Test
{
    HostPtr host{new PanelHost(wxSize(1000, 800))};
    template <class Panel> Panel* Make(const wxSize& size)
    {
        auto* p = new Panel(host.get());
        p->SetSize(size);
        p->InitBuffer();
        return p;
    }
};

// Compares only the three RGB bytes per pixel; alpha is ignored, and either image being invalid or
// a size difference gives false.
bool SameImages(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3,
                      b.GetData());
}

// Red follows the column and green the row within each 256 block, while blue steps with the block,
// so neighbouring pixels always differ and a crop shifted by one pixel would show up.
wxImage Gradient(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, x % 256, y % 256, (x / 256 + 8 * (y / 256)) % 256);
    return image;
}

} // namespace

TEST_F(MapFixture, DefaultMapFillsTheLetterboxAndLeavesTheRestBlack)
{
    auto* map = Make<FlatMap>(wxSize(1000, 800));
    bool zoom = false;
    double lat = 0, lon = 0;
    // With zoom false the panel shows the whole world.
    map->SetZoom(zoom, lat, lon);
    map->showEquator = false;
    map->DrawMap();
    // A 1000 wide panel with a 2:1 world gives columns 0 to 999 and rows 0 to 500.
    EXPECT_EQ(map->plotRight, 999);
    EXPECT_EQ(map->plotBottom, 500);
    const wxImage image = map->GetBufferImage();
    // At least 400000 of the 501000 picture pixels are not black.
    EXPECT_GT(PixelsNot(image, 0, 0, 0).size(), 400000u) << "the picture is drawn";
    EXPECT_TRUE(IsColour(image, 500, 501, 0, 0, 0));
    // Every 37th row below the picture is checked to be black across all 1000 columns.
    for (int y = 501; y < 800; y += 37)
        EXPECT_TRUE(PixelsOf(image, 0, 0, 0, wxRect(0, y, 1000, 1)).size() == 1000u) << y;
    EXPECT_FALSE(IsColour(image, 500, 500, 0, 0, 0)) << "last row of the picture";
    // The world rectangle is the whole world on the letterboxed box.
    int px = 0, py = 0;
    // WorldToPixel takes longitude first: (180, -90) is the bottom-right corner of the plot.
    map->WorldToPixel(180, -90, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(999, 500));
}

TEST_F(MapFixture, EquatorAndGraticulePixels)
{
    // A plain picture, so that every grey and blue pixel is the panel's own.
    wxImage plainImage(640, 320);
    // A dark green fill, so that blue (0, 0, 255) and grey (192, 192, 192) can only be the equator
    // and graticule.
    plainImage.SetRGB(wxRect(0, 0, 640, 320), 0, 40, 0);
    const wxBitmap plain(plainImage);
    // An odd width (499) and one wider than the host (1200) are checked as well as the host's own
    // width.
    for (const int width : {1000, 499, 1200}) {
        auto* map = Make<FlatMap>(wxSize(width, 800));
        map->mapPicture = const_cast<wxBitmap*>(&plain);
        bool zoom = false;
        double lat = 0, lon = 0;
        map->SetZoom(zoom, lat, lon);
        map->showGrid = true;
        map->DrawMap();
        const wxImage image = map->GetBufferImage();
        // The same step rules the panel uses for this width: lines every lineStep degrees, dotted
        // every dotStep degrees along them.
        const FlatMapMath::Graticule g = FlatMapMath::GraticuleFor(width, false);
        PixelSet grey;
        auto dot = [&](int lon, int lat) {
            int x = 0, y = 0;
            map->WorldToPixel(lon, lat, x, y);
            if (x < map->plotRight && y < map->plotBottom) // the clip leaves these out
                grey.insert({x, y});
        };
        // Meridians, each dotted every dotStep degrees of latitude.
        for (int lon = -180; lon <= 180; lon += g.lineStep)
            for (int lat = -90; lat <= 90; lat += g.dotStep)
                dot(lon, lat);
        // Parallels, each dotted every dotStep degrees of longitude.
        for (int lat = -90; lat <= 90; lat += g.lineStep)
            for (int lon = -180; lon <= 180; lon += g.dotStep)
                dot(lon, lat);
        // The equator is drawn before the graticule: grey dots on it win.
        int ex = 0, ey = 0;
        map->WorldToPixel(0, 0, ex, ey);
        const PixelSet blue = PixelsOf(image, 0, 0, 255);
        PixelSet expectedBlue;
        // The equator is blue across the whole plot width on row ey, except where a grey dot lies
        // over it.
        for (int x = 0; x < map->plotRight; ++x)
            if (!grey.count({x, ey}))
                expectedBlue.insert({x, ey});
        EXPECT_EQ(blue, expectedBlue) << width;
        EXPECT_EQ(PixelsOf(image, 192, 192, 192), grey) << width;
        if (width == 499) {
            EXPECT_EQ(g.lineStep, 20);
        }
    }
}

TEST_F(MapFixture, ZoomedWorldShowsTheCropOneToOne)
{
    const wxBitmap big(Gradient(3600, 1800));
    auto* map = Make<FlatMap>(wxSize(640, 480));
    map->mapPicture = const_cast<wxBitmap*>(&big);
    bool zoom = true;
    double lat = 30, lon = 60;
    // Zoom on 30 N 60 E of a 3600 x 1800 picture; zoom stays true because the picture is larger
    // than the panel.
    map->SetZoom(zoom, lat, lon);
    ASSERT_TRUE(zoom);
    // The crop is the panel's size, so one picture pixel is one screen pixel.
    EXPECT_EQ(map->cropW, 640);
    EXPECT_EQ(map->cropH, 480);
    map->showEquator = false;
    map->DrawMap();
    const wxImage image = map->GetBufferImage();
    const wxImage source = big.ConvertToImage();
    // Screen pixel (x, y) must equal picture pixel (cropX + x, cropY + y), checked at the corner,
    // the middle and next to the far corner.
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(317, 211), wxPoint(638, 478)}) {
        const int sx = map->cropX + p.x, sy = map->cropY + p.y;
        EXPECT_TRUE(IsColour(image, p.x, p.y, source.GetRed(sx, sy), source.GetGreen(sx, sy),
                             source.GetBlue(sx, sy)))
            << p.x << "," << p.y;
    }
    // Unzoomed again: the whole picture letterboxed, the whole world shown.
    zoom = false;
    // Unzooming makes the crop the whole picture, and the view starts at longitude -180 again.
    map->SetZoom(zoom, lat, lon);
    EXPECT_EQ(wxPoint(map->cropW, map->cropH), wxPoint(3600, 1800));
    EXPECT_EQ(map->viewXMin, -180);
}

TEST_F(MapFixture, PointListWalkInEveryLabelMode)
{
    auto* map = Make<Recording<FlatMap>>(wxSize(1000, 800));
    Pointry list;
    FillFixture(list);
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    // Modes 0 to 4 and 7 each give the marker list from ExpectedMarkers.
    for (int mode : {0, 1, 2, 3, 4, 7}) {
        // The base map is redrawn and the record cleared before each walk, so each mode is counted
        // on its own.
        map->DrawMap();
        map->Reset();
        map->DrawPointList(&list, true, true, mode, MarkerShape::Square);
        EXPECT_EQ(map->markers, ExpectedMarkers(mode, MarkerShape::Square)) << "mode " << mode;
        // Date-line line 340 degrees apart: 100 pieces; the short line 5 + 5;
        // the ring 360 straight pieces; five spokes of 1000 km: 20 each.
        EXPECT_EQ(map->segments, 100 + 5 + 5 + 360 + 5 * 20) << "mode " << mode;
        // After any walk the text alignment is left at alignH 0, alignV 1.
        EXPECT_EQ(map->alignH, 0);
        EXPECT_EQ(map->alignV, 1);
    }
    map->Reset();
    map->DrawPointList(&list, false, false, LabelMode::MarkersAndLabels, MarkerShape::Diamond);
    // One for the date-line pair, two for the three-point line, 360 for the ring and one for each
    // of five spokes.
    EXPECT_EQ(map->segments, 1 + 2 + 360 + 5) << "straight: one piece per pair";
    EXPECT_EQ(map->markers, ExpectedMarkers(0, MarkerShape::Diamond));

    // Nothing at all for a null pointer or an empty list.
    map->Reset();
    Pointry empty;
    // A null pointer and an empty list both give no marker and no segment.
    map->DrawPointList(nullptr, true, true, 0, 0);
    map->DrawPointList(&empty, true, true, 0, 0);
    EXPECT_TRUE(map->markers.empty());
    EXPECT_EQ(map->segments, 0);
}

// A list's label that would overlap one drawn before it at this zoom is
// passed over, whether its anchor lies in the earlier label or its text runs
// into it; one with room of its own is drawn; texts drawn outside a list's
// drawing are never passed over.
TEST_F(MapFixture, ListLabelsOverlappingOnesDrawnBeforeAreSkipped)
{
    // The same overlap rules must hold whether text is put into the buffer by the panel's own
    // pixel code or by the toolkit.
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct pixels" : "toolkit");
        auto* map = Make<FlatMap>(wxSize(1000, 800));
        map->directPixels = direct;
        bool zoom = false;
        double zoomLat = 0, zoomLon = 0;
        map->SetZoom(zoom, zoomLat, zoomLon); // the whole world, 2.8 pixels a degree
        map->showGrid = false;
        map->showEquator = false;
        // Alpha at (10, 20), then a second marked point with its label.
        const auto drawn = [&](const wxString& first, double lat, double lon,
                               const wxString& second) {
            Pointry list;
            list.push_back(
                MapPoint(10, 20, NoAltitude, MapPointType::Marked, first, wxColour(255, 0, 0)));
            // The break keeps the two points as separate one-point lines, so no segment joins
            // them.
            list.AddBreak();
            list.push_back(
                MapPoint(lat, lon, NoAltitude, MapPointType::Marked, second, wxColour(255, 0, 0)));
            map->DrawMap();
            map->InitFont();
            map->DrawPointList(&list, true, true, LabelMode::MarkersAndLabels,
                               MarkerShape::Square);
            return map->GetBufferImage();
        };
        // With both labels empty, this is the baseline without text.
        const wxImage unlabelled = drawn("", 10, 60, "");
        ASSERT_FALSE(SameImages(drawn("Alpha", 10, 60, ""), unlabelled)) << "Alpha is drawn";
        // The labels are about 40 x 15 pixels; Alpha starts at (555, 222).
        const struct
        {
            double lat, lon;
            const char* label;
            bool room;
            const char* where;
        } cases[] = {
            {10, 21, "Bravo", false, "its anchor on Alpha"},
            {10, 15, "Bravo", false, "left of Alpha, running into it"},
            {14, 20, "Bravo", false, "11 pixels above Alpha"},
            {10, 60, "Bravo", true, "right of Alpha"},
            {10, 0, "Bravo", true, "left of Alpha, ending before it"},
            {18, 20, "Bravo", true, "22 pixels above Alpha"},
            {17, 20, "Bravo", true, "19 pixels above Alpha"},
            {17, 20, "Bravo\nTwo", false, "two lines 19 pixels above Alpha reach down into it"},
            {10, 21, "Bravo\nTwo", false, "two lines, the anchor on Alpha"},
            {10, 60, "Bravo\nTwo", true, "two lines right of Alpha"},
        };
        // A label with no room leaves the picture exactly as the same list with an empty second
        // label; one with room changes it.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            const wxImage labelled = drawn("Alpha", c.lat, c.lon, c.label);
            const wxImage bare = drawn("Alpha", c.lat, c.lon, "");
            EXPECT_EQ(SameImages(labelled, bare), !c.room) << "the second label is drawn: " << c.room;
            // A redraw starts with room everywhere again: the same list, the same picture.
            EXPECT_TRUE(SameImages(drawn("Alpha", c.lat, c.lon, c.label), labelled));
        }

        // Outside a list, texts are drawn wherever they fall.
        map->DrawMap();
        map->InitFont();
        map->SetDrawColour(wxColour(255, 0, 0));
        // MoveTo takes longitude first: (20, 10) is Alpha's anchor, and (21, 10) is the "its
        // anchor on Alpha" case above.
        map->MoveTo(20, 10);
        map->DrawText("Alpha");
        map->MoveTo(21, 10);
        // Taken after Alpha and before Bravo, so any difference is Bravo's ink.
        const wxImage one = map->GetBufferImage();
        map->DrawText("Bravo");
        EXPECT_FALSE(SameImages(map->GetBufferImage(), one));
    }
}

TEST_F(MapFixture, CircleLabelOnlyInModeZeroAtTheFirstRingPoint)
{
    auto* map = Make<FlatMap>(wxSize(1000, 800));
    Pointry circle;
    // A step of 400 gives only bearing 0, one spoke due north.
    AddCircleWithRadials(circle, -20, 130, 1000, 400, "Ring");
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    auto draw = [&](int mode) {
        map->DrawMap();
        map->DrawPointList(&circle, true, true, mode, 0);
        return map->GetBufferImage();
    };
    // MarkersAndLabels draws the ring label and AllLabels does not, so the pixels that differ are
    // the label itself.
    const wxImage withLabel = draw(LabelMode::MarkersAndLabels);
    const wxImage withoutLabel = draw(LabelMode::AllLabels);
    const PixelSet differ = PixelsDiffering(withLabel, withoutLabel);
    ASSERT_FALSE(differ.empty());
    double lat0 = 0, lon0 = 0, back = 0;
    // The first ring point is 1000 km due north of the centre.
    CWorld::DirectGeodesic(-20, 130, 0, 1000, lat0, lon0, back);
    int px = 0, py = 0;
    map->WorldToPixel(lon0, lat0, px, py);
    const wxRect ink = BoundsOf(differ);
    // The label must start at or right of that point's column and sit above it, its bottom row
    // within three rows over the point.
    EXPECT_GE(ink.x, px) << "the label starts at the first ring point";
    EXPECT_LT(ink.GetBottom(), py) << "standing on it, clear of the ring";
    EXPECT_GE(ink.GetBottom(), py - 3);
}

// On the image panel a ring point off the picture stands as a break; a ring
// whose first point is off the picture must not be drawn from that break.
TEST_F(MapFixture, ImageRingStartingOffThePictureDrawsNoLineFromTheBreak)
{
    const wxBitmap picture(Gradient(400, 300));
    auto* image = Make<Recording<ImageMap>>(wxSize(800, 600));
    image->mapPicture = const_cast<wxBitmap*>(&picture);
    bool zoom = false;
    int x = 0, y = 0;
    // The image panel's SetZoom takes integer pixel coordinates.
    image->SetZoom(zoom, x, y);
    Pointry ring;
    ring.push_back(Point(50, 0, MapPointType::Circle, "", red));      // header: radius
    ring.push_back(Point(150, 200, MapPointType::Circle, "C", red)); // centre pixel
    ring.AddBreak();                                                  // first ring point off
    // Ring points are (row 120, column), all in the picture, so every coordinate here is
    // non-negative.
    for (int column : {210, 230, 250, 250, 230, 210})
        ring.push_back(Point(120, column, MapPointType::Circle, "", red));
    ring.AddBreak();
    image->DrawMap();
    // Both flags false: the image panel joins consecutive points with straight pieces.
    image->DrawPointList(&ring, false, false, LabelMode::MarkersAndLabels, 0);
    // Only a segment taken from a non-ring record could fail this, as the message names the break.
    for (const auto& e : image->ends)
        for (double v : e)
            EXPECT_GE(v, 0) << "a segment reaches the break at (" << e[0] << ", " << e[1]
                            << ") - (" << e[2] << ", " << e[3] << ")";
}

TEST_F(MapFixture, MarkerLongitudeWrapsOnTheWorldMapOnly)
{
    auto* map = Make<Recording<FlatMap>>(wxSize(1000, 800));
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    map->DrawMap();
    // Longitude 190 is drawn where -170 is; curPx and curPy hold the position the marker was drawn
    // at.
    map->DrawMarker(10, 190, red, "", MarkerShape::Plus);
    int px = 0, py = 0;
    map->WorldToPixel(-170, 10, px, py);
    EXPECT_EQ(wxPoint(map->curPx, map->curPy), wxPoint(px, py));

    auto* image = Make<ImageMap>(wxSize(1000, 800));
    const wxBitmap picture(Gradient(1000, 800));
    image->mapPicture = const_cast<wxBitmap*>(&picture);
    bool izoom = false;
    int x = 0, y = 0;
    image->SetZoom(izoom, x, y);
    image->DrawMap();
    // On the image panel the first coordinate is the row and the second the column, and there is
    // no wrapping; with a 1000 x 800 picture in a 1000 x 800 panel, picture pixel equals screen
    // pixel.
    image->DrawMarker(50, 400, red, "", MarkerShape::Square);
    EXPECT_EQ(wxPoint(image->curPx, image->curPy), wxPoint(400, 50)) << "column 400, row 50";
}

TEST_F(MapFixture, ImagePanelDrawsThePictureInPixelsWithStraightLines)
{
    const wxImage source = Gradient(300, 200);
    const wxBitmap picture(source);
    auto* image = Make<Recording<ImageMap>>(wxSize(1000, 800));
    EXPECT_FALSE(image->showEquator);
    EXPECT_FALSE(image->showGrid);
    image->mapPicture = const_cast<wxBitmap*>(&picture);
    bool zoom = false;
    int x = 0, y = 0;
    image->SetZoom(zoom, x, y);
    // Unzoomed, the returned centre is the picture's middle: (300 / 2, 200 / 2).
    EXPECT_EQ(wxPoint(x, y), wxPoint(150, 100));
    image->DrawMap();
    // 1000 columns for 300 picture pixels scales by 10 / 3, so 200 rows become 666.7; the plot
    // ends at row 666.
    EXPECT_EQ(image->plotBottom, 666) << "letterboxed: R(999 / 1.5) + 1 rows";
    int px = 0, py = 0;
    image->WorldToPixel(0, 0, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(0, 0)) << "row 0 at the top";
    // The last column 299 and row 199 land on the plot's right and bottom edges.
    image->WorldToPixel(299, 199, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(999, 666));
    double wx = 0, wy = 0;
    // PixelToWorld inverts WorldToPixel exactly at the corner.
    image->PixelToWorld(999, 666, wx, wy);
    EXPECT_NEAR(wx, 299, 1e-9);
    EXPECT_NEAR(wy, 199, 1e-9);

    Pointry pixels;
    pixels.push_back(Point(10, 10, MapPointType::Vertex, "", red));   // row 10, column 10
    pixels.push_back(Point(190, 290, MapPointType::Vertex, "", red)); // far apart: one piece
    pixels.push_back(Point(20, 280, MapPointType::Marked, "NE", red));
    image->Reset();
    image->DrawPointList(&pixels, false, false, LabelMode::MarkersAndLabels, MarkerShape::Square);
    // Three points, so two straight pieces; the second pair's marked point ends the line.
    EXPECT_EQ(image->segments, 2);
    ASSERT_EQ(image->markers.size(), 2u);
    // The line's first point gets a dot; the marked point gets its label and the requested shape.
    EXPECT_EQ(image->markers[0], (MarkerCall{10, 10, "", MarkerShape::Dot}));
    EXPECT_EQ(image->markers[1], (MarkerCall{20, 280, "NE", MarkerShape::Square}));
    const PixelSet redPixels = PixelsOf(image->GetBufferImage(), 255, 0, 0);
    image->WorldToPixel(10, 10, px, py);
    EXPECT_TRUE(redPixels.count({px, py}));
    image->WorldToPixel(290, 190, px, py);
    EXPECT_TRUE(redPixels.count({px, py}));
    // (150, 100) is the midpoint of the piece from (10, 10) to (290, 190), so the line passes
    // within a row of it.
    image->WorldToPixel(150, 100, px, py);
    EXPECT_TRUE(redPixels.count({px, py}) || redPixels.count({px, py - 1}) ||
                redPixels.count({px, py + 1}))
        << "a straight line through the middle";
}

TEST_F(MapFixture, ImageZoomStretchesTheCropTwice)
{
    const wxImage source = Gradient(3000, 2000);
    const wxBitmap picture(source);
    auto* image = Make<ImageMap>(wxSize(1001, 801));
    image->mapPicture = const_cast<wxBitmap*>(&picture);
    bool zoom = true;
    int x = 2990, y = 1990;
    // Zoom asked near the bottom-right corner of a 3000 x 2000 picture in a 1001 x 801 panel.
    image->SetZoom(zoom, x, y);
    ASSERT_TRUE(zoom);
    // The centre is pulled in so the crop stays in the picture: 2499 + 250 = 2749 and 1599 + 200 =
    // 1799, and the crop ends at 3000 and 2000.
    EXPECT_EQ(wxPoint(x, y), wxPoint(2749, 1799));
    EXPECT_EQ(wxRect(image->cropX, image->cropY, image->cropW, image->cropH),
              wxRect(2499, 1599, 501, 401));
    image->DrawMap();
    // 501 crop columns stretched over 1001 screen columns end at column 1000.
    EXPECT_EQ(image->plotRight, 1000);
    const wxImage shown = image->GetBufferImage();
    // Each screen pixel shows the crop pixel under its centre (501 onto 1001
    // columns, 401 onto 801 rows); the toolkit may smooth by a step or two.
    for (const wxPoint d : {wxPoint(201, 201), wxPoint(501, 601), wxPoint(999, 799)}) {
        // For (201, 201): 201.5 * 501 / 1001 = 100.85, giving 2599, and 201.5 * 401 / 801 =
        // 100.87, giving 1699.
        const int sx = 2499 + static_cast<int>((d.x + 0.5) * 501 / 1001);
        const int sy = 1599 + static_cast<int>((d.y + 0.5) * 401 / 801);
        EXPECT_NEAR(shown.GetRed(d.x, d.y), source.GetRed(sx, sy), 2) << d.x << "," << d.y;
        EXPECT_NEAR(shown.GetGreen(d.x, d.y), source.GetGreen(sx, sy), 2) << d.x << "," << d.y;
    }
    int px = 0, py = 0;
    image->WorldToPixel(2499, 1599, px, py);
    EXPECT_EQ(wxPoint(px, py), wxPoint(0, 0));
}

TEST_F(MapFixture, OnePixelImageNeverGivesAnInfiniteScale)
{
    // A one-pixel-wide and a one-pixel-high picture, each drawn unzoomed and zoomed.
    const wxBitmap thin(wxImage(1, 300));
    const wxBitmap flat(wxImage(300, 1));
    for (const wxBitmap* picture : {&thin, &flat}) {
        auto* image = Make<ImageMap>(wxSize(400, 300));
        image->mapPicture = const_cast<wxBitmap*>(picture);
        for (bool want : {false, true}) {
            bool zoom = want;
            int x = 5, y = 5;
            image->SetZoom(zoom, x, y);
            image->DrawMap();
            // Both scales must be finite and the horizontal one nonzero, so PixelToWorld has
            // something to divide by.
            EXPECT_TRUE(std::isfinite(image->pixPerX) && std::isfinite(image->pixPerY));
            EXPECT_NE(image->pixPerX, 0.0);
            double wx = 0, wy = 0;
            image->PixelToWorld(3, 3, wx, wy);
            EXPECT_TRUE(std::isfinite(wx) && std::isfinite(wy));
            // A zero-length line on such a picture must run without failing.
            image->MoveTo(0, 0);
            image->LineTo(0, 0);
        }
    }
}

// The world map as the main window shows it: a shown 1000 x 520 panel, the
// whole world drawn, labels at font scale 0.7.
struct WorldMapScreenshot : ::testing::Test
{
    // The host is 1000 x 520, the size the main window gives the world map.
    HostPtr host{new PanelHost(wxSize(1000, 520))};
    FlatMap* map = new FlatMap(host.get());
    // The host is shown and the map waited for until it fills the host, so InitBuffer takes the
    // shown size; the font scale is set after DrawMap.
    void Draw(bool grid)
    {
        host->Show();
        ASSERT_TRUE(WaitUntil([&] { return map->GetClientSize() == host->GetClientSize(); }));
        map->showGrid = grid;
        bool zoom = false;
        double lat = 0, lon = 0;
        map->InitBuffer();
        map->SetZoom(zoom, lat, lon);
        map->DrawMap();
        map->SetFontScale(0.7);
    }
    // Each screenshot test shows the host, so it is hidden again afterwards.
    void TearDown() override { host->Hide(); }
};

TEST_F(WorldMapScreenshot, FixtureListOnTheWorldMap)
{
    Pointry list;
    FillFixture(list);
    ASSERT_NO_FATAL_FAILURE(Draw(true));
    map->DrawPointList(&list, true, true, LabelMode::AllLabels, MarkerShape::Square);
    // The counter is cleared so that only a refresh asked for while painting would count.
    host->refreshes = 0;
    PaintNow(map);
    // Painting the finished buffer must not ask the host to refresh.
    EXPECT_EQ(host->refreshes, 0);
    EXPECT_TRUE(SaveWindowPng(host.get(), ScreenshotPath("flatmap-fixture")));
}

TEST_F(WorldMapScreenshot, CityLabelsAreAntialiased)
{
    ASSERT_NO_FATAL_FAILURE(Draw(false));
    // Labels are drawn with vertical alignment 1, as after a list walk.
    map->alignV = 1;
    const struct
    {
        double lat, lon;
        const char* name;
    } cities[] = {{-33.8688, 151.2093, "Sydney"},    {-31.9523, 115.8613, "Perth"},
                  {-37.8136, 144.9631, "Melbourne"}, {-12.4634, 130.8456, "Darwin"},
                  {-33.9249, 18.4241, "Cape Town"},  {51.5074, -0.1278, "London"},
                  {40.7128, -74.006, "New York"},    {35.6762, 139.6503, "Tokyo"}};
    for (const auto& c : cities)
        map->DrawMarker(c.lat, c.lon, *wxYELLOW, c.name, MarkerShape::Square);
    PaintNow(map);
    const wxImage image = map->GetBufferImage();
    // Every label has grey levels between its yellow and the sea's dark blue.
    for (const auto& c : cities) {
        SCOPED_TRACE(c.name);
        // MoveTo puts the city's anchor pixel into curPx and curPy.
        map->MoveTo(c.lon, c.lat);
        int partial = 0;
        // An 11-row band from 4 to 29 columns right of the anchor, where each label's text falls.
        for (int y = map->curPy - 5; y <= map->curPy + 5; ++y)
            for (int x = map->curPx + 4; x < map->curPx + 30; ++x) {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                // A pixel counts as an edge when red and green are both between 60 and 200 and
                // blue stays under 80.
                partial += r > 60 && r < 200 && g > 60 && g < 200 && b < 80;
            }
        EXPECT_GT(partial, 3);
    }
    EXPECT_TRUE(SaveBitmapPng(wxBitmap(image), ScreenshotPath("flatmap-city-labels")));
    // Australia, four times enlarged, as a person would look closely.
    EXPECT_TRUE(
        SaveBitmapPng(wxBitmap(image.GetSubImage(wxRect(780, 270, 200, 110)).Scale(800, 440)),
                      ScreenshotPath("flatmap-city-labels-australia")));
}

// A long walk with every vertex labelled, as a traced track with waypoint
// labels shown: each label drawn where it has room, the others left out.
TEST_F(WorldMapScreenshot, CrowdedTraceLabelsLeaveRoomForEachOther)
{
    Pointry list;
    // 3000 vertices labelled P0 to P2999 along a wavy track north-east from 40 S 112 E, far too
    // many for every label to fit.
    for (int i = 0; i < 3000; ++i) {
        const double lat = -40 + i * 0.012, lon = 112 + i * 0.01 + 4 * std::sin(i * 0.004);
        list.push_back(MapPoint(lat, lon, NoAltitude, MapPointType::Vertex,
                                wxString::Format("P%d", i), yellow));
    }
    ASSERT_NO_FATAL_FAILURE(Draw(false));
    // The first walk, straight after Draw, is the picture kept.
    map->DrawPointList(&list, true, true, LabelMode::AllLabels, MarkerShape::Square);
    const wxImage image = map->GetBufferImage();
    // Set up as in Draw and walked again: the same labels must be left out, so the picture
    // matches.
    map->DrawMap();
    map->SetFontScale(0.7);
    map->DrawPointList(&list, true, true, LabelMode::AllLabels, MarkerShape::Square);
    EXPECT_TRUE(SameImages(map->GetBufferImage(), image)) << "the same list, the same picture";
    EXPECT_TRUE(SaveBitmapPng(wxBitmap(image), ScreenshotPath("flatmap-crowded-labels")));
    // An enlarged crop of the crowded part of the track.
    EXPECT_TRUE(
        SaveBitmapPng(wxBitmap(image.GetSubImage(wxRect(790, 250, 150, 140)).Scale(600, 560)),
                      ScreenshotPath("flatmap-crowded-labels-enlarged")));
}

TEST(ImageMapScreenshot, FixtureListInImagePixels)
{
    // The fixture list in image pixels of a 1000 x 500 picture of the world.
    Pointry list;
    FillFixture(list);
    Pointry pixels;
    // Starts true, so a circle record at the list's start counts as a header just as one after a
    // break does.
    bool afterBreak = true;
    for (const MapPoint& p : list) {
        MapPoint q = p;
        const bool header = afterBreak && p.type == MapPointType::Circle;
        // Headers keep their radius and break records their coordinates; only real points are
        // moved into pixels.
        if (p.IsRealPoint() && !header) {
            // Longitude -180 to 180 becomes column 0 to 999 and latitude 90 to -90 row 0 to 499;
            // Cape (-30, 20) becomes column 555, row 332.7.
            q.lon = (p.lon + 180) / 360 * 999;
            q.lat = (90 - p.lat) / 180 * 499;
        }
        // Remembers whether this record was a break, for the next record's header test.
        afterBreak = p.type == MapPointType::Break;
        pixels.push_back(q);
    }
    // The built-in world picture, scaled to the 1000 x 500 the conversion above assumes.
    const wxBitmap world(LoadResourceImage("defaultmap").Scale(1000, 500));
    HostPtr host(new PanelHost(wxSize(800, 420)));
    auto* image = new ImageMap(host.get());
    host->Show();
    // Waits for the panel to fill the shown host before InitBuffer sizes the buffer.
    ASSERT_TRUE(WaitUntil([&] { return image->GetClientSize() == host->GetClientSize(); }));
    image->mapPicture = const_cast<wxBitmap*>(&world);
    bool zoom = false;
    int x = 0, y = 0;
    image->InitBuffer();
    image->SetZoom(zoom, x, y);
    image->DrawMap();
    image->SetFontScale(1.0);
    image->DrawPointList(&pixels, false, false, LabelMode::MarkersAndLabels, MarkerShape::Diamond);
    image->SetDrawColour(*wxRED);
    // A red plus near the picture's middle, so the screenshot shows where its centre falls.
    image->DrawPlus(500, 250);
    PaintNow(image);
    EXPECT_TRUE(SaveWindowPng(host.get(), ScreenshotPath("imagemap-fixture")));
    host->Hide();
}
