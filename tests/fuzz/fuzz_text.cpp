// Fuzz target: the text point-list reader, fed through a .pointry file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("pointry", data, size);
}
