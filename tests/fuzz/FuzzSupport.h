#pragma once
// Shared set-up of the fuzz targets: the toolkit initialised once, logging
// and toolkit asserts routed so that only real faults stop a run, and a
// scratch folder for readers that take a file.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {
// Once per process: the toolkit, a quiet log, asserts that abort.
void Initialise();
// Writes the bytes to <scratch>/<name> and returns its path.
wxString WriteInput(const std::string& name, const uint8_t* data, size_t size);
// A path in the scratch folder (the file may not exist).
wxString ScratchPath(const std::string& name);
// Takes the input's first byte as a choice among count items (the first item
// for an empty input) and drops it from the input.
size_t TakeChoice(const uint8_t*& data, size_t& size, size_t count);
// Stops the run with a message: a property of the code did not hold.
[[noreturn]] void Fail(const std::string& what);
} // namespace fuzz
