// Fuzz target: the amg point-list reader, fed through a .amg file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPointListFile("amg", data, size);
}
