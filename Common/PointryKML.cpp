// KML point lists: the reader (placemarks, geometries, tracks) and the writer.
#include "ColourPalette.h"
#include "HeldErrors.h"
#include "NumericHelpers.h"
#include "OrderedChunks.h"
#include "Pointry.h"
#include "PointryXML.h"
#include "LeftoverNotes.h"
#include "SafeFileWriter.h"
#include "TextDecoding.h"
#include "FileMessages.h"
#include "pwxFileCommon.h"

#include <pugixml.hpp>
#include <wx/log.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
using PointryXML::NodeText;
using PointryXML::Offset;
using PointryXML::ReadNumber;

// Containers and polygons are read recursively; a file nested deeper than
// any real one would overflow the stack, so nesting is limited.
constexpr int MaxNesting = 1000;
thread_local int nesting = 0;

class NestingGuard
{
public:
    explicit NestingGuard(const pugi::xml_node& element) : deep(++nesting > MaxNesting)
    {
        if (deep)
            wxLogError("KML elements nested too deeply at char # %i.\n%s", Offset(element),
                       PointryXML::AtLine(element, wxString::Format("more than %d containers, "
                                                                    "polygons and multi-geometries "
                                                                    "inside each other",
                                                                    MaxNesting)));
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return deep; }

private:
    bool deep;
};

bool IsBlank(wchar_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Names of a tuple's coordinates, in their order.
enum Coordinate : int
{
    Longitude,
    Latitude,
    Altitude
};

// Reads a coordinate at pos: true when a number was there that a double
// holds. Otherwise problem, when given, says why in words. written gets the
// number's text as the file writes it.
bool ReadCoordinate(const std::wstring& text, size_t& pos, double& value,
                    Coordinate which = Longitude, wxString* problem = nullptr,
                    wxString* written = nullptr)
{
    const size_t before = pos;
    bool finite = true;
    value = ReadNumber(text, pos, &finite);
    if (written)
        *written = text.substr(before, pos - before);
    if (pos != before && finite)
        return true;
    if (problem) {
        // The number too large for a double, or the text up to a separator.
        const bool number = pos != before;
        size_t start = before;
        size_t end = pos;
        if (!number) {
            while (start < text.size() && IsBlank(text[start]))
                ++start;
            end = start;
            while (end < text.size() && text[end] != ',' && !IsBlank(text[end]))
                ++end;
        }
        const wxString shown = text.substr(start, end - start);
        if (which != Altitude)
            *problem = CoordinateProblem(which == Latitude, shown, number, HUGE_VAL);
        else if (shown.empty())
            *problem = "altitude is missing";
        else
            *problem = number ? wxString::Format("altitude %s is out of range", shown)
                              : wxString::Format("altitude \"%s\" is not a number", shown);
    }
    return false;
}
// What a KML file that gave no point holds, in words: its placemarks, or
// the links to other files that stand in their place.
wxString KMLHolds(const pugi::xml_node& root)
{
    struct Counter : pugi::xml_tree_walker
    {
        size_t placemarks = 0, links = 0;
        bool for_each(pugi::xml_node& node) override
        {
            placemarks += std::strcmp(node.name(), "Placemark") == 0;
            links += std::strcmp(node.name(), "NetworkLink") == 0;
            return true;
        }
    } counter;
    pugi::xml_node walked = root;
    walked.traverse(counter);
    if (counter.placemarks == 1)
        return "its one Placemark holds no coordinates";
    if (counter.placemarks > 1)
        return wxString::Format("none of its %zu Placemarks holds coordinates",
                                counter.placemarks);
    if (counter.links > 0)
        return wxString::Format("it holds no Placemark, only %s to other files, which are not "
                                "read",
                                CountOf(counter.links, "NetworkLink"));
    return "it holds no Placemark";
}
} // namespace

// ---------------------------------------------------------------- reader

