/*
 * Tests for Pointry's KML reader and writer. Reader tests wrap KML fragments with Kml and
 * Placemark, load them through LoadText as a file named in.kml, and compare the records, errors
 * and stored styles with expected strings. In those strings the latitude comes before the
 * longitude, "-" marks a missing altitude, " rel" marks a relative altitude and "B" is a break.
 * Writer tests build lists of MapPoints, save them with Save, and check the bytes, the placemarks
 * parsed back with pugixml, a reload through LoadKML, and what ogr2ogr and xmllint make of the
 * file. Each test builds its own lists and temporary directories, so no test depends on another.
 */
#include "NumericHelpers.h"
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/filefn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::string Kml(const std::string& body)
{
    // Example: Kml("") gives the declaration line, then a second line holding the root and an
    // empty Document.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
           "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>" +
           body + "</Document></kml>\n";
}

// Adds no name, style or geometry of its own. The caller passes the placemark's whole content, in
// the order the reader should meet it.
std::string Placemark(const std::string& inner) { return "<Placemark>" + inner + "</Placemark>"; }

// Writes the text to a file named in.kml and runs LoadKML on it through LoadFileText. With append
// false the load replaces the list. With colour true the expected records carry their colour after
// "#" as eight hex digits, red, green, blue, alpha.
Loaded LoadText(Pointry& list, const std::string& text, bool append = false, bool colour = false)
{
    return LoadFileText(list, text, "in.kml", append, colour, &Pointry::LoadKML);
}

// Loads into a fresh list, so the records show only what this text produced.
Loaded LoadText(const std::string& text, bool colour = false)
{
    Pointry list;
    return LoadText(list, text, false, colour);
}

} // namespace

// ---------------------------------------------------------------- reader

TEST(PointryKMLRead, PlacemarkWithStyledPoint)
{
    // KML writes colours as alpha, blue, green, red. So the label colour ff00ff00 (alpha ff, blue
    // 00, green ff, red 00) should become the record colour 00ff00ff. The coordinates are
    // longitude first: 151.2,-33.9.
    const std::string text =
        Kml("<Style id=\"s\"><LabelStyle><color>ff00ff00</color></LabelStyle></Style>" +
            Placemark("<name>A</name><styleUrl>#s</styleUrl>"
                      "<Point><coordinates>151.2,-33.9</coordinates></Point>"));
    Pointry list;
    // Replace-load with colours, so the record shows the style's label colour.
    const Loaded r = LoadText(list, text, false, true);
    EXPECT_TRUE(r.ok);
    // A Point placemark gives one marked record, labelled by its name, then a break.
    EXPECT_EQ(r.records, (Strings{"M:-33.9,151.2,-:A#00ff00ff", "B"}));
    EXPECT_TRUE(r.errors.empty());
    // The document-level Style with an id is kept in the list's styles under that id.
    ASSERT_EQ(list.styles.size(), 1u);
    EXPECT_EQ(list.styles.front().id, "s");
}

TEST(PointryKMLRead, AltitudesFollowTheAltitudeMode)
{
    // One Point placemark and the single record it should give.
    struct Case
    {
        const char* inner;
        const char* record;
    };
    // Traces: with no altitudeMode, clampToGround or clampToSeaFloor, the 100 is dropped and shows
    // as "-". absolute keeps 100, and relativeToGround keeps it with " rel". absolute with only
    // two values still has no altitude. An elevation Data item is matched in any letter case and
    // gives clamped points 250. It does not override an absolute 100. A Data item named "height"
    // is ignored, and an elevation of "abc" gives 0.
    const Case cases[] = {
        {"<Point><coordinates>151.2,-33.9,100</coordinates></Point>", "M:-33.9,151.2,-"},
        {"<Point><altitudeMode>clampToGround</altitudeMode>"
         "<coordinates>151.2,-33.9,100</coordinates></Point>",
         "M:-33.9,151.2,-"},
        {"<Point><altitudeMode>absolute</altitudeMode>"
         "<coordinates>151.2,-33.9,100</coordinates></Point>",
         "M:-33.9,151.2,100"},
        {"<Point><altitudeMode>relativeToGround</altitudeMode>"
         "<coordinates>151.2,-33.9,100</coordinates></Point>",
         "M:-33.9,151.2,100 rel"},
        {"<Point><altitudeMode>absolute</altitudeMode>"
         "<coordinates>151.2,-33.9</coordinates></Point>",
         "M:-33.9,151.2,-"},
        {"<Point><altitudeMode>clampToSeaFloor</altitudeMode>"
         "<coordinates>151.2,-33.9,5</coordinates></Point>",
         "M:-33.9,151.2,-"},
        // ExtendedData elevation gives clamped points their altitude.
        {"<ExtendedData><Data name=\"elevation\"><value>250</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.9</coordinates></Point>",
         "M:-33.9,151.2,250"},
        {"<ExtendedData><Data name=\"Elevation\"><value>250</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.9,100</coordinates></Point>",
         "M:-33.9,151.2,250"},
        {"<ExtendedData><Data name=\"ELEVATION\"><value>250</value></Data></ExtendedData>"
         "<Point><altitudeMode>absolute</altitudeMode>"
         "<coordinates>151.2,-33.9,100</coordinates></Point>",
         "M:-33.9,151.2,100"},
        {"<ExtendedData><Data name=\"height\"><value>250</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.9</coordinates></Point>",
         "M:-33.9,151.2,-"},
        {"<ExtendedData><Data name=\"ELEVATION\"><value>abc</value></Data></ExtendedData>"
         "<Point><coordinates>151.2,-33.9</coordinates></Point>",
         "M:-33.9,151.2,0"},
        // ExtendedData after the geometry comes too late.
        {"<Point><coordinates>151.2,-33.9</coordinates></Point>"
         "<ExtendedData><Data name=\"ELEVATION\"><value>250</value></Data></ExtendedData>",
         "M:-33.9,151.2,-"},
    };
    // Each case is loaded on its own into a fresh list.
    for (const Case& c : cases) {
        // Names the failing input in the test output, since every case shares one loop.
        SCOPED_TRACE(c.inner);
        const Loaded r = LoadText(Kml(Placemark(c.inner)));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.records, (Strings{c.record, "B"}));
    }
}

// LinearRings are closed, Polygons give one piece per ring, and each MultiGeometry child becomes
// its own line piece.
TEST(PointryKMLRead, LinesRingsAndPolygons)
{
    struct Case
    {
        const char* inner;
        Strings records;
    };
    // Traces: the Data elevation 10 is applied to every LineString vertex, and only the first
    // vertex carries the name. The open ring 1,1 2,1 2,2 gets its first position added again,
    // making four records. A ring that is already closed is not doubled. A one-position ring and
    // the second pair of a Point are not completed or kept. A LineString with no coordinates
    // element adds nothing and reports no error.
    const Case cases[] = {
        {"<name>L</name><ExtendedData><Data name=\"ELEVATION\"><value>10</value></Data>"
         "</ExtendedData><LineString><coordinates>1,2 3,4 5,6</coordinates></LineString>",
         {"V:2,1,10:L", "V:4,3,10", "V:6,5,10", "B"}},
        {"<name>R</name><LinearRing><coordinates>1,1 2,1 2,2</coordinates></LinearRing>",
         {"V:1,1,-:R", "V:1,2,-", "V:2,2,-", "V:1,1,-", "B"}},
        {"<LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing>",
         {"V:1,1,-", "V:1,2,-", "V:2,2,-", "V:1,1,-", "B"}},
        {"<LinearRing><coordinates>1,1</coordinates></LinearRing>", {"V:1,1,-", "B"}},
        {"<Point><coordinates>1,2 3,4</coordinates></Point>", {"M:2,1,-", "B"}},
        // Outer and inner rings keep the polygon's altitude mode; the closing
        // point of an open ring is added.
        {"<name>P</name><Polygon><altitudeMode>absolute</altitudeMode><outerBoundaryIs>"
         "<LinearRing><coordinates>0,0,5 4,0,5 4,4,5 0,0,5</coordinates></LinearRing>"
         "</outerBoundaryIs><innerBoundaryIs><LinearRing>"
         "<coordinates>1,1,6 2,1,6 2,2,6</coordinates></LinearRing></innerBoundaryIs>"
         "</Polygon>",
         {"V:0,0,5:P", "V:0,4,5", "V:4,4,5", "V:0,0,5", "B", "V:1,1,6:P", "V:1,2,6", "V:2,2,6",
          "V:1,1,6", "B"}},
        // A polygon's altitudeMode after its boundaries comes too late.
        {"<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0,5 1,0,5 1,1,5</coordinates>"
         "</LinearRing></outerBoundaryIs><altitudeMode>absolute</altitudeMode></Polygon>",
         {"V:0,0,-", "V:0,1,-", "V:1,1,-", "V:0,0,-", "B"}},
        {"<name>G</name><MultiGeometry><Point><coordinates>1,2</coordinates></Point>"
         "<LineString><coordinates>3,4 5,6</coordinates></LineString>"
         "<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates>"
         "</LinearRing></outerBoundaryIs></Polygon></MultiGeometry>",
         {"M:2,1,-:G", "B", "V:4,3,-:G", "V:6,5,-", "B", "V:0,0,-:G", "V:0,1,-", "V:1,1,-",
          "V:0,0,-", "B"}},
        {"<LineString><altitudeMode>relativeToGround</altitudeMode>"
         "<coordinates>1,2,3 4,5,6</coordinates></LineString>",
         {"V:2,1,3 rel", "V:5,4,6 rel", "B"}},
        {"<LineString><tessellate>1</tessellate></LineString>", {}},
    };
    // The case's records must match exactly, including every break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const Loaded r = LoadText(Kml(Placemark(c.inner)));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.records, c.records);
        // Not even a warning-level error is expected for any of these forms.
        EXPECT_TRUE(r.errors.empty());
    }
}

