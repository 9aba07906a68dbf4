#include "LargePageMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define POINTRY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POINTRY_ASAN 1
#endif
#endif
#ifdef POINTRY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t BlockSize = size_t(32) << 20;
constexpr size_t Alignment = 16; // as the ordinary heap aligns

// Under AddressSanitizer all memory of the blocks and the pools that is not
// handed out is poisoned: free and freed pieces, the pieces' and the slabs'
// headers, and the bytes past each piece's size. A pooled object is followed
// by a red zone of its own; a block's piece by the next piece's header.
// Memory given back to the system is cleared, as the system may map it for
// others (a use of it faults).
// Freed pooled objects and the freed pages of blocks wait in a quarantine,
// first in first out, before their memory is used again, so that a stale
// pointer still meets poisoned memory after new objects were made. Every
// huge page mapped is a root region of LeakSanitizer: heap memory that only
// a record points to is not reported as leaked.
#ifdef POINTRY_ASAN
constexpr size_t RedZone = 16;
constexpr size_t QuarantineBytes = size_t(8) << 20;
void Poison(const void* start, size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
void Unpoison(const void* start, size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
constexpr size_t RedZone = 0;
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

// Mappings are made and given back in whole huge pages.
void RegisterRoots(char* start, size_t size)
{
#ifdef POINTRY_ASAN
    for (size_t at = 0; at < size; at += HugePage)
        __lsan_register_root_region(start + at, HugePage);
#else
    (void)start;
    (void)size;
#endif
}

void Unmap(void* start, size_t size)
{
    Unpoison(start, size);
#ifdef POINTRY_ASAN
    for (size_t at = 0; at < size; at += HugePage)
        __lsan_unregister_root_region(static_cast<char*>(start) + at, HugePage);
#endif
    munmap(start, size);
}

constexpr size_t PagesPerBlock = BlockSize / HugePage;
constexpr size_t PieceHeader = Alignment; // a small piece's size, before it
constexpr uint32_t PageGone = UINT32_MAX;

struct Block
{
    size_t size = 0; // mapped bytes
    size_t used = 0; // bytes handed out from the start
    size_t live = 0; // allocations not yet given back
    bool shared = false; // small pieces in BlockSize bytes, else one large piece
    // Of a shared block: the pieces on each huge page, PageGone for a page
    // given back. A page without pieces that the next allocation cannot
    // reach is given back at once, so a tree read and freed in order hands
    // its memory on while it is being read.
    uint32_t pageLive[PagesPerBlock] = {};
};

std::mutex mutex;
std::map<char*, Block> blocks; // by start address
char* current = nullptr;       // block that new small allocations come from
int scopes = 0;
// Huge pages of blocks freed while a scope is alive: already touched, they
// become slabs of the pools (the records read from a tree take the memory of
// the tree's parts already read). Given back to the system when the last
// scope ends.
std::vector<char*> spare;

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
    Poison(aligned, size);
    RegisterRoots(aligned, size);
    return aligned;
}

// Gives one empty huge page of a shared block back: to the spare pages while
// a scope is alive, else to the system.
void GivePageBack(Block& block, char* start, size_t page)
{
    block.pageLive[page] = PageGone;
    char* const address = start + page * HugePage;
    if (scopes > 0) {
        Poison(address, HugePage);
        spare.push_back(address);
    } else {
        Unmap(address, HugePage);
    }
}

// The block holding p, blocks.end() when p is not in one.
std::map<char*, Block>::iterator FindBlock(char* p)
{
    auto it = blocks.upper_bound(p);
    // A mapping may lie within the range of a shared block's given-back pages.
    while (it != blocks.begin()) {
        --it;
        if (p < it->first + it->second.size)
            return it;
        if (it->second.shared && it->first + 2 * BlockSize < p)
            break;
    }
    return blocks.end();
}

void* AllocateFromBlocks(size_t wanted)
{
    size_t size = RoundUp(wanted == 0 ? 1 : wanted, Alignment);
    std::lock_guard<std::mutex> lock(mutex);
    if (size > BlockSize / 4) {
        // A large piece (the file's text) gets a mapping of its own.
        const size_t mapped = RoundUp(size, HugePage);
        char* start = MapBlock(mapped);
        if (!start)
            return nullptr;
        Unpoison(start, wanted);
        blocks[start] = Block{mapped, size, 1};
        return start;
    }
    size += PieceHeader;
    if (!current || blocks[current].used + size > blocks[current].size) {
        char* start = MapBlock(BlockSize);
        if (!start)
            return nullptr;
        if (current) {
            // Nothing more comes from the full block: its empty pages can go.
            char* const fullStart = current;
            Block& full = blocks[fullStart];
            current = nullptr;
            for (size_t page = 0; page < PagesPerBlock; ++page)
                if (full.pageLive[page] == 0)
                    GivePageBack(full, fullStart, page);
        }
        Block& fresh = blocks[start];
        fresh = Block{};
        fresh.size = BlockSize;
        fresh.shared = true;
        current = start;
    }
    Block& block = blocks[current];
    char* const piece = current + block.used;
    for (size_t page = block.used / HugePage; page <= (block.used + size - 1) / HugePage; ++page)
        ++block.pageLive[page];
    block.used += size;
    ++block.live;
    Unpoison(piece, PieceHeader);
    *reinterpret_cast<size_t*>(piece) = size;
    Poison(piece, PieceHeader);
    Unpoison(piece + PieceHeader, wanted);
    return piece + PieceHeader;
}

// A huge page of a freed block, nullptr when there is none (under
// AddressSanitizer the oldest, once enough newer ones wait behind it).
char* TakeSpare()
{
    std::lock_guard<std::mutex> lock(mutex);
#ifdef POINTRY_ASAN
    if (spare.size() * HugePage <= QuarantineBytes)
        return nullptr;
    char* page = spare.front();
    spare.erase(spare.begin());
#else
    if (spare.empty())
        return nullptr;
    char* page = spare.back();
    spare.pop_back();
#endif
    return page;
}

// ---------------------------------------------------------------- pools
// A slab is one huge page: its header, then objects of one size.
struct Slab
{
    size_t live = 0;           // objects handed out and not given back
    size_t bump = 0;           // offset of the first never-used byte
    void* freed = nullptr;     // objects given back, linked through their first word
    Slab* nextPartial = nullptr; // slabs of this size with room, not the current one
    Slab* prevPartial = nullptr;
    bool inPartial = false;
};
constexpr size_t SlabHeader = (sizeof(Slab) + 63) / 64 * 64;
constexpr size_t SizeClasses = LargePageMemory::MaxPooled / Alignment;

// Room an object of a size class takes in its slab.
constexpr size_t Stride(size_t size) { return size + RedZone; }

// The slabs' headers stay poisoned but while the pools use them: each one
// used is opened through this and all are closed again when it goes.
class OpenHeaders
{
public:
    OpenHeaders() = default;
    OpenHeaders(const OpenHeaders&) = delete;
    OpenHeaders& operator=(const OpenHeaders&) = delete;
#ifdef POINTRY_ASAN
    ~OpenHeaders()
    {
        for (int i = 0; i < count; ++i)
            Poison(open[i], SlabHeader);
    }
    Slab* operator()(Slab* slab)
    {
        if (slab && std::find(open, open + count, slab) == open + count) {
            Unpoison(slab, sizeof(Slab));
            open[count++] = slab;
        }
        return slab;
    }
    // A slab given back to the system is not closed again.
    void Forget(Slab* slab)
    {
        Slab** const end = std::remove(open, open + count, slab);
        count = static_cast<int>(end - open);
    }

private:
    Slab* open[8] = {};
    int count = 0;
#else
    Slab* operator()(Slab* slab) { return slab; }
    void Forget(Slab*) {}
#endif
};

struct SizeClass
{
    Slab* current = nullptr;
    Slab* partial = nullptr;
};
SizeClass classes[SizeClasses];
std::mutex poolMutex;
size_t slabCount = 0;

void Unlink(SizeClass& c, Slab* slab, OpenHeaders& headers)
{
    if (headers(slab->prevPartial))
        slab->prevPartial->nextPartial = slab->nextPartial;
    else
        c.partial = slab->nextPartial;
    if (headers(slab->nextPartial))
        slab->nextPartial->prevPartial = slab->prevPartial;
    slab->nextPartial = slab->prevPartial = nullptr;
    slab->inPartial = false;
}

// The link of a freed object (its first word), poisoned as the object is.
void* ReadLink(void* object)
{
    Unpoison(object, sizeof(void*));
    void* const next = *static_cast<void**>(object);
    Poison(object, sizeof(void*));
    return next;
}
void WriteLink(void* object, void* next)
{
    Unpoison(object, sizeof(void*));
    *static_cast<void**>(object) = next;
    Poison(object, sizeof(void*));
}

// An object of wanted bytes (size rounded up) from an open slab, nullptr
// when the slab is full.
void* TakeFrom(Slab* slab, size_t size, size_t wanted)
{
    if (slab->freed) {
        void* p = slab->freed;
        slab->freed = ReadLink(p);
        ++slab->live;
        Unpoison(p, wanted);
        return p;
    }
    if (slab->bump + Stride(size) <= HugePage) {
        void* p = reinterpret_cast<char*>(slab) + slab->bump;
        slab->bump += Stride(size);
        ++slab->live;
        Unpoison(p, wanted);
        return p;
    }
    return nullptr;
}

// Gives a freed object (size rounded, poisoned) back to its slab; a slab
// left empty goes back to the system unless objects are taken from it.
// Called with poolMutex held.
void Release(void* pointer, size_t size)
{
    SizeClass& c = classes[size / Alignment - 1];
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(pointer) &
                                         ~(std::uintptr_t(HugePage) - 1));
    OpenHeaders headers;
    headers(slab);
    WriteLink(pointer, slab->freed);
    slab->freed = pointer;
    --slab->live;
    if (slab == c.current)
        return;
    if (slab->live == 0) {
        if (slab->inPartial)
            Unlink(c, slab, headers);
        slab->~Slab();
        headers.Forget(slab);
        Unmap(slab, HugePage);
        --slabCount;
    } else if (!slab->inPartial) {
        slab->nextPartial = c.partial;
        if (headers(c.partial))
            c.partial->prevPartial = slab;
        c.partial = slab;
        slab->inPartial = true;
    }
}

