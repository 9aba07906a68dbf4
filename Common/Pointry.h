#pragma once
// Point records and the point list with its readers and writers.
#include "KMLStyle.h"
#include "LargePageMemory.h"
#include "FileIdentity.h"
#include "SaveDurability.h"

#include <nlohmann/json_fwd.hpp>
#include <wx/colour.h>
#include <wx/string.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}
namespace TextDecoding {
class LineReader;
}

namespace MapPointType {
enum Value : int
{
    Vertex = 0, // plain vertex of a line piece
    Marked = 1, // drawn with marker and label
    Break = 2,  // ends a line piece
    Circle = 3  // record of a circle block
};
} // namespace MapPointType

namespace AltitudeMode {
enum Value : int
{
    Absolute = 0,
    RelativeToGround = 1
};
} // namespace AltitudeMode

// Kind of a KML coordinates element.
namespace KMLGeometryKind {
enum Value : int
{
    Point = 1,
    Line = 2,
    Ring = 3
};
} // namespace KMLGeometryKind

constexpr double NoAltitude = -9999.0;     // an altitude is present when greater than this
constexpr double BreakCoord = -999.0;      // latitude and longitude of a break record
constexpr double RealPointMinLat = -900.0; // a record is a real point above this latitude

struct MapPoint
{
    double lat = 0;          // degrees; circle header: radius in km; break: -999
    double lon = 0;          // degrees; circle header: 0; break: -999
    double alt = NoAltitude; // metres
    int type = MapPointType::Vertex;
    wxString label;
    wxColour colour{0, 0, 0}; // palette black
    int altMode = AltitudeMode::Absolute;

    MapPoint() = default;
    MapPoint(double lat, double lon, double alt, int type, const wxString& label,
             const wxColour& colour, int altMode = AltitudeMode::Absolute)
        : lat(lat), lon(lon), alt(alt), type(type), label(label), colour(colour), altMode(altMode)
    {
    }

    bool IsRealPoint() const { return lat > RealPointMinLat; }
    bool HasAltitude() const { return alt > NoAltitude; }
};

// The positions every reader takes: latitude within [-90, 90] and longitude
// within [-360, 360], the own text format's range (NaN is neither).
constexpr double ReadableLatitude = 90;
constexpr double ReadableLongitude = 360;
inline bool IsReadablePosition(double lat, double lon)
{
    return lat >= -ReadableLatitude && lat <= ReadableLatitude && lon >= -ReadableLongitude &&
           lon <= ReadableLongitude;
}

// Why a reader refuses a coordinate, in words: "latitude 95 is out of range
// (-90 to 90)", "longitude \"abc\" is not a number", "latitude is missing";
// empty when IsReadablePosition takes it. text is the coordinate as the file
// writes it; number tells whether it reads as a number, value (which may be
// too large for a double: infinite) then holds it.
wxString CoordinateProblem(bool latitude, wxString text, bool number, double value);

// Plane point of a record: x = longitude, y = latitude.
struct MapXY
{
    double x = 0;
    double y = 0;
};
MapXY MapPointToXY(MapPoint point);

// True when the record's position, written with 6 decimals (FormatNumber),
// reads back as a latitude within 90 and a longitude within 360 degrees,
// with a finite altitude or none: what the own text and KML readers take.
bool WrittenOnTheGlobe(const MapPoint& record);

// The first line of the message of a load that finds no point in its file:
// the path and what the file holds follow.
inline const char* const kFoundNothingWords = "Found no points to load in the file:";

// "1 node", "103 nodes": a count with its noun, the plural made with an s.
wxString CountOf(size_t count, const char* noun);

// Texts of the point-list file choosers.
extern const wxString PointListSaveWildcard;
extern const wxString PointListOpenWildcard;
extern const wxString PointListExtension;
extern const wxString PointListSaveTitle;
extern const wxString PointListOpenTitle;

// One step from a JSON document's root to a value: a member's name, or an
// array's index when member is null.
struct JSONPathStep
{
    const char* member = nullptr;
    size_t index = 0;
};

// Index of a GeoJSON type name (Point ... FeatureCollection), -1 for any other text.
int GeoJSONTypeIndex(const wxString& type);

// The records live in pools of huge pages: a list of a million records
// then costs a few hundred page faults instead of tens of thousands.
class Pointry : public std::list<MapPoint, RecordAllocator<MapPoint>>
{
public:
    Pointry();
    virtual ~Pointry();
    Pointry(const Pointry&) = delete;
    Pointry& operator=(const Pointry&) = delete;

