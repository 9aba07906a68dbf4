// What every point-list reader does with input it cannot take as it is: a
// named pipe or socket is refused at once with one message, code units and
// byte sequences that are no character are read as U+FFFD (and written back
// as valid UTF-8), and a failed read is one message naming the file.
#include "PointryRecords.h"
#include "SyncoraSettings.h"
#include "TextDecoding.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

namespace {
// The UTF-8 bytes of U+FFFD, the replacement character that the readers put where a code unit or
// byte sequence is no character.
const std::string FFFD = "\xEF\xBF\xBD";

// While it lives, opens the write end of the FIFO now and then and closes
// it again: a reader that blocks in opening or reading the FIFO is let go
// (it then sees an empty file), so that the test fails instead of hanging.
class FifoReleaser
{
public:
    // The thread starts inside the member initialiser and uses name and done. This works because
    // both are declared, and so initialised, before thread.
    explicit FifoReleaser(const wxString& path)
        : name(path.fn_str()), thread([this] {
              // Opening the FIFO for writing without blocking, then closing it at once, lets a
              // reader blocked on the FIFO go on and see end of file. When open fails, for example
              // because no reader holds the FIFO open, the pass does nothing.
              while (!done) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0)
                      close(fd);
              }
          })
    {
    }
    // done is set before join, so the loop ends after its current sleep; the destructor can wait
    // up to about 200 ms.
    ~FifoReleaser()
    {
        done = true;
        thread.join();
    }

private:
    std::string name;
    // Atomic because the thread reads it while the destructor writes it.
    std::atomic<bool> done{false};
    std::thread thread;
};

struct Reader
{
    const char* name;
    const char* extension;
    // The message head of a file the reader itself cannot open.
    const char* openHead;
    // A member pointer to the reader under test, called as (list.*read)(path, append).
    bool (Pointry::*read)(const wxString&, bool);
};

// Load picks the reader from the extension. Calling the member directly brings out each reader's
// own head. Own text and the city list both go through Load and so share its head.
const Reader Readers[] = {
    {"own text", "pointry", "Error - Failed to open file:", &Pointry::Load},
    {"city list", "txt", "Error - Failed to open file:", &Pointry::Load},
    {"AMG", "amg", "Error - Failed to open file:", &Pointry::LoadAMG},
    {"GPX", "gpx", "Error loading GPX file:", &Pointry::LoadGPX},
    {"KML", "kml", "Error loading KML file:", &Pointry::LoadKML},
    {"OSM", "osm", "Error loading OSM file:", &Pointry::LoadOSM},
    {"GeoJSON", "geojson", "Error - Failed to open file:", &Pointry::LoadGeoJSON},
};

// Creates a Unix socket file at the path and returns that path. It returns an empty string when
// the path does not fit sun_path or when socket or bind fails; the caller asserts against that.
wxString MakeSocket(const TempDir& dir, const wxString& name)
{
    const wxString path = dir.Path(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string native(path.fn_str());
    // The path and its closing NUL must both fit, so a path as long as the buffer is already too
    // long.
    if (native.size() >= sizeof address.sun_path)
        return wxString();
    // The copy includes the closing NUL.
    std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd); // the socket file stays
    return bound ? path : wxString();
}

struct Special
{
    const char* what;
    std::function<wxString(const TempDir&, const wxString&)> make;
    const char* reason;
};

// Each entry makes one kind of special file and gives the sentence every reader must write after
// the path when refusing it.
const Special Specials[] = {
    {"named pipe",
     [](const TempDir& dir, const wxString& name) {
         const wxString path = dir.Path(name);
         // Created with mode 0600; on failure the empty result stops the test at its ASSERT.
         return mkfifo(path.fn_str(), 0600) == 0 ? path : wxString();
     },
     "It is a named pipe (FIFO), not a regular file."},
    {"socket", MakeSocket, "It is a socket, not a regular file."},
};
} // namespace

