/*
 * Checks how a Pointry point list reads and writes GeoJSON. Reader tests write JSON text into a
 * temporary file, load it with LoadGeoJSON while a log recorder captures messages, then compare
 * one short record string per MapPoint and the recorded errors with the expected ones. Writer
 * tests fill a list, save it, parse the written bytes with nlohmann's ordered_json, and inspect
 * member order, coordinates, colours and labels. Further tests compare the streamed file byte for
 * byte with the tree from BuildGeoJSONDocument, or open the output with ogr2ogr or python3 when
 * those tools are installed.
 */
#include "CWorld.h"
#include "Pointry.h"
#include "TestSupport.h"
#include "pwxJSON.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/dir.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
using nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// Formats a number for record strings. The classic locale keeps the decimal point a dot even when
// the global locale is changed, as in NumbersIgnoreTheLocale. Precision 12 means twelve
// significant digits, so -37.8136 prints as "-37.8136" and 0.1 + 0.2 prints as "0.3", without
// binary noise.
std::string Num(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(12);
    out << v;
    return out.str();
}

// Gives lower-case rrggbbaa, so opaque red is "ff0000ff". The 16-byte buffer holds the eight
// digits and the terminator. The reader tests compare colours in this form, while the writer
// itself emits upper-case "#RRGGBB".
std::string Hex(const wxColour& c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", c.Red(), c.Green(), c.Blue(), c.Alpha());
    return text;
}

// "B" for a break, else type:lat,lon[,alt][:label], colour when asked.
std::string Describe(const MapPoint& p, bool colour)
{
    // Breaks only separate pieces, so their coordinates are not compared.
    if (p.type == MapPointType::Break)
        return "B";
    // Latitude comes first here, although GeoJSON positions are [lon, lat], so the position [1,2]
    // reads as "M:2,1". The point's type value picks one letter of "VMBC": V for a vertex, M for a
    // marked point.
    std::string s = std::string(1, "VMBC"[p.type]) + ":" + Num(p.lat) + "," + Num(p.lon);
    // The altitude is added only when present, so 2-D and 3-D positions read differently: [3,4,7]
    // gives "V:4,3,7".
    if (p.HasAltitude())
        s += "," + Num(p.alt);
    if (!p.label.empty())
        s += ":" + p.label.utf8_string();
    // Colour is optional so that most tests can ignore it and compare positions and labels only.
    if (colour)
        s += "#" + Hex(p.colour);
    // Any altitude mode other than Absolute is flagged the same way, relative to ground included.
    if (p.altMode != AltitudeMode::Absolute)
        s += " rel";
    return s;
}

// Gives one string per point in list order, so comparing two vectors checks order, count and
// breaks at once.
Strings Records(const Pointry& list, bool colour = false)
{
    Strings out;
    for (const MapPoint& p : list)
        out.push_back(Describe(p, colour));
    return out;
}

void WriteFile(const wxString& path, const std::string& text)
{
    // Binary mode writes the bytes exactly as given, with no newline translation. fn_str converts
    // the path to the file system's encoding.
    std::ofstream out(static_cast<const char*>(path.fn_str()), std::ios::binary);
    out << text;
}

std::string ReadFile(const wxString& path)
{
    // Reads the whole file through its stream buffer, so the byte order mark and line ends come
    // back unchanged.
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the text as a .geojson file into the list; errors recorded.
bool LoadText(Pointry& list, const std::string& text, std::vector<wxString>* errors = nullptr,
              bool append = false)
{
    // The temporary folder lives until this function returns, so the file exists for the whole
    // load.
    TempDir dir;
    const wxString path = dir.Path("in.geojson");
    WriteFile(path, text);
    // The recorder is created just before the load, so only this load's messages are captured.
    ScopedLogRecorder log;
    // When append is false, the list's old contents are replaced.
    const bool ok = list.LoadGeoJSON(path, append);
    // The vector is cleared first, so a reused vector holds only this load's errors.
    // WithoutPathLine removes the line that names the temporary path, so the expected messages do
    // not depend on where the folder lies.
    if (errors) {
        errors->clear();
        for (const wxString& error : log.Errors())
            errors->push_back(WithoutPathLine(error, path));
    }
    return ok;
}

// Properties are inserted verbatim, so a test can pass malformed or non-object properties. The
// default "{}" gives an empty object.
std::string Feature(const std::string& geometry, const std::string& properties = "{}")
{
    // The members come out in the order type, properties, geometry.
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry + "}";
}

std::string Collection(const std::vector<std::string>& features)
{
    // With no features the result is an empty FeatureCollection, which loads without error and
    // yields no records.
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i)
        text += (i ? "," : "") + features[i];
    return text + "]}";
}

std::string DataPath(const std::string& name)
{
    // Fixture files sit in a geojson subfolder of the directory named by POINTRY_TEST_DATA_DIR.
    return std::string(POINTRY_TEST_DATA_DIR) + "/geojson/" + name;
}

// Saves the list and parses what was written (which has no byte order mark).
ordered_json SaveAndParse(Pointry& list, const wxString& path, const wxString& header = "")
{
    // The save result is not checked here; the callers inspect what was parsed.
    list.SaveGeoJSON(path, header);
    const std::string text = ReadFile(path);
    // The first byte must be '{'. This fails if the writer emits a byte order mark or leading
    // whitespace. EXPECT lets the parse still run, so the later checks report too.
    EXPECT_EQ(text.substr(0, 1), "{");
    // ordered_json keeps members in file order, so the layout tests can compare key sequences.
    return ordered_json::parse(text);
}

} // namespace

// ------------------------------------------------------------------ reader

TEST(GeoJSONReader, TypeIndex)
{
    // Indices follow the order of the nine GeoJSON type names. Matching is exact and
    // case-sensitive: lower case, a trailing blank or a plural each give -1.
    const std::vector<std::pair<const char*, int>> cases = {{"Point", 0},
                                                            {"MultiPoint", 1},
                                                            {"LineString", 2},
                                                            {"MultiLineString", 3},
                                                            {"Polygon", 4},
                                                            {"MultiPolygon", 5},
                                                            {"GeometryCollection", 6},
                                                            {"Feature", 7},
                                                            {"FeatureCollection", 8},
                                                            {"point", -1},
                                                            {"", -1},
                                                            {"Feature ", -1},
                                                            {"Polygons", -1}};
    for (const auto& [text, index] : cases)
        EXPECT_EQ(GeoJSONTypeIndex(text), index) << text;
}

