#pragma once
// Memory for the XML parser's tree of a large file, taken from the system in
// large blocks that the kernel may back with huge pages. A parsed document of
// a million elements fills hundreds of megabytes; first touching them page by
// page costs more than the parse itself.
#include <cstddef>
#include <new>

namespace LargePageMemory {

// Makes the parser take its memory from Allocate and give it back through
// Deallocate (once; later calls do nothing).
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

// Memory that nothing uses yet (from the heap, say) marked for huge pages
// where whole ones fit; nothing is touched.
void AdviseHugePages(void* start, size_t size);

// Deallocate takes memory from either source. Under AddressSanitizer, the
// blocks' and the pools' memory is poisoned except while handed out.
void* Allocate(size_t size);
void Deallocate(void* pointer);

// Bytes held in large blocks now (for tests).
size_t HeldBytes();

// Pools of objects of one size (at most MaxPooled bytes) in slabs of one huge
// page each; a slab goes back to the system when its last object is freed
// (except the one each size allocates from).
constexpr size_t MaxPooled = 256;
// Under AddressSanitizer a freed object and a freed block's huge page wait,
// first in first out, behind some megabytes of later frees before their
// memory is used again, so a stale pointer is reported as on the heap; every
// huge page is a root region of LeakSanitizer.
void* PoolAllocate(size_t size);
// Tests: called at the start of every PoolAllocate, as where the pool may
// find no memory; it may throw std::bad_alloc. Null (always, but in tests):
// nothing is called.
extern void (*poolAllocationProbe)();
void PoolDeallocate(void* pointer, size_t size) noexcept;
size_t PooledBytes(); // bytes held in slabs now (for tests)
// Ends the wait of every freed object at once (for tests; nothing without
// AddressSanitizer).
void ReleaseQuarantine();

} // namespace LargePageMemory

// Allocator of the point list's records: one record at a time from the pools,
// anything else from the heap. All instances are interchangeable.
template <class T> struct RecordAllocator
{
    using value_type = T;

    RecordAllocator() noexcept = default;
    template <class U> RecordAllocator(const RecordAllocator<U>&) noexcept {}

    static constexpr bool Pooled = sizeof(T) <= LargePageMemory::MaxPooled && alignof(T) <= 16;

    T* allocate(size_t n)
    {
        if (Pooled && n == 1)
            return static_cast<T*>(LargePageMemory::PoolAllocate(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* pointer, size_t n) noexcept
    {
        if (Pooled && n == 1)
            LargePageMemory::PoolDeallocate(pointer, sizeof(T));
        else
            ::operator delete(pointer);
    }

    template <class U> bool operator==(const RecordAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const RecordAllocator<U>&) const noexcept { return false; }
};
