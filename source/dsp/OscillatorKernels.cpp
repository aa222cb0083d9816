#include "OscillatorKernels.h"

#include "FastMath.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

namespace
{
    // Increments stay below 1, so one conditional subtraction is the whole wrap.
    inline float advance (float phase, float increment) noexcept
    {
        const auto next = phase + increment;
        return next >= 1.0f ? next - 1.0f : next;
    }

    // The step correction without branches, so that the loops vectorise.
    inline float polyBlep (float t, float dt, float inverseDt) noexcept
    {
        const auto x1 = t * inverseDt;
        const auto rising = 2.0f * x1 - x1 * x1 - 1.0f;
        const auto x2 = (t - 1.0f) * inverseDt;
        const auto falling = x2 * x2 + 2.0f * x2 + 1.0f;
        const auto late = t > 1.0f - dt ? falling : 0.0f;
        return t < dt ? rising : late;
    }

    inline float inverseOf (float dt) noexcept
    {
        return dt > 0.0f ? 1.0f / dt : 0.0f;
    }
} // namespace

//==============================================================================
namespace
{
    GLOOMWICK_KERNEL_BODY void advanceMainPhasesBody (MainOscillatorPhases& phases, bool hardSync, const float* incrementA, const float* incrementB, const float* incrementSub, const float* incrementInterval, float* phaseA, float* phaseB, float* phaseSub, float* phaseInterval, int numSamples) noexcept
    {
        auto a = phases.a, b = phases.b, sub = phases.sub, interval = phases.interval;
        auto previousA = phases.previousA;

        for (int i = 0; i < numSamples; ++i)
        {
            previousA = a;
            phaseA[i] = a;
            a = advance (a, incrementA[i]);

            b = (hardSync && previousA > a) ? 0.0f : b;
            phaseB[i] = b;
            b = advance (b, incrementB[i]);

            phaseSub[i] = sub;
            sub = advance (sub, incrementSub[i]);

            phaseInterval[i] = interval;
            interval = advance (interval, incrementInterval[i]);
        }

        phases = { a, b, sub, interval, previousA };
    }

    GLOOMWICK_KERNEL_BODY void renderWaveformBody (std::int32_t waveform, const float* phase, const float* increment, float pulseWidth, float* output, int numSamples) noexcept
    {
        switch (waveform)
        {
            case 0:
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto p = phase[i];
                    const auto dt = increment[i];
                    output[i] = 2.0f * p - 1.0f - polyBlep (p, dt, inverseOf (dt));
                }
                break;

            case 1:
            case 2:
            {
                const auto width = waveform == 1 ? 0.5f : std::clamp (pulseWidth, 0.08f, 0.92f);

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto p = phase[i];
                    const auto dt = increment[i];
                    const auto inverseDt = inverseOf (dt);
                    const auto naive = p < width ? 1.0f : -1.0f;
                    const auto shifted = p - width;
                    const auto q = shifted < 0.0f ? shifted + 1.0f : shifted;
                    output[i] = naive + polyBlep (p, dt, inverseDt) - polyBlep (q, dt, inverseDt);
                }

                break;
            }

            case 3:
                for (int i = 0; i < numSamples; ++i)
                {
                    // Phases lie in 0..1, so the nearest integer to u is 0 or 1.
                    const auto u = phase[i] - 0.25f;
                    const auto nearest = u >= 0.5f ? 1.0f : 0.0f;
                    output[i] = 1.0f - 4.0f * std::abs (nearest - u);
                }
                break;

            case 4:
                for (int i = 0; i < numSamples; ++i)
                    output[i] = fast::sinCycle (phase[i]);
                break;

            default:
                std::fill (output, output + numSamples, 0.0f);
                break;
        }
    }
} // namespace

GLOOMWICK_KERNEL_FORMS (advanceMainPhases,
                        (MainOscillatorPhases & phases, bool hardSync, const float* incrementA, const float* incrementB, const float* incrementSub, const float* incrementInterval, float* phaseA, float* phaseB, float* phaseSub, float* phaseInterval, int numSamples),
                        (phases, hardSync, incrementA, incrementB, incrementSub, incrementInterval, phaseA, phaseB, phaseSub, phaseInterval, numSamples))

GLOOMWICK_KERNEL_FORMS (renderWaveform,
                        (std::int32_t waveform, const float* phase, const float* increment, float pulseWidth, float* output, int numSamples),
                        (waveform, phase, increment, pulseWidth, output, numSamples))

} // namespace gloomwick::dsp
