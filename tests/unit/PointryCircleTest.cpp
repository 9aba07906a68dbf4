/*
 * Checks the records that Pointry::AddCircle and Pointry::AddRadials append: how many there are
 * and in what order, the fields copied onto each one, and the ring and spoke end positions against
 * reference destinations to within 1e-8 degrees. A circle is a leading break when the list already
 * holds records, then a Circle header, the centre, 361 ring points at whole-degree bearings 0 to
 * 360, and a closing break. Radials are a leading break, then a start, an end and a break for each
 * spoke. A radius or distance of zero or less adds no shape.
 */
#include "Pointry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

// Destination points from GeographicLib's GeodSolve
// (tests/reference/make_geodesic_reference.sh, output in geodesic_reference.txt).
namespace {
// One reference destination. In the circle tests the bearing is also the index of the ring point
// it is compared with, so it must be a whole number from 0 to 360; the radial test walks its
// entries in order instead, one per spoke.
struct Destination
{
    double bearing, lat, lon;
};

// A marked point that goes into the list first, so that any shape added after it must start with a
// break.
MapPoint Marked(double lat, double lon)
{
    return MapPoint(lat, lon, NoAltitude, MapPointType::Marked, "", wxColour(0, 0, 0));
}
} // namespace

TEST(PointryCircle, BlockMatchesGeodSolve)
{
    const std::vector<Destination> ring = {
        {0, -37.659902524284540, 145.000000000000000},
        {45, -37.686264333797872, 145.080165987367252},
        {90, -37.749945381565425, 145.113468948597585},
        {135, -37.813680357269270, 145.080303561763515},
        {180, -37.840096094918330, 145.000000000000000},
        {225, -37.813680357269270, 144.919696438236485},
        {270, -37.749945381565425, 144.886531051402415},
        {315, -37.686264333797872, 144.919834012632748},
        {359, -37.659916230066635, 144.998022088930981},
        {360, -37.659902524284540, 145.000000000000000},
    };
    Pointry list;
    list.push_back(Marked(1, 1));
    const wxColour green(0, 128, 0);
    list.AddCircle(-37.75, 145, 10, green, "Camp", 250, AltitudeMode::RelativeToGround);
    // 1 existing point, then a break, the header, the centre, 361 ring points and the closing
    // break: 1 + 365 records.
    ASSERT_EQ(list.size(), 1u + 365u);

    auto it = std::next(list.begin());
    EXPECT_EQ(it->type, MapPointType::Break);
    const MapPoint& header = *++it;
    EXPECT_EQ(header.type, MapPointType::Circle);
    // The header holds the radius 10 in its lat field and 0 in lon; the label and the altitude go
    // on other records, not on it.
    EXPECT_EQ(header.lat, 10);
    EXPECT_EQ(header.lon, 0);
    EXPECT_EQ(header.alt, NoAltitude);
    EXPECT_TRUE(header.label.empty());
    EXPECT_EQ(header.colour, green);
    EXPECT_EQ(header.altMode, AltitudeMode::RelativeToGround);
    const MapPoint& centre = *++it;
    EXPECT_EQ(centre.lat, -37.75);
    EXPECT_EQ(centre.lon, 145);
    EXPECT_EQ(centre.label, "Camp");

    // The ring is everything after the centre, up to but not including the closing break.
    std::vector<MapPoint> points(std::next(it), std::prev(list.end()));
    ASSERT_EQ(points.size(), 361u);
    for (size_t i = 0; i < points.size(); ++i) {
        const MapPoint& p = points[i];
        EXPECT_EQ(p.type, MapPointType::Circle);
        EXPECT_EQ(p.alt, 250);
        EXPECT_EQ(p.altMode, AltitudeMode::RelativeToGround);
        EXPECT_EQ(p.colour, green);
        // Only the last ring point, the one at bearing 360, carries the label.
        EXPECT_EQ(p.label, i == 360 ? "Camp" : "") << i;
    }
    for (const Destination& d : ring) {
        SCOPED_TRACE(d.bearing);
        // Bearing 360 lands back on the bearing 0 position, and 359 checks the last step before
        // the ring closes.
        EXPECT_NEAR(points[static_cast<size_t>(d.bearing)].lat, d.lat, 1e-8);
        EXPECT_NEAR(points[static_cast<size_t>(d.bearing)].lon, d.lon, 1e-8);
    }
    EXPECT_EQ(list.back().type, MapPointType::Break);
}

