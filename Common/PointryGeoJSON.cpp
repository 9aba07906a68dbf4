// GeoJSON point lists: the reader (features, collections, every geometry type)
// and the writer (colour groups, geodesic line pieces, point features).
#include "CWorld.h"
#include "ColourPalette.h"
#include "HeldErrors.h"
#include "NumericHelpers.h"
#include "Pointry.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "pwxFileCommon.h"
#include "pwxJSON.h"

#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using nlohmann::ordered_json;

namespace {
// These names are in GeoJSONCode order, and GeoJSONTypeIndex returns a name's position here, so
// this order must match the enum values 0 to 8.
const char* const GeoJSONTypeNames[] = {
    "Point",        "MultiPoint",         "LineString", "MultiLineString",  "Polygon",
    "MultiPolygon", "GeometryCollection", "Feature",    "FeatureCollection"};

// These are the codes GeoJSONTypeIndex returns, plus LineVertex, which marks a position inside a
// LineString so that it becomes a Vertex record rather than a Marked one.
enum GeoJSONCode : int
{
    LineVertex = -1,
    PointCode = 0,
    MultiPointCode = 1,
    LineStringCode = 2,
    MultiLineStringCode = 3,
    PolygonCode = 4,
    MultiPolygonCode = 5,
    GeometryCollectionCode = 6,
    FeatureCode = 7,
    FeatureCollectionCode = 8
};

// Geometry collections are read recursively; deeper nesting than this fails the load.
constexpr int MaxCollectionNesting = 64;
// This is one counter per thread, raised by each live CollectionGuard.
thread_local int collectionNesting = 0;

// The constructor raises the count and notes whether this level exceeds 64; for example, the 65th
// nested collection is too deep. The destructor lowers the count even in that case, so early
// returns keep it balanced.
class CollectionGuard
{
public:
    CollectionGuard() : deep(++collectionNesting > MaxCollectionNesting) {}
    ~CollectionGuard() { --collectionNesting; }
    CollectionGuard(const CollectionGuard&) = delete;
    CollectionGuard& operator=(const CollectionGuard&) = delete;
    bool TooDeep() const { return deep; }

private:
    bool deep;
};

bool IsNumber(const ordered_json& value) { return value.is_number(); }

// A step into the value being read, taken back when it ends.
class JSONPathGuard
{
public:
    // A member step names an object member, while a nullptr member with an index names an array
    // element. The destructor pops the step, so jsonPath always mirrors the reader's current
    // recursion.
    JSONPathGuard(std::vector<JSONPathStep>& path, const char* member, size_t index = 0)
        : path(path)
    {
        path.push_back(JSONPathStep{member, index});
    }
    ~JSONPathGuard() { path.pop_back(); }
    JSONPathGuard(const JSONPathGuard&) = delete;
    JSONPathGuard& operator=(const JSONPathGuard&) = delete;
    // The next array element.
    void Next() { ++path.back().index; }

private:
    std::vector<JSONPathStep>& path;
};

// Parses the file again up to the value at path and gives the offset of its
// first character (its '[' or '{', or the character after a number), or -1.
class JSONValueLocator
{
public:
    // This is a SAX handler for sax_parse; a callback returns false, which stops the parse, when
    // the value at path begins.
    JSONValueLocator(FILE* file, const std::vector<JSONPathStep>& path) : file(file), path(path) {}
    // Stays -1 until the value is reached, and also when the parse fails first.
    long found = -1;

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(ordered_json::number_integer_t) { return Scalar(); }
    bool number_unsigned(ordered_json::number_unsigned_t) { return Scalar(); }
    bool number_float(ordered_json::number_float_t, const ordered_json::string_t&)
    {
        return Scalar();
    }
    bool string(ordered_json::string_t&) { return Scalar(); }
    bool binary(ordered_json::binary_t&) { return Scalar(); }
    bool start_object(std::size_t) { return Open(true); }
    // Remembers the member name in the innermost object, so that the value that follows can be
    // compared with the path.
    bool key(ordered_json::string_t& name)
    {
        levels.back().key = name;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    // Describes one open container: whether it is an object, the index of the next element when it
    // is an array, and the last key seen when it is an object.
    struct Level
    {
        bool object;
        size_t index;
        std::string key;
    };
    // The depth must equal the path length, so only a direct child of the innermost container can
    // match. A member step needs an object with that key, and an index step needs an array at that
    // index. An empty path matches the root value.
    bool AtPath() const
    {
        if (levels.size() != path.size())
            return false;
        for (size_t i = 0; i < path.size(); ++i) {
            const Level& level = levels[i];
            if (path[i].member ? !level.object || level.key != path[i].member
                               : level.object || level.index != path[i].index)
                return false;
        }
        return true;
    }
    // At the start of a value: false (the parse stops) when it is the one.
    bool Start()
    {
        if (!AtPath())
            return true;
        // The stream position less one is taken as the value's offset; JSONLine only counts the
        // newlines before it.
        found = std::ftell(file) - 1;
        return false;
    }
    // A finished value inside an array advances that array's index, so the next element is
    // compared against index + 1; values inside objects advance nothing.
    void After()
    {
        if (!levels.empty() && !levels.back().object)
            ++levels.back().index;
    }
    bool Scalar()
    {
        if (!Start())
            return false;
        After();
        return true;
    }
    // The container is checked before it is entered, so a path that names an object or an array is
    // found at its opening bracket.
    bool Open(bool object)
    {
        if (!Start())
            return false;
        levels.push_back(Level{object, 0, std::string()});
        return true;
    }
    // A closed container counts as one finished element of its parent.
    bool Close()
    {
        levels.pop_back();
        After();
        return true;
    }

    FILE* file;
    const std::vector<JSONPathStep>& path;
    std::vector<Level> levels;
};

// The line (from 1) of the value at path in the file, -1 when unknown.
int JSONLine(FILE* file, const std::vector<JSONPathStep>& path)
{
    // Rewinds the file, and clears the end-of-file flag that earlier reading through the stream
    // may have set.
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    std::clearerr(file);
    JSONValueLocator locator(file, path);
    try {
        // Runs in strict mode with comments not ignored. When the handler stops the parse,
        // sax_parse returns rather than throws; any other parse exception means the line is
        // unknown.
        ordered_json::sax_parse(file, &locator, nlohmann::detail::input_format_t::json, true,
                                false);
    } catch (const std::exception&) {
        return -1;
    }
    if (locator.found < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    int lines = 1;
    char block[1 << 16];
    long left = locator.found;
    while (left > 0) {
        const size_t got = std::fread(block, 1, std::min<long>(left, sizeof block), file);
        if (got == 0)
            break;
        lines += static_cast<int>(std::count(block, block + got, '\n'));
        left -= static_cast<long>(got);
    }
    return lines;
}

// A JSON value as a message shows it: a string's text, any other value's
// compact JSON.
wxString ShownValue(const ordered_json& value)
{
    return wxString::FromUTF8(value.is_string() ? value.get<std::string>() : value.dump());
}

// A value as compact JSON, cut after 40 characters.
wxString Shortened(const ordered_json& value)
{
    // The replace error handler keeps invalid UTF-8 in strings from throwing. Text of 41 or more
    // characters becomes its first 40 followed by "...".
    wxString shown = wxString::FromUTF8(
        value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    if (shown.length() > 40)
        shown = shown.Left(40) + "...";
    return shown;
}

// "the value is null", "the value is 7": what stands where an object or an
// array belongs.
wxString ValueIs(const ordered_json& value)
{
    return "the value is " + Shortened(value);
}

// A member's text for labels and colours; a null member counts as absent.
wxString MemberText(const ordered_json& object, const char* name)
{
    // An explicit null counts as absent, so "name": null gives no label; any other value is left
    // for GetMemberString to decide.
    if (object.is_object()) {
        const auto member = object.find(name);
        if (member != object.end() && member->is_null())
            return wxString();
    }
    return psJSON::GetMemberString(object, name);
}

wxColour ColourFromText(const wxString& text)
{
    wxColour colour;
    // Text that does not parse gives a default wxColour, which fails IsOk; callers test for that.
    if (!colour.Set(text))
        return wxColour();
    return colour;
}

// The text as every writer writes it (psFileCommon::WritableText), as UTF-8.
std::string WritableUTF8(const wxString& text)
{
    std::string utf8;
    psFileCommon::AppendWritableUTF8(utf8, text);
    return utf8;
}

ordered_json& ToJSONString(ordered_json& out, const wxString& text)
{
    out = WritableUTF8(text);
    return out;
}

// "#RRGGBB", or "#RRGGBBAA" for a colour that is not opaque: the toolkit's
// HTML form of the colour.
std::string ColourText(const wxColour& colour)
{
    // An invalid colour is written as an empty string.
    if (!colour.IsOk())
        return std::string();
    static const char digits[] = "0123456789ABCDEF";
    // Each part is written high nibble first. Opaque red (255, 0, 0) gives "#FF0000"; with alpha
    // 128 it gives "#FF000080".
    const unsigned char parts[] = {colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()};
    const int count = colour.Alpha() == wxALPHA_OPAQUE ? 3 : 4;
    std::string text = "#";
    for (int i = 0; i < count; ++i) {
        text += digits[parts[i] >> 4];
        text += digits[parts[i] & 15];
    }
    return text;
}

ordered_json ColourProperties(const wxColour& colour)
{
    ordered_json properties = ordered_json::object();
    const std::string text = ColourText(colour);
    properties["color"] = text;
    properties["stroke"] = text;
    return properties;
}

// Densified segments are cut into steps of about a degree: a geodesic spans
// at most half the Earth's circumference, 180 degrees.
constexpr double MaxDensifySteps = 180;

bool OnTheGlobe(const MapPoint& point) { return IsReadablePosition(point.lat, point.lon); }

// Positions any reader takes: finite, latitude within 90 and longitude within
// 360 degrees (written folded into [-180, 180]).
bool GeoJSONReaderTakes(const MapPoint& point)
{
    // Altitude is tested only when the record has one.
    return OnTheGlobe(point) && (!point.HasAltitude() || std::isfinite(point.alt));
}

// The fractional part is compared with one half. For example, 2.5 gives 3 and 2.4 gives 2; the
// callers pass only non-negative values.
double RoundHalfUp(double value)
{
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}
} // namespace

// Matching is exact and case-sensitive against the nine names; empty or unknown text gives -1.
int GeoJSONTypeIndex(const wxString& type)
{
    if (type.empty())
        return -1;
    const std::string text = type.utf8_string();
    for (int i = 0; i < 9; ++i)
        if (text == GeoJSONTypeNames[i])
            return i;
    return -1;
}

// ---------------------------------------------------------------- reader

bool Pointry::LoadGeoJSON(const wxString& path, bool append)
{
    const OneReadMessage message(path);
    ResetReaderState();
    if (!append)
        Clear();
    fileName = path;

    wxString reason;
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file) {
        psFileCommon::OpenFailedMessage(path, reason);
        return false;
    }
    struct stat st;
    // The size is checked before the stream is made, so an empty file gets its own message instead
    // of a parser error.
    const bool empty = fstat(fileno(file), &st) == 0 && st.st_size == 0;
    wxFFileInputStream stream(file);
    // Read again for the line of a bad position; the stream closes it.
    struct SourceScope
    {
        // The scope is declared after the stream, so on every return it is destroyed first. This
        // leaves jsonSource null before the stream closes the file.
        FILE*& source;
        ~SourceScope() { source = nullptr; }
    } sourceScope{jsonSource};
    jsonSource = file;
    if (empty) {
        wxLogError("Invalid JSON file.\n%s", psFileCommon::EmptyFileReason());
        return false;
    }
    ordered_json root;
    bool tooDeep = false;
    // The parser's words and where are the reason of the one message.
    const bool loaded = psJSON::LoadJSONFromFile(stream, root, &tooDeep, &reason);
    // A too-deep parse gets its own message below; any other failure reports the parser's reason.
    if (!loaded && !tooDeep) {
        wxLogError("Invalid JSON file.\n%s", reason);
        return false;
    }
    if (tooDeep) {
        wxLogError("Invalid GeoJSON file: values nested more than %d levels deep.",
                   static_cast<int>(psJSON::MaxNesting));
        return false;
    }
    if (!root.is_object()) {
        wxLogError("Invalid GeoJSON file: the top-level value is not a JSON object.\n%s",
                   AtJSONLine(ValueIs(root)));
        return false;
    }
    if (!root.contains("type")) {
        wxLogError("Invalid GeoJSON file: GeoJSON object missing \"type\" member.\n%s",
                   AtJSONLine(""));
        return false;
    }
    const wxString type = psJSON::GetMemberString(root, "type");
    const int code = GeoJSONTypeIndex(type);
    if (code < 0) {
        wxLogError("Invalid GeoJSON file: GeoJSON object has invalid type.\n%s\n%s", type,
                   AtJSONLine(""));
        return false;
    }
    // noteNothing writes a reason only when the read succeeded and added no point since this mark,
    // which also works when appending to existing records.
    const EndMark before = MarkEnd();
    // What a file read whole that gave no point holds, in words.
    const auto noteNothing = [&](bool whole, const wxString& holds) {
        if (whole && !PointAddedSince(before))
            nothingReadReason = holds;
    };
    if (code == FeatureCode) {
        const bool result = LoadJSONFeature(std::move(root));
        noteNothing(result, "its Feature has no coordinates: its geometry is null or empty");
        return result;
    }
    if (code == FeatureCollectionCode) {
        const auto features = root.find("features");
        if (features == root.end()) {
            wxLogError(
                "Invalid GeoJSON file: FeatureCollection object missing \"features\" member.\n%s",
                AtJSONLine(""));
            return false;
        }
        // The step is pushed before the array check, so a bad features value is reported at its
        // own line.
        const JSONPathGuard member(jsonPath, "features");
        if (!features->is_array()) {
            wxLogError("Invalid GeoJSON file: \"features\" member is not array.\n%s",
                       AtJSONLine(ValueIs(*features)));
            return false;
        }
        bool result = true;
        // The size is taken before the loop because each feature is moved out as it is read.
        const size_t count = features->size();
        // Array steps start at index 0, and Next advances the index only after a feature succeeds,
        // so an error names the failing feature's index.
        JSONPathGuard element(jsonPath, nullptr);
        for (ordered_json& feature : *features) {
            result = LoadJSONFeature(std::move(feature));
            if (!result)
                break;
            element.Next();
        }
        // Zero features, one feature and several features are each given their own wording.
        noteNothing(result, count == 0   ? wxString("its FeatureCollection holds no features")
                    : count == 1 ? wxString("its one feature has no coordinates: its geometry "
                                            "is null or empty")
                                 : wxString::Format("none of its %zu features has coordinates: "
                                                    "their geometries are null or empty",
                                                    count));
        return result;
    }
    // Any other valid top-level type is a bare geometry, read with the default colour and no
    // label.
    const bool result = LoadJSONGeometry(std::move(root), defaultColour, wxString());
    noteNothing(result, wxString::Format("its %s has no coordinates", type));
    return result;
}

bool Pointry::LoadJSONFeature(ordered_json feature)
{
    if (!feature.is_object()) {
        wxLogError("Invalid GeoJSON file: a feature is not a JSON object.\n%s",
                   AtJSONLine(ValueIs(feature)));
        return false;
    }
    if (!feature.contains("type")) {
        wxLogError("Invalid GeoJSON file: GeoJSON object missing \"type\" member.\n%s",
                   AtJSONLine(""));
        return false;
    }
    wxString type;
    psJSON::ReadMemberString(feature, "type", type);
    if (type != "Feature") {
        wxLogError("Invalid GeoJSON file: Expected a feature object not %s.\n%s", type,
                   AtJSONLine(""));
        return false;
    }
    const auto geometry = feature.find("geometry");
    if (geometry == feature.end()) {
        wxLogError("Invalid GeoJSON file: Feature object missing \"geometry\" member.\n%s",
                   AtJSONLine(""));
        return false;
    }
    // A null geometry is accepted without adding any record or break.
    if (geometry->is_null())
        return true;
    wxColour colour = LoadJSONColour(feature);
    if (!colour.IsOk())
        colour = defaultColour;
    const wxString label = LoadJSONLabel(feature);
    // Errors inside the geometry are located through this "geometry" step.
    const JSONPathGuard member(jsonPath, "geometry");
    const bool result = LoadJSONGeometry(std::move(*geometry), colour, label);
    // A break after each feature keeps consecutive features from joining into one line.
    AddBreak();
    return result;
}

bool Pointry::LoadJSONGeometry(ordered_json geometry, wxColour colour, wxString label)
{
    if (!geometry.is_object()) {
        wxLogError("Invalid GeoJSON file: a geometry is not a JSON object.\n%s",
                   AtJSONLine(ValueIs(geometry)));
        return false;
    }
    if (!geometry.contains("type")) {
        wxLogError("Invalid GeoJSON file: GeoJSON object missing \"type\" member.\n%s",
                   AtJSONLine(""));
        return false;
    }
    const wxString type = psJSON::GetMemberString(geometry, "type");
    const int code = GeoJSONTypeIndex(type);
    // Feature and FeatureCollection are valid GeoJSON types, but they cannot stand where a
    // geometry belongs.
    if (code < 0 || code == FeatureCode || code == FeatureCollectionCode) {
        wxLogError("Invalid GeoJSON file: Geometry object has invalid type.\n%s\n%s", type,
                   AtJSONLine(""));
        return false;
    }
    // The geometry object's own colour and label win over those received.
    auto takeOwnStyle = [&]() {
        const wxColour own = LoadJSONColour(geometry);
        if (own.IsOk())
            colour = own;
        const wxString ownLabel = LoadJSONLabel(geometry);
        if (!ownLabel.empty())
            label = ownLabel;
    };

    if (code == GeometryCollectionCode) {
        // The guard lives for the whole collection branch, so each nested call sees the depth one
        // higher.
        const CollectionGuard guard;
        if (guard.TooDeep()) {
            wxLogError("Invalid GeoJSON file: GeometryCollection objects nested more than %d "
                       "levels deep.\n%s",
                       MaxCollectionNesting, AtJSONLine(""));
            return false;
        }
        const auto members = geometry.find("geometries");
        if (members == geometry.end()) {
            wxLogError("Invalid GeoJSON file: GeometryCollection object missing \"geometries\" "
                       "member.\n%s",
                       AtJSONLine(""));
            return false;
        }
        const JSONPathGuard member(jsonPath, "geometries");
        if (!members->is_array()) {
            wxLogError("Invalid GeoJSON file: \"geometries\" member is not array.\n%s",
                       AtJSONLine(ValueIs(*members)));
            return false;
        }
        bool result = true;
        // An empty geometries array adds nothing and succeeds.
        if (!members->empty()) {
            takeOwnStyle();
            JSONPathGuard element(jsonPath, nullptr);
            for (ordered_json& part : *members) {
                result = LoadJSONGeometry(std::move(part), colour, label);
                // A break follows each part, including a part that failed.
                AddBreak();
                if (!result)
                    break;
                element.Next();
            }
        }
        return result;
    }

    const auto coordinates = geometry.find("coordinates");
    if (coordinates == geometry.end()) {
        wxLogError("Invalid GeoJSON file: Geometry object missing \"coordinates\" member.\n%s",
                   AtJSONLine(""));
        return false;
    }
    const JSONPathGuard member(jsonPath, "coordinates");
    if (!coordinates->is_array()) {
        wxLogError("Invalid GeoJSON file: \"coordinates\" member of %s is not array.\n%s", type,
                   AtJSONLine(ValueIs(*coordinates)));
        return false;
    }
    // An empty coordinates array succeeds without adding a break.
    if (coordinates->empty())
        return true;
    takeOwnStyle();
    const bool result = LoadJSONCoordinates(std::move(*coordinates), code, colour, label);
    AddBreak();
    return result;
}

// Each call goes down one array level by type code: MultiPolygon goes to Polygon, Polygon and
// MultiLineString go to LineString, LineString goes to LineVertex, and MultiPoint goes to Point.
// For example, [[[[0,0],[1,1]]]] as a MultiPolygon ends as two Vertex records followed by breaks.
bool Pointry::LoadJSONCoordinates(ordered_json coordinates, int typeCode, wxColour colour,
                                  wxString label)
{
    if (coordinates.is_null())
        return true;
    if (!coordinates.is_array())
        return false;
    // Codes outside LineVertex to MultiPolygon add nothing and count as read.
    if (typeCode < LineVertex || typeCode > MultiPolygonCode)
        return true;

    if (typeCode == PointCode || typeCode == LineVertex) {
        const char* const message = "Invalid GeoJSON file: invalid Point coordinates format.\n%s";
        if (coordinates.size() < 2) {
            wxLogError(message, AtJSONLine(wxString::Format(
                                    "the position %s has fewer than two coordinates",
                                    Shortened(coordinates))));
            return false;
        }
        // A coordinate that is not a number becomes BreakCoord before the check. A latitude
        // problem is reported first, and the longitude is examined only when the latitude gave
        // none.
        const double lon = IsNumber(coordinates[0]) ? coordinates[0].get<double>() : BreakCoord;
        const double lat = IsNumber(coordinates[1]) ? coordinates[1].get<double>() : BreakCoord;
        if (!IsReadablePosition(lat, lon)) {
            wxString problem = CoordinateProblem(true, ShownValue(coordinates[1]),
                                                 IsNumber(coordinates[1]), lat);
            if (problem.empty())
                problem = CoordinateProblem(false, ShownValue(coordinates[0]),
                                            IsNumber(coordinates[0]), lon);
            wxLogError(message, AtJSONLine(problem));
            return false;
        }
        // A third number is the altitude; a non-number there means no altitude, and any further
        // elements are ignored.
        const double alt = coordinates.size() > 2 && IsNumber(coordinates[2])
                               ? coordinates[2].get<double>()
                               : NoAltitude;
        push_back(MapPoint(lat, lon, alt,
                           typeCode == PointCode ? MapPointType::Marked : MapPointType::Vertex,
                           label, colour, AltitudeMode::Absolute));
        return true;
    }

    int partCode = PointCode;
    const char* message = "Invalid GeoJSON file: invalid MultiPoint coordinates format.\n%s";
    const char* part = "a position";
    // MultiPoint puts a break after every point, LineString breaks once after its last vertex, and
    // the multi kinds break after each line, ring or polygon.
    bool breakEach = true;
    switch (typeCode) {
    case LineStringCode:
        partCode = LineVertex;
        message = "Invalid GeoJSON file: invalid LineString coordinates format.\n%s";
        breakEach = false;
        break;
    case MultiLineStringCode:
    case PolygonCode:
        partCode = LineStringCode;
        message = "Invalid GeoJSON file: invalid MultiLineString coordinates format.\n%s";
        part = "a line (an array of positions)";
        break;
    case MultiPolygonCode:
        partCode = PolygonCode;
        message = "Invalid GeoJSON file: invalid MultiLineString coordinates format.\n%s";
        part = "a polygon (an array of rings)";
        break;
    default:
        break;
    }

    bool result = true;
    // Only the first element receives the label. It is cleared after every element, including an
    // empty one that added nothing, so the label is then lost.
    wxString partLabel = label;
    JSONPathGuard step(jsonPath, nullptr);
    for (ordered_json& element : coordinates) {
        // An element that is not an array fails the read, while an empty array element is skipped.
        if (!element.is_array()) {
            wxLogError(message, AtJSONLine(wxString::Format("%s stands where %s belongs",
                                                            Shortened(element), part)));
            result = false;
        } else if (!element.empty()) {
            result = LoadJSONCoordinates(std::move(element), partCode, colour, partLabel);
            if (breakEach)
                AddBreak();
        }
        partLabel.clear();
        if (!result)
            break;
        step.Next();
    }
    if (!breakEach)
        AddBreak();
    return result;
}

wxString Pointry::AtJSONLine(const wxString& problem)
{
    const int line = JSONLine(jsonSource, jsonPath);
    wxString where;
    if (line >= 0)
        where = wxString::Format("line %d", line);
    // Within a collection: which feature, counted from 0 as in the array.
    if (jsonPath.size() >= 2 && jsonPath[0].member &&
        std::strcmp(jsonPath[0].member, "features") == 0 && !jsonPath[1].member)
        where += wxString::Format("%sfeature index %zu", where.empty() ? "" : ", ",
                                  jsonPath[1].index);
    if (where.empty())
        return problem;
    return problem.empty() ? where : where + ": " + problem;
}

wxColour Pointry::LoadJSONColour(const ordered_json& object)
{
    if (!object.is_object())
        return wxColour();
    const auto properties = object.find("properties");
    if (properties == object.end())
        return wxColour();
    // A stroke member wins over color; a stroke that does not parse gives an invalid colour
    // without color being tried.
    const wxString stroke = MemberText(*properties, "stroke");
    if (!stroke.empty())
        return ColourFromText(stroke);
    const wxString color = MemberText(*properties, "color");
    if (!color.empty())
        return ColourFromText(color);
    return wxColour();
}

wxString Pointry::LoadJSONLabel(const ordered_json& object)
{
    // The object's own members are tried first, then its properties, and the first non-empty text
    // in this order wins.
    static const char* const names[] = {"name", "title", "description"};
    wxString label;
    for (const char* name : names) {
        label = MemberText(object, name);
        if (!label.empty())
            break;
    }
    if (label.empty() && object.is_object()) {
        const auto properties = object.find("properties");
        if (properties != object.end()) {
            for (const char* name : names) {
                label = MemberText(*properties, name);
                if (!label.empty())
                    break;
            }
        }
    }
    // Text from the literal two characters "/n" onwards is cut off. Then tags are stripped and
    // four entities are decoded; &amp; goes first, so "&amp;lt;" ends as "<".
    const size_t cut = label.find("/n");
    if (cut != wxString::npos)
        label.erase(cut);
    psFileCommon::StripTags(label);
    label.Replace("&amp;", "&");
    label.Replace("&nbsp;", " ");
    label.Replace("&lt;", "<");
    label.Replace("&gt;", ">");
    return label;
}

// ---------------------------------------------------------------- writer

namespace {
// The positions between two vertices of a line and the end one: visit(lat,
// lon, alt, end) for each, end true for the to vertex itself. A segment with
// an end off the globe is written as its two ends.
template <class Visit>
void GreatCirclePositions(const MapPoint& from, const MapPoint& to, Visit visit)
{
    // The step count is the rounded larger of the latitude and longitude differences, with
    // longitude taken the short way round. For example, (0,0) to (10,3.4) gives 10, and longitudes
    // 10 and 350 differ by 20. Any count of 1 or less writes only the end.
    int n = 0;
    if (OnTheGlobe(from) && OnTheGlobe(to)) {
        const double nLat = RoundHalfUp(std::fabs(to.lat - from.lat));
        double nLon = RoundHalfUp(std::fabs(to.lon - from.lon));
        if (nLon > 180)
            nLon = 360 - nLon;
        // About a degree apart over at most half the Earth's circumference.
        n = static_cast<int>(std::clamp(std::max(nLat, nLon), 0.0, MaxDensifySteps));
    }
    if (n > 1) {
        double bearing = 0, backBearing = 0, distance = 0;
        // Each added point is solved directly from the start along the initial bearing at i times
        // the step, so all of them lie on the geodesic.
        CWorld::InverseGeodesic(from.lat, from.lon, to.lat, to.lon, bearing, backBearing, distance);
        const double step = distance / n;
        // Added positions carry an altitude only when both ends have one.
        const bool withAltitude = from.HasAltitude() && to.HasAltitude();
        for (int i = 1; i < n; ++i) {
            double lat = 0, lon = 0, back = 0;
            CWorld::DirectGeodesic(from.lat, from.lon, bearing, i * step, lat, lon, back);
            // Altitude is interpolated linearly; from 100 to 200 with n = 4, step i = 1 gives 125.
            visit(lat, lon, withAltitude ? from.alt + (to.alt - from.alt) * i / n : NoAltitude,
                  false);
        }
    }
    // The end is visited with end set to true, so the caller writes the record itself with its own
    // altitude and mode.
    visit(to.lat, to.lon, to.alt, true);
}

// What the document lists, in its order: the colour groups with their line
// pieces (a piece of one vertex is a single position of the group's
// MultiPoint feature, a longer one a line of its MultiLineString feature),
// then the records that become Point features.
struct GeoJSONLayout
{
    // A piece is a run of consecutive entries in vertices.
    struct Piece
    {
        size_t first = 0; // in vertices
        size_t count = 0;
    };
    // A group is a run of consecutive pieces with one written colour. singles and lines record
    // whether any of its pieces has one vertex or more than one.
    struct Group
    {
        size_t firstPiece = 0;
        size_t pieces = 0;
        wxColour colour;
        bool singles = false;
        bool lines = false;
    };
    // vertices points into the list, pieces index vertices, groups index pieces, and points holds
    // Marked records and labelled vertices.
    std::vector<const MapPoint*> vertices;
    std::vector<Piece> pieces;
    std::vector<Group> groups;
    std::vector<const MapPoint*> points;
};

void WriteColourProperties(psJSON::JSONFileStream& out, const wxColour& colour)
{
    const std::string text = ColourText(colour);
    out.Key("color");
    out.PlainString(text);
    out.Key("stroke");
    out.PlainString(text);
}

void BeginFeature(psJSON::JSONFileStream& out, const char* geometryType)
{
    out.BeginObject();
    out.Key("type");
    out.PlainString("Feature");
    out.Key("geometry");
    out.BeginObject();
    out.Key("type");
    out.PlainString(geometryType);
    out.Key("coordinates");
}
} // namespace

// Sets hasRelativeAlt when it writes an altitude relative to the ground; the flag is never cleared
// here.
ordered_json& Pointry::AddJSONPosition(ordered_json& out, MapPoint record)
{
    out = ordered_json::array();
    out.push_back(WrapLongitudeOnce(record.lon)); // RFC 7946: within [-180, 180]
    out.push_back(record.lat);
    if (record.HasAltitude()) {
        out.push_back(record.alt);
        if (record.altMode == AltitudeMode::RelativeToGround)
            hasRelativeAlt = true;
    }
    return out;
}

void Pointry::AddJSONGreatCircle(ordered_json& piece, MapPoint from, MapPoint to)
{
    // The end vertex is written from to itself, so its altitude and mode are kept rather than
    // interpolated.
    GreatCirclePositions(from, to, [&](double lat, double lon, double alt, bool end) {
        ordered_json position;
        if (end)
            AddJSONPosition(position, to);
        else
            AddJSONPosition(position, MapPoint(lat, lon, alt, MapPointType::Vertex, wxString(),
                                               to.colour, AltitudeMode::Absolute));
        piece.push_back(std::move(position));
    });
}

ordered_json& Pointry::SaveJSONMultiPoint(ordered_json& feature, ordered_json coordinates,
                                          const wxColour& colour)
{
    feature = ordered_json::object();
    feature["type"] = "Feature";
    ordered_json& geometry = feature["geometry"];
    geometry["type"] = "MultiPoint";
    geometry["coordinates"] = std::move(coordinates);
    feature["properties"] = ColourProperties(colour);
    return feature;
}

ordered_json& Pointry::SaveJSONMultiLineString(ordered_json& feature, ordered_json coordinates,
                                               const wxColour& colour)
{
    feature = ordered_json::object();
    feature["type"] = "Feature";
    ordered_json& geometry = feature["geometry"];
    geometry["type"] = "MultiLineString";
    geometry["coordinates"] = std::move(coordinates);
    feature["properties"] = ColourProperties(colour);
    // Only the MultiLineString feature carries a style copy of its properties, as SaveGeoJSON also
    // writes it.
    feature["style"] = feature["properties"];
    return feature;
}

ordered_json& Pointry::SaveJSONPoint(ordered_json& feature, const ordered_json& position,
                                     const wxString& label, const wxColour& colour)
{
    feature = ordered_json::object();
    feature["type"] = "Feature";
    ordered_json& geometry = feature["geometry"];
    geometry["type"] = "Point";
    geometry["coordinates"] = position;
    ordered_json& properties = feature["properties"];
    properties = ColourProperties(colour);
    if (!label.empty()) {
        // The label is written under the three names LoadJSONLabel tries, so it reads back from
        // the first one.
        ToJSONString(properties["name"], label);
        ToJSONString(properties["title"], label);
        ToJSONString(properties["description"], label);
    }
    return feature;
}

// Walks the records as the document groups them. The layout holds pointers
// into the list, which must not change while it is used.
static GeoJSONLayout LayOutGeoJSON(const Pointry& list)
{
    // A first record whose colour differs from white closes an empty group, which flushGroup does
    // not keep.
    GeoJSONLayout layout;
    wxColour groupColour = Palette::White;
    size_t pieceStart = 0; // first vertex of the piece being collected
    size_t groupStart = 0; // first piece of the group being collected

    // Closes the vertices collected since pieceStart as one piece and drops an empty piece.
    auto flushPiece = [&]() {
        const size_t count = layout.vertices.size() - pieceStart;
        if (count > 0)
            layout.pieces.push_back(GeoJSONLayout::Piece{pieceStart, count});
        pieceStart = layout.vertices.size();
    };
    // Sets the group's flags from its pieces and keeps the group only when it has at least one
    // piece.
    auto flushGroup = [&]() {
        GeoJSONLayout::Group group{groupStart, layout.pieces.size() - groupStart, groupColour};
        for (size_t i = group.firstPiece; i < layout.pieces.size(); ++i)
            (layout.pieces[i].count == 1 ? group.singles : group.lines) = true;
        if (group.pieces > 0)
            layout.groups.push_back(group);
        groupStart = layout.pieces.size();
    };

    for (auto it = list.begin(); it != list.end(); ++it) {
        const MapPoint& record = *it;
        // A break ends the current piece but not the group.
        if (record.type == MapPointType::Break) {
            flushPiece();
            continue;
        }
        const wxColour colour = list.WrittenColour(record.colour);
        // A colour change ends both the piece and the group, so a line that changes colour splits
        // into two pieces that share no vertex.
        if (colour != groupColour) {
            flushPiece();
            flushGroup();
            groupColour = colour;
        }
        // Marked records never join a line, although their colour can still end a group.
        if (record.type == MapPointType::Marked) {
            layout.points.push_back(&record);
            continue;
        }
        // The header is skipped, and the centre's colour becomes the group colour. The centre
        // itself is not written; the ring runs to the break, and the label comes from its last
        // point, where AddCircle puts it.
        if (record.type == MapPointType::Circle) {
            // A circle block: header, centre, then the closed ring up to the break.
            flushPiece();
            if (++it == list.end())
                break;
            if (it->type == MapPointType::Break)
                continue;
            groupColour = list.WrittenColour(it->colour);
            const MapPoint* last = nullptr;
            while (++it != list.end() && it->type != MapPointType::Break) {
                layout.vertices.push_back(&*it);
                last = &*it;
            }
            flushPiece();
            if (last && !last->label.empty())
                layout.points.push_back(last);
            // If the list ends inside a ring, the walk stops here, because continue would step
            // past the end.
            if (it == list.end())
                break;
            continue;
        }
        layout.vertices.push_back(&record);
        if (!record.label.empty())
            layout.points.push_back(&record);
    }
    flushPiece();
    flushGroup();
    return layout;
}

ordered_json Pointry::BuildGeoJSONDocument(wxString header)
{
    // Cleared here because AddJSONPosition only ever sets it.
    hasRelativeAlt = false;
    ordered_json root = ordered_json::object();
    if (!header.empty()) {
        // Every "//" is removed from the header, which is stored under the key "//".
        header.Replace("//", "");
        ToJSONString(root["//"], header);
    }
    root["type"] = "FeatureCollection";

    const GeoJSONLayout layout = LayOutGeoJSON(*this);
    ordered_json features = ordered_json::array();
    for (const GeoJSONLayout::Group& group : layout.groups) {
        ordered_json singles = ordered_json::array();
        ordered_json lines = ordered_json::array();
        for (size_t i = group.firstPiece; i < group.firstPiece + group.pieces; ++i) {
            const GeoJSONLayout::Piece& piece = layout.pieces[i];
            const MapPoint* const* vertex = &layout.vertices[piece.first];
            ordered_json positions = ordered_json::array();
            ordered_json position;
            // The first vertex is written as itself; each segment then adds its intermediate
            // positions and its end vertex.
            positions.push_back(std::move(AddJSONPosition(position, *vertex[0])));
            for (size_t v = 1; v < piece.count; ++v)
                AddJSONGreatCircle(positions, *vertex[v - 1], *vertex[v]);
            // A piece of one vertex becomes a bare position of the group's MultiPoint.
            if (piece.count == 1)
                singles.push_back(std::move(positions[0]));
            else
                lines.push_back(std::move(positions));
        }
        // The same feature object is reused, since each Save function replaces it whole.
        ordered_json feature;
        if (!singles.empty())
            features.push_back(
                std::move(SaveJSONMultiPoint(feature, std::move(singles), group.colour)));
        if (!lines.empty())
            features.push_back(
                std::move(SaveJSONMultiLineString(feature, std::move(lines), group.colour)));
    }
    // Point features follow all the groups, in record order.
    for (const MapPoint* point : layout.points) {
        ordered_json position;
        ordered_json feature;
        AddJSONPosition(position, *point);
        features.push_back(std::move(
            SaveJSONPoint(feature, position, point->label, WrittenColour(point->colour))));
    }
    root["features"] = std::move(features);
    return root;
}

bool Pointry::SaveGeoJSON(wxString path, wxString header, SaveDurability durability)
{
    hasRelativeAlt = false;
    // An empty list logs an error, while an empty path returns false without a message.
    if (empty()) {
        wxLogError("Found no data to save!");
        return false;
    }
    if (path.empty())
        return false;
    // A position this format's reader refuses would make the whole file fail
    // at its next load.
    if (const MapPoint* unreadable = FirstUnwritablePoint(GeoJSONReaderTakes)) {
        LogUnwritablePoint(*unreadable, path);
        return false;
    }

    // The document is written as BuildGeoJSONDocument builds it, straight into
    // the file. When the file does not open, the walk still runs (writing
    // nothing) and sets hasRelativeAlt all the same.
    // Without a byte order mark: strict JSON readers refuse a file that has one.
    psJSON::JSONFileStream out{wxFileName(path), psJSON::ByteOrderMark::Omitted, durability};
    out.Open();
    out.BeginObject();
    if (!header.empty()) {
        header.Replace("//", "");
        out.Key("//");
        out.String(WritableUTF8(header));
    }
    out.Key("type");
    out.PlainString("FeatureCollection");
    out.Key("features");
    out.BeginArray();

    // An altitude is written only when it is above NoAltitude; added positions get NoAltitude
    // unless both ends have one.
    auto writePosition = [&](double lat, double lon, double alt) {
        out.BeginArray();
        out.Number(WrapLongitudeOnce(lon)); // as AddJSONPosition
        out.Number(lat);
        if (alt > NoAltitude)
            out.Number(alt);
        out.End();
    };
    auto writeRecord = [&](const MapPoint& record) {
        writePosition(record.lat, record.lon, record.alt);
        if (record.HasAltitude() && record.altMode == AltitudeMode::RelativeToGround)
            hasRelativeAlt = true;
    };
    const GeoJSONLayout layout = LayOutGeoJSON(*this);
    // Writes only the single-vertex pieces, as bare positions, or only the longer pieces, each as
    // its own array.
    auto writePieces = [&](const GeoJSONLayout::Group& group, bool singles) {
        out.BeginArray();
        for (size_t i = group.firstPiece; i < group.firstPiece + group.pieces; ++i) {
            const GeoJSONLayout::Piece& piece = layout.pieces[i];
            if ((piece.count == 1) != singles)
                continue;
            const MapPoint* const* vertex = &layout.vertices[piece.first];
            if (singles) {
                writeRecord(*vertex[0]);
                continue;
            }
            out.BeginArray();
            writeRecord(*vertex[0]);
            for (size_t v = 1; v < piece.count; ++v)
                GreatCirclePositions(*vertex[v - 1], *vertex[v],
                                     [&](double lat, double lon, double alt, bool end) {
                                         if (end)
                                             writeRecord(*vertex[v]);
                                         else
                                             writePosition(lat, lon, alt);
                                     });
            out.End();
        }
        out.End();
    };
    for (const GeoJSONLayout::Group& group : layout.groups) {
        // Each group writes its MultiPoint first, then its MultiLineString, and each only when it
        // has pieces of that kind.
        for (const bool singles : {true, false}) {
            if (!(singles ? group.singles : group.lines))
                continue;
            BeginFeature(out, singles ? "MultiPoint" : "MultiLineString");
            writePieces(group, singles);
            out.End(); // geometry
            // MultiPoint gets only properties, while MultiLineString also gets style, matching
            // SaveJSONMultiLineString.
            for (const char* name : {"properties", "style"}) {
                out.Key(name);
                out.BeginObject();
                WriteColourProperties(out, group.colour);
                out.End();
                if (singles)
                    break;
            }
            out.End();
        }
    }
    for (const MapPoint* point : layout.points) {
        BeginFeature(out, "Point");
        writeRecord(*point);
        out.End(); // geometry
        out.Key("properties");
        out.BeginObject();
        WriteColourProperties(out, WrittenColour(point->colour));
        if (!point->label.empty()) {
            const std::string label = WritableUTF8(point->label);
            for (const char* name : {"name", "title", "description"}) {
                out.Key(name);
                out.String(label);
            }
        }
        out.End();
        out.End();
    }
    out.End(); // features
    out.End(); // root

    // A failed save has logged its one message; the warning is about a written file.
    const bool saved = out.Close();
    if (saved && hasRelativeAlt)
        wxLogError("Warning: GeoJSON cannot differentiate altitude above sea level (AMSL) versus "
                   "altitude above ground.\nApp assumes GeoJSON values are all AMSL, but data "
                   "contains some altitudes reference to ground.\nConsider saving as pointry or "
                   "kml file instead.");
    return saved;
}
