#include "OscillatorKernels.h"

#include "FastMath.h"
#include "VectorTargets.h"
#include "WaveShapes.h"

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

    GLOOMWICK_KERNEL_BODY void renderWaveformBody (Waveform waveform, const float* phase, const float* increment, float pulseWidth, float* output, int numSamples) noexcept
    {
        // The waveform is chosen once for the whole run.
        switch (waveform)
        {
            case Waveform::saw:
                for (int i = 0; i < numSamples; ++i)
                    output[i] = waves::saw (phase[i], increment[i]);
                break;

            case Waveform::square:
            case Waveform::pulse:
            {
                const auto width = waves::widthFor (waveform, pulseWidth);

                for (int i = 0; i < numSamples; ++i)
                    output[i] = waves::pulse (phase[i], increment[i], width);
                break;
            }

            case Waveform::triangle:
                for (int i = 0; i < numSamples; ++i)
                    output[i] = waves::triangle (phase[i]);
                break;

            case Waveform::sine:
                for (int i = 0; i < numSamples; ++i)
                    output[i] = waves::sine (phase[i]);
                break;

            case Waveform::silent:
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
                        (Waveform waveform, const float* phase, const float* increment, float pulseWidth, float* output, int numSamples),
                        (waveform, phase, increment, pulseWidth, output, numSamples))

} // namespace gloomwick::dsp
