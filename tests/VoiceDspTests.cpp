/*
 * GoogleTest checks of the gloomwick DSP building blocks. Each block is compared against a
 * reference formula or against the JUCE class it copies: pitch conversion, phase wrapping,
 * PolyBLEP, oscillators, groove gate, grit, saturation, ladder filter, DC blocker, the fast math
 * approximations and the envelope against juce::ADSR. The block kernels (waveform rendering, phase
 * advance, echo, noise lanes) must give the same numbers as the per-sample functions. Tests that
 * flip the kernel switch save it first and restore it at the end, so later tests run with the form
 * they started with.
 */
#include "dsp/EffectsKernels.h"
#include "dsp/Envelope.h"
#include "dsp/FastMath.h"
#include "dsp/InlineRandom.h"
#include "dsp/NoiseLanes.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/VectorTargets.h"
#include "dsp/VoiceDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace gloomwick::dsp;

namespace
{
// Non-finite inputs used to probe wrapPhase. NaN also pre-fills output buffers, so a sample the
// kernel never wrote fails the exact comparisons.
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

//==============================================================================
TEST (NoteToHz, FollowsEqualTemperamentFromA440)
{
    // Note 69 is 440 Hz and every 12 notes double or halve it, so 81 gives 880 and 57 gives 220.
    // Note 60 is 440 * 2^(-9/12) ≈ 261.6256. Fractional notes are allowed: 69.5 is 440 * 2^(1/24)
    // ≈ 452.893.
    EXPECT_FLOAT_EQ (noteToHz (69.0f), 440.0f);
    EXPECT_FLOAT_EQ (noteToHz (81.0f), 880.0f);
    EXPECT_FLOAT_EQ (noteToHz (57.0f), 220.0f);
    EXPECT_NEAR (noteToHz (60.0f), 261.6256f, 1.0e-3f);
    EXPECT_NEAR (noteToHz (69.5f), 452.893f, 1.0e-3f);
}

TEST (WrapPhase, BringsAnyPhaseIntoOneCycle)
{
    struct Case
    {
        float in, out;
    };

    // Results lie in [0, 1): exactly 1 becomes 0, negative phases wrap upward (-0.25 gives 0.75,
    // -2.75 gives 0.25), and 1e30 (which has no fractional part as a float), both infinities and
    // NaN all give 0.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 0.999f, 0.999f }, Case { 1.0f, 0.0f }, Case { 1.25f, 0.25f }, Case { 3.5f, 0.5f }, Case { -0.25f, 0.75f }, Case { -2.75f, 0.25f }, Case { 1.0e30f, 0.0f }, Case { infinity, 0.0f }, Case { -infinity, 0.0f }, Case { notANumber, 0.0f } })
    {
        EXPECT_FLOAT_EQ (wrapPhase (c.in), c.out) << "phase " << c.in;
    }
}

TEST (PolyBlep, CorrectsOnlyTheTwoSamplesAroundTheStep)
{
    // The correction is zero when the increment is zero or negative. It is -1 exactly at the step
    // and -0.25 half a sample after it (t = 0.005 with dt = 0.01). It is +0.25 half a sample
    // before the wrap (0.995), and zero anywhere further than one increment from the step, such as
    // 0.5.
    EXPECT_EQ (polyBlep (0.0f, 0.0f), 0.0f);
    EXPECT_EQ (polyBlep (0.005f, -0.01f), 0.0f);
    EXPECT_FLOAT_EQ (polyBlep (0.0f, 0.01f), -1.0f);
    EXPECT_NEAR (polyBlep (0.005f, 0.01f), -0.25f, 1.0e-5f);
    EXPECT_NEAR (polyBlep (0.995f, 0.01f), 0.25f, 1.0e-5f);
    EXPECT_EQ (polyBlep (0.5f, 0.01f), 0.0f);
}

//==============================================================================
TEST (Oscillator, ShapesAtTheirKeyPhases)
{
    struct Case
    {
        Waveform wave;
        float phase, increment, width, expected;
        const char* what;
    };

    // The saw is 2p - 1 minus the BLEP correction. At phase 0 the naive -1 and the -1 correction
    // cancel to 0. With a zero increment the correction is off, so phase 0.25 gives the naive 2 *
    // 0.25 - 1 = -0.5.
    const Case cases[] = {
        { Waveform::saw, 0.5f, 0.01f, 0.5f, 0.0f, "saw mid-cycle" },
        { Waveform::saw, 0.0f, 0.01f, 0.5f, 0.0f, "saw at the corrected step" },
        { Waveform::saw, 0.25f, 0.0f, 0.5f, -0.5f, "saw with a stopped phase is naive" },
        { Waveform::square, 0.0f, 0.01f, 0.5f, 0.0f, "square at the corrected step" },
        { Waveform::square, 0.25f, 0.01f, 0.5f, 1.0f, "square high half" },
        { Waveform::square, 0.75f, 0.01f, 0.5f, -1.0f, "square low half" },
        { Waveform::square, 0.25f, 0.01f, 0.1f, 1.0f, "square ignores the pulse width" },
        { Waveform::pulse, 0.1f, 0.01f, 0.2f, 1.0f, "pulse before its width" },
        { Waveform::pulse, 0.3f, 0.01f, 0.2f, -1.0f, "pulse after its width" },
        { Waveform::triangle, 0.0f, 0.01f, 0.5f, 0.0f, "triangle start" },
        { Waveform::triangle, 0.25f, 0.01f, 0.5f, 1.0f, "triangle peak" },
        { Waveform::triangle, 0.5f, 0.01f, 0.5f, 0.0f, "triangle middle" },
        { Waveform::triangle, 0.75f, 0.01f, 0.5f, -1.0f, "triangle trough" },
        { Waveform::sine, 0.25f, 0.01f, 0.5f, 1.0f, "sine peak" },
        { Waveform::sine, 0.75f, 0.01f, 0.5f, -1.0f, "sine trough" },
        { Waveform::silent, 0.3f, 0.01f, 0.5f, 0.0f, "silent" },
    };

    // The phase is copied because nextOscillatorSample advances it by reference. Every waveform,
    // silent included, must leave it at wrapPhase (start + increment).
    for (const auto& c : cases)
    {
        auto phase = c.phase;
        EXPECT_NEAR (nextOscillatorSample (c.wave, phase, c.increment, c.width), c.expected, 1.0e-6f) << c.what;
        EXPECT_FLOAT_EQ (phase, wrapPhase (c.phase + c.increment)) << c.what << ": the phase still advances";
    }
}

TEST (Oscillator, WaveformsReadFromTheCodesFilesStore)
{
    // The codes are a file format: 0 to 4 name the waveforms and come back as
    // they were; every other code reads as silence.
    const std::pair<std::int32_t, Waveform> named[] = {
        { 0, Waveform::saw }, { 1, Waveform::square }, { 2, Waveform::pulse }, { 3, Waveform::triangle }, { 4, Waveform::sine }
    };

    for (auto [code, waveform] : named)
    {
        EXPECT_EQ (waveformFromCode (code), waveform) << code;
        EXPECT_EQ (codeOf (waveform), code);
    }

    // Negative codes, gaps above 4 and both int32 extremes all fall back to silence instead of
    // failing.
    for (std::int32_t code : { 5, 7, -1, 99, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() })
        EXPECT_EQ (waveformFromCode (code), Waveform::silent) << code;

    // Whatever code silence is stored under, it must read back as silence.
    EXPECT_EQ (waveformFromCode (codeOf (Waveform::silent)), Waveform::silent);
}

TEST (Oscillator, PulseWidthIsLimitedTo8To92Percent)
{
    // Widths below 0.08 must give bit-identical samples to 0.08, and widths above 0.92 to 0.92, at
    // 100 phases across the cycle. Each call gets its own copy of the phase because each call
    // advances it.
    for (auto p = 0.0f; p < 1.0f; p += 0.01f)
    {
        auto a = p, b = p, c = p, d = p;
        EXPECT_EQ (nextOscillatorSample (Waveform::pulse, a, 0.003f, 0.02f), nextOscillatorSample (Waveform::pulse, b, 0.003f, 0.08f)) << p;
        EXPECT_EQ (nextOscillatorSample (Waveform::pulse, c, 0.003f, 0.99f), nextOscillatorSample (Waveform::pulse, d, 0.003f, 0.92f)) << p;
    }
}

//==============================================================================
TEST (GrooveGate, FollowsTheSixteenStepPattern)
{
    struct Case
    {
        double beat;
        float groove, expected;
    };

    // One step is a quarter beat, so beat 0.25 is step 1 and beat 3.75 is step 15, and sixteen
    // steps span four beats. The dip is 0.72 * groove * (1 - accent): 0.72 at groove 1 and 0.36 at
    // groove 0.5. The last two cases fall on either side of a point inside step 1, 0.45 and 0.5 of
    // the way through. Past that point the step's accent is multiplied by a further 0.34.
    const Case cases[] = {
        { 0.0, 1.0f, 1.0f }, // step 0, full weight, accent 1
        { 0.125, 1.0f, 1.0f - 0.72f * (1.0f - 0.34f) }, // second half of step 0
        { 0.25, 1.0f, 1.0f - 0.72f * (1.0f - 0.42f) }, // step 1
        { 0.75, 1.0f, 1.0f - 0.72f * (1.0f - 0.34f) }, // step 3, accent 0.34
        { 3.75, 1.0f, 1.0f - 0.72f * (1.0f - 0.44f) }, // step 15
        { 0.25 + 0.5 * 0.25, 0.5f, 1.0f - 0.36f * (1.0f - 0.34f * 0.42f) }, // 0.5 of a step is past 0.58 - 0.09
        { 0.25 + 0.45 * 0.25, 0.5f, 1.0f - 0.36f * (1.0f - 0.42f) },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (grooveGate (c.beat, c.groove), c.expected) << "beat " << c.beat;

    // The pattern repeats every four beats, negative positions included.
    for (auto beat : { 0.25, 1.1, 2.6, 3.9 })
    {
        // Exact equality: shifting by whole patterns (+4, -8, +4096 beats) must give the same
        // float bits, not just a close value.
        EXPECT_EQ (grooveGate (beat + 4.0, 1.0f), grooveGate (beat, 1.0f));
        EXPECT_EQ (grooveGate (beat - 8.0, 0.7f), grooveGate (beat, 0.7f));
        EXPECT_EQ (grooveGate (beat + 4096.0, 0.7f), grooveGate (beat, 0.7f));
    }
}

TEST (GrooveGate, NoGrooveIsExactlyUnity)
{
    // With no groove the gain is exactly 1.0 at every position, negative beats included, so a
    // groove of 0 leaves the signal untouched.
    for (auto beat = -5.0; beat < 9.0; beat += 0.0137)
        EXPECT_EQ (grooveGate (beat, 0.0f), 1.0f) << beat;

    // A NaN position, or one so large that the double has no fractional part, must still yield a
    // finite gain rather than poisoning the audio.
    EXPECT_TRUE (std::isfinite (grooveGate (std::numeric_limits<double>::quiet_NaN(), 1.0f)));
    EXPECT_TRUE (std::isfinite (grooveGate (1.0e300, 1.0f)));
}

//==============================================================================
TEST (ApplyGrit, CrossfadesWithABitReducedCopy)
{
    for (auto x : { -0.9f, -0.3f, 0.0f, 0.017f, 0.5f, 1.2f })
    {
        // Amounts of zero, below zero or very small return the input bit-for-bit.
        EXPECT_EQ (applyGrit (x, 0.0f), x);
        EXPECT_EQ (applyGrit (x, -1.0f), x);
        EXPECT_EQ (applyGrit (x, 0.0001f), x);
        // At full amount the input is rounded to 128 steps and driven by 2.8 into tanh. For
        // example x = 0.017: 128 * 0.017 = 2.176 rounds to 2, 2 / 128 = 0.015625, times 2.8 is
        // 0.04375, and tanh gives about 0.04372.
        EXPECT_NEAR (applyGrit (x, 1.0f), std::tanh (std::round (128.0f * x) / 128.0f * 2.8f), 1.0e-6f);
        EXPECT_EQ (applyGrit (x, 3.0f), applyGrit (x, 1.0f)) << "amounts above 1 act as 1";

        // At amount 0.5 the crushed copy uses 2^11 steps and a drive of 1.9, and it is blended
        // halfway with the dry input.
        const auto steps = std::pow (2.0f, 11.0f);
        const auto crushed = std::tanh (std::round (steps * x) / steps * 1.9f);
        EXPECT_NEAR (applyGrit (x, 0.5f), x + 0.5f * (crushed - x), 1.0e-6f);
    }
}

TEST (SaturateInput, KeepsFullScaleAtFullScale)
{
    for (auto drive : { -0.19f, -0.1f, 0.0f, 0.12f, 0.5f, 1.0f, 4.0f })
    {
        // Full scale and zero must come out exactly unchanged at every drive in the list,
        // including slightly negative drives and drives above 1. Only values in between are bent,
        // and they stay within ±1.
        EXPECT_EQ (saturateInput (1.0f, drive), 1.0f) << drive;
        EXPECT_EQ (saturateInput (-1.0f, drive), -1.0f) << drive;
        EXPECT_EQ (saturateInput (0.0f, drive), 0.0f) << drive;
        EXPECT_LE (std::abs (saturateInput (0.5f, drive)), 1.0f);
    }

    // More drive pushes a half-scale input closer to full scale.
    EXPECT_LT (saturateInput (0.5f, 0.0f), saturateInput (0.5f, 1.0f));
}

//==============================================================================
TEST (Ladder, LimitsTheCutoffTo20HzAnd45PercentOfTheSampleRate)
{
    // Each run starts from a fresh filter and feeds 200 samples of a pulse train (0.9 every
    // seventh sample, -0.2 otherwise) with fixed settings. Whole output vectors are then compared
    // exactly.
    const auto run = [] (float cutoff, double sampleRate)
    {
        LadderFilter state;
        std::vector<float> out;

        for (int i = 0; i < 200; ++i)
            out.push_back (processLadder (state, i % 7 == 0 ? 0.9f : -0.2f, cutoff, 0.5f, 0.3f, 0.4f, sampleRate));

        return out;
    };

    // 45 % of 48 kHz is 21600 Hz. A 100 kHz cutoff must match 21600 exactly, while 21000 must
    // differ, which shows the clamp sits at 21600 and not below it. At the bottom, 5 Hz and
    // negative cutoffs act as 20 Hz.
    EXPECT_EQ (run (100000.0f, 48000.0), run (21600.0f, 48000.0));
    EXPECT_NE (run (21000.0f, 48000.0), run (21600.0f, 48000.0));
    EXPECT_EQ (run (5.0f, 48000.0), run (20.0f, 48000.0));
    EXPECT_EQ (run (-100.0f, 44100.0), run (20.0f, 44100.0));

    // Without resonance, drive or dirt the first step is s0 = g * tanh (x):
    // g = 1 - exp (-2 pi 21600 / 48000), just above 0.94.
    LadderFilter state;
    processLadder (state, 0.5f, 100000.0f, 0.0f, 0.0f, 0.0f, 48000.0);
    const auto g = state.s0 / std::tanh (0.5f);
    // After clamping the cutoff is 0.45 of the sample rate, so g = 1 - exp(-2π * 0.45) = 1 -
    // exp(-2.827) ≈ 1 - 0.0592 ≈ 0.9408.
    EXPECT_NEAR (g, 1.0f - std::exp (-2.0f * 3.14159265f * 0.45f), 1.0e-6f);
    EXPECT_GT (g, 0.94f);
    EXPECT_LT (g, 0.95f);

    // reset must clear all four stages, not just the output stage.
    state.reset();
    EXPECT_EQ (state.s0 + state.s1 + state.s2 + state.s3, 0.0f);
}

TEST (Ladder, StaysBoundedAtFullResonanceAndDrive)
{
    LadderFilter state;
    auto peak = 0.0f;

    for (int i = 0; i < 48000; ++i)
    {
        // A ±5 square switching every 50 samples, held for one second with high settings. ASSERT
        // stops at the first non-finite sample, so one blow-up does not flood the log.
        const auto y = processLadder (state, (i / 50) % 2 == 0 ? 5.0f : -5.0f, 3000.0f, 0.92f, 3.0f, 1.0f, 48000.0);
        ASSERT_TRUE (std::isfinite (y));
        peak = std::max (peak, std::abs (y));
    }

    // Every stage is a convex mix of values within +-1.08.
    EXPECT_LE (peak, 1.08f);
    // The lower bound shows the filter still passes signal, so the upper bound cannot be met by
    // silence.
    EXPECT_GT (peak, 0.5f);
}

//==============================================================================
TEST (CouplingHighPass, SettlesAnOffsetAlikeAtEverySampleRateAndPassesTheNotes)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        // Converts a time to the nearest sample index at the current rate, so the same moments are
        // checked at every rate.
        const auto at = [sampleRate] (double seconds)
        { return (int) std::lround (seconds * sampleRate); };

        // A step of 0.5: the same exponential fall in time at every rate.
        DcBlocker step;
        std::vector<float> fall;

        for (int n = 0; n < at (0.3); ++n)
            fall.push_back (blockDc (step, 0.5f, sampleRate));

        // The corner of dcBlockerCutoffHz gives an RC time constant τ = 1 / (2π fc). At 20 ms a
        // 0.5 step must have fallen to 0.5 * exp(-0.02 / τ) within 2e-3, and by 0.3 s it must be
        // under 0.5e-3, whatever the sample rate.
        const auto timeConstant = 1.0 / (2.0 * juce::MathConstants<double>::pi * dcBlockerCutoffHz);
        EXPECT_NEAR (fall[(size_t) at (0.02)], 0.5 * std::exp (-0.02 / timeConstant), 2.0e-3) << sampleRate;
        EXPECT_LT (std::abs (fall.back()), 0.5e-3f) << sampleRate;

        // The notes pass as through an analogue RC high-pass with the same corner.
        DcBlocker tone;
        // Input and output energy are summed only over the second half-second, after the start
        // transient has died away.
        auto in = 0.0, out = 0.0;

        for (int n = 0; n < at (1.0); ++n)
        {
            const auto x = std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * n / sampleRate);
            const auto y = blockDc (tone, (float) x, sampleRate);

            if (n >= at (0.5))
            {
                in += x * x;
                out += (double) y * y;
            }
        }