// Checks which characters may separate numbers and positions, and what each malformed list
// reports.
TEST(PointryKMLRead, CoordinateSeparatorsAndErrors)
{
    struct Case
    {
        const char* coordinates;
        // Records read before the failing position are kept, but with no closing break.
        Strings records;   // before the error, if any
        const char* error; // reason after "Error in KML file" and the path, or empty
        // The detail goes on the file's second line, since the whole body is there.
        const char* words = nullptr; // what is wrong, on the line after it
    };
    // %i is filled with the offset of "<coordinates>" in the file text. The reason points at the
    // element, not at the bad character.
    const char* invalid = "Invalid KML coordinates format from char # %i.";
    const char* emptyText = "Empty KML coordinates at char # %i.";
    // Traces: after a full triple, a tab or ";" may start the next position ("1,2,3\t4,5,6").
    // After a latitude, only a blank or a comma may follow, so "1,2\t3,4" fails. Leading and
    // trailing commas are skipped. "1.5e1,-2.25E-1 +3,.5" reads as 15/-0.225 and 3/0.5. A fourth
    // number starts a new position that has no latitude. 1e999 overflows past the ±360 longitude
    // range. A list of only blanks and commas gets its own "Empty" reason.
    const Case cases[] = {
        {"1,2 3,4", {"V:2,1,-", "V:4,3,-", "B"}, ""},
        {"1,2\n3,4\n", {"V:2,1,-", "V:4,3,-", "B"}, ""},
        {"\n   1,2   3,4  \n ", {"V:2,1,-", "V:4,3,-", "B"}, ""},
        {",1,2 3,4,", {"V:2,1,-", "V:4,3,-", "B"}, ""},
        {"1,2,3\t4,5,6", {"V:2,1,3", "V:5,4,6", "B"}, ""},
        {"1,2,3;4,5,6", {"V:2,1,3", "V:5,4,6", "B"}, ""},
        {"1.5e1,-2.25E-1 +3,.5", {"V:-0.225,15,-", "V:0.5,3,-", "B"}, ""},
        {"1,2\t3,4", {}, invalid,
         "position 1 of the list: a tab follows the latitude, where a blank or a comma belongs"},
        {"1,2;3,4", {}, invalid,
         "position 1 of the list: \";\" follows the latitude, where a blank or a comma belongs"},
        {"1", {}, invalid, "position 1 of the list: the latitude is missing"},
        {"1,2 3", {"V:2,1,-"}, invalid, "position 2 of the list: the latitude is missing"},
        {"1,2,3,4", {"V:2,1,3"}, invalid, "position 2 of the list: the latitude is missing"},
        {"1e999,2", {}, invalid,
         "position 1 of the list: longitude 1e999 is out of range (-360 to 360)"},
        {"1,2 x,3", {"V:2,1,-"}, invalid,
         "position 2 of the list: longitude \"x\" is not a number"},
        {"1,2 3,4,high", {"V:2,1,-"}, invalid,
         "position 2 of the list: altitude \"high\" is not a number"},
        {" \n\t,, ", {}, emptyText, "the list holds commas but no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinates);
        // absolute mode keeps any third value, so altitudes show in the records instead of being
        // clamped away.
        const std::string text = Kml(Placemark(
            std::string("<LineString><altitudeMode>absolute</altitudeMode><coordinates>") +
            c.coordinates + "</coordinates></LineString>"));
        // Its fileName supplies the path the error text names.
        Pointry list;
        const Loaded r = LoadText(list, text);
        EXPECT_EQ(r.records, c.records);
        // An empty reason string means the case must load cleanly.
        if (*c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(
                r.errors,
                Strings{"Error in KML file:\n" + list.fileName.utf8_string() + "\n" +
                        wxString::Format(c.error, OffsetOf(text, "<coordinates>")).utf8_string() +
                        (c.words ? std::string("\nline 2: ") + c.words : std::string())});
        } else {
            EXPECT_TRUE(r.ok);
            EXPECT_TRUE(r.errors.empty());
        }
    }
}

// Checks how gx:Track pairs <when> timestamps with <gx:coord> positions, and warns when their
// counts differ.
TEST(PointryKMLRead, TrackTimestampsAndPositionsPair)
{
    const std::string when = "<when>2024-03-01T10:00:00Z</when><when>2024-03-01T10:05:00Z</when>"
                             "<when>2024-03-01T10:10:00Z</when>";
    // Track positions are space-separated longitude, latitude and altitude, unlike the
    // comma-separated coordinates element.
    const std::string coord = "<gx:coord>151.2 -33.86 10</gx:coord>";
    struct Case
    {
        const char* what;
        std::string track;
        size_t records; // track records appended
        bool uneven;    // the load warns of a track whose counts differ
    };
    // Counts that differ read every position, labelled by the whens there
    // are (a phone's location history writes tracks without any).
    const Case cases[] = {
        {"three and three", when + coord + coord + coord, 3, false},
        {"two positions", when + coord + coord, 2, true},
        {"four positions", when + coord + coord + coord + coord, 4, true},
        {"no timestamps", coord + coord, 2, true},
        {"empty track", "", 0, false},
    };
    // Each case is an appending load onto a list that already holds one marked point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            Kml(Placemark("<name>T</name><gx:Track>" + c.track + "</gx:Track>"));
        TempDir dir;
        const wxString path = dir.Path("in.kml");
        // LoadKML is called directly here so the log's warnings can be inspected.
        ASSERT_TRUE(WriteFileBytes(path, text));
        Pointry list;
        // This record must survive the appending load, in front of the track.
        list.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "old", *wxBLACK));
        ScopedLogRecorder log;
        // The second argument true appends to the list instead of replacing it.
        EXPECT_TRUE(list.LoadKML(path, true));
        EXPECT_TRUE(log.Errors().empty());
        // The old point and its break come first, because the load appended.
        Strings expected = {"M:1,1,-:old", "B"};
        const char* stamps[] = {"2024-03-01T10:00:00Z", "2024-03-01T10:05:00Z",
                                "2024-03-01T10:10:00Z"};
        // The "no timestamps" case has coords but no whens, so none of its records is labelled.
        const bool timed = c.track.find("<when>") != std::string::npos;
        // Labels come from the whens in order. With four positions and three whens, the fourth
        // record has no label.
        for (size_t i = 0; i < c.records; ++i)
            expected.push_back("V:-33.86,151.2,10" +
                               (timed && i < 3 ? std::string(":") + stamps[i] : std::string()));
        // An empty track adds neither records nor a break.
        if (c.records > 0)
            expected.push_back("B");
        EXPECT_EQ(Records(list), expected);
        // The warning counts the tracks read whole and names the line of the first one. Here that
        // is 1 track on the body's second line.
        if (c.uneven)
            EXPECT_EQ(Utf8(log.Warnings()),
                      Strings{"Tracks of the KML file hold more or fewer <when> than <gx:coord> "
                              "elements:\n" +
                              path.utf8_string() +
                              "\n1 track read whole (line 2), each position labelled by its "
                              "<when> where there is one."});
        else
            EXPECT_TRUE(log.Warnings().empty());
    }
}

// A track's own coordinates decide its altitudes. The ExtendedData elevation of 99 is not used.
// The two-value "4 5" gets altitude 0, and relativeToGround adds " rel" after the when label.
TEST(PointryKMLRead, TrackPositionsIgnoreClampingAndMissingAltitudeIsZero)
{
    const Loaded r = LoadText(Kml(Placemark(
        "<ExtendedData><Data name=\"ELEVATION\"><value>99</value></Data></ExtendedData>"
        "<gx:Track><altitudeMode>relativeToGround</altitudeMode><when>t1</when><when>t2</when>"
        "<gx:coord>1 2 3</gx:coord><gx:coord>4 5</gx:coord></gx:Track>")));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, (Strings{"V:2,1,3:t1 rel", "V:5,4,0:t2 rel", "B"}));
}

// Checks that gx:interpolate decides whether a MultiTrack's tracks run on as one line or are split
// by breaks.
TEST(PointryKMLRead, MultiTrackJoinsTracksOnlyWhenInterpolated)
{
    struct Case
    {
        const char* interpolate;
        bool joined;
    };
    // Only "1" and "true" join the tracks. "0", an empty element and no element at all leave one
    // line per track.
    const Case cases[] = {
        {"<gx:interpolate>1</gx:interpolate>", true},
        {"<gx:interpolate>true</gx:interpolate>", true},
        {"<gx:interpolate>0</gx:interpolate>", false},
        {"<gx:interpolate></gx:interpolate>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interpolate);
        const Loaded r = LoadText(Kml(Placemark(
            std::string("<gx:MultiTrack>") + c.interpolate +
            "<gx:Track><when>a</when><when>b</when><gx:coord>1 2 0</gx:coord>"
            "<gx:coord>3 4 0</gx:coord></gx:Track>"
            "<gx:Track><when>c</when><gx:coord>5 6 0</gx:coord></gx:Track></gx:MultiTrack>")));
        // Neither form is an error; only the breaks between the tracks differ.
        EXPECT_TRUE(r.ok);
        // Joined, the three vertices a, b and c run on with no break between the two tracks.
        if (c.joined)
            EXPECT_EQ(r.records, (Strings{"V:2,1,0:a", "V:4,3,0:b", "V:6,5,0:c"}));
        else
            EXPECT_EQ(r.records, (Strings{"V:2,1,0:a", "V:4,3,0:b", "B", "V:6,5,0:c", "B"}));
    }
}

// Checks errors that stop a load: a root that is not KML, and malformed elements deeper in the
// tree.
TEST(PointryKMLRead, FileAndTreeErrors)
{
    struct Case
    {
        const char* what;
        std::string text;
        Strings errors; // %s stands for the path; %i for the offset of marker
        const char* marker;
    };
    // Traces: a root named "Kml" fails the case-sensitive root check and names the type it found.
    // A Model where a LinearRing belongs, an empty color and a normal pair whose styleUrl " # "
    // names no id each cite the offset of the element at fault. A coordinates list of commas only
    // is refused as empty.
    const Case cases[] = {
        {"root in other letter case",
         "<Kml><Document/></Kml>",
         {"XML file is not valid KML format.\n%s\nType: Kml\n"},
         ""},
        {"model as a polygon boundary",
         Kml(Placemark("<Polygon><outerBoundaryIs><Model/></outerBoundaryIs></Polygon>")),
         {"Error in KML file:\n%s\nUnrecognised KML Geometry type Model, at char # %i\n"
          "line 2: a polygon boundary holds Model where a LinearRing belongs"},
         "<Model"},
        {"empty colour",
         Kml("<Style id=\"a\"><LineStyle><color></color></LineStyle></Style>"),
         {"Error in KML file:\n%s\nInvalid KML Style Color element. at char #: %i\n"
          "line 2: the color element is empty"},
         "<color>"},
        {"style map with a normal url of no id",
         Kml("<StyleMap id=\"m\"><Pair><key>normal</key><styleUrl> # </styleUrl></Pair>"
             "</StyleMap>"),
         {"Error in KML file:\n%s\nInvalid KML styleUrl, at char #: %i\n"
          "line 2: the normal pair's styleUrl names no style"},
         "<Pair>"},
        {"coordinates of commas alone",
         Kml(Placemark("<LineString><coordinates>\n , ,</coordinates></LineString>")),
         {"Error in KML file:\n%s\nEmpty KML coordinates at char # %i.\n"
          "line 2: the list holds commas but no number"},
         "<coordinates>"},
    };
    // Each bad file is loaded on its own, and every load must fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        const Loaded r = LoadText(list, c.text);
        EXPECT_FALSE(r.ok);
        // Each case expects exactly the listed errors, no more and no fewer.
        ASSERT_EQ(r.errors.size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i) {
            // "%s" is replaced by the loaded file's path. "%i" is replaced by the marker's offset,
            // but only when the case names a marker: the root error has none.
            wxString expected = c.errors[i];
            expected.Replace("%s", list.fileName);
            if (*c.marker)
                expected.Replace("%i", wxString::Format("%d", OffsetOf(c.text, c.marker)));
            EXPECT_EQ(r.errors[i], expected.utf8_string());
        }
    }
}

