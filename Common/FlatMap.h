#pragma once
// The world map panel: a plate carree world picture (or a 1:1 crop of a
// high-resolution one when zoomed), the equator, a dotted graticule and
// point lists drawn with geodesic segments split at the date line.
#include "PlotPanel.h"
#include "Pointry.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

// Label policy of FlatMap::DrawPointList.
namespace LabelMode {
enum : int
{
    MarkersAndLabels = 0,
    MarkersOnly = 1,
    LabelsWithDots = 2,
    LinesOnly = 3,
    AllLabels = 4
};
}

// The zoom state a SetZoom request gives: the crop of the map picture and
// the world rectangle shown.
struct ZoomState
{
    bool zoomed = false;
    wxRect crop;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
};

// Pure pieces of the world map's arithmetic, usable without a window.
namespace FlatMapMath {
// The rectangle shrunk to a picture's aspect ratio; it keeps its top-left corner.
wxRect LetterboxToPicture(const wxRect& rect, int pictureWidth, int pictureHeight);
// The same for a crop shown while zoomed.
wxRect LetterboxToCrop(const wxRect& rect, int cropWidth, int cropHeight);

struct Graticule
{
    int lineStep; // degrees between meridians and between parallels
    int dotStep;  // degrees between the dots along them
};
Graticule GraticuleFor(int rectWidth, bool zoomed);

// One straight piece of a segment, in (longitude, latitude).
struct LinePiece
{
    double lon1, lat1, lon2, lat2;
};
// A segment with its longitudes folded once into [-180, 180], split where it
// crosses the date line; returns the number of pieces (1 or 2).
int SplitAtDateLine(double lat1, double lon1, double lat2, double lon2, LinePiece pieces[2]);

// Pieces of a geodesic line between two points that differ by dLat, dLon degrees.
int GeodesicPieces(double dLat, double dLon);

// How far the ends of a curved line's pieces may lie from the straight line
// between its two points. The end of the piece at fraction t of the curve's
// length (an ellipsoidal geodesic or a great circle) lies within
// t (1 - t) lat + CurveMargin degrees of latitude and t (1 - t) lon +
// CurveMargin degrees of longitude of (lat1 + t dLat, lon1 + t dLon).
struct CurveBound
{
    double dLat = 0, dLon = 0; // lat2 - lat1, and lon2 - lon1 the short way round
    double lat = 0, lon = 0;
};
// The solvers' own error in degrees, with ample room.
constexpr double CurveMargin = 1e-6;
// False where no such bound is given: near a pole, near or across the date
// line, beyond 1000 km, or for points off the globe. Along the curve,
// |d2 lat / ds2| <= (tan lat + 3 e2 / 2 / (1 - e2)) / R2 and
// |d2 lon / ds2| <= sin lat / (R2 cos2 lat), with R below every radius of
// curvature, lat the largest latitude the curve can reach and s the distance;
// the straight line between the ends of a function misses it by at most
// t (1 - t) / 2 times the largest second derivative.
bool StraightCurveBound(double lat1, double lon1, double lat2, double lon2, CurveBound& bound);

// A box in world coordinates, (x0, y0) its least corner.
struct WorldBox
{
    double x0, y0, x1, y1;
};
// The box that holds every piece of the curve from (lat1, lon1) that the
// bound describes, in (longitude, latitude).
WorldBox CurveBox(double lat1, double lon1, const CurveBound& bound);

// First picture pixel of a crop spanning spanLess1 + 1 pixels centred on
// centre, moved inside a picture of size pixels where it would stick out.
int CropStart(int centre, int spanLess1, int size);

// A world-map zoom request centred on (lat, lon) for a buffer of
// (bufferWidthLess1 + 1) x (bufferHeightLess1 + 1); picture is the map
// picture's size, (0, 0) when there is none. lat, lon and zoom come back as
// the centre and state actually used.
ZoomState WorldZoom(bool& zoom, double& lat, double& lon, int bufferWidthLess1,
                    int bufferHeightLess1, const wxSize& picture);
} // namespace FlatMapMath

// A list's records in blocks of 8, 128, 2048, ... records, each with a box
// that holds its records' points and the lines between them as a panel
// draws them, so that a walk can pass over a block that a view shows within
// one pixel or not at all. Made for a list as it stands, and brought up to
// it again after records were appended or taken off its end by making only
// the blocks those records fall in (the last leaves and the blocks above
// them); the iterators it keeps are those of that list.
class RecordBlocks
{
public:
    // How the panel draws the line between two records.
    enum class Lines
    {
        Curves,       // geodesics or great circles
        Straight,     // straight lines
        DateLineSplit // straight lines, split at the date line
    };
    // The world point of a record's latitude and longitude as the panel draws it.
    using PointFn = std::function<void(double lat, double lon, double& x, double& y)>;
    void Build(const Pointry& list, Lines lines, const PointFn& point);
    // The blocks made again for the list from its record unchanged on: the
    // records before it are the ones the blocks were made for.
    void Update(const Pointry& list, size_t unchanged, Lines lines, const PointFn& point);

