#pragma once

#include <cstdint>
#include <cstring>

namespace gloomwick::dsp::lanes
{

//==============================================================================
/* Loads, stores and tests for registers of lanes written with GCC's vector
   extensions (a float vector V, or the mask a comparison of two gives). They
   are always inlined, so each compiles to the instruction set of the kernel
   that uses it: SSE2 in the baseline forms, AVX2 in the wide ones.
*/

template <typename V>
inline __attribute__ ((always_inline)) V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V>
inline __attribute__ ((always_inline)) void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

template <typename V>
inline __attribute__ ((always_inline)) V broadcast (float x) noexcept
{
    return V {} + x;
}

/** True if any lane of a mask is set. */
template <typename Mask>
inline __attribute__ ((always_inline)) bool anyLane (Mask mask) noexcept
{
    static_assert (sizeof (Mask) % sizeof (std::uint64_t) == 0);

    std::uint64_t words[sizeof (Mask) / sizeof (std::uint64_t)];
    std::memcpy (words, &mask, sizeof (Mask));
    std::uint64_t any = 0;

    for (auto w : words)
        any |= w;

    return any != 0;
}

/** True if every lane of a register holds exactly the given value. */
template <typename V>
inline __attribute__ ((always_inline)) bool allLanesEqual (V v, float value) noexcept
{
    return ! anyLane (v != value);
}

} // namespace gloomwick::dsp::lanes
