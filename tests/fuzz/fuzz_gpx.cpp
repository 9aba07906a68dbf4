// Fuzz target: the gpx point-list reader, fed through a .gpx file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("gpx", data, size);
}