        // An RC high-pass has a power gain of 1 / (1 + (fc / f)^2) at frequency f. The 55 Hz
        // tone's measured loss in dB must match that within 0.02 dB.
        const auto ratio = dcBlockerCutoffHz / 55.0;
        EXPECT_NEAR (10.0 * std::log10 (out / in), -10.0 * std::log10 (1.0 + ratio * ratio), 0.02) << sampleRate;

        // A new note starts from rest.
        tone.reset();
        // From rest a high-pass passes a step whole, so after reset the first output equals the
        // input exactly.
        EXPECT_EQ (blockDc (tone, 0.25f, sampleRate), 0.25f);
    }
}

TEST (FastMath, ErrorsStayWithinTheirStatedBounds)
{
    double tanhError = 0.0, exp2Error = 0.0, sinError = 0.0, cycleError = 0.0, scaledError = 0.0;

    // 800001 points from -20 to 20 in steps of 5e-5. The tanh errors are absolute, and scaledTanh
    // (x, s) is checked against s * tanh(x). The exp2 error is relative, since exp2 spans many
    // orders of magnitude over this range.
    for (int i = -400000; i <= 400000; ++i)
    {
        const auto x = (float) i * 5.0e-5f; // -20..20
        tanhError = std::max (tanhError, std::abs (fast::tanh (x) - std::tanh ((double) x)));
        scaledError = std::max (scaledError, std::abs (fast::scaledTanh (x, -3.5f) + 3.5 * std::tanh ((double) x)));
        exp2Error = std::max (exp2Error, std::abs (fast::exp2 (x) / std::exp2 ((double) x) - 1.0));
    }

    // log2 over every 97th positive normal float: within 1e-7 (1 + |log2 x|).
    double log2Excess = 0.0;

    // Steps through the bit patterns of positive floats from the smallest normal up to, but not
    // including, infinity. memcpy reinterprets the bits without breaking aliasing rules.
    for (std::uint32_t bits = 0x00800000u; bits < 0x7f800000u; bits += 97)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        const auto exact = std::log2 ((double) x);
        log2Excess = std::max (log2Excess, std::abs (fast::log2 (x) - exact) / (1.0 + std::abs (exact)));
    }

    // The sine is checked over ±10000 radians in steps of 0.005, so its range reduction is
    // exercised far from zero.
    for (int i = -2000000; i <= 2000000; ++i)
    {
        const auto x = (float) i * 5.0e-3f; // -10000..10000 radians
        sinError = std::max (sinError, std::abs (fast::sin (x) - std::sin ((double) x)));
    }

    // sinCycle takes its phase in cycles; one full cycle is sampled a million times.
    for (int i = 0; i <= 1000000; ++i)
    {
        const auto x = (float) i * 1.0e-6f;
        cycleError = std::max (cycleError, std::abs (fast::sinCycle (x) - std::sin (2.0 * 3.141592653589793 * (double) x)));
    }

    EXPECT_LT (tanhError, 2.0e-6);
    EXPECT_LT (scaledError, 3.5 * 2.0e-6);
    EXPECT_LT (exp2Error, 1.5e-7);
    EXPECT_LT (sinError, 5.0e-7);
    EXPECT_LT (cycleError, 3.0e-7);
    EXPECT_LT (log2Excess, 1.0e-7);

    // tanh saturates: any input beyond TanhRational::limit returns exactly the value at the limit.
    EXPECT_EQ (fast::tanh (1000.0f), fast::tanh (fast::TanhRational::limit));
    // Very negative inputs floor at 2^-126, the smallest normal float, instead of going subnormal
    // or to zero.
    EXPECT_FLOAT_EQ (fast::exp2 (-1000.0f), std::exp2 (-126.0f));
}

