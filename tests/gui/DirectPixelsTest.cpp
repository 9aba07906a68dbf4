// The panels write lines and pixels straight into their buffer and take the
// ends of short curve pieces from the straight line. Each test draws the
// same things a second time through the toolkit alone (directPixels off) or
// with every curve piece solved (exactCurves on) and requires the two
// pictures to be equal pixel for pixel.
#include "FlatMap.h"
#include "ImageMap.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "TraceWalks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace {

struct DirectPixelsFixture : WidePanelFixture
{
    // The picture of draw() on a white buffer, written directly and through
    // the toolkit; the number of pixels where they differ.
    size_t Differences(PlotPanel& panel, const std::function<void(PlotPanel&)>& draw,
                       const std::function<void(PlotPanel&)>& setUp = {})
    {
        wxImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            panel.directPixels = i == 0;
            panel.InitBuffer();
            if (setUp)
                setUp(panel);
            draw(panel);
            pictures[i] = panel.GetBufferImage();
        }
        panel.directPixels = true;
        return DifferentPixels(pictures[0], pictures[1]);
    }
};

void Line(PlotPanel& p, int x0, int y0, int x1, int y1)
{
    p.MoveToPx(x0, y0);
    p.LineToPx(x1, y1);
}

// The clips a panel draws under: none (the whole buffer) and a plot box.
const std::function<void(PlotPanel&)> clips[] = {
    {},
    [](PlotPanel& p) {
        p.plotRight = 1000;
        p.plotBottom = 600;
        p.ClipToPlotBox();
    },
};

} // namespace

TEST_F(DirectPixelsFixture, ShortLinesInEveryDirectionEqualTheToolkits)
{
    // Every line up to 24 pixels each way, apart from each other in cells of
    // 52 pixels, a few hundred to a picture.
    auto* panel = Make<PlotPanel>();
    constexpr int reach = 24, cell = 2 * reach + 4, perRow = 1280 / cell, rows = 800 / cell;
    std::vector<std::pair<int, int>> all;
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            all.push_back({dx, dy});
    for (size_t first = 0; first < all.size(); first += perRow * rows) {
        for (bool batched : {false, true}) {
            const auto draw = [&](PlotPanel& p) {
                if (batched)
                    p.BeginLineBatch();
                for (size_t i = first; i < std::min(all.size(), first + perRow * rows); ++i) {
                    const int n = static_cast<int>(i - first);
                    const int x = (n % perRow) * cell + cell / 2,
                              y = (n / perRow) * cell + cell / 2;
                    p.SetDrawColour(wxColour(n % 200, 40, 255 - n % 256));
                    Line(p, x, y, x + all[i].first, y + all[i].second);
                }
                if (batched)
                    p.EndLineBatch();
            };
            EXPECT_EQ(Differences(*panel, draw), 0u)
                << "lines from " << first << " batched " << batched;
        }
    }
}

TEST_F(DirectPixelsFixture, LongLinesAcrossAndBeyondTheClipEqualTheToolkits)
{
    auto* panel = Make<PlotPanel>();
    std::mt19937 random(99);
    std::uniform_int_distribution<int> far(-2000, 3300), near(-5, 5);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::array<int, 4>> lines;
        for (int i = 0; i < 15; ++i)
            lines.push_back({far(random), far(random), far(random), far(random)});
        // Along and across the clip's edges, and ends at far-off pixels.
        const int edge = round % 2 ? 1000 : 1279;
        lines.push_back({edge + near(random), -50, edge + near(random), 900});
        lines.push_back({-30, 600 + near(random), 1400, 600 + near(random)});
        lines.push_back({640, 400, 1 << 30, 5});
        lines.push_back({-(1 << 22) - 1, 300 + round, 700, 310});
        for (const auto& clip : clips) {
            const auto draw = [&](PlotPanel& p) {
                int n = 0;
                for (const auto& l : lines) {
                    p.SetDrawColour(wxColour(30 * n % 256, 90, 7 * n % 256));
                    Line(p, l[0], l[1], l[2], l[3]);
                    ++n;
                }
            };
            EXPECT_EQ(Differences(*panel, draw, clip), 0u)
                << "round " << round << (clip ? " with" : " without") << " a plot box";
        }
    }
}

