/*
 * Earth geometry on the WGS84 ellipsoid. A view projection maps between latitude/longitude and
 * angles seen from a viewpoint. SetView stores the viewer position and its north, east and nadir
 * unit vectors, and LatLongToView and ViewToLatLong read that state; the constructor calls
 * SetView, so the frame is always set. The inverse and direct geodesics use Vincenty's series,
 * with distances in kilometres. Inverse pairs on opposite meridians, near-antipodal pairs and
 * pairs that do not converge go to SolveByBisection, which works in a canonical position and maps
 * the bearings back. There are also spherical counterparts, an AMG grid-to-latitude/longitude
 * conversion, and a shift from AGD66/AGD84 to GDA94.
 */
#include "CWorld.h"

#include "NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Returned by ViewToLatLong and InverseGeodesic when their input angles are not finite.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Sine and cosine of an angle in degrees, reduced by 360 first.
double SinDeg(double deg) { return std::sin(std::fmod(deg, 360.0) * DEG_TO_RAD); }
// std::fmod keeps the sign of its argument: -370 becomes -10, not 350. Reducing first keeps large
// angles small before they are turned into radians.
double CosDeg(double deg) { return std::cos(std::fmod(deg, 360.0) * DEG_TO_RAD); }
double TanDeg(double deg) { return std::tan(std::fmod(deg, 360.0) * DEG_TO_RAD); }

