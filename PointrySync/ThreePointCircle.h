#pragma once
// The curves of the three-point commands without a window: the circle or arc
// through three points fitted in a plane (trace image pixels or a
// satellite's view angles) or on the sphere (a distance circle around a
// pole), its vertices at whole degrees of the circle.
#include "Pointry.h"

#include <vector>

class CWorld;
class SyncoraSettings;

namespace ThreePoint {

// Which way the plane is drawn: the image's top is the side of smaller y,
// a satellite view's top the side of larger y.
enum class Plane
{
    Image,
    SatView
};

// Records an arc appends around its vertices.
enum class Ends
{
    None,        // a circle
    OldestFirst, // O, the vertices, then N
    NewestFirst  // N, the vertices, then O
};

struct PlaneCircle
{
    double cx = 0;
    double cy = 0;
    double r = 0;
};

// Fits the circle through O, M and N; false when there is none (two equal
// points, three on one straight line, or a result that is not finite).
bool FitPlaneCircle(MapXY o, MapXY m, MapXY n, PlaneCircle& circle);

// Angle of a point of the circle in degrees, 0 at the top, growing towards
// increasing x.
double PlaneAngle(const PlaneCircle& circle, MapXY p, Plane plane);

// The circle's point at angle t (degrees, any number of turns).
MapXY PlaneVertex(const PlaneCircle& circle, double t, Plane plane);

// The whole-degree vertex angles of the curve from the angles of O, M and N:
// a circle 0 ... 360; an arc from one end past M to the other, strictly after
// the start angle up to the last whole degree not beyond the end angle.
struct VertexRange
{
    Ends ends = Ends::None;
    std::vector<int> angles;
};
VertexRange MakeVertexRange(double angleO, double angleM, double angleN, bool arc);

// A curve as positions in its own coordinates (pixels for the image, lat/lon
// as y/x for the globe and the satellite).
struct Curve
{
    Ends ends = Ends::None;
    std::vector<MapXY> vertices;
};

// The curve in a plane; false when the three points fit no circle.
bool PlaneCurve(MapXY o, MapXY m, MapXY n, bool arc, Plane plane, Curve& curve);

// True when two of the three positions (x = longitude, y = latitude) are one
// place on the globe (also longitudes 180 and -180, or a pole at any longitude).
bool TwoAtOnePlace(MapXY o, MapXY m, MapXY n);

// The distance circle through three positions (x = longitude, y = latitude):
// the pole nearer to O (the other one on a tie) at distance radiusKm on the
// 6371 km sphere, vertices at whole degrees of bearing from it. False when
// two of the positions are one place: no circle passes through them.
struct GlobeCurve : Curve
{
    double poleLat = 0;
    double poleLon = 0;
    double radiusKm = 0;
};
bool SphereCurve(MapXY o, MapXY m, MapXY n, bool arc, GlobeCurve& globe);

// The curve seen from the view of world: fitted in the view angles of O, M
// and N (x horizontal, y vertical) and projected back onto the Earth.
enum class SatResult
{
    Done,
    NotVisible, // one of the points lies behind the Earth
    NoCircle    // two points at one place, or view angles that fit no circle
};
SatResult SatViewCurve(const CWorld& world, MapXY o, MapXY m, MapXY n, bool arc, Curve& curve);

// True when image is the pixel twin of trace under sync: both real points of
// the same type and label, the pixel within two pixels of the position's.
bool IsPixelTwin(const MapPoint& trace, const MapPoint& image, const SyncoraSettings& sync);

} // namespace ThreePoint
