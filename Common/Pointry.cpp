#include "Pointry.h"

#include <atomic>

#include "ColourPalette.h"
#include "NumericHelpers.h"
#include "FileIdentity.h"
#include "pwxFileCommon.h"

#include <wx/log.h>

#include <cmath>
#include <new>

const wxString PointListSaveWildcard =
    "Pointry Files (*.pointry)|*.pointry|Pointry Text Files (*.pointry.txt)|*.pointry.txt|Text "
    "Files (*.txt)|*.txt|Comma Separated (*.csv)|*.csv|Keyhole Markup Format (*.kml)|*.kml|GeoJSON "
    "Format (*.json)|*.json";
const wxString PointListOpenWildcard =
    "All Recognised "
    "Files|*.pointry.txt;*.pointry;*.txt;*.csv;*.gpx;*.kml;*.osm;*.json;*.geojson;*.amg|Pointry "
    "Files (*.pointry)|*.pointry.txt;*.pointry|Text Files (*.txt)|*.txt|Comma Separated "
    "(*.csv)|*.csv|GPS eXchange Format (*.gpx)|*.gpx|Keyhole Markup Format (*.kml)|*.kml|"
    "OpenStreetMap XML (*.osm)|*.osm|GeoJSON Format (*.json)|*.json;*.geojson|AMG List Format "
    "(*.amg)|*.amg|All Files (*.*)|*.*";
const wxString PointListExtension = "pointry";
const wxString PointListSaveTitle = "Select GIS Map Data Output File...";
const wxString PointListOpenTitle = "Select GIS Map Data Input File...";

MapXY MapPointToXY(MapPoint point) { return MapXY{point.lon, point.lat}; }

namespace {
// A number as a reader reads it back from its written form.
bool WrittenWithin(double value, int decimals, double limit)
{
    if (!std::isfinite(value))
        return false;
    if (std::fabs(value) <= limit)
        return true;
    double back = 0;
    return ParseLeadingNumber(FormatNumber(value, decimals), back) > 0 && std::fabs(back) <= limit;
}
} // namespace

bool WrittenOnTheGlobe(const MapPoint& record)
{
    return WrittenWithin(record.lat, 6, 90) && WrittenWithin(record.lon, 6, 360) &&
           (!record.HasAltitude() || std::isfinite(record.alt));
}

wxString CoordinateProblem(bool latitude, wxString text, bool number, double value)
{
    const char* name = latitude ? "latitude" : "longitude";
    const int limit = static_cast<int>(latitude ? ReadableLatitude : ReadableLongitude);
    text.Trim(true).Trim(false);
    if (text.empty())
        return wxString::Format("%s is missing", name);
    constexpr size_t Shown = 40;
    if (text.length() > Shown)
        text = text.Left(Shown) + "...";
    if (!number || std::isnan(value))
        return wxString::Format("%s \"%s\" is not a number", name, text);
    if (value >= -limit && value <= limit)
        return wxString();
    return wxString::Format("%s %s is out of range (%d to %d)", name, text, -limit, limit);
}

Pointry::Pointry() = default;

