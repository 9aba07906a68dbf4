/*
 * Unit tests for Pointry, a list of MapPoint records. They cover how AddBreak inserts breaks, how
 * EraseFrom removes a range, and how Clear differs from ResetReaderState. They also check MapPoint
 * defaults and conversion to plane coordinates, and the change-stamp pair. For stamps, a test
 * takes ChangeStamp, makes a change, then asks UnchangedSince how many leading records were left
 * untouched. Recent stamps must be answered exactly; old ones may be answered low but never high.
 */
#include "Pointry.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <vector>

namespace {
// Builds a point with no altitude, an empty label and black colour, so a test varies only position
// and type.
MapPoint Point(double lat, double lon, int type = MapPointType::Marked)
{
    return MapPoint(lat, lon, NoAltitude, type, wxString(), wxColour(0, 0, 0));
}

// Collects each record's latitude in list order; the tests use latitude as the identity of a
// record when checking what is left.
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
    // A break on an empty list is dropped, so the list stays empty.
    list.AddBreak();
    EXPECT_TRUE(list.empty()) << "a list never starts with a break";

    list.push_back(Point(1, 2));
    list.AddBreak();
    // Ignored because back() is already a break, so the size stays at 2.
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

    // Latitude -950 makes this a record that is not a real point, so the AddBreak after it adds
    // nothing and the size stays at 3.
    list.push_back(Point(-950, 0));
    list.AddBreak();
    EXPECT_EQ(list.size(), 3u) << "no break after a record that is not a real point";
}

TEST(PointryList, EraseFromRemovesBothEndsAndStopsAtTheEnd)
{
    Pointry list;
    for (int i = 0; i < 5; ++i)
        list.push_back(Point(i, 0));
    // Both ends are removed: latitudes 1 and 2 go, leaving 0, 3 and 4.
    list.EraseFrom(std::next(list.begin()), std::next(list.begin(), 2));
    EXPECT_EQ(Latitudes(list), (std::vector<double>{0, 3, 4}));
    // A last position that is never met: stop at the end.
    Pointry other;
    other.push_back(Point(9, 9));
    // The last iterator belongs to another list and is never met, so erasure runs to the end and
    // leaves only 0.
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
    // Clear empties the records and fileName but leaves reader settings such as starMode and
    // circleRadius as they were.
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
    // Reader settings go back to their defaults, and currentColour is copied from defaultColour,
    // so the 10, 20, 30 set above shows up there.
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
    // Longitude becomes x and latitude becomes y: 151.25 goes to x and -33.5 goes to y.
    const MapXY xy = MapPointToXY(MapPoint(-33.5, 151.25, 0, 1, "", wxColour(0, 0, 0)));
    EXPECT_EQ(xy.x, 151.25);
    EXPECT_EQ(xy.y, -33.5);
}