bool Pointry::LoadKML(const wxString& path, bool append)
{
    OneReadMessage message(path, "Error in KML file:");
    ResetReaderState();
    styles.clear();
    unevenTracks = 0;
    firstUnevenTrackLine = -1;
    // Every load starts from the same point and polygon colours, whatever an
    // earlier load left behind.
    pointColour = Palette::Grey;
    polyColour = Palette::Grey;
    if (!append)
        Clear();
    fileName = path;
    const EndMark before = MarkEnd();

    // Elements are matched by their namespace, whatever prefix the file
    // gives it (<kml:Placemark xmlns:kml="http://www.opengis.net/kml/2.2">).
    static const PointryXML::Namespace namespaces[] = {
        {"http://www.opengis.net/kml/2.2", ""},     {"http://earth.google.com/kml/2.2", ""},
        {"http://earth.google.com/kml/2.1", ""},    {"http://earth.google.com/kml/2.0", ""},
        {"http://www.google.com/kml/ext/2.2", "gx:"}, {nullptr, nullptr}};
    PointryXML::Document document;
    if (!PointryXML::LoadDocument(document, path, "KML", "kml", pugi::parse_default, nullptr,
                                  namespaces))
        return false;
    const pugi::xml_node root = document.first_child();
    for (pugi::xml_node child : root.children()) {
        if (!LoadKMLFeature(child)) {
            message.Fail();
            return false;
        }
    }
    if (!PointAddedSince(before))
        nothingReadReason = KMLHolds(root);
    if (unevenTracks > 0) {
        wxString where;
        if (firstUnevenTrackLine > 0)
            where = wxString::Format(unevenTracks == 1 ? " (line %d)" : " (the first on line %d)",
                                     firstUnevenTrackLine);
        wxLogWarning("Tracks of the KML file hold more or fewer <when> than <gx:coord> "
                     "elements:\n%s\n%zu track%s read whole%s, each position labelled by its "
                     "<when> where there is one.",
                     path, unevenTracks, unevenTracks == 1 ? "" : "s", where);
    }
    return true;
}

bool Pointry::LoadKMLFeature(pugi::xml_node element)
{
    const std::string name = element.name();
    if (name == "Placemark")
        return LoadKMLPlacemark(element);
    if (name == "Document" || name == "Folder") {
        // An empty container adds nothing.
        const NestingGuard guard(element);
        if (guard.TooDeep())
            return false;
        bool ok = true;
        for (pugi::xml_node child = element.first_child(); child && ok;
             child = child.next_sibling())
            ok = LoadKMLFeature(child);
        return ok;
    }
    if (name == "Style" || name == "StyleMap") {
        // A shared style without an id: nothing can refer to it.
        if (TextDecoding::FromUTF8(element.attribute("id").value()).empty())
            return true;
        wxString id;
        return name == "Style" ? LoadKMLStyle(element, id) : LoadKMLStyleMap(element);
    }
    return true;
}

bool Pointry::LoadKMLPlacemark(pugi::xml_node element)
{
    AddBreak();
    LoadKMLAltitudeMode(wxString());
    placemarkName.clear();
    currentColour = defaultColour;
    pointColour = defaultColour;
    polyColour = defaultColour;
    currentAltMode = AltitudeMode::Absolute;
    currentType = MapPointType::Marked;
    placemarkAltitude = NoAltitude;

    bool ok = true;
    for (pugi::xml_node child = element.first_child(); child && ok; child = child.next_sibling()) {
        const std::string name = child.name();
        if (name == "ExtendedData") {
            ok = LoadKMLExtendedData(child);
        } else if (name == "name") {
            const wxString text = NodeText(child);
            if (!text.empty())
                placemarkName = DecodeKMLText(text);
        } else if (name == "styleUrl") {
            ApplyKMLStyleUrl(NodeText(child));
        } else if (name == "Style") {
            wxString id;
            ok = LoadKMLStyle(child, id);
        } else if (name == "StyleMap") {
            ok = LoadKMLStyleMap(child);
        } else if (name == "Point" || name == "LineString" || name == "LinearRing") {
            ok = LoadKMLGeometry(child, false);
        } else if (name == "Polygon") {
            ok = LoadKMLPolygon(child);
        } else if (name == "MultiGeometry") {
            ok = LoadKMLMultiGeometry(child);
        } else if (name == "gx:Track") {
            ok = LoadKMLTrack(child, false);
        } else if (name == "gx:MultiTrack") {
            ok = LoadKMLMultiTrack(child);
        }
    }
    return ok;
}