//==============================================================================
// The renderer's block kernels must compute what the per-sample building
// blocks compute.
TEST (OscillatorKernels, WaveformsMatchThePerSampleOscillator)
{
    juce::Random random (42);
    constexpr int n = 512;
    std::array<float, n> phase {}, increment {}, out {};

    for (int i = 0; i < n; ++i)
    {
        phase[(size_t) i] = random.nextFloat();
        // Every sixteenth increment is zero (stopped phase, no correction) and the next is 0.49
        // (close to Nyquist, where the correction windows nearly meet). The rest are products of
        // two randoms, skewed toward small increments.
        increment[(size_t) i] = i % 16 == 0 ? 0.0f : (i % 16 == 1 ? 0.49f : 0.2f * random.nextFloat() * random.nextFloat());
    }

    for (auto wave : { Waveform::saw, Waveform::square, Waveform::pulse, Waveform::triangle, Waveform::sine, Waveform::silent })
    {
        // Widths 0.02 and 0.97 lie outside the 8 to 92 % limit, so the kernel must clamp the pulse
        // width as the per-sample code does.
        for (auto width : { 0.02f, 0.3f, 0.5f, 0.97f })
        {
            renderWaveform (wave, phase.data(), increment.data(), width, out.data(), n);

            for (size_t i = 0; i < (size_t) n; ++i)
            {
                // A fresh copy each time, because the reference call advances it while the phase
                // array must stay the same for every wave and width.
                auto p = phase[i];
                EXPECT_NEAR (out[i], nextOscillatorSample (wave, p, increment[i], width), 2.0e-6f)
                    << "wave " << codeOf (wave) << " phase " << phase[i] << " increment " << increment[i];
            }
        }
    }
}

