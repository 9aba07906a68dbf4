// The pixels of a crisp line as the toolkit sets them (recorded from it; the
// window tests compare whole pictures with the toolkit's own drawing), and
// the bound that lets the world map take a curve piece's end from the
// straight line instead of the geodesic solvers.
#include "LinePixels.h"
#include "CWorld.h"
#include "FlatMap.h"
#include "NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels LineFrom(int x0, int y0, int x1, int y1, int* visits = nullptr)
{
    Pixels out;
    int n = 0;
    LinePixels::ForEach(x0, y0, x1, y1, [&](int x, int y) {
        out.insert({x, y});
        ++n;
    });
    if (visits)
        *visits = n;
    return out;
}

} // namespace

TEST(LinePixels, MatchTheToolkitsCrispLines)
{
    // Lines from (0, 0) as the toolkit drew them into a memory DC. The sample
    // point just off the pixel centre makes opposite directions differ.
    struct Case
    {
        int dx, dy;
        Pixels pixels;
    };
    const Case cases[] = {
        {10,
         3,
         {{0, 0},
          {1, 0},
          {2, 1},
          {3, 1},
          {4, 1},
          {5, 1},
          {5, 2},
          {6, 2},
          {7, 2},
          {8, 2},
          {9, 3},
          {10, 3}}},
        {1, 1, {{0, 0}, {1, 1}}},
        {3, -7, {{3, -7}, {3, -6}, {2, -5}, {2, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
        {0, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {-6, 0, {{-6, 0}, {-5, 0}, {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {0, 0}}},
        {2, 1, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
        {-5, -2, {{-5, -2}, {-4, -2}, {-3, -1}, {-2, -1}, {-1, 0}, {0, 0}}},
        {7, 7, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
        {1, 0, {{0, 0}, {1, 0}}},
        {4,
         -9,
         {{4, -9}, {4, -8}, {3, -7}, {3, -6}, {2, -5}, {2, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
        {0, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        int visits = 0;
        EXPECT_EQ(LineFrom(0, 0, c.dx, c.dy, &visits), c.pixels) << c.dx << "," << c.dy;
        EXPECT_EQ(visits, static_cast<int>(c.pixels.size())) << "each pixel once";
        // Moved by whole pixels, a line keeps its shape.
        Pixels moved;
        for (const auto& p : c.pixels)
            moved.insert({p.first + 517, p.second - 311});
        EXPECT_EQ(LineFrom(517, -311, 517 + c.dx, -311 + c.dy), moved) << c.dx << "," << c.dy;
    }
}

TEST(LinePixels, LongLinesStayConnectedAndWithinHalfAPixelDiagonal)
{
    // A line far across a big buffer: one or two pixels per step along its
    // long axis, none further than the outline's reach from the centre line.
    const std::pair<int, int> ends[] = {{4000, 1}, {3999, 2000}, {-1, 3000}, {-2500, -2499}};
    for (const auto& e : ends) {
        const Pixels pixels = LineFrom(0, 0, e.first, e.second);
        const double length = std::hypot(e.first, e.second);
        std::vector<int> perStep(std::max(std::abs(e.first), std::abs(e.second)) + 1, 0);
        const bool xMajor = std::abs(e.first) >= std::abs(e.second);
        for (const auto& p : pixels) {
            const double across = std::fabs(p.first * e.second - p.second * e.first) / length;
            EXPECT_LT(across, 0.51) << p.first << "," << p.second;
            ++perStep[std::abs(xMajor ? p.first : p.second)];
        }
        for (size_t i = 0; i < perStep.size(); ++i) {
            EXPECT_GE(perStep[i], 1) << "gap at step " << i;
            EXPECT_LE(perStep[i], 2) << "step " << i;
        }
    }
}

namespace {

// The ends of the pieces of a curve between two points as the world map
// solves them, at the fractions i / n of its length.
std::vector<std::pair<double, double>> SolvedEnds(bool ellipsoid, int n, double lat1, double lon1,
                                                  double lat2, double lon2)
{
    double az1 = 0, az2 = 0, dist = 0;
    if (ellipsoid)
        CWorld::InverseGeodesic(lat1, lon1, lat2, lon2, az1, az2, dist);
    else
        CWorld::SphericalInverse(lat1, lon1, lat2, lon2, az1, az2, dist);
    std::vector<std::pair<double, double>> ends;
    for (int i = 1; i <= n; ++i) {
        double lat = 0, lon = 0, back = 0;
        if (ellipsoid)
            CWorld::DirectGeodesic(lat1, lon1, az1, i * (dist / n), lat, lon, back);
        else
            CWorld::SphericalDirect(lat1, lon1, az1, i * (dist / n), lat, lon, back);
        ends.push_back({lat, lon});
    }
    return ends;
}

// How far the solved ends lie outside the bound (0 or below: inside), in
// degrees, for both curve kinds.
double WorstExcess(double lat1, double lon1, double lat2, double lon2,
                   const FlatMapMath::CurveBound& b, int n)
{
    double worst = -1;
    for (bool ellipsoid : {true, false}) {
        const auto ends = SolvedEnds(ellipsoid, n, lat1, lon1, lat2, lon2);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, spread = t * (1 - t);
            const double lat = lat1 + t * b.dLat, lon = lon1 + t * b.dLon;
            const double offLat = std::fabs(ends[i - 1].first - lat);
            double offLon = std::fabs(ends[i - 1].second - lon);
            offLon = std::min(offLon, 360 - offLon);
            worst = std::max(worst, offLat - (spread * b.lat + FlatMapMath::CurveMargin));
            worst = std::max(worst, offLon - (spread * b.lon + FlatMapMath::CurveMargin));
        }
    }
    return worst;
}

} // namespace

TEST(LinePixels, InABoxTheSamePixelsWhateverTheLinesLength)
{
    // Within a box of 1280 x 800 pixels: lines that cross it, end in it or
    // miss it give the pixels of the whole line that lie in it.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> near(-3000, 4000);
    const int left = 0, top = 0, right = 1280, bottom = 800;
    const auto inBox = [&](const Pixels& all) {
        Pixels in;
        for (const auto& p : all)
            if (p.first >= left && p.first < right && p.second >= top && p.second < bottom)
                in.insert(p);
        return in;
    };
    for (int i = 0; i < 3000; ++i) {
        const int x0 = near(random), y0 = near(random), x1 = near(random), y1 = near(random);
        Pixels got;
        LinePixels::ForEachIn(x0, y0, x1, y1, left, top, right, bottom,
                              [&](int x, int y) { got.insert({x, y}); });
        ASSERT_EQ(got, inBox(LineFrom(x0, y0, x1, y1))) << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
    // A line to a point millions or billions of pixels away, in a direction
    // of small whole steps: the pixels of the same line ended just past the
    // box, through whose end it runs too.
    const struct
    {
        int x0, y0, stepX, stepY;
    } lines[] = {{640, 400, 3, 1}, {640, 400, -1, 7}, {10, 790, 5, -2}, {1279, 0, -2, 3},
                 {-50, 300, 1, 0}, {640, 900, 0, -1}, {300, 300, 1, 1}, {700, 20, -13, 4}};
    for (const auto& l : lines)
        for (const int64_t far : {int64_t(1) << 22, int64_t(4200000), int64_t(1) << 30,
                                  int64_t(300000000000)}) {
            const int64_t k = far / std::max(std::abs(l.stepX), std::abs(l.stepY));
            const int j = 3000 / std::max(std::abs(l.stepX), std::abs(l.stepY));
            Pixels farLine, shortLine, backwards;
            LinePixels::ForEachIn(l.x0, l.y0, l.x0 + k * l.stepX, l.y0 + k * l.stepY, left, top,
                                  right, bottom, [&](int x, int y) { farLine.insert({x, y}); });
            LinePixels::ForEachIn(l.x0 - k * l.stepX, l.y0 - k * l.stepY, l.x0, l.y0, left, top,
                                  right, bottom, [&](int x, int y) { backwards.insert({x, y}); });
            const Pixels cut =
                inBox(LineFrom(l.x0, l.y0, l.x0 + j * l.stepX, l.y0 + j * l.stepY));
            const Pixels cutBack =
                inBox(LineFrom(l.x0 - j * l.stepX, l.y0 - j * l.stepY, l.x0, l.y0));
            EXPECT_EQ(farLine, cut) << l.x0 << "," << l.y0 << " step " << l.stepX << ","
                                    << l.stepY << " to " << far;
            EXPECT_EQ(backwards, cutBack) << l.x0 << "," << l.y0 << " from " << far;
        }
}

TEST(CurveBound, SolvedPieceEndsLieWithinTheBound)
{
    struct Case
    {
        const char* what;
        double lat1, lon1, lat2, lon2;
    };
    const Case cases[] = {
        {"short, equator", 0, 10, 0.3, 10.4},
        {"short, mid latitude", 45, 5, 45.5, 5.6},
        {"along a parallel at 60 degrees, where the curve bulges poleward", 60, 0, 60, 8},
        {"along a parallel in the south", -70, 100, -70, 118},
        {"far north, short", 80, -30, 80.2, -28},
        {"meridian", -40, 20, -32, 20},
        {"long, near the length limit", 10, -60, 14, -56},
        {"close to the date line, east side", 30, 178.5, 30.4, 179.2},
        {"close to the date line, west side", -20, -179.4, -20.5, -178.6},
        {"one point twice", 12, 34, 12, 34},
    };
    for (const Case& c : cases) {
        FlatMapMath::CurveBound b;
        ASSERT_TRUE(FlatMapMath::StraightCurveBound(c.lat1, c.lon1, c.lat2, c.lon2, b)) << c.what;
        for (int n : {5, 20, 100})
            EXPECT_LE(WorstExcess(c.lat1, c.lon1, c.lat2, c.lon2, b, n), 0) << c.what << " n " << n;
    }
}

TEST(CurveBound, RandomSegmentsOverTheWholeGlobe)
{
    // Seeded: steps of all sizes up to the length limit at every latitude
    // the bound takes; the high latitudes and long steps are where it is
    // tightest.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> lat(-87, 87), lon(-180, 180), unit(-1, 1);
    int checked = 0;
    for (int i = 0; i < 4000; ++i) {
        const double lat1 = lat(random), lon1 = lon(random);
        const double size = std::pow(10.0, 2 * unit(random) - 0.5); // 0.003 to 30 degrees
        const double lat2 = std::clamp(lat1 + size * unit(random), -90.0, 90.0);
        const double lon2 = WrapLongitudeOnce(
            lon1 + size * unit(random) / std::max(0.05, std::cos(lat1 * DEG_TO_RAD)));
        FlatMapMath::CurveBound b;
        if (!FlatMapMath::StraightCurveBound(lat1, lon1, lat2, lon2, b))
            continue;
        ++checked;
        const int n = FlatMapMath::GeodesicPieces(lat2 - lat1, lon2 - lon1);
        ASSERT_LE(WorstExcess(lat1, lon1, lat2, lon2, b, n), 0)
            << lat1 << "," << lon1 << " to " << lat2 << "," << lon2;
    }
    EXPECT_GT(checked, 1500) << "most segments get a bound";
}

TEST(CurveBound, NoBoundWhereTheStraightLineCannotStandIn)
{
    struct Case
    {
        const char* what;
        double lat1, lon1, lat2, lon2;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"across the date line", 10, 179.8, 10.1, -179.9},
        {"ending on the date line", 10, 179.5, 10.1, 180},
        {"at the pole", 89.5, 0, 90, 0},
        {"near the pole", 88.2, 10, 88.3, 12},
        {"longer than 1000 km", 0, 0, 9.5, 0},
        {"a longitude off the globe", 0, 185, 0, 186},
        {"a latitude off the globe", 91, 0, 91, 1},
        {"not a number", nan, 0, 1, 1},
        {"a break's coordinates", -999, -999, 10, 10},
    };
    for (const Case& c : cases) {
        FlatMapMath::CurveBound b;
        EXPECT_FALSE(FlatMapMath::StraightCurveBound(c.lat1, c.lon1, c.lat2, c.lon2, b)) << c.what;
    }
}