bool Pointry::LoadKMLMultiTrack(pugi::xml_node element)
{
    LoadKMLAltitudeMode(NodeText(element.child("altitudeMode")));
    const pugi::xml_node interpolateNode = element.child("gx:interpolate");
    const wxString interpolateText = NodeText(interpolateNode);
    const bool interpolate =
        interpolateNode && !interpolateText.empty() && interpolateText[0] != '0';
    bool ok = true;
    for (pugi::xml_node track = element.child("gx:Track"); track && ok;
         track = track.next_sibling("gx:Track"))
        ok = LoadKMLTrack(track, interpolate);
    return ok;
}

// Every geometry of the multi-geometry, nested ones and tracks included, in
// order; what is no geometry (a Model, extrude, text) adds nothing.
bool Pointry::LoadKMLMultiGeometry(pugi::xml_node element)
{
    const NestingGuard guard(element);
    if (guard.TooDeep())
        return false;
    bool ok = true;
    for (pugi::xml_node part = element.first_child(); part && ok; part = part.next_sibling()) {
        const std::string name = part.name();
        if (name == "Point" || name == "LineString" || name == "LinearRing" || name == "Polygon")
            ok = LoadKMLGeometry(part, false);
        else if (name == "MultiGeometry")
            ok = LoadKMLMultiGeometry(part);
        else if (name == "gx:Track")
            ok = LoadKMLTrack(part, false);
        else if (name == "gx:MultiTrack")
            ok = LoadKMLMultiTrack(part);
    }
    return ok;
}

void Pointry::LoadKMLAltitudeMode(const wxString& text)
{
    currentAltMode = AltitudeMode::Absolute;
    clampToGround = true;
    if (text.Contains("relativeToGround")) {
        currentAltMode = AltitudeMode::RelativeToGround;
        clampToGround = false;
    } else if (text.Contains("absolute")) {
        clampToGround = false;
    }
}

bool Pointry::LoadKMLGeometry(pugi::xml_node element, bool keepAltitudeMode)
{
    AddBreak();
    if (!keepAltitudeMode)
        LoadKMLAltitudeMode(wxString());
    const std::string name = element.name();
    int kind;
    if (name == "Polygon")
        return LoadKMLPolygon(element);
    if (name == "Point") {
        currentType = MapPointType::Marked;
        kind = KMLGeometryKind::Point;
    } else if (name == "LineString") {
        currentType = MapPointType::Vertex;
        kind = KMLGeometryKind::Line;
    } else if (name == "LinearRing") {
        currentType = MapPointType::Vertex;
        kind = KMLGeometryKind::Ring;
    } else {
        const wxString shown = TextDecoding::FromUTF8(element.name());
        wxLogError("Unrecognised KML Geometry type %s, at char # %i\n%s", shown, Offset(element),
                   PointryXML::AtLine(element, wxString::Format("a polygon boundary holds %s where a "
                                                                "LinearRing belongs",
                                                                shown.empty() ? "text" : shown)));
        return false;
    }
    if (const pugi::xml_node mode = element.child("altitudeMode"))
        LoadKMLAltitudeMode(NodeText(mode));
    if (const pugi::xml_node coordinates = element.child("coordinates"))
        return LoadKMLCoordinates(coordinates, kind);
    return true;
}

bool Pointry::LoadKMLPolygon(pugi::xml_node element)
{
    const NestingGuard guard(element);
    if (guard.TooDeep())
        return false;
    AddBreak();
    LoadKMLAltitudeMode(wxString());
    bool ok = true;
    for (pugi::xml_node child = element.first_child(); child && ok; child = child.next_sibling()) {
        const std::string name = child.name();
        if (name == "altitudeMode") {
            LoadKMLAltitudeMode(NodeText(child));
        } else if (name == "outerBoundaryIs" || name == "innerBoundaryIs") {
            for (pugi::xml_node ring = child.first_child(); ring && ok; ring = ring.next_sibling())
                ok = LoadKMLGeometry(ring, true);
        }
    }
    return ok;
}

