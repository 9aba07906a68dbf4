// The three-point curves: plane fit, angle rules, vertex ranges.
#include "ThreePointCircle.h"

#include "CWorld.h"
#include "NumericHelpers.h"
#include "SyncoraSettings.h"

#include <cmath>
#include <functional>

namespace ThreePoint {

namespace {
// Exact comparison with no tolerance: only identical coordinates count as the same point.
bool Same(MapXY a, MapXY b) { return a.x == b.x && a.y == b.y; }

// t reduced to one turn, in radians.
double Radians(double t) { return std::fmod(t, 360.0) * DEG_TO_RAD; }

Curve CurveFromRange(const VertexRange& range, const std::function<MapXY(double)>& vertex);
} // namespace

bool FitPlaneCircle(MapXY o, MapXY m, MapXY n, PlaneCircle& circle)
{
    if (Same(o, m) || Same(m, n) || Same(o, n))
        return false;
    // Twice the signed area of triangle OMN, which is zero for three points on one line. The
    // negated test also turns away NaN.
    const double cross = (m.x - o.x) * (n.y - o.y) - (m.y - o.y) * (n.x - o.x);
    if (!(cross != 0) || !std::isfinite(cross))
        return false;
    wxRealPoint centre;
    double radius = 0;
    CircleFrom3Points(wxRealPoint(o.x, o.y), wxRealPoint(m.x, m.y), wxRealPoint(n.x, n.y), centre,
                      radius);
    // The negated radius test also rejects a NaN radius.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius) ||
        !(radius > 0))
        return false;
    circle.cx = centre.x;
    circle.cy = centre.y;
    circle.r = radius;
    return true;
}

double PlaneAngle(const PlaneCircle& circle, MapXY p, Plane plane)
{
    double a = AsinDeg((p.x - circle.cx) / circle.r);
    // The arcsine only gives -90 to 90, so on the lower half the angle is mirrored. For example,
    // in the image plane a point straight below the centre gives asin 0, and because p.y > cy it
    // becomes 180. Angles therefore run from -90 to 270.
    if (plane == Plane::Image ? p.y > circle.cy : p.y < circle.cy)
        a = 180 - a;
    return a;
}

MapXY PlaneVertex(const PlaneCircle& circle, double t, Plane plane)
{
    const double radians = Radians(t);
    // Measured from the top. For example, t = 90 gives sin 1 and cos 0: the point (cx + r, cy).
    const double dy = circle.r * std::cos(radians);
    return {circle.cx + circle.r * std::sin(radians),
            plane == Plane::Image ? circle.cy - dy : circle.cy + dy};
}

VertexRange MakeVertexRange(double angleO, double angleM, double angleN, bool arc)
{
    VertexRange range;
    if (!arc) {
        // 361 angles, so the last vertex repeats the first and the ring closes.
        for (int t = 0; t <= 360; ++t)
            range.angles.push_back(t);
        return range;
    }
    // A negative start angle gets one turn added. M and N are then wound forward until they lie at
    // or after it, so all three can be compared on one increasing scale.
    const double a = angleO < 0 ? angleO + 360 : angleO;
    double z = angleN, y = angleM;
    while (z < a)
        z += 360;
    while (y < a)
        y += 360;
    int first = 0, last = 0;
    // If M lies beyond N, the arc runs from N on round to O instead. For example, O 10, M 300, N
    // 100 gives angles 101 to 370, NewestFirst. O 10, M 50, N 100 gives angles 11 to 100,
    // OldestFirst.
    if (y > z) {
        range.ends = Ends::NewestFirst;
        first = static_cast<int>(std::floor(z)) + 1;
        last = static_cast<int>(std::floor(a + 360));
    } else {
        range.ends = Ends::OldestFirst;
        first = static_cast<int>(std::floor(a)) + 1;
        last = static_cast<int>(std::floor(z));
    }
    for (int t = first; t <= last; ++t)
        range.angles.push_back(t);
    return range;
}

namespace {
Curve CurveFromRange(const VertexRange& range, const std::function<MapXY(double)>& vertex)
{
    Curve curve;
    curve.ends = range.ends;
    curve.vertices.reserve(range.angles.size());
    for (int t : range.angles)
        curve.vertices.push_back(vertex(t));
    return curve;
}
} // namespace

bool PlaneCurve(MapXY o, MapXY m, MapXY n, bool arc, Plane plane, Curve& curve)
{
    PlaneCircle circle;
    if (!FitPlaneCircle(o, m, n, circle))
        return false;
    const VertexRange range = MakeVertexRange(PlaneAngle(circle, o, plane),
                                              PlaneAngle(circle, m, plane),
                                              PlaneAngle(circle, n, plane), arc);
    // The lambda captures circle by reference; it is only called inside CurveFromRange, while
    // circle is still alive.
    curve = CurveFromRange(range, [&](double t) { return PlaneVertex(circle, t, plane); });
    return true;
}

namespace {
// Unit vectors closer than this (about 6 micrometres on the Earth) are one
// place: rounding alone separates longitude 180 from -180, or the longitudes
// of a pole.
constexpr double SamePlaceChord = 1e-12;
} // namespace