#ifdef POINTRY_ASAN
// Freed objects not yet given back, oldest first, linked through their first
// word; the second holds the size. Under poolMutex.
void* quarantineOldest = nullptr;
void* quarantineNewest = nullptr;
size_t quarantineBytes = 0;

void Quarantine(void* object, size_t size)
{
    Unpoison(object, 2 * sizeof(void*));
    static_cast<void**>(object)[0] = nullptr;
    static_cast<size_t*>(object)[1] = size;
    Poison(object, 2 * sizeof(void*));
    if (quarantineNewest)
        WriteLink(quarantineNewest, object);
    else
        quarantineOldest = object;
    quarantineNewest = object;
    quarantineBytes += Stride(size);
}

void ReleaseOldest()
{
    void* const object = quarantineOldest;
    Unpoison(object, 2 * sizeof(void*));
    quarantineOldest = static_cast<void**>(object)[0];
    const size_t size = static_cast<size_t*>(object)[1];
    Poison(object, 2 * sizeof(void*));
    if (!quarantineOldest)
        quarantineNewest = nullptr;
    quarantineBytes -= Stride(size);
    Release(object, size);
}
#endif

void* AllocateForXML(size_t size) { return LargePageMemory::Allocate(size); }
void DeallocateForXML(void* pointer) { LargePageMemory::Deallocate(pointer); }
} // namespace

