#include "VoiceDsp.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

namespace
{
    constexpr float twoPi = 6.283185307179586f;

    // Beyond this a float can no longer step down by whole cycles.
    constexpr float largestWrappablePhase = 16777216.0f;
} // namespace

//==============================================================================
float noteToHz (float noteNumber) noexcept
{
    return 440.0f * std::pow (2.0f, (noteNumber - 69.0f) / 12.0f);
}

float wrapPhase (float phase) noexcept
{
    if (! (std::abs (phase) < largestWrappablePhase))
        return 0.0f;

    // Whole-cycle steps are exact in float, so jumping straight to the last
    // steps gives the same result as stepping cycle by cycle.
    if (phase >= 2.0f || phase < -1.0f)
        phase -= std::floor (phase);

    while (phase >= 1.0f)
        phase -= 1.0f;

    while (phase < 0.0f)
        phase += 1.0f;

    return phase;
}

float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const auto x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const auto x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

float nextOscillatorSample (Waveform waveform, float& phase, float increment, float pulseWidth) noexcept
{
    const auto p = phase;
    auto out = 0.0f;

    switch (waveform)
    {
        case Waveform::saw:
            out = 2.0f * p - 1.0f - polyBlep (p, increment);
            break;

        case Waveform::square:
        case Waveform::pulse:
        {
            const auto width = waveform == Waveform::square ? 0.5f : std::clamp (pulseWidth, 0.08f, 0.92f);
            const auto naive = p < width ? 1.0f : -1.0f;
            auto q = p - width;

            if (q < 0.0f)
                q += 1.0f;

            out = naive + polyBlep (p, increment) - polyBlep (q, increment);
            break;
        }

        case Waveform::triangle:
        {
            const auto u = p - 0.25f;
            out = 1.0f - 4.0f * std::abs (std::round (u) - u);
            break;
        }

        case Waveform::sine:
            out = std::sin (twoPi * p);
            break;

        case Waveform::silent:
        default:
            break;
    }

    phase = wrapPhase (p + increment);
    return out;
}

float grooveGate (double beat, float groove) noexcept
{
    const auto sixteenths = 4.0 * beat;
    const auto step = std::floor (sixteenths);
    const auto fraction = (float) (sixteenths - step);

    // Keep the four low bits of the step; the double remainder does this for
    // negative and very large positions alike without an integer overflow.
    auto stepInPattern = step - 16.0 * std::floor (step / 16.0);

    if (! (stepInPattern >= 0.0 && stepInPattern < 16.0))
        stepInPattern = 0.0;

    const auto weight = fraction < 0.58f - 0.18f * groove ? 1.0f : 0.34f;
    const auto accent = grooveAccent[(size_t) stepInPattern];

    return 1.0f - 0.72f * groove * (1.0f - weight * accent);
}

float applyGrit (float sample, float amount) noexcept
{
    if (amount < 0.0f)
        return sample;

    amount = std::min (amount, 1.0f);

    if (amount <= 0.0001f)
        return sample;

    const auto bits = std::clamp (15.0f - 8.0f * amount, 5.0f, 15.0f);
    const auto steps = std::pow (2.0f, bits);
    const auto crushed = std::tanh (std::round (steps * sample) / steps * (1.0f + 1.8f * amount));

    return sample + amount * (crushed - sample);
}

float saturateInput (float sample, float drive) noexcept
{
    const auto k = 5.0f * drive + 1.0f;
    return std::tanh (k * sample) / std::tanh (k);
}

float processLadder (LadderFilter& state, float input, float cutoffHz, float resonance, float drive, float dirt, double sampleRate) noexcept
{
    const auto cutoff = cutoffHz < 20.0f ? 20.0f
                                         : std::min (cutoffHz, (float) (0.45 * sampleRate));
    const auto g = 1.0f - std::exp (-twoPi * cutoff / (float) sampleRate);
    const auto m = std::clamp (dirt, 0.0f, 1.0f);

    const auto feedback = std::tanh ((1.0f + resonance) * state.s3) * (3.15f + 0.65f * m) * resonance;
    const auto u = std::tanh ((input - feedback) * (1.0f + drive * (1.7f + 1.2f * m)))
                   - 0.08f * std::tanh (m * state.s0);

    state.s0 += g * (u - state.s0);
    state.s1 += g * (state.s0 - state.s1);
    state.s2 += g * (state.s1 - state.s2);
    state.s3 += g * (state.s2 - state.s3);

    return state.s3;
}

float dcBlockerPole (double sampleRate) noexcept
{
    return std::exp (-twoPi * dcBlockerCutoffHz / (float) std::max (sampleRate, 1.0));
}

float blockDc (DcBlocker& state, float input, double sampleRate) noexcept
{
    const auto output = (input - state.input) + dcBlockerPole (sampleRate) * state.output;
    state.input = input;
    state.output = output;
    return output;
}

} // namespace gloomwick::dsp
