/*
 * Loads AMG grid-coordinate lists through Pointry::Load and checks the points it makes. The tests
 * cover positions against reference latitudes and longitudes for each datum, datum commands, the
 * record layouts, errors that stop a load, the C and R commands, and rollback of a failed append.
 * Each text goes through LoadAMGText, which writes it to a new file in one temporary folder and
 * remembers that path, so an expected error can include it. Errors are captured with
 * ScopedLogRecorder and compared in full.
 */
#include "Pointry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {
// Loads the text as an AMG list; returns the load's result.
wxString lastPath; // of the last file LoadAMGText wrote

// A static counter gives each call its own file (list1.amg, list2.amg and so on), so no file is
// overwritten. The static TempDir lasts until the program ends. The append flag is passed straight
// to Load.
bool LoadAMGText(Pointry& list, const std::string& text, bool append = false)
{
    static TempDir dir;
    static int count = 0;
    const wxString path = dir.Path(wxString::Format("list%d.amg", ++count));
    lastPath = path;
    EXPECT_TRUE(WriteFileBytes(path, text));
    return list.Load(path, append);
}

// Copies only the entries for which IsRealPoint holds, in list order.
std::vector<MapPoint> RealPoints(const Pointry& list)
{
    std::vector<MapPoint> points;
    for (const MapPoint& p : list)
        if (p.IsRealPoint())
            points.push_back(p);
    return points;
}

// The %s takes the command as shown in the message; the whole text then passes through
// WithPathAfterFirstLine with the file's path before it is compared.
const char* const DatumError = "Invalid Datum Command.\n\n%s\nValid values 66, 84 or 94 "
                               "only.\nTerminating file load.\n";
const char* const MissingError =
    "Invalid file format.\n\nExpected AMG data missing.\nTerminating file load.\n";
// The error of a bad record, with what is wrong and where.
const char* Invalid(const char* words)
{
    // Each call adds one complete message to a function-static vector and returns the characters
    // of that newest entry.
    static std::vector<std::string> kept;
    kept.push_back(std::string("Invalid file format.\n\nAMG coordinates invalid.\n") + words +
                   "\nTerminating file load.\n");
    return kept.back().c_str();
}
} // namespace

// GDA94 positions from PROJ's cs2cs (tests/reference/make_amg_reference.sh, output in
// amg_reference.txt). "epsg": the operation cs2cs picks between EPSG:202zz / 203zz /
// 283zz and EPSG:4283; "3par": the same grid with the three-parameter geocentric
// translation this reader applies (its abridged Molodensky form agrees to ~1e-7 degrees).
TEST(PointryAMG, RecordsMatchCs2cs)
{
    struct Case
    {
        int zone;
        const char* easting;
        const char* northing;
        int datum;
        double epsgLat, epsgLon, threeLat, threeLon;
    };
    const Case cases[] = {
        {56, "334368.6336", "6250948.3454", 66, -33.867106067, 151.210464888, -33.867097130,
         151.210469507},
        {56, "334368.6336", "6250948.3454", 84, -33.867095758, 151.210478846, -33.867091999,
         151.210479781},
        {56, "334368.6336", "6250948.3454", 94, -33.868800001, 151.209299999, -33.868800001,
         151.209299999},
        {55, "273741.2966", "5796489.7769", 66, -37.949397864, 144.426200126, -37.949403278,
         144.426211742},
        {55, "273741.2966", "5796489.7769", 84, -37.949396796, 144.426219291, -37.949398828,
         144.426222853},
        {55, "273741.2966", "5796489.7769", 94, -37.951033416, 144.424867888, -37.951033416,
         144.424867888},
        {56, "502000", "6960000", 66, -27.481904945, 153.021306235, -27.481897407, 153.021303708},
        {56, "502000", "6960000", 84, -27.481896961, 153.021318950, -27.481892129, 153.021313234},
        {56, "502000", "6960000", 94, -27.483596384, 153.020245527, -27.483596384, 153.020245527},
        {54, "280000", "6130000", 66, -34.947085658, 138.592201368, -34.947086769, 138.592201929},
        {54, "280000", "6130000", 84, -34.947078943, 138.592213981, -34.947082755, 138.592212745},
        {54, "280000", "6130000", 94, -34.948658663, 138.590834844, -34.948658663, 138.590834844},
        {50, "392000", "6465000", 66, -31.944494849, 115.858783425, -31.944491768, 115.858770735},
        {50, "392000", "6465000", 84, -31.944488164, 115.858795182, -31.944489491, 115.858780626},
        {50, "392000", "6465000", 94, -31.945818554, 115.857307624, -31.945818554, 115.857307624},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.zone << " " << c.easting << " " << c.northing << " datum " << c.datum);
        Pointry list;
        // For example "D66" on one line, then "56,334368.6336,6250948.3454,\"Mark\"": zone,
        // easting, northing and a quoted label.
        const std::string text = "D" + std::to_string(c.datum) + "\n" + std::to_string(c.zone) +
                                 "," + c.easting + "," + c.northing + ",\"Mark\"\n";
        ASSERT_TRUE(LoadAMGText(list, text));
        const std::vector<MapPoint> points = RealPoints(list);
        ASSERT_EQ(points.size(), 1u);
        // The transverse Mercator inversion itself is exact; the datum shift is the
        // three-parameter one, within about 2 m of the EPSG transformations.
        EXPECT_NEAR(points[0].lat, c.threeLat, 2e-7);
        EXPECT_NEAR(points[0].lon, c.threeLon, 2e-7);
        // On datum 94 both references agree to 1e-8. On 66 and 84 the EPSG operation may differ
        // from the three-parameter shift by up to 2e-5 degrees.
        EXPECT_NEAR(points[0].lat, c.epsgLat, c.datum == 94 ? 1e-8 : 2e-5);
        EXPECT_NEAR(points[0].lon, c.epsgLon, c.datum == 94 ? 1e-8 : 2e-5);
        // The quotes around Mark are not kept in the label.
        EXPECT_EQ(points[0].label, "Mark");
        EXPECT_EQ(points[0].type, MapPointType::Marked);
    }
}

