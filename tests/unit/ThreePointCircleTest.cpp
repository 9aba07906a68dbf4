/*
 * Tests the three-point circle code: circles fitted in the image and satellite-view planes,
 * whole-degree vertex ranges, curves on the plane, on the globe and as seen from a satellite, and
 * pixel twins under a sync. Each test passes points O, M and N and checks the centre and radius,
 * the arc's direction through Ends, the vertex count, and that every vertex lies on the circle.
 * Collinear, coincident or NaN points must be refused, either as false or as NoCircle, and must
 * leave the vertex list empty. Globe and satellite checks measure with CWorld::SphericalInverse,
 * and each satellite test calls SetView before SatViewCurve.
 */
#include "ThreePointCircle.h"
#include "CWorld.h"
#include "NumericHelpers.h"
#include "SyncoraSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ThreePoint;

namespace {

// One image-plane case: three points, the expected direction, and the expected first and last
// whole-degree vertex angles.
struct ImageArcCase
{
    const char* name;
    MapXY o, m, n;
    // first and last go past 360 where the range wraps past the top. In UpTheRightSide the angles
    // 361 to 540 are degrees 1 to 180 plus one turn.
    Ends ends;
    int first, last;
};

// The three image arcs through (100,50), (150,100) / (50,100), (100,150):
// each runs clockwise through M.
const ImageArcCase imageArcs[] = {
    {"DownTheRightSide", {100, 50}, {150, 100}, {100, 150}, Ends::OldestFirst, 1, 180},
    {"UpTheRightSide", {100, 150}, {150, 100}, {100, 50}, Ends::NewestFirst, 361, 540},
    {"UpTheLeftSide", {100, 50}, {50, 100}, {100, 150}, Ends::NewestFirst, 181, 360},
};

// On this circle the top (100,50) is at 0 degrees, the right (150,100) at 90, the bottom at 180
// and the left at 270. With OldestFirst the degrees run from O to N, so 0 to 180 gives 1 to 180.
// With NewestFirst they run from N to O: in UpTheLeftSide N is at 180 and O at 0, counted as 360,
// so the range is 181 to 360.
TEST(ThreePointPlane, ImageArcExamples)
{
    for (const ImageArcCase& c : imageArcs) {
        SCOPED_TRACE(c.name);
        PlaneCircle circle;
        ASSERT_TRUE(FitPlaneCircle(c.o, c.m, c.n, circle));
        EXPECT_DOUBLE_EQ(circle.cx, 100);
        EXPECT_DOUBLE_EQ(circle.cy, 100);
        EXPECT_DOUBLE_EQ(circle.r, 50);
        // The start angle gets no vertex and the end angle does, which is why an arc from 0 to 180
        // yields exactly 180 angles.
        const VertexRange range =
            MakeVertexRange(PlaneAngle(circle, c.o, Plane::Image),
                            PlaneAngle(circle, c.m, Plane::Image),
                            PlaneAngle(circle, c.n, Plane::Image), true);
        EXPECT_EQ(range.ends, c.ends);
        ASSERT_EQ(range.angles.size(), 180u);
        EXPECT_EQ(range.angles.front(), c.first);
        EXPECT_EQ(range.angles.back(), c.last);
        for (size_t i = 1; i < range.angles.size(); ++i)
            EXPECT_EQ(range.angles[i], range.angles[i - 1] + 1);

        Curve curve;
        ASSERT_TRUE(PlaneCurve(c.o, c.m, c.n, true, Plane::Image, curve));
        EXPECT_EQ(curve.ends, c.ends);
        ASSERT_EQ(curve.vertices.size(), 180u);
        // The last vertex lies on the end point the arc runs to.
        const MapXY end = c.ends == Ends::OldestFirst ? c.n : c.o;
        EXPECT_NEAR(curve.vertices.back().x, end.x, 1e-9);
        EXPECT_NEAR(curve.vertices.back().y, end.y, 1e-9);
        // Clockwise on the image (top up): the middle vertex is on M's side.
        const MapXY mid = curve.vertices[89];
        EXPECT_NEAR(mid.x, c.m.x, 1e-9);
        EXPECT_NEAR(mid.y, c.m.y, 1e-9);
        // Every generated vertex must lie at radius 50 from the centre (100,100).
        for (const MapXY& v : curve.vertices)
            EXPECT_NEAR(std::hypot(v.x - 100, v.y - 100), 50, 1e-9);
    }
}

// Image angles grow clockwise from the top, with 90 at +x. SatView puts the top at larger y, and
// the left side comes out as -90, so results there can be negative.
TEST(ThreePointPlane, AnglesOfEachPlane)
{
    const PlaneCircle circle{10, 20, 5};
    // Image: top is smaller y; satellite view: top is larger y.
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {10, 15}, Plane::Image), 0);
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {15, 20}, Plane::Image), 90);
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {10, 25}, Plane::Image), 180);
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {10, 25}, Plane::SatView), 0);
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {10, 15}, Plane::SatView), 180);
    EXPECT_DOUBLE_EQ(PlaneAngle(circle, {5, 20}, Plane::SatView), -90);
    for (double t : {0.0, 37.0, 90.0, 200.0, 359.0, 721.0}) {
        for (Plane plane : {Plane::Image, Plane::SatView}) {
            const MapXY v = PlaneVertex(circle, t, plane);
            double a = PlaneAngle(circle, v, plane);
            // Adding 720 and taking the remainder folds -90 to 270 and 721 to 1. This lets the
            // round trip compare against t modulo one turn.
            a = std::fmod(a + 720, 360);
            EXPECT_NEAR(a, std::fmod(t, 360), 1e-6) << t;
        }
    }
}

