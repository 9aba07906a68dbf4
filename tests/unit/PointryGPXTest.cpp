/*
 * Drives the GPX reader through Pointry::Load, and once through Pointry::LoadGPX directly, on
 * small documents written to a temporary file, then compares the list as record strings. A record
 * is a type letter (M marked, V vertex, B break), then lat,lon,altitude with '-' for no altitude,
 * then ':' and the label when there is one, and, when colours are asked for, the colour as
 * #rrggbbaa. The tests fix which elements become points, how texts and numbers are parsed, the
 * error messages, namespace matching, appending, the reader state left in the list, and exact
 * coordinates for files written by other tools.
 */
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <charconv>
#include <clocale>
#include <string>
#include <vector>

namespace {
std::string Gpx(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">" +
           body + "</gpx>\n";
}

// Loads the text as a file of its own with the given extension, through Load.
Loaded LoadText(Pointry& list, const std::string& text, const char* extension = "gpx",
                bool append = false, bool colour = false)
{
    // The file is named in.<extension>, so Load chooses its reader from that extension.
    const std::string name = std::string("in.") + extension;
    return LoadFileText(list, text, name.c_str(), append, colour, &Pointry::Load);
}

Loaded LoadText(const std::string& text, bool colour = false)
{
    // A fresh list whose default colour (0,180,0) shows in records as #00b400ff.
    Pointry list;
    list.defaultColour = wxColour(0, 180, 0);
    return LoadText(list, text, "gpx", false, colour);
}
} // namespace

