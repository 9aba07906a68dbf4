// A line to a point far beyond the view (millions of screen pixels, as a
// track beyond a detailed scan when zoomed) shows the pixels of the same line
// ended just past the view, on both panels, at several zooms, drawn directly
// and through the toolkit.
#include "FlatMap.h"
#include "ImageMap.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "TraceWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

struct FarSegmentsFixture : WidePanelFixture
{
};

// A segment in screen pixels: from (x, y) this many steps of (stepX, stepY),
// and, for a line with both ends far, as many steps back first.
struct Segment
{
    const char* what;
    int x, y, stepX, stepY;
    double far; // screen pixels to the far end
    bool bothFar;
};

const Segment segments[] = {
    {"east, a little north", 640, 400, 3, -1, 4.2e6, false},
    {"west, a little south", 640, 400, -3, 1, 4.2e6, false},
    {"steep, north-west", 500, 300, -1, -7, 4.0e6, false},
    {"from outside the view, across it", -200, 350, 5, 2, 6e6, false},
    {"along a row", 100, 333, 1, 0, 9e6, false},
    {"diagonal", 200, 150, 1, 1, 5e6, false},
    {"both ends far, through the view", 640, 400, 13, -4, 5e6, true},
    {"beyond an int", 640, 400, 2, 1, 3e9, false},
    {"beyond an int, both ends", 900, 100, -7, 3, 6e9, true},
};

// The world point of a screen pixel given in doubles (far off any int).
void WorldOf(const PlotPanel& p, double px, double py, double& x, double& y)
{
    x = px / p.pixPerX + p.xMin;
    y = (p.plotBottom - py) / p.pixPerY + p.yMin;
}

// The panel's picture of the line (two records) from pixel a to pixel b.
wxImage DrawLine(FlatMap& panel, double ax, double ay, double bx, double by)
{
    panel.DrawMap();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WorldOf(panel, ax, ay, x0, y0);
    WorldOf(panel, bx, by, x1, y1);
    Pointry list;
    // World map records are (latitude, longitude), image ones (row, column).
    list.push_back(MapPoint(y0, x0, NoAltitude, MapPointType::Vertex, "", wxColour(250, 30, 0)));
    list.push_back(MapPoint(y1, x1, NoAltitude, MapPointType::Vertex, "", wxColour(250, 30, 0)));
    panel.DrawPointList(&list, false, false, LabelMode::LinesOnly, MarkerShape::Square);
    return panel.GetBufferImage();
}

// Every segment of the table far and cut to about 3000 pixels: the same
// picture, with something drawn where the line crosses the view.
void ExpectFarLikeCutShort(FlatMap& panel, bool onGlobe)
{
    panel.DrawMap();
    const wxImage base = panel.GetBufferImage();
    int compared = 0;
    for (const Segment& s : segments) {
        SCOPED_TRACE(s.what);
        const double unit = std::max(std::abs(s.stepX), std::abs(s.stepY));
        const double k = std::floor(s.far / unit), j = std::floor(3000 / unit);
        const double back = s.bothFar ? k : 0, backShort = s.bothFar ? j : 0;
        const double ax = s.x - back * s.stepX, ay = s.y - back * s.stepY;
        const double bx = s.x + k * s.stepX, by = s.y + k * s.stepY;
        if (onGlobe) {
            // World map records stay on the globe.
            double lon = 0, lat = 0, lon2 = 0, lat2 = 0;
            WorldOf(panel, ax, ay, lon, lat);
            WorldOf(panel, bx, by, lon2, lat2);
            if (std::max(std::fabs(lon), std::fabs(lon2)) >= 180 ||
                std::max(std::fabs(lat), std::fabs(lat2)) > 90)
                continue;
        }
        const wxImage far = DrawLine(panel, ax, ay, bx, by);
        const wxImage cut = DrawLine(panel, s.x - backShort * s.stepX,
                                     s.y - backShort * s.stepY, s.x + j * s.stepX,
                                     s.y + j * s.stepY);
        EXPECT_GT(DifferentPixels(cut, base), 100u) << "the line crosses the view";
        EXPECT_EQ(DifferentPixels(far, cut), 0u);
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

} // namespace

TEST_F(FarSegmentsFixture, FarSegmentsShowThePixelsOfTheSameSegmentsCutShort)
{
    auto* map = Make<FlatMap>();
    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 235, 230, 215);
    wxBitmap background(picture);
    image->mapPicture = &background;
    for (bool toolkit : {false, true}) {
        SCOPED_TRACE(toolkit ? "through the toolkit" : "direct pixels");
        map->directPixels = image->directPixels = !toolkit;
        // The world map at 100,000 to 10,000,000 pixels a degree around a town.
        for (double perDegree : {1e5, 1e6, 1e7}) {
            SCOPED_TRACE(perDegree);
            const double w = 640 / perDegree, h = 400 / perDegree;
            map->viewXMin = 8.5 - w;
            map->viewXMax = 8.5 + w;
            map->viewYMin = 47.4 - h;
            map->viewYMax = 47.4 + h;
            ExpectFarLikeCutShort(*map, true);
        }
        // The image whole, zoomed and magnified a hundred times.
        for (int zoom = 0; zoom < 3; ++zoom) {
            SCOPED_TRACE(zoom);
            bool zoomed = zoom > 0;
            int x = 2000, y = 1000;
            image->SetZoom(zoomed, x, y);
            if (zoom == 2) {
                image->viewXMin = 2000 - 6.4;
                image->viewXMax = 2000 + 6.4;
                image->viewYMin = 1000 + 4;
                image->viewYMax = 1000 - 4;
            }
            ExpectFarLikeCutShort(*image, false);
        }
    }
    image->mapPicture = nullptr;
}
