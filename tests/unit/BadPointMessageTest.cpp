// A bad point is told in words (the value and what is wrong with it) and by
// the line of the file it stands on, after the reader's own first line.
#include "Pointry.h"
#include "PointryRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Replaced(std::string text, const std::string& what, const std::string& by)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// The errors of a GeoJSON file of this text, which must fail to load; the
// file's path in them is %p.
Strings RefusedGeoJSON(const std::string& text)
{
    TempDir dir;
    const wxString path = dir.Path("a.geojson");
    EXPECT_TRUE(WriteFileBytes(path, text));
    Pointry list;
    ScopedLogRecorder log;
    EXPECT_FALSE(list.Load(path, false));
    Strings errors;
    for (const std::string& error : Utf8(log.Errors()))
        errors.push_back(Replaced(error, path.utf8_string(), "%p"));
    return errors;
}
} // namespace

TEST(BadPointMessage, SaysWhatIsWrongAndOnWhichLine)
{
    // Each file holds a good point and then, on line 3, the bad one: LAT and
    // LON stand for its coordinates. %o is the reader's offset of the element
    // at marker (its n-th occurrence).
    struct Format
    {
        const char* name;
        const char* file;
        std::string text;
        std::string firstLine;
        const char* marker;
        int n;
        const char* before; // words before the reason
    };
    const Format formats[] = {
        {"GPX", "a.gpx",
         "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"/>\n"
         "<wpt lat=\"LAT\" lon=\"LON\"/></gpx>\n",
         "Error in GPX file:\n%p\nInvalid GPX Point element. at char #: %o", "<wpt", 1, ""},
        {"OSM", "a.osm",
         "<?xml version=\"1.0\"?>\n<osm><node id=\"1\" lat=\"1\" lon=\"2\"/>\n"
         "<node id=\"2\" lat=\"LAT\" lon=\"LON\"/></osm>\n",
         "Error in OSM file:\n%p\nInvalid OSM node elements. at char #: %o", "<node", 1, ""},
        {"KML coordinates", "a.kml",
         "<?xml version=\"1.0\"?>\n<kml><Placemark><LineString>\n"
         "<coordinates>2,1 LON,LAT</coordinates></LineString></Placemark></kml>\n",
         "Error in KML file:\n%p\nInvalid KML coordinates format from char # %o.", "<coordinates",
         0, "position 2 of the list: "},
        {"KML track", "a.kml",
         "<?xml version=\"1.0\"?>\n<kml><Placemark><gx:Track><when>a</when><when>b</when>\n"
         "<gx:coord>2 1 0</gx:coord><gx:coord>LON LAT 0</gx:coord></gx:Track></Placemark>"
         "</kml>\n",
         "Error in KML file:\n%p\nInvalid KML coordinates format from char # %o.", "<gx:coord",
         1, ""},
        {"GeoJSON", "a.geojson",
         "{\"type\": \"MultiPoint\", \"coordinates\": [[2, 1],\n\n[LON, LAT]]}\n",
         "Invalid GeoJSON file: invalid Point coordinates format.\n%p", nullptr, 0, ""},
    };
    struct Value
    {
        const char* lat;
        const char* lon;
        const char* jsonLat; // in GeoJSON
        const char* words;
    };
    const Value values[] = {
        {"95", "2", "95", "latitude 95 is out of range (-90 to 90)"},
        {"-90.5", "2", "-90.5", "latitude -90.5 is out of range (-90 to 90)"},
        {"abc", "2", "\"abc\"", "latitude \"abc\" is not a number"},
        {"NaN", "2", "\"NaN\"", "latitude \"NaN\" is not a number"},
        {"1", "400.5", "1", "longitude 400.5 is out of range (-360 to 360)"},
    };
    for (const Format& f : formats) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(f.name) + " " + v.lat + " " + v.lon);
            const bool json = f.marker == nullptr;
            const std::string text =
                Replaced(Replaced(f.text, "LAT", json ? v.jsonLat : v.lat), "LON", v.lon);
            TempDir dir;
            const wxString path = dir.Path(f.file);
            ASSERT_TRUE(WriteFileBytes(path, text));
            Pointry list;
            ScopedLogRecorder log;
            EXPECT_FALSE(list.Load(path, false));
            std::string expected = Replaced(f.firstLine, "%p", path.utf8_string());
            if (f.marker)
                expected = Replaced(expected, "%o", std::to_string(OffsetOf(text, f.marker, f.n)));
            expected += std::string("\nline 3: ") + f.before + v.words;
            EXPECT_EQ(Utf8(log.Errors()), Strings{expected});
        }
    }
}

// The line of a GeoJSON position is found however deep it stands.
TEST(BadPointMessage, GeoJSONLineOfANestedPosition)
{
    const std::string text = "{\"type\": \"FeatureCollection\", \"features\": [\n"
                             " {\"type\": \"Feature\", \"properties\": {\"c\": [[1, 95]]},\n"
                             "  \"geometry\": {\"type\": \"Point\", \"coordinates\": [1, 2]}},\n"
                             " {\"type\": \"Feature\", \"geometry\": {\"type\": "
                             "\"GeometryCollection\", \"geometries\": [\n"
                             "  {\"type\": \"Point\", \"coordinates\": [3, 4]},\n"
                             "  {\"type\": \"LineString\", \"coordinates\": [[5, 6], [7, 8],\n"
                             "   [9, 95], [1, 1]]}]}}]}\n";
    EXPECT_EQ(RefusedGeoJSON(text),
              Strings{"Invalid GeoJSON file: invalid Point coordinates format.\n%p\n"
                      "line 7, feature index 1: latitude 95 is out of range (-90 to 90)"});
}

// A structural error names the line and the feature too, and a feature that
// is not an object says so.
TEST(BadPointMessage, GeoJSONStructuralErrorsSayWhere)
{
    struct Case
    {
        const char* what;
        const char* third; // the third feature, on lines 4 and 5
        const char* error;
    };
    const Case cases[] = {
        {"a multi-polygon one level too shallow",
         " {\"type\": \"Feature\", \"geometry\": {\"type\": \"MultiPolygon\",\n"
         "  \"coordinates\": [[[1]]]}}",
         "Invalid GeoJSON file: invalid LineString coordinates format.\n%p\n"
         "line 5, feature index 2: 1 stands where a position belongs"},
        {"a feature that is null", " \n null",
         "Invalid GeoJSON file: a feature is not a JSON object.\n%p\n"
         "line 5, feature index 2: the value is null"},
        {"a feature without geometry", " {\"type\": \"Feature\",\n  \"properties\": {}}",
         "Invalid GeoJSON file: Feature object missing \"geometry\" member.\n%p\n"
         "line 4, feature index 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            std::string("{\"type\": \"FeatureCollection\", \"features\": [\n"
                        " {\"type\": \"Feature\", \"geometry\": null},\n"
                        " {\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", "
                        "\"coordinates\": [1, 2]}},\n") +
            c.third + "]}\n";
        EXPECT_EQ(RefusedGeoJSON(text), Strings{c.error});
    }
}
