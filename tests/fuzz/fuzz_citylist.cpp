// Fuzz target: the city list built from an own text location list, split
// into name and country or not, and sorted.
#include "CityList.h"
#include "FuzzSupport.h"
#include "Pointry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    const wxString path = fuzz::WriteInput("majorcities.txt", data, size);
    Pointry points;
    if (!points.Load(path, false))
        return 0;
    for (bool split : {false, true}) {
        CityList cities;
        cities.Load(points, split);
        cities.SortByName();
    }
    return 0;
}
