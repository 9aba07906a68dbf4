/*
 * Checks how CityList::Load turns the labelled points of a Pointry into CityPoints and how
 * SortByName orders them. Add builds each input point, and Names flattens the result for
 * comparison. Load can split each label at its last comma into a name and a country, with blanks
 * after that comma trimmed off the country. It skips points that are unlabelled or below latitude
 * -90, and takes a circle as one city at its centre. Sorting is stable, then drops only
 * neighbouring exact duplicates.
 */
#include "CityList.h"
#include "Pointry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Every point is Marked and black, with no altitude and an absolute altitude mode unless the
// caller says otherwise.
void Add(Pointry& list, double lat, double lon, const wxString& label, double alt = NoAltitude,
         int mode = AltitudeMode::Absolute)
{
    list.push_back(MapPoint(lat, lon, alt, MapPointType::Marked, label, wxColour(0, 0, 0), mode));
}

std::vector<wxString> Names(const CityList& cities)
{
    std::vector<wxString> names;
    // Joined as "name|country", so a city without a country ends in a bare "|".
    for (const CityPoint& c : cities)
        names.push_back(c.name + "|" + c.country);
    return names;
}
} // namespace

TEST(CityList, SplitsAtTheLastComma)
{
    struct Case
    {
        const char* label;
        bool split;
        const char* name;
        const char* country;
    };
    const Case cases[] = {
        {"Paris, France", true, "Paris", "France"},
        {"Washington, D.C., USA", true, "Washington, D.C.", "USA"},
        {"Lima ,Peru", true, "Lima ", "Peru"},
        {"Nowhere,", true, "Nowhere", ""},
        {"Oslo,, \tNorway", true, "Oslo,", "Norway"},
        {"Alone", true, "Alone", ""},
        {"Paris, France", false, "Paris, France", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Pointry points;
        Add(points, 1, 2, c.label);
        CityList cities;
        cities.Load(points, c.split);
        ASSERT_EQ(cities.size(), 1u);
        EXPECT_EQ(cities.front().name, c.name);
        EXPECT_EQ(cities.front().country, c.country);
    }
}

TEST(CityList, TakesLabelledRealPointsAndCirclesOnce)
{
    Pointry points;
    Add(points, -90, 0, "South Pole");
    // -90.5 lies past the pole, so this point is left out.
    Add(points, -90.5, 0, "Below");
    Add(points, 10, 20, "");
    // A ground-relative altitude does not count as elevation, as the check below confirms.
    Add(points, 35, 139, "Tokyo, Japan", 35, AltitudeMode::RelativeToGround);
    Add(points, 48, 2, "Paris, France", 35, AltitudeMode::Absolute);
    // The break does not end the list, since "After" is still taken.
    points.AddBreak();
    points.AddCircle(-33.5, 151.25, 10, wxColour(0, 0, 0), "Home", 12, AltitudeMode::Absolute);
    Add(points, 1, 1, "After");
    CityList cities;
    cities.Load(points, true);
    ASSERT_EQ(Names(cities), (std::vector<wxString>{"South Pole|", "Tokyo|Japan", "Paris|France",
                                                    "Home|", "After|"}));
    auto it = cities.begin();
    EXPECT_EQ((++it)->elev, NoAltitude) << "relative altitudes are no elevation";
    EXPECT_EQ((++it)->elev, 35);
    const CityPoint& home = *++it;
    EXPECT_EQ(home.lat, -33.5);
    EXPECT_EQ(home.lon, 151.25);
    EXPECT_EQ(home.elev, 12);
}

TEST(CityList, SortIsStableAndRemovesExactDuplicates)
{
    Pointry points;
    Add(points, 1, 1, "berlin");
    Add(points, 2, 2, "Adelaide");
    Add(points, 3, 3, "Berlin");
    Add(points, 2, 2, "Adelaide");
    Add(points, 2, 2, "Adelaide", 5);
    Add(points, 4, 4, "adelaide");
    Add(points, 2, 2, "Adelaide");
    CityList cities;
    cities.Load(points, false);
    cities.SortByName();
    // After the stable, case-blind sort the Adelaides keep input order 2,4,5(elev
    // 5),6(adelaide),7. The second is dropped as an exact copy of its neighbour, but the last
    // survives because "adelaide" sits between.
    EXPECT_EQ(Names(cities), (std::vector<wxString>{"Adelaide|", "Adelaide|", "adelaide|",
                                                    "Adelaide|", "berlin|", "Berlin|"}));
    std::vector<double> elevs;
    for (const CityPoint& c : cities)
        elevs.push_back(c.elev);
    EXPECT_EQ(elevs,
              (std::vector<double>{NoAltitude, 5, NoAltitude, NoAltitude, NoAltitude, NoAltitude}));
    EXPECT_TRUE(CityNameLess(cities.front(), cities.back()));
    EXPECT_FALSE(CityNameLess(cities.back(), cities.front()));

    CityList empty;
    empty.SortByName();
    EXPECT_TRUE(empty.empty());
}