// The load must go on past these empty parts, and none of them is an error.
TEST(PointryKMLRead, BlankPositionsAndEmptyContainersAddNothing)
{
    // Pause marks of a tracking app (a timestamp with an empty position), an
    // empty coordinates element and empty containers: the rest of the file reads.
    const Loaded r = LoadText(
        "<kml xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Folder/><Document>\n \t</Document>"
        "<Document><Folder></Folder>" +
        Placemark("<name>T</name><gx:Track><when>t1</when><when>pause</when><when>t3</when>"
                  "<when>pause</when><when>t5</when><gx:coord>1 2 3</gx:coord><gx:coord/>"
                  "<gx:coord>4 5 6</gx:coord><gx:coord> \n </gx:coord><gx:coord>7 8 9</gx:coord>"
                  "</gx:Track>") +
        Placemark("<name>empty</name><LineString><coordinates/></LineString>") +
        Placemark("<name>blank</name><Point><coordinates>\n\t </coordinates></Point>") +
        Placemark("<name>P</name><Point><coordinates>10,11</coordinates></Point>") +
        "<Folder>  </Folder></Document></kml>");
    // Empty parts read as nothing, not as a failed load.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    // The whens "pause" pair with the empty and blank gx:coord and are dropped, so only t1, t3 and
    // t5 remain. The empty LineString and the blank Point add nothing, and only P's point follows
    // the track.
    EXPECT_EQ(r.records, (Strings{"V:2,1,3:t1", "V:5,4,6:t3", "V:8,7,9:t5", "B", "M:11,10,-:P",
                                  "B"}));
}

// Checks that the depth limit on nested containers turns very deep files into one error instead of
// running out of stack.
TEST(PointryKMLRead, DeepNestingFailsWithoutCrashing)
{
    // Builds depth copies of open, then inner, then depth copies of close.
    auto nested = [](int depth, const std::string& open, const std::string& close,
                     const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const std::string point = Placemark("<Point><coordinates>1,2</coordinates></Point>");
    // 999 folders inside the Document still load.
    Loaded r = LoadText(Kml(nested(999, "<Folder>", "</Folder>", point)));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, (Strings{"M:2,1,-", "B"}));

    // One level past the limit fails, and so does a depth 200 times the limit, with the same
    // message at the same offset.
    for (int depth : {1000, 200000}) {
        SCOPED_TRACE(depth);
        const std::string text = Kml(nested(depth, "<Folder>", "</Folder>", point));
        Pointry list;
        // The load replaces the list, so after the failure the list holds nothing.
        r = LoadText(list, text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.records.empty());
        // The offset is that of the Folder that crosses the limit, found with OffsetOf(text,
        // "<Folder>", 999).
        EXPECT_EQ(r.errors, (Strings{"Error in KML file:\n" + list.fileName.utf8_string() +
                                     "\nKML elements nested too deeply at char # " +
                                     std::to_string(OffsetOf(text, "<Folder>", 999)) +
                                     ".\nline 2: more than 1000 containers, polygons and "
                                     "multi-geometries inside each other"}));
    }
    // Polygons nested in polygon boundaries count as well.
    r = LoadText(Kml(Placemark(
        nested(200000, "<Polygon><outerBoundaryIs>", "</outerBoundaryIs></Polygon>", ""))));
    // Polygon and boundary pairs nested 200000 deep also hit the limit and report a single error.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors.size(), 1u);
}

// Checks a parse failure, a root with no content, and a path that does not exist, all on the same
// list.
TEST(PointryKMLRead, ParserErrorsAndEmptyRoot)
{
    Pointry list;
    // Shows that a failed replace-load still empties the list.
    list.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "old", *wxBLACK));
    // The unclosed Placemark makes "</Document>" mismatch. It is on the third line of this text,
    // which has no XML declaration.
    const std::string broken = "<kml>\n<Document>\n<Placemark></Document></kml>";
    Loaded r = LoadText(list, broken);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.records.empty()) << "a replace-load empties the list first";
    ASSERT_EQ(r.errors.size(), 1u);
    // The message gives pugixml's result text and offset, then the line of that offset.
    EXPECT_EQ(r.errors[0], "Error loading KML file:\n" + list.fileName.utf8_string() +
                               "\nResult: Start-end tags mismatch\nAt char #: " +
                               std::to_string(OffsetOf(broken, "Document>", 1, 0)) +
                               "\nline 3");

    // A root with no children loads successfully and adds nothing.
    r = LoadText(list, "<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(r.records.empty());

    ScopedLogRecorder log;
    // Opening a missing file fails and logs one error naming the path. The list's fileName is
    // still set to that path.
    EXPECT_FALSE(list.LoadKML("/no/such/folder/x.kml", false));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Errors()[0].StartsWith("Error loading KML file:\n/no/such/folder/x.kml\n"));
    EXPECT_EQ(list.fileName, "/no/such/folder/x.kml");
}

// KML's elements are matched by their namespace, whatever prefix the file
// gives it; a prefix of another namespace matches nothing.
TEST(PointryKMLRead, ElementsAreMatchedByTheirNamespaceWhateverThePrefix)
{
    // Every case needs its own root, so each builds its text from the declaration up.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string point = "<Placemark><name>A</name><Point><coordinates>151.2,-33.9"
                              "</coordinates></Point></Placemark>";
    // The same placemark with every element under the prefix k. Whether it reads depends on the
    // namespace k is bound to.
    const std::string prefixed = "<k:Placemark><k:name>A</k:name><k:Point><k:coordinates>151.2,-33.9"
                                 "</k:coordinates></k:Point></k:Placemark>";
    // A two-position track in which each "%s" stands for the extension prefix under test.
    const std::string track = "<when>t1</when><when>t2</when><%s:coord>1 2 3</%s:coord>"
                              "<%s:coord>4 5 6</%s:coord>";
    // Replaces each "%s" in the track template with prefix.
    const auto trackWith = [&](const char* prefix) {
        std::string text = track;
        // Searches from the start again after each replacement.
        for (size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, prefix);
        return text;
    };
    // The records a point or the track should give whenever its elements are recognised.
    const Strings onePoint{"M:-33.9,151.2,-:A", "B"};
    const Strings twoTrackPoints{"V:2,1,3:t1", "V:5,4,6:t2", "B"};
    struct Case
    {
        const char* name;
        std::string text;
        Strings records; // empty: the root is no KML
    };
    // Traces: KML under a prefix, an older KML namespace, and a prefix bound on the placemark
    // itself all give the point. The extensions are found under ext, as a default namespace on the
    // Track (with when under k), or as gx. Elements in no namespace are read as KML. k: bound to
    // another namespace, at the root or redeclared on a Document, hides the prefixed copy, so only
    // the unprefixed point reads. A root in another namespace is refused.
    const Case cases[] = {
        {"kml: prefix", head + "<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\"><kml:Document>" +
                            "<kml:Placemark><kml:name>A</kml:name><kml:Point><kml:coordinates>"
                            "151.2,-33.9</kml:coordinates></kml:Point></kml:Placemark>"
                            "</kml:Document></kml:kml>",
         onePoint},
        {"another prefix for an older KML namespace",
         head + "<k:kml xmlns:k=\"http://earth.google.com/kml/2.1\">" + prefixed + "</k:kml>", onePoint},
        {"the prefix declared on the element itself",
         head + "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><k:Placemark "
                "xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:name>A</k:name><k:Point><k:coordinates>"
                "151.2,-33.9</k:coordinates></k:Point></k:Placemark></kml>",
         onePoint},
        {"the extensions under another prefix",
         head + "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                "xmlns:ext=\"http://www.google.com/kml/ext/2.2\"><Placemark><ext:Track>" +
             trackWith("ext") + "</ext:Track></Placemark></kml>",
         twoTrackPoints},
        {"the extensions as a default namespace",
         head + "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:k=\"http://www.opengis.net/kml/2.2\">"
                "<Placemark><Track xmlns=\"http://www.google.com/kml/ext/2.2\"><k:when>t1</k:when>"
                "<k:when>t2</k:when>"
                "<coord>1 2 3</coord><coord>4 5 6</coord></Track></Placemark></kml>",
         twoTrackPoints},
        {"gx: as usual", head + "<kml xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Placemark><gx:Track>" +
                             trackWith("gx") + "</gx:Track></Placemark></kml>",
         twoTrackPoints},
        {"no namespace declared", head + "<kml>" + point + "</kml>", onePoint},
        {"a prefix of another namespace",
         head + "<kml xmlns:k=\"http://example.com/other\">" + prefixed + point + "</kml>", onePoint},
        {"a prefix given another namespace inside",
         head + "<k:kml xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:Document "
                "xmlns:k=\"http://example.com/other\">" +
             prefixed + "</k:Document>" + point + "</k:kml>",
         onePoint},
        {"a root of another namespace",
         head + "<k:kml xmlns:k=\"http://example.com/other\">" + prefixed + "</k:kml>", {}},
    };
    // Each case loads into a fresh list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = LoadText(c.text);
        // An empty expectation marks a root that must be refused as not KML.
        if (c.records.empty()) {
            EXPECT_FALSE(r.ok);
            ASSERT_EQ(r.errors.size(), 1u);
            EXPECT_NE(r.errors[0].find("XML file is not valid KML format."), std::string::npos);
            continue;
        }
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(r.records, c.records);
    }
}