// Through Load nothing changes: the list, its records and its name stay. A
// reader called on its own refuses the same file with its own head.
TEST(ReaderInput, NamedPipeOrSocketIsRefusedAtOnce)
{
    // Each special file is tried with every reader, once through Load and once through the reader
    // itself, both on the same list.
    for (const Special& special : Specials) {
        for (const Reader& reader : Readers) {
            SCOPED_TRACE(std::string(special.what) + ", " + reader.name);
            TempDir dir;
            const wxString path = special.make(dir, wxString("list.") + reader.extension);
            ASSERT_FALSE(path.empty());
            // The releaser starts before any read, so a reader that blocks on the FIFO is freed
            // and the test fails instead of hanging.
            const FifoReleaser releaser(path);
            Pointry list;
            // The old point and file name are what a refused load must leave as they were.
            list.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "old", *wxRED));
            list.fileName = "old.pointry";
            {
                ScopedLogRecorder log;
                // Called with true for append, yet only the error is expected: no point added and
                // no file name changed.
                EXPECT_FALSE(list.Load(path, true));
                EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error - Failed to open file:\n" +
                                                              path + "\n" + special.reason});
                EXPECT_EQ(Records(list), Strings{"M:1,2,-:old"});
                EXPECT_EQ(list.fileName, "old.pointry");
            }
            {
                ScopedLogRecorder log;
                // The direct call uses the same list as the Load call, so a change left by either
                // would show in the records check.
                EXPECT_FALSE((list.*reader.read)(path, true));
                EXPECT_EQ(log.Errors(), std::vector<wxString>{wxString(reader.openHead) + "\n" +
                                                              path + "\n" + special.reason});
                // A refused file logs no warning beside its one error.
                EXPECT_TRUE(log.Warnings().empty());
                EXPECT_EQ(Records(list), Strings{"M:1,2,-:old"});
            }
        }
        // The settings loader must refuse the same special files under the common open head.
        SCOPED_TRACE(std::string(special.what) + ", sync settings");
        TempDir dir;
        const wxString path = special.make(dir, "map.syncora");
        ASSERT_FALSE(path.empty());
        const FifoReleaser releaser(path);
        SyncoraSettings settings;
        ScopedLogRecorder log;
        EXPECT_FALSE(settings.LoadFile(path));
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error - Failed to open file:\n" + path +
                                                      "\n" + special.reason});
    }
}

