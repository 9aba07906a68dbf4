/*
 * Checks how an OpenStreetMap XML file becomes a point list, and how the GPX and OSM readers fail.
 * Small builders put the XML text together: Osm wraps a body, and Node, Tag and Way make its
 * elements. LoadText hands the text to LoadFileText, which writes it to a temporary file named
 * in.osm, reads it and returns the records as short texts such as "M:1,2,-:A" or "B". In the
 * expected lists each named node is a marked point followed by a break, and each way is a run of
 * vertices closed by a break, after all the named nodes. The failure test calls LoadGPX and
 * LoadOSM directly and compares the logged errors after filling in the path, the system message
 * and the offset.
 */
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The body goes in unescaped between the declaration and the osm root, so callers must pass
// well-formed element text.
std::string Osm(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<osm version=\"0.6\" generator=\"test\">" +
           body + "</osm>\n";
}

// Tags go between an opening and a closing tag, so even an untagged node is written as <node
// ...></node> and never self-closed.
std::string Node(const char* id, const char* lat, const char* lon, const std::string& tags = "")
{
    return std::string("<node id=\"") + id + "\" lat=\"" + lat + "\" lon=\"" + lon + "\">" + tags +
           "</node>";
}

// Neither key nor value is escaped; a test that needs an ampersand in a name writes &amp; itself,
// as the UTF-8 case does.
std::string Tag(const char* k, const char* v)
{
    return std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>";
}

// Every way gets id 100, so several ways in one file share it; the expected records still give
// each way its own run of vertices.
std::string Way(const std::vector<const char*>& refs, const std::string& tags = "")
{
    std::string s = "<way id=\"100\">";
    // One nd per reference, in the given order; the tags follow them inside the way.
    for (const char* ref : refs)
        s += std::string("<nd ref=\"") + ref + "\"/>";
    return s + tags + "</way>";
}

// Load picks the reader from the in.osm name. With colour set, each record text ends in #rrggbbaa.
Loaded LoadText(Pointry& list, const std::string& text, bool append = false, bool colour = false)
{
    return LoadFileText(list, text, "in.osm", append, colour, &Pointry::Load);
}

// A fresh list, so the load replaces nothing and no earlier point shows up in the records.
Loaded LoadText(const std::string& text, bool colour = false)
{
    Pointry list;
    return LoadText(list, text, false, colour);
}
} // namespace

TEST(PointryOSMRead, NamedNodesThenWays)
{
    // The way comes before the nodes it uses; node 3 carries its own name,
    // node 4 is named but used by no way, node 5 is neither.
    const std::string text =
        Osm(Way({"1", "2", "3"}, Tag("highway", "road") + Tag("name", "Main")) +
            Node("1", "-33.9", "151.2", Tag("name", "Opera") + Tag("ele", "5")) +
            Node("2", "-33.8", "151.1") + Node("3", "-33.7", "151.0", Tag("name", "Bridge")) +
            Node("4", "1", "2", Tag("name", "Lone")) + Node("5", "3", "4") +
            "<relation id=\"9\"><member type=\"node\" ref=\"4\"/></relation>" + Way({"5", "4"}));
    // The way stands first in the file, yet its vertices come after all three named nodes. The
    // first way's name Main goes on its first vertex in place of Opera, node 3 keeps Bridge, and
    // node 1 keeps ele 5 as its altitude. The unnamed way 5,4 keeps Lone on node 4. Nodes 2 and 5
    // have no name and appear only as vertices, and the relation adds nothing.
    const Loaded r = LoadText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    // Num prints 151.0 as 151 and a missing altitude as "-".
    EXPECT_EQ(r.records, (Strings{"M:-33.9,151.2,5:Opera", "B", "M:-33.7,151,-:Bridge", "B",
                                  "M:1,2,-:Lone", "B", "V:-33.9,151.2,5:Main", "V:-33.8,151.1,-",
                                  "V:-33.7,151,-:Bridge", "B", "V:3,4,-", "V:1,2,-:Lone", "B"}));
}

