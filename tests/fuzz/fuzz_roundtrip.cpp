// Fuzz target: load -> save -> load. The first byte picks the reader (own
// text, AMG, GPX, KML, OSM or GeoJSON); a list that loads is saved through
// every writer (own text, KML, GeoJSON), and every file a writer wrote must
// load again through its reader and give back the records written, as that
// format keeps them: types, positions and altitudes to the writer's
// precision (the own text's numbers exactly as written), colours and
// labels. The GeoJSON text, which the writer streams, must equal its value
// tree's text byte for byte. Every file a
// writer wrote must be valid UTF-8. A writer must save every list but one
// holding what it refuses (a position its reader would not take back).
#include "ColourPalette.h"
#include "FuzzSupport.h"
#include "NumericHelpers.h"
#include "Pointry.h"
#include "TextDecoding.h"
#include "pwxFileCommon.h"
#include "pwxJSON.h"

#include <wx/ffile.h>
#include <wx/filefn.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A number as a text file holds it (FormatNumber's text, read back).
double Written(double value, int decimals)
{
    char text[FormatNumberBufferSize];
    const size_t length = FormatNumberChars(value, decimals, text);
    double back = 0;
    std::from_chars(text, text + length, back);
    return back;
}

bool Near(double a, double b, double step)
{
    return std::fabs(a - b) <= step * std::max(1.0, std::fabs(a));
}

// A label as a text file keeps it: as every writer writes a text, on one line.
wxString KeptLabel(const wxString& label) { return psFileCommon::WritableText(label, true); }

bool SameRGB(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// One record written and its record read back: what the own text format
// keeps, positions to the 6 decimals written and altitudes to the 3.
bool SameRecord(const Pointry& list, const MapPoint& written, const MapPoint& read)
{
    if (written.type != read.type || Written(written.lat, 6) != read.lat ||
        Written(written.lon, 6) != read.lon || KeptLabel(written.label) != KeptLabel(read.label) ||
        !SameRGB(list.WrittenColour(written.colour), read.colour))
        return false;
    const bool altitude = written.HasAltitude() && Written(written.alt, 3) > NoAltitude;
    if (altitude != read.HasAltitude())
        return false;
    return !altitude || (Written(written.alt, 3) == read.alt && written.altMode == read.altMode);
}

// A record of a list, or a circle block: its header (the radius), centre
// and the number of records of its ring.
struct Item
{
    const MapPoint* record = nullptr; // the centre of a circle
    const MapPoint* header = nullptr;
    size_t ring = 0;
};

// The items the own text writer writes: every record but breaks, a circle
// as one item; a header without a centre is left out.
std::vector<Item> Items(const Pointry& list)
{
    std::vector<Item> items;
    bool afterBreak = true;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->type == MapPointType::Break) {
            afterBreak = true;
            continue;
        }
        Item item;
        if (it->type == MapPointType::Circle && afterBreak) {
            item.header = &*it;
            const auto centre = std::next(it);
            if (centre == list.end() || centre->type == MapPointType::Break)
                continue;
            item.record = &*centre;
            it = centre;
            while (std::next(it) != list.end() && std::next(it)->type != MapPointType::Break) {
                ++it;
                ++item.ring;
            }
        } else {
            item.record = &*it;
        }
        afterBreak = false;
        items.push_back(item);
    }
    return items;
}