namespace {
// The code units after their byte order mark.
std::string Utf16(const std::u16string& text, bool bigEndian = false)
{
    // The byte order mark comes first; each unit is then split into its high and low bytes. The
    // unit 0x0041 becomes 41 00 in little-endian order and 00 41 in big-endian order.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Text with one code unit between its two parts, which no literal may hold.
std::string Utf32LE(const std::u32string& before, std::uint32_t unit, const std::u32string& after)
{
    std::u32string units = before;
    units += static_cast<char32_t>(unit);
    units += after;
    // The little-endian UTF-32 byte order mark is built with an explicit length, because its two
    // zero bytes would otherwise end the string.
    std::string bytes("\xFF\xFE\0\0", 4);
    // Each unit is written low byte first, so 0x110000 becomes 00 00 11 00.
    for (char32_t u : units)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    return bytes;
}

const std::string GpxHead = "<?xml version=\"1.0\"?><gpx version=\"1.1\">";
const std::string OsmHead = "<?xml version=\"1.0\"?><osm version=\"0.6\">";
const std::string KmlHead =
    "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
} // namespace

// Every label comes out whole with U+FFFD in place of what is no character,
// and every writer then writes valid UTF-8 that holds it.
TEST(ReaderInput, CodeUnitsThatAreNoCharacterReadAsReplacement)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        Strings records;
    };
    // The label every case with a bad unit between A and B must read back.
    const std::string ab = "A" + FFFD + "B";
    // The UTF-16 literals are split after \xD800 and similar escapes, so that B is not read as one
    // more hex digit of the escape. Each lone unit must come back as a single U+FFFD.
    const Case cases[] = {
        {"own text, UTF-32 above U+10FFFF",
         "a.pointry",
         Utf32LE(U"1,2,\"A", 0x110000, U"B\"\n"),
         {"M:1,2,-:" + ab, "B"}},
        {"own text, UTF-32 surrogate",
         "a.pointry",
         Utf32LE(U"1,2,\"A", 0xD800, U"B\"\n"),
         {"M:1,2,-:" + ab, "B"}},
        {"own text, UTF-16 lone high surrogate",
         "a.pointry",
         Utf16(u"1,2,\"A\xD800"
               u"B\"\n3,4,\"C\"\n"),
         {"M:1,2,-:" + ab, "M:3,4,-:C", "B"}},
        {"own text, UTF-16 lone low surrogate at the end",
         "a.txt",
         Utf16(u"1,2,A\xDC00", true),
         {"M:1,2,-:A" + FFFD, "B"}},
        // A file that holds these alone is code page 1252 (no well-formed
        // UTF-8 in it): one UTF-8 character makes it UTF-8.
        {"own text, UTF-8 form of a surrogate",
         "a.csv",
         "1,2,\"A\xED\xA0\x80"
         "B\"\n3,4,\xC3\xA9\n",
         {"M:1,2,-:" + ab, "M:3,4,-:\xC3\xA9", "B"}},
        {"own text, UTF-8 above U+10FFFF",
         "a.pointry",
         "1,2,\"A\xF4\x90\x80\x80"
         "B\"\n3,4,\xC3\xA9\n",
         {"M:1,2,-:" + ab, "M:3,4,-:\xC3\xA9", "B"}},
        {"own text, code page 1252 stays",
         "a.pointry",
         "1,2,\"Caf\xE9 \x80\"\n",
         {"M:1,2,-:Caf\xC3\xA9 \xE2\x82\xAC", "B"}},
        {"AMG, UTF-16 lone surrogate",
         "a.amg",
         Utf16(u"56 334368.6336 6250948.3454 A\xDBFF"
               u"B\n"),
         {"M:-33.8688000008,151.209299999,-:" + ab, "B"}},
        {"GPX, reference to a surrogate",
         "a.gpx",
         GpxHead + "<wpt lat=\"1\" lon=\"2\"><name>A&#xD800;B</name></wpt></gpx>",
         {"M:1,2,-:" + ab, "B"}},
        {"GPX, reference above U+10FFFF",
         "a.gpx",
         GpxHead + "<wpt lat=\"1\" lon=\"2\"><name>A&#x110000;B</name></wpt></gpx>",
         {"M:1,2,-:" + ab, "B"}},
        {"GPX, byte that is no UTF-8",
         "a.gpx",
         GpxHead + "<wpt lat=\"1\" lon=\"2\"><name>A\xFF"
                   "B</name></wpt></gpx>",
         {"M:1,2,-:" + ab, "B"}},
        {"GPX, UTF-16 lone surrogate",
         "a.gpx",
         Utf16(u"<gpx><wpt lat=\"1\" lon=\"2\"><name>A\xD800"
               u"B</name></wpt></gpx>"),
         {"M:1,2,-:" + ab, "B"}},
        {"KML, reference to a surrogate",
         "a.kml",
         KmlHead + "<Placemark><name>A&#xDFFF;B</name><Point><coordinates>2,1</coordinates>"
                   "</Point></Placemark></Document></kml>",
         {"M:1,2,-:" + ab, "B"}},
        {"OSM, reference above U+10FFFF in a tag",
         "a.osm",
         OsmHead + "<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"A&#x110000;B\"/></node>"
                   "</osm>",
         {"M:1,2,-:" + ab, "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pointry list;
        // Each case is loaded from its bytes as a file with the given name, then saved in three
        // formats.
        const Loaded loaded = LoadFileText(list, c.bytes, c.file, false, false, &Pointry::Load);
        EXPECT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.errors.empty());
        EXPECT_EQ(loaded.records, c.records);
        TempDir dir;
        // Own text, KML and GeoJSON are written in turn. Each file must be valid UTF-8 and must
        // still hold the label with its U+FFFD.
        for (const char* out : {"out.pointry", "out.kml", "out.geojson"}) {
            SCOPED_TRACE(out);
            const wxString target = dir.Path(out);
            ScopedLogRecorder log;
            list.SaveData(target, "header");
            EXPECT_TRUE(log.Errors().empty());
            const std::string written = ReadFileBytes(target);
            EXPECT_TRUE(TextDecoding::IsWellFormedUTF8(written.data(), written.size()));
            // The label is the first record after its last colon: for M:1,2,-:A, U+FFFD, B it is
            // those three characters.
            const std::string label = c.records[0].substr(c.records[0].rfind(':') + 1);
            EXPECT_NE(written.find(label), std::string::npos) << written;
        }
    }
}

