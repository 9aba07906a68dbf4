#pragma once
// One point-list reader fed a file: the reader chosen by the file's extension.
#include "FuzzSupport.h"
#include "Pointry.h"

inline int FuzzPointListFile(const char* extension, const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    const wxString path = fuzz::WriteInput(std::string("input.") + extension, data, size);
    Pointry list;
    list.Load(path, false);
    // Appending the same file again exercises the append paths and roll-back.
    list.Load(path, true);
    return 0;
}
