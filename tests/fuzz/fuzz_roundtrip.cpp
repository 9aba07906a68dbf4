// Fuzz target: load -> save -> load. The first byte picks the reader (own
// text, AMG, GPX, KML, OSM or GeoJSON); a list that loads is saved through
// every writer (own text, KML, GeoJSON), and every file a writer wrote must
// load again through its reader and give points again. The own text file
// must give back the records written: types, positions and altitudes to the
// writer's precision, colours and labels as the format keeps them. The
// GeoJSON text, which the writer streams, must equal its value tree's text
// byte for byte. Every file a writer wrote must be valid UTF-8.
#include "FuzzSupport.h"
#include "NumericHelpers.h"
#include "Pointry.h"
#include "TextDecoding.h"
#include "pwxJSON.h"

#include <wx/ffile.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A number as the own text file holds it.
double Written(double value, int decimals)
{
    double back = 0;
    ParseLeadingNumber(FormatNumber(value, decimals), back);
    return back;
}

bool Near(double a, double b, double step)
{
    return std::fabs(a - b) <= step * std::max(1.0, std::fabs(a));
}

// A label as a text file keeps it: on one line, without NUL and the other
// C0 controls but tab.
wxString KeptLabel(const wxString& label)
{
    wxString kept;
    for (wxUniChar c : label) {
        if (c == '\r' || c == '\n')
            kept += ' ';
        else if (c >= 0x20 || c == '\t')
            kept += c;
    }
    return kept;
}

bool SameRGB(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// One record written and its record read back: what the own text format keeps.
bool SameRecord(const Pointry& list, const MapPoint& written, const MapPoint& read)
{
    if (written.type != read.type || !Near(written.lat, read.lat, 1e-6) ||
        !Near(written.lon, read.lon, 1e-6) || KeptLabel(written.label) != KeptLabel(read.label) ||
        !SameRGB(list.WrittenColour(written.colour), read.colour))
        return false;
    const bool altitude = written.HasAltitude() && Written(written.alt, 3) > NoAltitude;
    if (altitude != read.HasAltitude())
        return false;
    return !altitude || (Near(written.alt, read.alt, 1e-3) && written.altMode == read.altMode);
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
        if (!list.SaveData(output, "fuzz"))
            continue;
        const std::string written = Bytes(output);
        if (!TextDecoding::IsWellFormedUTF8(written.data(), written.size()))
            fuzz::Fail(std::string("a list read from ") + reader + " is saved as " + writer +
                       " in bytes that are no UTF-8");
        if (std::string(writer) == "geojson") {
            const wxString tree = fuzz::ScratchPath("tree.geojson");
            if (!psJSON::SaveJSONToFile(wxFileName(tree), list.BuildGeoJSONDocument("fuzz")) ||
                Bytes(tree) != Bytes(output))
                fuzz::Fail(std::string("a list read from ") + reader +
                           " is streamed as GeoJSON other than its value tree is written");
        }
        Pointry back;
        if (!back.Load(output, false))
            fuzz::Fail(std::string("a list read from ") + reader + " and saved as " + writer +
                       " does not load again");
        std::string differs;
        if (std::string(writer) == "pointry" && !SameAsWritten(list, back, differs))
            fuzz::Fail(std::string("a list read from ") + reader +
                       " and saved as own text reads back other records: " + differs);
    }
    return 0;
}
