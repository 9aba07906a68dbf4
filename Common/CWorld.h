// The Earth model: a perspective globe view from a viewpoint above the
// surface, plus static geodesics (WGS84 and sphere), Australian Map Grid
// conversion and the AGD66/AGD84 to GDA94 datum shift.
#pragma once

#include "NumericHelpers.h"

// Grid datums of CWorld::AMGToLatLong and CWorld::DatumShiftToGDA94.
enum AMGDatum : int
{
    AGD66 = 0,
    AGD84 = 1,
    GDA94 = 2, // needs no shift
};

// Earth-centred metres: x towards latitude 0 longitude 0, y towards latitude 0
// longitude 90 east, z towards the north pole.
struct CWorldVector
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class CWorld
{
public:
    // Radius of the view's globe and equatorial radius of WGS84, metres.
    static constexpr double EarthRadius = 6378137.0;
    static constexpr double EarthRadiusSquared = 40680631590769.0;
    static constexpr double WGS84EccentricitySquared = 0.0066943799901413165;
    static constexpr double WGS84OneMinusEccentricitySquared = 0.9933056200098587;
    static constexpr double WGS84Flattening = 0.0033528106647474805;
    static constexpr double WGS84OneMinusFlattening = 0.9966471893352525;
    static constexpr double WGS84PolarRadius = 6356752.314245179;
    // Geostationary radius, the default view distance.
    static constexpr double DefaultViewDistance = 42164570.0;
    // Radius of the spherical geodesics, km.
    static constexpr double SphereRadiusKm = 6371.0;
    // Half a WGS84 meridian, pole to pole, in km (20003.93): the longest
    // geodesic between two points of the ellipsoid, that from a point to its
    // antipode. From the rectifying radius, a / (1 + n) (1 + n^2/4 + n^4/64 +
    // n^6/256 + 25 n^8/16384) with n = f / (2 - f), times pi.
    static constexpr double HalfMeridianKm()
    {
        constexpr double n = WGS84Flattening / (2 - WGS84Flattening);
        constexpr double n2 = n * n;
        constexpr double rectifying =
            EarthRadius / (1 + n) *
            (1 + n2 / 4 + n2 * n2 / 64 + n2 * n2 * n2 / 256 + 25 * n2 * n2 * n2 * n2 / 16384);
        return PROGRAM_PI * rectifying / 1000;
    }

    CWorld();
    virtual ~CWorld() = default;

    // View from (lat, lon) degrees at dist metres from the Earth's centre,
    // looking at the centre; north is up, east is right.
    void SetView(double lat, double lon, double dist);

    // View angles (degrees, each in (-180, 180]) of the WGS84 surface point at
    // lat/lon; true when the point lies on the visible side of the globe. The
    // angles are written whether or not the point is visible.
    bool LatLongToView(double lat, double lon, double& vAngle, double& hAngle) const;

    // Inverse of LatLongToView: the WGS84 surface point seen in the direction
    // of the view angles. A direction that misses the Earth gives false and
    // the point of the Earth's limb in that direction.
    bool ViewToLatLong(double vAngle, double hAngle, double& lat, double& lon) const;

    // Earth-centred metres to spherical (geocentric) latitude and longitude in
    // degrees, longitude in (-180, 180].
    static void CartesianToLatLong(double x, double y, double z, double& lat, double& lon);

    // Earth-centred metres of the WGS84 surface point (height 0) at lat/lon,
    // exactly as LatLongToView projects it.
    static CWorldVector EllipsoidPoint(double lat, double lon);

    // View-frame components (north, east, depth) to the two view angles in
    // degrees, each folded once into (-180, 180].
    static void FrameToViewAngles(double n, double e, double p, double& vAngle, double& hAngle);

    // Geodesic on WGS84 from point 1 to point 2: az1 the bearing at point 1,
    // az2 the back bearing at point 2 (towards point 1), both in [0, 360);
    // dist in km. Converges for every pair of points, nearly antipodal ones
    // included.
    static void InverseGeodesic(double lat1, double lon1, double lat2, double lon2, double& az1,
                                double& az2, double& dist);

    // Point reached from point 1 along bearing az1 after dist km on WGS84,
    // longitude folded into [-180, 180), and the back bearing az2 there in
    // (0, 360].
    static void DirectGeodesic(double lat1, double lon1, double az1, double dist, double& lat2,
                               double& lon2, double& az2);

    // The same on a sphere of radius 6371 km (haversine distance).
    static void SphericalInverse(double lat1, double lon1, double lat2, double lon2, double& az1,
                                 double& az2, double& dist);
    // Destination on the 6371 km sphere; lon2 is not folded.
    static void SphericalDirect(double lat1, double lon1, double az, double dist, double& lat2,
                                double& lon2, double& backAz);

    // Australian Map Grid (AGD66, AGD84) or its GDA94 successor grid to
    // latitude/longitude on the datum's ellipsoid (southern hemisphere).
    static void AMGToLatLong(int zone, double easting, double northing, double& lat, double& lon,
                             int datum);
    // Abridged Molodensky shift of an AGD66 or AGD84 position to GDA94;
    // datum GDA94 copies the input.
    static void DatumShiftToGDA94(double lat, double lon, double& latOut, double& lonOut,
                                  int datum);

    CWorldVector viewer;       // viewpoint, Earth-centred metres
    CWorldVector north;        // unit vector, the picture's up direction
    CWorldVector east;         // unit vector, the picture's right direction
    CWorldVector nadir;        // unit vector from the viewpoint to the Earth's centre
    double horizonDist = 0.0;  // viewpoint to the limb, metres
    double halfAngleDeg = 0.0; // apparent half-angle of the Earth's disk
    double halfAngleRad = 0.0;
    double viewDist = 0.0; // viewpoint to the Earth's centre, metres
};
