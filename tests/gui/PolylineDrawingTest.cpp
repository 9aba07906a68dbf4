// The point-list walk strokes its lines straight on the graphics context and
// fills their end pixels in one go per colour. These tests draw the same lists
// a second time piece by piece, through the panels' own segment, curve and
// marker operations outside a batch, and require the two pictures to be equal
// pixel for pixel.
#include "FlatMap.h"
#include "ImageMap.h"
#include "NumericHelpers.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "TraceWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <utility>

namespace {

// The walk of a list of vertices and marked points (label mode 0), each piece
// drawn at once, its labels where there is room as a list's are.
void DrawPieceByPiece(FlatMap& map, const Pointry& list, bool ellipsoid, bool geodesic, int shape)
{
    map.alignH = 0;
    map.alignV = 1;
    map.skipCrowdedText = true;
    bool penUp = true;
    MapPoint previous;
    for (const MapPoint& record : list) {
        if (record.type == MapPointType::Break) {
            penUp = true;
            continue;
        }
        map.SetDrawColour(record.colour);
        if (penUp) {
            map.DrawMarker(record.lat, record.lon, record.colour, wxEmptyString, MarkerShape::Dot);
        } else if (!geodesic) {
            map.DrawSegment(previous.lat, previous.lon, record.lat, record.lon);
        } else {
            const int n =
                FlatMapMath::GeodesicPieces(record.lat - previous.lat, record.lon - previous.lon);
            if (ellipsoid)
                map.DrawGeodesic(n, previous.lat, previous.lon, record.lat, record.lon);
            else
                map.DrawGreatCircle(n, previous.lat, previous.lon, record.lat, record.lon);
        }
        if (record.type == MapPointType::Marked)
            map.DrawMarker(record.lat, record.lon, record.colour, record.label, shape);
        previous = record;
        penUp = false;
    }
    map.skipCrowdedText = false;
}

struct PolylineFixture : WidePanelFixture
{
};

const Walk walks[] = {
    {"one colour, steps below a pixel", 1, 5, 300, 0.05, 0, 0, 0},
    {"one colour, pixel-sized steps, repeated points", 2, 5, 300, 0.6, 0, 0, 7},
    {"a colour per vertex", 3, 3, 200, 0.6, 1, 0, 0},
    {"colours in runs, labelled markers", 4, 4, 200, 1.5, 13, 50, 0},
    {"long steps across the date line", 5, 4, 40, 40, 0, 9, 0},
    {"medium steps, colour runs", 6, 4, 80, 8, 5, 0, 3},
};

} // namespace

TEST_F(PolylineFixture, WorldMapPicturesEqualPieceByPiece)
{
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    map->screenPixels = false; // every piece, as the reference draws it
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        const std::unique_ptr<Pointry> list = MakeWalk(w);
        for (int mode = 0; mode < 3; ++mode) {
            const bool ellipsoid = mode == 0, geodesic = mode < 2;
            map->DrawMap();
            map->DrawPointList(list.get(), ellipsoid, geodesic, LabelMode::MarkersAndLabels,
                               MarkerShape::Square);
            const wxImage batched = map->GetBufferImage();
            map->DrawMap();
            DrawPieceByPiece(*map, *list, ellipsoid, geodesic, MarkerShape::Square);
            EXPECT_EQ(DifferentPixels(batched, map->GetBufferImage()), 0u)
                << "ellipsoid " << ellipsoid << " geodesic " << geodesic;
            if (w.seed == 4 && mode == 0) {
                EXPECT_TRUE(
                    batched.SaveFile(ScreenshotPath("polyline-world-map"), wxBITMAP_TYPE_PNG));
            }
        }
    }
}

TEST_F(PolylineFixture, ImagePanelPicturesEqualPieceByPiece)
{
    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap background(picture);
    image->mapPicture = &background;
    for (bool zoomed : {false, true}) {
        bool zoom = zoomed;
        int x = 2000, y = 1000;
        image->SetZoom(zoom, x, y);
        for (const Walk& w : walks) {
            SCOPED_TRACE(w.what);
            const std::unique_ptr<Pointry> pixels = ToPixels(*MakeWalk(w));
            image->DrawMap();
            image->DrawPointList(pixels.get(), false, false, LabelMode::MarkersAndLabels,
                                 MarkerShape::Diamond);
            const wxImage batched = image->GetBufferImage();
            image->DrawMap();
            DrawPieceByPiece(*image, *pixels, false, false, MarkerShape::Diamond);
            EXPECT_EQ(DifferentPixels(batched, image->GetBufferImage()), 0u) << "zoomed " << zoomed;
        }
    }
    image->mapPicture = nullptr;
}

