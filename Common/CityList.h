#pragma once
// The labelled points of a point list as a sorted table of places.
#include <wx/string.h>

#include <list>

class Pointry;

struct CityPoint
{
    double lat = 0;
    double lon = 0;
    double elev = -9999; // metres; -9999 means none
    wxString name;       // the label, or its part before the last comma
    wxString country;    // the part after the last comma when split
};

// True when a's name sorts before b's, letter case ignored.
bool CityNameLess(const CityPoint& a, const CityPoint& b);

class CityList : public std::list<CityPoint>
{
public:
    virtual ~CityList() = default;

    // Appends one city per labelled real point (a circle once, at its centre).
    void Load(const Pointry& points, bool split);
    // Sorts by name (stable) and removes neighbours equal in all fields.
    void SortByName();
};
