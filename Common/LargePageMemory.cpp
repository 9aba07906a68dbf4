#include "LargePageMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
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
#ifdef POINTRY_ASAN
constexpr size_t RedZone = 16;
void Poison(const void* start, size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
void Unpoison(const void* start, size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
constexpr size_t RedZone = 0;
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

void Unmap(void* start, size_t size)
{
    Unpoison(start, size);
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
    return aligned;
}

// ---------------------------------------------------------------- warming
// A fresh page costs most on its first touch: the system zeroes it (and a
// virtual machine's host may have to supply it first), at well under a
// gigabyte a second for one thread, slower than the parser fills memory.
// While a scope is alive, helper threads populate the memory the parser is
// about to use: the file's text, then the blocks of the tree in the order
// they are handed out, up to the size the tree is expected to take and a few
// blocks ahead beyond that. They populate without writing (the kernel fills
// the page tables as a write would), so a block can be handed out and used
// while they are still at work on it.
constexpr int WarmThreads = 4;
constexpr size_t WarmAhead = 2; // blocks mapped ahead of use past the expected size
constexpr size_t WarmSlice = HugePage; // the kernel holds a lock over a slice
constexpr int TouchThreads = 4;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// POINTRY_NO_WARMING=1: no helper threads make memory ready; it is first
// touched where it is used (to measure what they save).
const bool NoWarming = [] {
    const char* value = std::getenv("POINTRY_NO_WARMING");
    return value && std::string(value) == "1";
}();

const size_t PageSize = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t(4096);
}();

void TouchPages(char* start, size_t size)
{
    for (size_t at = 0; at < size; at += PageSize)
        static_cast<volatile char*>(start)[at] = 0;
}

struct Warmer
{
    // Memory to populate: its slices are shared out between the threads.
    struct Region
    {
        char* start;
        size_t size;
        size_t handedOut; // bytes of slices given to threads
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Region> work;   // in the order the memory is needed
    std::deque<char*> ahead;   // blocks of BlockSize bytes not yet handed out, oldest first
    char* text = nullptr;      // mapping for the large piece expected first
    size_t textSize = 0;
    size_t expectedTree = 0;   // bytes of blocks to populate whatever the use
    size_t treeMapped = 0;     // bytes of blocks mapped so far
    size_t mapping = 0;        // blocks being mapped
    bool stop = false;
    bool draining = false; // no new blocks; the work begun is finished
    bool failed = false;   // the system refused: stop asking
    std::vector<std::thread> threads;
    bool held = false;                // for tests: nothing is made ready
    int busy = 0;                     // slices being made ready
    std::condition_variable idle;     // a slice is finished

    bool HasSlice() const { return !failed && !work.empty(); }

    bool MoreBlocks() const
    {
        if (draining || failed || mapping > 0)
            return false;
        return treeMapped < expectedTree || ahead.size() < WarmAhead;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || (!held && (HasSlice() || MoreBlocks())); });
            if (stop)
                return;
            if (HasSlice()) {
                Region& region = work.front();
                char* const slice = region.start + region.handedOut;
                const size_t size = std::min(WarmSlice, region.size - region.handedOut);
                region.handedOut += size;
                if (region.handedOut == region.size)
                    work.pop_front();
                ++busy;
                lock.unlock();
                // A region freed meanwhile only makes this fail.
                const bool refused = madvise(slice, size, MADV_POPULATE_WRITE) != 0 &&
                                     errno == EINVAL;
                lock.lock();
                --busy;
                if (refused)
                    failed = true;
                idle.notify_all();
                continue;
            }
            ++mapping;
            lock.unlock();
            char* block = MapBlock(BlockSize);
            lock.lock();
            --mapping;
            idle.notify_all();
            if (!block) {
                failed = true;
                continue;
            }
            treeMapped += BlockSize;
            ahead.push_back(block);
            work.push_back(Region{block, BlockSize, 0});
            wake.notify_all();
        }
    }

    // Maps the text and the expected tree at once: further mappings while
    // the threads populate would wait for them.
    void Start(size_t expectedText, size_t expectedTreeBytes)
    {
        stop = draining = failed = false;
        treeMapped = 0;
        expectedTree = expectedTreeBytes;
        if (NoWarming) {
            failed = true;
            return;
        }
        const size_t textPart = expectedText > BlockSize / 4 ? RoundUp(expectedText, HugePage) : 0;
        const size_t treePart = RoundUp(expectedTree, BlockSize);
        if (char* reserve = textPart + treePart > 0 ? MapBlock(textPart + treePart) : nullptr) {
            if (textPart > 0) {
                text = reserve;
                textSize = textPart;
                work.push_back(Region{text, textSize, 0});
            }
            for (size_t at = textPart; at < textPart + treePart; at += BlockSize) {
                ahead.push_back(reserve + at);
                work.push_back(Region{reserve + at, BlockSize, 0});
            }
            treeMapped = treePart;
        }
        for (int i = 0; i < WarmThreads; ++i) {
            try {
                threads.emplace_back(&Warmer::Run, this);
            } catch (const std::system_error&) {
                break;
            }
        }
        if (threads.empty()) {
            work.clear();
            failed = true;
        }
    }

    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = hold;
        wake.notify_all();
    }

    // Returns when every slice is ready (or the threads have ended).
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] {
            return threads.empty() || stop || (!HasSlice() && busy == 0 && mapping == 0);
        });
    }

    // Maps no further blocks; the work begun is finished.
    void Drain()
    {
        std::lock_guard<std::mutex> lock(mutex);
        draining = true;
    }

    // Ends the threads; every block not handed out becomes spare pages.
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
        work.clear();
        for (char* block : ahead)
            for (size_t at = BlockSize; at > 0; at -= HugePage)
                spare.push_back(block + at - HugePage);
        ahead.clear();
        if (text)
            Unmap(text, textSize);
        text = nullptr;
        textSize = 0;
    }

    // The next block mapped ahead, nullptr when there is none.
    char* Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ahead.empty())
            return nullptr;
        char* block = ahead.front();
        ahead.pop_front();
        wake.notify_all();
        return block;
    }

    // A block the allocator had to map itself is populated before the
    // blocks ahead, which are needed later.
    void Adopt(char* block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (threads.empty() || failed || stop)
            return;
        work.push_front(Region{block, BlockSize, 0});
        wake.notify_all();
    }

    // The text's mapping for a large piece of size bytes, nullptr when
    // there is none of that size.
    char* TakeText(size_t size, size_t& mapped)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!text || size > textSize)
            return nullptr;
        char* start = text;
        mapped = textSize;
        text = nullptr;
        textSize = 0;
        return start;
    }

    size_t AheadBytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ahead.size() * BlockSize + textSize;
    }
} warmer;

