#include "LargePageMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    return aligned;
}

// ---------------------------------------------------------------- warming
// A fresh page costs most on its first touch: the system zeroes it (and a
// virtual machine's host may have to supply it first), at well under a
// gigabyte a second for one thread. The parser fills its blocks faster than
// that, so while a scope is alive helper threads map and touch the next few
// blocks ahead of it, and a large piece is touched by several threads at once.
constexpr int WarmThreads = 4;
constexpr size_t WarmAhead = 2; // blocks ready or being touched
constexpr size_t WarmSlice = size_t(4) << 20;
constexpr int TouchThreads = 4;

const size_t PageSize = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t(4096);
}();

void TouchPages(char* start, size_t size, const std::atomic<bool>* stop = nullptr)
{
    for (size_t at = 0; at < size; at += PageSize) {
        if (stop && at % HugePage == 0 && stop->load(std::memory_order_relaxed))
            return;
        static_cast<volatile char*>(start)[at] = 0;
    }
}

// Touches every page of a new mapping, split between threads.
void TouchInParallel(char* start, size_t size)
{
    const size_t pages = (size + PageSize - 1) / PageSize;
    const size_t share = (pages + TouchThreads - 1) / TouchThreads * PageSize;
    std::vector<std::thread> helpers;
    for (size_t from = share; from < size; from += share)
        helpers.emplace_back(TouchPages, start + from, std::min(share, size - from), nullptr);
    TouchPages(start, std::min(share, size));
    for (std::thread& helper : helpers)
        helper.join();
}

struct Warmer
{
    // A block being touched: its slices are shared out between the threads.
    struct Pending
    {
        char* block;
        size_t handedOut; // bytes of slices given to threads
        size_t touched;   // bytes of slices finished
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Pending> pending;
    std::vector<char*> ready; // touched blocks of BlockSize bytes, oldest first
    size_t mapping = 0; // blocks being mapped
    std::atomic<bool> stop{false};
    bool draining = false; // no new blocks; the ones begun are finished
    bool failed = false;   // the system refused a block: stop asking
    std::vector<std::thread> threads;

    Pending* SliceToTouch()
    {
        for (Pending& p : pending)
            if (p.handedOut < BlockSize)
                return &p;
        return nullptr;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] {
                return stop || SliceToTouch() ||
                       (!draining && !failed && ready.size() + pending.size() + mapping < WarmAhead);
            });
            if (stop)
                return;
            if (Pending* p = SliceToTouch()) {
                char* const block = p->block;
                const size_t at = p->handedOut;
                p->handedOut += WarmSlice;
                lock.unlock();
                TouchPages(block + at, WarmSlice, &stop);
                lock.lock();
                // pending may have moved meanwhile: find the block again.
                for (auto it = pending.begin(); it != pending.end(); ++it) {
                    if (it->block != block)
                        continue;
                    it->touched += WarmSlice;
                    if (it->touched == BlockSize) {
                        ready.push_back(block);
                        pending.erase(it);
                    }
                    break;
                }
                continue;
            }
            ++mapping;
            lock.unlock();
            char* block = MapBlock(BlockSize);
            lock.lock();
            --mapping;
            if (block) {
                pending.push_back(Pending{block, 0, 0});
                wake.notify_all();
            } else {
                failed = true;
            }
        }
    }

    void Start()
    {
        stop = false;
        draining = false;
        failed = false;
        for (int i = 0; i < WarmThreads; ++i)
            threads.emplace_back(&Warmer::Run, this);
    }

    // Touches no further blocks; those begun are finished and stay ready.
    void Drain()
    {
        std::lock_guard<std::mutex> lock(mutex);
        draining = true;
    }

    // Ends the threads; every block they mapped becomes spare pages.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
        for (const Pending& p : pending)
            ready.push_back(p.block);
        pending.clear();
        for (char* block : ready)
            for (size_t at = BlockSize; at > 0; at -= HugePage)
                spare.push_back(block + at - HugePage);
        ready.clear();
    }

    // A touched block, nullptr when none is ready yet.
    char* Take()
    {
        char* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (ready.empty())
                return nullptr;
            block = ready.front();
            ready.erase(ready.begin());
        }
        wake.notify_all();
        return block;
    }
} warmer;