TEST(PointryGPXRead, WaypointsRoutesAndTracksWithTheirColours)
{
    // Metadata, track and route names, the waypoint's time and a wpt inside extensions add no
    // records; the points come out in document order.
    const std::string text =
        Gpx("<metadata><name>trip</name></metadata>"
            "<wpt lat=\"-33.9\" lon=\"151.2\"><ele>5</ele><name>Opera</name></wpt>"
            "<wpt lat=\"-37.8\" lon=\"144.9\"/>"
            "<wpt lat=\"-35.3\" lon=\"149.1\"><name>Canberra</name><time>2020</time></wpt>"
            "<trk><name>walk</name>"
            "<trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1.5\" lon=\"2.5\"/>"
            "<trkpt lat=\"2\" lon=\"3\"><ele>12.5</ele></trkpt></trkseg>"
            "<trkseg><trkpt lat=\"4\" lon=\"5\"/><trkpt lat=\"6\" lon=\"7\"/>"
            "<trkpt lat=\"8\" lon=\"9\"/></trkseg></trk>"
            "<rte><name>drive</name><rtept lat=\"10\" lon=\"11\"><name>start</name></rtept>"
            "<rtept lat=\"12\" lon=\"13\"/></rte>"
            "<wpt lat=\"20\" lon=\"21\"/>"
            "<extensions><wpt lat=\"99\" lon=\"99\"/></extensions>");
    const Loaded r = LoadText(text, true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    // Waypoints take the list's default colour, track points red and route points blue.
    const std::string def = "#00b400ff", red = "#ff0000ff", blue = "#0000ffff";
    const std::string brk = "B";
    // Each waypoint is followed by a break, and so is each track segment and each route, so the
    // two segments of one track become separate lines.
    EXPECT_EQ(r.records, (Strings{"M:-33.9,151.2,5:Opera" + def, brk, "M:-37.8,144.9,-" + def, brk,
                                  "M:-35.3,149.1,-:Canberra" + def, brk, "V:1,2,-" + red,
                                  "V:1.5,2.5,-" + red, "V:2,3,12.5" + red, brk, "V:4,5,-" + red,
                                  "V:6,7,-" + red, "V:8,9,-" + red, brk, "V:10,11,-:start" + blue,
                                  "V:12,13,-" + blue, brk, "M:20,21,-" + def, brk}));
}

TEST(PointryGPXRead, NamesAreMatchedExactly)
{
    // Wpt, a prefixed wpt and a trkpt outside a trkseg are not points; a
    // route's points must be rtept.
    const Loaded r =
        LoadText(Gpx("<Wpt lat=\"1\" lon=\"1\"/><g:wpt xmlns:g=\"urn:x\" lat=\"2\" lon=\"2\"/>"
                     "<trk><trkpt lat=\"3\" lon=\"3\"/><trkseg><trkpt lat=\"4\" lon=\"4\"/>"
                     "<rtept lat=\"5\" lon=\"5\"/></trkseg></trk>"
                     "<rte><trkpt lat=\"6\" lon=\"6\"/><rtept lat=\"7\" lon=\"7\"/></rte>"));
    EXPECT_TRUE(r.ok);
    // Only the trkpt inside the trkseg and the rtept directly inside the rte are read.
    EXPECT_EQ(r.records, (Strings{"V:4,4,-", "B", "V:7,7,-", "B"}));
}

TEST(PointryGPXRead, ElevationNameAndNumberTexts)
{
    struct Case
    {
        const char* inner;
        const char* record;
    };
    // Elevation text is parsed from its start after white space: 'abc' gives 0 rather than no
    // altitude, ' 12.5m' gives 12.5, and the overflowing 1e999 gives 0, while an empty or
    // all-white-space element gives none. Names keep inner spaces, but an all-space name counts as
    // none. CRLF becomes LF, and only the first name or ele counts.
    const Case cases[] = {
        {"<ele>abc</ele>", "M:1,2,0"},
        {"<ele></ele>", "M:1,2,-"},
        {"<ele/><name/>", "M:1,2,-"},
        {"<ele> 12.5m</ele>", "M:1,2,12.5"},
        {"<ele>-4.25e2</ele>", "M:1,2,-425"},
        {"<ele>1e999</ele>", "M:1,2,0"},
        {"<name>Caf\xc3\xa9 &amp; bar</name>", "M:1,2,-:Caf\xc3\xa9 & bar"},
        {"<name> padded </name>", "M:1,2,-: padded "},
        {"<name>first</name><name>second</name>", "M:1,2,-:first"},
        {"<ele>7</ele><ele>8</ele>", "M:1,2,7"},
        // The text and CDATA children in order; child elements add nothing.
        {"<name><![CDATA[a<b]]>tail</name>", "M:1,2,-:a<btail"},
        {"<name>head<b>bold</b>tail</name>", "M:1,2,-:headtail"},
        {"<name><b>bold</b>tail</name>", "M:1,2,-:tail"},
        {"<name><!-- note -->after</name>", "M:1,2,-:after"},
        {"<name>before<!-- note -->after</name>", "M:1,2,-:beforeafter"},
        {"<name>   </name><ele>\n</ele>", "M:1,2,-"},
        {"<name>two\r\nlines</name>", "M:1,2,-:two\nlines"},
        {"<ele><sub>3</sub>4</ele>", "M:1,2,4"},
    };
    for (const Case& c : cases) {
        const Loaded r =
            LoadText(Gpx(std::string("<wpt lat=\"1\" lon=\"2\">") + c.inner + "</wpt>"));
        EXPECT_TRUE(r.ok) << c.inner;
        EXPECT_EQ(r.records, (Strings{c.record, "B"})) << c.inner;
    }
    // Attribute texts: numbers with white space around them, on the globe;
    // anything else is a bad point.
    struct Position
    {
        const char* lat;
        const char* lon;
        const char* record; // nullptr: refused, for the reason words
        const char* words = "";
    };
    // Latitude must lie in -90 to 90 and longitude in -360 to 360, both ends included. A leading
    // '+', an exponent and surrounding spaces are accepted ('+1e1' is 10). NaN and inf are not
    // numbers, and an empty attribute counts as missing.
    const Position positions[] = {
        {"+1e1", " -.5 ", "M:10,-0.5,-"},
        {"-90", "360", "M:-90,360,-"},
        {"north", "2", nullptr, "latitude \"north\" is not a number"},
        {"1", "-.5x", nullptr, "longitude \"-.5x\" is not a number"},
        {"NaN", "2", nullptr, "latitude \"NaN\" is not a number"},
        {"1", "inf", nullptr, "longitude \"inf\" is not a number"},
        {"90.5", "2", nullptr, "latitude 90.5 is out of range (-90 to 90)"},
        {"1", "400.5", nullptr, "longitude 400.5 is out of range (-360 to 360)"},
        {"1e999", "2", nullptr, "latitude 1e999 is out of range (-90 to 90)"},
        {"", "2", nullptr, "latitude is missing"},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(std::string(p.lat) + " " + p.lon);
        const std::string text =
            Gpx(std::string("<wpt lat=\"") + p.lat + "\" lon=\"" + p.lon + "\"/>");
        const Loaded r = LoadText(text);
        // A refused point makes the whole load fail with no records.
        EXPECT_EQ(r.ok, p.record != nullptr);
        const Strings expected = p.record ? Strings{p.record, "B"} : Strings{};
        EXPECT_EQ(r.records, expected);
        if (!p.record) {
            ASSERT_FALSE(r.errors.empty());
            EXPECT_EQ(r.errors[0], "Error in GPX file:\n" + r.path.utf8_string() +
                                       "\nInvalid GPX Point element. at char #: " +
                                       std::to_string(OffsetOf(text, "<wpt")) + "\nline 2: " +
                                       p.words);
        }
    }
}

TEST(PointryGPXRead, NumbersUseTheDecimalPointUnderAnyLocale)
{
    // The locale name is copied because the string setlocale returns may be overwritten by the
    // next call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // de_DE uses a comma as its decimal separator, so locale-dependent parsing would misread these
    // numbers; the test is skipped where that locale is not installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE locale";
    const Loaded r = LoadText(Gpx("<wpt lat=\"-33.875\" lon=\"151.25\"><ele>3.5</ele></wpt>"));
    // Restored straight after the load, so no assertion and no later test runs under the German
    // locale.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(r.records, (Strings{"M:-33.875,151.25,3.5", "B"}));
}

// GPX elements are matched by their namespace, whatever prefix the file gives
// it; a prefix of another namespace matches nothing.
TEST(PointryGPXRead, ElementsAreMatchedByTheirNamespaceWhateverThePrefix)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string points = "<g:wpt lat=\"1\" lon=\"2\"><g:name>W</g:name><g:ele>5</g:ele></g:wpt>"
                               "<g:trk><g:trkseg><g:trkpt lat=\"3\" lon=\"4\"/></g:trkseg></g:trk>";
    // The records that the GPX-namespace points give, whatever prefix is bound to that namespace.
    const Strings read{"M:1,2,5:W", "B", "V:3,4,-", "B"};
    struct Case
    {
        const char* name;
        std::string text;
        Strings records;
        bool ok;
    };
    // Both the GPX 1.0 and 1.1 namespaces are accepted. Elements under a prefix bound to another
    // namespace are skipped inside a GPX file, and a root in another namespace makes the load fail
    // with nothing read.
    const Case cases[] = {
        {"GPX 1.1", head + "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\">" + points + "</g:gpx>",
         read, true},
        {"GPX 1.0", head + "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/0\">" + points + "</g:gpx>",
         read, true},
        {"another namespace's points in a GPX file",
         head + "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:g=\"http://example.com/x\">" +
             points + "<wpt lat=\"7\" lon=\"8\"/></gpx>",
         {"M:7,8,-", "B"}, true},
        {"a root of another namespace",
         head + "<g:gpx xmlns:g=\"http://example.com/x\">" + points + "</g:gpx>", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = LoadText(c.text);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.records, c.records);
    }
}

