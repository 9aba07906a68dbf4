// Every reader, through Load: a position off the globe or a coordinate that
// is not a number is a bad point with the reader's own error, and a load that
// fails (also after good points) gives the list back as it was, with its name.
#include "LargePageMemory.h"
#include "OutOfMemory.h"
#include "PointryRecords.h"

#include <malloc.h>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// One message a failed read: %p is the file's path.
const char* const RangeError =
    "Invalid file format.\n%p\n\nLatitude or Longitude value out of range.\n%l\n%w\nTerminating "
    "file load.";
const char* const AMGError =
    "Invalid file format.\n%p\n\nAMG coordinates invalid.\n%w\nTerminating "
    "file load.";

// A text reader's error with what is wrong and where in place of %w.
const char* TextError(const char* error, const char* words)
{
    static std::vector<std::string> kept;
    std::string text = error;
    text.replace(text.find("%w"), 2, words);
    kept.push_back(text);
    return kept.back().c_str();
}
const char* const GPXError = "Error in GPX file:\n%p\nInvalid GPX Point element. at char #: %o";
const char* const KMLError =
    "Error in KML file:\n%p\nInvalid KML coordinates format from char # %o.";
const char* const OSMError = "Error in OSM file:\n%p\nInvalid OSM node elements. at char #: %o";
const char* const GeoJSONError = "Invalid GeoJSON file: invalid Point coordinates format.\n%p";

std::string Gpx(const std::string& body) { return "<gpx version=\"1.1\">" + body + "</gpx>"; }
std::string Wpt(const char* lat, const char* lon)
{
    return std::string("<wpt lat=\"") + lat + "\" lon=\"" + lon + "\"/>";
}
std::string Kml(const std::string& body) { return "<kml><Document>" + body + "</Document></kml>"; }
std::string Placemark(const char* coordinates)
{
    return std::string("<Placemark><Point><coordinates>") + coordinates +
           "</coordinates></Point></Placemark>";
}
std::string Osm(const std::string& body) { return "<osm version=\"0.6\">" + body + "</osm>"; }
std::string Node(const char* id, const char* lat, const char* lon)
{
    return std::string("<node id=\"") + id + "\" lat=\"" + lat + "\" lon=\"" + lon +
           "\"><tag k=\"name\" v=\"n" + id + "\"/></node>";
}
std::string MultiPoint(const std::string& positions)
{
    return "{\"type\":\"MultiPoint\",\"coordinates\":[" + positions + "]}";
}
} // namespace