TEST(PointryAMG, DatumCommands)
{
    // The same record follows each command, so the five expected positions show which datum each
    // record was read on.
    const std::string sydney = "56 334368.6336 6250948.3454\n";
    Pointry list;
    ASSERT_TRUE(LoadAMGText(list, sydney + "D66\n" + sydney + "d,84\n" + sydney + "D 94\n" +
                                      sydney + "Dd, 66\n" + sydney));
    const std::vector<MapPoint> points = RealPoints(list);
    ASSERT_EQ(points.size(), 5u);
    // In order, these are datum 94 (the default), then 66, 84, 94 and 66. The letter may be either
    // case, a comma or spaces may come before the number, and Dd is accepted.
    const double expected[][2] = {{-33.868800001, 151.209299999},
                                  {-33.867097133, 151.210469526},
                                  {-33.867092002, 151.210479800},
                                  {-33.868800001, 151.209299999},
                                  {-33.867097133, 151.210469526}};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].lat, expected[i][0], 2e-8) << i;
        EXPECT_NEAR(points[i].lon, expected[i][1], 2e-8) << i;
    }
    EXPECT_EQ(list.datum, 0);

    // Every load starts on GDA94.
    ASSERT_TRUE(LoadAMGText(list, sydney));
    // The previous load ended on datum 66, yet this record gives the datum 94 position.
    EXPECT_NEAR(list.front().lat, -33.868800001, 1e-8);

    // Each bad command is paired with the text the message shows. For " ,d 9 4," that is "d 9 4",
    // without the surrounding spaces and commas.
    const std::pair<const char*, const char*> bad[] = {
        {"D95", "D95"}, {"D", "D"}, {"D6", "D6"}, {" ,d 9 4,", "d 9 4"}};
    for (const auto& [line, shown] : bad) {
        SCOPED_TRACE(line);
        Pointry failed;
        ScopedLogRecorder log;
        // A bad datum command fails the whole load, keeps none of the points read before it, and
        // logs exactly one error.
        EXPECT_FALSE(LoadAMGText(failed, sydney + line + "\n" + sydney));
        EXPECT_TRUE(failed.empty());
        EXPECT_EQ(log.Errors(), std::vector<wxString>{WithPathAfterFirstLine(
                                    wxString::Format(DatumError, shown).Trim(), lastPath)});
    }
}

