// CWorld against tables made by independent tools (GeographicLib's GeodSolve,
// PROJ's cs2cs and cct); tests/data/geodesy/make_reference.py made them and
// names the command of each table in its header.
#include "CWorld.h"
#include "NumericHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<double>;

// Blank lines and lines starting with '#' are skipped, and each other line is split on whitespace
// into doubles. A row of the wrong width is reported and dropped, so callers may index r[0] to
// r[columns-1] without checking. Every failure is an EXPECT rather than an ASSERT, so a missing
// file gives an empty list and the test fails at the row count instead of aborting.
std::vector<Row> LoadTable(const char* name, size_t columns)
{
    const std::string path = TestDataPath(wxString("geodesy/") + name).ToStdString();
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "missing table " << path;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Row row;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            double value = 0.0;
            // On a parse error from_chars leaves value at 0.0; the word is still pushed so the row
            // keeps its width, and the test is already marked failed.
            const auto res = std::from_chars(word.data(), word.data() + word.size(), value);
            EXPECT_TRUE(res.ec == std::errc()) << word << " in " << path;
            row.push_back(value);
        }
        EXPECT_EQ(row.size(), columns) << line;
        if (row.size() == columns)
            rows.push_back(row);
    }
    // Ten rows or fewer, including a missing or empty file, fail the test, so a truncated table
    // cannot pass by having nothing to check.
    EXPECT_GT(rows.size(), 10u) << path;
    return rows;
}

// remainder folds the difference into [-180, 180], so the result is the shortest gap across the
// seam: 359.9 and 0.1 give remainder(359.8, 360) = -0.2, hence 0.2.
double AngleDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

std::string Where(const Row& r)
{
    std::ostringstream s;
    s.precision(12);
    for (double v : r)
        s << v << ' ';
    return s.str();
}

// Exact geodesic of the table against InverseGeodesic.
struct InverseError
{
    double dist = 0.0, az = 0.0;
};
// Rows hold lat1, lon1, lat2, lon2, the azimuths at both ends and the distance in metres.
// InverseGeodesic answers in km and gives at the far end the bearing back to the start, so the
// table's far azimuth is turned by 180 degrees before comparing.
InverseError CheckInverseTable(const char* name, double distTolKm, double azTolDeg)
{
    InverseError worst;
    for (const Row& r : LoadTable(name, 7)) {
        double az1, az2, dist;
        CWorld::InverseGeodesic(r[0], r[1], r[2], r[3], az1, az2, dist);
        const double distErr = std::fabs(dist - r[6] / 1000.0);
        EXPECT_LE(distErr, distTolKm) << Where(r);
        EXPECT_GE(dist, 0.0);
        EXPECT_GE(az1, 0.0);
        EXPECT_LT(az1, 360.0);
        EXPECT_GE(az2, 0.0);
        EXPECT_LT(az2, 360.0);
        worst.dist = std::max(worst.dist, distErr);
        // Bearings are meaningless for coinciding points.
        if (r[6] > 1e-3) {
            const double e1 = AngleDiff(az1, r[4]);
            const double e2 = AngleDiff(az2, r[5] + 180.0);
            // Vincenty's absolute stopping rule limits the bearing of very
            // short lines: there it is held to 1 mm sideways at the far end.
            const double sideways = std::max(e1, e2) * M_PI / 180.0 * r[6];
            // Example: a bearing error of 1e-4 degree on a 0.5 m line moves the far end 1e-4 * pi
            // / 180 * 0.5, about 8.7e-7 m, so it passes although it exceeds azTolDeg.
            EXPECT_TRUE(std::max(e1, e2) <= azTolDeg || sideways <= 1e-3)
                << Where(r) << " bearing errors " << e1 << ", " << e2;
            worst.az = std::max({worst.az, e1, e2});
        }
    }
    return worst;
}

} // namespace

TEST(CWorldReference, InverseGeodesicMatchesGeodSolve)
{
    // The general table is held to 0.1 m and 1e-6 degree; the worst distance error goes into the
    // test report as a property.
    const InverseError worst = CheckInverseTable("inverse_general.txt", 1e-4, 1e-6);
    RecordProperty("worst_dist_km", std::to_string(worst.dist));
}

TEST(CWorldReference, NearlyAntipodalInverseMatchesGeodSolve)
{
    // Required: 1 m and 0.01 degree where Vincenty's iteration cannot
    // converge; held here to 10 cm and 1e-4 degree.
    CheckInverseTable("inverse_antipodal.txt", 1e-4, 1e-4);
}