// A block for the allocator: the next one mapped ahead, else a new mapping.
char* NewBlock()
{
    if (char* block = warmer.Take())
        return block;
    char* block = MapBlock(BlockSize);
    if (block && scopes > 0)
        warmer.Adopt(block);
    return block;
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
        size_t mapped = 0;
        char* start = warmer.TakeText(size, mapped);
        const bool ready = start != nullptr;
        if (!ready) {
            mapped = RoundUp(size, HugePage);
            start = MapBlock(mapped);
            if (!start)
                return nullptr;
        }
        Unpoison(start, wanted);
        if (!ready)
            LargePageMemory::TouchInParallel(start, size);
        blocks[start] = Block{mapped, size, 1};
        return start;
    }
    size += PieceHeader;
    if (!current || blocks[current].used + size > blocks[current].size) {
        char* start = NewBlock();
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

Scope::Scope(size_t expectedText, size_t expectedTree)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (scopes++ == 0)
        warmer.Start(expectedText, expectedTree);
}

Scope::~Scope()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (--scopes == 0) {
        warmer.Stop();
        for (char* page : spare)
            Unmap(page, HugePage);
        spare.clear();
    }
}

void TouchInParallel(void* memory, size_t size)
{
    char* const start = static_cast<char*>(memory);
    char* const aligned = reinterpret_cast<char*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(start), HugePage));
    if (aligned < start + size) {
        const size_t whole = static_cast<size_t>(start + size - aligned) / HugePage * HugePage;
        if (whole > 0)
            madvise(aligned, whole, MADV_HUGEPAGE);
    }
    if (NoWarming)
        return;
    const size_t pages = (size + PageSize - 1) / PageSize;
    const size_t share = (pages + TouchThreads - 1) / TouchThreads * PageSize;
    std::vector<std::thread> helpers;
    for (size_t from = share; from < size; from += share) {
        const size_t part = std::min(share, size - from);
        try {
            helpers.emplace_back(TouchPages, start + from, part);
        } catch (const std::system_error&) {
            TouchPages(start + from, part); // no thread to spare
        }
    }
    TouchPages(start, std::min(share, size));
    for (std::thread& helper : helpers)
        helper.join();
}

void HoldWarming(bool hold) { warmer.Hold(hold); }

void WaitForWarming() { warmer.Wait(); }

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

void* PoolAllocate(size_t wanted)
{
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
    SizeClass& c = classes[size / Alignment - 1];
    Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(pointer) &
                                         ~(std::uintptr_t(HugePage) - 1));
    std::lock_guard<std::mutex> lock(poolMutex);
    OpenHeaders headers;
    headers(slab);
    Poison(pointer, Stride(size));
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

size_t PooledBytes()
{
    std::lock_guard<std::mutex> lock(poolMutex);
    return slabCount * HugePage;
}

size_t HeldBytes()
{
    std::lock_guard<std::mutex> lock(mutex);
    size_t bytes = spare.size() * HugePage + warmer.AheadBytes();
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