TEST(PointryAMG, RecordForms)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> labels;
        std::vector<double> alts;
        std::vector<int> modes;
    };
    // An altitude is read only from a value between the northing and the label, and H makes later
    // altitudes take mode 1. A quoted label directly after the northing may hold a comma, and then
    // there is no altitude. In the multi-line form the zone, easting and northing come first, and
    // the next line is always taken as the label, even when it is W or empty. A value after the
    // northing on the easting's line gives no altitude there.
    const Case cases[] = {
        {"single line with altitude and label",
         "56,334368.6336,6250948.3454,120,Harbour Bridge\n",
         {"Harbour Bridge"},
         {120},
         {0}},
        {"altitude takes the current mode",
         "H\n56 334368.6336 6250948.3454 120 Peak\n",
         {"Peak"},
         {120},
         {1}},
        {"label straight after the northing: no altitude",
         "H\n56 334368.6336 6250948.3454 \"Quay, West\" ,\n",
         {"Quay, West"},
         {NoAltitude},
         {0}},
        {"unquoted label keeps its quotes further on",
         "56 334368.6336 6250948.3454 12 \"Quay\"\n",
         {"\"Quay\""},
         {12},
         {0}},
        {"multi-line form",
         "56\n334368.6336\n6250948.3454\nSydney\n",
         {"Sydney"},
         {NoAltitude},
         {0}},
        {"multi-line: easting and northing on one line",
         "56\n334368.6336, 6250948.3454, 99\nSydney\n",
         {"Sydney"},
         {NoAltitude},
         {0}},
        {"multi-line: the label line is consumed even when it looks like a command",
         "56\n334368.6336\n6250948.3454\nW\n56 334368.6336 6250948.3454\n",
         {"W", ""},
         {NoAltitude, NoAltitude},
         {0, 0}},
        {"multi-line: empty label line",
         "56\n334368.6336\n6250948.3454\n\n",
         {""},
         {NoAltitude},
         {0}},
    };
    // Every form must load with no logged error and give Sydney's latitude within 1e-4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        ScopedLogRecorder log;
        ASSERT_TRUE(LoadAMGText(list, c.text));
        EXPECT_TRUE(log.Errors().empty());
        const std::vector<MapPoint> points = RealPoints(list);
        ASSERT_EQ(points.size(), c.labels.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].label, wxString::FromUTF8(c.labels[i])) << i;
            EXPECT_EQ(points[i].alt, c.alts[i]) << i;
            EXPECT_EQ(points[i].altMode, c.modes[i]) << i;
            EXPECT_NEAR(points[i].lat, -33.8688, 1e-4);
            EXPECT_EQ(points[i].type, MapPointType::Marked) << i;
        }
    }
}