TEST_F(DirectPixelsFixture, LinesOnAndAcrossTheClipsEdgesEqualTheToolkits)
{
    // Dots and short lines on the first and last rows and columns inside the
    // clip and on the ones just outside, along the edges and across them at
    // shallow and steep slopes, as the world map's date-line pieces end.
    auto* panel = Make<PlotPanel>();
    for (const auto& clip : clips) {
        const auto draw = [&](PlotPanel& p) {
            const int right = clip ? p.plotRight : p.bufferWidthLess1 + 1;
            const int bottom = clip ? p.plotBottom : p.bufferHeightLess1 + 1;
            const int xs[] = {-2, -1, 0, 1, right - 2, right - 1, right, right + 1};
            const int ys[] = {-1, 0, 1, bottom - 1, bottom, bottom + 2};
            const int reaches[][2] = {{0, 0},    {0, 7},    {9, 0},   {3, 40},  {40, 3},
                                      {-5, -17}, {25, -25}, {-60, 1}, {1, -60}, {-2, 2}};
            int n = 0;
            for (int x : xs)
                for (int y : {40, 300, bottom / 2 + 3}) {
                    for (const auto& r : reaches) {
                        p.SetDrawColour(wxColour(255, 9 * n % 256, 0));
                        Line(p, x, y + 2 * n % 30, x + r[0], y + 2 * n % 30 + r[1]);
                        ++n;
                    }
                }
            for (int y : ys)
                for (int x : {50, 700, right / 2 + 5}) {
                    for (const auto& r : reaches) {
                        p.SetDrawColour(wxColour(0, 7 * n % 256, 255));
                        Line(p, x + 3 * n % 40, y, x + 3 * n % 40 + r[1], y + r[0]);
                        ++n;
                    }
                }
            // Across a corner.
            p.SetDrawColour(wxColour(0, 160, 0));
            Line(p, right - 20, bottom + 20, right + 20, bottom - 20);
            Line(p, -15, 10, 10, -15);
        };
        EXPECT_EQ(Differences(*panel, draw, clip), 0u)
            << (clip ? "with" : "without") << " a plot box";
    }
}

TEST_F(DirectPixelsFixture, PixelsMarkersAndTextInOneBatch)
{
    // Direct pixels mixed with what only the toolkit draws (text, circle
    // markers), each over the ones before. (A translucent colour's run is
    // blended once, where the toolkit blends each of its pieces: those are
    // compared with their opaque pixels in TranslucentRunsTest.)
    auto* panel = Make<PlotPanel>();
    const auto draw = [](PlotPanel& p) {
        p.BeginLineBatch();
        for (int i = 0; i < 60; ++i) {
            const int x = 30 + 20 * i, y = 40 + (i * 37) % 500;
            p.SetDrawColour(wxColour(200, 4 * i, i % 5 == 0 ? 128 : 0));
            Line(p, x - 40, y - 9, x + 25, y + 14);
            p.DrawPixel(x, y + 20);
            p.DrawPixel(-3, y);      // outside the buffer
            p.DrawPixel(x, 1 << 30); // far outside
            if (i % 3 == 0)
                p.DrawCircleMarker((x + 5) * p.xMax / p.plotRight, 50);
            if (i % 4 == 0) {
                p.MoveToPx(x - 10, y);
                p.DrawText(wxString::Format("T%d", i));
            }
            p.DrawSquare(x * p.xMax / p.plotRight, 30);
        }
        p.EndLineBatch();
    };
    for (const auto& clip : clips)
        EXPECT_EQ(Differences(*panel, draw, clip), 0u)
            << (clip ? "with" : "without") << " a plot box";
}