bool Pointry::LoadKMLCoordinates(pugi::xml_node element, int kind)
{
    AddBreak();
    MapPoint record;
    record.label = placemarkName;
    record.altMode = currentAltMode;
    record.type = currentType;
    switch (kind) {
    case KMLGeometryKind::Point:
        record.colour = pointColour;
        break;
    case KMLGeometryKind::Line:
        record.colour = currentColour;
        break;
    case KMLGeometryKind::Ring:
        record.colour = polyColour;
        break;
    default:
        wxLogError("Invalid KML coordinates type %i. at char # %i.\n%s", kind, Offset(element),
                   PointryXML::AtLine(element, "no geometry holds these coordinates"));
        return false;
    }

    wxString trimmed = NodeText(element);
    // A blank list (white space alone) adds nothing.
    if (trimmed.find_first_not_of(" \t\r\n") == wxString::npos)
        return true;
    trimmed.Replace("\n", " ");
    psFileCommon::TrimLeftChars(trimmed, " \t,");
    psFileCommon::TrimRightChars(trimmed, " \t,");
    if (trimmed.empty()) {
        wxLogError("Empty KML coordinates at char # %i.\n%s", Offset(element),
                   PointryXML::AtLine(element, "the list holds commas but no number"));
        return false;
    }

    const std::wstring text = trimmed.ToStdWstring();
    const size_t n = text.size();
    size_t pos = 0;
    // Every coordinate of a tuple is a number that a double holds; problem
    // says in words what is wrong with the one that is not.
    wxString problem;
    wxString written[2];
    const auto readCoordinate = [&](double& value, Coordinate which) {
        return ReadCoordinate(text, pos, value, which, &problem,
                              which == Altitude ? nullptr : &written[which]);
    };
    iterator first = end();
    size_t added = 0;
    while (pos < n) {
        double lon = 0, lat = 0, alt = NoAltitude;
        if (!readCoordinate(lon, Longitude))
            break;
        if (pos >= n) {
            problem = "the latitude is missing";
            break;
        }
        ++pos; // the separator, whatever it is
        if (!readCoordinate(lat, Latitude))
            break;
        if (pos < n) {
            if (text[pos] == ',') {
                ++pos;
                if (!readCoordinate(alt, Altitude))
                    break;
                if (pos < n)
                    ++pos;
            } else if (text[pos] == ' ') {
                ++pos;
            } else {
                problem = wxString::Format(
                    "%s follows the latitude, where a blank or a comma belongs",
                    text[pos] == '\t' ? wxString("a tab") : "\"" + wxString(text[pos]) + "\"");
                break;
            }
        }
        problem = CoordinateProblem(true, written[Latitude], true, lat);
        if (problem.empty())
            problem = CoordinateProblem(false, written[Longitude], true, lon);
        if (!problem.empty())
            break;
        if (clampToGround)
            alt = placemarkAltitude > NoAltitude ? placemarkAltitude : NoAltitude;
        record.lat = lat;
        record.lon = lon;
        record.alt = alt;
        push_back(record);
        if (added++ == 0) {
            first = std::prev(end());
            record.label.clear();
        }
        if (kind == KMLGeometryKind::Point)
            break;
    }
    if (!problem.empty()) {
        if (kind != KMLGeometryKind::Point)
            problem = wxString::Format("position %zu of the list: %s", added + 1, problem);
        wxLogError("Invalid KML coordinates format from char # %i.\n%s", Offset(element),
                   PointryXML::AtLine(element, problem));
        return false;
    }
    if (kind == KMLGeometryKind::Ring && added >= 2) {
        const MapPoint& last = back();
        if (last.lat != first->lat || last.lon != first->lon) {
            MapPoint closing = *first;
            closing.label.clear();
            closing.colour = polyColour;
            push_back(closing);
        }
    }
    AddBreak();
    return true;
}

bool Pointry::LoadKMLExtendedData(pugi::xml_node element)
{
    placemarkAltitude = NoAltitude;
    for (pugi::xml_node data : element.children("Data")) {
        if (TextDecoding::FromUTF8(data.attribute("name").value()).CmpNoCase("ELEVATION") != 0)
            continue;
        const wxString value = NodeText(data.child("value"));
        if (!value.empty())
            placemarkAltitude = ReadNumber(value);
        break;
    }
    return true;
}

