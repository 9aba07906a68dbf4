#include "Pointry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
MapPoint Point(double lat, double lon, int type = MapPointType::Marked)
{
    return MapPoint(lat, lon, NoAltitude, type, wxString(), wxColour(0, 0, 0));
}

std::vector<double> Latitudes(const Pointry& list)
{
    std::vector<double> lats;
    for (const MapPoint& p : list)
        lats.push_back(p.lat);
    return lats;
}
} // namespace

TEST(PointryList, AddBreakOnlyAfterARealPoint)
{
    Pointry list;
    list.AddBreak();
    EXPECT_TRUE(list.empty()) << "a list never starts with a break";

    list.push_back(Point(1, 2));
    list.AddBreak();
    list.AddBreak();
    ASSERT_EQ(list.size(), 2u) << "never two breaks in a row";
    const MapPoint& brk = list.back();
    EXPECT_EQ(brk.lat, BreakCoord);
    EXPECT_EQ(brk.lon, BreakCoord);
    EXPECT_EQ(brk.alt, NoAltitude);
    EXPECT_EQ(brk.type, MapPointType::Break);
    EXPECT_TRUE(brk.label.empty());
    EXPECT_EQ(brk.colour, wxColour(255, 255, 255));
    EXPECT_EQ(brk.altMode, AltitudeMode::Absolute);

    list.push_back(Point(-950, 0));
    list.AddBreak();
    EXPECT_EQ(list.size(), 3u) << "no break after a record that is not a real point";
}

TEST(PointryList, EraseFromRemovesBothEndsAndStopsAtTheEnd)
{
    Pointry list;
    for (int i = 0; i < 5; ++i)
        list.push_back(Point(i, 0));
    list.EraseFrom(std::next(list.begin()), std::next(list.begin(), 2));
    EXPECT_EQ(Latitudes(list), (std::vector<double>{0, 3, 4}));
    // A last position that is never met: stop at the end.
    Pointry other;
    other.push_back(Point(9, 9));
    list.EraseFrom(std::next(list.begin()), other.begin());
    EXPECT_EQ(Latitudes(list), (std::vector<double>{0}));
}

TEST(PointryList, ClearKeepsReaderStateAndResetRestoresIt)
{
    Pointry list;
    EXPECT_EQ(list.defaultColour, wxColour(255, 255, 255));
    EXPECT_EQ(list.pointColour, wxColour(128, 128, 128));
    EXPECT_EQ(list.polyColour, wxColour(128, 128, 128));
    EXPECT_EQ(list.placemarkAltitude, NoAltitude);

    list.push_back(Point(1, 1));
    list.fileName = "/tmp/x.pointry";
    list.starMode = true;
    list.circleRadius = 5;
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.fileName.empty());
    EXPECT_TRUE(list.starMode);
    EXPECT_EQ(list.circleRadius, 5);

    list.defaultColour = wxColour(10, 20, 30);
    list.hubPoint.alt = 12;
    list.hubPoint.altMode = AltitudeMode::RelativeToGround;
    list.breakEachPoint = true;
    list.currentAltMode = AltitudeMode::RelativeToGround;
    list.currentType = MapPointType::Vertex;
    list.datum = 1;
    list.ResetReaderState();
    EXPECT_EQ(list.hubPoint.alt, NoAltitude);
    EXPECT_EQ(list.hubPoint.altMode, AltitudeMode::Absolute);
    EXPECT_FALSE(list.breakEachPoint);
    EXPECT_FALSE(list.starMode);
    EXPECT_TRUE(list.newSegment);
    EXPECT_EQ(list.currentType, MapPointType::Marked);
    EXPECT_EQ(list.currentAltMode, AltitudeMode::Absolute);
    EXPECT_EQ(list.circleRadius, 0);
    EXPECT_EQ(list.currentColour, wxColour(10, 20, 30));
    EXPECT_EQ(list.datum, 1) << "the datum is set by the AMG reader itself";
}

TEST(PointryList, MapPointDefaultsAndPlanePoint)
{
    const MapPoint p;
    EXPECT_EQ(p.lat, 0);
    EXPECT_EQ(p.alt, NoAltitude);
    EXPECT_EQ(p.type, MapPointType::Vertex);
    EXPECT_EQ(p.colour, wxColour(0, 0, 0));
    EXPECT_EQ(p.colour.Alpha(), 255);
    const MapXY xy = MapPointToXY(MapPoint(-33.5, 151.25, 0, 1, "", wxColour(0, 0, 0)));
    EXPECT_EQ(xy.x, 151.25);
    EXPECT_EQ(xy.y, -33.5);
}