// Whether the own text file read back holds the items of the list; false
// with what differs. A circle whose radius is written as 0 is no circle
// when read: such a list is not compared.
bool SameAsWritten(const Pointry& list, const Pointry& back, std::string& differs)
{
    const std::vector<Item> from = Items(list), to = Items(back);
    for (const Item& item : from)
        if (item.header && !(Written(item.header->lat, 3) > 0))
            return true;
    if (from.size() != to.size()) {
        differs = std::to_string(from.size()) + " records written, " + std::to_string(to.size()) +
                  " read back";
        return false;
    }
    for (size_t i = 0; i < from.size(); ++i) {
        const Item &a = from[i], &b = to[i];
        const bool same = SameRecord(list, *a.record, *b.record) && !a.header == !b.header &&
                          (!a.header || (Near(Written(a.header->lat, 3), b.header->lat, 1e-9) &&
                                         a.ring == b.ring));
        if (!same) {
            differs = "record " + std::to_string(i) + " of " + std::to_string(from.size());
            return false;
        }
    }
    return true;
}
// The records of a list between its breaks, one piece each: a placemark or
// feature of KML and GeoJSON reads back as one piece.
using Piece = std::vector<const MapPoint*>;
std::vector<Piece> Pieces(const Pointry& list)
{
    std::vector<Piece> pieces(1);
    for (const MapPoint& record : list) {
        if (record.type != MapPointType::Break)
            pieces.back().push_back(&record);
        else if (!pieces.back().empty())
            pieces.emplace_back();
    }
    if (pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

// A record as a format must give it back.
struct Kept
{
    int type = MapPointType::Vertex;
    double lat = 0, lon = 0, alt = NoAltitude;
    int altMode = AltitudeMode::Absolute;
    wxString label;
    unsigned char rgba[4] = {0, 0, 0, 0};

    void SetColour(const wxColour& colour)
    {
        rgba[0] = colour.Red();
        rgba[1] = colour.Green();
        rgba[2] = colour.Blue();
        rgba[3] = colour.Alpha();
    }
    bool HasAltitude() const { return alt > NoAltitude; }
};

// What a piece read back is compared with: the records it must hold, and
// whether they are the vertices of a line that the writer may have densified.
struct Expected
{
    std::vector<Kept> records;
    bool densified = false;
};

// How closely a format keeps positions and altitudes, and whether it keeps
// the altitude mode. Both formats keep a colour's alpha.
struct Keeps
{
    double step = 0; // relative difference allowed (0: exact)
    bool altMode = false;
};

bool SameKept(const Kept& want, const MapPoint& got, const Keeps& keeps)
{
    if (want.type != got.type || !Near(want.lat, got.lat, keeps.step) ||
        !Near(want.lon, got.lon, keeps.step) || want.label != got.label ||
        want.rgba[0] != got.colour.Red() || want.rgba[1] != got.colour.Green() ||
        want.rgba[2] != got.colour.Blue() || want.rgba[3] != got.colour.Alpha() ||
        want.HasAltitude() != got.HasAltitude())
        return false;
    return !want.HasAltitude() || (Near(want.alt, got.alt, keeps.step) &&
                                   (!keeps.altMode || want.altMode == got.altMode));
}

// A line's vertices in the piece read back, in order, the first and the last
// at its ends; between two vertices only positions the writer added along the
// segment (no label, an altitude only where both ends have one).
bool HoldsLine(const std::vector<Kept>& want, const Piece& got, const Keeps& keeps)
{
    if (want.empty() || got.empty() || !SameKept(want.front(), *got.front(), keeps) ||
        !SameKept(want.back(), *got.back(), keeps))
        return false;
    size_t at = 1;
    for (size_t i = 1; i < want.size(); ++i) {
        const bool altitudes = want[i - 1].HasAltitude() && want[i].HasAltitude();
        size_t added = 0;
        while (at < got.size() && !SameKept(want[i], *got[at], keeps)) {
            const MapPoint& between = *got[at];
            if (!between.label.empty() || between.type != want[i].type ||
                between.HasAltitude() != altitudes || ++added > 180)
                return false;
            ++at;
        }
        if (at == got.size())
            return false;
        ++at;
    }
    return at == got.size();
}

// Records in words, for the message of a finding.
std::string Shown(int type, double lat, double lon, double alt, int altMode,
                  const unsigned char (&rgba)[4], const wxString& label)
{
    std::string text = "\n  " + std::to_string(type) + " " +
                       std::string(FormatNumber(lat, 9).utf8_str()) + "," +
                       std::string(FormatNumber(lon, 9).utf8_str()) + "," +
                       std::string(FormatNumber(alt, 6).utf8_str()) + " mode " +
                       std::to_string(altMode) + " rgba";
    for (unsigned char part : rgba)
        text += " " + std::to_string(part);
    return text + " \"" + std::string(label.utf8_str()) + "\"";
}

std::string Shown(const std::vector<Kept>& records)
{
    std::string text;
    for (const Kept& k : records)
        text += Shown(k.type, k.lat, k.lon, k.alt, k.altMode, k.rgba, k.label);
    return text;
}

std::string Shown(const Piece& piece)
{
    std::string text;
    for (const MapPoint* r : piece) {
        Kept got;
        got.SetColour(r->colour);
        text += Shown(r->type, r->lat, r->lon, r->alt, r->altMode, got.rgba, r->label);
    }
    return text;
}

bool SamePieces(const std::vector<Expected>& want, const std::vector<Piece>& got,
                const Keeps& keeps, std::string& differs)
{
    if (want.size() != got.size()) {
        differs = std::to_string(want.size()) + " pieces written, " + std::to_string(got.size()) +
                  " read back";
        return false;
    }
    for (size_t i = 0; i < want.size(); ++i) {
        const Expected& piece = want[i];
        const bool same = piece.densified
                              ? HoldsLine(piece.records, got[i], keeps)
                              : piece.records.size() == got[i].size() &&
                                    std::equal(piece.records.begin(), piece.records.end(),
                                               got[i].begin(),
                                               [&](const Kept& a, const MapPoint* b) {
                                                   return SameKept(a, *b, keeps);
                                               });
        if (!same) {
            differs = "piece " + std::to_string(i) + " of " + std::to_string(want.size()) +
                      ", written:" + Shown(piece.records) + "\nread back:" + Shown(got[i]);
            return false;
        }
    }
    return true;
}

// A record as a KML file gives it back: the longitude within [-180, 180],
// numbers with 6 decimals, the label as the reader takes a placemark's name
// (the XML parser makes every line end a line feed), an altitude where the
// placemark's mode keeps one.
Kept KMLRecord(const MapPoint& record, int type, const wxString& label, const wxColour& colour,
               double alt, int altMode, Pointry& back)
{
    Kept kept;
    kept.type = type;
    kept.lat = Written(record.lat, 6);
    kept.lon = Written(WrapLongitudeOnce(record.lon), 6);
    if (!label.empty()) {
        wxString name = psFileCommon::WritableText(label);
        name.Replace("\r\n", "\n");
        name.Replace("\r", "\n");
        kept.label = back.DecodeKMLText(name);
    }
    kept.SetColour(colour);
    if (altMode == AltitudeMode::Absolute || altMode == AltitudeMode::RelativeToGround) {
        kept.alt = Written(alt, 6);
        kept.altMode = altMode;
    }
    return kept;
}

// What the KML file of a list reads back as: a point placemark for every
// marked record and every vertex that stands alone between breaks, then a
// line placemark for every piece of two or more records (a circle's ring
// without its header and centre). A placemark has one altitude mode, that of
// its first record with an altitude: a line without any is clamped to the
// ground, and in a line with one every record has an altitude (0 where it
// had none). A point without a label keeps no colour.
std::vector<Expected> KMLExpected(const Pointry& list, Pointry& back)
{
    std::vector<Expected> want;
    const std::vector<Piece> pieces = Pieces(list);
    const auto modeOf = [](const MapPoint& record) {
        return record.HasAltitude() ? record.altMode : -1;
    };
    for (const Piece& piece : pieces) {
        for (const MapPoint* record : piece) {
            if (record->type == MapPointType::Marked ||
                (record->type == MapPointType::Vertex && piece.size() == 1)) {
                const wxColour colour = record->label.empty()
                                            ? back.defaultColour
                                            : list.WrittenColour(record->colour);
                want.push_back({{KMLRecord(*record, MapPointType::Marked, record->label, colour,
                                           record->alt, modeOf(*record), back)}});
            }
        }
    }
    for (const Piece& piece : pieces) {
        const size_t first = piece.front()->type == MapPointType::Circle ? 2 : 0;
        if (piece.size() < first + 2)
            continue;
        const MapPoint& start = *piece[first];
        int mode = -1;
        for (size_t i = first; i < piece.size() && mode < 0; ++i)
            if (piece[i]->HasAltitude())
                mode = piece[i]->altMode;
        const wxColour colour = list.WrittenColour(start.colour);
        Expected line;
        for (size_t i = first; i < piece.size(); ++i) {
            const MapPoint& record = *piece[i];
            line.records.push_back(KMLRecord(record, MapPointType::Vertex,
                                             i == first ? start.label : wxString(), colour,
                                             record.HasAltitude() ? record.alt : 0, mode, back));
        }
        want.push_back(std::move(line));
    }
    return want;
}

// A record as a GeoJSON file gives it back: the longitude within [-180,
// 180], numbers exact, the label as the reader takes a feature's name, no
// altitude mode.
Kept GeoJSONRecord(const MapPoint& record, int type, const wxString& label,
                   const wxColour& colour, Pointry& back)
{
    Kept kept;
    kept.type = type;
    kept.lat = record.lat;
    kept.lon = WrapLongitudeOnce(record.lon);
    kept.alt = record.alt;
    if (!label.empty()) {
        std::string utf8;
        psFileCommon::AppendWritableUTF8(utf8, label);
        kept.label = back.LoadJSONLabel(psJSON::ordered_json{{"name", utf8}});
    }
    kept.SetColour(colour);
    return kept;
}

// What the GeoJSON file of a list reads back as. The records fall into
// groups of one colour, in list order; a group's single positions (vertex
// pieces of one record) read back as marked points, its lines (pieces of
// two or more vertices, which a colour change or a break ends; marked
// records are not in them) as lines with positions added along each
// segment; a circle's ring, after its header and centre, is a piece of its
// own. After all groups come the marked records and the labelled vertices
// (a circle's label stands on its last ring record) as labelled points.
std::vector<Expected> GeoJSONExpected(const Pointry& list, Pointry& back)
{
    struct Group
    {
        wxColour colour;
        Piece singles;
        std::vector<Piece> lines;
    };
    std::vector<Group> groups;
    Piece points;
    Piece piece;
    const auto endPiece = [&] {
        if (piece.size() == 1)
            groups.back().singles.push_back(piece.front());
        else if (piece.size() > 1)
            groups.back().lines.push_back(piece);
        piece.clear();
    };
    const auto inGroup = [&](const wxColour& colour) {
        if (groups.empty() || groups.back().colour != colour) {
            if (!groups.empty())
                endPiece();
            groups.push_back({colour, {}, {}});
        }
    };
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->type == MapPointType::Break) {
            if (!groups.empty())
                endPiece();
            continue;
        }
        inGroup(list.WrittenColour(it->colour));
        if (it->type == MapPointType::Marked) {
            points.push_back(&*it);
            continue;
        }
        if (it->type == MapPointType::Circle) {
            endPiece();
            if (++it == list.end())
                break;
            if (it->type == MapPointType::Break)
                continue;
            inGroup(list.WrittenColour(it->colour));
            while (std::next(it) != list.end() && std::next(it)->type != MapPointType::Break)
                piece.push_back(&*++it);
            if (!piece.empty() && !piece.back()->label.empty())
                points.push_back(piece.back());
            endPiece();
            continue;
        }
        piece.push_back(&*it);
        if (!it->label.empty())
            points.push_back(&*it);
    }
    if (!groups.empty())
        endPiece();

    std::vector<Expected> want;
    for (const Group& group : groups) {
        for (const MapPoint* single : group.singles)
            want.push_back({{GeoJSONRecord(*single, MapPointType::Marked, wxString(),
                                           group.colour, back)}});
        for (const Piece& line : group.lines) {
            Expected kept;
            kept.densified = true;
            for (const MapPoint* record : line)
                kept.records.push_back(GeoJSONRecord(*record, MapPointType::Vertex, wxString(),
                                                     group.colour, back));
            want.push_back(std::move(kept));
        }
    }
    for (const MapPoint* point : points)
        want.push_back({{GeoJSONRecord(*point, MapPointType::Marked, point->label,
                                       list.WrittenColour(point->colour), back)}});
    return want;
}