bool Pointry::LoadKMLTrack(pugi::xml_node element, bool interpolate)
{
    if (!interpolate)
        AddBreak();
    LoadKMLAltitudeMode(NodeText(element.child("altitudeMode")));

    std::vector<wxString> whens;
    for (pugi::xml_node when : element.children("when"))
        whens.push_back(NodeText(when));

    // Positions are read whatever the number of timestamps: each takes the
    // when of its place, where there is one; the load warns once.
    bool ok = true;
    size_t j = 0;
    for (pugi::xml_node coord : element.children("gx:coord")) {
        const std::wstring text = NodeText(coord).ToStdWstring();
        // A blank position (a pause mark) is left out with its timestamp.
        if (text.find_first_not_of(L" \t\r\n") == std::wstring::npos) {
            ++j;
            continue;
        }
        double values[3] = {0, 0, 0};
        size_t pos = 0;
        bool read[3] = {false, false, false};
        wxString problems[2];
        wxString written[2];
        for (int i = 0; i < 3; ++i) {
            const Coordinate which = static_cast<Coordinate>(i);
            read[i] = i < 2 ? ReadCoordinate(text, pos, values[i], which, &problems[i],
                                             &written[i])
                            : ReadCoordinate(text, pos, values[i]);
            if (!std::isfinite(values[i]))
                values[i] = 0;
            if (pos < text.size())
                ++pos;
        }
        // The longitude and the latitude are numbers, the position one on
        // the Earth; a missing altitude reads as 0.
        wxString problem = !read[0]   ? problems[0]
                           : !read[1] ? problems[1]
                                      : CoordinateProblem(true, written[1], true, values[1]);
        if (problem.empty())
            problem = CoordinateProblem(false, written[0], true, values[0]);
        if (!problem.empty()) {
            wxLogError("Invalid KML coordinates format from char # %i.\n%s", Offset(coord),
                       PointryXML::AtLine(coord, problem));
            ok = false;
            break;
        }
        MapPoint record;
        record.lon = values[0];
        record.lat = values[1];
        record.alt = values[2];
        record.type = MapPointType::Vertex;
        record.colour = currentColour;
        record.altMode = currentAltMode;
        if (j < whens.size())
            record.label = whens[j];
        push_back(record);
        ++j;
    }
    if (ok && j != whens.size()) {
        if (unevenTracks++ == 0)
            firstUnevenTrackLine = PointryXML::Line(element);
    }
    if (!interpolate)
        AddBreak();
    return ok;
}

wxString Pointry::DecodeKMLText(wxString text)
{
    const wxString cdata = "<![CDATA[";
    const int at = text.Find(cdata);
    if (at != wxNOT_FOUND) {
        text.erase(0, at + cdata.length());
        psFileCommon::TrimLeftChars(text, " \t\n,");
        if (!text.empty()) {
            const int close = text.Find("]]>");
            if (close != wxNOT_FOUND)
                text.Truncate(close);
            psFileCommon::StripTags(text);
            text.Replace("&amp;", "&");
            text.Replace("&nbsp;", " ");
            text.Replace("&lt;", "<");
            text.Replace("&gt;", ">");
        }
    }
    text.Replace("\n", " ");
    psFileCommon::TrimLeftChars(text, " \t,");
    psFileCommon::TrimRightChars(text, " \t,");
    return text;
}

// ---------------------------------------------------------------- writer

