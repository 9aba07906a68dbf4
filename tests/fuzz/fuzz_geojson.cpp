// Fuzz target: the geojson point-list reader, fed through a .geojson file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("geojson", data, size);
}