    enum : uint8_t
    {
        // Every record a vertex in one colour, every line between them drawn
        // within the box: a walk may pass over it.
        Passable = 1,
        Labelled = 2, // a record has a label
        // The line into the first record from the one before it is drawn in
        // the same colour within the box too.
        Joined = 4
    };
    struct Node
    {
        float x0, y0, x1, y1; // the box, rounded outward
        uint8_t flags;
    };
    static constexpr int LeafBits = 3; // 8 records make a block of the first level
    static constexpr int Bits = 4;     // 16 blocks of a level make one of the next
    size_t Records() const { return records; }
    int Levels() const { return static_cast<int>(levels.size()); }
    static int Shift(int level) { return LeafBits + Bits * level; }
    // The block of a level that holds a record.
    const Node& Block(int level, size_t record) const
    {
        return levels[level][record >> Shift(level)];
    }
    // One past the last record of that block.
    size_t BlockEnd(int level, size_t record) const
    {
        const size_t end = ((record >> Shift(level)) + 1) << Shift(level);
        return end < records ? end : records;
    }
    // The iterator of a record at the start of a block, or of the list's end.
    Pointry::const_iterator At(size_t record, Pointry::const_iterator listEnd) const
    {
        return record < records ? starts[record >> LeafBits] : listEnd;
    }
    // The latitude and longitude of the record before the end of a block
    // (the last of its leaf), read without the record.
    struct Point
    {
        double lat, lon;
    };
    const Point& Before(size_t blockEnd) const { return lasts[(blockEnd - 1) >> LeafBits]; }
    size_t MemoryBytes() const;

    // What the blocks were made for, and the list's stamp then.
    std::vector<unsigned long long> key;
    Pointry::Stamp stamp;

private:
    size_t records = 0;
    std::vector<Pointry::const_iterator> starts;
    std::vector<Point> lasts; // each leaf's last record
    std::vector<std::vector<Node>> levels;
};

class FlatMap : public PlotPanel
{
public:
    explicit FlatMap(wxWindow* parent);
    ~FlatMap() override;

    // Redraws the base map into a fresh buffer.
    void DrawMap();
    // Shrinks the rectangle to the shown picture's aspect ratio.
    void LetterboxRect(wxRect& rect) const;
    void SetZoom(bool& zoom, double& lat, double& lon);

    virtual void DrawMarker(double lat, double lon, const wxColour& colour, const wxString& label,
                            int shape);
    // Draws the list; a null pointer or an empty list draws nothing.
    virtual void DrawPointList(const Pointry* points, bool ellipsoid, bool geodesic, int labelMode,
                               int shape);
    virtual void DrawSegment(double lat1, double lon1, double lat2, double lon2);
    void DrawGeodesic(int pieces, double lat1, double lon1, double lat2, double lon2);
    void DrawGreatCircle(int pieces, double lat1, double lon1, double lat2, double lon2);

    // The ends of curve pieces are solved on the ellipsoid or sphere only
    // where the straight line between the curve's points could put one on
    // another pixel (see FlatMapMath::StraightCurveBound); on: always solved
    // (the reference in tests).
    bool exactCurves = false;
    // Drawing sized to the screen: a line's run of records that stays on one
    // pixel is that pixel, a geodesic a few pixels long one straight line,
    // and a list drawn again over the same picture and view gives back its
    // pixels. Off: every record drawn in full each time (the reference in
    // tests).
    bool screenPixels = true;
    // With screenPixels: a list's records kept in blocks (RecordBlocks), and
    // a block that the view shows within one pixel or not at all passed over
    // with the pixel it shows. Off: the walk visits every record (the
    // reference in tests).
    bool blockIndex = true;
    // The blocks of the list drawn last, null before.
    const RecordBlocks* Blocks() const { return blocks.get(); }
    // How often blocks were made anew for a whole list.
    size_t BlocksMade() const { return blocksMade; }

    double viewXMin = 0, viewXMax = 1, viewYMin = 0, viewYMax = 1;
    bool showEquator = true;
    wxBitmap* defaultPicture = nullptr; // owned: the built-in "defaultmap"
    wxBitmap* mapPicture = nullptr;     // not owned, may be null
    bool zoomed = false;
    bool showGrid = false;
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;

protected:
    using InverseFn = void (*)(double, double, double, double, double&, double&, double&);
    using DirectFn = void (*)(double, double, double, double, double&, double&, double&);
    // A curved line in pieces between the points of the inverse solution.
    void DrawCurve(InverseFn inverse, DirectFn direct, int pieces, double lat1, double lon1,
                   double lat2, double lon2);
    // The marker of a shape at a world point; a dot moves the pen there.
    void DrawMarkerShape(double x, double y, int shape);
    void ApplyZoom(const ZoomState& state);
    // The world point of a record's latitude and longitude fields, as its
    // marker and its segments' ends are drawn.
    virtual void RecordPoint(double lat, double lon, double& x, double& y) const;
    // Every segment is one straight line between its ends' pixels.
    virtual bool StraightSegments() const { return false; }
    // The segments are this class's own (not those of a panel derived from it).
    virtual bool OwnSegments() const { return typeid(*this) == typeid(FlatMap); }
    // The walk of DrawPointList over the records.
    void DrawRecords(const Pointry* points, bool ellipsoid, bool geodesic, int labelMode,
                     int shape);
    bool HasMapPicture() const { return mapPicture && mapPicture->IsOk(); }
    wxSize MapPictureSize() const;

private:
    // The blocks of the list, made again when it or the way it is drawn changed;
    // null where no block can be passed over.
    const RecordBlocks* BlocksFor(const Pointry* points, bool geodesic);
    // Whether the walk may pass over a block's records after one of them at
    // this view: they lie outside the clip, on pixels that show the draw
    // colour already or (with onePixelToo) within one pixel, given in onePixel.
    bool PassesOver(const RecordBlocks::Node& block, bool vertexLabels, bool onePixelToo,
                    bool& onePixel);
    // Records made again in the blocks after a change at the list's end, at
    // most (or a quarter of those that stay, where that is more); a larger
    // change makes them anew at the next view.
    static constexpr size_t TailRecords = 65536;
    std::unique_ptr<RecordBlocks> blocks;
    // The list and way of drawing of the last redraw, as the blocks' key.
    std::vector<unsigned long long> drawnKey;
    Pointry::Stamp drawnStamp;
    size_t blocksMade = 0;
};
