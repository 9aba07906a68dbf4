// Distance circles and radial spokes.
#include "CWorld.h"
#include "NumericHelpers.h"
#include "Pointry.h"

// A circle block is a break, a header record whose latitude field holds the radius, the labelled
// centre, the ring, then a break; LayOutGeoJSON reads circles in exactly this order. A radius that
// is not positive, or is NaN, leaves only the leading break.
void Pointry::AddCircle(double lat, double lon, double radius, wxColour colour, wxString label,
                        double alt, int altMode)
{
    AddBreak();
    if (!(radius > 0))
        return;
    const double originLon = WrapLongitudeOnce(lon);
    push_back(MapPoint(radius, 0, NoAltitude, MapPointType::Circle, wxString(), colour, altMode));
    push_back(MapPoint(lat, lon, alt, MapPointType::Circle, label, colour, altMode));
    // Bearings 0 to 360 give 361 ring points, so the ring closes on itself; the last point carries
    // the label.
    for (int i = 0; i <= 360; ++i) {
        double lat2 = 0, lon2 = 0, az2 = 0;
        CWorld::DirectGeodesic(lat, originLon, i, radius, lat2, lon2, az2);
        push_back(MapPoint(lat2, lon2, alt, MapPointType::Circle, i == 360 ? label : wxString(),
                           colour, altMode));
    }
    AddBreak();
}

// Each spoke is the centre, then the end point, then a break. A step of 30 gives 13 spokes, and
// the 0 and 360 spokes coincide.
void Pointry::AddRadials(double lat, double lon, double distance, int step, wxColour colour,
                         double alt)
{
    AddBreak();
    if (!(distance > 0))
        return;
    // A step below one degree would never reach 360: draw the single northern spoke.
    if (step < 1)
        step = 361;
    const double centreLon = WrapLongitudeOnce(lon);
    for (int bearing = 0; bearing <= 360; bearing += step) {
        double lat2 = 0, lon2 = 0, az2 = 0;
        CWorld::DirectGeodesic(lat, centreLon, bearing, distance, lat2, lon2, az2);
        push_back(MapPoint(lat, centreLon, alt, MapPointType::Vertex, wxString(), colour,
                           AltitudeMode::Absolute));
        push_back(MapPoint(lat2, lon2, alt, MapPointType::Vertex, wxString(), colour,
                           AltitudeMode::Absolute));
        AddBreak();
    }
}