namespace LargePageMemory {

void InstallForXML()
{
    static const bool installed = [] {
        pugi::set_memory_management_functions(AllocateForXML, DeallocateForXML);
        return true;
    }();
    (void)installed;
}

Scope::Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++scopes;
}

Scope::~Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (--scopes == 0) {
        for (char* page : spare)
            Unmap(page, HugePage);
        spare.clear();
    }
}

void AdviseHugePages(void* memory, size_t size)
{
    char* const start = static_cast<char*>(memory);
    char* const aligned = reinterpret_cast<char*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned < start + size) {
        const size_t whole = static_cast<size_t>(start + size - aligned) / HugePage * HugePage;
        if (whole > 0)
            madvise(aligned, whole, MADV_HUGEPAGE);
    }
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
        const auto it = FindBlock(p);
        if (it != blocks.end()) {
            char* const start = it->first;
            Block& block = it->second;
            if (!block.shared) {
                Unmap(start, block.size); // a large piece's own mapping
                blocks.erase(it);
                return;
            }
            char* const piece = p - PieceHeader;
            Unpoison(piece, PieceHeader);
            const size_t size = *reinterpret_cast<const size_t*>(piece);
            Poison(piece, size);
            const size_t from = static_cast<size_t>(piece - start);
            // Pages the next allocation of the current block may still reach stay.
            const size_t reachable = current == start ? block.used / HugePage : PagesPerBlock;
            for (size_t page = from / HugePage; page <= (from + size - 1) / HugePage; ++page)
                if (--block.pageLive[page] == 0 && page < reachable)
                    GivePageBack(block, start, page);
            if (--block.live == 0) {
                for (size_t page = 0; page < PagesPerBlock; ++page)
                    if (block.pageLive[page] != PageGone)
                        GivePageBack(block, start, page);
                if (current == start)
                    current = nullptr;
                blocks.erase(it);
            }
            return;
        }
    }
    std::free(pointer);
}