// An appending load that fails keeps the old records and everything read before the error. The
// load stops there.
TEST(PointryKMLRead, FailedAppendKeepsWhatWasRead)
{
    Pointry list;
    list.push_back(MapPoint(1, 1, NoAltitude, MapPointType::Marked, "old", *wxBLACK));
    // The third position "9" has no latitude. The line's first two vertices stay, with no closing
    // break, and the third placemark is never read.
    const Loaded r =
        LoadText(list,
                 Kml(Placemark("<Point><coordinates>3,4</coordinates></Point>") +
                     Placemark("<LineString><coordinates>5,6 7,8 9</coordinates></LineString>") +
                     Placemark("<Point><coordinates>10,11</coordinates></Point>")),
                 true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.records, (Strings{"M:1,1,-:old", "B", "M:4,3,-", "B", "V:6,5,-", "V:8,7,-"}));
}

// Checks how placemark names become labels: entities decoded, blank runs and edge commas trimmed,
// CDATA handled.
TEST(PointryKMLRead, NamesAreDecoded)
{
    struct Case
    {
        const char* name;
        const char* label;
    };
    // Traces: "&amp;" decodes to "&". Leading and trailing blanks and commas go, and the inner
    // newline becomes a space. Real CDATA is kept literally, entity text included. The escaped
    // case decodes to "<![CDATA[ ,<i>x</i>&amp;&nbsp;y]]> tail". The wrapper is unwrapped and "
    // tail" after it dropped, the tags are stripped, "&amp;" and "&nbsp;" become "&" and a space,
    // and the leading " ," is trimmed, giving "x& y".
    const Case cases[] = {
        {"Sydney &amp; Co", "Sydney & Co"},
        {"  , two\nlines ,\t", "two lines"},
        // A CDATA section is text as it stands.
        {"<![CDATA[<b>Bold</b> &amp; more]]>", "<b>Bold</b> &amp; more"},
        // Escaped CDATA markup is unwrapped, stripped of tags and entities.
        {"&lt;![CDATA[ ,&lt;i&gt;x&lt;/i&gt;&amp;amp;&amp;nbsp;y]]&gt; tail", "x& y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = LoadText(Kml(Placemark(std::string("<name>") + c.name +
                                                "</name><Point><coordinates>1,2</coordinates>"
                                                "</Point>")));
        // A point record and its break.
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_EQ(r.records[0], std::string("M:2,1,-:") + c.label);
    }
}

// Checks how styleUrls, style maps and inline styles colour points, lines and rings.
TEST(PointryKMLRead, StyleUrlsStyleMapsAndInlineStyles)
{
    // In record form, red's line is ff0000ff, its label ffff00ff and its polygon 00ff007f. Blue's
    // line is 0000ffff and its label ff00ffff. hl maps normal to red. loop points at itself and
    // ghost at a style that does not exist.
    const std::string styles =
        "<Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle>"
        "<LabelStyle><color>ff00ffff</color></LabelStyle>"
        "<PolyStyle><color>7f00ff00</color></PolyStyle></Style>"
        "<Style id=\"blue\"><LineStyle><color>ffff0000</color></LineStyle>"
        "<LabelStyle><color>ffff00ff</color></LabelStyle></Style>"
        "<StyleMap id=\"hl\"><Pair><key>highlight</key><styleUrl>#blue</styleUrl></Pair>"
        "<Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>"
        "<StyleMap id=\"loop\"><Pair><key>normal</key><styleUrl>#loop</styleUrl></Pair>"
        "</StyleMap>"
        "<StyleMap id=\"ghost\"><Pair><key>normal</key><styleUrl>#never</styleUrl></Pair>"
        "</StyleMap>";
    // Points take the label colour, lines the line colour, and rings the polygon colour.
    const std::string geometries = "<Point><coordinates>1,2</coordinates></Point>"
                                   "<LineString><coordinates>3,4 5,6</coordinates></LineString>"
                                   "<LinearRing><coordinates>0,0 1,0 1,1</coordinates>"
                                   "</LinearRing>";
    struct Case
    {
        const char* style; // placemark children before the geometries
        const char* point;
        const char* line;
        const char* ring;
    };
    // The list's default colour is white.
    const Case cases[] = {
        {"", "ffffffff", "ffffffff", "ffffffff"},
        {"<styleUrl>#red</styleUrl>", "ffff00ff", "ff0000ff", "00ff007f"},
        {"<styleUrl> #hl </styleUrl>", "ffff00ff", "ff0000ff", "00ff007f"},
        // blue has no PolyStyle: it keeps the polygon colour red left behind.
        {"<styleUrl>#blue</styleUrl>", "ff00ffff", "0000ffff", "00ff007f"},
        {"<styleUrl>#loop</styleUrl>", "ffffffff", "ffffffff", "ffffffff"},
        {"<styleUrl>#ghost</styleUrl>", "ffffffff", "ffffffff", "ffffffff"},
        {"<styleUrl>red</styleUrl>", "ffffffff", "ffffffff", "ffffffff"},
        {"<styleUrl>file.kml#red</styleUrl>", "ffffffff", "ffffffff", "ffffffff"},
        {"<Style><LineStyle><color>ff102030</color></LineStyle></Style>", "ffffffff", "302010ff",
         "ffffffff"},
        {"<styleUrl>#red</styleUrl><Style><LabelStyle/></Style>", "ffffffff", "ff0000ff",
         "00ff007f"},
    };
    // Each case puts its style children in front of the three geometries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The shared styles come before the placemark, so its styleUrl can resolve.
        const Loaded r = LoadText(Kml(styles + Placemark(std::string(c.style) + geometries)), true);
        EXPECT_TRUE(r.ok);
        // Point and break, two line vertices and break, four closed-ring vertices and break: ten
        // records.
        ASSERT_EQ(r.records.size(), 10u);
        EXPECT_EQ(r.records[0], std::string("M:2,1,-#") + c.point);
        EXPECT_EQ(r.records[2], std::string("V:4,3,-#") + c.line);
        // Indexes 5 and 8 are the ring's first vertex and its added closing copy. Both must carry
        // the polygon colour.
        EXPECT_EQ(r.records[5], std::string("V:0,0,-#") + c.ring);
        EXPECT_EQ(r.records[8], std::string("V:0,0,-#") + c.ring);
    }
}

// Constructs KML allows that add no position (or positions of their own):
// read, or skipped, never a reason to refuse the file.
TEST(PointryKMLRead, ConstructsKMLAllows)
{
    // red has a label colour and a line colour but no polygon colour.
    const std::string red = "<Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle>"
                            "<LabelStyle><color>ff00ffff</color></LabelStyle></Style>";
    const std::string point = "<Point><coordinates>1,2</coordinates></Point>";
    struct Case
    {
        const char* what;
        std::string body; // of the Document
        Strings records;  // with colours
    };
    // Traces: a nested MultiGeometry gives the point and both polygons, the open one closed. A
    // Model and stray text are skipped. Tracks inside a MultiGeometry read. Style and StyleMap
    // elements without an id are ignored, not stored. An inline StyleMap's normal pair colours the
    // line and the point red. Map m's only normal pair names another file and leaves white. Map
    // n's second normal pair, #red, wins over the one naming other.kml.
    const Case cases[] = {
        {"a state: label point and a multi-geometry of its polygons",
         Placemark("<name>S</name><MultiGeometry>" + point +
                   "<MultiGeometry><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1"
                   "</coordinates></LinearRing></outerBoundaryIs></Polygon><Polygon>"
                   "<outerBoundaryIs><LinearRing><coordinates>5,5 6,5 6,6 5,5</coordinates>"
                   "</LinearRing></outerBoundaryIs></Polygon></MultiGeometry></MultiGeometry>"),
         {"M:2,1,-:S#ffffffff", "B", "V:0,0,-:S#ffffffff", "V:0,1,-#ffffffff",
          "V:1,1,-#ffffffff", "V:0,0,-#ffffffff", "B", "V:5,5,-:S#ffffffff", "V:5,6,-#ffffffff",
          "V:6,6,-#ffffffff", "V:5,5,-#ffffffff", "B"}},
        {"a model and text in a multi-geometry",
         Placemark("<MultiGeometry><Model><Location><longitude>3</longitude></Location></Model>"
                   "text" +
                   point + "</MultiGeometry>"),
         {"M:2,1,-#ffffffff", "B"}},
        {"a track in a multi-geometry",
         Placemark("<MultiGeometry>" + point +
                   "<gx:Track><when>a</when><gx:coord>3 4 5</gx:coord></gx:Track>"
                   "<gx:MultiTrack><gx:Track><when>b</when><gx:coord>6 7 8</gx:coord>"
                   "</gx:Track></gx:MultiTrack></MultiGeometry>"),
         {"M:2,1,-#ffffffff", "B", "V:4,3,5:a#ffffffff", "B", "V:7,6,8:b#ffffffff", "B"}},
        {"a shared style and style map without id",
         "<Style><LineStyle><color>ff00ff00</color></LineStyle></Style>"
         "<StyleMap><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>" +
             red + Placemark("<styleUrl>#red</styleUrl>" + point),
         {"M:2,1,-#ffff00ff", "B"}},
        {"an inline style map without id",
         red + Placemark("<StyleMap><Pair><key>highlight</key><styleUrl>#none</styleUrl></Pair>"
                         "<Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>"
                         "<LineString><coordinates>1,2 3,4</coordinates></LineString>" +
                         point),
         {"V:2,1,-#ff0000ff", "V:4,3,-#ff0000ff", "B", "M:2,1,-#ffff00ff", "B"}},
        {"a style map pair naming another file",
         red + "<StyleMap id=\"m\"><Pair><key>normal</key>"
               "<styleUrl>http://example.com/style.kml#s</styleUrl></Pair></StyleMap>"
               "<StyleMap id=\"n\"><Pair><key>normal</key><styleUrl>other.kml#red</styleUrl>"
               "</Pair><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>" +
             Placemark("<styleUrl>#m</styleUrl>" + point) +
             Placemark("<styleUrl>#n</styleUrl>" + point),
         {"M:2,1,-#ffffffff", "B", "M:2,1,-#ffff00ff", "B"}},
    };
    // Each file is written and loaded directly, so both errors and warnings can be checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("in.kml");
        ASSERT_TRUE(WriteFileBytes(path, Kml(c.body)));
        Pointry list;
        ScopedLogRecorder log;
        // A replace-load; these constructs must not fail it.
        EXPECT_TRUE(list.LoadKML(path, false));
        EXPECT_TRUE(log.Errors().empty()) << Utf8(log.Errors())[0];
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_EQ(Records(list, true), c.records);
        // Nothing is stored for a style without id.
        for (const KMLStyle& style : list.styles)
            EXPECT_FALSE(style.id.empty());
    }
}

