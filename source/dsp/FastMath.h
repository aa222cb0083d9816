#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gloomwick::dsp::fast
{

//==============================================================================
/* Branch-free single-precision approximations for the voice's per-sample path.
   They are plain inline functions so that loops over them vectorise. Their
   errors against the library functions are measured by the building-block
   tests; the bounds are stated on each function.
*/

namespace detail
{
    inline std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    }

    inline float floatOf (std::uint32_t b) noexcept
    {
        float x;
        std::memcpy (&x, &b, sizeof (x));
        return x;
    }

    /** Adding and subtracting 1.5 * 2^23 rounds to the nearest integer
        (ties to even) for |x| < 2^22, with no library call.
    */
    inline constexpr float roundingMagic = 12582912.0f;
    inline constexpr std::uint32_t roundingMagicBits = 0x4b400000u;

    inline float clampSymmetric (float x, float limit) noexcept
    {
        return std::min (std::max (x, -limit), limit);
    }

    /** sin (2 pi y) for y in -0.25..0.25, absolute error about 1e-8 before
        rounding; for a float or a register of lanes (GCC's vector extensions).
    */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value sinTwoPiFolded (Value y) noexcept
    {
        const Value y2 = y * y;
        const Value y4 = y2 * y2;
        const Value lo = 6.2831852801544065f + y2 * -41.341680613346515f;
        const Value mid = 81.60247636892518f + y2 * -76.581172644278724f;
        return y * ((lo + y4 * mid) + (y4 * y4) * 39.759827085319101f);
    }

    /** sin (2 pi y) for y in -0.5..0.5: mirrors the outer quarters inwards. */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value sinTwoPiHalfCycle (Value y) noexcept
    {
        y = y > 0.25f ? 0.5f - y : y;
        y = y < -0.25f ? -0.5f - y : y;
        return sinTwoPiFolded (y);
    }
} // namespace detail

//==============================================================================
/** log2 (x) for positive normal x, absolute error below 1e-7 (1 + |log2 x|):
    within about one unit in the last place of the result.

    The mantissa is brought into sqrt(1/2)..sqrt(2), where ln m = 2 atanh (s)
    with s = (m - 1) / (m + 1), |s| <= 0.1716; the series up to s^9 leaves out
    less than 1e-9. Zero, negative, denormal or non-finite x give a finite
    value with no meaning; callers select such lanes away.
*/
inline float log2 (float x) noexcept
{
    constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3u;
    const auto bits = detail::bitsOf (x);
    const auto exponent = static_cast<std::int32_t> (bits - sqrtHalfBits) >> 23; // arithmetic shift: floor
    const auto m = detail::floatOf (bits - (static_cast<std::uint32_t> (exponent) << 23));

    const auto s = (m - 1.0f) / (m + 1.0f);
    const auto s2 = s * s;
    const auto s4 = s2 * s2;
    const auto series = (1.0f + s2 * 0.33333333333333333f) + s4 * ((0.2f + s2 * 0.14285714285714285f) + s4 * 0.11111111111111111f);
    constexpr float twoOverLn2 = 2.8853900817779268f;
    return static_cast<float> (exponent) + (s * twoOverLn2) * series;
}

/** 2^x, within about one unit in the last place for |x| <= 126 (x is limited
    to that range), for a float (Bits std::uint32_t: see exp2() below) or a
    register of lanes (GCC's vector extensions; Bits is the unsigned integer
    register of the same width), with the same operations in the same order,
    so every lane gets the value exp2() gives for it.

    The result is formed as 1 + f q (f) so that it rounds like the library
    function, without a bias: pitch increments built from it do not drift
    against ones built from std::pow over a long note.
*/
template <typename Lanes, typename Bits>
inline __attribute__ ((always_inline)) Lanes exp2Lanes (Lanes x) noexcept
{
    static_assert (sizeof (Lanes) == sizeof (Bits));

    const Lanes atLeast = x < -126.0f ? -126.0f : x;
    x = 126.0f < atLeast ? 126.0f : atLeast;

    const Lanes shifted = x + detail::roundingMagic;
    const Lanes whole = shifted - detail::roundingMagic;
    const Lanes f = x - whole;

    const Lanes f2 = f * f;
    const Lanes q01 = 0.69314718802622878f + f * 0.24022650760568127f;
    const Lanes q23 = 0.055503571142190778f + f * 0.0096180825572778515f;
    const Lanes q45 = 0.0013390863364671234f + f * 0.0001545316294512069f;
    const Lanes poly = 1.0f + f * (q01 + f2 * (q23 + f2 * q45));

    Bits shiftedBits, polyBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (Bits));
    std::memcpy (&polyBits, &poly, sizeof (Bits));
    const Bits resultBits = polyBits + ((shiftedBits - detail::roundingMagicBits) << 23);

    Lanes result;
    std::memcpy (&result, &resultBits, sizeof (Lanes));
    return result;
}