TEST(CWorldReference, DirectGeodesicMatchesGeodSolve)
{
    for (const Row& r : LoadTable("direct_wgs84.txt", 7)) {
        double lat2, lon2, az2;
        // Rows hold lat1, lon1, azimuth and distance in metres, then lat2, lon2 and the forward
        // azimuth at the far end; the distance is passed in km and the returned back bearing is
        // compared with that azimuth plus 180.
        CWorld::DirectGeodesic(r[0], r[1], r[2], r[3] / 1000.0, lat2, lon2, az2);
        EXPECT_NEAR(lat2, r[4], 1e-9) << Where(r);
        EXPECT_LE(AngleDiff(lon2, r[5]), 1e-9) << Where(r);
        EXPECT_GE(lon2, -180.0);
        EXPECT_LT(lon2, 180.0);
        EXPECT_LE(AngleDiff(az2, r[6] + 180.0), 1e-9) << Where(r);
        EXPECT_GT(az2, 0.0);
        EXPECT_LE(az2, 360.0);
    }
}

TEST(CWorldReference, SphericalInverseMatchesGeodSolveOnTheSphere)
{
    for (const Row& r : LoadTable("inverse_sphere.txt", 7)) {
        double az1, az2, dist;
        CWorld::SphericalInverse(r[0], r[1], r[2], r[3], az1, az2, dist);
        EXPECT_NEAR(dist, r[6] / 1000.0, 1e-8) << Where(r);
        EXPECT_LE(AngleDiff(az1, r[4]), 1e-8) << Where(r);
        EXPECT_LE(AngleDiff(az2, r[5] + 180.0), 1e-8) << Where(r);
        EXPECT_GE(az1, 0.0);
        EXPECT_LT(az1, 360.0);
        EXPECT_GE(az2, 0.0);
        EXPECT_LT(az2, 360.0);
    }
}

TEST(CWorldReference, SphericalDirectMatchesGeodSolveOnTheSphere)
{
    for (const Row& r : LoadTable("direct_sphere.txt", 7)) {
        double lat2, lon2, backAz;
        CWorld::SphericalDirect(r[0], r[1], r[2], r[3] / 1000.0, lat2, lon2, backAz);
        EXPECT_NEAR(lat2, r[4], 1e-9) << Where(r);
        EXPECT_LE(AngleDiff(lon2, r[5]), 1e-9) << Where(r);
        // There is no range check on lon2 here, since SphericalDirect does not fold the longitude
        // (SphericalCases expects 181 degrees).
        EXPECT_LE(AngleDiff(backAz, r[6] + 180.0), 1e-7) << Where(r);
    }
}

TEST(CWorldReference, AMGGridMatchesCs2cs)
{
    for (const Row& r : LoadTable("amg_grid.txt", 6)) {
        double lat, lon;
        // Columns are datum code, zone, easting, northing, latitude and longitude; the datum is
        // passed last.
        CWorld::AMGToLatLong(static_cast<int>(r[1]), r[2], r[3], lat, lon, static_cast<int>(r[0]));
        // Redfearn's series meet the exact projection to a few micrometres
        // inside the zones; 1.2e-11 degree catches mistyped coefficients.
        EXPECT_NEAR(lat, r[4], 1.2e-11) << Where(r);
        EXPECT_NEAR(lon, r[5], 1.2e-11) << Where(r);
    }
}

TEST(CWorldReference, DatumShiftMatchesAbridgedMolodensky)
{
    for (const Row& r : LoadTable("datum_shift.txt", 5)) {
        double lat, lon;
        CWorld::DatumShiftToGDA94(r[1], r[2], lat, lon, static_cast<int>(r[0]));
        EXPECT_NEAR(lat, r[3], 1e-11) << Where(r);
        EXPECT_NEAR(lon, r[4], 1e-11) << Where(r);
    }
}

TEST(CWorldReference, GlobeViewMatchesTopocentricFrame)
{
    CWorld world;
    size_t visible = 0;
    for (const Row& r : LoadTable("globe_view.txt", 8)) {
        world.SetView(r[0], r[1], r[2]);
        // Columns 0-2 place the viewer, 3-4 the target, and 5-7 give the target's offset east,
        // north and up; negating the third gives the depth along the view axis. The reference
        // angles have tangents north/depth and east/depth: north 1 and depth 1 give 45 degrees.
        const double east = r[5], north = r[6], depth = -r[7];
        const double vRef = std::atan2(north, depth) * 180.0 / M_PI;
        const double hRef = std::atan2(east, depth) * 180.0 / M_PI;
        double vAngle, hAngle;
        const bool seen = world.LatLongToView(r[3], r[4], vAngle, hAngle);
        // The angles are compared before visibility is checked, so hidden points must still get
        // the right direction.
        EXPECT_NEAR(vAngle, vRef, 1e-9) << Where(r);
        EXPECT_NEAR(hAngle, hRef, 1e-9) << Where(r);
        if (!seen)
            continue;
        ++visible;
        // The tool's direction must lead back to the tool's point.
        double lat, lon;
        EXPECT_TRUE(world.ViewToLatLong(vRef, hRef, lat, lon)) << Where(r);
        EXPECT_NEAR(lat, r[3], 1e-7) << Where(r);
        EXPECT_LE(AngleDiff(lon, r[4]), 1e-7) << Where(r);
    }
    EXPECT_GT(visible, 40u);
}