    // Each list has an identity of its own and counts its changes: every
    // member through which records can change (non-const iterators and
    // references included) moves the count, so a drawing of the list made
    // at one stamp shows it for as long as the stamp stays.
    struct Stamp
    {
        unsigned long long list = 0, changes = 0;
        bool operator==(const Stamp& o) const { return list == o.list && changes == o.changes; }
        bool operator!=(const Stamp& o) const { return !(*this == o); }
    };
    Stamp ChangeStamp() const
    {
        stampTaken.store(true, std::memory_order_relaxed);
        return {identity, changes};
    }
    // How many records at the front of the list are those it held at the
    // stamp: all of them when the stamp is the list's own, the records below
    // the least one appended, taken off the end or reached through back()
    // since then (pushes and pops at the end touch nothing before them), and
    // none after any other change or for another list's stamp.
    size_t UnchangedSince(const Stamp& seen) const;

    using Records = std::list<MapPoint, RecordAllocator<MapPoint>>;
    iterator begin() { return Touch(), Records::begin(); }
    iterator end() { return Touch(), Records::end(); }
    const_iterator begin() const { return Records::begin(); }
    const_iterator end() const { return Records::end(); }
    reverse_iterator rbegin() { return Touch(), Records::rbegin(); }
    reverse_iterator rend() { return Touch(), Records::rend(); }
    const_reverse_iterator rbegin() const { return Records::rbegin(); }
    const_reverse_iterator rend() const { return Records::rend(); }
    reference front() { return Touch(), Records::front(); }
    reference back() { return TouchTail(size() - 1), Records::back(); }
    const_reference front() const { return Records::front(); }
    const_reference back() const { return Records::back(); }
    template <class... A> void push_back(A&&... a)
    {
        TouchTail(size()), Records::push_back(std::forward<A>(a)...);
    }
    template <class... A> void push_front(A&&... a)
    {
        Touch(), Records::push_front(std::forward<A>(a)...);
    }
    template <class... A> reference emplace_back(A&&... a)
    {
        return TouchTail(size()), Records::emplace_back(std::forward<A>(a)...);
    }
    template <class... A> reference emplace_front(A&&... a)
    {
        return Touch(), Records::emplace_front(std::forward<A>(a)...);
    }
    template <class... A> iterator emplace(A&&... a)
    {
        return Touch(), Records::emplace(std::forward<A>(a)...);
    }
    template <class... A> iterator insert(A&&... a)
    {
        return Touch(), Records::insert(std::forward<A>(a)...);
    }
    template <class... A> iterator erase(A&&... a)
    {
        return Touch(), Records::erase(std::forward<A>(a)...);
    }
    template <class... A> void assign(A&&... a) { Touch(), Records::assign(std::forward<A>(a)...); }
    template <class... A> void resize(A&&... a) { Touch(), Records::resize(std::forward<A>(a)...); }
    template <class... A> void remove_if(A&&... a)
    {
        Touch(), Records::remove_if(std::forward<A>(a)...);
    }
    template <class... A> void unique(A&&... a) { Touch(), Records::unique(std::forward<A>(a)...); }
    template <class... A> void sort(A&&... a) { Touch(), Records::sort(std::forward<A>(a)...); }
    void remove(const MapPoint&) = delete; // MapPoint has no equality
    void pop_back() { TouchTail(size() - 1), Records::pop_back(); }
    void pop_front() { Touch(), Records::pop_front(); }
    void clear() noexcept { Touch(), Records::clear(); }
    void reverse() noexcept { Touch(), Records::reverse(); }
    // The other list changes too.
    template <class... A> void splice(const_iterator at, Pointry& other, A&&... a)
    {
        Touch(), other.Touch(), Records::splice(at, other, std::forward<A>(a)...);
    }
    // Moves the last record to the front of other, allocating nothing: for
    // this list a change at its end only.
    void MoveLastToFront(Pointry& other)
    {
        TouchTail(size() - 1);
        other.Touch();
        other.Records::splice(other.Records::begin(), *this, std::prev(Records::end()));
    }
    template <class... A> void merge(Pointry& other, A&&... a)
    {
        Touch(), other.Touch(), Records::merge(other, std::forward<A>(a)...);
    }
    void swap(Pointry& other) { Touch(), other.Touch(), Records::swap(other); }

    // Reads a point list, the reader chosen by the extension (letter case ignored).
    // A failed load takes back what it added and leaves the file name as it
    // was; a replace-load that fails leaves an empty list without a name.
    bool Load(const wxString& path, bool append);
    // Writes the list, the writer chosen by the extension; failures are logged.
    // True when the file was written.
    bool SaveData(const wxString& path, const wxString& header,
                  SaveDurability durability = SaveDurability::Flushed);
    // False, with a logged message that names the formats that can be
    // written, for a name Load would read with a reader that has no writer
    // (.gpx, .osm, .amg): a list saved under it would not load again.
    static bool CanSaveAs(const wxString& path);