// One switch chooses the form every kernel runs. The SSE2 forms round each
// product and sum as written; the AVX2 forms fuse multiplies into adds, which
// rounds once instead of twice, so the two forms tell themselves apart in the
// last bits of the echo's mix (echo * wet + input).
TEST (KernelForms, OneSwitchChoosesTheFormTheKernelsRun)
{
    // Saved so the test can restore the switch however it was set when the test began.
    const auto restrictedAtStart = kernels::restrictedToSse2();
    constexpr int n = 256;
    constexpr float wet = 0.37f;
    juce::Random random (5);
    std::vector<float> line (2 * (size_t) n), input ((size_t) n), expected ((size_t) n);

    for (size_t i = 0; i < (size_t) n; ++i)
    {
        line[i] = 2.0f * random.nextFloat() - 1.0f;
        input[i] = 2.0f * random.nextFloat() - 1.0f;
        // The reference mix rounds the product and the sum separately, as the SSE2 form does.
        expected[i] = line[i] * wet + input[i];
    }

    // Copies the line and the input so every run starts from identical buffers. runEcho writes its
    // result into x. For these arguments the output is each stored line sample times wet, plus the
    // input.
    const auto withEcho = [&]
    {
        auto l = line, x = input;
        effects::runEcho (l.data(), 0, n, x.data(), n, 0.5f, wet, 1.2f, 0.86f);
        return x;
    };

    kernels::restrictToSse2 (true);
    EXPECT_EQ (kernels::active(), kernels::InstructionSet::sse2);
    EXPECT_STREQ (kernels::nameOf (kernels::active()), "SSE2");
    // Exact equality: the SSE2 form must round exactly like the scalar reference.
    EXPECT_EQ (withEcho(), expected);

    kernels::restrictToSse2 (false);

    // The AVX2 form is checked only on processors that have it. Otherwise lifting the restriction
    // must leave SSE2 active.
    if (kernels::avx2Available())
    {
        EXPECT_EQ (kernels::active(), kernels::InstructionSet::avx2);
        const auto fusedOutput = withEcho();
        int fused = 0;

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            EXPECT_NEAR (fusedOutput[i], expected[i], 1.0e-6f);
            fused += juce::exactlyEqual (fusedOutput[i], expected[i]) ? 0 : 1;
        }

        // The fused results must be close to the reference, yet differ in at least one sample.
        // Identical results would mean the AVX2 form never ran.
        EXPECT_GT (fused, 0) << "the AVX2 form ran the SSE2 form's code";
    }
    else
    {
        EXPECT_EQ (kernels::active(), kernels::InstructionSet::sse2);
    }

    kernels::restrictToSse2 (restrictedAtStart);
}