namespace {
// Whether a pixel other than the base's lies within one pixel of (x, y).
bool NearDrawn(const wxImage& drawn, const wxImage& base, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= drawn.GetWidth() || py >= drawn.GetHeight())
                continue;
            if (!IsColour(drawn, px, py, base.GetRed(px, py), base.GetGreen(px, py),
                          base.GetBlue(px, py)))
                return true;
        }
    return false;
}

// The panel's list drawn sized to the screen and with every record drawn in
// full: they may differ only in pixels beside the lines (where a line at most
// two pixels long is straight instead of in geodesic pieces), as antialiasing
// would; drawn again over the same picture, the list gives back exactly what
// it drew.
void ExpectScreenSizedLikeEveryRecord(FlatMap& panel, const Pointry& list, bool geodesic,
                                      const char* screenshot)
{
    panel.DrawMap();
    const wxImage base = panel.GetBufferImage();
    panel.screenPixels = false;
    panel.DrawMap();
    panel.DrawPointList(&list, geodesic, geodesic, LabelMode::MarkersAndLabels,
                        MarkerShape::Square);
    const wxImage reference = panel.GetBufferImage();
    panel.screenPixels = true;
    panel.DrawMap();
    panel.DrawPointList(&list, geodesic, geodesic, LabelMode::MarkersAndLabels,
                        MarkerShape::Square);
    const wxImage screenSized = panel.GetBufferImage();
    EXPECT_TRUE(screenSized.SaveFile(ScreenshotPath(screenshot), wxBITMAP_TYPE_PNG));
    const size_t drawn = DifferentPixels(base, reference);
    ASSERT_GT(drawn, 10000u);
    size_t differing = 0, astray = 0;
    for (int y = 0; y < reference.GetHeight(); ++y)
        for (int x = 0; x < reference.GetWidth(); ++x)
            if (!IsColour(screenSized, x, y, reference.GetRed(x, y), reference.GetGreen(x, y),
                          reference.GetBlue(x, y))) {
                ++differing;
                astray += !NearDrawn(reference, base, x, y) || !NearDrawn(screenSized, base, x, y);
            }
    // An antialiased line would change most of the pixels along it; these
    // differ only where a line two pixels long sets its middle pixel beside
    // where its geodesic pieces set it.
    EXPECT_LE(differing, drawn / 8) << differing << " of " << drawn << " drawn pixels";
    EXPECT_EQ(astray, 0u) << "pixels that differ away from the lines";
    panel.DrawMap();
    panel.DrawPointList(&list, geodesic, geodesic, LabelMode::MarkersAndLabels,
                        MarkerShape::Square);
    EXPECT_EQ(DifferentPixels(panel.GetBufferImage(), screenSized), 0u) << "drawn again";
}
} // namespace

TEST_F(PolylineFixture, ScreenSizedDrawingShowsWhatEveryRecordDrawnShows)
{
    // 100,000 vertices: lines of 1000 in steps below a degree, a colour per
    // vertex, every hundredth a labelled marked point.
    const Walk walk{"long trace", 7, 100, 1000, 0.6, 1, 100, 0};
    const std::unique_ptr<Pointry> list = MakeWalk(walk);
    ASSERT_GE(list->size(), 100000u);
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    {
        SCOPED_TRACE("world map");
        ExpectScreenSizedLikeEveryRecord(*map, *list, true, "screen-sized-world-map");
    }

    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap background(picture);
    image->mapPicture = &background;
    const std::unique_ptr<Pointry> pixels = ToPixels(*list);
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "image zoomed" : "image");
        bool zoomImage = zoomed;
        int x = 2000, y = 1000;
        image->SetZoom(zoomImage, x, y);
        ExpectScreenSizedLikeEveryRecord(
            *image, *pixels, false, zoomed ? "screen-sized-image-zoomed" : "screen-sized-image");
    }
    image->mapPicture = nullptr;
}

