/*
 * Turns a point list into the picker's place table: Load appends a CityPoint per kept labelled
 * point, and SortByName orders them by name and drops repeated neighbours.
 */
#include "CityList.h"

#include "Pointry.h"
#include "pwxFileCommon.h"

bool CityNameLess(const CityPoint& a, const CityPoint& b) { return a.name.CmpNoCase(b.name) < 0; }

void CityList::Load(const Pointry& points, bool split)
{
    for (auto it = points.begin(); it != points.end(); ++it) {
        const MapPoint& record = *it;
        // NaN also fails this test, so such points are skipped like those below -90 or unlabelled.
        if (!(record.lat >= -90) || record.label.empty())
            continue;
        CityPoint city;
        city.lat = record.lat;
        city.lon = record.lon;
        city.elev = record.altMode == AltitudeMode::Absolute ? record.alt : NoAltitude;
        // The search runs from the last comma: "Paris, Ile-de-France, France" gives name "Paris,
        // Ile-de-France" and, after the trim, country "France".
        const int comma = split ? record.label.Find(',', true) : wxNOT_FOUND;
        if (comma != wxNOT_FOUND) {
            city.name = record.label.Left(comma);
            city.country = record.label.Mid(comma + 1);
            psFileCommon::TrimLeftChars(city.country, ",\t ");
        } else {
            city.name = record.label;
        }
        push_back(city);
        // The walk stops on the next Break, or on the last point, so the loop's ++it resumes after
        // the ring.
        if (record.type == MapPointType::Circle) {
            // The ring's labelled last point is not counted again.
            while (std::next(it) != points.end()) {
                ++it;
                if (it->type == MapPointType::Break)
                    break;
            }
        }
    }
}

namespace {
bool SameCity(const CityPoint& a, const CityPoint& b)
{
    return a.lat == b.lat && a.lon == b.lon && a.elev == b.elev && a.name == b.name &&
           a.country == b.country;
}
} // namespace

void CityList::SortByName()
{
    if (empty())
        return;
    sort(CityNameLess);
    unique(SameCity);
}