// A block for the allocator: a touched one if ready, else a new mapping.
char* NewBlock()
{
    char* block = warmer.Take();
    return block ? block : MapBlock(BlockSize);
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
        TouchInParallel(start, size);
        blocks[start] = Block{mapped, size, 1};
        return start;
    }
    if (!current || blocks[current].used + size > blocks[current].size) {
        char* start = NewBlock();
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

// A huge page of a freed block, nullptr when there is none.
char* TakeSpare()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (spare.empty() && scopes > 0) {
        // A touched block of the warmer, cut into pages.
        if (char* block = warmer.Take())
            for (size_t at = BlockSize; at > 0; at -= HugePage)
                spare.push_back(block + at - HugePage);
    }
    if (spare.empty())
        return nullptr;
    char* page = spare.back();
    spare.pop_back();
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

struct SizeClass
{
    Slab* current = nullptr;
    Slab* partial = nullptr;
};
SizeClass classes[SizeClasses];
std::mutex poolMutex;
size_t slabCount = 0;

void Unlink(SizeClass& c, Slab* slab)
{
    if (slab->prevPartial)
        slab->prevPartial->nextPartial = slab->nextPartial;
    else
        c.partial = slab->nextPartial;
    if (slab->nextPartial)
        slab->nextPartial->prevPartial = slab->prevPartial;
    slab->nextPartial = slab->prevPartial = nullptr;
    slab->inPartial = false;
}

void* TakeFrom(Slab* slab, size_t size)
{
    if (slab->freed) {
        void* p = slab->freed;
        slab->freed = *static_cast<void**>(p);
        ++slab->live;
        return p;
    }
    if (slab->bump + size <= HugePage) {
        void* p = reinterpret_cast<char*>(slab) + slab->bump;
        slab->bump += size;
        ++slab->live;
        return p;
    }
    return nullptr;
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
    if (scopes++ == 0)
        warmer.Start();
}

Scope::~Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (--scopes == 0) {
        warmer.Stop();
        for (char* page : spare)
            munmap(page, HugePage);
        spare.clear();
    }
}

void StopWarming()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (scopes > 0)
        warmer.Drain();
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
                    if (scopes > 0 && it->second.size == BlockSize) {
                        for (size_t at = 0; at < BlockSize; at += HugePage)
                            spare.push_back(it->first + at);
                    } else {
                        munmap(it->first, it->second.size);
                    }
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

void* PoolAllocate(size_t size)
{
#ifdef POINTRY_CHECKED_HEAP
    return ::operator new(size);
#else
    size = RoundUp(size == 0 ? 1 : size, Alignment);
    SizeClass& c = classes[size / Alignment - 1];
    std::lock_guard<std::mutex> lock(poolMutex);
    if (c.current)
        if (void* p = TakeFrom(c.current, size))
            return p;
    // The current slab is full: go on with one that has room, or a new one.
    if (c.partial) {
        Slab* slab = c.partial;
        Unlink(c, slab);
        c.current = slab;
    } else {
        char* start = TakeSpare();
        if (!start)
            start = MapBlock(HugePage);
        if (!start)
            throw std::bad_alloc();
        ++slabCount;
        c.current = new (start) Slab;
        c.current->bump = SlabHeader;
    }
    return TakeFrom(c.current, size);
#endif
}

void PoolDeallocate(void* pointer, size_t size) noexcept
{
#ifdef POINTRY_CHECKED_HEAP
    (void)size;
    ::operator delete(pointer);
#else
    if (!pointer)
        return;
    size = RoundUp(size == 0 ? 1 : size, Alignment);
    SizeClass& c = classes[size / Alignment - 1];
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(pointer) &
                                         ~(std::uintptr_t(HugePage) - 1));
    std::lock_guard<std::mutex> lock(poolMutex);
    *static_cast<void**>(pointer) = slab->freed;
    slab->freed = pointer;
    --slab->live;
    if (slab == c.current)
        return;
    if (slab->live == 0) {
        if (slab->inPartial)
            Unlink(c, slab);
        slab->~Slab();
        munmap(slab, HugePage);
        --slabCount;
    } else if (!slab->inPartial) {
        slab->nextPartial = c.partial;
        if (c.partial)
            c.partial->prevPartial = slab;
        c.partial = slab;
        slab->inPartial = true;
    }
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
    {
        std::lock_guard<std::mutex> warm(warmer.mutex);
        bytes += warmer.ready.size() * BlockSize;
    }
    for (const auto& entry : blocks)
        bytes += entry.second.size;
    return bytes;
}

} // namespace LargePageMemory