TEST_F(DirectPixelsFixture, TextAroundTheClipsEdgesEqualsTheToolkits)
{
    // Labels inside, across and just outside each edge of the clip, in every
    // alignment; only those that cannot show may be passed over.
    auto* panel = Make<PlotPanel>();
    const auto draw = [](PlotPanel& p) {
        const int right = p.plotRight, bottom = p.plotBottom;
        const int xs[] = {-60, -25, -8, -1, 3, 400, right - 4, right + 1, right + 9, right + 30};
        const int ys[] = {-30, -12, -4, 2, 300, bottom - 3, bottom + 2, bottom + 8, bottom + 25};
        int n = 0;
        for (int x : xs)
            for (int y : ys) {
                p.alignH = n % 3;
                p.alignV = n / 3 % 3;
                p.SetDrawColour(wxColour(20 * n % 256, 0, 120));
                p.MoveToPx(x, y);
                p.DrawText(n % 2 ? "Wg" : "Far label");
                ++n;
            }
    };
    for (const auto& clip : clips) {
        for (double scale : {0.7, 3.0})
            EXPECT_EQ(Differences(*panel, draw,
                                  [&](PlotPanel& p) {
                                      if (clip)
                                          clip(p);
                                      p.SetFontScale(scale);
                                  }),
                      0u)
                << (clip ? "with" : "without") << " a plot box, font scale " << scale;
    }
}

namespace {

struct LabelCase
{
    const char* what;
    std::vector<wxString> texts;
    double fontScale;
    int copies; // each text drawn this many times at other places
};

std::vector<wxString> ManyNames(int count)
{
    std::vector<wxString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(wxString::Format("N%d", i));
    return names;
}

} // namespace

TEST_F(DirectPixelsFixture, LabelsOfWholePanelsEqualTheToolkitsAtEveryRedraw)
{
    // Whole world maps with labels of each kind over the picture, graticule
    // and lines, in many colours and alignments, some across the plot box's
    // edges and beyond the buffer. The panel keeps what it laid out from one
    // redraw to the next: the second and third redraws, the third after the
    // buffer was made anew at another size and back, must equal the first
    // and the toolkit's own drawing.
    const LabelCase cases[] = {
        {"plain", {"P100", "Far label", "Wg", "x", "AV Ty"}, 0.7, 3},
        {"non-ASCII",
         {wxString::FromUTF8("Zürich"), wxString::FromUTF8("Ōsaka ŁÓDŹ"),
          wxString::FromUTF8("東京"), wxString::FromUTF8("Ελλάδα"), wxString::FromUTF8("القاهرة"),
          wxString::FromUTF8("e\xcc\x81t\xc3\xa9 °C ±5′")},
         1.0,
         2},
        {"large font", {"Label", wxString::FromUTF8("Ünïcödé"), "12:34"}, 3.0, 2},
        {"several lines and spaces", {"two\nlines", " lead", "trail ", "a  b"}, 1.0, 2},
        {"more texts than are kept", ManyNames(9000), 0.7, 1},
    };
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto draw = [&](bool fast) {
            map->directPixels = fast;
            map->DrawMap();
            map->SetFontScale(c.fontScale);
            map->BeginLineBatch();
            int n = 0;
            for (int copy = 0; copy < c.copies; ++copy)
                for (const wxString& text : c.texts) {
                    // Spread over the panel and past its edges, a colour and
                    // an alignment each, over a line of another colour.
                    const double x = -200 + (n * 7919 % 4100) / 10.0;
                    const double y = -100 + (n * 104729 % 2050) / 10.0;
                    map->SetDrawColour(wxColour(n * 37 % 256, n * 91 % 256, 255 - n * 13 % 256));
                    map->MoveTo(x - 3, y);
                    map->LineTo(x + 3, y + 1);
                    map->alignH = n % 3;
                    map->alignV = n / 3 % 3;
                    map->SetDrawColour(wxColour(255 - n * 29 % 256, n * 53 % 256, n * 17 % 200));
                    map->MoveTo(x, y);
                    map->DrawText(text);
                    ++n;
                }
            map->EndLineBatch();
            return map->GetBufferImage();
        };
        const wxImage toolkit = draw(false);
        const wxImage first = draw(true);
        const wxImage second = draw(true);
        map->SetSize(900, 500);
        map->InitBuffer();
        map->SetZoom(zoom, lat, lon);
        draw(true);
        map->SetSize(1280, 800);
        map->InitBuffer();
        map->SetZoom(zoom, lat, lon);
        const wxImage third = draw(true);
        EXPECT_GT(PixelsNot(toolkit, 0, 0, 0).size(), 0u);
        EXPECT_EQ(DifferentPixels(first, toolkit), 0u) << "first redraw";
        EXPECT_EQ(DifferentPixels(second, toolkit), 0u) << "second redraw";
        EXPECT_EQ(DifferentPixels(third, toolkit), 0u) << "after a buffer of another size";
        if (&c == &cases[1]) {
            EXPECT_TRUE(third.SaveFile(ScreenshotPath("labels-non-ascii"), wxBITMAP_TYPE_PNG));
        }
    }
    map->directPixels = true;
}

