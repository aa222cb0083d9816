#pragma once

#include "FastMath.h"
#include "Waveform.h"

#include <algorithm>
#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/* One sample of each waveform from its phase (0..1) and increment, written once
   for a float and for a register of lanes (GCC's vector extensions), so that a
   voice on its own and the voice bank's lanes compute the same values. Every
   choice is a select, not a branch, so that loops over them vectorise.
*/
namespace waves
{
    template <typename Value>
    inline __attribute__ ((always_inline)) Value splat (float x) noexcept
    {
        return Value {} + x;
    }

    /** The step correction at a wrap. */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value polyBlep (Value t, Value dt, Value inverseDt) noexcept
    {
        const Value x1 = t * inverseDt;
        const Value rising = 2.0f * x1 - x1 * x1 - 1.0f;
        const Value x2 = (t - 1.0f) * inverseDt;
        const Value falling = x2 * x2 + 2.0f * x2 + 1.0f;
        const Value late = t > 1.0f - dt ? falling : splat<Value> (0.0f);
        return t < dt ? rising : late;
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value inverseOf (Value dt) noexcept
    {
        return dt > 0.0f ? 1.0f / dt : splat<Value> (0.0f);
    }

    /** Where polyBlep() corrects: within one increment of a wrap. Elsewhere
        it is exactly zero, so a waveform there is its naive form.
    */
    template <typename Value>
    inline __attribute__ ((always_inline)) auto nearWrap (Value t, Value dt) noexcept
    {
        return (t < dt) | (t > 1.0f - dt);
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value naiveSaw (Value p) noexcept
    {
        return 2.0f * p - 1.0f;
    }

    /** The sawtooth, given inverseOf (dt). */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value saw (Value p, Value dt, Value inverseDt) noexcept
    {
        return naiveSaw (p) - polyBlep (p, dt, inverseDt);
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value saw (Value p, Value dt) noexcept
    {
        return saw (p, dt, inverseOf (dt));
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value naivePulse (Value p, Value width) noexcept
    {
        return p < width ? splat<Value> (1.0f) : splat<Value> (-1.0f);
    }

    /** The pulse's second edge: the phase from its falling step. */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value pulseFallPhase (Value p, Value width) noexcept
    {
        const Value shifted = p - width;
        return shifted < 0.0f ? shifted + 1.0f : shifted;
    }

    /** Square and pulse, given inverseOf (dt): width is 0.5 for the square,
        the pulse's clamped width otherwise.
    */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value pulse (Value p, Value dt, Value width, Value inverseDt) noexcept
    {
        return naivePulse (p, width) + polyBlep (p, dt, inverseDt) - polyBlep (pulseFallPhase (p, width), dt, inverseDt);
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value pulse (Value p, Value dt, Value width) noexcept
    {
        return pulse (p, dt, width, inverseOf (dt));
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value triangle (Value p) noexcept
    {
        // Phases lie in 0..1, so the nearest integer to u is 0 or 1.
        const Value u = p - 0.25f;
        const Value nearest = u >= 0.5f ? splat<Value> (1.0f) : splat<Value> (0.0f);
        const Value distance = nearest - u;
        return 1.0f - 4.0f * (distance < 0.0f ? -distance : distance);
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value sine (Value p) noexcept
    {
        const Value whole = (p + fast::detail::roundingMagic) - fast::detail::roundingMagic;
        return fast::detail::sinTwoPiHalfCycle (p - whole);
    }

    /** The width a square or pulse runs at. */
    inline float widthFor (Waveform waveform, float pulseWidth) noexcept
    {
        return waveform == Waveform::square ? 0.5f : std::clamp (pulseWidth, 0.08f, 0.92f);
    }

    /** Any waveform, given inverseOf (dt); silence for Waveform::silent. */
    template <typename Value>
    inline __attribute__ ((always_inline)) Value shape (Waveform waveform, Value p, Value dt, Value width, Value inverseDt) noexcept
    {
        switch (waveform)
        {
            case Waveform::saw:
                return saw (p, dt, inverseDt);
            case Waveform::square:
            case Waveform::pulse:
                return pulse (p, dt, width, inverseDt);
            case Waveform::triangle:
                return triangle (p);
            case Waveform::sine:
                return sine (p);
            case Waveform::silent:
                break;
        }

        return splat<Value> (0.0f);
    }

    template <typename Value>
    inline __attribute__ ((always_inline)) Value shape (Waveform waveform, Value p, Value dt, Value width) noexcept
    {
        return shape (waveform, p, dt, width, inverseOf (dt));
    }
} // namespace waves

} // namespace gloomwick::dsp