TEST (OscillatorKernels, PhasesAdvanceLikeThePerSampleOscillator)
{
    constexpr int n = 300;
    std::array<float, n> incA {}, incB {}, incSub {}, incInterval {}, pA {}, pB {}, pSub {}, pInterval {};

    for (size_t i = 0; i < (size_t) n; ++i)
    {
        // A jumps to 0.49 halfway through, the sub runs at half of A, and the interval stops on
        // every third sample, so both large and zero increments are covered.
        incA[i] = i < 150 ? 0.0371f : 0.49f;
        incB[i] = 0.0517f;
        incSub[i] = 0.5f * incA[i];
        incInterval[i] = i % 3 == 0 ? 0.0f : 0.11f;
    }

    MainOscillatorPhases phases { 0.9f, 0.4f, 0.1f, 0.99f, 0.9f };
    // No sync here. Each output array receives the phase each sample starts from, before that
    // sample's advance.
    advanceMainPhases (phases, false, incA.data(), incB.data(), incSub.data(), incInterval.data(), pA.data(), pB.data(), pSub.data(), pInterval.data(), n);

    float a = 0.9f, b = 0.4f, sub = 0.1f, interval = 0.99f;

    for (size_t i = 0; i < (size_t) n; ++i)
    {
        // Exact equality with the per-sample oscillator's phase before this sample's step. The
        // waveforms called below are used only to advance the phases, and their samples are
        // discarded.
        EXPECT_EQ (pA[i], a);
        EXPECT_EQ (pB[i], b);
        EXPECT_EQ (pSub[i], sub);
        EXPECT_EQ (pInterval[i], interval);
        nextOscillatorSample (Waveform::saw, a, incA[i], 0.5f);
        nextOscillatorSample (Waveform::saw, b, incB[i], 0.5f);
        nextOscillatorSample (Waveform::saw, sub, incSub[i], 0.5f);
        nextOscillatorSample (Waveform::saw, interval, incInterval[i], 0.5f);
    }

    // The state must be left where n per-sample steps leave it, so the next chunk continues
    // seamlessly.
    EXPECT_EQ (phases.a, a);
    EXPECT_EQ (phases.b, b);
    EXPECT_EQ (phases.sub, sub);
    EXPECT_EQ (phases.interval, interval);
}