// A GeoJSON file must be UTF-8 throughout, so the JSON parser refuses a
// string that holds no character: one message with the parser's words.
TEST(ReaderInput, GeoJSONStringThatIsNoCharacterIsRefused)
{
    TempDir dir;
    const wxString path = dir.Path("a.geojson");
    ASSERT_TRUE(WriteFileBytes(path, R"({"type":"Feature","properties":{"name":"A\uD800B"},)"
                                     R"("geometry":{"type":"Point","coordinates":[2,1]}})"));
    Pointry list;
    list.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "old", *wxRED));
    ScopedLogRecorder log;
    // Called in append mode; the refused file must leave the old point in place.
    EXPECT_FALSE(list.Load(path, true));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(
        log.Errors()[0].StartsWith("Invalid JSON file.\n" + path + "\nParse error at line 1"))
        << log.Errors()[0];
    EXPECT_EQ(Records(list), Strings{"M:1,2,-:old"});
}

// One message per failed read: the reader's own first line, the path on the
// next, then the reason (the parser's words and where).
TEST(ReaderInput, FailedReadIsOneMessageNamingTheFile)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        std::string head;   // first line
        std::string reason; // after the path
    };
    // The second wpt lacks lon, which is the fault the GPX case reports.
    const std::string gpxBad = GpxHead + "<wpt lat=\"1\" lon=\"2\"/><wpt lat=\"3\"/></gpx>";
    // The coordinates hold only spaces and a comma, which the KML reader reports as empty
    // coordinates.
    const std::string kmlBad = KmlHead + "<Placemark><Point><coordinates> , </coordinates></Point>"
                                         "</Placemark></Document></kml>";
    // Every reader gives the same reason for an empty file, each under its own head.
    const std::string empty = "The file is empty.";
    // The expected char # values come from the bytes, through OffsetOf or GpxHead's length, so
    // they follow any change to the heads.
    const Case cases[] = {
        {"own text, empty", "a.pointry", "", "Error Reading from File:", empty},
        {"city list, empty", "majorcities.txt", "", "Error Reading from File:", empty},
        {"AMG, empty", "a.amg", "", "Error Reading from File:", empty},
        {"GPX, empty", "a.gpx", "", "Error loading GPX file:", empty},
        {"KML, empty", "a.kml", "", "Error loading KML file:", empty},
        {"OSM, empty", "a.osm", "", "Error loading OSM file:", empty},
        {"GeoJSON, empty", "a.geojson", "", "Invalid JSON file.", empty},
        {"own text, position out of range", "a.pointry", "1,2\n-91,0\n", "Invalid file format.",
         "\nLatitude or Longitude value out of range.\n-91,0\nline 2: latitude -91 is out of "
         "range (-90 to 90)\nTerminating file load."},
        {"AMG, bad datum", "a.amg", "D95\n", "Invalid Datum Command.",
         "\nD95\nValid values 66, 84 or 94 only.\nTerminating file load."},
        {"GPX, point without lon", "a.gpx", gpxBad, "Error in GPX file:",
         "Invalid GPX Point element. at char #: " + std::to_string(OffsetOf(gpxBad, "wpt", 1, 0)) +
             "\nline 1: longitude is missing"},
        {"GPX, not well formed", "a.gpx", GpxHead + "<wpt>", "Error loading GPX file:",
         "Result: Start-end tags mismatch\nAt char #: " + std::to_string(GpxHead.size() + 4) +
             "\nline 1"},
        {"KML, bad coordinates", "a.kml", kmlBad, "Error in KML file:",
         "Empty KML coordinates at char # " +
             std::to_string(OffsetOf(kmlBad, "coordinates", 0, 0)) +
             ".\nline 1: the list holds commas but no number"},
        {"OSM, no node", "a.osm", OsmHead + "</osm>",
         "Error in OSM file:", "Found no valid OSM node elements.\nthe file holds no node element"},
        {"GeoJSON, parse error", "a.geojson", "{\"type\" \"Point\"}", "Invalid JSON file.",
         "Parse error at line 1, column 15: syntax error while parsing object separator - "
         "unexpected string literal; expected ':'"},
        {"GeoJSON, no type", "a.geojson", "{}",
         "Invalid GeoJSON file: GeoJSON object missing \"type\" member.", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path(c.file);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        Pointry list;
        list.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "old", *wxRED));
        ScopedLogRecorder log;
        EXPECT_FALSE(list.Load(path, true));
        // The head, the path and then the reason, each on its own line. The comparison is made in
        // UTF-8, so non-ASCII text compares byte for byte.
        wxString expected = wxString::FromUTF8(c.head) + "\n" + path;
        if (!c.reason.empty())
            expected += "\n" + wxString::FromUTF8(c.reason);
        // Exactly one error and no warning is the form every failed read must take.
        EXPECT_EQ(Utf8(log.Errors()), Strings{expected.utf8_string()});
        EXPECT_TRUE(log.Warnings().empty());
    }
}