TEST(PointryAMG, BadRecordsStopTheLoad)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"zone and easting only", "56 334368.6336\n", MissingError},
        {"multi-line without northing", "56\n334368.6336\n", MissingError},
        {"negative zone", "-1 334368.6336 6250948.3454\n",
         Invalid("line 2: zone -1 is out of range (1 to 60)")},
        {"negative easting", "56,-334368.6336,6250948.3454\n",
         Invalid("line 2: easting -334368.6336 is out of range (0 or more)")},
        {"negative northing", "56 334368.6336 -6250948.3454\n",
         Invalid("line 2: northing -6250948.3454 is out of range (0 or more)")},
        // Grid values the projection cannot take give no position.
        {"overflowing easting", "56,1e400,6250000\n",
         Invalid(
             "line 2: zone 56, easting 1e400 and northing 6250000 give no position on the globe")},
        {"overflowing northing", "56 334368.6336 1e999 Peak\n",
         Invalid("line 2: zone 56, easting 334368.6336 and northing 1e999 give no position on the "
                 "globe")},
        {"easting too large to project", "56 1e100 6250000\n",
         Invalid(
             "line 2: zone 56, easting 1e100 and northing 6250000 give no position on the globe")},
        {"multi-line overflowing northing", "56\n334368.6336\n1e400\nlabel\n",
         Invalid("line 2: zone 56, easting 334368.6336 and northing 1e400 give no position on the "
                 "globe")},
        // A zone is a number from 1 to 60; grid values are numbers, never words read as 0.
        {"zone 0", "0 334368.6336 6250948.3454\n",
         Invalid("line 2: zone 0 is out of range (1 to 60)")},
        {"zone 61", "61 334368.6336 6250948.3454\n",
         Invalid("line 2: zone 61 is out of range (1 to 60)")},
        {"zone as text", "Nan 334000 6250000\n", Invalid("line 2: zone \"Nan\" is not a number")},
        {"multi-line zone 0", "0\n334368.6336\n6250948.3454\nlabel\n",
         Invalid("line 2: zone 0 is out of range (1 to 60)")},
        {"easting as text", "56 nan 6250948.3454\n",
         Invalid("line 2: easting \"nan\" is not a number")},
        {"easting a letter", "56 x 6250948.3454\n",
         Invalid("line 2: easting \"x\" is not a number")},
        {"northing as text", "56 334368.6336 Inf\n",
         Invalid("line 2: northing \"Inf\" is not a number")},
        {"northing a word", "56 334368.6336 north\n",
         Invalid("line 2: northing \"north\" is not a number")},
        {"signed word", "56 -Infinity 1\n",
         Invalid("line 2: easting \"-Infinity\" is not a number")},
        // A position off the Earth.
        {"latitude beyond the pole", "56 0 0 Far\n",
         Invalid("line 2: zone 56, easting 0 and northing 0 give no position on the globe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        ScopedLogRecorder log;
        EXPECT_FALSE(LoadAMGText(list, "56 334368.6336 6250948.3454\n" + c.text));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(log.Errors(), std::vector<wxString>{
                                    WithPathAfterFirstLine(wxString(c.error).Trim(), lastPath)});
    }
}

TEST(PointryAMG, CommandsAndCircles)
{
    Pointry list;
    // C sets the colour and R 2 the radius. The load yields 364 entries: the front one carries 2
    // in lat and the blue colour, the second is the Home point, and the load adds the rest.
    ASSERT_TRUE(LoadAMGText(list, "C 0,0,255\nR 2\n56 334368.6336 6250948.3454 Home\n"));
    ASSERT_EQ(list.size(), 364u);
    EXPECT_EQ(list.front().lat, 2);
    EXPECT_EQ(list.front().colour, wxColour(0, 0, 255));
    const MapPoint& centre = *std::next(list.begin());
    EXPECT_EQ(centre.label, "Home");
    EXPECT_NEAR(centre.lat, -33.8688, 1e-4);

    // The first and the last zone, about their central meridians.
    Pointry edges;
    // Easting 500000 lies on the zone's central meridian, at 6 times the zone minus 183 degrees:
    // -177 for zone 1 and 177 for zone 60.
    ASSERT_TRUE(LoadAMGText(edges, "1 500000 5000000\n60 500000 5000000\n"));
    const std::vector<MapPoint> points = RealPoints(edges);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].lon, -177, 1e-6);
    EXPECT_NEAR(points[1].lon, 177, 1e-6);
}

// A failed append must leave the list as it was, entry by entry, and drop every point the append
// had read before it failed.
TEST(PointryAMG, FailedAppendRollsBack)
{
    Pointry list;
    ASSERT_TRUE(
        LoadAMGText(list, "56 334368.6336 6250948.3454 A\nW\n55 273741.2966 5796489.7769\n"));
    list.pop_back(); // ends in a real point now
    std::vector<MapPoint> before(list.begin(), list.end());
    ScopedLogRecorder log;
    // The appended text starts with an empty line, then holds records and an S command, and it
    // fails before its end.
    EXPECT_FALSE(LoadAMGText(list, "\n56 334368.6336 6250948.3454\nS\n56 1 2\n56 3 4\nD7\n", true));
    ASSERT_EQ(list.size(), before.size());
    auto it = list.begin();
    for (const MapPoint& p : before) {
        EXPECT_EQ(it->lat, p.lat);
        EXPECT_EQ(it->lon, p.lon);
        EXPECT_EQ(it->type, p.type);
        EXPECT_EQ(it->label, p.label);
        ++it;
    }
}