namespace {
// Numbers are ASCII: copied straight, without a UTF-8 conversion. KML takes
// longitudes in [-180, 180].
void AppendCoordinateLine(std::string& out, const MapPoint& record)
{
    AppendFormattedNumber(out, WrapLongitudeOnce(record.lon), 6);
    out += ',';
    AppendFormattedNumber(out, record.lat, 6);
    out += ',';
    AppendFormattedNumber(out, record.alt > NoAltitude ? record.alt : 0, 6);
    out += '\n';
}

// An element's text as XML writers escape it: & < > as entities; the
// writable text holds no other character that needs one.
void AppendEscapedText(std::string& out, const wxString& text)
{
    const size_t from = out.size();
    psFileCommon::AppendWritableUTF8(out, text);
    if (out.find_first_of("&<>", from) == std::string::npos)
        return;
    const std::string plain = out.substr(from);
    out.resize(from);
    for (char c : plain) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// A comment must not hold "--" nor end with "-" to be well-formed XML.
wxString WellFormedComment(wxString text)
{
    while (text.Replace("--", "- -") > 0) {
    }
    if (text.EndsWith("-"))
        text += " ";
    return text;
}

// What follows a line's coordinates.
const char* const LineEnd = "</coordinates>\n\t\t\t\t</LineString>\n\t\t\t</Placemark>\n";

const char* KMLAltitudeModeText(double alt, int altMode)
{
    if (alt <= NoAltitude)
        return "clampToGround";
    if (altMode == AltitudeMode::Absolute)
        return "absolute";
    if (altMode == AltitudeMode::RelativeToGround)
        return "relativeToGround";
    return "";
}

// The file's text, handed to the save helper in blocks of a megabyte as it
// is made: every block is a system call. The text grows as it is made: a
// small file never takes a megabyte of memory.
class KMLOutput
{
public:
    explicit KMLOutput(SafeFileWriter& file) : file(file) {}
    std::string& Text() { return text; }
    // Hands the text on once a block is full.
    void Written()
    {
        if (text.size() >= BlockSize)
            Flush();
    }
    void Flush()
    {
        if (!text.empty())
            file.Write(text);
        text.clear();
    }

private:
    static constexpr size_t BlockSize = 1 << 20;
    SafeFileWriter& file;
    std::string text;
};

// Every placemark of the list in the file's order: visit(record, alt,
// altMode, coordinates) for each, where record gives the name and colour,
// alt and altMode the altitude mode, and coordinates is end() for a point
// and the first coordinate record for a line. The walk stops when visit
// returns false.
template <class Visit> void ForEachKMLPlacemark(const Pointry& list, Visit visit)
{
    using It = Pointry::const_iterator;
    // Points: every marked record, and every vertex that is a line piece of
    // its own (no line can be drawn of it).
    for (It it = list.begin(); it != list.end(); ++it) {
        bool point = it->type == MapPointType::Marked;
        if (it->type == MapPointType::Vertex) {
            const It next = std::next(it);
            point = (it == list.begin() || std::prev(it)->type == MapPointType::Break) &&
                    (next == list.end() || next->type == MapPointType::Break);
        }
        if (point && !visit(*it, it->alt, it->altMode, list.end()))
            return;
    }
    // Lines: each line's coordinates are its first record's and every
    // further record's up to the break.
    bool lineOpen = false;
    for (It it = list.begin(); it != list.end(); ++it) {
        if (it->type == MapPointType::Break) {
            lineOpen = false;
            continue;
        }
        if (lineOpen)
            continue;
        It start = it;
        if (start->type == MapPointType::Circle) {
            // A circle block: header and centre are not part of its ring.
            for (int skip = 0; skip < 2 && start != list.end() &&
                               start->type != MapPointType::Break;
                 ++skip)
                ++start;
            if (start == list.end() || start->type == MapPointType::Break) {
                it = std::prev(start);
                continue;
            }
            it = start;
        }
        const It next = std::next(start);
        if (next == list.end() || next->type == MapPointType::Break)
            continue;
        // The line's altitude mode is that of its first record with an
        // altitude; clampToGround when none has one.
        double alt = start->alt;
        int altMode = start->altMode;
        for (It r = start; r != list.end() && r->type != MapPointType::Break; ++r) {
            if (r->HasAltitude()) {
                alt = r->alt;
                altMode = r->altMode;
                break;
            }
        }
        if (!visit(*start, alt, altMode, start))
            return;
        lineOpen = true;
    }
}
} // namespace

void Pointry::SaveKMLPlacemark(std::string& out, const MapPoint& record, double alt, int altMode,
                               bool line)
{
    // The placemark stands at depth 3 (kml, Document, Folder), indented by tabs.
    out += "\t\t\t<Placemark>\n";
    if (!record.label.empty()) {
        out += "\t\t\t\t<name>";
        AppendEscapedText(out, record.label);
        out += "</name>\n";
    }
    const std::string colour = KMLColorText(WrittenColour(record.colour));
    const auto appendColour = [&] {
        out += "<color>";
        out += colour;
        out += "</color>\n";
    };
    if (record.label.empty() && !line) {
        out += "\t\t\t\t<Style />\n";
    } else {
        out += "\t\t\t\t<Style>\n";
        if (!record.label.empty()) {
            out += "\t\t\t\t\t<LabelStyle>\n\t\t\t\t\t\t";
            appendColour();
            out += "\t\t\t\t\t\t<colorMode>normal</colorMode>\n"
                   "\t\t\t\t\t\t<scale>2</scale>\n"
                   "\t\t\t\t\t</LabelStyle>\n";
        }
        if (line) {
            out += "\t\t\t\t\t<LineStyle>\n\t\t\t\t\t\t";
            appendColour();
            out += "\t\t\t\t\t\t<width>2</width>\n"
                   "\t\t\t\t\t</LineStyle>\n";
        }
        out += "\t\t\t\t</Style>\n";
    }
    out += line ? "\t\t\t\t<LineString>\n\t\t\t\t\t<tessellate>1</tessellate>\n"
                : "\t\t\t\t<Point>\n";
    const char* mode = KMLAltitudeModeText(alt, altMode);
    if (*mode) {
        out += "\t\t\t\t\t<altitudeMode>";
        out += mode;
        out += "</altitudeMode>\n";
    } else {
        out += "\t\t\t\t\t<altitudeMode />\n";
    }
    out += "\t\t\t\t\t<coordinates>";
    if (line)
        return; // the caller appends the coordinates and LineEnd
    AppendCoordinateLine(out, record);
    out += "</coordinates>\n\t\t\t\t</Point>\n\t\t\t</Placemark>\n";
}

bool Pointry::SaveKML(const wxString& path, const wxString& header, SaveDurability durability)
{
    if (empty()) {
        wxLogError("Found no data to save!  ");
        return false;
    }
    if (path.empty())
        return false;
    // A position the reader refuses ("nan", a latitude of 95) fails the whole file.
    if (const MapPoint* unreadable = FirstUnwritablePoint(WrittenOnTheGlobe)) {
        LogUnwritablePoint(*unreadable, path);
        return false;
    }
    // Only cut circle blocks: no placemark, and a file without one does not
    // read back, so nothing is written.
    bool anyPlacemark = false;
    ForEachKMLPlacemark(*this, [&](const MapPoint&, double, int, const_iterator) {
        anyPlacemark = true;
        return false;
    });
    if (!anyPlacemark) {
        wxLogError("Found no data to save!  ");
        return false;
    }

    SafeFileWriter file(path, durability);
    if (!file.Open()) {
        psFileCommon::SaveFailedMessage(file);
        return false;
    }
    KMLOutput output(file);
    std::string& out = output.Text();
    out += "<?xml version=\"1.0\"?>\n";
    // Cleaned after the characters a file cannot hold are gone, so that none
    // of "//", "-->" or "--" comes back when they are dropped.
    wxString comment = psFileCommon::WritableText(header);
    comment.Replace("//", "");
    comment.Replace("-->", "");
    if (!comment.empty()) {
        out += "<!--";
        psFileCommon::AppendWritableUTF8(out, WellFormedComment(comment));
        out += "-->\n";
    }
    out += "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n\t<Document>\n\t\t<Folder>\n";

    ForEachKMLPlacemark(*this, [&](const MapPoint& record, double alt, int altMode,
                                   const_iterator coordinates) {
        const bool line = coordinates != end();
        SaveKMLPlacemark(out, record, alt, altMode, line);
        if (line) {
            // A long line is formatted on several threads.
            OrderedChunks::FormatInOrder(
                coordinates,
                [this](const_iterator it) { return it != end() && it->type != MapPointType::Break; },
                AppendCoordinateLine,
                [&](const std::string& text) {
                    out += text;
                    output.Written();
                });
            out += LineEnd;
        }
        output.Written();
        return !file.HasFailed();
    });
    out += "\t\t</Folder>\n\t</Document>\n</kml>\n";
    output.Flush();
    if (file.HasFailed() || !file.Commit()) {
        psFileCommon::SaveFailedMessage(file);
        return false;
    }
    psFileCommon::NoteSaveLeftover(file);
    return true;
}