TEST_F(DirectPixelsFixture, TheWindowShowsPixelsWrittenAfterItsLastPaint)
{
    // The toolkit may keep a copy of the buffer for the screen; pixels
    // written straight into the buffer must reach the window all the same.
    auto* panel = Make<PlotPanel>();
    host->Show();
    panel->SetDrawColour(wxColour(0, 0, 255));
    Line(*panel, 10, 10, 300, 200);
    PaintNow(panel);
    for (int round = 0; round < 3; ++round) {
        const wxColour colour(250, 60 * round, 0);
        panel->SetDrawColour(colour);
        panel->BeginLineBatch();
        Line(*panel, 50, 100 + 40 * round, 600, 100 + 40 * round);
        panel->DrawPixel(700, 100 + 40 * round);
        panel->EndLineBatch();
        Line(*panel, 50, 120 + 40 * round, 600, 120 + 40 * round);
        PaintNow(panel);
        const wxImage shown = CaptureWindow(panel).ConvertToImage();
        const auto g = static_cast<unsigned char>(60 * round);
        for (const wxPoint& p : {wxPoint(300, 100 + 40 * round), wxPoint(700, 100 + 40 * round),
                                 wxPoint(300, 120 + 40 * round)})
            EXPECT_TRUE(IsColour(shown, p.x, p.y, 250, g, 0)) << "round " << round << " at " << p.x;
    }
    EXPECT_TRUE(SaveWindowPng(host.get(), ScreenshotPath("direct-pixels-window")));
}

namespace {

struct Segment
{
    const char* what;
    double lat1, lon1, lat2, lon2;
};

const Segment segments[] = {
    {"a step below a pixel", 20, 30, 20.01, 30.02},
    {"short, mid latitude", 45, 5, 45.5, 5.6},
    {"along a parallel far north", 70, -20, 70, -10},
    {"long, bulging toward the pole", 50, -60, 52, 40},
    {"across the equator", -12, 100, 14, 128},
    {"near the north pole", 86, 10, 87.5, 100},
    {"over the south pole", -85, 0, -84, 180},
    {"across the date line", 30, 175, 35, -170},
    {"just short of the date line", -40, 178.5, -40.3, 179.6},
    {"one point twice", 5, 5, 5, 5},
};

} // namespace

TEST_F(DirectPixelsFixture, CurvesEqualTheirSolvedPiecesAtEveryZoom)
{
    // Each segment as 5, 20 and 100 pieces on the ellipsoid and the sphere,
    // on the whole map and zoomed in to 60 and 600 pixels a degree around it,
    // and with it across each edge of the view and just beyond it.
    auto* map = Make<FlatMap>();
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    for (const Segment& s : segments) {
        SCOPED_TRACE(s.what);
        const double midLat = (s.lat1 + s.lat2) / 2, midLon = (s.lon1 + s.lon2) / 2;
        const double shifts[][2] = {{0, 0},  {1, 0},    {-1, 0},   {0, 1},
                                    {0, -1}, {1.02, 0}, {0, -1.05}};
        for (double pixelsPerDegree : {0.0, 60.0, 600.0})
            for (const auto& shift : shifts) {
                if (pixelsPerDegree == 0 && (shift[0] != 0 || shift[1] != 0))
                    continue;
                wxImage pictures[2];
                for (int exact = 0; exact < 2; ++exact) {
                    map->exactCurves = exact == 1;
                    map->DrawMap();
                    if (pixelsPerDegree > 0) {
                        // A shift of one puts the middle of the segment on the edge.
                        const double w = 640 / pixelsPerDegree, h = 320 / pixelsPerDegree;
                        const double x = midLon + shift[0] * w, y = midLat + shift[1] * h;
                        map->SetRange(x - w, x + w, y - h, y + h);
                    }
                    map->BeginLineBatch();
                    for (int pieces : {5, 20, 100}) {
                        map->SetDrawColour(wxColour(255, pieces, 0));
                        map->DrawGeodesic(pieces, s.lat1, s.lon1, s.lat2, s.lon2);
                        map->SetDrawColour(wxColour(0, pieces, 255));
                        map->DrawGreatCircle(pieces, s.lat1, s.lon1 + 0.01, s.lat2, s.lon2 + 0.01);
                    }
                    map->EndLineBatch();
                    pictures[exact] = map->GetBufferImage();
                }
                EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0u)
                    << pixelsPerDegree << " pixels a degree, view shifted " << shift[0] << ", "
                    << shift[1];
            }
    }
    map->exactCurves = false;
}