TEST(PointryOSMRead, TagsAndAltitudes)
{
    // One OSM body and the records it must give.
    struct Case
    {
        std::string body;
        Strings records;
    };
    const Case cases[] = {
        // The way's ele replaces every node's altitude.
        {Node("1", "1", "2", Tag("ele", "7")) + Node("2", "3", "4") +
             Way({"1", "2"}, Tag("ele", "100")),
         {"V:1,2,100", "V:3,4,100", "B"}},
        // Keys are matched exactly; the last name of a way wins.
        {Node("1", "1", "2", Tag("Name", "no") + Tag("ELE", "9")) +
             Way({"1"}, Tag("name", "A") + Tag("name", "B")),
         {"V:1,2,-:B", "B"}},
        // A non-numeric ele reads as 0, also on a way (0 is above -9999).
        {Node("1", "1", "2", Tag("ele", "high") + Tag("name", "P")) +
             Node("2", "5", "6", Tag("ele", "12.5")) + Way({"2"}, Tag("ele", "")),
         {"M:1,2,0:P", "B", "V:5,6,0", "B"}},
        // A later node with the same id replaces the earlier one in the table.
        {Node("7", "1", "1", Tag("name", "old")) + Node("7", "2", "2") + Way({"7", "7"}),
         {"M:1,1,-:old", "B", "V:2,2,-", "V:2,2,-", "B"}},
        // Ids are compared as text.
        {Node("07", "1", "1") + Node("7", "2", "2") + Way({"07"}), {"V:1,1,-", "B"}},
        // A node without an id is not stored, its name is not read.
        {"<node lat=\"1\" lon=\"1\">" + Tag("name", "X") + "</node>" + Node("1", "2", "2"), {}},
        // Names from UTF-8; a way without nodes adds nothing.
        {Node("1", "1", "2", Tag("name", "K\xc3\xb6ln &amp; Co")) + "<way id=\"5\"/>",
         {"M:1,2,-:K\xc3\xb6ln & Co", "B"}},
    };
    for (const Case& c : cases) {
        // The reader's own rules: a file of no point is refused by Load alone.
        Pointry list;
        // LoadOSM is called directly, so the case with a node without an id can report success
        // with no records at all.
        const Loaded r = LoadFileText(list, Osm(c.body), "in.osm", false, false, &Pointry::LoadOSM);
        EXPECT_TRUE(r.ok) << c.body;
        // The body is printed with each failure so that a mismatch names its case.
        EXPECT_EQ(r.records, c.records) << c.body;
    }
}

TEST(PointryOSMRead, AllRecordsTakeTheDefaultColour)
{
    Pointry list;
    list.defaultColour = wxColour(0, 180, 0);
    list.pointColour = wxColour(1, 2, 3);
    list.currentColour = wxColour(4, 5, 6);
    // Neither pointColour nor currentColour is used: 0,180,0 shows in every record, marked or
    // vertex, as #00b400ff.
    const Loaded r =
        LoadText(list, Osm(Node("1", "1", "2", Tag("name", "A")) + Way({"1"})), false, true);
    EXPECT_EQ(r.records, (Strings{"M:1,2,-:A#00b400ff", "B", "V:1,2,-#00b400ff", "B"}));
    // After the load pointColour holds the default colour too.
    EXPECT_EQ(list.pointColour, wxColour(0, 180, 0));
}

TEST(PointryOSMRead, AppendFollowsTheLastPointWithoutABreak)
{
    Pointry list;
    list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", wxColour(1, 2, 3)));
    // An append puts the first named node straight after the old point with no break between them;
    // the way's vertices follow as usual.
    const Loaded r = LoadText(list, Osm(Node("1", "1", "2", Tag("name", "A")) + Way({"1"})), true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, (Strings{"M:50,60,-:old", "M:1,2,-:A", "B", "V:1,2,-", "B"}));
}

