#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gloomwick::dsp::lanes
{

//==============================================================================
/* The registers of lanes every kernel works in, written with GCC's vector
   extensions: the same code compiles to SSE2 in the baseline kernels (4 floats
   a register) and to AVX2 in the wide ones (8 floats).
*/
typedef float Float4 __attribute__ ((vector_size (16)));
typedef float Float8 __attribute__ ((vector_size (32)));
typedef std::int32_t Ints4 __attribute__ ((vector_size (16)));
typedef std::int32_t Ints8 __attribute__ ((vector_size (32)));
typedef std::uint32_t Bits4 __attribute__ ((vector_size (16)));
typedef std::uint32_t Bits8 __attribute__ ((vector_size (32)));
typedef std::uint64_t Words2 __attribute__ ((vector_size (16)));
typedef std::uint64_t Words4 __attribute__ ((vector_size (32)));

/** The lanes in a register of floats V. */
template <typename V>
inline constexpr int widthOf = (int) (sizeof (V) / sizeof (float));

/** The unsigned and the signed 32-bit integers as wide as V. */
template <typename V>
using BitsOf = std::conditional_t<sizeof (V) == sizeof (Bits8), Bits8, Bits4>;

template <typename V>
using IntsOf = std::conditional_t<sizeof (V) == sizeof (Ints8), Ints8, Ints4>;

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