bool TwoAtOnePlace(MapXY o, MapXY m, MapXY n)
{
    const Vec3d uo = LatLongToUnitVector(o.y, o.x);
    const Vec3d um = LatLongToUnitVector(m.y, m.x);
    const Vec3d un = LatLongToUnitVector(n.y, n.x);
    // A position that is not a number is no place: no circle either.
    return !((um - uo).Length() >= SamePlaceChord) || !((un - um).Length() >= SamePlaceChord) ||
           !((un - uo).Length() >= SamePlaceChord);
}

bool SphereCurve(MapXY o, MapXY m, MapXY n, bool arc, GlobeCurve& globe)
{
    if (TwoAtOnePlace(o, m, n))
        return false;
    const Vec3d uo = LatLongToUnitVector(o.y, o.x);
    const Vec3d um = LatLongToUnitVector(m.y, m.x);
    const Vec3d un = LatLongToUnitVector(n.y, n.x);
    // The normal of the plane through the three unit vectors; that plane cuts the sphere in the
    // wanted circle.
    const Vec3d normal = (um - uo).Cross(un - uo).Normalised();
    if (normal == Vec3d())
        return false;
    // The normal and its opposite give the circle's two antipodal poles.
    const double lat1 = AsinDeg(normal.z);
    const double lon1 = Atan2TwoPi(normal.x, normal.y) * RAD_TO_DEG;
    const double lat2 = AsinDeg(-normal.z);
    const double lon2 = Atan2TwoPi(-normal.x, -normal.y) * RAD_TO_DEG;
    double az = 0, back = 0, d1 = 0, d2 = 0;
    CWorld::SphericalInverse(lat1, lon1, o.y, o.x, az, back, d1);
    CWorld::SphericalInverse(lat2, lon2, o.y, o.x, az, back, d2);
    globe = GlobeCurve();
    // The pole nearer to O becomes the centre, with lat2 winning a tie, and its distance to O
    // becomes the radius.
    globe.poleLat = d2 <= d1 ? lat2 : lat1;
    globe.poleLon = d2 <= d1 ? lon2 : lon1;
    globe.radiusKm = d2 <= d1 ? d2 : d1;
    auto bearing = [&](MapXY p) {
        double bearingAz = 0, backAz = 0, dist = 0;
        CWorld::SphericalInverse(globe.poleLat, globe.poleLon, p.y, p.x, bearingAz, backAz, dist);
        return bearingAz;
    };
    const VertexRange range = MakeVertexRange(bearing(o), bearing(m), bearing(n), arc);
    // Only the Curve part of globe is replaced, so the pole and radius just set stay in place. The
    // lambda reads them before the assignment.
    static_cast<Curve&>(globe) = CurveFromRange(range, [&](double t) {
        double lat = 0, lon = 0, backAz = 0;
        // fmod brings angles past one turn back, so 370 becomes 10.
        CWorld::SphericalDirect(globe.poleLat, globe.poleLon, std::fmod(t, 360.0), globe.radiusKm,
                                lat, lon, backAz);
        return MapXY{lon, lat};
    });
    return true;
}

SatResult SatViewCurve(const CWorld& world, MapXY o, MapXY m, MapXY n, bool arc, Curve& curve)
{
    if (TwoAtOnePlace(o, m, n))
        return SatResult::NoCircle;
    MapXY view[3];
    const MapXY positions[3] = {o, m, n};
    for (int i = 0; i < 3; ++i) {
        double vAngle = 0, hAngle = 0;
        // The first point that cannot be seen ends the whole curve.
        if (!world.LatLongToView(positions[i].y, positions[i].x, vAngle, hAngle))
            return SatResult::NotVisible;
        view[i] = {hAngle, vAngle};
    }
    Curve angles;
    // The circle is fitted in view angles (x horizontal, y vertical) with the satellite's
    // orientation.
    if (!PlaneCurve(view[0], view[1], view[2], arc, Plane::SatView, angles))
        return SatResult::NoCircle;
    curve.ends = angles.ends;
    // curve is an out parameter, so any earlier vertices are cleared first.
    curve.vertices.clear();
    for (const MapXY& v : angles.vertices) {
        double lat = 0, lon = 0;
        world.ViewToLatLong(v.y, v.x, lat, lon); // a miss gives the limb point, used as it is
        curve.vertices.push_back({lon, lat});
    }
    return SatResult::Done;
}

bool IsPixelTwin(const MapPoint& trace, const MapPoint& image, const SyncoraSettings& sync)
{
    const auto plain = [](const MapPoint& p) {
        // Break and circle records, and points that are not real, never count as twins.
        return p.IsRealPoint() && p.type != MapPointType::Break &&
               p.type != MapPointType::Circle;
    };
    if (!plain(trace) || !plain(image) || trace.type != image.type || trace.label != image.label)
        return false;
    if (!sync.valid)
        return false;
    const wxPoint pixel = sync.LatLongToImage(trace.lat, trace.lon);
    // Image points keep the pixel row in lat and the column in lon. The test is a square of two
    // pixels each way: for example, pixel (100, 50) accepts lon 101.5, lat 48.
    return std::fabs(pixel.x - image.lon) <= 2 && std::fabs(pixel.y - image.lat) <= 2;
}

} // namespace ThreePoint