TEST_F(DirectPixelsFixture, WholeListsEqualTheToolkitsDrawingOfSolvedPieces)
{
    // The point-list walk with everything at once (direct pixels, straight
    // stand-ins for curve pieces) against the toolkit drawing every solved
    // piece, on both panels, zoomed and not.
    const Walk lists[] = {
        {"a colour per vertex", 11, 3, 300, 0.6, 1, 0, 0},
        {"colours in runs, labelled markers", 12, 4, 200, 1.5, 13, 40, 0},
        {"long steps across the date line", 13, 4, 40, 40, 0, 9, 0},
        {"tiny steps, repeated points", 14, 4, 300, 0.02, 0, 0, 5},
        {"shared colours in runs", 15, 4, 200, 0.8, 17, 30, 0, true},
    };
    wxImage big(4000, 2000);
    big.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap picture(big);
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    map->mapPicture = &picture;
    auto* image = Make<ImageMap>();
    image->mapPicture = &picture;
    const auto both = [&](PlotPanel& panel, bool fast, const std::function<void()>& draw) {
        panel.directPixels = fast;
        if (auto* m = dynamic_cast<FlatMap*>(&panel))
            m->exactCurves = !fast;
        draw();
        return panel.GetBufferImage();
    };
    for (bool zoomed : {false, true}) {
        bool zoom = zoomed;
        double lat = 30, lon = 20;
        map->SetZoom(zoom, lat, lon);
        int x = 2000, y = 1000;
        zoom = zoomed;
        image->SetZoom(zoom, x, y);
        for (const Walk& w : lists) {
            SCOPED_TRACE(w.what);
            std::unique_ptr<Pointry> list = MakeWalk(w);
            // Some lines in colours of their own, one marked point drawn as a
            // circle; the translucent colour shared made opaque (see above).
            const wxColour opaque(0, 200, 80);
            int n = 0;
            for (MapPoint& p : *list) {
                if (p.colour.IsOk() && p.colour.Alpha() != wxALPHA_OPAQUE)
                    p.colour = opaque;
                if (++n % 97 < 20)
                    p.colour = wxColour(255 - p.colour.Red(), p.colour.Green(), p.colour.Blue());
            }
            const std::unique_ptr<Pointry> pixels = ToPixels(*list);
            for (int mode = 0; mode < 2; ++mode) {
                const auto drawMap = [&] {
                    map->DrawMap();
                    map->SetFontScale(0.7);
                    map->DrawPointList(list.get(), mode == 0, true, LabelMode::AllLabels,
                                       MarkerShape::Square);
                    map->DrawMarker(10, 10, *wxGREEN, wxEmptyString, MarkerShape::Plus);
                };
                EXPECT_EQ(DifferentPixels(both(*map, true, drawMap), both(*map, false, drawMap)),
                          0u)
                    << "world map, zoomed " << zoomed << " ellipsoid " << (mode == 0);
            }
            const auto drawImage = [&] {
                image->DrawMap();
                image->SetFontScale(1.0);
                image->DrawPointList(pixels.get(), false, false, LabelMode::MarkersAndLabels,
                                     MarkerShape::Circle);
                image->SetDrawColour(*wxRED);
                image->DrawPlus(2000, 1000);
            };
            const wxImage fast = both(*image, true, drawImage);
            EXPECT_EQ(DifferentPixels(fast, both(*image, false, drawImage)), 0u)
                << "image panel, zoomed " << zoomed;
            if (zoomed && w.seed == 12) {
                EXPECT_TRUE(
                    fast.SaveFile(ScreenshotPath("direct-pixels-image-zoomed"), wxBITMAP_TYPE_PNG));
            }
        }
    }
    map->mapPicture = nullptr;
    image->mapPicture = nullptr;
}