inline float exp2 (float x) noexcept
{
    return exp2Lanes<float, std::uint32_t> (x);
}

/** sin() below, for a float or a register of lanes: the same operations in
    the same order.
*/
template <typename Lanes>
inline __attribute__ ((always_inline)) Lanes sinLanes (Lanes x) noexcept
{
    constexpr float inverseTwoPi = 0.15915494309189535f;
    constexpr float twoPiHigh = 6.28125f; // few mantissa bits: k * twoPiHigh is exact
    constexpr float twoPiLow = 0.0019353071795864769f; // 2 pi - twoPiHigh

    const Lanes k = (x * inverseTwoPi + detail::roundingMagic) - detail::roundingMagic;
    const Lanes reduced = (x - k * twoPiHigh) - k * twoPiLow;
    return detail::sinTwoPiHalfCycle (reduced * inverseTwoPi);
}

/** sin (2 pi x) for x in 0..1 (one cycle), absolute error below 3e-7. */
inline float sinCycle (float x) noexcept
{
    const auto whole = (x + detail::roundingMagic) - detail::roundingMagic;
    return detail::sinTwoPiHalfCycle (x - whole);
}

/** sin (x) in radians, absolute error below 5e-7 for |x| up to 10^4 (the
    range reduction loses a little more beyond; it is exact in cycles up to 2^22).
*/
inline float sin (float x) noexcept
{
    return sinLanes (x);
}

//==============================================================================
/** Coefficients of tanh (x) ~ x P (x^2) / Q (x^2) on |x| <= 7.5, a minimax
    rational fit with an absolute error of about 1.5e-6; beyond 7.5 tanh
    differs from 1 by less than that.
*/
struct TanhRational
{
    static constexpr float limit = 7.5f;
    static constexpr float p0 = 0.9999929541584899f, p1 = 0.12235987618049035f,
                           p2 = 0.002218781942213436f, p3 = 3.6631311203730337e-6f;
    static constexpr float q1 = 0.45566991152518178f, q2 = 0.020798221491159932f,
                           q3 = 0.0001361093280108061f;

    /** For a float or a register of floats (the voice bank's lanes). */
    template <typename Value>
    static Value numerator (Value y, Value y2) noexcept
    {
        return (p0 + p1 * y) + y2 * (p2 + p3 * y);
    }

    template <typename Value>
    static Value denominator (Value y, Value y2) noexcept
    {
        return (1.0f + q1 * y) + y2 * (q2 + q3 * y);
    }
};

/** tanh (x), absolute error below 2e-6. */
inline float tanh (float x) noexcept
{
    x = detail::clampSymmetric (x, TanhRational::limit);
    const auto y = x * x;
    const auto y2 = y * y;
    return x * TanhRational::numerator (y, y2) / TanhRational::denominator (y, y2);
}

/** scale * tanh (x), with the scale applied before the division so that it
    adds nothing to the dependency chain.
*/
inline float scaledTanh (float x, float scale) noexcept
{
    x = detail::clampSymmetric (x, TanhRational::limit);
    const auto y = x * x;
    const auto y2 = y * y;
    return (x * scale) * TanhRational::numerator (y, y2) / TanhRational::denominator (y, y2);
}

} // namespace gloomwick::dsp::fast