// A full circle starts at angle 0, the top (100,50), and ends at 360, so 361 vertices close on
// themselves. Vertex 90 is the rightmost point.
TEST(ThreePointPlane, CircleHas361VerticesFromTheTop)
{
    Curve curve;
    ASSERT_TRUE(PlaneCurve({100, 50}, {150, 100}, {100, 150}, false, Plane::Image, curve));
    EXPECT_EQ(curve.ends, Ends::None);
    ASSERT_EQ(curve.vertices.size(), 361u);
    EXPECT_NEAR(curve.vertices.front().x, 100, 1e-9);
    EXPECT_NEAR(curve.vertices.front().y, 50, 1e-9);
    EXPECT_NEAR(curve.vertices.back().x, curve.vertices.front().x, 1e-9);
    EXPECT_NEAR(curve.vertices.back().y, curve.vertices.front().y, 1e-9);
    EXPECT_NEAR(curve.vertices[90].x, 150, 1e-9);
}

// Each case must fail both the fit and the curve. The NaN case shows that non-numeric input is
// refused like the degenerate ones.
TEST(ThreePointPlane, NoCircleThroughCollinearOrEqualPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        MapXY o, m, n;
    } cases[] = {
        {"collinear", {0, 0}, {1, 1}, {2, 2}},
        {"collinear, middle outside", {0, 0}, {3, 0}, {1, 0}},
        {"O equals M", {5, 5}, {5, 5}, {9, 1}},
        {"M equals N", {5, 5}, {9, 1}, {9, 1}},
        {"O equals N", {5, 5}, {9, 1}, {5, 5}},
        {"all equal", {2, 2}, {2, 2}, {2, 2}},
        {"not a number", {nan, 0}, {1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        PlaneCircle circle;
        EXPECT_FALSE(FitPlaneCircle(c.o, c.m, c.n, circle)) << c.name;
        Curve curve;
        EXPECT_FALSE(PlaneCurve(c.o, c.m, c.n, true, Plane::Image, curve)) << c.name;
        // A refused curve must leave no vertices behind.
        EXPECT_TRUE(curve.vertices.empty()) << c.name;
    }
}

TEST(ThreePointRange, CircleAndArcAngles)
{
    // A negative angle of O counts one turn on; an end angle beyond the start
    // angle's whole degree gives no vertex of its own.
    VertexRange range = MakeVertexRange(-10.5, 20, 45.7, true);
    EXPECT_EQ(range.ends, Ends::OldestFirst);
    EXPECT_EQ(range.angles.front(), 350);
    EXPECT_EQ(range.angles.back(), 405);
    range = MakeVertexRange(10, 100, 50.5, true);
    EXPECT_EQ(range.ends, Ends::NewestFirst);
    EXPECT_EQ(range.angles.front(), 51);
    EXPECT_EQ(range.angles.back(), 370);
    // With false the angles cover the whole circle from 0 to 360 and ignore the three inputs.
    range = MakeVertexRange(10, 100, 50.5, false);
    EXPECT_EQ(range.ends, Ends::None);
    ASSERT_EQ(range.angles.size(), 361u);
    EXPECT_EQ(range.angles.front(), 0);
    EXPECT_EQ(range.angles.back(), 360);
}

// The pole is checked to be the nearer of itself and its antipode, and the radius must stay below
// a quarter great circle: 6371 times pi over 2, about 10007 km.
TEST(ThreePointGlobe, VerticesAtOneDistanceFromTheNearerPole)
{
    const MapXY o{10, 40}, m{20, 45}, n{30, 41}; // x longitude, y latitude
    for (bool arc : {false, true}) {
        GlobeCurve globe;
        ASSERT_TRUE(SphereCurve(o, m, n, arc, globe));
        double az = 0, back = 0, toO = 0, toAntipode = 0;
        CWorld::SphericalInverse(globe.poleLat, globe.poleLon, o.y, o.x, az, back, toO);
        EXPECT_NEAR(toO, globe.radiusKm, 1e-9);
        double antiLon = globe.poleLon + 180;
        CWorld::SphericalInverse(-globe.poleLat, antiLon, o.y, o.x, az, back, toAntipode);
        EXPECT_LE(globe.radiusKm, toAntipode);
        EXPECT_LT(globe.radiusKm, 6371 * 3.14159265358979 / 2);
        // M and N lie on the circle too, to the millimetre.
        for (MapXY p : {m, n}) {
            double d = 0;
            CWorld::SphericalInverse(globe.poleLat, globe.poleLon, p.y, p.x, az, back, d);
            EXPECT_NEAR(d, globe.radiusKm, 1e-6);
        }
        // Only the full circle has a fixed count of 361; the arc's count is left unchecked.
        if (!arc) {
            EXPECT_EQ(globe.vertices.size(), 361u);
        }
        ASSERT_FALSE(globe.vertices.empty());
        for (const MapXY& v : globe.vertices) {
            double d = 0;
            CWorld::SphericalInverse(globe.poleLat, globe.poleLon, v.y, v.x, az, back, d);
            EXPECT_NEAR(d, globe.radiusKm, 1e-6);
        }
        EXPECT_EQ(globe.ends == Ends::None, !arc);
    }
}

// Distance in metres from each of the three points to the circle: on the
// globe the circle is the set at radiusKm from the pole.
double WorstMissOnTheGlobe(const GlobeCurve& globe, const MapXY (&points)[3])
{
    double worst = 0;
    for (const MapXY& p : points) {
        double az = 0, back = 0, d = 0;
        CWorld::SphericalInverse(globe.poleLat, globe.poleLon, p.y, p.x, az, back, d);
        // Distances come back in kilometres, and the factor of 1000 reports the miss in metres.
        worst = std::max(worst, std::fabs(d - globe.radiusKm) * 1000);
    }
    return worst;
}

// The largest distance in metres on the ground between one of the points and
// the curve's vertex nearest to it.
double WorstMissOfAVertex(const Curve& curve, const MapXY (&points)[3])
{
    double worst = 0;
    for (const MapXY& p : points) {
        // The huge start value is replaced by the first vertex. With no vertices at all the result
        // stays huge and the caller's bound fails.
        double nearest = 1e300;
        for (const MapXY& v : curve.vertices) {
            double az = 0, back = 0, d = 0;
            CWorld::SphericalInverse(p.y, p.x, v.y, v.x, az, back, d);
            nearest = std::min(nearest, d * 1000);
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

// Methods on the globe x the three points: equal ones are refused alike, and
// points about 100 m apart near Sydney get a circle through them.
TEST(ThreePointMethods, EqualPointsRefusedCloseOnesFittedToTheMetre)
{
    const MapXY sydney[3] = {{151.21, -33.86}, {151.2111, -33.8603}, {151.2107, -33.8612}};
    const MapXY far[3] = {{140, -30}, {150, -25}, {155, -35}};
    const struct
    {
        const char* name;
        MapXY o, m, n;
        bool circle;
        // Refused cases keep the default of 0, which is never read because those cases continue
        // before the radius check.
        double maxRadiusKm = 0; // about the points' distances, not kilometres more
    } cases[] = {
        {"three equal", sydney[0], sydney[0], sydney[0], false},
        {"O equals M", sydney[0], sydney[0], sydney[2], false},
        {"M equals N", sydney[0], sydney[1], sydney[1], false},
        {"O equals N", sydney[0], sydney[1], sydney[0], false},
        {"longitude 180 and -180", {180, 10}, {-180, 10}, {170, 12}, false},
        {"a pole at two longitudes", {0, 90}, {45, 90}, {10, 80}, false},
        {"not a number", {std::nan(""), 0}, {1, 1}, {2, 0}, false},
        {"100 m apart near Sydney", sydney[0], sydney[1], sydney[2], true, 0.2},
        {"far apart", far[0], far[1], far[2], true, 1000},
    };
    CWorld world;
    // The view is centred near the test points so the satellite curve can be computed rather than
    // found not visible.
    world.SetView(-30, 150, CWorld::DefaultViewDistance);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MapXY points[3] = {c.o, c.m, c.n};
        // TwoAtOnePlace is expected to flag every refused case, the NaN one included.
        EXPECT_EQ(TwoAtOnePlace(c.o, c.m, c.n), !c.circle);
        for (bool arc : {false, true}) {
            GlobeCurve globe;
            ASSERT_EQ(SphereCurve(c.o, c.m, c.n, arc, globe), c.circle) << "globe, arc " << arc;
            Curve seen;
            ASSERT_EQ(SatViewCurve(world, c.o, c.m, c.n, arc, seen),
                      c.circle ? SatResult::Done : SatResult::NoCircle)
                << "satellite, arc " << arc;
            if (!c.circle) {
                EXPECT_TRUE(globe.vertices.empty());
                EXPECT_TRUE(seen.vertices.empty());
                continue;
            }
            EXPECT_LT(WorstMissOnTheGlobe(globe, points), 1.0);
            for (const MapXY& v : globe.vertices) {
                double az = 0, back = 0, d = 0;
                CWorld::SphericalInverse(globe.poleLat, globe.poleLon, v.y, v.x, az, back, d);
                EXPECT_NEAR(d * 1000, globe.radiusKm * 1000, 1e-3);
            }
            // Vertices a degree apart: each point lies within half a step of
            // the nearest one.
            if (!arc) {
                // The step is the ground length of one degree at this radius. At 0.1 km that is
                // about 1.75 m, so the half-step bound is about 0.87 m plus 1 m of slack. The
                // satellite curve is allowed a whole step.
                const double step = globe.radiusKm * 1000 * DEG_TO_RAD;
                EXPECT_LT(WorstMissOfAVertex(globe, points), step / 2 + 1.0);
                EXPECT_LT(WorstMissOfAVertex(seen, points), step + 1.0);
            }
            EXPECT_LT(globe.radiusKm, c.maxRadiusKm);
        }
    }
}

// Looking down on 0,0, a point at longitude 170 lies on the far side of the Earth. It makes the
// result NotVisible and leaves no vertices.
TEST(ThreePointSatellite, PointBehindTheEarthIsNotVisible)
{
    CWorld world;
    world.SetView(0, 0, CWorld::DefaultViewDistance);
    Curve curve;
    EXPECT_EQ(SatViewCurve(world, {1, 1}, {5, 3}, {170, 0}, true, curve), SatResult::NotVisible);
    EXPECT_TRUE(curve.vertices.empty());
}

TEST(ThreePointSatellite, CircleThroughTheThreePointsAsSeen)
{
    CWorld world;
    world.SetView(0, 0, CWorld::DefaultViewDistance);
    const MapXY o{-5, 5}, m{5, 5}, n{5, -5};
    Curve curve;
    ASSERT_EQ(SatViewCurve(world, o, m, n, true, curve), SatResult::Done);
    ASSERT_FALSE(curve.vertices.empty());
    // The arc from O (top left, as seen) clockwise past M (top right) to N.
    EXPECT_EQ(curve.ends, Ends::OldestFirst);
    // Every vertex seen at one view-angle distance from the fitted centre.
    double v0 = 0, h0 = 0, v1 = 0, h1 = 0, v2 = 0, h2 = 0;
    // LatLongToView returns the vertical value first. The fit takes the horizontal value as x and
    // the vertical value as y, and the vertex check below uses the same order.
    world.LatLongToView(o.y, o.x, v0, h0);
    world.LatLongToView(m.y, m.x, v1, h1);
    world.LatLongToView(n.y, n.x, v2, h2);
    PlaneCircle circle;
    ASSERT_TRUE(FitPlaneCircle({h0, v0}, {h1, v1}, {h2, v2}, circle));
    for (const MapXY& v : curve.vertices) {
        double va = 0, ha = 0;
        ASSERT_TRUE(world.LatLongToView(v.y, v.x, va, ha));
        EXPECT_NEAR(std::hypot(ha - circle.cx, va - circle.cy), circle.r, 1e-6);
    }
    // The last vertex has to land within 0.2 degrees of N.
    EXPECT_NEAR(curve.vertices.back().x, n.x, 0.2);
    EXPECT_NEAR(curve.vertices.back().y, n.y, 0.2);
    // O given twice has no circle, even for a full circle.
    EXPECT_EQ(SatViewCurve(world, o, o, n, false, curve), SatResult::NoCircle);
}

TEST(ThreePointTwins, OnlyRealPixelTwinsOfTheSameRecord)
{
    SyncoraSettings sync;
    sync.width = 1000;
    sync.height = 500;
    // Three tie points on a 1000 by 500 image, each a latitude and longitude paired with a pixel
    // column and row.
    sync.CalcSync({{45, -90, 250, 125}, {-45, 90, 750, 375}, {0, 0, 500, 250}});
    ASSERT_TRUE(sync.valid);
    const MapPoint trace(45, -90, NoAltitude, MapPointType::Vertex, "A", *wxRED);
    // An image point keeps its pixel row where a trace keeps latitude and its column where a trace
    // keeps longitude. So (125, 250) is the pixel tied to 45, -90.
    MapPoint image(125, 250, NoAltitude, MapPointType::Vertex, "A", *wxRED);
    EXPECT_TRUE(IsPixelTwin(trace, image, sync));
    // A column 1.5 pixels off still counts as the same pixel.
    image.lon = 251.5; // fractional pixel of a generated vertex
    EXPECT_TRUE(IsPixelTwin(trace, image, sync));

    // A break marker never pairs with a trace point.
    MapPoint broken(BreakCoord, BreakCoord, NoAltitude, MapPointType::Break, "", *wxRED);
    EXPECT_FALSE(IsPixelTwin(trace, broken, sync));
    MapPoint far = image;
    // Fifty pixels away is too far to be a twin.
    far.lon = 300;
    EXPECT_FALSE(IsPixelTwin(trace, far, sync));
    MapPoint relabelled = image;
    // A different label or point type rules out a twin even at the same pixel.
    relabelled.label = "B";
    EXPECT_FALSE(IsPixelTwin(trace, relabelled, sync));
    MapPoint marker = image;
    marker.type = MapPointType::Marked;
    EXPECT_FALSE(IsPixelTwin(trace, marker, sync));
    // Settings that were never synced match nothing.
    SyncoraSettings none;
    EXPECT_FALSE(IsPixelTwin(trace, image, none));
}

} // namespace