// Proves that a load's colours do not depend on what an earlier load of the same list left behind.
TEST(PointryKMLRead, EveryLoadStartsFromTheSameColours)
{
    // A document style without a LabelStyle stores the point colour of the
    // moment; it must not depend on what an earlier load left behind.
    const std::string first =
        Kml(Placemark("<Style><LabelStyle><color>ff123456</color></LabelStyle></Style>"
                      "<Point><coordinates>1,2</coordinates></Point>"));
    // lines has no LabelStyle, so the point takes the point colour current when the style was
    // read. The expected value shows that is 808080ff at the start of a load.
    const std::string second =
        Kml("<Style id=\"lines\"><LineStyle><color>ff0000ff</color></LineStyle></Style>" +
            Placemark("<styleUrl>#lines</styleUrl><Point><coordinates>1,2</coordinates></Point>"));
    // Reference result from a list that has never loaded anything.
    Pointry fresh;
    const Loaded expected = LoadText(fresh, second, false, true);
    Pointry used;
    // This load leaves its own label colour, 563412ff in record form, behind in the list.
    LoadText(used, first, false, true);
    const Loaded again = LoadText(used, second, false, true);
    EXPECT_EQ(again.records, expected.records);
    // The point shows the starting colour, not the 563412ff of the earlier load.
    EXPECT_EQ(expected.records, (Strings{"M:2,1,-#808080ff", "B"}));
}

// ---------------------------------------------------------------- fixtures from other tools

TEST(PointryKMLRead, GdalKmlDriverFile)
{
    // A file written by the GDAL KML driver, read with colours.
    Pointry list;
    ScopedLogRecorder log;
    // The fixture must load without errors; its layout is fixed by the expected records.
    ASSERT_TRUE(list.LoadKML(TestDataPath("kml/gdal_geometries.kml"), false));
    EXPECT_TRUE(log.Errors().empty());
    const Strings expected = {
        "M:-33.9,151.2,-:Sydney#ffffffff", "B", "M:-37.8136,144.9631,-:Melbourne#ffffffff", "B",
        "V:-34,150,-:Road#0000ffff", "V:-34.5,150.5,-#0000ffff", "V:-34.25,151,-#0000ffff", "B",
        "V:-35,149,-:Ridge#ff0000ff", "V:-35.1,149.1,-#ff0000ff", "B",
        // Polygon rings in the default colour (PolyStyle without a colour).
        "V:-30,140,-:Lake#ffffffff", "V:-30,141,-#ffffffff", "V:-31,141,-#ffffffff",
        "V:-31,140,-#ffffffff", "V:-30,140,-#ffffffff", "B", "V:-30.2,140.2,-:Lake#ffffffff",
        "V:-30.2,140.4,-#ffffffff", "V:-30.4,140.4,-#ffffffff", "V:-30.2,140.2,-#ffffffff", "B",
        "M:2,1,-:Pair#ffffffff", "B", "M:4,3,-:Pair#ffffffff", "B", "V:10,10,-:Rivers#ff0000ff",
        "V:11,11,-#ff0000ff", "B", "V:12,12,-:Rivers#ff0000ff", "V:13,13,-#ff0000ff",
        "V:14,14,-#ff0000ff", "B", "V:20,20,-:Islands#ffffffff", "V:20,21,-#ffffffff",
        "V:21,21,-#ffffffff", "V:20,20,-#ffffffff", "B", "V:22,22,-:Islands#ffffffff",
        "V:22,23,-#ffffffff", "V:23,23,-#ffffffff", "V:22,22,-#ffffffff", "B"};
    EXPECT_EQ(Records(list, true), expected);
}