double Dot(const CWorldVector& a, const CWorldVector& b)
{
    // The view code uses this to project a point onto each axis of the view frame.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Longitude in degrees folded into (-180, 180].
double FoldLongitude(double lon)
{
    // NaN and infinities are returned unchanged, since the loops below would never finish on
    // infinity. For example, 190 becomes -170, and -180 becomes 180.
    if (!std::isfinite(lon))
        return lon;
    while (lon > 180.0)
        lon -= 360.0;
    while (lon <= -180.0)
        lon += 360.0;
    return lon;
}

// Geodetic latitude and longitude of a point on the WGS84 surface.
void SurfaceToLatLong(double x, double y, double z, double& lat, double& lon)
{
    const double rho = std::hypot(x, y);
    // Gives geodetic latitude as atan2(z, (1−e²)·ρ). This holds only for a point lying on the
    // ellipsoid, and both callers pass such points.
    lat = std::atan2(z, CWorld::WGS84OneMinusEccentricitySquared * rho) * RAD_TO_DEG;
    lon = FoldLongitude(Atan2TwoPi(y, x) * RAD_TO_DEG);
}

// Reduced latitude in degrees (0 when the product is 0).
double ReducedLatitude(double latDeg)
{
    // Uses tan U = (1−f)·tan φ. A zero product returns an exact 0 instead of going through atan,
    // for example at latitude 0.
    const double product = CWorld::WGS84OneMinusFlattening * TanDeg(latDeg);
    if (product == 0.0)
        return 0.0;
    return std::atan(product) * RAD_TO_DEG;
}

// Vincenty's A and B series of u^2.
void VincentyAB(double cosSqAlpha, double& A, double& B)
{
    const double e2 = 0.006739496742276434; // second eccentricity squared
    // u² = cos²α · e′². An equatorial geodesic has cosSqAlpha 0, so u² is 0, A is 1 and B is 0.
    const double uSq = cosSqAlpha * e2;
    A = 1.0 + uSq / 16384.0 * (4096.0 + uSq * (-768.0 + uSq * (320.0 - 175.0 * uSq)));
    B = uSq / 1024.0 * (256.0 + uSq * (-128.0 + uSq * (74.0 - 47.0 * uSq)));
}

double VincentyC(double cosSqAlpha)
{
    const double f16 = 0.00020955066654671753;
    const double f = CWorld::WGS84Flattening;
    // C grows with cos²α and is 0 for a geodesic along the equator (cosSqAlpha 0).
    return f16 * cosSqAlpha * (4.0 + f * (4.0 - 3.0 * cosSqAlpha));
}

double VincentyDeltaSigma(double B, double sinSigma, double cosSigma, double cos2SigmaM)
{
    // The Δσ correction. It is 0 whenever B is 0, so the distance becomes exactly b·A·σ.
    const double c2 = cos2SigmaM * cos2SigmaM;
    return B * sinSigma *
           (cos2SigmaM +
            B / 4.0 *
                (cosSigma * (2.0 * c2 - 1.0) -
                 B / 6.0 * cos2SigmaM * (4.0 * sinSigma * sinSigma - 3.0) * (4.0 * c2 - 3.0)));
}

// Geodesic of a point pair in canonical position (see SolveByBisection), for
// a trial start azimuth given by its sine and cosine.
struct GeodesicTrial
{
    double lambda12 = 0.0; // longitude reached, radians
    double alpha1 = 0.0;   // forward azimuth at point 1, radians (exact pi)
    double alpha2 = 0.0;   // forward azimuth at point 2, radians (exact pi)
    double dist = 0.0;     // metres
};

GeodesicTrial TrialGeodesic(double sbet1, double cbet1, double sbet2, double cbet2, double salp1,
                            double calp1)
{
    const double f = CWorld::WGS84Flattening;
    // Clairaut's relation: sin α0 = sin α1·cos β1 is the same at every point of the geodesic.
    // calp0 is the matching cos α0, which is never negative.
    const double salp0 = salp1 * cbet1;
    const double calp0 = std::hypot(calp1, salp1 * sbet1);

    // Start on the auxiliary sphere.
    const double ssig1 = sbet1;
    // σ and ω are measured from the geodesic's northward crossing of the equator, on the auxiliary
    // sphere.
    const double somg1 = salp0 * sbet1;
    const double csig1 = calp1 * cbet1;
    // Point 2 is reached going north (cos alpha2 >= 0).
    const double radicand =
        (calp1 * cbet1) * (calp1 * cbet1) +
        (cbet1 < -sbet1 ? (cbet2 - cbet1) * (cbet1 + cbet2) : (sbet1 - sbet2) * (sbet1 + sbet2));
    // Rounding can leave the radicand slightly negative; it is clamped to 0 before sqrt.
    const double calp2cbet2 = std::sqrt(std::max(0.0, radicand));
    const double ssig2 = sbet2;
    const double somg2 = salp0 * sbet2;
    const double csig2 = calp2cbet2;

    const double sig1 = std::atan2(ssig1, csig1);
    const double sig2 = std::atan2(ssig2, csig2);
    const double omg1 = std::atan2(somg1, csig1);
    const double omg2 = std::atan2(somg2, csig2);
    const double sig12 = sig2 - sig1;
    const double omg12 = omg2 - omg1;
    // 2σm is σ1 + σ2, the doubled midpoint of the arc.
    const double cos2SigmaM = std::cos(sig1 + sig2);
    const double sinSig12 = std::sin(sig12);
    const double cosSig12 = std::cos(sig12);

    const double cosSqAlpha = calp0 * calp0;
    const double C = VincentyC(cosSqAlpha);
    GeodesicTrial trial;
    // The longitude reached is ω12 minus Vincenty's correction term, written in σ.
    trial.lambda12 =
        omg12 -
        (1.0 - C) * f * salp0 *
            (sig12 +
             C * sinSig12 * (cos2SigmaM + C * cosSig12 * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
    double A, B;
    VincentyAB(cosSqAlpha, A, B);
    // The distance is b·A·(σ12 − Δσ), in metres.
    trial.dist = CWorld::WGS84PolarRadius * A *
                 (sig12 - VincentyDeltaSigma(B, sinSig12, cosSig12, cos2SigmaM));
    trial.alpha1 = std::atan2(salp1, calp1);
    // calp2cbet2 is never negative, so α2 always points north of east–west, as canonical position
    // requires.
    trial.alpha2 = std::atan2(salp0, calp2cbet2);
    return trial;
}

// Inverse geodesic for any pair of points, used where Vincenty's iteration
// does not converge (nearly antipodal points). The pair is moved into
// canonical position (point 1 south of the equator and farther from it than
// point 2, longitude difference in [0, 180]); there the longitude reached is
// an increasing function of the start azimuth in (0, pi), so bisection on the
// azimuth always converges.
void SolveByBisection(double lat1, double lon1, double lat2, double lon2, double& az1, double& az2,
                      double& distKm)
{
    // std::remainder brings the difference into [−180, 180]. For example, lon1 170 and lon2 −170
    // give −340, which becomes 20. The value −180 is changed to 180, so opposite meridians always
    // fall into one case.
    double lon12 = std::remainder(lon2 - lon1, 360.0);
    if (lon12 == -180.0)
        lon12 = 180.0;
    // The ends are swapped so that |lat1| ≥ |lat2|. Swapping reverses the direction of travel, so
    // the longitude difference changes sign.
    const bool swapped = std::fabs(lat1) < std::fabs(lat2);
    if (swapped) {
        std::swap(lat1, lat2);
        lon12 = -lon12;
        if (lon12 == -180.0)
            lon12 = 180.0;
    }
    // Mirroring east–west makes lon12 ≥ 0, and mirroring north–south puts point 1 on or south of
    // the equator. Both mirrors are undone at the end.
    const bool lonFlipped = lon12 < 0.0;
    if (lonFlipped)
        lon12 = -lon12;
    const bool latFlipped = lat1 > 0.0;
    if (latFlipped) {
        lat1 = -lat1;
        lat2 = -lat2;
    }

    // Reduced latitude from (1−f)·sin φ and cos φ, normalised so that sbet² + cbet² = 1.
    auto reduced = [](double lat, double& sbet, double& cbet) {
        const double phi = lat * DEG_TO_RAD;
        sbet = CWorld::WGS84OneMinusFlattening * std::sin(phi);
        cbet = std::cos(phi);
        const double r = std::hypot(sbet, cbet);
        sbet /= r;
        cbet /= r;
    };
    double sbet1, cbet1, sbet2, cbet2;
    reduced(lat1, sbet1, cbet1);
    reduced(lat2, sbet2, cbet2);
    // The test also matches +0.0. Storing −0.0 passes the sign of zero on to the atan2 calls in
    // TrialGeodesic.
    if (sbet1 == 0.0)
        sbet1 = -0.0; // keeps the start on the southern side of the equator

    GeodesicTrial best;
    double alpha1 = 0.0, alpha2 = 0.0; // forward azimuths at both ends, degrees
    // On a single meridian, or starting from the south pole, the geodesic runs due north, so both
    // azimuths are 0.
    if (lon12 == 0.0 || lat1 == -90.0) {
        best = TrialGeodesic(sbet1, cbet1, sbet2, cbet2, 0.0, 1.0); // due north
        alpha1 = alpha2 = 0.0;
    } else if (lon12 == 180.0) {
        // Over the pole of point 1's hemisphere (the south pole here); for two
        // points on the equator both poles give the same length and the
        // route over the north pole is taken.
        best = TrialGeodesic(sbet1, cbet1, sbet2, cbet2, 0.0, -1.0);
        // Two equator points 180° apart: the route over the north pole starts at azimuth 0 and
        // arrives at 180.
        const bool overNorthPole = lat1 == 0.0 && lat2 == 0.0;
        alpha1 = overNorthPole ? 0.0 : 180.0;
        alpha2 = overNorthPole ? 180.0 : 0.0;
    } else if (lat1 == 0.0 && lon12 <= 180.0 * CWorld::WGS84OneMinusFlattening) {
        // Both on the equator and near enough: the equator is the geodesic.
        best.dist = CWorld::EarthRadius * lon12 * DEG_TO_RAD;
        // Due east. The lonFlipped step below turns this into due west when needed.
        alpha1 = alpha2 = 90.0;
    } else {
        // Illinois false position inside a bracket that always holds the
        // root: the longitude reached is 0 at azimuth 0 and pi at azimuth pi.
        // Steps that leave the bracket fall back to its midpoint.
        const double target = lon12 * DEG_TO_RAD;
        const double exactPi = 3.141592653589793;
        double lo = 0.0, fLo = -target;
        // The bracket [0, π] starts with f(0) = −target and f(π) = π − target, which have opposite
        // signs whenever 0 < target < π.
        double hi = exactPi, fHi = exactPi - target;
        int lastSide = 0;
        for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
            double x = (lo * fHi - hi * fLo) / (fHi - fLo);
            // A false-position step that falls outside the bracket, and every eighth step (i % 8
            // == 7), uses the midpoint instead, so the bracket keeps shrinking.
            if (!(x > lo && x < hi) || i % 8 == 7)
                x = 0.5 * (lo + hi);
            best = TrialGeodesic(sbet1, cbet1, sbet2, cbet2, std::sin(x), std::cos(x));
            const double fx = best.lambda12 - target;
            // The search stops when the residual is below 1e-15 rad, when the bracket is narrower
            // than 1e-15, or after 200 steps.
            if (std::fabs(fx) < 1e-15)
                break;
            if (fx < 0.0) {
                lo = x;
                fLo = fx;
                // The Illinois rule: when the same end moves twice in a row, the other end's
                // residual is halved, which pulls the next step toward it.
                if (lastSide < 0)
                    fHi *= 0.5;
                lastSide = -1;
            } else {
                hi = x;
                fHi = fx;
                if (lastSide > 0)
                    fLo *= 0.5;
                lastSide = 1;
            }
        }
        // atan2 works with the exact pi: convert with the exact factor.
        const double exactRadToDeg = 180.0 / 3.141592653589793;
        alpha1 = best.alpha1 * exactRadToDeg;
        alpha2 = best.alpha2 * exactRadToDeg;
        // The bisection searched the southern route. For two equator points it is mirrored to the
        // northern one by α → 180 − α.
        if (lat1 == 0.0 && lat2 == 0.0) {
            // Two points on the equator: the geodesics north and south of it
            // are equally short; take the northern one.
            alpha1 = 180.0 - alpha1;
            alpha2 = 180.0 - alpha2;
        }
    }

    // Back into the caller's position.
    if (latFlipped) {
        // Mirroring north–south maps an azimuth α to 180 − α.
        alpha1 = 180.0 - alpha1;
        alpha2 = 180.0 - alpha2;
    }
    if (lonFlipped) {
        // Mirroring east–west maps an azimuth α to −α.
        alpha1 = -alpha1;
        alpha2 = -alpha2;
    }
    if (swapped) {
        // Seen from the other end, the start azimuth is the old arrival azimuth reversed (α2 +
        // 180), and the new arrival azimuth is α1 + 180.
        const double startAz = alpha2 + 180.0;
        alpha2 = alpha1 + 180.0;
        alpha1 = startAz;
    }
    auto toBearing = [](double deg) {
        // Brings a bearing into [0, 360). For example, −30 becomes 330 and 360 becomes 0. The test
        // for 0 also turns −0.0 into +0.0.
        deg = std::fmod(deg, 360.0);
        if (deg < 0.0)
            deg += 360.0;
        if (deg >= 360.0 || deg == 0.0)
            deg = 0.0;
        return deg;
    };
    az1 = toBearing(alpha1);
    // az2 is given as the back bearing, its forward azimuth plus 180, the same as the Vincenty
    // path returns.
    az2 = toBearing(alpha2 + 180.0); // back bearing at point 2
    // The sign of the distance is dropped, and metres become kilometres.
    distKm = std::fabs(best.dist) / 1000.0;
}

} // namespace

// Starts with a view over latitude 0, longitude 0 at DefaultViewDistance, so the frame is set
// before any call to SetView.
CWorld::CWorld() { SetView(0.0, 0.0, DefaultViewDistance); }

void CWorld::SetView(double lat, double lon, double d)
{
    const double phi = std::fmod(lat, 360.0) * DEG_TO_RAD;
    const double lambda = std::fmod(lon, 360.0) * DEG_TO_RAD;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLam = std::sin(lambda), cosLam = std::cos(lambda);

    // The viewer lies at distance d from the centre along the spherical direction of (lat, lon).
    // For example, latitude 0, longitude 0 gives viewer (d,0,0), north (0,0,1), east (0,1,0) and
    // nadir (−1,0,0).
    viewer = {d * cosPhi * cosLam, d * cosPhi * sinLam, d * sinPhi};
    // c works out to |cos φ|, and dividing by it makes north and east unit vectors. At latitude 0,
    // c is 1.
    const double c = std::sqrt((-cosPhi * sinLam) * (-cosPhi * sinLam) +
                               (-cosPhi * cosLam) * (-cosPhi * cosLam));
    north = {-sinPhi * cosPhi * cosLam / c, -sinPhi * cosPhi * sinLam / c, cosPhi * cosPhi / c};
    east = {-cosPhi * sinLam / c, cosLam * cosPhi / c, 0.0};
    nadir = {-cosPhi * cosLam, -cosPhi * sinLam, -sinPhi};

    // horizonDist is the tangent length from the viewer to a sphere of radius EarthRadius, and
    // halfAngle is the angle between nadir and that tangent. Both need d > EarthRadius; otherwise
    // sqrt and asin get arguments out of range.
    horizonDist = std::sqrt(d * d - EarthRadiusSquared);
    halfAngleDeg = AsinDeg(EarthRadius / d);
    halfAngleRad = halfAngleDeg * PROGRAM_PI / 180.0;
    viewDist = d;
}

CWorldVector CWorld::EllipsoidPoint(double lat, double lon)
{
    const double phi = std::fmod(lat, 360.0) * DEG_TO_RAD;
    const double lambda = std::fmod(lon, 360.0) * DEG_TO_RAD;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // N is the prime-vertical radius in kilometres, and the result is scaled by 1000 to metres.
    // With height fixed at 0, the point lies on the ellipsoid's surface.
    const double N = 6378.137 / std::sqrt(1.0 - WGS84EccentricitySquared * sinPhi * sinPhi);
    const double height = 0.0;
    return {cosPhi * (N + height) * std::cos(lambda) * 1000.0,
            cosPhi * (N + height) * std::sin(lambda) * 1000.0,
            (N * WGS84OneMinusEccentricitySquared + height) * sinPhi * 1000.0};
}

void CWorld::FrameToViewAngles(double n, double e, double p, double& vAngle, double& hAngle)
{
    // Both angles are measured against the nadir axis. For a point straight below, n and e are 0
    // and p > 0, which gives 0 and 0. Each angle is then folded into (−180, 180].
    vAngle = Atan2TwoPi(n, p) * RAD_TO_DEG;
    hAngle = Atan2TwoPi(e, p) * RAD_TO_DEG;
    if (vAngle > 180.0)
        vAngle -= 360.0;
    else if (vAngle <= -180.0)
        vAngle += 360.0;
    if (hAngle > 180.0)
        hAngle -= 360.0;
    else if (hAngle <= -180.0)
        hAngle += 360.0;
}

bool CWorld::LatLongToView(double lat, double lon, double& vAngle, double& hAngle) const
{
    const CWorldVector P = EllipsoidPoint(lat, lon);
    const double n = Dot(north, P) - Dot(north, viewer);
    const double e = Dot(east, P) - Dot(east, viewer);
    const double p = Dot(nadir, P) - Dot(nadir, viewer);
    FrameToViewAngles(n, e, p, vAngle, hAngle);
    // The point counts as visible when its depth along nadir does not pass the horizon circle's
    // depth, cos(halfAngle)·horizonDist. The angles are filled in either way.
    return p <= std::cos(std::fmod(halfAngleDeg, 360.0) * DEG_TO_RAD) * horizonDist;
}

bool CWorld::ViewToLatLong(double vAngle, double hAngle, double& lat, double& lon) const
{
    // Non-finite angles give NaN for latitude and longitude and return false.
    if (!std::isfinite(vAngle) || !std::isfinite(hAngle)) {
        lat = lon = NaN;
        return false;
    }
    const double v = vAngle * DEG_TO_RAD;
    const double h = hAngle * DEG_TO_RAD;
    const double cv = std::cos(v), sv = std::sin(v);
    const double ch = std::cos(h), sh = std::sin(h);

    const double a2 = EarthRadiusSquared;
    const double b2 = EarthRadiusSquared * WGS84OneMinusEccentricitySquared;
    // A ray can meet the ellipsoid only if both angles are within ±90°, so that u has a forward
    // nadir component.
    if (cv > 0.0 && ch > 0.0) {
        // The view ray viewer + t*u, with u's frame components (tan v, tan h, 1).
        const double tv = sv / cv, th = sh / ch;
        const CWorldVector u = {tv * north.x + th * east.x + nadir.x,
                                tv * north.y + th * east.y + nadir.y,
                                tv * north.z + th * east.z + nadir.z};
        const CWorldVector& V = viewer;
        // The ray meets (x²+y²)/a² + z²/b² = 1 where qa·t² + 2qb·t + qc = 0. qb < 0 means the ray
        // is heading toward the ellipsoid.
        const double qa = (u.x * u.x + u.y * u.y) / a2 + u.z * u.z / b2;
        const double qb = (V.x * u.x + V.y * u.y) / a2 + V.z * u.z / b2;
        const double qc = (V.x * V.x + V.y * V.y) / a2 + V.z * V.z / b2 - 1.0;
        const double disc = qb * qb - qa * qc;
        if (disc >= 0.0 && qb < 0.0) {
            // This equals (−qb − √disc)/qa, because qb² − disc = qa·qc. It gives the first
            // crossing along the ray.
            const double t = qc / (-qb + std::sqrt(disc)); // the nearer intersection
            if (t > 0.0) {
                SurfaceToLatLong(V.x + t * u.x, V.y + t * u.y, V.z + t * u.z, lat, lon);
                return true;
            }
        }
    }

    // A miss: the point where a ray in the same picture direction touches the
    // ellipsoid. It lies in the plane of the view axis and that direction, on
    // the polar plane of the viewpoint.
    const double az = std::atan2(sh * std::fabs(cv), sv * std::fabs(ch));
    const double ca = std::cos(az), sa = std::sin(az);
    const CWorldVector w1 = nadir;
    const CWorldVector w2 = {ca * north.x + sa * east.x, ca * north.y + sa * east.y,
                             ca * north.z + sa * east.z};
    auto metric = [&](const CWorldVector& p, const CWorldVector& q) {
        return (p.x * q.x + p.y * q.y) / a2 + p.z * q.z / b2;
    };
    const double m11 = metric(w1, w1), m12 = metric(w1, w2), m22 = metric(w2, w2);
    const double k = -1.0 / viewDist;
    // alpha and beta place the point in the plane of nadir and the picture direction, so that it
    // satisfies the polar-plane condition set by k and lies on the ellipsoid. beta is taken
    // non-negative, and max(0, …) absorbs rounding. A miss returns false, with the latitude and
    // longitude of that edge point.
    const double beta = std::sqrt(std::max(0.0, (m11 - k * k) / (m11 * m22 - m12 * m12)));
    const double alpha = (k - beta * m12) / m11;
    SurfaceToLatLong(alpha * w1.x + beta * w2.x, alpha * w1.y + beta * w2.y,
                     alpha * w1.z + beta * w2.z, lat, lon);
    return false;
}

void CWorld::CartesianToLatLong(double x, double y, double z, double& lat, double& lon)
{
    const double rho = std::sqrt(x * x + y * y);
    // This is geocentric latitude atan(z/ρ), unlike the geodetic latitude SurfaceToLatLong gives.
    // On the z axis it is ±90, or 0 at the origin.
    if (rho == 0.0)
        lat = z > 0.0 ? 90.0 : (z < 0.0 ? -90.0 : 0.0);
    else
        lat = std::atan(z / rho) * RAD_TO_DEG;
    lon = FoldLongitude(Atan2TwoPi(y, x) * RAD_TO_DEG);
}

void CWorld::InverseGeodesic(double lat1, double lon1, double lat2, double lon2, double& az1,
                             double& az2, double& dist)
{
    // Any non-finite input sets all three outputs to NaN.
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) ||
        !std::isfinite(lon2)) {
        az1 = az2 = dist = NaN;
        return;
    }
    // These tests use exact equality of longitude. The dueNorth and dueSouth flags later give
    // exact bearings.
    const bool sameLon = lon1 == lon2;
    const bool coincide = sameLon && lat1 == lat2;
    const bool dueNorth = sameLon && lat1 < lat2;
    const bool dueSouth = sameLon && lat1 > lat2;

    // On opposite meridians Vincenty's bearings come from vanishing terms;
    // the meridian is solved exactly instead.
    if (std::fabs(std::remainder(lon2 - lon1, 360.0)) == 180.0) {
        SolveByBisection(lat1, lon1, lat2, lon2, az1, az2, dist);
        return;
    }

    const double f = WGS84Flattening;
    const double L = (lon2 - lon1) * DEG_TO_RAD;
    const double U1 = ReducedLatitude(lat1), U2 = ReducedLatitude(lat2);
    const double sinU1 = SinDeg(U1), cosU1 = CosDeg(U1);
    const double sinU2 = SinDeg(U2), cosU2 = CosDeg(U2);

    // Pairs near the antipode go straight to bisection (see below).
    const double cosSigmaSphere = cosU1 * cosU2 * std::cos(L) + sinU1 * sinU2;
    // cosSigmaSphere below −cos(0.03) means the spherical arc is within 0.03 rad of π. Pairs on
    // one meridian are never sent here.
    if (!sameLon && cosSigmaSphere < -std::cos(0.03)) {
        SolveByBisection(lat1, lon1, lat2, lon2, az1, az2, dist);
        return;
    }

    // Vincenty's iteration on λ runs until it changes by no more than 1e-8 rad, or for 50 passes.
    double lambda = L, lambdaPrev = 0.0;
    double sinSigma = 0.0, cosSigma = 1.0, sigma = 0.0, sinAlpha = 0.0, cosSqAlpha = 1.0;
    double cos2SigmaM = 0.0;
    int iterations = 0;
    do {
        lambdaPrev = lambda;
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        cosSigma = cosU1 * cosU2 * cosLambda + sinU1 * sinU2;
        // atan gives a value in (−π/2, π/2), and adding π when it is negative keeps σ in [0, π).
        // For coincident points sinσ is 0, so the values become NaN; the loop still stops, because
        // the NaN comparison is false, and coincide returns zeros below.
        sigma = std::atan(sinSigma / cosSigma);
        if (sigma < 0.0)
            sigma += PROGRAM_PI;
        sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double alphaDeg = AsinDeg(sinAlpha);
        cosSqAlpha = CosDeg(alphaDeg) * CosDeg(alphaDeg);
        const double C = VincentyC(cosSqAlpha);
        cos2SigmaM = cosSigma - 2.0 * sinU1 * sinU2 / cosSqAlpha;
        lambda = L + (1.0 - C) * f * sinAlpha *
                         (sigma +
                          C * sinSigma *
                              (cos2SigmaM + C * cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
        ++iterations;
    } while (std::fabs(lambda - lambdaPrev) > 1e-8 && iterations < 50);

    if (coincide) {
        az1 = az2 = dist = 0.0;
        return;
    }

    double A, B;
    VincentyAB(cosSqAlpha, A, B);
    const double deltaSigma = VincentyDeltaSigma(B, sinSigma, cosSigma, cos2SigmaM);
    // The distance is b·A·(σ − Δσ), divided by 1000 for kilometres.
    dist = std::fabs(WGS84PolarRadius * A * (sigma - deltaSigma) / 1000.0);

    // Near the antipode the bearings grow so sensitive to the 1e-8 stopping
    // rule that a converged iteration can still be off by a thousandth of a
    // degree; those pairs are solved by bisection too.
    const bool converged =
        std::fabs(lambda - lambdaPrev) <= 1e-8 && std::isfinite(dist) && PROGRAM_PI - sigma > 0.02;
    // Convergence needs a final change of at most 1e-8, a finite distance, and σ at least 0.02 rad
    // short of π. Pairs on one meridian keep the Vincenty distance even without it.
    if (!converged && !dueNorth && !dueSouth) {
        SolveByBisection(lat1, lon1, lat2, lon2, az1, az2, dist);
        return;
    }

    // On one meridian the bearings are set exactly. az2 is the back bearing, so travelling north
    // gives az2 = 180.
    if (dueNorth) {
        az1 = 0.0;
        az2 = 180.0;
        return;
    }
    if (dueSouth) {
        az1 = 180.0;
        az2 = 0.0;
        return;
    }
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    az1 = Atan2TwoPi(sinLambda * cosU2, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda) * RAD_TO_DEG;
    // The forward azimuth at point 2 minus 180 is the back bearing, which is then brought into [0,
    // 360).
    az2 = Atan2TwoPi(sinLambda * cosU1, cosU1 * sinU2 * cosLambda - sinU1 * cosU2) * RAD_TO_DEG -
          180.0;
    if (az2 < 0.0)
        az2 += 360.0;
}

void CWorld::DirectGeodesic(double lat1, double lon1, double az1, double dist, double& lat2,
                            double& lon2, double& az2)
{
    const double f = WGS84Flattening;
    // The distance is given in kilometres, and s is in metres.
    const double s = dist * 1000.0;
    const double U1 = ReducedLatitude(lat1);
    const double sinU1 = SinDeg(U1), cosU1 = CosDeg(U1);
    const double sinAlpha1 = SinDeg(az1), cosAlpha1 = CosDeg(az1);

    // σ1 is the arc from the equator crossing. Heading due east or west makes cosα1 0, and atan of
    // ±∞ gives ±π/2.
    const double sigma1 = std::atan(TanDeg(U1) / cosAlpha1);
    const double sinAlpha = sinAlpha1 * cosU1;
    // Rounding can push sinAlpha past ±1, so asin is given ±π/2 instead.
    const double asinAlpha = sinAlpha >= 1.0
                                 ? PROGRAM_HALF_PI
                                 : (sinAlpha <= -1.0 ? -PROGRAM_HALF_PI : std::asin(sinAlpha));
    const double cosSqAlpha = std::cos(asinAlpha) * std::cos(asinAlpha);
    double A, B;
    VincentyAB(cosSqAlpha, A, B);

    // The first guess is s/(b·A), which is then refined with Δσ until it changes by at most 1e-8
    // rad, or for 50 passes.
    const double sigma0 = s / (WGS84PolarRadius * A);
    double sigma = sigma0, sigmaPrev = 0.0, cos2SigmaM = 0.0;
    int iterations = 0;
    do {
        sigmaPrev = sigma;
        cos2SigmaM = std::cos(2.0 * sigma1 + sigma);
        sigma = sigma0 + VincentyDeltaSigma(B, std::sin(sigma), std::cos(sigma), cos2SigmaM);
        ++iterations;
    } while (std::fabs(sigma - sigmaPrev) > 1e-8 && iterations < 50);

    const double sinSigma = std::sin(sigma), cosSigma = std::cos(sigma);
    const double t = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
    lat2 = std::atan((sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1) /
                     ((1.0 - f) * std::sqrt(sinAlpha * sinAlpha + t * t))) *
           RAD_TO_DEG;
    const double lambda =
        std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double C = VincentyC(cosSqAlpha);
    const double L =
        lambda -
        (1.0 - C) * f * sinAlpha *
            (sigma +
             C * sinSigma * (cos2SigmaM + C * cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
    // The result is folded by one step of 360. For example, lon1 170 plus 20° gives 190, which
    // becomes −170; exactly 180 becomes −180.
    lon2 = L * 180.0 / PROGRAM_PI + lon1;
    if (lon2 <= -180.0)
        lon2 += 360.0;
    else if (lon2 >= 180.0)
        lon2 -= 360.0;
    az2 =
        std::atan2(sinAlpha, cosU1 * cosSigma * cosAlpha1 - sinU1 * sinSigma) * RAD_TO_DEG + 180.0;
    if (az2 < 0.0)
        az2 += 360.0;
}

void CWorld::SphericalInverse(double lat1, double lon1, double lat2, double lon2, double& az1,
                              double& az2, double& dist)
{
    const double dLon = lon2 - lon1;
    const double sinHalfLat = SinDeg((lat2 - lat1) / 2.0);
    const double sinHalfLon = SinDeg(dLon / 2.0);
    const double cosPhi1 = CosDeg(lat1), cosPhi2 = CosDeg(lat2);
    const double sinPhi1 = SinDeg(lat1), sinPhi2 = SinDeg(lat2);
    // Haversine on a sphere of SphereRadiusKm. For example, from (0,0) to (0,90), h is sin²45° =
    // 0.5, which gives a distance of R·π/2, az1 of 90 and az2 of 270.
    double h = sinHalfLat * sinHalfLat + sinHalfLon * sinHalfLon * cosPhi1 * cosPhi2;
    // Rounding can push h just past 1 for antipodal points.
    h = std::clamp(h, 0.0, 1.0);
    dist = std::fabs(2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h)) * SphereRadiusKm);

    az1 = std::atan2(SinDeg(dLon) * cosPhi2, sinPhi2 * cosPhi1 - CosDeg(dLon) * sinPhi1 * cosPhi2) *
          RAD_TO_DEG;
    // az2 uses the same formula with the ends swapped, giving the initial bearing from point 2
    // back to point 1.
    az2 =
        std::atan2(SinDeg(-dLon) * cosPhi1, sinPhi1 * cosPhi2 - CosDeg(-dLon) * sinPhi2 * cosPhi1) *
        RAD_TO_DEG;
    if (az1 < 0.0)
        az1 += 360.0;
    if (az2 < 0.0)
        az2 += 360.0;
}

void CWorld::SphericalDirect(double lat1, double lon1, double az, double dist, double& lat2,
                             double& lon2, double& backAz)
{
    const double delta = dist / SphereRadiusKm;
    const double sinPhi1 = SinDeg(lat1), cosPhi1 = CosDeg(lat1);
    const double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
    lat2 = AsinDeg(CosDeg(az) * sinDelta * cosPhi1 + cosDelta * sinPhi1);
    // lon2 is lon1 plus the angle swept and is not folded, so it can leave (−180, 180].
    lon2 = lon1 + std::atan2(SinDeg(az) * sinDelta * cosPhi1, cosDelta - SinDeg(lat2) * sinPhi1) *
                      RAD_TO_DEG;
    double az1 = 0.0, d = 0.0;
    // Only the bearing from point 2 back to point 1 is kept; the distance it returns is discarded.
    SphericalInverse(lat1, lon1, lat2, lon2, az1, backAz, d);
}

void CWorld::AMGToLatLong(int zone, double easting, double northing, double& lat, double& lon,
                          int datum)
{
    // GDA94 gets one pair of a and inverse flattening. Every other datum value, AGD66 and AGD84
    // included, gets the other pair.
    const bool gda94 = datum == AMGDatum::GDA94;
    const double a = gda94 ? 6378137.0 : 6378160.0;
    const double inverseFlattening = gda94 ? 298.257222101 : 298.25;
    const double k0 = 0.9996;
    const double f = 1.0 / inverseFlattening;
    const double n = f / (2.0 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;

    // Easting is measured from 500000 and northing from 10000000, so southern-hemisphere northings
    // give a negative m and a negative φ.
    const double E = easting - 500000.0;
    const double m = (northing - 10000000.0) / k0;
    // The factor π/(DEG_TO_RAD·180) is 1 up to rounding. sigma is m divided by the meridian series
    // in n.
    const double sigma =
        m * PROGRAM_PI /
        ((1.0 - n) * a * (1.0 - n2) * (1.0 + 2.25 * n2 + 3.515625 * n4) * DEG_TO_RAD * 180.0);
    // The footpoint latitude comes from a series in n with sines of 2σ, 4σ, 6σ and 8σ.
    const double phi = sigma + (1.5 * n - (27.0 / 32.0) * n3) * std::sin(2.0 * sigma) +
                       ((21.0 / 16.0) * n2 - (55.0 / 32.0) * n4) * std::sin(4.0 * sigma) +
                       (151.0 / 96.0) * n3 * std::sin(6.0 * sigma) +
                       (1097.0 / 512.0) * n4 * std::sin(8.0 * sigma);

    const double e2 = 2.0 * f - f * f;
    const double sinPhi = std::sin(phi);
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    const double rho = a * (1.0 - e2) / std::pow(w, 1.5);
    const double nu = a / std::sqrt(w);
    // rho and nu are the meridian and prime-vertical radii at φ, and psi is their ratio. x is the
    // easting scaled by k0·nu.
    const double psi = nu / rho;
    const double t = std::tan(phi);
    const double x = E / (k0 * nu);
    const double T = t / (k0 * rho);

    const double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi2 * psi2;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double x3 = x * x * x, x5 = x3 * x * x, x7 = x5 * x * x;

    // With easting 500000, E and x are 0, every correction term vanishes, and the latitude is the
    // footpoint φ.
    lat = (phi - T * x * E / 2.0 +
           T * (E * x3 / 24.0) * (-4.0 * psi2 + 9.0 * psi * (1.0 - t2) + 12.0 * t2) -
           T * (E * x5 / 720.0) *
               (8.0 * psi4 * (11.0 - 24.0 * t2) - 12.0 * psi3 * (21.0 - 71.0 * t2) +
                15.0 * psi2 * (15.0 - 98.0 * t2 + 15.0 * t4) + 180.0 * psi * (5.0 * t2 - 3.0 * t4) +
                360.0 * t4) +
           T * (E * x7 / 40320.0) * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6)) *
          180.0 / PROGRAM_PI;

    const double sec = 1.0 / std::cos(phi);
    // For example, zone 55 has its central meridian at 6·55 − 183 = 147°.
    const double centralMeridian = 6.0 * zone - 183.0;
    lon = (sec * x - sec * (x3 / 6.0) * (psi + 2.0 * t2) +
           sec * (x5 / 120.0) *
               (-4.0 * psi3 * (1.0 - 6.0 * t2) + psi2 * (9.0 - 68.0 * t2) + 72.0 * psi * t2 +
                24.0 * t4) -
           sec * (x7 / 5040.0) * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6)) *
              180.0 / PROGRAM_PI +
          centralMeridian;
}