TEST (OscillatorKernels, HardSyncRestartsBInTheSampleWhereAWraps)
{
    constexpr int n = 400;
    std::array<float, n> incA {}, incB {}, zero {}, pA {}, pB {}, pSub {}, pInterval {};
    // From 0.95, A (increment 0.013) first wraps in its fourth sample: 0.989 + 0.013 passes 1.
    // After that it wraps about every 1 / 0.013 ≈ 77 samples, near i = 3, 80, 157, 234, 311 and
    // 388, which gives the six wraps expected below.
    incA.fill (0.013f);
    incB.fill (0.0291f);

    MainOscillatorPhases phases { 0.95f, 0.7f, 0.0f, 0.0f, 0.95f };
    advanceMainPhases (phases, true, incA.data(), incB.data(), zero.data(), zero.data(), pA.data(), pB.data(), pSub.data(), pInterval.data(), n);

    int wraps = 0;

    // Stops one short of the end because a wrap is found by comparing a sample with the next one.
    for (size_t i = 0; i + 1 < (size_t) n; ++i)
    {
        const auto aWrapsHere = pA[i + 1] < pA[i];

        if (aWrapsHere)
        {
            ++wraps;
            EXPECT_EQ (pB[i], 0.0f) << "B restarts in the wrapping sample " << i;
            // With sync, B's phase is 0 in the same sample whose A phase is still the pre-wrap
            // value, such as 0.989.
            EXPECT_GT (pA[i], 0.9f) << "A's own sample still comes from before the wrap";
        }
        else if (i > 0)
        {
            // Between wraps B simply adds 0.0291 and wraps as usual.
            EXPECT_NEAR (pB[i], wrapPhase (pB[i - 1] + 0.0291f), 1.0e-6f) << "B runs freely otherwise, sample " << i;
        }
    }

    EXPECT_EQ (wraps, 6);
}

//==============================================================================
// The voice's noise and the lo-fi noise draw from the framework's random
// stream: inline, one at a time or many at once by jumps, it must be the same
// stream, and leave the seed where the framework's generator would be.
TEST (InlineRandom, DrawsTheFrameworksStreamOneByOneAndByJumps)
{
    // Seeds include zero, a negative value and a large value. The counts sit on either side of 128
    // and well past it, so the jumping fill is checked at many lengths.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 31, (juce::int64) 0x7fffffffffffLL, (juce::int64) -5 })
    {
        for (const int count : { 1, 2, 127, 128, 129, 300 })
        {
            juce::Random framework (seed);
            // Both generators start from the framework's own seed, so all three streams begin in
            // the same state.
            gloomwick::dsp::InlineRandom single { (std::uint64_t) framework.getSeed() };
            gloomwick::dsp::InlineRandom jumping { (std::uint64_t) framework.getSeed() };

            std::vector<float> drawn ((size_t) count);
            jumping.fill (drawn.data(), count);

            for (int i = 0; i < count; ++i)
            {
                const auto expected = framework.nextFloat();
                // ASSERT with exact equality: the inline draws must equal the framework's floats
                // bit for bit.
                ASSERT_EQ (single.nextFloat(), expected) << "seed " << seed << ", draw " << i;
                ASSERT_EQ (drawn[(size_t) i], expected) << "seed " << seed << ", draw " << i << " of " << count;
            }

            // After count draws, both inline generators must hold the seed the framework holds, so
            // the next draw continues the same stream.
            EXPECT_EQ ((juce::int64) jumping.seed, framework.getSeed());
            EXPECT_EQ ((juce::int64) single.seed, framework.getSeed());
        }
    }
}