TEST(GeoJSONReader, StructureAndPositions)
{
    // One load: the input text, the expected return value, the records that remain, and the single
    // message expected.
    struct Case
    {
        const char* name;
        std::string json;
        bool ok;
        Strings records;
        std::string error; // last logged error, empty for none
    };
    // A bare Point geometry that several cases reuse. Its position [1,2] becomes the record
    // "M:2,1".
    const std::string point = R"({"type":"Point","coordinates":[1,2]})";
    // The expectations show the rules. A Point, and each MultiPoint member, becomes one marked
    // record plus a break. Each line or ring becomes vertices closed by one break. Empty positions
    // and empty lines are skipped. Latitude must lie in -90..90 and longitude in -360..360, ends
    // included. A failed load returns false but keeps the records read before the failure.
    const std::vector<Case> cases = {
        {"empty collection", Collection({}), true, {}, ""},
        {"null geometry skipped",
         Collection({R"({"type":"Feature","geometry":null})", Feature(point)}),
         true,
         {"M:2,1", "B"},
         ""},
        {"point with altitude",
         Feature(R"({"type":"Point","coordinates":[151.2,-33.9,25]})"),
         true,
         {"M:-33.9,151.2,25", "B"},
         ""},
        {"extra members ignored",
         Feature(R"({"type":"Point","coordinates":[1,2,"x",4]})"),
         true,
         {"M:2,1", "B"},
         ""},
        {"bounds of the globe",
         Feature(R"({"type":"MultiPoint","coordinates":[[-360,-90],[360,90]]})"),
         true,
         {"M:-90,-360", "B", "M:90,360", "B"},
         ""},
        {"latitude above 90",
         Feature(R"({"type":"Point","coordinates":[10,90.5]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: latitude 90.5 is out of range (-90 to 90)"},
        {"longitude above 360",
         Feature(R"({"type":"Point","coordinates":[360.5,10]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: longitude 360.5 is out of range (-360 to 360)"},
        {"bare geometry root", point, true, {"M:2,1", "B"}, ""},
        {"multipoint",
         Feature(R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})", R"({"name":"A"})"),
         true,
         {"M:2,1:A", "B", "M:4,3", "B"},
         ""},
        {"linestring skips empty position",
         Feature(R"({"type":"LineString","coordinates":[[1,2],[],[3,4,7]]})"),
         true,
         {"V:2,1", "V:4,3,7", "B"},
         ""},
        {"polygon with hole",
         Feature(
             R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]],[[0.2,0.2],[0.4,0.2],[0.2,0.2]]]})"),
         true,
         {"V:0,0", "V:0,1", "V:1,1", "V:0,0", "B", "V:0.2,0.2", "V:0.2,0.4", "V:0.2,0.2", "B"},
         ""},
        {"multipolygon",
         Feature(R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,1]]],[[[2,2],[3,3]]]]})",
                 R"({"name":"P"})"),
         true,
         {"V:0,0:P", "V:1,1", "B", "V:2,2", "V:3,3", "B"},
         ""},
        {"multilinestring",
         Feature(R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[],[[2,2],[3,3]]]})"),
         true,
         {"V:0,0", "V:1,1", "B", "V:2,2", "V:3,3", "B"},
         ""},
        {"collection gives label to every member",
         Feature(
             R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[5,6]},{"type":"LineString","coordinates":[[7,8],[9,10]]}]})",
             R"({"name":"A"})"),
         true,
         {"M:6,5:A", "B", "V:8,7:A", "V:10,9", "B"},
         ""},
        {"empty coordinates add nothing",
         Feature(R"({"type":"LineString","coordinates":[]})"),
         true,
         {},
         ""},
        {"parse error",
         "{\"type\":",
         false,
         {},
         "Invalid JSON file.\nParse error at line 1, column 9: syntax error while parsing value - "
         "unexpected end of input; expected '[', '{', or a literal"},
        {"root not object",
         "[1,2]",
         false,
         {},
         "Invalid GeoJSON file: the top-level value is not a JSON object.\n"
         "line 1: the value is [1,2]"},
        {"root without type",
         R"({"features":[]})",
         false,
         {},
         "Invalid GeoJSON file: GeoJSON object missing \"type\" member.\nline 1"},
        {"root type unknown",
         R"({"type":"Topology"})",
         false,
         {},
         "Invalid GeoJSON file: GeoJSON object has invalid type.\nTopology\nline 1"},
        {"collection without features",
         R"({"type":"FeatureCollection"})",
         false,
         {},
         "Invalid GeoJSON file: FeatureCollection object missing \"features\" member.\nline 1"},
        {"features not array",
         R"({"type":"FeatureCollection","features":{}})",
         false,
         {},
         "Invalid GeoJSON file: \"features\" member is not array.\nline 1: the value is {}"},
        {"lower-case feature type",
         Collection({Feature(point), R"({"type":"feature","geometry":null})"}),
         false,
         {"M:2,1", "B"},
         "Invalid GeoJSON file: Expected a feature object not feature.\nline 1, feature index 1"},
        {"collection element is a geometry",
         Collection({point}),
         false,
         {},
         "Invalid GeoJSON file: Expected a feature object not Point.\nline 1, feature index 0"},
        {"feature element not object",
         Collection({"7"}),
         false,
         {},
         "Invalid GeoJSON file: a feature is not a JSON object.\n"
         "line 1, feature index 0: the value is 7"},
        {"feature without type",
         Collection({R"({"geometry":null})"}),
         false,
         {},
         "Invalid GeoJSON file: GeoJSON object missing \"type\" member.\nline 1, feature index 0"},
        {"feature without geometry",
         Collection({R"({"type":"Feature"})"}),
         false,
         {},
         "Invalid GeoJSON file: Feature object missing \"geometry\" member.\nline 1, feature index 0"},
        {"geometry is a feature",
         Feature(R"({"type":"Feature","geometry":null})"),
         false,
         {},
         "Invalid GeoJSON file: Geometry object has invalid type.\nFeature\nline 1"},
        {"geometry not object",
         Feature("[1,2]"),
         false,
         {},
         "Invalid GeoJSON file: a geometry is not a JSON object.\nline 1: the value is [1,2]"},
        {"collection without geometries",
         Feature(R"({"type":"GeometryCollection"})"),
         false,
         {},
         "Invalid GeoJSON file: GeometryCollection object missing \"geometries\" member.\n"
         "line 1"},
        {"geometries not array",
         Feature(R"({"type":"GeometryCollection","geometries":{}})"),
         false,
         {},
         "Invalid GeoJSON file: \"geometries\" member is not array.\nline 1: the value is {}"},
        {"no coordinates",
         Feature(R"({"type":"Point"})"),
         false,
         {},
         "Invalid GeoJSON file: Geometry object missing \"coordinates\" member.\nline 1"},
        {"coordinates not array",
         Feature(R"({"type":"Point","coordinates":"1,2"})"),
         false,
         {},
         "Invalid GeoJSON file: \"coordinates\" member of Point is not array.\n"
         "line 1: the value is \"1,2\""},
        {"position too short",
         Feature(R"({"type":"Point","coordinates":[151.2]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: the position [151.2] has fewer than two coordinates"},
        {"longitude as string",
         Feature(R"({"type":"Point","coordinates":["151",2]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: longitude \"151\" is not a number"},
        {"latitude below -90",
         Feature(R"({"type":"Point","coordinates":[1,-91]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: latitude -91 is out of range (-90 to 90)"},
        {"multipoint one level too deep",
         Feature(R"({"type":"MultiPoint","coordinates":[[[1,2]]]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: the position [[1,2]] has fewer than two coordinates"},
        {"multipoint member not array",
         Feature(R"({"type":"MultiPoint","coordinates":[[1,2],3]})"),
         false,
         {"M:2,1", "B"},
         "Invalid GeoJSON file: invalid MultiPoint coordinates format.\n"
         "line 1: 3 stands where a position belongs"},
        {"linestring of one position",
         Feature(R"({"type":"LineString","coordinates":[1,2]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid LineString coordinates format.\n"
         "line 1: 1 stands where a position belongs"},
        {"linestring fails part-way, line still ends",
         Feature(R"({"type":"LineString","coordinates":[[1,2],[3,"x"]]})"),
         false,
         {"V:2,1", "B"},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1: latitude \"x\" is not a number"},
        {"polygon ring not array",
         Feature(R"({"type":"Polygon","coordinates":[5]})"),
         false,
         {},
         "Invalid GeoJSON file: invalid MultiLineString coordinates format.\n"
         "line 1: 5 stands where a line (an array of positions) belongs"},
        {"multipolygon member not array",
         Feature(R"({"type":"MultiPolygon","coordinates":[[[[0,0],[1,1]]],"x"]})"),
         false,
         {"V:0,0", "V:1,1", "B"},
         "Invalid GeoJSON file: invalid MultiLineString coordinates format.\n"
         "line 1: \"x\" stands where a polygon (an array of rings) belongs"},
        {"third feature fails, earlier ones stay",
         Collection({Feature(point), Feature(R"({"type":"Point","coordinates":[3,4]})"),
                     Feature(R"({"type":"MultiPoint","coordinates":[[5,6],[7]]})"),
                     Feature(point)}),
         false,
         {"M:2,1", "B", "M:4,3", "B", "M:6,5", "B"},
         "Invalid GeoJSON file: invalid Point coordinates format.\n"
         "line 1, feature index 2: the position [7] has fewer than two coordinates"},
    };
    // Each case gets a fresh list, so records from one case cannot leak into the next.
    for (const Case& c : cases) {
        // The trace adds the case name to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        Pointry list;
        std::vector<wxString> errors;
        // LoadText passes on LoadGeoJSON's own return value.
        EXPECT_EQ(LoadText(list, c.json, &errors), c.ok);
        EXPECT_EQ(Records(list), c.records);
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty());
        } else {
            // ASSERT guards the errors[0] access below; a wrong count ends the whole test.
            ASSERT_EQ(errors.size(), 1u);
            // The expected text is trimmed at its end, since wxString::Trim trims from the right
            // by default. Both sides are compared as UTF-8.
            EXPECT_EQ(errors[0].utf8_string(), wxString::FromUTF8(c.error).Trim().utf8_string());
        }
    }
}

// The parser's words are the reason of the one message, not a second one.
TEST(GeoJSONReader, ParseErrorIsTheReasonOfOneMessage)
{
    // 1e999 is valid JSON syntax but exceeds the range of a double, so the parser refuses it.
    Pointry list;
    std::vector<wxString> errors;
    EXPECT_FALSE(LoadText(list, "{\"type\":\"Point\",\"coordinates\":[1e999,2]}", &errors));
    // Exactly one message is expected. Its second line is the parser's own text, with no separate
    // entry for it.
    EXPECT_EQ(errors, std::vector<wxString>{"Invalid JSON file.\nNumber overflow parsing '1e999'"});
}

TEST(GeoJSONReader, Labels)
{
    struct Case
    {
        // These members are spliced between type and geometry, so a case can add feature-level
        // members as well as properties.
        std::string members; // members of the feature besides type and geometry
        std::string label;
    };
    // The fallback order is name, then title, then description. A member on the feature itself
    // wins over the same one in properties. Empty or null values are skipped. Markup is removed
    // and entities decoded, so "&amp;lt;" ends up as "<". In the first case the text from the
    // slash on is dropped. Numbers become their text, and non-object properties give no label.
    const std::vector<Case> cases = {
        {R"("properties":{"name":"Sydney/north"})", "Sydney"},
        {R"("properties":{"name":"<b>Tom &amp; Jerry</b>"})", "Tom & Jerry"},
        {R"("properties":{"name":"a&amp;lt;b &gt; c&nbsp;d"})", "a<b > c d"},
        {R"("properties":{"name":12})", "12"},
        {R"("properties":{"name":"","title":"T","description":"D"})", "T"},
        {R"("properties":{"description":"D"})", "D"},
        {R"("name":"Own","properties":{"name":"Prop"})", "Own"},
        {R"("title":"","properties":{"title":"Prop"})", "Prop"},
        {R"("properties":{"name":null,"title":"T"})", "T"}, // null counts as absent
        {R"("properties":{"name":null})", ""},
        {R"("properties":{"name":"Gr\u00fcn"})", "Gr\xC3\xBCn"},
        {R"("properties":"name")", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        Pointry list;
        // Each case becomes a Feature whose Point geometry yields a single marked record plus a
        // break.
        ASSERT_TRUE(LoadText(list, R"({"type":"Feature",)" + c.members +
                                       R"(,"geometry":{"type":"Point","coordinates":[1,2]}})"));
        // Checked before front(), which must not be called on an empty list.
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().label.utf8_string(), c.label);
    }
}

TEST(GeoJSONReader, GeometryOwnLabelWinsAndOnlyFirstRecordCarriesIt)
{
    Pointry list;
    // The label is placed on the geometry itself, not in its properties, yet it still wins over
    // the feature's name.
    ASSERT_TRUE(LoadText(
        list, Feature(R"({"type":"LineString","name":"Inner","coordinates":[[1,2],[3,4]]})",
                      R"({"name":"Outer"})")));
    // Only the first vertex of the line carries the label; the later ones stay unlabelled.
    EXPECT_EQ(Records(list), (Strings{"V:2,1:Inner", "V:4,3", "B"}));
}

TEST(GeoJSONReader, Colours)
{
    struct Case
    {
        std::string json;
        // Only the first record's colour is checked, in the form Hex gives.
        std::string colour; // rrggbbaa of the first record
    };
    const std::string pt = R"({"type":"Point","coordinates":[1,2]})";
    // The cases show the rules. A stroke is preferred, then color. "#RRGGBB" gets alpha ff and
    // "#RRGGBBAA" keeps its own alpha. rgb() and names with blanks are accepted. With no usable
    // member, the list's default colour applies.
    const std::vector<Case> cases = {
        {Feature(pt, R"({"stroke":"#FF0000"})"), "ff0000ff"},
        {Feature(pt, R"({"stroke":"#00ff0080"})"), "00ff0080"},
        {Feature(pt, R"({"stroke":"","color":"blue"})"), "0000ffff"},
        {Feature(pt, R"j({"stroke":"rgb(1,2,3)"})j"), "010203ff"},
        {Feature(pt, R"({"color":"Dark Green"})"), "006400ff"},
        {Feature(pt, "{}"), "ffffffff"},
        // A stroke that is no colour: color is not consulted, the default applies.
        {Feature(pt, R"({"stroke":"nonsense","color":"blue"})"), "ffffffff"},
        // A null stroke counts as absent.
        {Feature(pt, R"({"stroke":null,"color":"blue"})"), "0000ffff"},
        // A geometry inside a feature: its own colour, else the feature's.
        {Feature(R"({"type":"Point","properties":{"stroke":"#102030"},"coordinates":[1,2]})",
                 R"({"stroke":"#FF0000"})"),
         "102030ff"},
        {Feature(R"({"type":"GeometryCollection","geometries":[)" + pt + "]}",
                 R"({"stroke":"#FF0000"})"),
         "ff0000ff"},
        // A bare geometry without colour takes the list's default colour.
        {pt, "ffffffff"},
    };
    // Each input loads into a new list whose default colour has not been changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Pointry list;
        ASSERT_TRUE(LoadText(list, c.json));
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(Hex(list.front().colour), c.colour);
    }
    Pointry list;
    // A non-white default shows that the colour of a bare geometry comes from defaultColour rather
    // than a fixed white.
    list.defaultColour = wxColour(1, 2, 3);
    ASSERT_TRUE(LoadText(list, pt));
    EXPECT_EQ(Hex(list.front().colour), "010203ff");
}

TEST(GeoJSONReader, Nesting)
{
    // Wraps one Point in the given number of GeometryCollections; zero levels leaves the bare
    // point.
    auto nested = [](int levels) {
        std::string text = R"({"type":"Point","coordinates":[1,2]})";
        for (int i = 0; i < levels; ++i)
            text = R"({"type":"GeometryCollection","geometries":[)" + text + "]}";
        return text;
    };
    struct Case
    {
        int levels;
        bool ok;
    };
    // 64 levels are accepted and 65 are refused. 400 shows that much deeper input gets the same
    // single message.
    for (const Case& c : {Case{64, true}, Case{65, false}, Case{400, false}}) {
        SCOPED_TRACE(c.levels);
        Pointry list;
        std::vector<wxString> errors;
        EXPECT_EQ(LoadText(list, nested(c.levels), &errors), c.ok);
        if (c.ok) {
            EXPECT_EQ(Records(list), (Strings{"M:2,1", "B"}));
        } else {
            // Nothing is kept on failure: the only point sits below the refused level.
            EXPECT_TRUE(list.empty());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "Invalid GeoJSON file: GeometryCollection objects nested more "
                                 "than 64 levels deep.\nline 1");
        }
    }
    // Deep arrays anywhere (here a label) are refused before they are read.
    std::string deep(200000, '[');
    // 200000 opening brackets followed by as many closing ones form valid JSON, nested far beyond
    // the limit of 1000.
    deep += std::string(200000, ']');
    Pointry list;
    std::vector<wxString> errors;
    // The deep array is the value of the name property of an otherwise valid feature, so only the
    // depth limit can fail.
    EXPECT_FALSE(LoadText(
        list, Feature(R"({"type":"Point","coordinates":[1,2]})", R"({"name":)" + deep + "}"),
        &errors));
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(errors.size(), 1u);
    // Unlike the other structural messages, this one has no "line" part.
    EXPECT_EQ(errors[0], "Invalid GeoJSON file: values nested more than 1000 levels deep.");
}

TEST(GeoJSONReader, AppendReplaceAndFileName)
{
    TempDir dir;
    const wxString path = dir.Path("a.geojson");
    WriteFile(path, Feature(R"({"type":"Point","coordinates":[1,2]})"));
    Pointry list;
    list.push_back(MapPoint(5, 6, NoAltitude, MapPointType::Vertex, "", *wxRED));
    // Red is set so the test can see that a load puts currentColour back to the default.
    list.currentColour = *wxRED;
    // Append mode keeps the existing vertex in front of what the file adds.
    EXPECT_TRUE(list.LoadGeoJSON(path, true));
    EXPECT_EQ(Records(list), (Strings{"V:5,6", "M:2,1", "B"}));
    // After a load, currentColour equals defaultColour again, not the red set before.
    EXPECT_EQ(list.currentColour, list.defaultColour);
    // fileName records the path that was loaded.
    EXPECT_EQ(list.fileName, path);

    // Replace mode drops the earlier vertex, leaving only the file's point and break.
    EXPECT_TRUE(list.LoadGeoJSON(path, false));
    EXPECT_EQ(Records(list), (Strings{"M:2,1", "B"}));

    // A failed replace load keeps what it read, and the file name.
    const wxString bad = dir.Path("bad.json");
    // The second element, 1, is not an object, so the load fails at feature index 1 after the
    // first feature has been read.
    WriteFile(bad, Collection({Feature(R"({"type":"Point","coordinates":[3,4]})"), "1"}));
    {
        // Captures the expected error of the failing load.
        ScopedLogRecorder log;
        EXPECT_FALSE(list.LoadGeoJSON(bad, false));
    }
    // The replace cleared the list before reading, so only the first feature's point remains.
    EXPECT_EQ(Records(list), (Strings{"M:4,3", "B"}));
    // The file name is updated even though the load failed.
    EXPECT_EQ(list.fileName, bad);

    // Through the extension dispatch.
    EXPECT_TRUE(list.Load(path, false));
    // Load picks the GeoJSON reader from the .geojson extension.
    EXPECT_EQ(Records(list), (Strings{"M:2,1", "B"}));

    ScopedLogRecorder log;
    // A missing file fails the load, and because this is a replace load the list ends up empty.
    EXPECT_FALSE(list.LoadGeoJSON(dir.Path("missing.geojson"), false));
    EXPECT_TRUE(list.empty());
}

TEST(GeoJSONReader, ReadsGdalFixture)
{
    Pointry list;
    ScopedLogRecorder log;
    // ASSERT stops the test if the fixture cannot be read, since the record comparison would mean
    // nothing.
    ASSERT_TRUE(list.LoadGeoJSON(DataPath("gdal_geometries.geojson"), false));
    // A well-formed fixture must load without a single logged error.
    EXPECT_TRUE(log.Errors().empty());
    // The expected records show that a label sits only on the first record of each geometry.
    // Colours follow each feature, alpha included, as with "0000ff80". Entities are decoded, so a
    // label reads "Lake & Isle". Altitudes appear only where the fixture gives them.
    const Strings expected = {"M:-33.9,151.2:Sydney#ff0000ff",
                              "B",
                              "M:-37.8136,144.9631,31.5:Melbourne#ffffffff",
                              "B",
                              "M:2,1:Pair#0000ffff",
                              "B",
                              "M:4,3#0000ffff",
                              "B",
                              "V:-34,150:Road#00ff00ff",
                              "V:-34.5,150.5#00ff00ff",
                              "V:-34.25,151#00ff00ff",
                              "B",
                              "V:-35,149,600#ffffffff",
                              "V:-35.1,149.1,610#ffffffff",
                              "B",
                              "V:10,10:Rivers#112233ff",
                              "V:11,11#112233ff",
                              "B",
                              "V:12,12#112233ff",
                              "V:13,13#112233ff",
                              "V:14,14#112233ff",
                              "B",
                              "V:-30,140:Lake & Isle#ffffffff",
                              "V:-30,141#ffffffff",
                              "V:-31,141#ffffffff",
                              "V:-31,140#ffffffff",
                              "V:-30,140#ffffffff",
                              "B",
                              "V:-30.2,140.2#ffffffff",
                              "V:-30.2,140.4#ffffffff",
                              "V:-30.4,140.4#ffffffff",
                              "V:-30.2,140.2#ffffffff",
                              "B",
                              "V:20,20:Islands#0000ff80",
                              "V:20,21#0000ff80",
                              "V:21,21#0000ff80",
                              "V:20,20#0000ff80",
                              "B",
                              "V:22,22#0000ff80",
                              "V:22,23#0000ff80",
                              "V:23,23#0000ff80",
                              "V:22,22#0000ff80",
                              "B",
                              "M:6,5:Mixed#123456ff",
                              "B",
                              "V:8,7:Mixed#123456ff",
                              "V:10,9#123456ff",
                              "B"};
    EXPECT_EQ(Records(list, true), expected);
}

TEST(GeoJSONReader, ReadsGdalNullProperties)
{
    Pointry list;
    ASSERT_TRUE(list.LoadGeoJSON(DataPath("gdal_nulls.geojson"), false));
    // Null properties count as absent: a point gets no label, and a line with no colour gets
    // white.
    const Strings expected = {"M:20,10#00ff00ff",
                              "B",
                              "V:0,0:Edge#ffffffff",
                              "V:1,1#ffffffff",
                              "B",
                              "V:1,1,5#800080ff",
                              "V:1,2,6#800080ff",
                              "V:2,2,7#800080ff",
                              "V:1,1,5#800080ff",
                              "B"};
    EXPECT_EQ(Records(list, true), expected);
}

// ------------------------------------------------------------------ writer

namespace {
// Defaults give an opaque white, unlabelled vertex with no altitude and absolute altitude mode.
// Callers override only what a case needs.
void AddVertex(Pointry& list, double lat, double lon, const wxColour& colour = *wxWHITE,
               const wxString& label = "", double alt = NoAltitude,
               int mode = AltitudeMode::Absolute, int type = MapPointType::Vertex)
{
    list.push_back(MapPoint(lat, lon, alt, type, label, colour, mode));
}

// Summarises the features as "Type(#stroke)" separated by blanks. get<std::string> throws when a
// stroke is missing or not a string, so every feature must carry one.
std::string Types(const ordered_json& root)
{
    std::string out;
    for (const auto& f : root["features"])
        out += (out.empty() ? "" : " ") + f["geometry"]["type"].get<std::string>() + "(" +
               f["properties"]["stroke"].get<std::string>() + ")";
    return out;
}
} // namespace

TEST(GeoJSONWriter, DocumentLayoutAndDensifiedLine)
{
    TempDir dir;
    Pointry list;
    // Two vertices 10 degrees apart on the equator form one line, which the writer densifies.
    AddVertex(list, 0, 0);
    AddVertex(list, 0, 10);
    // Two header lines, each starting with "//".
    const ordered_json root =
        SaveAndParse(list, dir.Path("out.geojson"), "//GIS map data\n//second line");
    Strings members;
    for (const auto& item : root.items())
        members.push_back(item.key());
    // The header member comes first, ahead of type and features.
    EXPECT_EQ(members, (Strings{"//", "type", "features"}));
    // Each header line loses its leading "//", and the lines are joined by a newline.
    EXPECT_EQ(root["//"], "GIS map data\nsecond line");
    EXPECT_EQ(root["type"], "FeatureCollection");
    ASSERT_EQ(root["features"].size(), 1u);
    const ordered_json& feature = root["features"][0];
    members.clear();
    for (const auto& item : feature.items())
        members.push_back(item.key());
    // Each line feature carries style as a second copy of its properties.
    EXPECT_EQ(members, (Strings{"type", "geometry", "properties", "style"}));
    EXPECT_EQ(feature["properties"], feature["style"]);
    // An opaque colour is written in upper case as "#RRGGBB" with no alpha, under both color and
    // stroke.
    EXPECT_EQ(feature["properties"].dump(), R"({"color":"#FFFFFF","stroke":"#FFFFFF"})");
    const ordered_json& line = feature["geometry"]["coordinates"];
    ASSERT_EQ(line.size(), 1u);
    // The 10-degree span gives ten segments of one degree each: the start plus ten appended
    // positions makes 11.
    ASSERT_EQ(line[0].size(), 11u);
    // Positions are [lon, lat], and whole numbers are written with ".0", as in "[10.0,0.0]" for
    // the end at longitude 10.
    EXPECT_EQ(line[0][0].dump(), "[0.0,0.0]");
    EXPECT_EQ(line[0][10].dump(), "[10.0,0.0]");
    // Added positions of a line without altitudes stay two-dimensional.
    for (const auto& position : line[0])
        EXPECT_EQ(position.size(), 2u);
    // The indentation of three blanks.
    EXPECT_NE(ReadFile(dir.Path("out.geojson")).find("\n   \"type\": \"FeatureCollection\""),
              std::string::npos);
}

TEST(GeoJSONWriter, DensifiedPositionsMatchGeodSolve)
{
    std::ifstream in(std::string(POINTRY_TEST_DATA_DIR) +
                     "/../reference/geojson_densify_reference.txt");
    // ASSERT stops the test when the reference file is absent; otherwise the row count check would
    // be the only failure.
    ASSERT_TRUE(in.good());
    // The classic locale makes the stream read "." as the decimal point whatever the global locale
    // is.
    in.imbue(std::locale::classic());
    struct Row
    {
        double lat1, lon1, lat2, lon2;
        int n, i;
        double lat, lon;
    };
    std::vector<Row> rows;
    Row r;
    // Rows are read until any field fails to parse, so a short or malformed last row is dropped.
    while (in >> r.lat1 >> r.lon1 >> r.lat2 >> r.lon2 >> r.n >> r.i >> r.lat >> r.lon)
        rows.push_back(r);
    // The table must hold exactly 49 rows, which guards against a truncated file.
    ASSERT_EQ(rows.size(), 49u);
    size_t checked = 0;
    // Each segment has n - 1 rows, one for each added position i = 1..n-1, with no row for its end
    // point. So the next segment starts n - 1 rows later.
    for (size_t start = 0; start < rows.size(); start += rows[start].n - 1) {
        const Row& first = rows[start];
        Pointry list;
        ordered_json piece = ordered_json::array();
        ordered_json position;
        // The start position goes in first, so piece[i] lines up with the row whose i equals i.
        piece.push_back(list.AddJSONPosition(
            position, MapPoint(first.lat1, first.lon1, NoAltitude, 0, "", *wxWHITE)));
        list.AddJSONGreatCircle(piece,
                                MapPoint(first.lat1, first.lon1, NoAltitude, 0, "", *wxWHITE),
                                MapPoint(first.lat2, first.lon2, NoAltitude, 0, "", *wxWHITE));
        // A segment with n as its count appends n positions, the end point included.
        ASSERT_EQ(piece.size(), size_t(first.n) + 1);
        for (int i = 1; i < first.n; ++i) {
            // Row start + i - 1 describes the i-th added position of this segment.
            const Row& row = rows[start + i - 1];
            SCOPED_TRACE(std::to_string(row.lat1) + " " + std::to_string(row.i));
            double lon = piece[i][0].get<double>();
            // Longitudes may differ by a whole turn, for example 179.5 against -180.5. Shifting by
            // 360 whenever the gap exceeds 180 compares the same meridian.
            if (lon - row.lon > 180)
                lon -= 360;
            if (row.lon - lon > 180)
                lon += 360;
            // within 0.1 m
            EXPECT_NEAR(piece[i][1].get<double>(), row.lat, 1e-6);
            EXPECT_NEAR(lon, row.lon, 1e-6);
            ++checked;
        }
        // The end point is copied exactly, not recomputed, so equality rather than a tolerance is
        // expected.
        EXPECT_EQ(piece.back()[0].get<double>(), first.lon2);
        EXPECT_EQ(piece.back()[1].get<double>(), first.lat2);
    }
    // Every row of the table was compared exactly once.
    EXPECT_EQ(checked, rows.size());
}

TEST(GeoJSONWriter, AddedPositionsInterpolateAltitude)
{
    struct Case
    {
        double alt1, alt2;
        std::vector<double> middle; // altitudes of the added positions, empty: none
    };
    // From (0,0) to (4,0) four positions are appended: three added ones and the end. Altitude is
    // interpolated linearly in the position's index: 1000 + 1000 × 1/4 gives 1250, then 1500 and
    // 1750. When either end lacks an altitude, the added positions stay 2-D.
    const std::vector<Case> cases = {
        {1000, 2000, {1250, 1500, 1750}},
        {1000, 1000, {1000, 1000, 1000}},
        {1000, NoAltitude, {}},
        {NoAltitude, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alt1);
        Pointry list;
        // The piece starts empty, with no start position, so piece[0] is the first added position
        // and piece[3] is the end.
        ordered_json piece = ordered_json::array();
        list.AddJSONGreatCircle(piece, MapPoint(0, 0, c.alt1, 0, "", *wxWHITE),
                                MapPoint(4, 0, c.alt2, 0, "", *wxWHITE));
        ASSERT_EQ(piece.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
            if (c.middle.empty()) {
                EXPECT_EQ(piece[i].size(), 2u);
            } else {
                ASSERT_EQ(piece[i].size(), 3u);
                EXPECT_NEAR(piece[i][2].get<double>(), c.middle[i], 1e-9);
            }
        }
        // The end is 3-D exactly when the second point has an altitude, whatever the first one
        // had.
        EXPECT_EQ(piece[3].size(), c.alt2 > NoAltitude ? 3u : 2u);
    }
}

TEST(GeoJSONWriter, SegmentCounts)
{
    struct Case
    {
        double lat1, lon1, lat2, lon2;
        size_t positions; // appended by one segment
    };
    // The counts fit about one appended position per degree of arc, rounded, never fewer than one:
    // 1.4° gives 1, 1.5° gives 2, and 2.5° gives 3. The 20° across the 180th meridian gives 20, so
    // the short way is taken, and even identical points append their end.
    const std::vector<Case> cases = {
        {0, 0, 0.9, 0.9, 1},    {0, 0, 1.4, 0, 1},     {0, 0, 1.5, 0, 2}, {0, 0, 0, 2.5, 3},
        {10, 179, 10, -179, 2}, {0, -170, 0, 170, 20}, {5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        Pointry list;
        ordered_json piece = ordered_json::array();
        list.AddJSONGreatCircle(piece, MapPoint(c.lat1, c.lon1, NoAltitude, 0, "", *wxWHITE),
                                MapPoint(c.lat2, c.lon2, NoAltitude, 0, "", *wxWHITE));
        EXPECT_EQ(piece.size(), c.positions) << c.lat2 << " " << c.lon2;
    }
}

TEST(GeoJSONWriter, GroupsPointsAndPieces)
{
    TempDir dir;
    Pointry list;
    // red line with a marked point inside and a labelled vertex
    AddVertex(list, 0, 0, *wxRED);
    // A marked point inside the red line.
    AddVertex(list, 0.5, 0.5, *wxRED, "Mark", NoAltitude, AltitudeMode::Absolute,
              MapPointType::Marked);
    // A labelled vertex at altitude 50, which stays in the line.
    AddVertex(list, 0, 1, *wxRED, "Named", 50);
    list.AddBreak();
    AddVertex(list, 3, 3, *wxRED); // a single vertex
    list.AddBreak();
    AddVertex(list, 4, 4, *wxBLUE); // blue line
    AddVertex(list, 4, 4.5, *wxBLUE);
    // The colour changes in the middle of this line.
    AddVertex(list, 5, 5, *wxRED); // colour change inside the line
    AddVertex(list, 5, 5.5, *wxRED);
    const ordered_json root = SaveAndParse(list, dir.Path("out.json"));
    // The order is a MultiPoint of lone vertices, then one MultiLineString per colour run in list
    // order, then one Point per marked or labelled point.
    EXPECT_EQ(Types(root), "MultiPoint(#FF0000) MultiLineString(#FF0000) "
                           "MultiLineString(#0000FF) MultiLineString(#FF0000) Point(#FF0000) "
                           "Point(#FF0000)");
    const ordered_json& f = root["features"];
    // The lone vertex at 3,3 forms the MultiPoint.
    EXPECT_EQ(f[0]["geometry"]["coordinates"].dump(), "[[3.0,3.0]]");
    // The marked point is left out of the line, which goes straight from [0,0] to [1,0,50]. That
    // one-degree segment appends only its end.
    EXPECT_EQ(f[1]["geometry"]["coordinates"].dump(), "[[[0.0,0.0],[1.0,0.0,50.0]]]");
    EXPECT_EQ(f[2]["geometry"]["coordinates"].dump(), "[[[4.0,4.0],[4.5,4.0]]]");
    // No segment joins 4,4.5 to 5,5: the colour change splits the line without bridging the gap.
    EXPECT_EQ(f[3]["geometry"]["coordinates"].dump(), "[[[5.0,5.0],[5.5,5.0]]]");
    // A Point feature has no style member, and its properties list color, stroke and then the
    // label three times, as name, title and description.
    EXPECT_EQ(f[4].dump(),
              R"({"type":"Feature","geometry":{"type":"Point","coordinates":[0.5,0.5]},)"
              R"("properties":{"color":"#FF0000","stroke":"#FF0000","name":"Mark",)"
              R"("title":"Mark","description":"Mark"}})");
    // A labelled vertex gets its own Point as well, with its altitude, in addition to its place in
    // the line.
    EXPECT_EQ(f[5]["geometry"]["coordinates"].dump(), "[1.0,0.0,50.0]");
    EXPECT_EQ(f[5]["properties"]["name"], "Named");
    EXPECT_EQ(f[5].find("style"), f[5].end());
}

TEST(GeoJSONWriter, ColourGroupsKeepListOrder)
{
    TempDir dir;
    Pointry list;
    const wxColour translucent(0, 128, 0, 64);
    // Four two-vertex lines, each in its own colour run and closed by a break.
    for (const wxColour& c : {*wxRED, *wxBLUE, *wxRED, translucent}) {
        AddVertex(list, 0, 0, c);
        AddVertex(list, 0, 1, c);
        list.AddBreak();
    }
    const ordered_json root = SaveAndParse(list, dir.Path("out.json"));
    // The second red run stays a separate feature in list order. A colour with alpha below ff is
    // written with eight digits, as in "#00800040".
    EXPECT_EQ(Types(root), "MultiLineString(#FF0000) MultiLineString(#0000FF) "
                           "MultiLineString(#FF0000) MultiLineString(#00800040)");
}

TEST(GeoJSONWriter, CircleIsItsClosedRing)
{
    TempDir dir;
    Pointry list;
    // A circle of radius 10 around (-33.9, 151.2), labelled, at altitude 30.
    list.AddCircle(-33.9, 151.2, 10, *wxGREEN, "Ring", 30, AltitudeMode::Absolute);
    const ordered_json root = SaveAndParse(list, dir.Path("circle.json"));
    EXPECT_EQ(Types(root), "MultiLineString(#00FF00) Point(#00FF00)");
    const ordered_json& lines = root["features"][0]["geometry"]["coordinates"];
    ASSERT_EQ(lines.size(), 1u);
    const ordered_json& ring = lines[0];
    ASSERT_EQ(ring.size(), 361u); // bearings 0 to 360, no centre
    // The ring is closed: its last position repeats the first.
    EXPECT_EQ(ring.front(), ring.back());
    auto it = std::find_if(list.begin(), list.end(),
                           [](const MapPoint& p) { return p.type == MapPointType::Circle; });
    it = std::next(it, 2); // header, centre, first ring point
    // The ring's first position is the list's first ring point, in [lon, lat] order.
    EXPECT_EQ(ring[0][0].get<double>(), it->lon);
    EXPECT_EQ(ring[0][1].get<double>(), it->lat);
    // The circle's altitude is carried on every ring position; the first is checked here.
    EXPECT_EQ(ring[0][2].get<double>(), 30);
    double az = 0, back = 0, km = 0;
    // The geodesic from the centre to the 91st position must be 10 km long at bearing 90, which
    // fits one degree of bearing per step.
    CWorld::InverseGeodesic(-33.9, 151.2, ring[90][1].get<double>(), ring[90][0].get<double>(), az,
                            back, km);
    EXPECT_NEAR(km, 10, 1e-6);
    EXPECT_NEAR(az, 90, 1e-6);
    // The label goes to a separate Point placed at the ring's last position, not at the centre.
    EXPECT_EQ(root["features"][1]["properties"]["name"], "Ring");
    EXPECT_EQ(root["features"][1]["geometry"]["coordinates"], ring.back());
}

TEST(GeoJSONWriter, MessagesAndAltitudeWarning)
{
    const wxString warning =
        "Warning: GeoJSON cannot differentiate altitude above sea level (AMSL) versus altitude "
        "above ground.\nApp assumes GeoJSON values are all AMSL, but data contains some "
        "altitudes reference to ground.\nConsider saving as pointry or kml file instead.";
    TempDir dir;
    {
        Pointry list;
        ScopedLogRecorder log;
        // Saving an empty list logs one error and creates no file.
        list.SaveGeoJSON(dir.Path("empty.json"), "");
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Found no data to save!"});
        EXPECT_FALSE(wxFileExists(dir.Path("empty.json")));
    }
    Pointry list;
    AddVertex(list, 1, 2, *wxWHITE, "", 120, AltitudeMode::RelativeToGround);
    {
        ScopedLogRecorder log;
        // An empty path makes the save do nothing, logging not even an error.
        list.SaveGeoJSON("", "");
        EXPECT_TRUE(log.entries().empty());
    }
    {
        ScopedLogRecorder log;
        // A relative altitude is written unchanged, as 120, and the warning follows.
        const ordered_json root = SaveAndParse(list, dir.Path("rel.json"));
        EXPECT_EQ(root["features"][0]["geometry"]["coordinates"].dump(), "[[2.0,1.0,120.0]]");
        EXPECT_EQ(log.Errors(), std::vector<wxString>{warning});
        // The save sets this flag when a point's altitude mode is not absolute.
        EXPECT_TRUE(list.hasRelativeAlt);
    }
    {
        // A failed save keeps the old file and says only why it failed: the
        // warning is about a file that was written.
        const std::string before = ReadFile(dir.Path("rel.json"));
        // The simulated disk accepts only 10 bytes, so this save fails part way through.
        ScopedSaveFailure failure(10);
        ScopedLogRecorder log;
        list.SaveGeoJSON(dir.Path("rel.json"), "");
        // Only the write error is logged; the altitude warning is not added.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error Writing to File:", dir.Path("rel.json"), FullDiskReason())});
        // The earlier file survives byte for byte.
        EXPECT_EQ(ReadFile(dir.Path("rel.json")), before);
    }
    {
        // Once no point is relative, the next save gives no warning and clears the flag, so the
        // flag is worked out again on every save.
        list.front().altMode = AltitudeMode::Absolute;
        ScopedLogRecorder log;
        list.SaveGeoJSON(dir.Path("abs.json"), "");
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_FALSE(list.hasRelativeAlt);
    }
}

TEST(GeoJSONWriter, ReadsBackThroughOwnReader)
{
    TempDir dir;
    Pointry list;
    AddVertex(list, -33.9, 151.2, *wxRED, "Gr\xC3\xBCn", 25, AltitudeMode::Absolute,
              MapPointType::Marked);
    // The label is replaced with one that holds an ampersand and markup, to test escaping on write
    // and stripping on read.
    list.back().label = wxString::FromUTF8("Gr\xC3\xBCn & <Co>");
    AddVertex(list, 10, 20, *wxBLUE);
    AddVertex(list, 10.5, 20.5, *wxBLUE, "", 100);
    list.AddBreak();
    // SaveData with a .geojson path writes a file that Load then reads back.
    list.SaveData(dir.Path("out.geojson"), "//header");
    Pointry back;
    ASSERT_TRUE(back.Load(dir.Path("out.geojson"), false));
    // Lines come before the marked point, as the writer groups them. Only the vertex that had an
    // altitude keeps one.
    const Strings expected = {"V:10,20#0000ffff", "V:10.5,20.5,100#0000ffff", "B",
                              "M:-33.9,151.2,25:Gr\xC3\xBC"
                              "n & #ff0000ff",
                              "B"};
    // The label's <Co> is markup to the reader and is dropped.
    EXPECT_EQ(Records(back, true), expected);
}

TEST(GeoJSONWriter, ControlCharactersAreDroppedAndReadBack)
{
    // A label is written as every writer writes it: control characters other
    // than tab and line ends dropped, U+FFFE, U+FFFF and a lone surrogate as
    // U+FFFD, so that it reads back as through the other formats; a strict
    // parser (nlohmann's, GDAL's) opens the file.
    wxString label = "A";
    // Adds four control characters, the two noncharacters U+FFFE and U+FFFF, and a lone high
    // surrogate.
    for (wxUint32 u : {0x00u, 0x01u, 0x0Bu, 0x1Fu, 0xFFFEu, 0xFFFFu, 0xD800u})
        label += wxUniChar(u);
    label += "B\tC";
    // The four control characters vanish and the other three become U+FFFD, leaving "A", three
    // replacement characters, then "B", a tab and "C".
    const wxString written = wxString::FromUTF8("A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "B\tC");
    TempDir dir;
    Pointry list;
    AddVertex(list, -33.9, 151.2, *wxRED, label, NoAltitude, AltitudeMode::Absolute,
              MapPointType::Marked);
    list.AddBreak();
    AddVertex(list, -34, 150, *wxRED, label); // a lone labelled vertex
    list.AddBreak();
    const ordered_json root = SaveAndParse(list, dir.Path("out.geojson"));
    const std::string text = ReadFile(dir.Path("out.geojson"));
    // The tab survives as the JSON escape \t, next to the raw UTF-8 replacement characters.
    EXPECT_NE(text.find("\"A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "B\\tC\""), std::string::npos);
    EXPECT_EQ(text.find("\\u00"), std::string::npos);
    // The only raw byte below 0x20 allowed is the newline of the pretty-printed layout.
    for (char c : text)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c);
    // The lone labelled vertex is part of the MultiPoint and also gets its own Point, after the
    // marked point's.
    EXPECT_EQ(Types(root), "MultiPoint(#FF0000) Point(#FF0000) Point(#FF0000)");
    Pointry back;
    ASSERT_TRUE(back.LoadGeoJSON(dir.Path("out.geojson"), false));
    int labelled = 0;
    for (const MapPoint& p : back)
        if (!p.label.empty()) {
            EXPECT_EQ(p.label, written);
            ++labelled;
        }
    // Both labels, the marked point's and the lone vertex's, read back in the cleaned form.
    EXPECT_EQ(labelled, 2);
}

TEST(GeoJSONWriter, GdalReadsTheOutput)
{
    // This test needs the GDAL command-line tool and is skipped without it.
    if (!HaveTool("ogr2ogr"))
        GTEST_SKIP() << "ogr2ogr not installed";
    TempDir dir;
    Pointry list;
    AddVertex(list, -34, 150, *wxRED);
    AddVertex(list, -34.5, 150.5, *wxRED, "", 10);
    list.AddBreak();
    AddVertex(list, 1, 2, *wxRED); // single vertex
    list.AddBreak();
    AddVertex(list, -33.9, 151.2, *wxBLUE, "Sydney", NoAltitude, AltitudeMode::Absolute,
              MapPointType::Marked);
    list.AddBreak();
    const wxString path = dir.Path("out.geojson");
    list.SaveGeoJSON(path, "//made by a test");
    // Converts the file to CSV on standard output with geometry as WKT. Standard error is merged
    // so that GDAL's messages show up when the comparison fails.
    const std::string csv = RunCommand("ogr2ogr -f CSV /vsistdout/ '" + path.utf8_string() +
                                       "' -lco GEOMETRY=AS_WKT 2>&1");
    std::istringstream lines(csv);
    Strings rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // The header row lists the properties in the order the writer emits them.
    const Strings expected = {
        "WKT,color,stroke,name,title,description", "\"MULTIPOINT ((2 1))\",#FF0000,#FF0000,,,",
        // GDAL gives the 2-D end of a mixed line altitude 0.
        "\"MULTILINESTRING Z ((150 -34 0,150.5 -34.5 10))\",#FF0000,#FF0000,,,",
        "\"POINT (151.2 -33.9)\",#0000FF,#0000FF,Sydney,Sydney,Sydney"};
    EXPECT_EQ(rows, expected) << csv;
}

// Strict JSON readers (RFC 8259: no byte order mark) open the file, and the
// program's own reader takes it with or without a mark.
TEST(GeoJSONWriter, StrictJSONReadersOpenTheFile)
{
    TempDir dir;
    Pointry list;
    AddVertex(list, -33.9, 151.2, *wxBLUE, "Z\xC3\xBCrich", NoAltitude, AltitudeMode::Absolute,
              MapPointType::Marked);
    list.AddBreak();
    const wxString path = dir.Path("out.geojson");
    // SaveGeoJSON reports success with true.
    ASSERT_TRUE(list.SaveGeoJSON(path, "//made by a test"));
    const std::string text = ReadFileBytes(path);
    // The file starts with "{" and a newline, with no byte order mark in front.
    EXPECT_EQ(text.substr(0, 2), "{\n");
    // Python's json module reads the file strictly as UTF-8 and prints the label, when python3 is
    // installed.
    if (HaveTool("python3")) {
        int status = -1;
        const std::string out = RunCommand(
            "python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\")); "
            "print(d[\"features\"][0][\"properties\"][\"name\"])' '" +
                path.utf8_string() + "' 2>&1",
            &status);
        // A zero exit status means Python parsed the whole document.
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "Z\xC3\xBCrich\n");
    }
    // The bytes are rewritten once as saved and once with a UTF-8 byte order mark in front; both
    // must load the same record.
    for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text}) {
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        Pointry back;
        ScopedLogRecorder log;
        EXPECT_TRUE(back.Load(path, false));
        EXPECT_EQ(Records(back), (Strings{"M:-33.9,151.2:Z\xC3\xBCrich", "B"}));
    }
}

TEST(GeoJSONWriter, NumbersIgnoreTheLocale)
{
    // The name is copied because the next setlocale call may overwrite the string it returns.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // This locale uses a comma as the decimal separator, so any locale-dependent number formatting
    // would show.
    if (!std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "de_DE locale not installed";
    TempDir dir;
    Pointry list;
    // Parsing happens under the German locale as well, so reading must not depend on it either.
    ASSERT_TRUE(
        LoadText(list, R"({"type":"LineString","coordinates":[[1.5,2.25,3.75],[1.5,2.5]]})"));
    list.SaveGeoJSON(dir.Path("out.json"), "");
    const std::string text = ReadFile(dir.Path("out.json"));
    // The old locale is restored before the checks.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(Records(list), (Strings{"V:2.25,1.5,3.75", "V:2.5,1.5", "B"}));
    // The numbers are written with a dot: 1.5 ends a line in the pretty-printed array and 3.75
    // closes its position.
    EXPECT_NE(text.find("1.5,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("3.75\n"), std::string::npos) << text;
}

// The writer streams the document without building it: its bytes must equal
// the value tree's as the JSON helper writes it, whatever the list holds.
TEST(GeoJSONWriter, StreamedTextEqualsTheValueTree)
{
    // seeThrough has alpha 128, so its colour is written with eight digits.
    const wxColour red(255, 0, 0), blue(0, 0, 255), seeThrough(1, 2, 3, 128);
    struct Case
    {
        const char* what;
        const char* header;
        // Fills the list for one case; the same filled list is written both ways.
        std::function<void(Pointry&)> fill;
    };
    const Case cases[] = {
        {"densified line with a header of two lines", "//GIS map data\n//second line",
         [](Pointry& l) {
             AddVertex(l, 0, 0);
             AddVertex(l, 0, 10);
         }},
        {"header of slashes only", "//",
         [](Pointry& l) { AddVertex(l, 1, 2, *wxWHITE, "", NoAltitude, 0, MapPointType::Marked); }},
        {"labels that need escaping, non-ASCII and empty", "",
         [&](Pointry& l) {
             // Quotes, backslashes, tabs, line ends, DEL, markup and multi-byte UTF-8 up to four
             // bytes, plus an empty label.
             const char* const labels[] = {"quote \" and back\\slash",
                                           "tab\tnew\nline\rcr",
                                           "ctl \x01\x1f del \x7f",
                                           "slash / and <b>&amp;</b>",
                                           "Gr\xC3\xBCn \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x9A\x80",
                                           ""};
             for (const char* label : labels)
                 AddVertex(l, 10, 20, red, wxString::FromUTF8(label), NoAltitude, 0,
                           MapPointType::Marked);
             AddVertex(l, 11, 21, red, wxString::FromUTF8("vertex \xC3\xA9"));
             AddVertex(l, 11.5, 21.5, red);
         }},
        {"altitudes absent, present and relative within lines", "",
         [&](Pointry& l) {
             AddVertex(l, 0, 0, blue, "", 100);
             AddVertex(l, 3, 4, blue, "", 250.5);
             AddVertex(l, 6, 8, blue);
             AddVertex(l, 9, 12, blue, "", -12, AltitudeMode::RelativeToGround);
             l.AddBreak();
             AddVertex(l, -5, -5, blue, "", 0);
         }},
        {"colour groups, singles, marked points inside lines, unset and see-through colours", "",
         [&](Pointry& l) {
             AddVertex(l, 1, 1, red);
             AddVertex(l, 2, 2, red, "", NoAltitude, 0, MapPointType::Marked);
             AddVertex(l, 3, 3, red);
             l.AddBreak();
             AddVertex(l, 4, 4, red);
             l.AddBreak();
             AddVertex(l, 5, 5, blue);
             l.AddBreak();
             AddVertex(l, 6, 6, seeThrough);
             // A default-constructed wxColour tests how an unset colour is written.
             AddVertex(l, 7, 7, wxColour());
             AddVertex(l, 8, 8, wxColour());
             l.AddBreak();
             AddVertex(l, 9, 9, red);
             AddVertex(l, 10, 10, red);
         }},
        {"circles, one cut short at the end", "",
         [&](Pointry& l) {
             AddVertex(l, 50, 8, red);
             l.AddCircle(-33.5, 151.25, 12, blue, "Ring \"one\"", 40,
                         AltitudeMode::RelativeToGround);
             AddVertex(l, 51, 9, red);
             l.AddCircle(10, 20, 3, red, "", NoAltitude, AltitudeMode::Absolute);
             l.AddBreak();
             // A bare circle header with no ring points after it ends the list, cutting the circle
             // short.
             l.push_back(MapPoint(5, 0, NoAltitude, MapPointType::Circle, "", blue));
             l.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Circle, "c", blue));
         }},
        {"only a circle header: no features", "",
         [&](Pointry& l) {
             // A lone circle header yields a document with no features at all.
             l.push_back(MapPoint(5, 0, NoAltitude, MapPointType::Circle, "", red));
         }},
        {"numbers: small, large, negative zero, across the 180th meridian", "",
         [&](Pointry& l) {
             // Negative zero, very small and very large values check that the streamed and tree
             // number forms agree.
             AddVertex(l, 0.00001, -0.0, red, "", 12345678.9);
             AddVertex(l, 1e-300, 179.5, red, "", 1e-5);
             AddVertex(l, -89.999999, -179.25, red, "", 100);
             AddVertex(l, 0.1 + 0.2, 1.0 / 3, red, "", -0.0);
         }},
        {"longitudes beyond 180, folded", "",
         [&](Pointry& l) {
             // A longitude of 350 lies beyond 180, which the writer folds.
             AddVertex(l, 10, 350, red);
             AddVertex(l, 10, 10, red);
             l.AddBreak();
             AddVertex(l, -5, -190.5, blue, "single");
             l.AddBreak();
             AddVertex(l, 6, 360, red, "m", NoAltitude, 0, MapPointType::Marked);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Pointry list;
        c.fill(list);
        {
            // The recorder keeps the relative-altitude warning out of the way of the comparison.
            ScopedLogRecorder log;
            list.SaveGeoJSON(dir.Path("streamed.geojson"), c.header);
        }
        // The flag as the streamed save left it.
        const bool relative = list.hasRelativeAlt;
        const ordered_json tree = list.BuildGeoJSONDocument(c.header);
        // Building the tree must leave the flag as the save set it.
        EXPECT_EQ(list.hasRelativeAlt, relative);
        // The tree is written through the JSON helper without a byte order mark, as the streamed
        // writer writes.
        ASSERT_TRUE(psJSON::SaveJSONToFile(wxFileName(dir.Path("tree.geojson")), tree,
                                           psJSON::ByteOrderMark::Omitted));
        // The two files must match byte for byte, layout and number formatting included.
        EXPECT_EQ(ReadFileBytes(dir.Path("streamed.geojson")),
                  ReadFileBytes(dir.Path("tree.geojson")));
    }
}

// The failures of a streamed save report as the tree's save does, in one
// message (no altitude warning for a file that was not written).
TEST(GeoJSONWriter, StreamedFailuresReportAsTheValueTree)
{
    struct Case
    {
        const char* what;
        const char* file;
        long long failAfter; // bytes the disk takes; negative: all
    };
    // A negative limit lets the disk take every byte, so in the second case the save fails only
    // because its folder is missing.
    const Case cases[] = {
        {"a disk full part way", "out.geojson", 100},
        {"a folder that does not exist", "gone/out.geojson", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path(c.file);
        // The failure is set up before both saves, so the streamed save and the tree save meet the
        // same disk.
        const ScopedSaveFailure failure(c.failAfter);
        Pointry list;
        AddVertex(list, 1, 2, *wxRED, "fine", NoAltitude, 0, MapPointType::Marked);
        // A relative altitude would trigger the warning, so one message also shows that no warning
        // follows a failed save.
        AddVertex(list, 3, 4, *wxRED, "", 15, AltitudeMode::RelativeToGround);
        std::vector<wxString> streamed, tree;
        {
            ScopedLogRecorder log;
            EXPECT_FALSE(list.SaveGeoJSON(path, ""));
            streamed = log.Errors();
        }
        // A failed save leaves no file, whole or partial, at the target path.
        EXPECT_FALSE(wxFileExists(path));
        {
            ScopedLogRecorder log;
            // The tree save runs under the same failure, so its message is the reference.
            EXPECT_FALSE(psJSON::SaveJSONToFile(wxFileName(path), list.BuildGeoJSONDocument("")));
            tree = log.Errors();
        }
        // One message, the same as the value tree's.
        ASSERT_EQ(tree.size(), 1u);
        EXPECT_EQ(streamed, tree);
        wxArrayString left;
        // No file, hidden ones included, is left in the temporary folder, so the failed saves left
        // no temporary or partial files behind. wxDIR_FILES without wxDIR_DIRS counts only the
        // folder's own files.
        EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN),
                  0u);
    }
}
