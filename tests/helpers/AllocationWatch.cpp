#include "AllocationWatch.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <vector>

#if defined(__has_include) && __has_include(<execinfo.h>) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#include <execinfo.h>
#define GLOOMWICK_HAS_BACKTRACE 1
#else
#define GLOOMWICK_HAS_BACKTRACE 0
#endif

// JUCE's heap blocks (audio buffers, arrays) call malloc directly, so on glibc the
// C allocation functions are replaced too. Sanitizers own those, so they keep them.
#if GLOOMWICK_WATCH_MALLOC
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);
#endif

//==============================================================================
namespace gloomwick::test::allocation_watch
{
thread_local bool watching = false;
thread_local bool inside = false; // the recording itself must not be counted
std::atomic<int> allocations { 0 };
std::atomic<int> releases { 0 };
std::atomic<int> locks { 0 };

// Distinct call stacks of the recorded events, with how often each was seen.
constexpr int maxTraces = 8, maxFrames = 40, framesCompared = 12;
void* traces[maxTraces][maxFrames];
int traceDepths[maxTraces];
int traceHits[maxTraces];
bool traceIsAllocation[maxTraces];
std::atomic<int> traceCount { 0 };

void record (bool isAllocation) noexcept
{
#if GLOOMWICK_HAS_BACKTRACE
    void* frames[maxFrames];
    const auto depth = backtrace (frames, maxFrames);
    const auto known = std::min (traceCount.load(), maxTraces);

    for (int i = 0; i < known; ++i)
    {
        const auto compared = std::min ({ depth, traceDepths[i], framesCompared });

        if (traceIsAllocation[i] == isAllocation && std::equal (frames, frames + compared, traces[i]))
        {
            ++traceHits[i];
            return;
        }
    }

    if (known < maxTraces)
    {
        std::copy (frames, frames + depth, traces[known]);
        traceDepths[known] = depth;
        traceHits[known] = 1;
        traceIsAllocation[known] = isAllocation;
        traceCount = known + 1;
    }
#else
    juce::ignoreUnused (isAllocation);
#endif
}

void note (bool isAllocation) noexcept
{
    if (! watching || inside)
        return;

    inside = true;
    (isAllocation ? allocations : releases).fetch_add (1);
    record (isAllocation);
    inside = false;
}

void* rawMalloc (std::size_t size) noexcept
{
#if GLOOMWICK_WATCH_MALLOC
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* rawAlignedMalloc (std::size_t size, std::size_t alignment) noexcept
{
#if GLOOMWICK_WATCH_MALLOC
    return __libc_memalign (alignment, size);
#else
    void* p = nullptr;
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
#endif
}

void rawFree (void* p) noexcept
{
#if GLOOMWICK_WATCH_MALLOC
    __libc_free (p);
#else
    std::free (p);
#endif
}

void* allocate (std::size_t size)
{
    note (true);

    if (auto* p = rawMalloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note (true);

    if (auto* p = rawAlignedMalloc (size == 0 ? 1 : size, static_cast<std::size_t> (alignment)))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
        note (false);

    rawFree (p);
}

Scope::Scope() noexcept { watching = true; }
Scope::~Scope() { watching = false; }

void reset() noexcept
{
    allocations = 0;
    releases = 0;
    locks = 0;
    traceCount = 0;
}

/** Function names for a list of return addresses, through addr2line when it is
        installed (the build has no debug information, so no line numbers).
    */
std::vector<std::string> symbolise (void* const* frames, int depth)
{
    std::vector<std::string> names;

#if GLOOMWICK_HAS_BACKTRACE
    for (int f = 0; f < depth; ++f)
    {
        Dl_info info {};
        std::string name = "?";

        if (dladdr (frames[f], &info) != 0 && info.dli_fname != nullptr)
        {
            // A return address points after the call; step back into it.
            const auto offset = (std::uintptr_t) frames[f] - (std::uintptr_t) info.dli_fbase - 1;
            std::ostringstream command;
            command << "addr2line -Cf -e '" << info.dli_fname << "' 0x" << std::hex << offset << " 2>/dev/null";
            name = std::string (info.dli_fname) + " +0x" + juce::String::toHexString ((juce::int64) offset).toStdString();

            if (auto* pipe = popen (command.str().c_str(), "r"))
            {
                char line[1024];

                if (std::fgets (line, sizeof (line), pipe) != nullptr && line[0] != '?')
                    name = juce::String (line).trim().toStdString();

                pclose (pipe);
            }
        }

        names.push_back (name);
    }
#else
    juce::ignoreUnused (frames, depth);
#endif

    return names;
}

/** Where the recorded events came from (call outside a watched scope). */
std::string describeTraces()
{
    std::ostringstream out;

    for (int i = 0; i < std::min (traceCount.load(), maxTraces); ++i)
    {
        out << "--- " << (traceIsAllocation[i] ? "allocation" : "release") << ", seen " << traceHits[i] << " time(s) ---\n";

        const auto names = symbolise (traces[i], traceDepths[i]);

        // Skip the recording itself; stop at the test body.
        for (size_t f = 1; f < names.size(); ++f)
        {
            out << "  " << names[f] << '\n';

            if (names[f].find ("TestBody") != std::string::npos)
                break;
        }
    }

    return out.str();
}

/** Loads what backtrace() needs before anything is watched, since its first call allocates. */
const bool primed = []
{
#if GLOOMWICK_HAS_BACKTRACE
    void* frames[4];
    backtrace (frames, 4);
#endif
    return true;
}();
} // namespace gloomwick::test::allocation_watch

namespace watch = gloomwick::test::allocation_watch;

//==============================================================================
void* operator new (std::size_t size) { return watch::allocate (size); }
void* operator new[] (std::size_t size) { return watch::allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return watch::allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return watch::allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return watch::allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return watch::allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return watch::allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return watch::allocateAligned (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept { watch::release (p); }
void operator delete[] (void* p) noexcept { watch::release (p); }
void operator delete (void* p, std::size_t) noexcept { watch::release (p); }
void operator delete[] (void* p, std::size_t) noexcept { watch::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { watch::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { watch::release (p); }
void operator delete (void* p, std::align_val_t) noexcept { watch::release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { watch::release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { watch::release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { watch::release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { watch::release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { watch::release (p); }

#if GLOOMWICK_WATCH_MALLOC
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        watch::note (true);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        watch::note (true);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        watch::note (true);
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        if (p != nullptr)
            watch::note (false);

        __libc_free (p);
    }
}
#endif

#if GLOOMWICK_WATCH_LOCKS
#include <dlfcn.h>
#include <pthread.h>

namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);

/** The C library's own function of that name, found once on first use. */
MutexFunction libraryFunction (std::atomic<MutexFunction>& cached, const char* name) noexcept
{
    auto function = cached.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
        cached.store (function, std::memory_order_release);
    }

    return function;
}

std::atomic<MutexFunction> libraryLock { nullptr }, libraryTryLock { nullptr };

void noteLock() noexcept
{
    if (watch::watching && ! watch::inside)
        watch::locks.fetch_add (1);
}
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return libraryFunction (libraryLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return libraryFunction (libraryTryLock, "pthread_mutex_trylock") (mutex);
    }
}
#endif
