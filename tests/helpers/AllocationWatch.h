#pragma once

// The allocation watch: every allocation function of a program that links it is
// replaced by one that counts, on a thread inside a watched scope only, and
// remembers where the first few calls came from. Suites use it to show that the
// audio thread allocates and frees nothing once prepared.

#include <atomic>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLOOMWICK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GLOOMWICK_SANITIZED 1
#endif
#endif

#ifndef GLOOMWICK_SANITIZED
#define GLOOMWICK_SANITIZED 0
#endif

// JUCE's heap blocks (audio buffers, arrays) call malloc directly, so on glibc the
// C allocation functions are replaced too. Sanitizers own those, so they keep them.
#if defined(__GLIBC__) && ! GLOOMWICK_SANITIZED
#define GLOOMWICK_WATCH_MALLOC 1
#else
#define GLOOMWICK_WATCH_MALLOC 0
#endif

// Mutex locks are counted the same way where the C library's pthread_mutex_lock
// can be replaced, which ThreadSanitizer keeps for itself.
#if defined(__GLIBC__) && ! GLOOMWICK_SANITIZED
#define GLOOMWICK_WATCH_LOCKS 1
#else
#define GLOOMWICK_WATCH_LOCKS 0
#endif

namespace gloomwick::test::allocation_watch
{
/** Allocations and releases seen inside watched scopes since the last reset(). */
extern std::atomic<int> allocations;
extern std::atomic<int> releases;

/** Mutexes locked (or tried) inside watched scopes since the last reset();
    always 0 where GLOOMWICK_WATCH_LOCKS is 0.
*/
extern std::atomic<int> locks;

/** Watches the calling thread for as long as it lives. */
struct Scope
{
    Scope() noexcept;
    ~Scope();
};

/** Clears the counts and the recorded call stacks. */
void reset() noexcept;

/** Where the recorded events came from (call outside a watched scope). */
std::string describeTraces();

/** Counts the allocations of the calling thread while it lives, from zero. */
class Counter
{
public:
    Counter() noexcept { reset(); }
    int count() const noexcept { return allocations.load(); }

private:
    Scope scope;
};
} // namespace gloomwick::test::allocation_watch