TEST(ReaderRollback, BadPointsAreRefusedAndFailedLoadsTakeBackWhatTheyAdded)
{
    struct Case
    {
        const char* what;
        const char* file; // its extension chooses the reader
        std::string text;
        const char* error;  // the reader's error for the bad point: %o its offset, %l its line
        const char* needle; // the bad element in the text (for %o), or the line (for %l)
        const char* words = nullptr; // what is wrong, after the line the point stands on
    };
    const Case cases[] = {
        // Own text: words are free text at 0,0 there; out of range is a bad point.
        {"own text, latitude 95", "a.pointry", "95,10\n",
         TextError(RangeError, "line 1: latitude 95 is out of range (-90 to 90)"), "95,10"},
        {"own text, bad third line", "a.txt", "1,2\n3,4\n5,400\n6,7\n",
         TextError(RangeError, "line 3: longitude 400 is out of range (-360 to 360)"), "5,400"},
        {"AMG, zone that is text", "a.amg", "Nan 334000 6250000\n",
         TextError(AMGError, "line 1: zone \"Nan\" is not a number"), nullptr},
        {"AMG, bad third line", "a.amg",
         "56 334368.6 6250948.3\n56 334400 6251000\n61 334400 6251000\n",
         TextError(AMGError, "line 3: zone 61 is out of range (1 to 60)"), nullptr},
        {"GPX, latitude NaN", "a.gpx", Gpx(Wpt("NaN", "10")), GPXError, "<wpt",
         "line 1: latitude \"NaN\" is not a number"},
        {"GPX, bad third point", "a.gpx",
         Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"3\" lon=\"4\"/>"
             "<trkpt lat=\"95\" lon=\"6\"/></trkseg></trk>"),
         GPXError, "<trkpt lat=\"95\"", "line 1: latitude 95 is out of range (-90 to 90)"},
        {"KML, coordinate x,y", "a.kml", Kml(Placemark("x,y")), KMLError, "<coordinates",
         "line 1: longitude \"x\" is not a number"},
        {"KML, bad third point", "a.kml",
         Kml(Placemark("2,1") + Placemark("4,3") + Placemark("6,95")), KMLError,
         "<coordinates>6,95", "line 1: latitude 95 is out of range (-90 to 90)"},
        {"OSM, latitude NaN", "a.osm", Osm(Node("1", "NaN", "2")), OSMError, "<node",
         "line 1: latitude \"NaN\" is not a number"},
        {"OSM, bad third node", "a.osm",
         Osm(Node("1", "1", "2") + Node("2", "3", "4") + Node("3", "95", "6")), OSMError,
         "<node id=\"3\"", "line 1: latitude 95 is out of range (-90 to 90)"},
        {"GeoJSON, latitude 95", "a.geojson", MultiPoint("[10,95]"), GeoJSONError, nullptr,
         "line 1: latitude 95 is out of range (-90 to 90)"},
        {"GeoJSON, bad third position", "a.json", MultiPoint("[2,1],[4,3],[400,5]"), GeoJSONError,
         nullptr, "line 1: longitude 400 is out of range (-360 to 360)"},
    };
    for (const Case& c : cases) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (append ? ", appended" : ", replacing"));
            Pointry list;
            list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", *wxRED));
            list.fileName = "/work/old.pointry";
            const Loaded r = LoadFileText(list, c.text, c.file, append, false, &Pointry::Load);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.records, append ? Strings{"M:50,60,-:old"} : Strings{});
            EXPECT_EQ(list.fileName, append ? wxString("/work/old.pointry") : wxString());
            std::string error = c.error;
            for (size_t at = error.find('%'); at != std::string::npos; at = error.find('%', at)) {
                const char what = error[at + 1];
                const std::string by = what == 'p'   ? r.path.utf8_string()
                                       : what == 'o' ? std::to_string(OffsetOf(c.text, c.needle))
                                                     : std::string(c.needle);
                error.replace(at, 2, by);
                at += by.size();
            }
            if (c.words)
                error += std::string("\n") + c.words;
            EXPECT_EQ(r.errors, Strings{error}) << "one message: the bad point's own error";
        }
    }
}

