/*
 * Unit tests of CWorld's view projection and its geodesic, grid and datum routines at hand-picked
 * points. The view tests each build their own CWorld, call SetView where the default frame is not
 * wanted, and map between latitude/longitude and vertical and horizontal view angles both ways,
 * checking hits, hidden points and the limb point returned for misses. The geodesic tests call the
 * static InverseGeodesic, DirectGeodesic and their spherical versions at coincident, meridian,
 * equatorial and antipodal points. The grid tests pin AMGToLatLong and DatumShiftToGDA94 for each
 * datum code.
 */
#include "CWorld.h"
#include "NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// A quiet NaN, used to show that non-finite input gives a miss or NaN, never a hit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Difference of two bearings in degrees, across the 0/360 seam.
double BearingDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
} // namespace

// The default viewer sits on the +x axis looking back along -x, with north along +z and east along
// +y. halfAngleRad is compared exactly with the converted halfAngleDeg, since both are kept and
// used separately.
TEST(CWorldView, DefaultViewFrame)
{
    const CWorld world;
    EXPECT_DOUBLE_EQ(world.viewer.x, 42164570.0);
    EXPECT_NEAR(world.viewer.y, 0.0, 1e-9);
    EXPECT_NEAR(world.viewer.z, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(world.nadir.x, -1.0);
    EXPECT_DOUBLE_EQ(world.north.z, 1.0);
    EXPECT_DOUBLE_EQ(world.east.y, 1.0);
    EXPECT_NEAR(world.north.x, 0.0, 1e-15);
    EXPECT_NEAR(world.east.x, 0.0, 1e-15);
    EXPECT_NEAR(world.horizonDist, 41679375.0, 1.0);
    EXPECT_NEAR(world.halfAngleDeg, 8.7004, 1e-4);
    EXPECT_NEAR(world.halfAngleRad, 0.15185, 1e-5);
    EXPECT_DOUBLE_EQ(world.halfAngleRad, world.halfAngleDeg * PROGRAM_PI / 180.0);
    EXPECT_EQ(world.viewDist, 42164570.0);
}

// At a pole the direction to north is undefined, yet the frame must still come out as finite unit
// vectors, and a point 10 degrees from that pole must be visible from a viewing distance of
// 20000000.
TEST(CWorldView, PolarViewpointHasAFiniteFrame)
{
    for (double lat : {90.0, -90.0}) {
        CWorld world;
        world.SetView(lat, 30.0, 20000000.0);
        for (const CWorldVector& v : {world.north, world.east, world.nadir}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0, 1e-12);
        }
        double vAngle, hAngle;
        EXPECT_TRUE(world.LatLongToView(lat > 0 ? 80.0 : -80.0, 10.0, vAngle, hAngle));
    }
}

TEST(CWorldView, ProjectsTheSubViewerPointAndHidesTheFarSide)
{
    const CWorld world;
    double vAngle = 1, hAngle = 1;
    EXPECT_TRUE(world.LatLongToView(0, 0, vAngle, hAngle));
    EXPECT_NEAR(vAngle, 0.0, 1e-12);
    EXPECT_NEAR(hAngle, 0.0, 1e-12);
    // The antipode lies straight behind the sub-viewer point, so it is hidden, yet its angles are
    // still written and come out near zero.
    EXPECT_FALSE(world.LatLongToView(0, 180, vAngle, hAngle));
    EXPECT_NEAR(vAngle, 0.0, 1e-6);
    EXPECT_NEAR(hAngle, 0.0, 1e-6);
    // Non-finite input is never visible.
    EXPECT_FALSE(world.LatLongToView(kNaN, 0, vAngle, hAngle));
}

TEST(CWorldView, ViewToLatLongOfTheAxisAndOffTheDisc)
{
    const CWorld world;
    double lat = 1, lon = 1;
    EXPECT_TRUE(world.ViewToLatLong(0, 0, lat, lon));
    EXPECT_NEAR(lat, 0.0, 1e-12);
    EXPECT_NEAR(lon, 0.0, 1e-12);
    // Off the disc: the limb point in that direction, on the equator east.
    EXPECT_FALSE(world.ViewToLatLong(0, 20, lat, lon));
    EXPECT_NEAR(lat, 0.0, 1e-9);
    EXPECT_NEAR(lon, 81.30, 0.01);
    // Non-finite angles give a miss with NaN outputs.
    EXPECT_FALSE(world.ViewToLatLong(kNaN, 0, lat, lon));
    EXPECT_TRUE(std::isnan(lat) && std::isnan(lon));
}