// Failures of both XML readers: the messages, and the records that stay.
TEST(PointryGPXOSMRead, FailuresKeepWhatWasRead)
{
    // One failed load. The extension picks LoadGPX or LoadOSM, and the case gives the records and
    // errors that must remain.
    struct Case
    {
        const char* name;
        const char* extension;
        const char* text; // nullptr: no file
        bool append;
        Strings records;
        // "%p" stands for the path, "%o" for the offset of the needle.
        Strings errors;
        // Text whose first occurrence in the file gives the offset put in for %o; it is given only
        // for messages that hold %o.
        const char* needle;
    };
    const std::string gpxHead = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\">";
    const std::string osmHead = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">";
    // Indexed by the cases below. 0 and 1 hold GPX points after good ones, one without lon and one
    // with an empty lat. 2 has a root in capitals, 3 an unclosed wpt, 4 and 5 OSM nodes without
    // lon or without id, and 6 a gpx root handed to the OSM reader.
    const std::vector<std::string> texts = {
        gpxHead + "<wpt lat=\"1\" lon=\"2\"/><wpt lat=\"3\" lon=\"4\"/><wpt lat=\"5\"/>"
                  "<wpt lat=\"6\" lon=\"7\"/></gpx>",
        gpxHead + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg><trkseg>"
                  "<trkpt lat=\"3\" lon=\"4\"/><trkpt lat=\"\" lon=\"5\"/><trkpt lat=\"6\" "
                  "lon=\"7\"/></trkseg></trk><wpt lat=\"8\" lon=\"9\"/></gpx>",
        "<?xml version=\"1.0\"?>\n<GPX><wpt lat=\"1\" lon=\"2\"/></GPX>",
        gpxHead + "<wpt lat=\"1\" lon=\"2\"></gpx>",
        osmHead + Node("1", "1", "2", Tag("name", "A")) + Node("2", "3", "4", Tag("name", "B")) +
            "<node id=\"3\" lat=\"5\"/>" + Node("4", "6", "7", Tag("name", "C")) + "</osm>",
        osmHead + "<node lat=\"1\" lon=\"2\"/>" + Way({"1"}) + "</osm>",
        "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>",
    };
    // Each list starts with the old point. A replace load drops it even when it fails, while the
    // points read before the bad element stay. An append of a missing file keeps only the old
    // point.
    const Case cases[] = {
        {"gpx missing file",
         "gpx",
         nullptr,
         false,
         {},
         {"Error loading GPX file:\n%p\n%r"},
         nullptr},
        {"gpx missing file, append",
         "gpx",
         nullptr,
         true,
         {"M:50,60,-:old"},
         {"Error loading GPX file:\n%p\n%r"},
         nullptr},
        {"gpx point without lon after good ones",
         "gpx",
         texts[0].c_str(),
         false,
         {"M:1,2,-", "B", "M:3,4,-", "B"},
         {"Error in GPX file:\n%p\nInvalid GPX Point element. at char #: %o\n"
          "line 2: longitude is missing"},
         "wpt lat=\"5\""},
        {"gpx empty lat in a second track segment, append",
         "gpx",
         texts[1].c_str(),
         true,
         {"M:50,60,-:old", "B", "V:1,2,-", "B", "V:3,4,-", "B"},
         {"Error in GPX file:\n%p\nInvalid GPX Point element. at char #: %o\n"
          "line 2: latitude is missing"},
         "trkpt lat=\"\""},
        {"gpx wrong root",
         "gpx",
         texts[2].c_str(),
         false,
         {},
         {"XML file is not valid GPX format.\n%p\nType: GPX\n"},
         nullptr},
        {"gpx not well formed",
         "gpx",
         texts[3].c_str(),
         false,
         {},
         {"Error loading GPX file:\n%p\nResult: Start-end tags mismatch\nAt char #: %o\nline 2"},
         "gpx>"},
        {"osm missing file",
         "osm",
         nullptr,
         false,
         {},
         {"Error loading OSM file:\n%p\n%r"},
         nullptr},
        {"osm wrong root",
         "osm",
         texts[6].c_str(),
         false,
         {},
         {"XML file is not valid OSM format.\n%p\nType: gpx\n"},
         nullptr},
        {"osm node without lon after good ones",
         "osm",
         texts[4].c_str(),
         false,
         {"M:1,2,-:A", "B", "M:3,4,-:B", "B"},
         {"Error in OSM file:\n%p\nInvalid OSM node elements. at char #: %o\n"
          "line 2: longitude is missing"},
         "node id=\"3\""},
        {"osm no node with an id",
         "osm",
         texts[5].c_str(),
         false,
         {},
         {"Error in OSM file:\n%p\nFound no valid OSM node elements.\n"
          "the file holds 1 node without an id"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.Path(wxString("in.") + c.extension);
        std::string text;
        // Without text no file is written, so the reader meets a missing file and the %r reason is
        // that of ENOENT.
        if (c.text) {
            text = c.text;
            ASSERT_TRUE(WriteFileBytes(path, text));
        }
        Pointry list;
        list.push_back(
            MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", wxColour(1, 2, 3)));
        ScopedLogRecorder log;
        // The readers are called directly, not through Load.
        const bool ok = std::string(c.extension) == "gpx" ? list.LoadGPX(path, c.append)
                                                          : list.LoadOSM(path, c.append);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Records(list), c.records);
        // Unlike a failed Load, a failed LoadGPX or LoadOSM still names the list after its file.
        EXPECT_EQ(list.fileName, path);
        Strings expected;
        for (std::string e : c.errors) {
            const size_t p = e.find("%p");
            if (p != std::string::npos)
                e.replace(p, 2, path.utf8_string());
            const size_t r = e.find("%r");
            if (r != std::string::npos)
                e.replace(r, 2, wxSysErrorMsgStr(ENOENT).utf8_string());
            const size_t o = e.find("%o");
            // With n 0 and skip 0 the offset is that of the needle's first character, which lies
            // after the '<'.
            if (o != std::string::npos)
                e.replace(o, 2, std::to_string(OffsetOf(text, c.needle, 0, 0)));
            expected.push_back(e);
        }
        EXPECT_EQ(Utf8(log.Errors()), expected);
    }
}

TEST(PointryOSMRead, WaysNamingMissingNodesReadTheNodesTheFileHolds)
{
    // An extract cut out by a bounding box: ways name nodes outside it.
    const std::string text =
        Osm(Node("1", "1", "2") + Node("2", "3", "4") + Node("3", "5", "6", Tag("name", "C")) +
            Way({"1", "2"}) + Way({"9", "2", "8", "1"}, Tag("name", "Main")) +
            Way({"7", "3"}, Tag("name", "Cut")) + Way({"1"}) +
            "<way id=\"5\"><nd ref=\"3\"/><nd/><nd ref=\"2\"/></way>");
    TempDir dir;
    const wxString path = dir.Path("in.osm");
    ASSERT_TRUE(WriteFileBytes(path, text));
    Pointry list;
    list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", *wxBLACK));
    ScopedLogRecorder log;
    // An append: the old point is followed directly by the named node C.
    EXPECT_TRUE(list.Load(path, true));
    EXPECT_TRUE(log.Errors().empty());
    // Way 1,2 is whole. Way 9,2,8,1 loses 9 and 8 and puts its name on node 2. Way 7,3 loses 7,
    // keeps only node 3 and is skipped. Way 1 has a single node but lost none, so it stays. The nd
    // without ref counts as a reference left out, so way 5 gives 5,6 then 3,4. That is four
    // references left out and one way skipped, as the warning says.
    EXPECT_EQ(Records(list), (Strings{"M:50,60,-:old", "M:5,6,-:C", "B", "V:1,2,-", "V:3,4,-",
                                      "B", "V:3,4,-:Main", "V:1,2,-", "B", "V:1,2,-", "B",
                                      "V:5,6,-", "V:3,4,-", "B"}));
    EXPECT_EQ(Utf8(log.Warnings()),
              Strings{"Ways of the OSM file name nodes it does not hold:\n" + path.utf8_string() +
                      "\n4 node references were left out; 1 way left with fewer than two nodes "
                      "was skipped."});
}

// A history file writes a deleted node without lat and lon: it is no
// position, and the ways naming it keep their other nodes.
TEST(PointryOSMRead, DeletedNodesOfAHistoryFileAreLeftOut)
{
    // Nodes 2 and 4 carry no lat and lon, and node 4's name Gone gives no marked point. The first
    // way keeps nodes 1 and 3. The second keeps only node 3 and is skipped, so two references are
    // left out in all.
    const std::string text =
        Osm(Node("1", "1", "2", Tag("name", "A")) +
            "<node id=\"2\" version=\"2\" visible=\"false\"/>" + Node("3", "5", "6") +
            "<node id=\"4\" version=\"3\" visible=\"false\">" + Tag("name", "Gone") +
            "</node>" + Way({"1", "2", "3"}, Tag("name", "Main")) + Way({"4", "3"}));
    TempDir dir;
    const wxString path = dir.Path("history.osm");
    ASSERT_TRUE(WriteFileBytes(path, text));
    Pointry list;
    ScopedLogRecorder log;
    EXPECT_TRUE(list.Load(path, false));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(Records(list), (Strings{"M:1,2,-:A", "B", "V:1,2,-:Main", "V:5,6,-", "B"}));
    EXPECT_EQ(Utf8(log.Warnings()),
              Strings{"Ways of the OSM file name nodes it does not hold:\n" + path.utf8_string() +
                      "\n2 nodes without lat and lon (deleted) were left out.\n2 node references "
                      "were left out; 1 way left with fewer than two nodes was skipped."});
}

// A file written by gpsbabel (tests/data/gpx/make_fixtures.sh): waypoints and
// route points as named nodes, the route and the track as ways.
TEST(PointryOSMRead, FileOfGpsbabel)
{
    Pointry list;
    list.defaultColour = wxColour(0, 180, 0);
    ScopedLogRecorder log;
    // The fixture's named nodes come first as marked points; then the route and the track follow
    // as runs of vertices, each named on its first vertex.
    ASSERT_TRUE(list.Load(TestDataPath("gpx/gpsbabel.osm"), false));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(Records(list), (Strings{"M:-33.856784,151.215297,-:Opera House",
                                      "B",
                                      "M:-27.470125,153.021072,-:Brisbane Caf\xc3\xa9",
                                      "B",
                                      "M:-33.861,151.21,-:Quay",
                                      "B",
                                      "M:-33.8523,151.2108,-:RPT002",
                                      "B",
                                      "M:-33.84,151.23,-:RPT003",
                                      "B",
                                      "V:-33.861,151.21,-:Harbour",
                                      "V:-33.8523,151.2108,-:RPT002",
                                      "V:-33.84,151.23,-:RPT003",
                                      "B",
                                      "V:-34.100001,150.100002,-:Walk",
                                      "V:-34.200003,150.200004,-",
                                      "V:-34.300005,150.300006,-",
                                      "V:-34.4,150.4,-",
                                      "V:-34.5,150.5,-",
                                      "B"}));
    // Every real record takes the list's default colour; breaks are passed over.
    for (const MapPoint& p : list) {
        if (p.type != MapPointType::Break) {
            EXPECT_EQ(p.colour, wxColour(0, 180, 0));
        }
    }
    // Exactly the doubles of the texts written ("-33.8567840", "151.2152970").
    EXPECT_EQ(list.front().lat, -33.856784);
    EXPECT_EQ(list.front().lon, 151.215297);
}
