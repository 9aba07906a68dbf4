#include "LargePageMemory.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define POINTRY_CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POINTRY_CHECKED_HEAP 1
#endif
#endif

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t BlockSize = size_t(32) << 20;
constexpr size_t Alignment = 16; // as the ordinary heap aligns

struct Block
{
    size_t size = 0; // mapped bytes
    size_t used = 0; // bytes handed out from the start
    size_t live = 0; // allocations not yet given back
};

std::mutex mutex;
std::map<char*, Block> blocks; // by start address
char* current = nullptr;       // block that new small allocations come from
int scopes = 0;

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

// A mapping of size bytes (a multiple of HugePage) starting on a huge-page
// boundary, marked for huge pages; nullptr when the system refuses.
char* MapBlock(size_t size)
{
    void* raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned > start)
        munmap(start, static_cast<size_t>(aligned - start));
    char* end = start + size + HugePage;
    if (end > aligned + size)
        munmap(aligned + size, static_cast<size_t>(end - (aligned + size)));
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void* AllocateFromBlocks(size_t size)
{
    size = RoundUp(size == 0 ? 1 : size, Alignment);
    std::lock_guard<std::mutex> lock(mutex);
    if (size > BlockSize / 4) {
        // A large piece (the file's text) gets a mapping of its own.
        const size_t mapped = RoundUp(size, HugePage);
        char* start = MapBlock(mapped);
        if (!start)
            return nullptr;
        blocks[start] = Block{mapped, size, 1};
        return start;
    }
    if (!current || blocks[current].used + size > blocks[current].size) {
        char* start = MapBlock(BlockSize);
        if (!start)
            return nullptr;
        blocks[start] = Block{BlockSize, 0, 0};
        current = start;
    }
    Block& block = blocks[current];
    char* pointer = current + block.used;
    block.used += size;
    ++block.live;
    return pointer;
}

void* AllocateForXML(size_t size) { return LargePageMemory::Allocate(size); }
void DeallocateForXML(void* pointer) { LargePageMemory::Deallocate(pointer); }
} // namespace

namespace LargePageMemory {

void InstallForXML()
{
#ifndef POINTRY_CHECKED_HEAP
    static const bool installed = [] {
        pugi::set_memory_management_functions(AllocateForXML, DeallocateForXML);
        return true;
    }();
    (void)installed;
#endif
}

Scope::Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++scopes;
}

Scope::~Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    --scopes;
}

void* Allocate(size_t size)
{
    bool large = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        large = scopes > 0;
    }
    if (large)
        if (void* pointer = AllocateFromBlocks(size))
            return pointer;
    return std::malloc(size);
}

void Deallocate(void* pointer)
{
    if (!pointer)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        char* p = static_cast<char*>(pointer);
        auto it = blocks.upper_bound(p);
        if (it != blocks.begin()) {
            --it;
            if (p < it->first + it->second.size) {
                if (--it->second.live == 0) {
                    munmap(it->first, it->second.size);
                    if (current == it->first)
                        current = nullptr;
                    blocks.erase(it);
                }
                return;
            }
        }
    }
    std::free(pointer);
}

size_t HeldBytes()
{
    std::lock_guard<std::mutex> lock(mutex);
    size_t bytes = 0;
    for (const auto& entry : blocks)
        bytes += entry.second.size;
    return bytes;
}

} // namespace LargePageMemory