// The text readers decode a file in blocks: a character whose bytes or code
// units lie across the end of a block is read whole.
// A file that holds no point the reader's rules take is a failed load that
// says what the file holds, in the one message of a failed load; the list as
// it was (an append) or empty (a replace). Files with one point of the same
// kinds load.
TEST(ReaderInput, AFileWithNoPointSaysWhatItHolds)
{
    const std::string osm = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">";
    // Three unnamed nodes: one carries only an address tag and two carry no tags, so none of them
    // becomes a point.
    const std::string unnamed = "<node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"addr:street\" "
                                "v=\"Main\"/></node><node id=\"2\" lat=\"1\" lon=\"3\"/>"
                                "<node id=\"3\" lat=\"1\" lon=\"4\"/>";
    const std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">";
    const std::string kml = "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">";
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        const char* holds; // null: the file loads
    };
    // Each refused shape sits near one that loads, marked by a null holds: a named node, a way
    // through nodes the file holds, or a single point line.
    const Case cases[] = {
        {"OSM, unnamed nodes", "a.osm", osm + unnamed + "</osm>",
         "none of its 3 nodes has a name: only named nodes become points"},
        {"OSM, one unnamed node", "a.osm", osm + "<node id=\"1\" lat=\"1\" lon=\"2\"/></osm>",
         "its one node has no name: only named nodes become points"},
        {"OSM, unnamed nodes and ways naming nodes it does not hold", "a.osm",
         osm + unnamed + "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"77\"/></way>"
                         "<way id=\"10\"><nd ref=\"78\"/></way></osm>",
         "none of its 3 nodes has a name: only named nodes become points, and none of its 2 ways "
         "names two of them"},
        {"OSM, a named node", "a.osm",
         osm + unnamed + "<node id=\"4\" lat=\"1\" lon=\"5\"><tag k=\"name\" v=\"A\"/></node></osm>",
         nullptr},
        {"OSM, a way through unnamed nodes", "a.osm",
         osm + unnamed + "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"2\"/></way></osm>", nullptr},
        {"OSM, an augmented diff", "a.osm",
         "<?xml version=\"1.0\"?>\n<osm version=\"0.6\" generator=\"Overpass API\"><note>x</note>"
         "<action type=\"create\"><node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"A\"/>"
         "</node></action><action type=\"modify\"><old><node id=\"2\" lat=\"1\" lon=\"2\"/></old>"
         "<new><node id=\"2\" lat=\"1\" lon=\"3\"/></new></action></osm>",
         "the nodes stand inside action elements of an augmented diff, which is not read"},
        {"GPX, only metadata", "a.gpx", gpx + "<metadata><name>x</name></metadata></gpx>",
         "it holds no wpt, rte or trk element"},
        {"GPX, an empty track and route", "a.gpx",
         gpx + "<trk><trkseg/></trk><rte><name>r</name></rte></gpx>",
         "its 1 trk element holds no trkpt and its 1 rte element holds no rtept"},
        {"GPX, two empty tracks", "a.gpx", gpx + "<trk/><trk/></gpx>",
         "its 2 trk elements hold no trkpt"},
        {"KML, an empty document", "a.kml", kml + "<Document><name>d</name></Document></kml>",
         "it holds no Placemark"},
        {"KML, placemarks without coordinates", "a.kml",
         kml + "<Document><Placemark><name>a</name></Placemark><Folder><Placemark><Point/>"
               "</Placemark></Folder></Document></kml>",
         "none of its 2 Placemarks holds coordinates"},
        {"KML, a network link", "a.kml",
         kml + "<NetworkLink><Link><href>http://example.com/a.kml</href></Link></NetworkLink></kml>",
         "it holds no Placemark, only 1 NetworkLink to other files, which are not read"},
        {"GeoJSON, an empty collection", "a.geojson",
         "{\"type\":\"FeatureCollection\",\"features\":[]}", "its FeatureCollection holds no features"},
        {"GeoJSON, features without geometry", "a.geojson",
         "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":null,"
         "\"properties\":{}},{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\","
         "\"coordinates\":[]},\"properties\":{}}]}",
         "none of its 2 features has coordinates: their geometries are null or empty"},
        {"GeoJSON, a feature without geometry", "a.geojson",
         "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{}}",
         "its Feature has no coordinates: its geometry is null or empty"},
        {"GeoJSON, an empty geometry", "a.geojson", "{\"type\":\"MultiPoint\",\"coordinates\":[]}",
         "its MultiPoint has no coordinates"},
        {"own text, comments and blank lines", "a.txt", "// a list\n\n// of nothing\n",
         "none of its 3 lines is a point: it holds only comments, commands and blank lines"},
        {"own text, one comment without a line end", "a.txt", "// nothing",
         "its one line is no point: a comment, a command or blank"},
        {"own text, a point", "a.txt", "// a list\n1,2\n", nullptr},
    };
    for (const Case& c : cases) {
        // Each file is loaded both appending and replacing. A refused replace leaves the list and
        // its file name empty, while a refused append keeps both.
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (append ? ", appended" : ", replacing"));
            TempDir dir;
            const wxString path = dir.Path(c.file);
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
            Pointry list;
            list.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "old", *wxRED));
            list.fileName = "/work/old.pointry";
            ScopedLogRecorder log;
            const bool ok = list.Load(path, append);
            if (!c.holds) {
                EXPECT_TRUE(ok);
                EXPECT_TRUE(log.Errors().empty());
                continue;
            }
            EXPECT_FALSE(ok);
            // The common head, then the path, then the reader's account of what it found.
            const wxString expected = "Found no points to load in the file:\n" + path + "\n" + c.holds;
            EXPECT_EQ(Utf8(log.Errors()), Strings{expected.utf8_string()});
            EXPECT_EQ(Records(list), append ? Strings{"M:1,2,-:old"} : Strings{});
            EXPECT_EQ(list.fileName, append ? "/work/old.pointry" : "");
        }
    }
}