// The edges of the globe are positions every reader takes.
TEST(ReaderRollback, EdgesOfTheGlobeAreRead)
{
    struct Case
    {
        const char* file;
        std::string text;
        Strings records;
    };
    const Case cases[] = {
        {"a.pointry", "-90,-360\n90,360\n", {"M:-90,-360,-", "M:90,360,-", "B"}},
        {"a.gpx",
         Gpx(Wpt("-90", "-360") + Wpt(" 90 ", "360")),
         {"M:-90,-360,-", "B", "M:90,360,-", "B"}},
        {"a.kml",
         Kml(Placemark("-360,-90") + Placemark("360,90,5")),
         {"M:-90,-360,-", "B", "M:90,360,-", "B"}},
        {"a.osm",
         Osm(Node("1", "-90", "-360") + Node("2", "90", "360")),
         {"M:-90,-360,-:n1", "B", "M:90,360,-:n2", "B"}},
        {"a.geojson", MultiPoint("[-360,-90],[360,90]"), {"M:-90,-360,-", "B", "M:90,360,-", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Pointry list;
        const Loaded r = LoadFileText(list, c.text, c.file, false, false, &Pointry::Load);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(r.records, c.records);
    }
}

// The own text and AMG readers say what is wrong with a bad point and on
// which line (an AMG record on several lines: its first line).
TEST(ReaderRollback, TextReadersSayWhatIsWrongWithAPointAndWhere)
{
    struct Case
    {
        const char* file;
        std::string text;
        const char* words;
    };
    const Case cases[] = {
        {"a.pointry", "1,2\n//c\n\n-91,400\n",
         "line 4: latitude -91 is out of range (-90 to 90); longitude 400 is out of range (-360 "
         "to 360)"},
        {"a.pointry", "1e400,2\n", "line 1: latitude 1e400 is out of range (-90 to 90)"},
        {"a.amg", "56 334368.6 6250948.3\n0 334400 6251000\n",
         "line 2: zone 0 is out of range (1 to 60)"},
        {"a.amg", "61 -5 x\n",
         "line 1: zone 61 is out of range (1 to 60); easting -5 is out of range (0 or more)"},
        {"a.amg", "D66\n56\n334400\n-6251000\nlabel\n56\nabc 6251000\n\n",
         "line 2: northing -6251000 is out of range (0 or more)"},
        {"a.amg", "56\n334400 6251000\nlabel\n56 1e300 1e300\n",
         "line 4: zone 56, easting 1e300 and northing 1e300 give no position on the globe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pointry list;
        const Loaded r = LoadFileText(list, c.text, c.file, false, false, &Pointry::Load);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find(std::string("\n") + c.words + "\nTerminating file load."),
                  std::string::npos)
            << r.errors[0];
    }
}

namespace {
// The address space the process uses now.
// A label of this many characters takes four bytes each as a wxString.
constexpr size_t LongLabel = 8u << 20;
// A label to save: its UTF-8 is larger than any free block the heap may keep
// from the tests run before in the same process (the allocator serves up to
// 32 MB from the heap and keeps up to twice that free at its top).
constexpr size_t LongerLabel = 96u << 20;
constexpr size_t LittleMore = 16u << 20;
} // namespace

// A load or save that runs out of memory fails as any other: one message,
// the list as it was, the old file whole. Run in a child process whose
// address space is limited to a little more than it holds; the command is
// run as the program and pointry-convert run theirs.
TEST(ReaderRollback, OutOfMemoryFailsLikeAnyFailedLoadOrSave)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#else
    TempDir dir;
    const wxString big = dir.Path("big.pointry");
    ASSERT_TRUE(WriteFileBytes(big, "1,2,\"" + std::string(LongLabel, 'x') + "\"\n3,4\n"));
    const wxString target = dir.Path("kept.pointry");
    ASSERT_TRUE(WriteFileBytes(target, "5,6,\"old\"\n"));
    const auto child = [&](bool save) {
        Pointry list;
        list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", *wxRED));
        list.fileName = "/work/old.pointry";
        if (save)
            list.push_back(
                MapPoint(1, 2, NoAltitude, MapPointType::Marked, wxString(LongerLabel, 'y'), *wxRED));
        const Strings before = Records(list);
        wxString error;
        bool ok = true;
        {
            ScopedLogRecorder log;
            // The writer streams: the label as UTF-8 is the most it holds at once.
            malloc_trim(0);
            LimitMemory(save ? LittleMore / 8 : LittleMore);
            ok = psFileCommon::RunFileCommand(
                [&] { return save ? list.SaveData(target, "") : list.Load(big, true); });
            LimitMemory(0);
            const std::vector<wxString> errors = log.Errors();
            error = errors.size() == 1 ? errors[0] : wxString::Format("%zu errors", errors.size());
        }
        const wxString expected = wxString(save ? "Not enough memory to save the file:\n"
                                                : "Not enough memory to load the file:\n") +
                                  (save ? target : big);
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
        if (ok || error != expected)
            _exit(1);
        if (Records(list) != before || list.fileName != "/work/old.pointry")
            _exit(2);
        if (ReadFileBytes(target) != "5,6,\"old\"\n")
            _exit(3);
        _exit(0);
    };
    EXPECT_EXIT(child(false), ::testing::ExitedWithCode(0), "Not enough memory to load");
    EXPECT_EXIT(child(true), ::testing::ExitedWithCode(0), "Not enough memory to save");
#endif
}

namespace {
// The XML parser's memory fails from the n-th piece asked for on while it
// lives (the file's bytes are the first, the tree's pages follow).
class ScopedFailingXMLMemory
{
public:
    explicit ScopedFailingXMLMemory(int failFrom)
        : allocate(pugi::get_memory_allocation_function()),
          deallocate(pugi::get_memory_deallocation_function())
    {
        State& state = Current();
        state.real = allocate;
        state.asked = 0;
        state.failFrom = failFrom;
        pugi::set_memory_management_functions(Allocate, deallocate);
    }
    ~ScopedFailingXMLMemory() { pugi::set_memory_management_functions(allocate, deallocate); }
    ScopedFailingXMLMemory(const ScopedFailingXMLMemory&) = delete;
    ScopedFailingXMLMemory& operator=(const ScopedFailingXMLMemory&) = delete;
    static int Asked() { return Current().asked; }

private:
    struct State
    {
        pugi::allocation_function real = nullptr;
        int asked = 0;
        int failFrom = 0;
    };
    static State& Current()
    {
        static State state;
        return state;
    }
    static void* Allocate(size_t size)
    {
        State& state = Current();
        return ++state.asked >= state.failFrom ? nullptr : state.real(size);
    }
    pugi::allocation_function allocate;
    pugi::deallocation_function deallocate;
};
} // namespace

// A GPX, KML or OSM file whose bytes or tree find no memory fails with the
// one out-of-memory message, as every load that runs out of memory does, not
// with a parse error pointing at a file that is fine; the list as it was.
TEST(ReaderRollback, XMLParserOutOfMemoryGivesTheOneMessage)
{
    LargePageMemory::InstallForXML(); // the readers' own functions, wrapped below
    // Enough elements for the tree to need several of the parser's pages.
    std::string wpts, placemarks, nodes;
    for (int i = 0; i < 3000; ++i) {
        wpts += Wpt("1.5", "2.5");
        placemarks += Placemark("2.5,1.5");
        nodes += Node(std::to_string(i + 1).c_str(), "1.5", "2.5");
    }
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case files[] = {{"a.gpx", Gpx(wpts)}, {"a.kml", Kml(placemarks)}, {"a.osm", Osm(nodes)}};
    for (const Case& file : files) {
        // The file's bytes, the tree's first page, a page well into the tree.
        for (int failFrom : {1, 2, 12}) {
            SCOPED_TRACE(std::string(file.name) + " failing from piece " +
                         std::to_string(failFrom));
            TempDir dir;
            const wxString path = dir.Path(file.name);
            ASSERT_TRUE(WriteFileBytes(path, file.text));
            Pointry list;
            list.push_back(MapPoint(50, 60, NoAltitude, MapPointType::Marked, "old", *wxRED));
            list.fileName = "/work/old.pointry";
            const Strings before = Records(list);
            ScopedLogRecorder log;
            bool ok = true;
            int asked = 0;
            {
                ScopedFailingXMLMemory failing(failFrom);
                ok = psFileCommon::RunFileCommand([&] { return list.Load(path, true); });
                asked = ScopedFailingXMLMemory::Asked();
            }
            ASSERT_GE(asked, failFrom) << "the load asked for fewer pieces";
            EXPECT_FALSE(ok);
            EXPECT_EQ(Utf8(log.Errors()),
                      Strings{("Not enough memory to load the file:\n" + path).utf8_string()});
            EXPECT_EQ(Records(list), before);
            EXPECT_EQ(list.fileName, "/work/old.pointry");
        }
    }
}