TEST(PointryGPXRead, EmptyFilesAndAppending)
{
    // Only metadata: the reader succeeds without records (Load refuses such a file).
    const auto read = [](const std::string& text) {
        // Reads with LoadGPX directly, to see the reader's own result rather than Load's.
        Pointry list;
        return LoadFileText(list, text, "in.gpx", false, false, &Pointry::LoadGPX);
    };
    EXPECT_EQ(read(Gpx("<metadata><name>x</name></metadata>")).records, Strings{});
    EXPECT_TRUE(read(Gpx("")).ok);
    // Empty track segments add nothing, not even breaks.
    EXPECT_EQ(read(Gpx("<trk><trkseg/><trkseg></trkseg></trk><rte/>")).records, Strings{});

    // An append-load goes on after the old records, with a break between.
    Pointry list;
    // A record already in the list, so the append below has something to follow.
    list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", wxColour(1, 2, 3)));
    const Loaded r = LoadText(list, Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>"),
                              "gpx", true);
    EXPECT_TRUE(r.ok);
    // The old record keeps its place, followed by the break, then the new segment and its own
    // break.
    EXPECT_EQ(r.records, (Strings{"M:50,60,-:old", "B", "V:1,2,-", "B"}));
    // A replace-load empties the list first.
    const Loaded again = LoadText(list, Gpx("<wpt lat=\"3\" lon=\"4\"/>"));
    // LoadText's append argument defaults to false, so this call replaces the earlier records.
    EXPECT_EQ(again.records, (Strings{"M:3,4,-", "B"}));
}

