// Every reader, through Load: a position off the globe or a coordinate that
// is not a number is a bad point with the reader's own error, and a load that
// fails (also after good points) gives the list back as it was, with its name.
#include "PointryRecords.h"

#include <string>

namespace {
// One message a failed read: %p is the file's path.
const char* const RangeError =
    "Invalid file format.\n%p\n\nLatitude or Longitude value out of range.\n%l\nTerminating "
    "file load.";
const char* const AMGError = "Invalid file format.\n%p\n\nAMG coordinates invalid.\nTerminating "
                             "file load.";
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
        {"own text, latitude 95", "a.pointry", "95,10\n", RangeError, "95,10"},
        {"own text, bad third line", "a.txt", "1,2\n3,4\n5,400\n6,7\n", RangeError, "5,400"},
        {"AMG, zone that is text", "a.amg", "Nan 334000 6250000\n", AMGError, nullptr},
        {"AMG, bad third line", "a.amg",
         "56 334368.6 6250948.3\n56 334400 6251000\n61 334400 6251000\n", AMGError, nullptr},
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