void (*poolAllocationProbe)() = nullptr;

void* PoolAllocate(size_t wanted)
{
    if (poolAllocationProbe)
        poolAllocationProbe();
    const size_t size = RoundUp(wanted == 0 ? 1 : wanted, Alignment);
    SizeClass& c = classes[size / Alignment - 1];
    std::lock_guard<std::mutex> lock(poolMutex);
    OpenHeaders headers;
    if (headers(c.current))
        if (void* p = TakeFrom(c.current, size, wanted))
            return p;
    // The current slab is full: go on with one that has room, or a new one.
    if (c.partial) {
        Slab* slab = headers(c.partial);
        Unlink(c, slab, headers);
        c.current = slab;
    } else {
        char* start = TakeSpare();
        if (!start)
            start = MapBlock(HugePage);
        if (!start)
            throw std::bad_alloc();
        ++slabCount;
        Unpoison(start, sizeof(Slab));
        c.current = headers(new (start) Slab);
        c.current->bump = SlabHeader;
    }
    return TakeFrom(c.current, size, wanted);
}

void PoolDeallocate(void* pointer, size_t size) noexcept
{
    if (!pointer)
        return;
#ifdef POINTRY_ASAN
    // An object given back twice is reported here.
    if (size > 0)
        (void)*static_cast<volatile char*>(pointer);
#endif
    size = RoundUp(size == 0 ? 1 : size, Alignment);
    std::lock_guard<std::mutex> lock(poolMutex);
    Poison(pointer, Stride(size));
#ifdef POINTRY_ASAN
    Quarantine(pointer, size);
    while (quarantineBytes > QuarantineBytes)
        ReleaseOldest();
#else
    Release(pointer, size);
#endif
}

void ReleaseQuarantine()
{
#ifdef POINTRY_ASAN
    std::lock_guard<std::mutex> lock(poolMutex);
    while (quarantineBytes > 0)
        ReleaseOldest();
#endif
}

size_t PooledBytes()
{
    std::lock_guard<std::mutex> lock(poolMutex);
    return slabCount * HugePage;
}

size_t HeldBytes()
{
    std::lock_guard<std::mutex> lock(mutex);
    size_t bytes = spare.size() * HugePage;
    for (const auto& entry : blocks) {
        const Block& block = entry.second;
        if (!block.shared)
            bytes += block.size;
        else
            bytes += HugePage * static_cast<size_t>(std::count_if(
                                    std::begin(block.pageLive), std::end(block.pageLive),
                                    [](uint32_t live) { return live != PageGone; }));
    }
    return bytes;
}

} // namespace LargePageMemory