// Files written by the LIBKML driver: altitude modes, styles, and the same geometries as the KML
// driver's file.
TEST(PointryKMLRead, LibkmlFiles)
{
    struct Case
    {
        const char* file;
        Strings records;
    };
    // Only the styles file is compared with colours.
    const Case cases[] = {
        {"kml/libkml_altitude.kml",
         {"M:-33.9,151.2,100:Abs", "B", "M:-33.8,151.3,25:Rel rel", "B", "M:-33.7,151.4,-:Clamped",
          "B", "V:-34,150,50:RelLine rel", "V:-34.5,150.5,60 rel", "B"}},
        {"kml/libkml_styles.kml",
         {"M:-33.9,151.2,-:A#ffff00ff", "B", "V:2,1,-:B#0000ffff", "V:4,3,-#0000ffff", "B",
          "V:1,1,-:C#00ff007f", "V:1,2,-#00ff007f", "V:2,2,-#00ff007f", "V:1,1,-#00ff007f", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Pointry list;
        ScopedLogRecorder log;
        EXPECT_TRUE(list.LoadKML(TestDataPath(c.file), false));
        EXPECT_TRUE(log.Errors().empty());
        // The colour flag is on only for the file whose name holds "styles".
        EXPECT_EQ(Records(list, std::string(c.file).find("styles") != std::string::npos),
                  c.records);
    }
    // Multi-line coordinates with indentation, nested Documents, holes and
    // multi-geometries as LIBKML writes them read like the KML driver's file.
    Pointry gdal, libkml;
    // Both files must load before their records can be compared.
    ASSERT_TRUE(gdal.LoadKML(TestDataPath("kml/gdal_geometries.kml"), false));
    ASSERT_TRUE(libkml.LoadKML(TestDataPath("kml/libkml_geometries.kml"), false));
    // LIBKML writes 0 altitudes for 2D points, which the clamped mode drops.
    EXPECT_EQ(Records(libkml), Records(gdal));
}

// A GPSBabel file: waypoints, a timed track over two segments, path placemarks and a style map.
TEST(PointryKMLRead, GpsbabelFileWithStyleMapsAndTrack)
{
    Pointry list;
    ScopedLogRecorder log;
    ASSERT_TRUE(list.LoadKML(TestDataPath("kml/gpsbabel_trip.kml"), false));
    EXPECT_TRUE(log.Errors().empty());
    const Strings expected = {
        "M:-33.8688,151.2093,-:Sydney & Co", "B", "M:-35.2809,149.13,-:Canberra", "B",
        "V:-33.86,151.2,10:2024-03-01T10:00:00Z#55aa00ff",
        "V:-33.87,151.21,12.5:2024-03-01T10:05:00Z#55aa00ff",
        "V:-33.88,151.22,15:2024-03-01T10:10:00Z#55aa00ff",
        "V:-33.9,151.25,20:2024-03-01T11:00:00Z#55aa00ff",
        "V:-33.91,151.26,21:2024-03-01T11:05:00Z#55aa00ff", "B",
        // The path placemark of the track and the route, clamped (no altitudes).
        "V:-33.86,151.2,-:Path#55aa00ff", "V:-33.87,151.21,-#55aa00ff",
        "V:-33.88,151.22,-#55aa00ff", "B", "V:-33.9,151.25,-:Path#55aa00ff",
        "V:-33.91,151.26,-#55aa00ff", "B", "V:-33.9,151,-:Path#55aa00ff", "V:-34.5,150,-#55aa00ff",
        "V:-35.3,149.1,-#55aa00ff", "B"};
    // With colours, so the track and path records can be compared with 55aa00ff.
    Strings got = Records(list, true);
    // Waypoint colours come from a style without LabelStyle: the default.
    got[0] = got[0].substr(0, got[0].find('#'));
    got[2] = got[2].substr(0, got[2].find('#'));
    EXPECT_EQ(got, expected);
    // Style maps: the waypoint map resolves to its normal style.
    KMLStyle style;
    EXPECT_TRUE(list.styles.Find("multiTrack", style));
    EXPECT_EQ(style.id, "multiTrack_n");
}

// ---------------------------------------------------------------- writer

namespace {
// What a save produced: the file's bytes and the errors logged during SaveKML.
struct SavedFile
{
    std::string bytes;
    std::vector<wxString> errors;
};

// Records the log only while SaveKML runs, then reads back whatever is at path. In the refused
// cases below there is no file there.
SavedFile Save(Pointry& list, const wxString& path, const wxString& header)
{
    ScopedLogRecorder log;
    list.SaveKML(path, header);
    return {ReadFileBytes(path), log.Errors()};
}

// Pushes the points and closes them with a break, making one line piece, or one point for a single
// record.
void AddLine(Pointry& list, std::initializer_list<MapPoint> points)
{
    for (const MapPoint& p : points)
        list.push_back(p);
    list.AddBreak();
}

// Red becomes ff0000ff in KML's alpha, blue, green, red order, and Blue becomes ffff0000.
const wxColour Red(255, 0, 0), Blue(0, 0, 255);
} // namespace

// Pins the whole file for one labelled point and one two-vertex line.
TEST(PointryKMLWrite, WorkedExample)
{
    Pointry list;
    // With no altitude, the point should be written clampToGround with a 0 altitude. Its label
    // colour is Red as ff0000ff, at scale 2.
    AddLine(list, {MapPoint(-33.9, 151.2, NoAltitude, MapPointType::Marked, "A", Red)});
    // Both vertices have altitude 100 and mode 0, so the line is written absolute with tessellate
    // and a LineStyle of width 2.
    AddLine(list, {MapPoint(-34, 151, 100, MapPointType::Vertex, "", Blue),
                   MapPoint(-35, 150.5, 100, MapPointType::Vertex, "", Blue)});
    TempDir dir;
    // The leading "//" of the header is removed, so the comment reads "Trace".
    const SavedFile saved = Save(list, dir.Path("trace.kml"), "//Trace");
    EXPECT_TRUE(saved.errors.empty());
    // Every coordinate triple ends in a newline, and the closing tag starts a new line. All
    // placemarks go in one Folder.
    EXPECT_EQ(saved.bytes, "<?xml version=\"1.0\"?>\n"
                           "<!--Trace-->\n"
                           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                           "\t<Document>\n"
                           "\t\t<Folder>\n"
                           "\t\t\t<Placemark>\n"
                           "\t\t\t\t<name>A</name>\n"
                           "\t\t\t\t<Style>\n"
                           "\t\t\t\t\t<LabelStyle>\n"
                           "\t\t\t\t\t\t<color>ff0000ff</color>\n"
                           "\t\t\t\t\t\t<colorMode>normal</colorMode>\n"
                           "\t\t\t\t\t\t<scale>2</scale>\n"
                           "\t\t\t\t\t</LabelStyle>\n"
                           "\t\t\t\t</Style>\n"
                           "\t\t\t\t<Point>\n"
                           "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
                           "\t\t\t\t\t<coordinates>151.2,-33.9,0\n"
                           "</coordinates>\n"
                           "\t\t\t\t</Point>\n"
                           "\t\t\t</Placemark>\n"
                           "\t\t\t<Placemark>\n"
                           "\t\t\t\t<Style>\n"
                           "\t\t\t\t\t<LineStyle>\n"
                           "\t\t\t\t\t\t<color>ffff0000</color>\n"
                           "\t\t\t\t\t\t<width>2</width>\n"
                           "\t\t\t\t\t</LineStyle>\n"
                           "\t\t\t\t</Style>\n"
                           "\t\t\t\t<LineString>\n"
                           "\t\t\t\t\t<tessellate>1</tessellate>\n"
                           "\t\t\t\t\t<altitudeMode>absolute</altitudeMode>\n"
                           "\t\t\t\t\t<coordinates>151,-34,100\n"
                           "150.5,-35,100\n"
                           "</coordinates>\n"
                           "\t\t\t\t</LineString>\n"
                           "\t\t\t</Placemark>\n"
                           "\t\t</Folder>\n"
                           "\t</Document>\n"
                           "</kml>\n");
}

namespace {
// Each placemark of a written file as
// "name|LabelStyle colour|LineStyle colour|geometry|altitudeMode|coordinates".
Strings Placemarks(const std::string& bytes)
{
    // A file that does not parse fails the expectation and leaves the list empty.
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(bytes.c_str()));
    Strings out;
    // The writer puts every placemark in the one Folder of the Document.
    const pugi::xml_node folder = document.child("kml").child("Document").child("Folder");
    for (pugi::xml_node placemark : folder.children("Placemark")) {
        const pugi::xml_node style = placemark.child("Style");
        // A placemark holds either a Point or a LineString. Other geometries would show an empty
        // name and coordinates.
        pugi::xml_node geometry = placemark.child("Point");
        if (!geometry)
            geometry = placemark.child("LineString");
        std::string coordinates = geometry.child_value("coordinates");
        // Joins the one-per-line triples, so each triple in the result ends with a space.
        for (char& c : coordinates)
            if (c == '\n')
                c = ' ';
        // A missing Style, LabelStyle or name gives an empty field, so "|||" marks an unnamed,
        // unstyled placemark.
        out.push_back(std::string(placemark.child_value("name")) + "|" +
                      style.child("LabelStyle").child_value("color") + "|" +
                      style.child("LineStyle").child_value("color") + "|" + geometry.name() + "|" +
                      geometry.child_value("altitudeMode") + "|" + coordinates);
    }
    return out;
}

// Defaults to an unlabelled black vertex with no altitude. The cases show mode 0 written as
// absolute, 1 as relativeToGround, and any other value as no mode.
MapPoint Rec(double lat, double lon, double alt = NoAltitude, int type = MapPointType::Vertex,
             const char* label = "", wxColour colour = wxColour(0, 0, 0), int mode = 0)
{
    return MapPoint(lat, lon, alt, type, wxString::FromUTF8(label), colour, mode);
}

// A break record, with both coordinates set to BreakCoord.
MapPoint Brk() { return Rec(BreakCoord, BreakCoord, NoAltitude, MapPointType::Break); }
} // namespace

// Traces how records become placemarks: labelled points first in list order, then lines. Also
// covers modes, folded longitudes and circles.
TEST(PointryKMLWrite, PlacemarksOfPointsLinesAndCircles)
{
    // Short names keep the case table readable.
    const int M = MapPointType::Marked, V = MapPointType::Vertex, C = MapPointType::Circle;
    struct Case
    {
        const char* what;
        std::vector<MapPoint> records;
        Strings placemarks;
    };
    // Traces: a single vertex between breaks is written as a Point, with a style only when
    // labelled. A line's name and colours come from its first record. wxColour(1,2,3,128) becomes
    // 80030201, and the first altitude decides the mode. Longitudes fold into [-180, 180]: 350
    // becomes -10, 360 becomes 0, -190.5 becomes 169.5 and -360 becomes 0. Marked records in a
    // line also get their own Point. Only a circle's perimeter is written. Circles cut short give
    // no placemark, and a break after a circle's centre lets the next line through.
    const Case cases[] = {
        {"unlabelled marked point", {Rec(1, 2, NoAltitude, M)}, {"|||Point|clampToGround|2,1,0 "}},
        // A line piece of one vertex is a point: no line can be drawn of it.
        {"lone vertex between breaks",
         {Brk(), Rec(1, 2), Brk(), Rec(3, 4, 5, M, "P")},
         {"|||Point|clampToGround|2,1,0 ", "P|ff000000||Point|absolute|4,3,5 "}},
        {"labelled lone vertices at both ends of the list, in list order",
         {Rec(45, 20, NoAltitude, V, "single vertex", Red), Brk(), Rec(1, 2),
          Rec(3, 4, NoAltitude, M, "m"), Brk(), Rec(5, 6, 7, V, "end", Blue, 1)},
         {"single vertex|ff0000ff||Point|clampToGround|20,45,0 ",
          "m|ff000000||Point|clampToGround|4,3,0 ", "end|ffff0000||Point|relativeToGround|6,5,7 ",
          "||ff000000|LineString|clampToGround|2,1,0 4,3,0 "}},
        {"only lone vertices",
         {Rec(3, 4, NoAltitude, V, "", Red), Brk(), Rec(5, 6, 10, V, "x", Blue)},
         {"|||Point|clampToGround|4,3,0 ", "x|ffff0000||Point|absolute|6,5,10 "}},
        {"first record decides the line's mode",
         {Rec(1, 2, 10, V, "L", wxColour(1, 2, 3, 128), 1), Rec(3, 4, 20, V, "", Blue, 0),
          Rec(5, 6)},
         {"L|80030201|80030201|LineString|relativeToGround|2,1,10 4,3,20 6,5,0 "}},
        // A line's mode is its first altitude's: clamped, the later ones are lost.
        {"first altitude after the line's start",
         {Rec(0, 0), Rec(1, 1, 500), Rec(2, 2, 600)},
         {"||ff000000|LineString|absolute|0,0,0 1,1,500 2,2,600 "}},
        {"first altitude after the start, relative",
         {Rec(0, 0, NoAltitude, V, "R", Red), Rec(1, 1, 500, V, "", Red, 1),
          Rec(2, 2, 600, V, "", Red, 0)},
         {"R|ff0000ff|ff0000ff|LineString|relativeToGround|0,0,0 1,1,500 2,2,600 "}},
        {"line without any altitude",
         {Rec(1, 2), Rec(3, 4)},
         {"||ff000000|LineString|clampToGround|2,1,0 4,3,0 "}},
        {"next line's altitude is not this line's",
         {Rec(1, 2), Rec(3, 4), Brk(), Rec(5, 6, 9), Rec(7, 8)},
         {"||ff000000|LineString|clampToGround|2,1,0 4,3,0 ",
          "||ff000000|LineString|absolute|6,5,9 8,7,0 "}},
        // KML takes longitudes in [-180, 180].
        {"longitudes folded",
         {Rec(10, 350), Rec(10, 10), Rec(11, 180), Rec(12, -180), Rec(13, 360), Brk(),
          Rec(-5, -190.5, NoAltitude, M, "w"), Brk(), Rec(6, -360)},
         {"w|ff000000||Point|clampToGround|169.5,-5,0 ", "|||Point|clampToGround|0,6,0 ",
          "||ff000000|LineString|clampToGround|-10,10,0 10,10,0 180,11,0 -180,12,0 0,13,0 "}},
        {"unknown altitude mode",
         {Rec(1, 2, 5, V, "", Red, 7), Rec(3, 4)},
         {"||ff0000ff|LineString||2,1,5 4,3,0 "}},
        {"marked records inside a line are written twice",
         {Rec(1, 2, NoAltitude, M, "A", Red), Rec(3, 4, NoAltitude, M, "B", Blue), Brk()},
         {"A|ff0000ff||Point|clampToGround|2,1,0 ", "B|ffff0000||Point|clampToGround|4,3,0 ",
          "A|ff0000ff|ff0000ff|LineString|clampToGround|2,1,0 4,3,0 "}},
        {"circle: perimeter only",
         {Brk(), Rec(100, 0, NoAltitude, C, "", Red), Rec(-33, 151, 7, C, "Ring", Red),
          Rec(-32, 151, 7, C, "", Red), Rec(-33, 152, 7, C, "", Red),
          Rec(-32, 151, 7, C, "Ring", Red), Brk()},
         {"||ff0000ff|LineString|absolute|151,-32,7 152,-33,7 151,-32,7 "}},
        {"circle cut after its header", {Rec(100, 0, NoAltitude, C, "", Red)}, {}},
        {"circle cut after its centre", {Rec(100, 0, NoAltitude, C), Rec(-33, 151, 7, C)}, {}},
        {"circle with one perimeter record",
         {Rec(100, 0, NoAltitude, C), Rec(-33, 151, 7, C), Rec(-32, 151, 7, C)},
         {}},
        {"break after the centre",
         {Rec(100, 0, NoAltitude, C), Rec(-33, 151, 7, C), Brk(), Rec(1, 2), Rec(3, 4)},
         {"||ff000000|LineString|clampToGround|2,1,0 4,3,0 "}},
    };
    // Each case saves its own list into a fresh directory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        for (const MapPoint& p : c.records)
            list.push_back(p);
        TempDir dir;
        const SavedFile saved = Save(list, dir.Path("out.kml"), "");
        // No expected placemark means the save must be refused.
        if (c.placemarks.empty()) {
            // No placemark: a file that would not read back is not written.
            ASSERT_FALSE(saved.errors.empty());
            // The message text, including its two trailing spaces, must match exactly.
            EXPECT_EQ(saved.errors.front(), "Found no data to save!  ");
            EXPECT_FALSE(wxFileExists(dir.Path("out.kml")));
            continue;
        }
        EXPECT_TRUE(saved.errors.empty());
        // An empty header writes no comment at all.
        EXPECT_EQ(saved.bytes.find("<!--"), std::string::npos);
        EXPECT_EQ(Placemarks(saved.bytes), c.placemarks);
    }
}

