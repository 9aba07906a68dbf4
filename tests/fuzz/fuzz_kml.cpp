// Fuzz target: the kml point-list reader, fed through a .kml file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("kml", data, size);
}