// Whether the writer of format must refuse the list, so that no file is
// written that would not load again: a record it writes whose position its
// reader refuses (and, for KML, no placemark at all).
bool MustRefuse(const Pointry& list, const std::string& format, Pointry& back)
{
    if (format == "pointry") {
        for (const Item& item : Items(list))
            if (!WrittenOnTheGlobe(*item.record))
                return true;
        return false;
    }
    if (format == "kml")
        return list.FirstUnwritablePoint(WrittenOnTheGlobe) || KMLExpected(list, back).empty();
    return list.FirstUnwritablePoint([](const MapPoint& record) {
        return IsReadablePosition(record.lat, record.lon) &&
               (!record.HasAltitude() || std::isfinite(record.alt));
    });
}

std::string Bytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (file.IsOpened()) {
        bytes.resize(static_cast<size_t>(file.Length()));
        bytes.resize(file.Read(bytes.data(), bytes.size()));
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    static const char* const readers[] = {"pointry", "amg", "gpx", "kml", "osm", "geojson"};
    const char* reader = readers[fuzz::TakeChoice(data, size, 6)];
    const wxString input = fuzz::WriteInput(std::string("input.") + reader, data, size);
    Pointry list;
    list.Load(input, false); // the readers of other formats keep what they read before a failure
    bool hasPoint = false;
    for (const MapPoint& record : list)
        hasPoint = hasPoint || record.type != MapPointType::Break;
    if (!hasPoint)
        return 0;
    for (const char* writer : {"pointry", "kml", "geojson"}) {
        const wxString output = fuzz::ScratchPath(std::string("saved.") + writer);
        wxRemoveFile(output);
        const std::string format = writer;
        if (!list.SaveData(output, "fuzz", SaveDurability::Unflushed)) {
            Pointry scratch;
            if (!MustRefuse(list, format, scratch))
                fuzz::Fail(std::string("a list read from ") + reader + " is not saved as " +
                           writer + ", and nothing in it is what that writer refuses");
            continue;
        }
        const std::string written = Bytes(output);
        if (!TextDecoding::IsWellFormedUTF8(written.data(), written.size()))
            fuzz::Fail(std::string("a list read from ") + reader + " is saved as " + writer +
                       " in bytes that are no UTF-8");
        if (format == "geojson") {
            // The text SaveJSONToFile writes for the tree without a byte
            // order mark.
            const wxString treePath = fuzz::ScratchPath("tree.geojson");
            wxRemoveFile(treePath);
            std::string tree;
            if (psJSON::SaveJSONToFile(wxFileName(treePath), list.BuildGeoJSONDocument("fuzz"),
                                       psJSON::ByteOrderMark::Omitted))
                tree = Bytes(treePath);
            if (tree != written)
                fuzz::Fail(std::string("a list read from ") + reader +
                           " is streamed as GeoJSON other than its value tree is written");
        }
        Pointry back;
        if (!back.Load(output, false))
            fuzz::Fail(std::string("a list read from ") + reader + " and saved as " + writer +
                       " does not load again");
        std::string differs;
        bool same = true;
        if (format == "pointry")
            same = SameAsWritten(list, back, differs);
        else if (format == "kml")
            same = SamePieces(KMLExpected(list, back), Pieces(back), Keeps{1e-12, true}, differs);
        else
            same = SamePieces(GeoJSONExpected(list, back), Pieces(back), Keeps{0, false}, differs);
        if (!same)
            fuzz::Fail(std::string("a list read from ") + reader + " and saved as " + writer +
                       " reads back other records: " + differs);
    }
    return 0;
}