TEST(ReaderInput, CharacterAcrossTheEndOfABlockIsWhole)
{
    // Each case places the character so that it starts before offset 65536 and ends after it.
    constexpr size_t Block = 65536;
    struct Case
    {
        const char* what;
        std::string character; // as UTF-8
        size_t before;         // its offset from the end of the first block
        bool utf16;
    };
    const Case cases[] = {
        {"two UTF-8 bytes", "\xC3\xA9", 1, false},
        {"four UTF-8 bytes", "\xF0\x9F\x97\xBA", 1, false},
        {"four UTF-8 bytes, three before", "\xF0\x9F\x97\xBA", 3, false},
        {"UTF-16 surrogate pair", "\xF0\x9F\x97\xBA", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        if (c.utf16) {
            // The blocks begin after the byte order mark.
            const size_t unitsBefore = (Block - c.before) / 2;
            // 2 + (unitsBefore - 8) + 6 units place the pair at unit unitsBefore. For before = 2
            // that is unit 32767, byte 65534 after the mark, so the high unit ends the first block
            // and the low unit opens the second.
            std::u16string text = u"//" + std::u16string(unitsBefore - 8, u'x') + u"\n1,2,\"";
            text += u"\xD83D\xDDFA";
            text += u"\"\n";
            bytes = Utf16(text);
            // The pair's bytes in little-endian order. Finding them at this offset confirms the
            // layout before the load.
            ASSERT_EQ(bytes.find("\x3D\xD8\xFA\xDD"), 2 + Block - c.before);
        } else {
            const std::string head = "\n1,2,\"";
            // The padding leaves out the two slashes and the head, so the character starts at
            // Block - before. With before = 1, a two-byte character sits at 65535, one byte in
            // each block.
            bytes = "//" + std::string(Block - c.before - head.size() - 2, 'x') + head +
                    c.character + "\"\n";
            // Checks the placement before the load, so a wrong layout fails here and not as a
            // wrong label.
            ASSERT_EQ(bytes.find(c.character), Block - c.before);
        }
        TempDir dir;
        const wxString path = dir.Path("long.pointry");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        Pointry list;
        EXPECT_TRUE(list.Load(path, false));
        // The label must come out whole, with no U+FFFD from a split sequence.
        EXPECT_EQ(Records(list), (Strings{"M:1,2,-:" + c.character, "B"}));
    }
}

namespace {
// Latin-1 and UTF-8 forms of the labels.
const std::string Zurich8 = "Z\xC3\xBCrich", Cafe8 = "Caf\xC3\xA9";
const std::string Zurich1 = "Z\xFCrich", Cafe1 = "Caf\xE9";
// A short binary input taken as a whole file. The readers must refuse it as not a text file.
const std::string Gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x33\xD4\x31\xD2\x01\x00", 16);
} // namespace

// A text reader takes only text: a NUL or the head of a compressed file
// refuses the file with one message (the list as it was), a UTF-8 list with
// one stray byte is UTF-8 with one U+FFFD, and a Latin-1 list is code page 1252.
TEST(ReaderInput, TextReadersReadTextOnlyAndDecideItsEncoding)
{
    struct Reader
    {
        const char* name;
        const char* file;
        // Builds one input line from a label in this reader's syntax; the lambdas capture nothing,
        // so they convert to this function pointer.
        std::string (*line)(const std::string& label);
        std::string record; // a record of line, before its label
    };
    // The same cases run through three syntaxes: comma-separated, space-separated with CRLF line
    // ends, and AMG grid lines.
    const Reader readers[] = {
        {"own text", "a.pointry", [](const std::string& label) { return "1,2," + label + "\n"; },
         "M:1,2,-:"},
        {"city list", "majorcities.txt",
         [](const std::string& label) { return "1 2 " + label + "\r\n"; }, "M:1,2,-:"},
        {"AMG", "a.amg",
         [](const std::string& label) { return "56 334368.6336 6250948.3454 " + label + "\n"; },
         "M:-33.8688000008,151.209299999,-:"},
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> labels; // one line each; none: the file is bytes
        std::string bytes;
        const char* reason;            // of the refusal; nullptr: the file reads
        std::vector<std::string> read; // the labels read
    };
    // The 70000-character lines push the deciding accents past the first 65536-byte block, so the
    // encoding must be decided from the whole file and not from its first block alone.
    const Case cases[] = {
        {"NUL in a label",
         {std::string("A\0B", 3), "two"},
         "",
         "The file holds a NUL byte at line 1: it is damaged or is no text file.",
         {}},
        {"NUL on the third line",
         {"one", "two", std::string("\0", 1)},
         "",
         "The file holds a NUL byte at line 3: it is damaged or is no text file.",
         {}},
        {"compressed file", {}, Gzip, "The file is not a text file.", {}},
        {"UTF-8 with a Latin-1 byte appended",
         {Zurich8, Cafe8, "x\xE9"},
         "",
         nullptr,
         {Zurich8, Cafe8, "x" + FFFD}},
        {"UTF-8 with its last byte cut off",
         {Zurich8, "Caf\xC3"},
         "",
         nullptr,
         {Zurich8, "Caf" + FFFD}},
        {"Latin-1 list", {Zurich1, Cafe1}, "", nullptr, {Zurich8, Cafe8}},
        // An upper-case accent before a curly quote is a well-formed UTF-8
        // pair; the accents after it are not, and they decide.
        {"code page 1252 list with one accidental UTF-8 pair",
         {"\"CAF\xC9\x94\"", "\"Caf\xE9 cr\xE8me\"", "\"M\xFCnchen\""},
         "",
         nullptr,
         {"CAF\xC3\x89\xE2\x80\x9D", "Caf\xC3\xA9 cr\xC3\xA8me", "M\xC3\xBCnchen"}},
        {"the accidental pair in the first block, the accents after it",
         {"CAF\xC9\x94", std::string(70000, 'x'), "Caf\xE9 cr\xE8me"},
         "",
         nullptr,
         {"CAF\xC3\x89\xE2\x80\x9D", std::string(70000, 'x'), "Caf\xC3\xA9 cr\xC3\xA8me"}},
    };
    for (const Reader& reader : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.what);
            std::string bytes = c.bytes;
            for (const std::string& label : c.labels)
                bytes += reader.line(label);
            // The last line cut off has no line end.
            if (std::string(c.what).find("cut off") != std::string::npos)
                bytes.erase(bytes.find_last_not_of("\r\n") + 1);
            Pointry list;
            list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", *wxRED));
            // The list already holds one point, and every expected result, refused or not, begins
            // with it.
            const Loaded loaded =
                LoadFileText(list, bytes, reader.file, true, false, &Pointry::Load);
            if (c.reason) {
                EXPECT_FALSE(loaded.ok);
                // A refusal reports the common head, the path the helper wrote to, and the reason,
                // with the old point kept.
                EXPECT_EQ(loaded.errors, Strings{"Error Reading from File:\n" +
                                                 loaded.path.utf8_string() + "\n" + c.reason});
                EXPECT_EQ(loaded.records, Strings{"M:50,60,-:old"});
                continue;
            }
            EXPECT_TRUE(loaded.ok);
            EXPECT_TRUE(loaded.errors.empty());
            Strings expected{"M:50,60,-:old"};
            for (const std::string& label : c.read)
                expected.push_back(reader.record + label);
            expected.push_back("B");
            EXPECT_EQ(loaded.records, expected);
        }
    }
}