unsigned long long Pointry::NewIdentity()
{
    // Lists may be made on helper threads (tests, the converter).
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

Pointry::~Pointry() { Clear(); }

void Pointry::TouchTail(size_t index)
{
    std::vector<TailChange>& held = tailChanges;
    unsigned long long count = ++changes;
    if (stampTaken.load(std::memory_order_relaxed)) {
        stampTaken.store(false, std::memory_order_relaxed);
    } else if (!held.empty() && latestTail + 1 == changes) {
        // No stamp lies between the latest change and this one (a long run
        // of appends): they are one change reaching as low as either.
        count = held.back().count;
        index = std::min(index, held.back().index);
        held.pop_back();
    }
    // Changes that reach no lower than this one tell nothing more.
    while (!held.empty() && held.back().index >= index)
        held.pop_back();
    if (held.size() >= TailHistory) {
        // Neighbours become one that reaches as low as the older and is as
        // late as the newer: a stamp between them is told the records
        // between their first records fewer than stay, never more. The pairs
        // merged lose the fewest records for their age, so that the latest
        // stamps stay exact and a jump in records (a stamp before a circle's
        // many records, after a long load) is kept.
        constexpr size_t TailExact = 16;
        std::pair<double, size_t> costs[TailHistory];
        const size_t pairs = held.size() - TailExact; // the latest stay as they are
        for (size_t i = 0; i < pairs; ++i)
            costs[i] = {static_cast<double>(held[i + 1].index - held[i].index) /
                            static_cast<double>(changes - held[i + 1].count + 1),
                        i};
        std::sort(costs, costs + pairs);
        bool merged[TailHistory] = {}; // the older of a pair merged into the newer
        size_t merges = 0;
        for (size_t k = 0; k < pairs && merges < TailHistory / 3; ++k) {
            const size_t i = costs[k].second;
            if (merged[i] || (i > 0 && merged[i - 1]) || merged[i + 1])
                continue;
            merged[i] = true;
            ++merges;
        }
        size_t kept = 0;
        for (size_t i = 0; i < held.size(); ++i) {
            if (merged[i]) {
                held[i + 1].index = held[i].index;
                continue;
            }
            held[kept++] = held[i];
        }
        held.resize(kept);
    }
    try {
        held.push_back({count, index});
    } catch (const std::bad_alloc&) {
        // No room to tell this change apart: it counts as any change, so
        // that a record taken off the end never fails.
        tailBase = changes;
        held.clear();
    }
    latestTail = changes;
}

size_t Pointry::UnchangedSince(const Stamp& seen) const
{
    if (seen.list != identity || seen.changes < tailBase || seen.changes > changes)
        return 0;
    // The changes rise in their records: the first after the stamp reaches lowest.
    for (const TailChange& c : tailChanges)
        if (c.count > seen.changes)
            return std::min(size(), c.index);
    return size();
}

void Pointry::AddBreak()
{
    if (empty())
        return;
    const MapPoint& last = back();
    if (!last.IsRealPoint() || last.type == MapPointType::Break)
        return;
    // Every break shares the palette's white: a list of a million lone points
    // then makes no colour of its own for each of them.
    emplace_back(BreakCoord, BreakCoord, NoAltitude, MapPointType::Break, wxString(),
                 Palette::White, AltitudeMode::Absolute);
}

void Pointry::Clear()
{
    clear();
    fileName.clear();
    fileIdentity = psFileCommon::FileIdentity();
}

void Pointry::EraseFrom(iterator first, iterator last)
{
    while (first != end()) {
        const bool wasLast = first == last;
        first = erase(first);
        if (wasLast)
            break;
    }
}

wxString CountOf(size_t count, const char* noun)
{
    return wxString::Format("%zu %s%s", count, noun, count == 1 ? "" : "s");
}

void Pointry::ResetReaderState()
{
    hubPoint.alt = NoAltitude;
    hubPoint.altMode = AltitudeMode::Absolute;
    breakEachPoint = false;
    starMode = false;
    newSegment = true;
    currentType = MapPointType::Marked;
    currentAltMode = AltitudeMode::Absolute;
    circleRadius = 0;
    currentColour = defaultColour;
    nothingReadReason.clear();
}

wxColour Pointry::WrittenColour(const wxColour& colour) const
{
    if (colour.IsOk())
        return colour;
    return defaultColour.IsOk() ? defaultColour : Palette::White;
}

void Pointry::LogUnwritablePoint(const MapPoint& record, const wxString& path) const
{
    int number = 0;
    for (const MapPoint& point : *this) {
        if (point.type != MapPointType::Break)
            ++number;
        if (&point == &record)
            break;
    }
    wxString data = FormatNumber(record.lat, 6) + "," + FormatNumber(record.lon, 6);
    if (record.HasAltitude())
        data += "," + FormatNumber(record.alt, 3);
    if (!record.label.empty()) {
        wxString label = record.label;
        label.Replace("\r\n", " ");
        label.Replace("\n", " ");
        label.Replace("\r", " ");
        data += "," + psFileCommon::QuoteCSVField(label);
    }
    wxLogError("Error: Attempt to save invalid point data to file.\n\nLatitude, Longitude or "
               "Altitude value out of range in point %d:\n%s\nNothing was saved to:\n%s",
               number, data, path);
}

const MapPoint* Pointry::FirstUnwritablePoint(bool (*readable)(const MapPoint&)) const
{
    // A circle block starts with a header (its radius), then the centre and the ring.
    bool inCircle = false;
    for (const MapPoint& point : *this) {
        const bool header = point.type == MapPointType::Circle && !inCircle;
        inCircle = point.type == MapPointType::Circle;
        if (point.type != MapPointType::Break && !header && !readable(point))
            return &point;
    }
    return nullptr;
}