TEST(CWorldView, RoundTripsOverTheVisibleDisc)
{
    struct View
    {
        double lat, lon, dist;
    };
    const View views[] = {
        {0, 0, CWorld::DefaultViewDistance}, {-35, 150, 7000000}, {60, -100, 12000000}};
    for (const View& view : views) {
        CWorld world;
        world.SetView(view.lat, view.lon, view.dist);
        SCOPED_TRACE(testing::Message() << "view " << view.lat << "," << view.lon);
        int visible = 0;
        double worst = 0.0;
        // Half-degree steps keep the grid off the poles and the 180 meridian, giving 180 by 360
        // points; every visible one must map back within 1e-7 degree.
        for (double lat = -89.5; lat < 90.0; lat += 1.0) {
            for (double lon = -179.5; lon < 180.0; lon += 1.0) {
                double vAngle, hAngle, backLat, backLon;
                if (!world.LatLongToView(lat, lon, vAngle, hAngle))
                    continue;
                ++visible;
                EXPECT_TRUE(world.ViewToLatLong(vAngle, hAngle, backLat, backLon))
                    << lat << "," << lon;
                worst = std::max({worst, std::fabs(backLat - lat), BearingDiff(backLon, lon)});
            }
        }
        // More than 1000 visible points shows that each view really covers part of the globe.
        EXPECT_GT(visible, 1000);
        EXPECT_LE(worst, 1e-7);
    }
}

TEST(CWorldView, ViewAnglesRoundTripInsideTheDisc)
{
    CWorld world;
    world.SetView(-35, 150, 7000000);
    const double edge = world.halfAngleDeg;
    // About 51 by 51 directions across the square around the disc; corners off the disc are
    // skipped, and the rest must project back to the same angles.
    for (double v = -edge; v <= edge; v += edge / 25.0) {
        for (double h = -edge; h <= edge; h += edge / 25.0) {
            double lat, lon, v2, h2;
            if (!world.ViewToLatLong(v, h, lat, lon))
                continue;
            EXPECT_TRUE(world.LatLongToView(lat, lon, v2, h2));
            EXPECT_NEAR(v2, v, 1e-9);
            EXPECT_NEAR(h2, h, 1e-9);
        }
    }
}

TEST(CWorldView, MissesGiveTheLimbInTheSameDirection)
{
    CWorld world;
    world.SetView(-35, 150, 7000000);
    for (double az = 0.0; az < 360.0; az += 22.5) {
        const double s = std::sin(az * M_PI / 180.0), c = std::cos(az * M_PI / 180.0);
        // tan v = tan(rho) cos(az) and tan h = tan(rho) sin(az), so atan2(tan h, tan v) gives back
        // az, as the limb check below uses; rho 45 and az 90 give v 0 and h 45.
        auto angles = [&](double rho, double& v, double& h) {
            // A direction at angle rho from the view axis, azimuth az.
            const double t = std::tan(rho * M_PI / 180.0);
            v = std::atan(t * c) * 180.0 / M_PI;
            h = std::atan(t * s) * 180.0 / M_PI;
        };
        // The boundary between hits and misses along this azimuth.
        double in = 0.0, out = 89.0, v, h, lat, lon;
        // Bisection: 60 halvings shrink the 89-degree bracket far below double precision, leaving
        // in as the last hit and out as the first miss along this azimuth.
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (in + out);
            angles(mid, v, h);
            (world.ViewToLatLong(v, h, lat, lon) ? in : out) = mid;
        }
        double inLat, inLon, outLat, outLon, farLat, farLon;
        angles(in, v, h);
        ASSERT_TRUE(world.ViewToLatLong(v, h, inLat, inLon));
        angles(out, v, h);
        ASSERT_FALSE(world.ViewToLatLong(v, h, outLat, outLon));
        // A miss far off the disc and one straight sideways give the same limb.
        angles(85.0, v, h);
        ASSERT_FALSE(world.ViewToLatLong(v, h, farLat, farLon));
        EXPECT_NEAR(farLat, outLat, 1e-6) << "azimuth " << az;
        EXPECT_LE(BearingDiff(farLon, outLon), 1e-6) << "azimuth " << az;
        // The limb continues the disc: no jump at its rim.
        EXPECT_NEAR(outLat, inLat, 0.01) << "azimuth " << az;
        EXPECT_LE(BearingDiff(outLon, inLon), 0.01) << "azimuth " << az;
        // And it is seen in the same picture direction.
        double limbV, limbH;
        world.LatLongToView(outLat, outLon, limbV, limbH);
        const double limbAz =
            std::atan2(std::tan(limbH * M_PI / 180.0), std::tan(limbV * M_PI / 180.0));
        EXPECT_LE(BearingDiff(limbAz * 180.0 / M_PI, az), 1e-6);
    }
    // Directions beyond a right angle also give the limb, not garbage.
    double lat, lon;
    // h = 135 degrees points behind the viewer, and the miss must still give a finite limb point.
    EXPECT_FALSE(world.ViewToLatLong(0, 135, lat, lon));
    EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon));
}

