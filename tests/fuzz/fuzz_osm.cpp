// Fuzz target: the osm point-list reader, fed through a .osm file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("osm", data, size);
}