TEST_F(PolylineFixture, AListDrawnAgainShowsEveryChange)
{
    const Walk walk{"trace", 8, 5, 300, 0.6, 0, 50, 0};
    const std::unique_ptr<Pointry> list = MakeWalk(walk);
    Pointry other;
    other.push_back(MapPoint(0, 0, NoAltitude, 0, "", *wxRED));
    // The list drawn again on one panel, and drawn afresh on another (after
    // a different list, so that nothing drawn before is given back).
    auto* again = Make<FlatMap>();
    auto* fresh = Make<FlatMap>();
    const auto view = [&](double shift) {
        for (FlatMap* map : {again, fresh}) {
            bool zoom = false;
            double lat = 0, lon = 0;
            map->SetZoom(zoom, lat, lon);
            map->viewXMin += shift;
            map->viewXMax += shift;
        }
    };
    const auto draw = [&](FlatMap* map, const Pointry* drawn) {
        map->DrawMap();
        map->DrawPointList(drawn, true, true, LabelMode::MarkersAndLabels, MarkerShape::Square);
        return map->GetBufferImage();
    };
    view(0);
    draw(again, list.get());
    struct Change
    {
        const char* what;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"a record moved through an iterator", [&] { std::next(list->begin(), 700)->lat += 20; }},
        {"a colour changed through a reference", [&] { list->back().colour = *wxGREEN; }},
        {"a record appended",
         [&] { list->push_back(MapPoint(-40, 100, NoAltitude, 0, "", *wxRED)); }},
        {"records erased",
         [&] { list->erase(std::next(list->begin(), 10), std::next(list->begin(), 400)); }},
        {"the view moved", [&] { view(30); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const wxImage drawnAgain = draw(again, list.get());
        draw(fresh, &other);
        EXPECT_EQ(DifferentPixels(drawnAgain, draw(fresh, list.get())), 0u);
    }
}

namespace {
// The list drawn with and without passing over blocks, over the same base
// map, in both label modes that differ for plain vertices: the same pixels.
void ExpectBlocksShowEveryRecord(FlatMap& panel, const Pointry& list, bool geodesic)
{
    for (const int mode : {LabelMode::MarkersAndLabels, LabelMode::AllLabels}) {
        SCOPED_TRACE(mode == LabelMode::AllLabels ? "all labels" : "markers and labels");
        panel.blockIndex = false;
        panel.DrawMap();
        const wxImage base = panel.GetBufferImage();
        panel.DrawPointList(&list, geodesic, geodesic, mode, MarkerShape::Square);
        const wxImage reference = panel.GetBufferImage();
        panel.blockIndex = true;
        panel.DrawMap();
        panel.DrawPointList(&list, geodesic, geodesic, mode, MarkerShape::Square);
        const wxImage blocks = panel.GetBufferImage();
        ASSERT_GT(DifferentPixels(base, reference), 500u);
        EXPECT_EQ(DifferentPixels(blocks, reference), 0u);
        ASSERT_NE(panel.Blocks(), nullptr);
        EXPECT_EQ(panel.Blocks()->Records(), list.size());
    }
}
} // namespace

TEST_F(PolylineFixture, ATracedPointOrAnUndoChangesOnlyTheBlocksAtTheEnd)
{
    // A point traced into a large list, or undone, redraws it with its
    // blocks brought up to it, not made anew; any other change makes them anew.
    std::unique_ptr<Pointry> log = MakeLog(5, 20000, 5000);
    std::unique_ptr<Pointry> pixels = LogPixels(*log);
    auto* map = Make<FlatMap>();
    bool zoom = true;
    double lat = 47.4, lon = 8.5;
    map->SetZoom(zoom, lat, lon);
    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 235, 230, 215);
    wxBitmap background(picture);
    image->mapPicture = &background;
    bool zoomImage = true;
    int x = 2000, y = 1000;
    image->SetZoom(zoomImage, x, y);
    const struct
    {
        FlatMap* panel;
        Pointry* list;
        bool geodesic;
        double step; // a view a little apart at each redraw
    } panels[] = {{map, log.get(), true, 0.001}, {image, pixels.get(), false, 0.5}};
    // The list drawn with its blocks at a new view: the pixels of every record drawn.
    const auto draw = [&](const auto& p) {
        p.panel->viewXMin += p.step;
        p.panel->viewXMax += p.step;
        p.panel->blockIndex = false;
        p.panel->DrawMap();
        p.panel->DrawPointList(p.list, p.geodesic, p.geodesic, LabelMode::MarkersAndLabels,
                               MarkerShape::Square);
        const wxImage reference = p.panel->GetBufferImage();
        p.panel->blockIndex = true;
        p.panel->DrawMap();
        p.panel->DrawPointList(p.list, p.geodesic, p.geodesic, LabelMode::MarkersAndLabels,
                               MarkerShape::Square);
        EXPECT_EQ(DifferentPixels(p.panel->GetBufferImage(), reference), 0u);
    };
    const wxColour translucent(0, 200, 80, 120);
    const auto trace = [](Pointry& list, int n, const wxColour& colour) {
        for (int i = 0; i < n; ++i) {
            const MapPoint& last = list.back();
            list.push_back(MapPoint(last.lat + 0.0004, last.lon + 0.0007, NoAltitude,
                                    MapPointType::Vertex, wxString(), colour));
        }
    };
    const struct
    {
        const char* what;
        std::function<void(Pointry&)> change;
        bool kept; // the blocks brought up to the list, not made anew
    } changes[] = {
        {"a point traced", [&](Pointry& l) { trace(l, 1, l.back().colour); }, true},
        {"three more in a translucent colour", [&](Pointry& l) { trace(l, 3, translucent); }, true},
        {"a break and a point", [&](Pointry& l) {
             const MapPoint first = std::as_const(l).front();
             l.AddBreak();
             l.push_back(
                 MapPoint(first.lat, first.lon, NoAltitude, MapPointType::Marked, "new", *wxBLUE));
         },
         true},
        {"one undone", [](Pointry& l) { l.pop_back(); }, true},
        {"five undone, across a leaf", [](Pointry& l) {
             for (int i = 0; i < 5; ++i)
                 l.pop_back();
         },
         true},
        {"the last point's colour", [](Pointry& l) { l.back().colour = *wxBLACK; }, true},
        {"a record in the middle moved", [](Pointry& l) { std::next(l.begin(), 9000)->lat += 1; },
         false},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.panel == map ? "world map" : "image");
        draw(p);
        draw(p);
        ASSERT_NE(p.panel->Blocks(), nullptr) << "the same list at another view";
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            const RecordBlocks* before = p.panel->Blocks();
            const size_t made = p.panel->BlocksMade();
            c.change(*p.list);
            draw(p);
            ASSERT_NE(p.panel->Blocks(), nullptr);
            EXPECT_EQ(p.panel->Blocks()->Records(), p.list->size());
            if (c.kept) {
                EXPECT_EQ(p.panel->Blocks(), before);
                EXPECT_EQ(p.panel->BlocksMade(), made);
            } else {
                EXPECT_EQ(p.panel->BlocksMade(), made + 1) << "made anew";
            }
        }
    }
    image->mapPicture = nullptr;
}

