#pragma once
// Memory for the XML parser's tree of a large file, taken from the system in
// large blocks that the kernel may back with huge pages. A parsed document of
// a million elements fills hundreds of megabytes; first touching them page by
// page costs more than the parse itself.
#include <cstddef>

namespace LargePageMemory {

// Makes the parser take its memory from Allocate and give it back through
// Deallocate (once; later calls do nothing). Sanitizer builds keep the
// ordinary heap, so that the tree's memory stays checked there.
void InstallForXML();

// While one is alive, Allocate serves from the large blocks; otherwise it is
// the ordinary heap.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Deallocate takes memory from either source.
void* Allocate(size_t size);
void Deallocate(void* pointer);

// Bytes held in large blocks now (for tests).
size_t HeldBytes();

} // namespace LargePageMemory