TEST(PointryList, UnchangedSinceCountsTheRecordsBeforeTheFirstChange)
{
    // Each case makes one change to a 10-record list after a stamp is taken, and gives how many
    // leading records that stamp should still see as unchanged.
    const struct
    {
        const char* what;
        std::function<void(Pointry&)> change;
        size_t unchanged; // of 10 records
    } cases[] = {
        {"nothing", [](Pointry&) {}, 10},
        {"a record appended", [](Pointry& l) { l.push_back(Point(1, 1)); }, 10},
        {"a break appended", [](Pointry& l) { l.AddBreak(); }, 9}, // AddBreak reads back()
        {"the last taken off", [](Pointry& l) { l.pop_back(); }, 9},
        {"three taken off, two appended",
         [](Pointry& l) {
             // Popping down to 7 records and then pushing two leaves records 0 to 6 untouched,
             // hence 7. Mutable access through begin() and insert both count from index 0, hence 0
             // for those cases.
             for (int i = 0; i < 3; ++i)
                 l.pop_back();
             l.push_back(Point(1, 1));
             l.push_back(Point(2, 2));
         },
         7},
        {"the last changed through back()", [](Pointry& l) { l.back().lat = 5; }, 9},
        {"a record changed through begin()", [](Pointry& l) { l.begin()->lat = 5; }, 0},
        {"a record inserted", [](Pointry& l) { l.insert(std::next(l.begin(), 4), Point(1, 1)); }, 0},
        {"cleared and filled again",
         [](Pointry& l) {
             l.Clear();
             for (int i = 0; i < 12; ++i)
                 l.push_back(Point(i, i));
         },
         0},
        // Changes with no stamp taken between them are held as one: a long
        // run of them is told exactly.
        {"200 appended, 195 taken off",
         [](Pointry& l) {
             for (int i = 0; i < 200; ++i)
                 l.push_back(Point(i, i));
             for (int i = 0; i < 195; ++i)
                 l.pop_back();
         },
         10},
        {"8 taken off, 300 appended one by one",
         [](Pointry& l) {
             for (int i = 0; i < 8; ++i)
                 l.pop_back();
             for (int i = 0; i < 300; ++i)
                 l.push_back(Point(i, i));
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        for (int i = 0; i < 10; ++i)
            list.push_back(Point(i, i));
        // The stamp is taken after the ten pushes, so those ten records are the baseline for each
        // case.
        const Pointry::Stamp stamp = list.ChangeStamp();
        c.change(list);
        EXPECT_EQ(list.UnchangedSince(stamp), c.unchanged);
        // A stamp taken now sees every record; another list's sees none.
        EXPECT_EQ(list.UnchangedSince(list.ChangeStamp()), list.size());
        Pointry other;
        other.push_back(Point(0, 0));
        EXPECT_EQ(list.UnchangedSince(other.ChangeStamp()), 0u);
    }
    // More changes, each seen by a stamp, than the list remembers one by
    // one: fewer records, never more.
    {
        Pointry list;
        for (int i = 0; i < 10; ++i)
            list.push_back(Point(i, i));
        const Pointry::Stamp stamp = list.ChangeStamp();
        // Taking a stamp after every change makes each one be remembered separately, which
        // overflows the list's history.
        for (int i = 0; i < 200; ++i) {
            list.push_back(Point(i, i));
            list.ChangeStamp();
        }
        for (int i = 0; i < 195; ++i) {
            list.pop_back();
            list.ChangeStamp();
        }
        // With history dropped, the answer may fall below the true 10 but must not go above it.
        EXPECT_LE(list.UnchangedSince(stamp), 10u);
        EXPECT_EQ(list.UnchangedSince(list.ChangeStamp()), list.size());
    }
    // A circle's records after a long load: the load's records stay.
    {
        Pointry list;
        for (int i = 0; i < 100000; ++i)
            list.push_back(Point(i, i));
        const Pointry::Stamp stamp = list.ChangeStamp();
        list.push_back(Point(1, 1));
        const Pointry::Stamp traced = list.ChangeStamp();
        for (int i = 0; i < 363; ++i)
            list.push_back(Point(i, i));
        list.AddBreak();
        // AddBreak touches only the newest record, index 100364, so stamp keeps its 100000 records
        // and traced keeps 100001, including the point pushed between them.
        for (const auto& s : {std::make_pair(stamp, size_t(100000)), std::make_pair(traced, size_t(100001))}) {
            EXPECT_EQ(list.UnchangedSince(s.first), s.second);
        }
    }
    // Stamps taken along a long run of pushes and pops: each sees the records
    // below the least one changed after it, or fewer for the oldest ones.
    Pointry list;
    // The fixed seed makes the run repeatable; about two thirds of the steps push, and an empty
    // list always pushes.
    std::mt19937 random(7);
    std::vector<std::pair<Pointry::Stamp, size_t>> stamps; // with the least record changed since
    for (int step = 0; step < 3000; ++step) {
        const bool push = list.empty() || random() % 3 != 0;
        // A push changes the record at the current size and a pop changes the last record; every
        // stamp's least changed index is lowered to this.
        const size_t index = push ? list.size() : list.size() - 1;
        for (auto& s : stamps)
            s.second = std::min(s.second, index);
        if (push)
            list.push_back(Point(step, 0));
        else
            list.pop_back();
        if (step % 7 == 0)
            stamps.push_back({list.ChangeStamp(), static_cast<size_t>(-1)});
    }
    for (size_t i = 0; i < stamps.size(); ++i) {
        // If nothing changed after the stamp, the expected count is the whole current size.
        const size_t truth = std::min(stamps[i].second, list.size());
        const size_t told = list.UnchangedSince(stamps[i].first);
        EXPECT_LE(told, truth) << "stamp " << i;
        // The latest are told exactly.
        if (i + 2 >= stamps.size()) {
            EXPECT_EQ(told, truth) << "stamp " << i;
        }
    }
}