TEST(PointryGPXRead, ReaderStateIsResetAndColoursComeBack)
{
    // A route's blue does not leak into the next load, nor into a waypoint.
    Pointry list;
    list.defaultColour = wxColour(10, 20, 30);
    // The current colour and type are set to values that a load must not leave behind.
    list.currentColour = wxColour(1, 1, 1);
    list.currentType = MapPointType::Vertex;
    const Loaded r =
        LoadText(list, Gpx("<rte><rtept lat=\"1\" lon=\"2\"/></rte><wpt lat=\"3\" lon=\"4\"/>"),
                 "gpx", false, true);
    // The route point is blue, but the waypoint after it still takes the default colour
    // (10,20,30), shown as #0a141eff.
    EXPECT_EQ(r.records, (Strings{"V:1,2,-#0000ffff", "B", "M:3,4,-#0a141eff", "B"}));
    // After the load, the current colour is back to the default and the current type is back to
    // Marked.
    EXPECT_EQ(list.currentColour, wxColour(10, 20, 30));
    EXPECT_EQ(list.currentType, MapPointType::Marked);
}

// Files written by gpsbabel and GDAL (tests/data/gpx/make_fixtures.sh).
TEST(PointryGPXRead, FilesOfOtherTools)
{
    const std::string def = "#00b400ff", red = "#ff0000ff", blue = "#0000ffff";
    // The two tools' fixtures hold different data, so the records expected from each are listed
    // apart; both gpsbabel files must give the same list.
    const Strings babel = {"M:-33.856784,151.215297,5.5:Opera House" + def,
                           "B",
                           "M:-27.470125,153.021072,-:Brisbane Caf\xc3\xa9" + def,
                           "B",
                           "V:-33.861,151.21,-:Quay" + blue,
                           "V:-33.8523,151.2108,-:RPT002" + blue,
                           "V:-33.84,151.23,12:RPT003" + blue,
                           "B",
                           "V:-34.100001,150.100002,10.25" + red,
                           "V:-34.200003,150.200004,11" + red,
                           "V:-34.300005,150.300006,-" + red,
                           "B",
                           "V:-34.4,150.4,13" + red,
                           "V:-34.5,150.5,14" + red,
                           "B"};
    const Strings gdal = {"M:-33.8568,151.2153,5.5:Opera House" + def,
                          "B",
                          "M:-37.8136,144.9631,-:Melbourne" + def,
                          "B",
                          "V:-35.2809,149.13,580" + blue,
                          "V:-35.3,149.2,600" + blue,
                          "V:-35.35,149.25,612.25" + blue,
                          "B",
                          "V:-34.1,150.1,10" + red,
                          "V:-34.2,150.2,11" + red,
                          "V:-34.3,150.3,12.5" + red,
                          "B",
                          "V:-34.4,150.4,13" + red,
                          "V:-34.5,150.5,14" + red,
                          "B"};
    const struct
    {
        const char* file;
        // A reference to one of the lists above, which outlive the loop.
        const Strings& records;
    } cases[] = {
        {"gpx/gpsbabel_10.gpx", babel},
        {"gpx/gpsbabel_11.gpx", babel},
        {"gpx/gdal.gpx", gdal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const wxString path = TestDataPath(c.file);
        Pointry list;
        list.defaultColour = wxColour(0, 180, 0);
        // Records errors logged during the load, so a load that succeeds while logging an error
        // still fails the test.
        ScopedLogRecorder log;
        ASSERT_TRUE(list.Load(path, false));
        EXPECT_TRUE(log.Errors().empty());
        // Passing true to Records includes the colours.
        EXPECT_EQ(Records(list, true), c.records);

        // Every coordinate is the double nearest to the text the tool wrote.
        pugi::xml_document document;
        // Parses the same file with pugixml to get the coordinates exactly as the tool wrote them.
        ASSERT_TRUE(document.load_file(static_cast<const char*>(path.fn_str())));
        std::vector<std::pair<double, double>> written;
        for (const pugi::xpath_node& point :
             document.select_nodes("/gpx/wpt | /gpx/rte/rtept | /gpx/trk/trkseg/trkpt")) {
            const auto number = [&](const char* name) {
                const std::string text = point.node().attribute(name).value();
                double value = 0;
                // from_chars gives the double nearest the decimal text, so the comparison below
                // asks the reader for correctly rounded values; the value stays 0 if the text does
                // not parse.
                std::from_chars(text.data(), text.data() + text.size(), value);
                return value;
            };
            written.emplace_back(number("lat"), number("lon"));
        }
        std::vector<std::pair<double, double>> read;
        // Breaks carry no position, so only points are collected.
        for (const MapPoint& p : list) {
            if (p.type != MapPointType::Break)
                read.emplace_back(p.lat, p.lon);
        }
        // Equal sequences mean the same points in the same order, with coordinates that are equal
        // to the last bit.
        EXPECT_EQ(read, written);
    }
}