// Line coordinates are written into the file as it is written, not kept in
// the tree: lines longer than a write block, lines next to labelled points,
// circles and a last line without a closing break keep their coordinates in
// their own placemark, in list order.
TEST(PointryKMLWrite, LineCoordinatesStayWithTheirPlacemarks)
{
    // A long line, labelled and lone points, a circle and a last line without a closing break,
    // saved together.
    Pointry list;
    std::vector<std::string> expected; // coordinates of each LineString, in order
    // Builds count vertices starting at lat0 and records the coordinates the line should get. The
    // second vertex is marked. Every third vertex, the first included, has no altitude and is
    // expected as 0. Vertex 4 has 12.5 * 4 = 50.
    auto addLine = [&](int count, double lat0, const char* label, bool closingBreak) {
        std::string coordinates;
        for (int i = 0; i < count; ++i) {
            const MapPoint p = Rec(lat0 + i * 1e-4, 100 + i * 3.3e-5, i % 3 ? 12.5 * i : NoAltitude,
                                   i == 1 ? MapPointType::Marked : MapPointType::Vertex,
                                   i == 0 ? label : "", Blue);
            list.push_back(p);
            // Six-digit FormatNumber, as the writer is expected to use, with a trailing space to
            // match Placemarks.
            coordinates += (FormatNumber(p.lon, 6) + "," + FormatNumber(p.lat, 6) + "," +
                            FormatNumber(p.HasAltitude() ? p.alt : 0, 6) + " ")
                               .utf8_string();
        }
        if (closingBreak)
            list.AddBreak();
        expected.push_back(coordinates);
    };
    // A non-ASCII label with "&" and "<b>", which must be escaped and stay UTF-8.
    addLine(2, 10, "first \xC3\xBF & <b>", true);
    addLine(60000, -20, "", true); // about two megabytes of coordinates
    // A lone marked point between the lines, with a non-ASCII label.
    list.push_back(Rec(5, 6, NoAltitude, MapPointType::Marked, "lone \xE6\x9D\xB1"));
    list.AddBreak();
    // A circle of radius 2 with no altitude, so its perimeter is written with altitude 0.
    list.AddCircle(-30, 140, 2, Red, "ring", NoAltitude, AltitudeMode::Absolute);
    std::string ring;
    // Starts 362 records before the end and collects lon,lat,0 up to the next break. This is the
    // ring the circle's LineString should hold.
    for (auto it = std::prev(list.end(), 362); it->type != MapPointType::Break; ++it)
        ring += (FormatNumber(it->lon, 6) + "," + FormatNumber(it->lat, 6) + ",0 ").utf8_string();
    expected.push_back(ring);
    // No closing break: the writer must still emit this last line.
    addLine(3, 40, "last", false);

    TempDir dir;
    const SavedFile saved = Save(list, dir.Path("lines.kml"), "");
    EXPECT_TRUE(saved.errors.empty());
    std::vector<std::string> written;
    for (const std::string& placemark : Placemarks(saved.bytes)) {
        // Only LineStrings are compared; the Point placemarks are left out.
        if (placemark.find("|LineString|") != std::string::npos)
            written.push_back(placemark.substr(placemark.rfind('|') + 1));
    }
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i], expected[i]) << "line " << i;
    }
    // The label's non-ASCII character must not be written as a single raw 0xFF byte.
    EXPECT_EQ(saved.bytes.find('\xFF'), std::string::npos);
}

// The file's bytes must equal what pugixml writes for the same document, so streaming output can
// be compared with the library's own.
TEST(PointryKMLWrite, WrittenInTheXMLLibrarysOwnForm)
{
    // The writer writes the file as it goes. What it writes is the text the XML
    // library gives for the same document (read and saved again by it with
    // the writer's format), also across its blocks of a megabyte and the
    // chunks of a long line.
    Pointry list;
    // A label holding all of &, <, >, " and ', and a half-transparent colour.
    list.push_back(Rec(-33.9, 151.2, NoAltitude, MapPointType::Marked, "A & <B> \"q\" 's",
                       wxColour(1, 2, 3, 128)));
    list.AddBreak();
    // No label: an empty style; an altitude mode KML has no word for.
    list.push_back(Rec(-34, 151, 5, MapPointType::Marked, "", Red, 7));
    list.AddBreak();
    list.push_back(Rec(1, 2)); // a lone vertex
    list.AddBreak();
    // A circle of radius 50 with a relative altitude, among the other placemarks.
    list.AddCircle(-30, 140, 50, Blue, "ring", 10, AltitudeMode::RelativeToGround);
    // 40000 vertices with rising altitudes, enough for the chunks of one long line.
    for (int i = 0; i < 40000; ++i)
        list.push_back(Rec(-40 + i * 1e-5, 140 + i * 1e-5, i, MapPointType::Vertex,
                           i == 0 ? "long" : "", Blue, AltitudeMode::RelativeToGround));
    list.AddBreak();
    // 20000 separate waypoints, each closed by a break.
    for (int i = 0; i < 20000; ++i) {
        list.push_back(Rec(-44 + i * 1e-4, 113, i * 0.5, MapPointType::Marked,
                           ("WP" + std::to_string(i)).c_str(), Red));
        list.AddBreak();
    }
    TempDir dir;
    // The header holds "--" and ends in "-", both of which have to be rewritten in the comment.
    const SavedFile saved = Save(list, dir.Path("form.kml"), "//Trace -- made by test -");
    EXPECT_TRUE(saved.errors.empty());
    // Over 3 MiB, so the output crosses several blocks of a megabyte.
    ASSERT_GT(saved.bytes.size(), 3u << 20);

    pugi::xml_document document;
    // Comments are parsed so the header comment is part of the document saved again.
    ASSERT_TRUE(document.load_buffer(saved.bytes.data(), saved.bytes.size(),
                                     pugi::parse_default | pugi::parse_comments));
    // Collects pugixml's output in memory.
    struct Text : pugi::xml_writer
    {
        std::string bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), size);
        }
    } text;
    // Tab indent, default format, UTF-8: the format the writer must reproduce byte for byte.
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    // Finds the first byte where the two texts differ. Both iterators at their ends means the
    // texts are equal.
    const auto [mine, library] =
        std::mismatch(saved.bytes.begin(), saved.bytes.end(), text.bytes.begin(), text.bytes.end());
    // On a mismatch, shows the offset and up to 80 bytes of the writer's text from there.
    EXPECT_TRUE(mine == saved.bytes.end() && library == text.bytes.end())
        << "differs at byte " << (mine - saved.bytes.begin()) << ": "
        << std::string(mine, mine + std::min<ptrdiff_t>(80, saved.bytes.end() - mine));
}

// Checks how the header argument becomes the XML comment after the declaration.
TEST(PointryKMLWrite, HeaderComment)
{
    struct Case
    {
        const char* header;
        const char* comment; // empty: none
    };
    // Traces: a leading "//" is removed, and "////" or an empty header leaves no comment.
    // "a-->b//c" becomes "abc". "x--y" becomes "x- -y", and "x---" becomes "x- - - " so the
    // comment cannot end in "-". Non-ASCII text is kept.
    const Case cases[] = {
        {"//GIS map data file created by Pointry-Sync", "<!--GIS map data file created by "
                                                        "Pointry-Sync-->"},
        {"////", ""},
        {"", ""},
        {"a-->b//c", "<!--abc-->"},
        // A comment may not hold "--" nor end in "-" to stay well-formed.
        {"x--y", "<!--x- -y-->"},
        {"x---", "<!--x- - - -->"},
        {"Grüße", "<!--Grüße-->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Pointry list;
        // One marked point, so the save has data and is not refused.
        list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked));
        TempDir dir;
        const SavedFile saved = Save(list, dir.Path("out.kml"), wxString::FromUTF8(c.header));
        const std::string declaration = "<?xml version=\"1.0\"?>\n";
        ASSERT_EQ(saved.bytes.substr(0, declaration.size()), declaration);
        const std::string rest = saved.bytes.substr(declaration.size());
        // With no comment, the root must follow the declaration directly.
        if (*c.comment)
            EXPECT_EQ(rest.substr(0, rest.find('\n')), c.comment);
        else
            EXPECT_EQ(rest.substr(0, 4), "<kml");
    }
}

// Labels are escaped once on writing. A label that already holds "&amp;" is written "&amp;amp;",
// so the reload gives back the text as typed.
TEST(PointryKMLWrite, LabelsAreEscapedOnceAndReadBack)
{
    Pointry list;
    const char* labels[] = {"A&B", "1<2 > 0", "Fish &amp; Chips", "\"quoted\" 'single'", "Zürich"};
    for (const char* label : labels) {
        list.push_back(Rec(-33.5, 151.25, 12.5, MapPointType::Marked, label, Red));
        list.AddBreak();
    }
    TempDir dir;
    const wxString path = dir.Path("labels.kml");
    const SavedFile saved = Save(list, path, "");
    // A raw "&" becomes "&amp;".
    EXPECT_NE(saved.bytes.find("<name>A&amp;B</name>"), std::string::npos);
    // "<" and ">" are escaped.
    EXPECT_NE(saved.bytes.find("<name>1&lt;2 &gt; 0</name>"), std::string::npos);
    // The existing "&amp;" is escaped again, not passed through.
    EXPECT_NE(saved.bytes.find("<name>Fish &amp;amp; Chips</name>"), std::string::npos);

    Pointry back;
    // The reload must give back each label exactly as it was pushed.
    ASSERT_TRUE(back.LoadKML(path, false));
    Strings names;
    // Only the marked points carry the labels; their breaks are skipped.
    for (const MapPoint& p : back)
        if (p.type == MapPointType::Marked)
            names.push_back(p.label.utf8_string());
    EXPECT_EQ(names, Strings(std::begin(labels), std::end(labels)));
}

