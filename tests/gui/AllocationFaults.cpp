#include "AllocationFaults.h"

#include "LargePageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>

namespace {
// Plain values of this thread only: reading them allocates nothing.
thread_local bool counting = false;
thread_local bool failed = false;
thread_local size_t counted = 0;
thread_local size_t failAt = 0;
// Which of the first allocations counted came from the record pools.
constexpr size_t kKept = 1 << 16;
thread_local bool pooled[kKept];

// Whether an allocation is made inside the GUI toolkit's own code (wxWidgets'
// libraries, GTK and the libraries beneath it) before the call reaches this
// program again. Those are not all exception-safe (wxWidgets' string buffers
// allocate in their destructors): a failure there ends any program, whatever
// it does, so none is planned there.
const char* const toolkitLibraries[] = {"libwx_",      "libgtk-",       "libgdk",   "libglib-",
                                        "libgobject-", "libgio-",       "libcairo", "libpango",
                                        "libharfbuzz", "libfontconfig", "libX"};

// caller: where the allocation function was called from (null: the program).
bool InsideToolkit(void* caller)
{
    Dl_info self{};
    Dl_info info{};
    if (!caller || !dladdr(reinterpret_cast<void*>(&InsideToolkit), &self) ||
        !dladdr(caller, &info) || info.dli_fbase == self.dli_fbase)
        return false; // the program's own code
    // Called from a library: the first of the calls that is not the C++
    // library's tells whose it is.
    void* frames[64];
    const int depth = backtrace(frames, 64);
    int i = 0;
    while (i < depth && frames[i] != caller)
        ++i;
    for (; i < depth; ++i) {
        if (!dladdr(frames[i], &info) || !info.dli_fname)
            continue;
        if (info.dli_fbase == self.dli_fbase)
            return false;
        for (const char* toolkit : toolkitLibraries)
            if (std::strstr(info.dli_fname, toolkit))
                return true;
    }
    return false;
}

void Count(void* caller, bool pool = false)
{
    if (!counting)
        return;
    if (++counted <= kKept)
        pooled[counted - 1] = pool;
    if (counted == failAt) {
        counting = false; // what the look at the calls allocates is not counted
        const bool toolkit = InsideToolkit(caller);
        counting = true;
        if (toolkit) {
            ++failAt; // the next allocation instead
            return;
        }
        counting = false;
        failed = true;
        throw std::bad_alloc();
    }
}

void CountPool() { Count(nullptr, true); }

void* Allocate(size_t size, void* caller)
{
    Count(caller);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t alignment, void* caller)
{
    Count(caller);
    const size_t align = static_cast<size_t>(alignment);
    size = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, size ? size : align))
        return memory;
    throw std::bad_alloc();
}
} // namespace

namespace AllocationFaults {

void FailAt(size_t n)
{
    static const bool warm = [] {
        void* frames[2];
        return backtrace(frames, 2) > 0; // its first call loads what it needs
    }();
    (void)warm;
    LargePageMemory::poolAllocationProbe = CountPool;
    counted = 0;
    failAt = n > 0 ? n : SIZE_MAX;
    failed = false;
    counting = true;
}

bool Disarm()
{
    counting = false;
    return failed;
}

size_t Counted() { return counted; }

bool FromPool(size_t n) { return n >= 1 && n <= kKept && n <= counted && pooled[n - 1]; }

} // namespace AllocationFaults

void* operator new(size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