TEST_F(PolylineFixture, BlocksPassedOverShowWhatEveryRecordShows)
{
    // 100,000 positions in lines of 20,000.
    std::unique_ptr<Pointry> log = MakeLog(11, 100000, 20000);
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    wxImage world(4000, 2000);
    world.SetRGB(wxRect(0, 0, 4000, 2000), 20, 40, 120);
    wxBitmap worldPicture(world);
    map->mapPicture = &worldPicture;
    // The whole world, zoomed in on the log, and panned off its centre by
    // a fraction of a pixel and by many.
    const struct
    {
        const char* what;
        bool zoom;
        double shift;
    } views[] = {{"whole world", false, 0},
                 {"zoomed in", true, 0},
                 {"zoomed, panned a little", true, 0.0123},
                 {"zoomed, panned far", true, 7.77}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        bool zoom = v.zoom;
        double lat = 47.4, lon = 8.5;
        map->SetZoom(zoom, lat, lon);
        map->viewXMin += v.shift;
        map->viewXMax += v.shift;
        ExpectBlocksShowEveryRecord(*map, *log, true);
    }
    map->mapPicture = nullptr;

    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 235, 230, 215);
    wxBitmap background(picture);
    image->mapPicture = &background;
    std::unique_ptr<Pointry> pixels = LogPixels(*log);
    const struct
    {
        const char* what;
        bool zoom;
        int x, y;
    } imageViews[] = {
        {"whole picture", false, 0, 0}, {"zoomed in", true, 2000, 1000}, {"zoomed off its start", true, 2250, 850}};
    for (const auto& v : imageViews) {
        SCOPED_TRACE(v.what);
        bool zoom = v.zoom;
        int x = v.x, y = v.y;
        image->SetZoom(zoom, x, y);
        ExpectBlocksShowEveryRecord(*image, *pixels, false);
    }
    // The blocks follow the list's changes.
    std::next(pixels->begin(), 50000)->lon += 300;
    pixels->back().colour = *wxGREEN;
    ExpectBlocksShowEveryRecord(*image, *pixels, false);
    image->mapPicture = nullptr;
}