void CWorld::DatumShiftToGDA94(double lat, double lon, double& latOut, double& lonOut, int datum)
{
    // GDA94 input is copied unchanged. Because lat and lon are taken by value, callers may pass
    // the same variables as the outputs.
    if (datum == AMGDatum::GDA94) {
        latOut = lat;
        lonOut = lon;
        return;
    }
    const bool agd84 = datum == AMGDatum::AGD84;
    // AGD84 has its own three offsets. Any other datum value uses the AGD66 set.
    const double dX = agd84 ? -128.5 : -127.8;
    const double dY = agd84 ? -53.0 : -52.3;
    const double dZ = agd84 ? 153.4 : 152.9;
    const double e2 = 0.006694541854587637;
    const double aOneMinusE2 = 6335461.140924743;
    const double a = 6378160.0;
    const double ellipsoidTerm = -0.594959323392456; // a*df + f*da

    const double phi = std::fmod(lat, 360.0) * DEG_TO_RAD;
    const double lambda = std::fmod(lon, 360.0) * DEG_TO_RAD;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLam = std::sin(lambda), cosLam = std::cos(lambda);
    const double w = 1.0 - e2 * sinPhi * sinPhi;

    // The shift in latitude is the projected offsets plus the ellipsoid term, divided by the
    // meridian radius a(1−e²)/w^1.5, in radians.
    const double dPhi = (-dX * sinPhi * cosLam - dY * sinPhi * sinLam + dZ * cosPhi +
                         ellipsoidTerm * SinDeg(2.0 * lat)) /
                        (aOneMinusE2 / std::pow(w, 1.5));
    // The shift in longitude is divided by the parallel's radius ν·cos φ. Both shifts are
    // converted from radians to degrees below.
    const double dLambda = (dY * cosLam - dX * sinLam) / (a / std::sqrt(w) * cosPhi);
    latOut = lat + dPhi * RAD_TO_DEG;
    lonOut = lon + dLambda * RAD_TO_DEG;
}