// The bank draws every voice's noise and click from the voice's own stream in
// vector lanes: noise then click, two draws a sample, exactly the framework's
// numbers, with each seed left where the framework's generator would be, chunk
// after chunk. A register of lanes with no noise or no click skips those draws
// but must still move its seeds on; lanes past the voices come out silent.
TEST (NoiseLanes, DrawEveryVoicesStreamAsTheFrameworkDoesInBothKernelForms)
{
    struct Case
    {
        int numLanes, numSamples;
        std::uint32_t noisy, clicking; // one bit per lane
    };

    // Lane counts of 16, 13, 5 and 3 leave full and partly filled registers. Zero samples checks
    // that nothing is drawn and the seeds stay put.
    const Case cases[] = {
        { 16, 64, 0xffff, 0xffff },
        { 16, 37, 0x00ff, 0x0f0f }, // registers with noise and click, noise or click alone, and neither
        { 13, 64, 0xff00, 0x0000 },
        { 5, 1, 0x0000, 0x0000 },
        { 3, 0, 0x0007, 0x0007 },
    };

    // The first five lanes take these seeds and the others take a seed drawn from juce::Random
    // (lane), so every lane has its own stream.
    const juce::int64 someSeeds[] = { 0, -5, 0x7fffffffffffLL, (1LL << 50) + 3, 31 };
    const auto restrictedAtStart = kernels::restrictedToSse2();
    // Buffers are sample-major: the value for sample i and lane l sits at i * stride + l, one row
    // of maxLanes values per sample.
    constexpr int stride = NoiseLanes::maxLanes;
    constexpr auto rows = (size_t) (NoiseLanes::maxSamples * stride);

    for (const auto sse2Only : { true, false })
    {
        if (! sse2Only && ! kernels::avx2Available())
            continue;

        kernels::restrictToSse2 (sse2Only);
        // Lanes handled per register: 8 in the AVX2 form, 4 in SSE2.
        const auto width = kernels::active() == kernels::InstructionSet::avx2 ? 8 : 4;

        for (const auto& c : cases)
        {
            NoiseLanes lanes;
            std::vector<juce::Random> framework;

            for (int lane = 0; lane < NoiseLanes::maxLanes; ++lane)
            {
                const auto seed = lane < 5 ? someSeeds[lane] : juce::Random (lane).nextInt64();
                framework.emplace_back (seed);
                lanes.seed[lane] = (std::uint64_t) seed;
                // Noise is set only for live lanes with their bit set, scaled 0.02 * (lane + 1).
                // The click gain is set for every live lane, so a lane's click is silenced only by
                // its zero level.
                lanes.noiseAmount[lane] = lane < c.numLanes && (c.noisy >> lane & 1) != 0 ? 0.02f * (float) (lane + 1) : 0.0f;
                lanes.clickGain[lane] = lane < c.numLanes ? 0.5f + 0.1f * (float) lane : 0.0f;
            }

            std::vector<float> level (rows, 0.0f);

            // Clicking lanes get a level decaying as 0.3 * 0.9^i; the others stay at zero.
            for (int i = 0; i < c.numSamples; ++i)
                for (int lane = 0; lane < c.numLanes; ++lane)
                    if ((c.clicking >> lane & 1) != 0)
                        level[(size_t) (i * stride + lane)] = 0.3f * std::pow (0.9f, (float) i);

            // Two chunks run on the same lanes while the reference streams carry on. The second
            // chunk therefore fails unless the first left every seed exactly where the framework's
            // generator is.
            for (int chunk = 0; chunk < 2; ++chunk)
            {
                std::vector<float> noise (rows, notANumber), click (rows, notANumber);
                renderNoiseLanes (lanes, c.numLanes, level.data(), noise.data(), click.data(), stride, c.numSamples);
                const auto where = [&] (int lane, int i)
                {
                    return ::testing::Message() << (sse2Only ? "SSE2" : "AVX2") << ", " << c.numLanes << " lanes, "
                                                << c.numSamples << " samples, chunk " << chunk << ", lane " << lane << ", sample " << i;
                };

                for (int lane = 0; lane < c.numLanes; ++lane)
                {
                    auto& stream = framework[(size_t) lane];

                    for (int i = 0; i < c.numSamples; ++i)
                    {
                        const auto at = (size_t) (i * stride + lane);
                        // Two draws every sample, noise then click, taken even when the amount or
                        // level is zero, so the streams stay in step.
                        const auto noiseDraw = stream.nextFloat(), clickDraw = stream.nextFloat();
                        // Noise is (2u - 1) * amount and click is (2u - 1) * level * gain, both
                        // compared exactly.
                        ASSERT_EQ (noise[at], (2.0f * noiseDraw - 1.0f) * lanes.noiseAmount[lane]) << where (lane, i);
                        ASSERT_EQ (click[at], (2.0f * clickDraw - 1.0f) * level[at] * lanes.clickGain[lane]) << where (lane, i);
                    }

                    EXPECT_EQ ((juce::int64) lanes.seed[lane], stream.getSeed()) << where (lane, c.numSamples);
                }

                // The rest of the last register of lanes, which the bank runs on silence.
                for (int lane = c.numLanes; lane < (c.numLanes + width - 1) / width * width; ++lane)
                    for (int i = 0; i < c.numSamples; ++i)
                    {
                        // Lanes are padded up to a whole register: 13 lanes fill up to lane 15 in
                        // both forms, and 5 lanes up to lane 7. Those padding lanes must come out
                        // exactly zero.
                        ASSERT_EQ (noise[(size_t) (i * stride + lane)], 0.0f) << where (lane, i);
                        ASSERT_EQ (click[(size_t) (i * stride + lane)], 0.0f) << where (lane, i);
                    }
            }
        }
    }

    // Restores the switch so later tests run with the form they started with.
    kernels::restrictToSse2 (restrictedAtStart);
}

//==============================================================================
namespace
{
// Builds envelope settings: attack, decay and release in seconds, and sustain as a level.
Envelope::Parameters envelopeParameters (float attack, float decay, float sustain, float release)
{
    Envelope::Parameters p;
    p.attack = attack;
    p.decay = decay;
    p.sustain = sustain;
    p.release = release;
    return p;
}
} // namespace

// Each sample and each active flag must equal juce::ADSR's exactly. The cases include zero attack,
// zero decay, zero sustain and zero release.
TEST (Envelope, ShapesMatchTheFrameworkEnvelopeWhenLeftAlone)
{
    // Times in seconds at 48 kHz; the key is lifted after 3000 samples, in the
    // attack, the decay or the sustain.
    const Envelope::Parameters cases[] = {
        envelopeParameters (0.01f, 0.05f, 0.6f, 0.2f),
        envelopeParameters (0.1f, 0.05f, 0.6f, 0.2f),
        envelopeParameters (0.002f, 0.2f, 0.3f, 0.5f),
        envelopeParameters (0.0f, 0.02f, 0.0f, 0.1f),
        envelopeParameters (0.0f, 0.0f, 0.5f, 0.0f),
    };

    for (const auto& parameters : cases)
    {
        Envelope ours;
        juce::ADSR theirs;
        ours.setSampleRate (48000.0);
        theirs.setSampleRate (48000.0);
        ours.setParameters (parameters);
        // juce::ADSR::Parameters takes attack, decay, sustain and release in that order.
        theirs.setParameters ({ parameters.attack, parameters.decay, parameters.sustain, parameters.release });
        ours.noteOn();
        theirs.noteOn();

        // 40000 samples cover every release here, so the inactive state after the release is
        // compared too.
        for (int n = 0; n < 40000; ++n)
        {
            if (n == 3000)
            {
                ours.noteOff();
                theirs.noteOff();
            }

            ASSERT_EQ (ours.getNextSample(), theirs.getNextSample()) << "sample " << n << ", attack " << parameters.attack;
            ASSERT_EQ (ours.isActive(), theirs.isActive()) << "sample " << n;
        }
    }
}