    // Appends a break only after a real point that is not a break.
    void AddBreak();
    // Removes all records and forgets the file name; the reader state stays.
    void Clear();
    // Removes first through last, both included (stops at the end of the list).
    void EraseFrom(iterator first, iterator last);
    // The reader state at the start of every load.
    void ResetReaderState();

    // Circles and radials (appended at the end).
    void AddCircle(double lat, double lon, double radius, wxColour colour, wxString label,
                   double alt, int altMode);
    void AddRadials(double lat, double lon, double distance, int step, wxColour colour, double alt);

    // Own text format: one line; true when the load must stop.
    bool AddFromString(wxString line);

    // AMG list format.
    bool LoadAMG(const wxString& path, bool append);
    bool AddFromAMGString(wxString line, TextDecoding::LineReader& lines);

    // GPX.
    bool LoadGPX(const wxString& path, bool append);
    bool AddGPXWaypoint(pugi::xml_node element, int type);

    // KML styles and reader.
    bool DecodeKMLColorElement(pugi::xml_node parent, wxColour& out);
    bool LoadKMLStyle(pugi::xml_node style, wxString& outId);
    bool LoadKMLStyleMap(pugi::xml_node styleMap);
    wxString ApplyKMLStyleUrl(wxString styleUrl);
    bool LoadKML(const wxString& path, bool append);
    bool LoadKMLFeature(pugi::xml_node element);
    bool LoadKMLPlacemark(pugi::xml_node element);
    bool LoadKMLGeometry(pugi::xml_node element, bool keepAltitudeMode);
    bool LoadKMLPolygon(pugi::xml_node element);
    bool LoadKMLCoordinates(pugi::xml_node element, int kind);
    bool LoadKMLExtendedData(pugi::xml_node element);
    bool LoadKMLTrack(pugi::xml_node element, bool interpolate);
    bool LoadKMLMultiTrack(pugi::xml_node element);
    bool LoadKMLMultiGeometry(pugi::xml_node element);
    void LoadKMLAltitudeMode(const wxString& text);
    wxString DecodeKMLText(wxString text);

    // KML writer.
    bool SaveKML(const wxString& path, const wxString& header,
                 SaveDurability durability = SaveDurability::Flushed);
    // Appends the placemark of a record as the file holds it, altitude mode
    // from alt and altMode; a line's ends after "<coordinates>", for its
    // coordinate lines to follow.
    void SaveKMLPlacemark(std::string& out, const MapPoint& record, double alt, int altMode,
                          bool line);

    // OpenStreetMap XML.
    bool LoadOSM(const wxString& path, bool append);

    // GeoJSON reader.
    bool LoadGeoJSON(const wxString& path, bool append);
    bool LoadJSONFeature(nlohmann::ordered_json feature);
    bool LoadJSONGeometry(nlohmann::ordered_json geometry, wxColour colour, wxString label);
    bool LoadJSONCoordinates(nlohmann::ordered_json coordinates, int typeCode, wxColour colour,
                             wxString label);
    wxColour LoadJSONColour(const nlohmann::ordered_json& object);
    wxString LoadJSONLabel(const nlohmann::ordered_json& object);

    // GeoJSON writer.
    bool SaveGeoJSON(wxString path, wxString header,
                     SaveDurability durability = SaveDurability::Flushed);
    nlohmann::ordered_json& AddJSONPosition(nlohmann::ordered_json& out, MapPoint record);
    void AddJSONGreatCircle(nlohmann::ordered_json& piece, MapPoint from, MapPoint to);
    // The coordinates are taken over, not copied (callers move them in).
    nlohmann::ordered_json& SaveJSONMultiPoint(nlohmann::ordered_json& feature,
                                               nlohmann::ordered_json coordinates,
                                               const wxColour& colour);
    nlohmann::ordered_json& SaveJSONMultiLineString(nlohmann::ordered_json& feature,
                                                    nlohmann::ordered_json coordinates,
                                                    const wxColour& colour);
    nlohmann::ordered_json& SaveJSONPoint(nlohmann::ordered_json& feature,
                                          const nlohmann::ordered_json& position,
                                          const wxString& label, const wxColour& colour);
    // The document SaveGeoJSON writes, as a value tree (SaveGeoJSON streams
    // the same text without building it). Sets hasRelativeAlt as a save does.
    nlohmann::ordered_json BuildGeoJSONDocument(wxString header);