TEST(PointryCircle, CentreBeyondTheAntimeridianKeepsItsLongitude)
{
    // Centre at longitude 190: the ring is computed from -170.
    const std::vector<Destination> ring = {{0, 14.519778672069805, -170.0},
                                           {90, 9.968777954411639, -165.439884124959150},
                                           {200, 5.748565663795370, -171.542518800387626},
                                           {270, 9.968777954411639, -174.560115875040850}};
    Pointry list;
    list.AddCircle(10, 190, 500, wxColour(0, 0, 0), "", NoAltitude, AltitudeMode::Absolute);
    // With no record before it, the circle has no leading break: header, centre, 361 points and a
    // break make 364.
    ASSERT_EQ(list.size(), 364u);
    // The centre is the second record here and keeps longitude 190 as given, while the ring points
    // below are folded into [-180, 180).
    EXPECT_EQ(std::next(list.begin())->lon, 190);
    std::vector<MapPoint> points(std::next(list.begin(), 2), std::prev(list.end()));
    for (const MapPoint& p : points) {
        EXPECT_GE(p.lon, -180);
        EXPECT_LT(p.lon, 180);
    }
    for (const Destination& d : ring) {
        SCOPED_TRACE(d.bearing);
        EXPECT_NEAR(points[static_cast<size_t>(d.bearing)].lat, d.lat, 1e-8);
        EXPECT_NEAR(points[static_cast<size_t>(d.bearing)].lon, d.lon, 1e-8);
    }
}

TEST(PointryCircle, NoRadiusAddsAtMostABreak)
{
    // Zero and a negative radius are both treated as no radius.
    for (double radius : {0.0, -5.0}) {
        Pointry empty;
        empty.AddCircle(1, 2, radius, wxColour(0, 0, 0), "x", 0, 0);
        EXPECT_TRUE(empty.empty());
        Pointry list;
        list.push_back(Marked(1, 1));
        list.AddCircle(1, 2, radius, wxColour(0, 0, 0), "x", 0, 0);
        // A list that already has records gains only the break, so it ends with 2.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.back().type, MapPointType::Break);
    }
}

TEST(PointryRadials, SpokesMatchGeodSolve)
{
    const std::vector<Destination> ends = {
        {0, -32.598330174998075, 151.250000000000000},
        {30, -32.717988380294948, 151.783322648464491},
        {60, -33.045708051429159, 152.177174954203423},
        {90, -33.495326832094285, 152.326126567771666},
        {120, -33.947248793634451, 152.186835974914544},
        {150, -34.279575933736673, 151.792985896498294},
        {180, -34.401538427378917, 151.250000000000000},
        {210, -34.279575933736673, 150.707014103501706},
        {240, -33.947248793634451, 150.313164025085456},
        {270, -33.495326832094285, 150.173873432228334},
        {300, -33.045708051429159, 150.322825045796577},
        {330, -32.717988380294948, 150.716677351535509},
        {360, -32.598330174998075, 151.250000000000000},
    };
    Pointry list;
    list.push_back(Marked(1, 1));
    const wxColour orange(255, 128, 0);
    // Longitude 511.25 folds once to 151.25.
    list.AddRadials(-33.5, 511.25, 100, 30, orange, 42);
    // A leading break plus 13 spokes at bearings 0, 30, ... 360, each a start, an end and a break:
    // 1 + 1 + 39 = 41.
    ASSERT_EQ(list.size(), 1u + 1u + 13u * 3u);
    auto it = std::next(list.begin(), 2);
    for (const Destination& d : ends) {
        SCOPED_TRACE(d.bearing);
        const MapPoint& start = *it++;
        const MapPoint& end = *it++;
        const MapPoint& brk = *it++;
        EXPECT_EQ(start.lat, -33.5);
        // Every spoke starts at the centre with its longitude folded: 511.25 - 360 = 151.25.
        EXPECT_EQ(start.lon, 151.25);
        for (const MapPoint* p : {&start, &end}) {
            EXPECT_EQ(p->type, MapPointType::Vertex);
            EXPECT_EQ(p->alt, 42);
            EXPECT_EQ(p->altMode, AltitudeMode::Absolute);
            EXPECT_EQ(p->colour, orange);
            EXPECT_TRUE(p->label.empty());
        }
        EXPECT_NEAR(end.lat, d.lat, 1e-8);
        EXPECT_NEAR(end.lon, d.lon, 1e-8);
        EXPECT_EQ(brk.type, MapPointType::Break);
    }
}

TEST(PointryRadials, StepsAndDistances)
{
    struct Case
    {
        double distance;
        int step;
        size_t records;
    };
    // Spokes run from bearing 0 upward by the step while the bearing is at most 360. Step 90 gives
    // 0, 90, 180, 270 and 360 (5 spokes). Step 7 gives 0 to 357 (52 spokes, no 360). A step above
    // 360, zero or a negative step gives the single spoke at 0. Each spoke is 3 records, and a
    // distance of 0 or less adds none.
    const Case cases[] = {
        {100, 90, 5 * 3}, {100, 7, 52 * 3}, {100, 361, 3}, {100, 0, 3},
        {100, -4, 3},     {0, 30, 0},       {-1, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " km, step " << c.step);
        // A fresh list for each case, so no leading break is counted.
        Pointry list;
        list.AddRadials(0, 0, c.distance, c.step, wxColour(0, 0, 0), NoAltitude);
        EXPECT_EQ(list.size(), c.records);
    }
}