// Round trip: points, a line and colours written to KML read back the same.
TEST(PointryKMLWrite, ReadsBackAsTheSameLinesPointsAndColours)
{
    Pointry list;
    // faint has alpha 64, to show the alpha survives the trip as 40.
    const wxColour green(0, 160, 0), faint(10, 20, 30, 64);
    list.push_back(Rec(-33.8688, 151.2093, NoAltitude, MapPointType::Marked, "Sydney", green));
    list.AddBreak();
    list.push_back(Rec(-35.5, 149.25, 580, MapPointType::Marked, "Hill", faint, 1));
    list.AddBreak();
    list.push_back(Rec(-34, 151, 100, MapPointType::Vertex, "Road", Blue));
    list.push_back(Rec(-34.5, 150.5, 120, MapPointType::Vertex, "", Blue));
    list.push_back(Rec(-35, 150, 140, MapPointType::Vertex, "", Blue));
    list.AddBreak();
    // Small and near-180 coordinates and a large altitude test the written precision.
    list.push_back(Rec(1e-4, -1e-4, 0.25, MapPointType::Vertex, "", faint, 1));
    list.push_back(Rec(0, 179.999999, 1234567.5, MapPointType::Vertex, "", faint, 1));
    list.AddBreak();
    TempDir dir;
    const wxString path = dir.Path("trip.kml");
    // The header comment must not disturb the reload.
    ASSERT_TRUE(Save(list, path, "//Trip").errors.empty());

    Pointry back;
    // A non-white default means a colour not taken from the file would show up in the records.
    back.defaultColour = wxColour(1, 1, 1);
    // A replace-load into a fresh list.
    ASSERT_TRUE(back.LoadKML(path, false));
    // Mode 1 comes back as " rel". No altitude comes back as "-", because the point was written
    // clampToGround.
    EXPECT_EQ(Records(back, true),
              (Strings{"M:-33.8688,151.2093,-:Sydney#00a000ff", "B",
                       "M:-35.5,149.25,580:Hill#0a141e40 rel", "B", "V:-34,151,100:Road#0000ffff",
                       "V:-34.5,150.5,120#0000ffff", "V:-35,150,140#0000ffff", "B",
                       "V:0.0001,-0.0001,0.25#0a141e40 rel",
                       "V:0,179.999999,1234567.5#0a141e40 rel", "B"}));
}

// Checks the file with xmllint for well-formedness and with ogr2ogr for what LIBKML reads.
TEST(PointryKMLWrite, OtherToolsReadTheFile)
{
    // Skipped, not failed, where either tool is missing.
    if (!HaveTool("ogr2ogr") || !HaveTool("xmllint"))
        GTEST_SKIP() << "ogr2ogr or xmllint not installed";
    Pointry list;
    list.push_back(Rec(-33.9, 151.2, NoAltitude, MapPointType::Marked, "A&B <x>", Red));
    list.AddBreak();
    list.push_back(Rec(-37.8, 144.9, 31.5, MapPointType::Marked, "Rel", Red, 1));
    list.AddBreak();
    list.push_back(Rec(-34, 151, 100, MapPointType::Vertex, "Road", Blue));
    list.push_back(Rec(-35, 150.5, 110, MapPointType::Vertex, "", Blue));
    list.AddBreak();
    TempDir dir;
    const wxString path = dir.Path("out.kml");
    // The header has "--" and a trailing "-", which the written comment must neutralise.
    ASSERT_TRUE(Save(list, path, "//Made -- by a test-").errors.empty());
    const std::string file = path.utf8_string();

    // xmllint --noout prints nothing for a well-formed file.
    EXPECT_EQ(RunCommand("xmllint --noout '" + file + "' 2>&1"), "");
    // LIBKML reports the altitude mode of each feature.
    const std::string csv =
        RunCommand("ogr2ogr -f CSV /vsistdout/ '" + file +
                   "' -lco GEOMETRY=AS_WKT -select Name,altitudeMode 2>/dev/null");
    // The clamped point is read with Z 0, and the escaped label comes back as "A&B <x>".
    EXPECT_NE(csv.find("\"POINT Z (151.2 -33.9 0)\",A&B <x>,clampToGround"), std::string::npos)
        << csv;
    // Mode 1 is written as relativeToGround and keeps its 31.5 altitude.
    EXPECT_NE(csv.find("\"POINT Z (144.9 -37.8 31.5)\",Rel,relativeToGround"), std::string::npos)
        << csv;
    // Both vertices have altitudes and mode 0, so the line is absolute.
    EXPECT_NE(csv.find("\"LINESTRING Z (151 -34 100,150.5 -35 110)\",Road,absolute"),
              std::string::npos)
        << csv;
}

// Texts from lists other programs wrote: only characters XML 1.0 allows are
// written, so that strict parsers (and GDAL) open the file.
TEST(PointryKMLWrite, StrictParsersOpenEveryText)
{
    // Skipped where xmllint is missing; ogr2ogr is checked only when present.
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint not installed";
    // Builds a wxString from raw code units, including ones that are no valid character.
    const auto text = [](std::initializer_list<wxUint32> units) {
        wxString s;
        for (wxUint32 u : units)
            s += wxUniChar(u);
        return s;
    };
    // Each label and what a strict parser should read back for it.
    const struct
    {
        const char* what;
        wxString label;
        wxString name; // as a strict parser reads it back
    } cases[] = {
        {"control characters dropped", text({'A', 0x01, 'B', 0x0B, 'C', 0x1F, 0x00, 'D'}), "ABCD"},
        {"tab, line feed and carriage return kept", text({'a', '\t', 'b', '\n', 'c', '\r', 'd'}),
         text({'a', '\t', 'b', '\n', 'c', '\n', 'd'})}, // the parser normalises CR
        {"noncharacters FFFE and FFFF", text({'x', 0xFFFE, 'y', 0xFFFF}),
         text({'x', 0xFFFD, 'y', 0xFFFD})},
        {"code units that are no character", text({'s', 0xD800, 't', 0xDFFF, 'u', 0x110000}),
         text({'s', 0xFFFD, 't', 0xFFFD, 'u', 0xFFFD})},
        {"characters XML allows", text({0x7F, 0x85, 0xFFFD, 0xE000, 0x1F600, 0x10FFFF}),
         text({0x7F, 0x85, 0xFFFD, 0xE000, 0x1F600, 0x10FFFF})},
    };
    // The label goes to three placemarks and the header in each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        // As a marked point, a lone vertex and a line's name, and in the header.
        list.push_back(Rec(-33.9, 151.2, NoAltitude, MapPointType::Marked, "", Red));
        // Set after construction so the raw code units are kept exactly as built.
        list.back().label = c.label;
        list.AddBreak();
        list.push_back(Rec(-34, 150));
        list.back().label = c.label;
        list.AddBreak();
        list.push_back(Rec(-34, 151, 100, MapPointType::Vertex, "", Blue));
        list.back().label = c.label;
        list.push_back(Rec(-35, 150.5, 110, MapPointType::Vertex, "", Blue));
        list.AddBreak();
        TempDir dir;
        const wxString path = dir.Path("out.kml");
        ScopedLogRecorder log;
        // The header also gets the label and a trailing "--", so the comment text is filtered too.
        ASSERT_TRUE(list.SaveKML(path, "//header " + c.label + " --"));
        EXPECT_TRUE(log.Errors().empty());
        const std::string file = path.utf8_string();
        EXPECT_EQ(RunCommand("xmllint --noout '" + file + "' 2>&1"), "");
        if (HaveTool("ogr2ogr")) {
            int status = 0;
            // Only the exit status matters: 0 means GDAL opened the file.
            RunCommand("ogr2ogr -f CSV /vsistdout/ '" + file + "' >/dev/null 2>&1", &status);
            EXPECT_EQ(status, 0) << "GDAL opens the file";
        }
        // The names as a strict parser reads them (xmllint's own output, a
        // line feed after each).
        const std::string names =
            RunCommand("xmllint --xpath '//*[local-name()=\"name\"]/text()' '" + file + "'");
        wxString expected;
        // One name each for the marked point, the lone vertex and the line.
        for (int i = 0; i < 3; ++i)
            expected += c.name + "\n";
        EXPECT_EQ(wxString::FromUTF8(names.c_str()), expected);
        // Filtering a label must not drop any of the three placemarks.
        EXPECT_EQ(Placemarks(ReadFileBytes(path)).size(), 3u);
    }
}

// Checks that a failed write or commit, or a refused save, leaves the file already at the target
// untouched.
TEST(PointryKMLWrite, FailuresLeaveTheOldFileWhole)
{
    TempDir dir;
    const wxString target = dir.Path("trace.kml");
    const std::string old = "old contents";
    Pointry list;
    // One marked point, so every save has data to write.
    list.push_back(Rec(1, 2, NoAltitude, MapPointType::Marked, "A"));

    struct Case
    {
        const char* what;
        // The injected write fails after this many bytes. 0 fails the first write, and 100 fails
        // it partway.
        long long failAfter; // -1: no write failure
        bool failCommit;
        wxString reason;
    };
    const Case cases[] = {
        {"first write fails", 0, false, FullDiskReason()},
        {"write fails part way", 100, false, FullDiskReason()},
        {"commit fails", -1, true, FailedRenameReason()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before each case, so each checks the same old bytes.
        ASSERT_TRUE(WriteFileBytes(target, old));
        ScopedLogRecorder log;
        {
            // The failure is injected only inside this block. It is gone before the checks below.
            ScopedSaveFailure failure(c.failAfter, c.failCommit);
            list.SaveKML(target, "");
        }
        // Each case gives exactly one error, worded with the target path and its reason.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{
                                    SaveFailureMessage("Error Writing to File:", target, c.reason)});
        // The old contents survive whether the write or the commit failed.
        EXPECT_EQ(ReadFileBytes(target), old);
    }

    ScopedLogRecorder log;
    const wxString missing = dir.Path("no/such/folder/trace.kml");
    // The folder does not exist, so the file cannot be created and the error carries ENOENT.
    list.SaveKML(missing, "");
    // A file that cannot be made is worded as by every writer.
    EXPECT_EQ(log.Errors(), std::vector<wxString>{
                                SaveFailureMessage("Error - Failed to open file:", missing, ENOENT)});

    log.Clear();
    // An empty path with data logs nothing.
    list.SaveKML("", "");
    EXPECT_TRUE(log.entries().empty()) << "an empty path is ignored without a message";

    // An empty list is refused before the path is looked at, so the empty path logs the message as
    // well.
    Pointry empty;
    empty.SaveKML(target, "");
    empty.SaveKML("", "");
    EXPECT_EQ(Utf8(log.Errors()),
              (Strings{"Found no data to save!  ", "Found no data to save!  "}));
    // The refused saves did not touch the target.
    EXPECT_EQ(ReadFileBytes(target), old);
    // None of the saves above set the list's fileName.
    EXPECT_TRUE(list.fileName.empty()) << "saving KML leaves the file name alone";

    // Records but no placemark: refused like an empty list, the old file kept.
    Pointry cut;
    // A circle header and its centre only: records, but nothing a placemark can be built from.
    cut.push_back(MapPoint(100, 0, NoAltitude, MapPointType::Circle, "", Red));
    cut.push_back(MapPoint(-33, 151, 7, MapPointType::Circle, "ring", Red));
    log.Clear();
    // The save returns false and logs the same message as an empty list.
    EXPECT_FALSE(cut.SaveKML(target, ""));
    EXPECT_EQ(Utf8(log.Errors()), Strings{"Found no data to save!  "});
    EXPECT_EQ(ReadFileBytes(target), old);
}