    wxString fileName;                       // file last loaded, or last saved as own text
    psFileCommon::FileIdentity fileIdentity; // that file as loaded or last saved
    wxColour defaultColour{255, 255, 255};   // colour of records where the file gives none

    // Reader state, shared by the readers.
    bool newSegment = false;     // next data point starts a new group (star mode)
    bool breakEachPoint = false; // a break after every data point
    int currentType = MapPointType::Vertex;
    bool starMode = false;
    wxColour currentColour{255, 255, 255};
    wxColour pointColour{128, 128, 128};         // KML Point placemarks
    wxColour polyColour{128, 128, 128};          // KML polygon rings
    double circleRadius = 0;                     // km, command R
    MapPoint hubPoint;                           // first point of the current star group
    int datum = 0;                               // AMG grid datum
    int currentAltMode = AltitudeMode::Absolute; // also the own text writer's running mode
    bool hasRelativeAlt = false;                 // GeoJSON writer
    bool clampToGround = false;                  // KML reader
    wxString placemarkName;                      // KML reader
    KMLStyleList styles;                         // styles of the KML file being read
    double placemarkAltitude = NoAltitude;       // KML reader
    size_t unevenTracks = 0;     // KML reader: tracks whose when and gx:coord counts differ
    int firstUnevenTrackLine = -1; // the first one's line
    size_t lineNumber = 0;                       // lines of a text list read so far (own text, AMG)
    // What a file that gave no point holds, in words ("none of its 103 nodes
    // has a name: ..."), set by the reader; Load tells it.
    wxString nothingReadReason;

    // The colour a writer gives a record: an unset colour (not IsOk) is the
    // list's default colour, as every reader gives records without one.
    wxColour WrittenColour(const wxColour& colour) const;

    // Logs why a save writes nothing: the record (named by its number among
    // the list's points, its coordinates and label) is one the format's
    // reader would refuse, so the file would not load again.
    void LogUnwritablePoint(const MapPoint& record, const wxString& path) const;
    // The first record a save may write (anything but breaks and the headers
    // of circle blocks) for which readable is false, or nullptr.
    const MapPoint* FirstUnwritablePoint(bool (*readable)(const MapPoint&)) const;

private:
    // Any change: no record is known to stay.
    void Touch()
    {
        tailBase = ++changes;
        tailChanges.clear();
        stampTaken.store(false, std::memory_order_relaxed);
    }
    // A change of the records from index on only.
    void TouchTail(size_t index);
    unsigned long long identity = NewIdentity(); // never the same for two lists
    unsigned long long changes = 0;
    // Since the change count tailBase only records at the end changed: the
    // latest of those changes, oldest first, each with the first record it
    // changed. One that a later change reaching as far down makes moot is
    // left out, so that the records rise from each to the next.
    struct TailChange
    {
        unsigned long long count;
        size_t index;
    };
    static constexpr size_t TailHistory = 64;
    unsigned long long tailBase = 0;
    std::vector<TailChange> tailChanges;
    // A stamp was taken since the latest change: without one, nothing can
    // tell that change from the next, and the two are held as one.
    mutable std::atomic<bool> stampTaken{false};
    unsigned long long latestTail = 0; // the count after the latest change at the end
    static unsigned long long NewIdentity();

    // GeoJSON reader: where the value being read stands in the document, and
    // the file it was parsed from, for the line numbers of messages.
    std::vector<JSONPathStep> jsonPath;
    FILE* jsonSource = nullptr;
    // "line 3: " (the line of the value being read) and the problem.
    wxString AtJSONLine(const wxString& problem);

    // Hands the file to the reader of its extension.
    bool ReadByExtension(const wxString& path, bool append);
    // The end of the list as it is now, for PointAddedSince.
    struct EndMark
    {
        bool hadRecords;
        const_iterator last; // the last record then, when there was one
    };
    EndMark MarkEnd() const;
    // Whether a point (a record that is no break) follows the mark.
    bool PointAddedSince(const EndMark& mark) const;
    // Own text and AMG loads: shared open, read loop and closing break.
    bool LoadTextList(const wxString& path, bool append, bool amg);
    bool SaveText(const wxString& path, const wxString& header,
                  SaveDurability durability = SaveDurability::Flushed);
    // Trims the line; true when it was an empty line, a comment or a command (applied).
    bool ReadNonDataLine(wxString& line);
    // Applies a command of the own text format (first character already tested).
    void ApplyCommand(const wxString& line);
    // Sets the point type and grouping of a command; a new group starts.
    void StartGroup(int type, bool breakEach, bool star, bool addBreak);
    // Places a data point in the current mode (star, circle or plain).
    void PlacePoint(MapPoint record);
};