TEST(CWorldGeodesic, SpecialCasesAndMeridians)
{
    double az1 = -1, az2 = -1, dist = -1;
    // Coincident points give exactly zero distance and zero bearings, overwriting the -1 presets.
    CWorld::InverseGeodesic(0, 0, 0, 0, az1, az2, dist);
    EXPECT_EQ(dist, 0.0);
    EXPECT_EQ(az1, 0.0);
    EXPECT_EQ(az2, 0.0);

    // Along a meridian the bearings must be exactly 0 and 180 with no rounding, in either
    // direction.
    CWorld::InverseGeodesic(10, 20, 30, 20, az1, az2, dist);
    EXPECT_EQ(az1, 0.0);
    EXPECT_EQ(az2, 180.0);
    EXPECT_NEAR(dist, 2214.259, 1e-3);
    CWorld::InverseGeodesic(30, 20, 10, 20, az1, az2, dist);
    EXPECT_EQ(az1, 180.0);
    EXPECT_EQ(az2, 0.0);
    EXPECT_NEAR(dist, 2214.259, 1e-3);

    CWorld::InverseGeodesic(0, 0, 0, 10, az1, az2, dist);
    EXPECT_NEAR(az1, 90.0, 1e-9);
    EXPECT_NEAR(az2, 270.0, 1e-9);
    EXPECT_NEAR(dist, 1113.195, 1e-3);

    // A NaN coordinate carries through to a NaN distance.
    CWorld::InverseGeodesic(kNaN, 0, 0, 10, az1, az2, dist);
    EXPECT_TRUE(std::isnan(dist));
}

// Half a meridian is the longest way between two points: pole to pole, and
// from a point on the equator to its antipode (over a pole); a circle of that
// radius round the north pole shrinks to the south pole.
TEST(CWorldGeodesic, HalfMeridianIsTheLongestGeodesic)
{
    EXPECT_NEAR(CWorld::HalfMeridianKm(), 20003.931458, 1e-6);
    double az1 = 0, az2 = 0, dist = 0;
    CWorld::InverseGeodesic(90, 0, -90, 0, az1, az2, dist);
    EXPECT_NEAR(dist, CWorld::HalfMeridianKm(), 1e-6);
    CWorld::InverseGeodesic(0, 0, 0, 180, az1, az2, dist);
    EXPECT_NEAR(dist, CWorld::HalfMeridianKm(), 1e-6);
    // These points are antipodal off the equator, with latitudes negated and longitudes 180
    // degrees apart, yet the distance is still half a meridian.
    CWorld::InverseGeodesic(-33.9, 18.4, 33.9, -161.6, az1, az2, dist);
    EXPECT_NEAR(dist, CWorld::HalfMeridianKm(), 1e-6);
    for (double bearing : {0.0, 90.0, 200.0}) {
        double lat2 = 0, lon2 = 0;
        // From the north pole, every bearing reaches the south pole after half a meridian.
        CWorld::DirectGeodesic(90, 0, bearing, CWorld::HalfMeridianKm(), lat2, lon2, az2);
        EXPECT_NEAR(lat2, -90, 1e-6) << bearing;
    }
}

TEST(CWorldGeodesic, DirectCases)
{
    double lat2, lon2, az2;
    CWorld::DirectGeodesic(0, 0, 90, 1113.195, lat2, lon2, az2);
    EXPECT_NEAR(lat2, 0.0, 1e-9);
    EXPECT_NEAR(lon2, 10.0, 1e-5);
    EXPECT_NEAR(az2, 270.0, 1e-9);

    // Going 2 degrees east of 179 crosses the 180 meridian, and the longitude must fold to -179.
    CWorld::DirectGeodesic(0, 179, 90, 222.6, lat2, lon2, az2);
    EXPECT_NEAR(lon2, -179.0, 1e-3);

    double az1, dist;
    CWorld::InverseGeodesic(-33.8688, 151.2093, 51.5, -0.12, az1, az2, dist);
    EXPECT_NEAR(az1, 319.273, 1e-3);
    EXPECT_NEAR(az2, 60.385, 1e-3);
    EXPECT_NEAR(dist, 16989.23, 1e-2);
    // Feeding the inverse result back into DirectGeodesic must land on the far point within 1e-8
    // degree over about 17,000 km.
    CWorld::DirectGeodesic(-33.8688, 151.2093, az1, dist, lat2, lon2, az2);
    EXPECT_NEAR(lat2, 51.5, 1e-8);
    EXPECT_NEAR(lon2, -0.12, 1e-8);
}