TEST (Envelope, ReleaseFallsFromItsStartOverTheReleaseTimeHoweverOftenItIsUpdated)
{
    struct Case
    {
        float sustain;
        int keyUpAt; // samples after note-on; the decay lasts 4800
    };

    // Released in the decay, at a sustain of zero, and in the sustain.
    for (const auto& c : { Case { 0.0f, 2400 }, Case { 0.0f, 9600 }, Case { 0.5f, 1200 }, Case { 0.5f, 9600 } })
    {
        // At 48 kHz the 0.1 s decay lasts 4800 samples and the 0.25 s release 12000.
        const auto parameters = envelopeParameters (0.0f, 0.1f, c.sustain, 0.25f);
        Envelope updatedOnce, updatedEverySample;

        for (auto* e : { &updatedOnce, &updatedEverySample })
        {
            e->setSampleRate (48000.0);
            e->setParameters (parameters);
            e->noteOn();
        }

        auto level = 0.0f;

        for (int n = 0; n < c.keyUpAt; ++n)
        {
            level = updatedOnce.getNextSample();
            // Setting the same parameters every sample must not restart or bend the current stage.
            // The output must stay identical to the envelope set once.
            updatedEverySample.setParameters (parameters);
            ASSERT_EQ (updatedEverySample.getNextSample(), level);
        }

        updatedOnce.noteOff();
        updatedEverySample.noteOff();

        int releaseSamples = 0;

        // The cap bounds the loop at one second in case the release never ends.
        while (updatedOnce.isActive() && releaseSamples < 48000)
        {
            updatedEverySample.setParameters (parameters);
            ASSERT_EQ (updatedEverySample.getNextSample(), updatedOnce.getNextSample()) << "release sample " << releaseSamples;
            ++releaseSamples;
        }

        EXPECT_FALSE (updatedEverySample.isActive());

        // A release from silence is over at once; any other lasts 0.25 s.
        if (level > 0.0f)
            EXPECT_NEAR (releaseSamples, 12000, 2) << "sustain " << c.sustain << ", key up at " << c.keyUpAt;
        else
            EXPECT_LE (releaseSamples, 1);
    }
}

TEST (Envelope, ALongerReleaseTimeSlowsARunningRelease)
{
    Envelope e;
    // At 1 kHz a 0.1 s release lasts 100 samples, falling 0.8 / 100 = 0.008 per sample from a
    // sustain of 0.8.
    e.setSampleRate (1000.0);
    e.setParameters (envelopeParameters (0.0f, 0.0f, 0.8f, 0.1f));
    e.noteOn();
    e.getNextSample();
    e.noteOff();

    for (int n = 0; n < 50; ++n)
        e.getNextSample();

    // The sample after note-off already falls by one step. After 51 steps the level is 0.8 - 51 *
    // 0.008 = 0.392, which is 0.8 * 49 / 100.
    EXPECT_NEAR (e.getNextSample(), 0.8f * 49.0f / 100.0f, 1.0e-4f);

    // From here on it falls at the rate of a 0.2 s release from 0.8.
    e.setParameters (envelopeParameters (0.0f, 0.0f, 0.8f, 0.2f));
    // Doubling the release time halves the per-sample fall to 0.8 / 200 = 0.004. The rate comes
    // from the level the release started at, not the current level.
    EXPECT_NEAR (e.getNextSample(), 0.8f * 49.0f / 100.0f - 0.8f / 200.0f, 1.0e-4f);
}

// The voice fills its envelopes a chunk at a time; a held stretch is filled at
// once. Runs of any length must give what sample-by-sample stepping gives,
// through every stage and across a note-off and the end of the release.
TEST (Envelope, RunsFillExactlyWhatSingleStepsGive)
{
    // Run lengths of 1, 7, 64 and 300 put chunk boundaries inside and across the 96-sample attack,
    // the 192-sample decay and the 144-sample release.
    for (const int runLength : { 1, 7, 64, 300 })
    {
        Envelope stepped, filled;

        for (auto* e : { &stepped, &filled })
        {
            e->setSampleRate (48000.0);
            e->setParameters (envelopeParameters (0.002f, 0.004f, 0.5f, 0.003f));
            e->noteOn();
        }

        std::vector<float> run ((size_t) runLength);

        for (int done = 0; done < 2000; done += runLength)
        {
            // Note-off comes at the first run boundary at or after sample 1000: sample 1001 for
            // runs of 7 and 1200 for runs of 300. Both envelopes get it before the same sample.
            if (done >= 1000 && stepped.isActive() && done - runLength < 1000)
            {
                stepped.noteOff();
                filled.noteOff();
            }

            // The filled envelope writes a whole run at once; each value must equal the next
            // single step exactly.
            filled.render (run.data(), runLength);

            for (int i = 0; i < runLength; ++i)
                ASSERT_EQ (run[(size_t) i], stepped.getNextSample()) << "run of " << runLength << ", sample " << done + i;
        }

        // Both envelopes must finish the release within the 2000 or more samples run and end
        // inactive.
        EXPECT_FALSE (filled.isActive());
        EXPECT_FALSE (stepped.isActive());
    }
}
