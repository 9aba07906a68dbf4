#pragma once
#include <cstddef>

// Looks up a picture embedded at build time by its name (the PNG's file
// name without extension), ignoring letter case. Returns false when there is
// no such resource.
bool FindEmbeddedResource(const char* name, const unsigned char** data, std::size_t* size);