// The sync settings file is decoded by the same rule.
TEST(ReaderInput, SyncSettingsReadTextOnlyAndDecideItsEncoding)
{
    // The settings' second line, the same in every case; only the image file name on the first
    // line varies.
    const std::string line2 = "2,3.600000e-01,-3.600000e-01,0.000000e+00,0.000000e+00,1000,500\n";
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;    // nullptr: the file reads
        std::string imageFile; // as UTF-8
    };
    // The last case puts 70000 spaces after the settings, so the accents that mark code page 1252
    // come a block later. The image name read earlier must still be decoded by the whole file's
    // verdict.
    const Case cases[] = {
        {"NUL after the settings", "world.png\n" + line2 + std::string("\0", 1),
         "The file holds a NUL byte at line 3: it is damaged or is no text file.", ""},
        {"compressed file", Gzip, "The file is not a text file.", ""},
        {"UTF-8 with a stray byte", Cafe8 + "\xE9.png\n" + line2, nullptr, Cafe8 + FFFD + ".png"},
        {"Latin-1", Zurich1 + ".png\n" + line2, nullptr, Zurich8 + ".png"},
        {"code page 1252 with one accidental UTF-8 pair",
         "CAF\xC9\x94 M\xFCnchen caf\xE9.png\n" + line2, nullptr,
         "CAF\xC3\x89\xE2\x80\x9D M\xC3\xBCnchen caf\xC3\xA9.png"},
        {"the accents that judge it a block after the settings",
         "CAF\xC9\x94.png\n" + line2 + std::string(70000, ' ') + "\nM\xFCnchen caf\xE9\n",
         nullptr, "CAF\xC3\x89\xE2\x80\x9D.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("map.syncora");
        // Written as raw bytes, so the settings loader sees exactly these and nothing else.
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        SyncoraSettings settings;
        ScopedLogRecorder log;
        const bool loaded = settings.LoadFile(path);
        if (c.reason) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(Utf8(log.Errors()),
                      Strings{"Error Reading from File:\n" + path.utf8_string() + "\n" + c.reason});
            continue;
        }
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(log.Errors().empty());
        // imageFile is compared as UTF-8 bytes, so any wrong decoding shows up as different bytes.
        EXPECT_EQ(settings.imageFile.utf8_string(), c.imageFile);
    }
}