TEST(CWorldGeodesic, SphericalCases)
{
    double lat2, lon2, backAz;
    CWorld::SphericalDirect(0, 179, 90, 222.4, lat2, lon2, backAz);
    EXPECT_NEAR(lon2, 181.0, 1e-3) << "the spherical longitude is not folded";
    EXPECT_NEAR(lat2, 0.0, 1e-9);

    double az1, az2, dist;
    CWorld::SphericalInverse(0, 0, 0, 90, az1, az2, dist);
    // A quarter of the equator on a sphere of radius 6371 km: pi * 6371 / 2, about 10007.543 km.
    EXPECT_NEAR(dist, 10007.543, 1e-3);
    EXPECT_NEAR(az1, 90.0, 1e-12);
    EXPECT_NEAR(az2, 270.0, 1e-12);

    // Antipodal points: rounding must not push the haversine past 1.
    CWorld::SphericalInverse(30, 0, -30, 180, az1, az2, dist);
    EXPECT_NEAR(dist, PROGRAM_PI * 6371.0, 1e-6);
    EXPECT_FALSE(std::isnan(dist));
}

TEST(CWorldGrid, AMGToLatLongCases)
{
    double lat, lon;
    CWorld::AMGToLatLong(55, 273741.2966, 5796489.7769, lat, lon, AMGDatum::GDA94);
    EXPECT_NEAR(lat, -37.951033416, 1e-9);
    EXPECT_NEAR(lon, 144.424867888, 1e-9);

    // Easting 500000 and northing 10000000 of zone 55 map to the equator at 147 degrees.
    CWorld::AMGToLatLong(55, 500000, 10000000, lat, lon, AMGDatum::GDA94);
    EXPECT_NEAR(lat, 0.0, 1e-12);
    EXPECT_NEAR(lon, 147.0, 1e-12);

    double lat84, lon84;
    CWorld::AMGToLatLong(56, 334368.6336, 6250948.3454, lat, lon, AMGDatum::AGD66);
    CWorld::AMGToLatLong(56, 334368.6336, 6250948.3454, lat84, lon84, AMGDatum::AGD84);
    // The grid conversion gives identical results for AGD66 and AGD84; the two differ only in the
    // datum shift below.
    EXPECT_EQ(lat, lat84);
    EXPECT_EQ(lon, lon84);
    EXPECT_NEAR(lat, -33.868682834, 1e-9);
    EXPECT_NEAR(lon, 151.209308948, 1e-9);

    double outLat, outLon;
    CWorld::DatumShiftToGDA94(lat, lon, outLat, outLon, AMGDatum::AGD66);
    EXPECT_NEAR(outLat, -33.867097133, 1e-9);
    EXPECT_NEAR(outLon, 151.210469526, 1e-9);
    CWorld::DatumShiftToGDA94(lat, lon, outLat, outLon, AMGDatum::AGD84);
    EXPECT_NEAR(outLat, -33.867092002, 1e-9);
    EXPECT_NEAR(outLon, 151.210479800, 1e-9);
    // Unknown datums shift like AGD66; GDA94 copies exactly.
    double unkLat, unkLon;
    CWorld::DatumShiftToGDA94(lat, lon, unkLat, unkLon, 7);
    CWorld::DatumShiftToGDA94(lat, lon, outLat, outLon, AMGDatum::AGD66);
    EXPECT_EQ(unkLat, outLat);
    EXPECT_EQ(unkLon, outLon);
    CWorld::DatumShiftToGDA94(lat, lon, outLat, outLon, AMGDatum::GDA94);
    EXPECT_EQ(outLat, lat);
    EXPECT_EQ(outLon, lon);
}

TEST(CWorldGeodesic, NearlyAntipodalPointsConverge)
{
    // echo LAT1 LON1 LAT2 LON2 | GeodSolve -i -p 9 (back bearing = azi2 + 180).
    struct Case
    {
        double lat1, lon1, lat2, lon2, az1, back, distKm;
    };
    // The first and last cases are exactly antipodal, and their reference bearings are 0: the path
    // runs north over the pole.
    const Case cases[] = {
        {0, 0, 0, 180, 0.0, 0.0, 20003.931458625447},
        {0, 0, 0.5, 179.5, 25.67187286829188, 334.32708546994161, 19936.288578965314},
        {0, 0, 0.5, 179.7, 15.55688279349054, 344.44251389085494, 19944.127420750458},
        {30, 0, -30, 180, 0.0, 0.0, 20003.931458625447},
    };
    for (const Case& c : cases) {
        double az1, az2, dist;
        CWorld::InverseGeodesic(c.lat1, c.lon1, c.lat2, c.lon2, az1, az2, dist);
        SCOPED_TRACE(testing::Message()
                     << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2);
        EXPECT_NEAR(dist, c.distKm, 1e-3);
        EXPECT_LT(BearingDiff(az1, c.az1), 0.01);
        EXPECT_LT(BearingDiff(az2, c.back), 0.01);
        EXPECT_GE(az1, 0.0);
        EXPECT_LT(az1, 360.0);
        EXPECT_GE(az2, 0.0);
        EXPECT_LT(az2, 360.0);
    }
}
