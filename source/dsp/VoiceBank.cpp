// The kernels below pass vectors of eight floats between inline functions;
// they are always inlined into a function compiled for AVX2, so the baseline's
// calling convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "VoiceBank.h"

#include "ControlSteps.h"
#include "FastMath.h"
#include "VectorTargets.h"
#include "Voicing.h"
#include "WaveShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gloomwick::dsp
{

namespace
{
    // GCC's vector extensions: the same code compiles to SSE2 in the baseline
    // kernels and to AVX2 and FMA in the wide ones, with no intrinsics.
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef float Float8 __attribute__ ((vector_size (32)));
    typedef std::uint32_t Bits4 __attribute__ ((vector_size (16)));
    typedef std::uint32_t Bits8 __attribute__ ((vector_size (32)));

    template <typename V>
    using BitsOf = std::conditional_t<sizeof (V) == sizeof (Bits8), Bits8, Bits4>;

    /** The main oscillators' phases of every lane, and whether B follows A. */
    struct alignas (32) PhaseLanes
    {
        float a[VoiceBank::maxVoices], b[VoiceBank::maxVoices], sub[VoiceBank::maxVoices], interval[VoiceBank::maxVoices];
        float previousA[VoiceBank::maxVoices];
        float hardSync[VoiceBank::maxVoices]; // 1 or 0
    };

    /** The voices' vibrato phases, pitch envelopes and click levels, and their steps. */
    struct alignas (32) ControlLanes
    {
        float vibratoPhase[VoiceBank::maxVoices], vibratoIncrement[VoiceBank::maxVoices];
        float pitchEnv[VoiceBank::maxVoices], pitchEnvDecay[VoiceBank::maxVoices];
        float click[VoiceBank::maxVoices], clickDecay[VoiceBank::maxVoices];
    };

    /** One envelope (Envelope::Lane) of every lane, one array per value. */
    struct alignas (32) EnvelopeArrays
    {
        float stage[VoiceBank::maxVoices], level[VoiceBank::maxVoices];
        float attackRate[VoiceBank::maxVoices], decayRate[VoiceBank::maxVoices], releaseRate[VoiceBank::maxVoices], sustain[VoiceBank::maxVoices];

        void set (int lane, const Envelope::Lane& e) noexcept
        {
            stage[lane] = e.stage;
            level[lane] = e.level;
            attackRate[lane] = e.attackRate;
            decayRate[lane] = e.decayRate;
            releaseRate[lane] = e.releaseRate;
            sustain[lane] = e.sustain;
        }

        Envelope::Lane get (int lane) const noexcept
        {
            return { stage[lane], level[lane], attackRate[lane], decayRate[lane], releaseRate[lane], sustain[lane] };
        }
    };

    /** Both envelopes of every lane and what turns them into the output gain
        and the ladder's coefficient (GrooveVoice::EnvelopeLanes), and whether
        the lane's gate is the first lane's.
    */
    struct alignas (32) EnvelopeLanes
    {
        EnvelopeArrays amp, filter;
        float velocityGain[VoiceBank::maxVoices], cutoffBase[VoiceBank::maxVoices], cutoffEnvOctaves[VoiceBank::maxVoices];
        float cutoffLimit[VoiceBank::maxVoices], cutoffToExponent[VoiceBank::maxVoices];
        float sharesGate[VoiceBank::maxVoices]; // 1 or 0
    };

    /** What turns every lane's controls into its pitch and increments
        (GrooveVoice::PitchLane), and whether its wobble is the first lane's.
    */
    struct alignas (32) PitchLanes
    {
        float f0[VoiceBank::maxVoices], sampleRate[VoiceBank::maxVoices], driftCents[VoiceBank::maxVoices];
        float wobbleDepth[VoiceBank::maxVoices], vibratoDepth[VoiceBank::maxVoices];
        float ratioB[VoiceBank::maxVoices], ratioInterval[VoiceBank::maxVoices];
        float sharesWobble[VoiceBank::maxVoices]; // 1 or 0
    };

    /** What turns every lane's phases into the ladder's input
        (GrooveVoice::SourceLane): waveforms by their codes, widths, levels and
        the saturation.
    */
    struct alignas (32) SourceLanes
    {
        float waveA[VoiceBank::maxVoices], waveB[VoiceBank::maxVoices], waveSub[VoiceBank::maxVoices];
        float widthA[VoiceBank::maxVoices], widthB[VoiceBank::maxVoices];
        float levelA[VoiceBank::maxVoices], levelB[VoiceBank::maxVoices], levelSub[VoiceBank::maxVoices], levelInterval[VoiceBank::maxVoices];
        float saturatorK[VoiceBank::maxVoices], saturatorGain[VoiceBank::maxVoices];
        float hasLayers[VoiceBank::maxVoices]; // 1 or 0
    };

    /** Every lane's layers (GrooveVoice::LayerLane), slot by slot: waveforms
        by their codes, the constants and the phase and level each carries. A
        slot a voice leaves empty is silent: no waveform and no level.
    */
    struct alignas (32) LayerLanes
    {
        static constexpr int numSlots = GrooveVoice::maxLayers;

        float wave[numSlots][VoiceBank::maxVoices], width[numSlots][VoiceBank::maxVoices];
        float driftShare[numSlots][VoiceBank::maxVoices], ratio[numSlots][VoiceBank::maxVoices];
        float level[numSlots][VoiceBank::maxVoices], decay[numSlots][VoiceBank::maxVoices];
        float ringOffset[numSlots][VoiceBank::maxVoices], ringScale[numSlots][VoiceBank::maxVoices];
        float gritty[numSlots][VoiceBank::maxVoices]; // 1 or 0
        float grit[numSlots][VoiceBank::maxVoices], gritSteps[numSlots][VoiceBank::maxVoices], gritDrive[numSlots][VoiceBank::maxVoices];
        float phase[numSlots][VoiceBank::maxVoices], amp[numSlots][VoiceBank::maxVoices];
        int slotsInUse = 0; // the most layers any lane has

        void clear (int slot, int lane) noexcept
        {
            set (slot, lane, { -1, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, false, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f });
        }

        void set (int slot, int lane, const GrooveVoice::LayerLane& l) noexcept
        {
            const auto s = (size_t) slot;
            wave[s][lane] = (float) l.wave;
            width[s][lane] = waves::widthFor ((Waveform) l.wave, l.pulseWidth);
            driftShare[s][lane] = l.driftShare;
            ratio[s][lane] = l.ratio;
            level[s][lane] = l.level;
            decay[s][lane] = l.decay;
            ringOffset[s][lane] = l.ringOffset;
            ringScale[s][lane] = l.ringScale;
            gritty[s][lane] = l.gritty ? 1.0f : 0.0f;
            grit[s][lane] = l.grit;
            gritSteps[s][lane] = l.gritSteps;
            gritDrive[s][lane] = l.gritDrive;
            phase[s][lane] = l.phase;
            amp[s][lane] = l.amp;
        }
    };

    /** The ladder and coupling high-pass state of every lane, one array per stage. */
    struct alignas (32) LadderLanes
    {
        float s0[VoiceBank::maxVoices], s1[VoiceBank::maxVoices], s2[VoiceBank::maxVoices], s3[VoiceBank::maxVoices];
        float z[VoiceBank::maxVoices]; // the feedback tap, (1 + resonance) * s3, see GrooveVoice
        float dirt[VoiceBank::maxVoices], feedbackInput[VoiceBank::maxVoices], feedbackScale[VoiceBank::maxVoices];
        float blockerInput[VoiceBank::maxVoices], blockerOutput[VoiceBank::maxVoices], blockerPole[VoiceBank::maxVoices];
    };

    template <typename V>
    forcedinline V load (const float* p) noexcept
    {
        V v;
        std::memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V>
    forcedinline void store (float* p, V v) noexcept
    {
        std::memcpy (p, &v, sizeof (V));
    }

    template <typename V>
    forcedinline V broadcast (float x) noexcept
    {
        return V {} + x;
    }

    /** Envelope::getNextSample() for a register of lanes, stage by stage as
        masks; the stages are Envelope::State's numbers.
    */
    template <typename V>
    struct EnvelopeGroup
    {
        V stage, level, attackRate, decayRate, releaseRate, sustain;

        static constexpr float idle = (float) Envelope::State::idle, attack = (float) Envelope::State::attack,
                               decay = (float) Envelope::State::decay, sustaining = (float) Envelope::State::sustain,
                               release = (float) Envelope::State::release;

        void load (const EnvelopeArrays& e, int first) noexcept
        {
            stage = gloomwick::dsp::load<V> (e.stage + first);
            level = gloomwick::dsp::load<V> (e.level + first);
            attackRate = gloomwick::dsp::load<V> (e.attackRate + first);
            decayRate = gloomwick::dsp::load<V> (e.decayRate + first);
            releaseRate = gloomwick::dsp::load<V> (e.releaseRate + first);
            sustain = gloomwick::dsp::load<V> (e.sustain + first);
        }

        void store (EnvelopeArrays& e, int first) const noexcept
        {
            gloomwick::dsp::store (e.stage + first, stage);
            gloomwick::dsp::store (e.level + first, level);
        }

        /** True if no lane's value moves: each sustains or is idle. */
        bool isHeld() const noexcept
        {
            const auto held = (stage == sustaining) | (stage == idle);

            for (int lane = 0; lane < (int) (sizeof (V) / sizeof (float)); ++lane)
                if (held[lane] == 0)
                    return false;

            return true;
        }

        forcedinline V step() noexcept
        {
            const auto inAttack = stage == attack;
            const auto inDecay = stage == decay;
            const auto inRelease = stage == release;

            const V up = level + attackRate;
            const V down = level - decayRate;
            const V fall = level - releaseRate;

            const auto topped = inAttack & (up >= 1.0f);
            const auto settled = inDecay & (down <= sustain);
            const auto ended = inRelease & (fall <= 0.0f);

            V next = inAttack ? up : level;
            next = inDecay ? down : next;
            next = inRelease ? fall : next;
            next = stage == sustaining ? sustain : next;
            next = topped ? broadcast<V> (1.0f) : next;
            next = settled ? sustain : next;
            next = ended ? V {} : next;

            const V afterAttack = decayRate > 0.0f ? broadcast<V> (decay) : broadcast<V> (sustaining);
            V nextStage = topped ? afterAttack : stage;
            nextStage = settled ? broadcast<V> (sustaining) : nextStage;
            nextStage = ended ? broadcast<V> (idle) : nextStage;

            level = next;
            stage = nextStage;
            return stage == idle ? V {} : level;
        }
    };

    template <typename V>
    forcedinline V clampSymmetric (V x, float limit) noexcept
    {
        const V hi = x < limit ? x : limit;
        return hi > -limit ? hi : -limit;
    }

    /** The voice's ladder and coupling high-pass step (GrooveVoice's
        LadderStepper) for a register of lanes.
    */
    template <typename V>
    struct LadderGroup
    {
        V s0, s1, s2, s3, z, dirt, feedbackInput, feedbackScale;
        V blockerInput, blockerOutput, blockerPole;

        forcedinline V step (V input, V g, V gain) noexcept
        {
            using Tanh = fast::TanhRational;

            const V a = 1.0f - g;
            const V g2 = g * g;
            const V g3 = g2 * g;
            const V g4 = g2 * g2;

            const V xd = dirt * s0;
            const V yd = xd * xd;
            const V yd2 = yd * yd;
            const V dirtTerm = (xd * voicing.filter.dirtAmount) * Tanh::numerator (yd, yd2) / Tanh::denominator (yd, yd2);

            const V c0 = a * s0 - g * dirtTerm;
            const V c1 = a * s1 + g * c0;
            const V c2 = a * s2 + g * c1;
            const V c3 = a * s3 + g * c2;

            const V yf = z * z;
            const V yf2 = yf * yf;
            const V e = input + (z * feedbackScale) * Tanh::numerator (yf, yf2) / Tanh::denominator (yf, yf2);

            const V x = clampSymmetric (e, Tanh::limit);
            const V y = x * x;
            const V y2 = y * y;
            const V shaped = Tanh::numerator (y, y2) * (1.0f / Tanh::denominator (y, y2));

            s0 = c0 + (x * g) * shaped;
            s1 = c1 + (x * g2) * shaped;
            s2 = c2 + (x * g3) * shaped;
            s3 = c3 + (x * g4) * shaped;
            z = feedbackInput * c3 + (x * (feedbackInput * g4)) * shaped;

            blockerOutput = (s3 - blockerInput) + blockerPole * blockerOutput;
            blockerInput = s3;

            return clampSymmetric (gain * blockerOutput, voicing.outputLimit);
        }
    };

    /** Steps numGroups registers of lanes' controls through a chunk, writing each
        sample's value before its step.
    */
    template <typename V, size_t numGroups>
    forcedinline void runControls (ControlLanes& state, float* vibrato, float* pitchEnv, float* click, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        V phase[numGroups], increment[numGroups], semitones[numGroups], decay[numGroups], level[numGroups], clickDecay[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            phase[k] = load<V> (state.vibratoPhase + first);
            increment[k] = load<V> (state.vibratoIncrement + first);
            semitones[k] = load<V> (state.pitchEnv + first);
            decay[k] = load<V> (state.pitchEnvDecay + first);
            level[k] = load<V> (state.click + first);
            clickDecay[k] = load<V> (state.clickDecay + first);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                store (vibrato + offset, phase[k]);
                phase[k] = nextVibratoPhase (phase[k], increment[k]);
                store (pitchEnv + offset, semitones[k]);
                semitones[k] = nextPitchEnvelope (semitones[k], decay[k]);
                store (click + offset, level[k]);
                level[k] = level[k] * clickDecay[k];
            }
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            store (state.vibratoPhase + first, phase[k]);
            store (state.pitchEnv + first, semitones[k]);
            store (state.click + first, level[k]);
        }
    }

    template <typename V>
    forcedinline V wrapAfterAdvance (V phase, V increment) noexcept
    {
        const V next = phase + increment;
        return next >= 1.0f ? next - 1.0f : next;
    }

    /** Steps the main oscillators of numGroups registers of lanes through a
        chunk, as advanceMainPhases() does for one voice: writes each sample's
        phase on entry and advances it; with hard sync, B restarts from 0 in every
        sample in which A wraps.
    */
    template <typename V, size_t numGroups>
    forcedinline void runPhases (PhaseLanes& state, const float* incrementA, const float* incrementB, const float* incrementSub, const float* incrementInterval, float* phaseA, float* phaseB, float* phaseSub, float* phaseInterval, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;

        using Mask = decltype (V {} > V {});
        V a[numGroups], b[numGroups], sub[numGroups], interval[numGroups], previousA[numGroups];
        Mask hardSync[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            a[k] = load<V> (state.a + first);
            b[k] = load<V> (state.b + first);
            sub[k] = load<V> (state.sub + first);
            interval[k] = load<V> (state.interval + first);
            previousA[k] = load<V> (state.previousA + first);
            hardSync[k] = load<V> (state.hardSync + first) > 0.0f;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                previousA[k] = a[k];
                store (phaseA + offset, a[k]);
                a[k] = wrapAfterAdvance (a[k], load<V> (incrementA + offset));

                b[k] = (hardSync[k] & (previousA[k] > a[k])) ? V {} : b[k];
                store (phaseB + offset, b[k]);
                b[k] = wrapAfterAdvance (b[k], load<V> (incrementB + offset));

                store (phaseSub + offset, sub[k]);
                sub[k] = wrapAfterAdvance (sub[k], load<V> (incrementSub + offset));

                store (phaseInterval + offset, interval[k]);
                interval[k] = wrapAfterAdvance (interval[k], load<V> (incrementInterval + offset));
            }
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            store (state.a + first, a[k]);
            store (state.b + first, b[k]);
            store (state.sub + first, sub[k]);
            store (state.interval + first, interval[k]);
            store (state.previousA + first, previousA[k]);
        }
    }

    /** Runs numGroups registers of lanes through a chunk and sums their outputs,
        leaving out the lanes at numLanes and above.
    */
    template <typename V, size_t numGroups>
    forcedinline void runLadders (LadderLanes& state, const float* filterInput, const float* coefficient, const float* gain, int numLanes, float* mix, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;

        LadderGroup<V> groups[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            groups[k] = { load<V> (state.s0 + first), load<V> (state.s1 + first), load<V> (state.s2 + first), load<V> (state.s3 + first), load<V> (state.z + first), load<V> (state.dirt + first), load<V> (state.feedbackInput + first), load<V> (state.feedbackScale + first), load<V> (state.blockerInput + first), load<V> (state.blockerOutput + first), load<V> (state.blockerPole + first) };
        }

        // Lanes beyond the playing voices are left out of the sum.
        V inUse[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
            for (int lane = 0; lane < width; ++lane)
                inUse[k][lane] = (int) k * width + lane < numLanes ? 1.0f : 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            V sum {};

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                sum += inUse[k] * groups[k].step (load<V> (filterInput + offset), load<V> (coefficient + offset), load<V> (gain + offset));
            }

            auto total = 0.0f;

            for (int lane = 0; lane < width; ++lane)
                total += sum[lane];

            mix[i] = total;
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            store (state.s0 + first, groups[k].s0);
            store (state.s1 + first, groups[k].s1);
            store (state.s2 + first, groups[k].s2);
            store (state.s3 + first, groups[k].s3);
            store (state.z + first, groups[k].z);
            store (state.blockerInput + first, groups[k].blockerInput);
            store (state.blockerOutput + first, groups[k].blockerOutput);
        }
    }

    /** The ladder's coefficient from the filter envelope's value, as the voice
        works it out on its own.
    */
    template <typename V>
    forcedinline V coefficientOf (V filterEnv, V base, V octaves, V limit, V toExponent) noexcept
    {
        const V cutoff = base * fast::exp2Lanes<V, BitsOf<V>> (filterEnv * octaves);
        const V atLeast = cutoff < voicing.filter.minCutoffHz ? broadcast<V> (voicing.filter.minCutoffHz) : cutoff;
        const V limited = limit < atLeast ? limit : atLeast;
        return 1.0f - fast::exp2Lanes<V, BitsOf<V>> (limited * toExponent);
    }

    /** Steps both envelopes of numGroups registers of lanes through a chunk and
        writes each sample's output gain (amplitude envelope, velocity and
        gate) and ladder coefficient (from the filter envelope), as the voice
        does on its own. A lane takes the shared gate or its own.
    */
    template <typename V, size_t numGroups>
    forcedinline void runEnvelopes (EnvelopeLanes& state, const float* sharedGate, const float* ownGate, float* gain, float* coefficient, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});

        EnvelopeGroup<V> amp[numGroups], filter[numGroups];
        V velocityGain[numGroups], cutoffBase[numGroups], cutoffEnvOctaves[numGroups], cutoffLimit[numGroups], cutoffToExponent[numGroups];
        Mask sharesGate[numGroups];
        bool filterHeld = true;

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            amp[k].load (state.amp, first);
            filter[k].load (state.filter, first);
            velocityGain[k] = load<V> (state.velocityGain + first);
            cutoffBase[k] = load<V> (state.cutoffBase + first);
            cutoffEnvOctaves[k] = load<V> (state.cutoffEnvOctaves + first);
            cutoffLimit[k] = load<V> (state.cutoffLimit + first);
            cutoffToExponent[k] = load<V> (state.cutoffToExponent + first);
            sharesGate[k] = load<V> (state.sharesGate + first) > 0.0f;
            filterHeld = filterHeld && filter[k].isHeld();
        }

        V heldCoefficient[numGroups] {};

        for (int i = 0; i < numSamples; ++i)
        {
            const V shared = broadcast<V> (sharedGate[i]);

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                const V gate = sharesGate[k] ? shared : load<V> (ownGate + offset);
                store (gain + offset, amp[k].step() * velocityGain[k] * gate);

                const V filterEnv = filter[k].step();

                // While every filter envelope holds, the chunk shares one coefficient per lane.
                if (! filterHeld)
                    store (coefficient + offset, coefficientOf (filterEnv, cutoffBase[k], cutoffEnvOctaves[k], cutoffLimit[k], cutoffToExponent[k]));
                else if (i == 0)
                    heldCoefficient[k] = coefficientOf (filterEnv, cutoffBase[k], cutoffEnvOctaves[k], cutoffLimit[k], cutoffToExponent[k]);
            }
        }

        if (filterHeld)
            for (int i = 0; i < numSamples; ++i)
                for (size_t k = 0; k < numGroups; ++k)
                    store (coefficient + i * stride + (int) k * width, heldCoefficient[k]);

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            amp[k].store (state.amp, first);
            filter[k].store (state.filter, first);
        }
    }

    /** A frequency's phase increment, limited to 0..0.49 of a cycle per sample
        (a true division, as the voice does on its own).
    */
    template <typename V>
    forcedinline V toIncrement (V hz, V sampleRate) noexcept
    {
        const V perSample = hz / sampleRate;
        const V atLeast = perSample < 0.0f ? V {} : perSample;
        return voicing.pitch.maxIncrement < atLeast ? broadcast<V> (voicing.pitch.maxIncrement) : atLeast;
    }

    /** Works out numGroups registers of lanes' pitch through a chunk, as the
        voice does on its own: wobble, drift and vibrato in cents, the pitch
        envelope, and from them the frequency and the main oscillators'
        increments. The layers' share of the wobble and the frequency go to
        the layers.
    */
    template <typename V, size_t numGroups>
    forcedinline void runPitch (const PitchLanes& state, const float* sharedWobbleArgument, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});

        V f0[numGroups], sampleRate[numGroups], driftCents[numGroups], wobbleDepth[numGroups], vibratoDepth[numGroups], ratioB[numGroups], ratioInterval[numGroups];
        Mask sharesWobble[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            f0[k] = load<V> (state.f0 + first);
            sampleRate[k] = load<V> (state.sampleRate + first);
            driftCents[k] = load<V> (state.driftCents + first);
            wobbleDepth[k] = load<V> (state.wobbleDepth + first);
            vibratoDepth[k] = load<V> (state.vibratoDepth + first);
            ratioB[k] = load<V> (state.ratioB + first);
            ratioInterval[k] = load<V> (state.ratioInterval + first);
            sharesWobble[k] = load<V> (state.sharesWobble + first) > 0.0f;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const V shared = broadcast<V> (sharedWobbleArgument[i]);

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                const V argument = sharesWobble[k] ? shared : load<V> (c.ownWobbleArgument + offset);
                const V wobble = fast::sinLanes (argument) * wobbleDepth[k];
                // The layers' share, rounded on its own before they add it to
                // their drift, as the voice always rounded it.
                store (c.layerWobble + offset, voicing.wobble.layerShare * wobble);

                const V vibrato = fast::sinLanes (load<V> (c.vibrato + offset)) * vibratoDepth[k] * 100.0f;
                const V cents = (wobble + driftCents[k]) + vibrato;
                const V pitchEnvFactor = f0[k] * fast::exp2Lanes<V, BitsOf<V>> (load<V> (c.pitchEnv + offset) / 12.0f);
                const V f = pitchEnvFactor * fast::exp2Lanes<V, BitsOf<V>> (cents / 1200.0f);
                store (c.frequency + offset, f);

                const V incrementA = toIncrement (f, sampleRate[k]);
                store (c.incrementA + offset, incrementA);
                store (c.incrementB + offset, toIncrement (f * ratioB[k], sampleRate[k]));
                store (c.incrementSub + offset, incrementA / 2.0f);
                store (c.incrementInterval + offset, toIncrement (f * ratioInterval[k], sampleRate[k]));
            }
        }
    }

    /** The waveforms a register of lanes plays on one oscillator: one for all
        of them (the usual case, chosen once per chunk) or a mix of codes.
    */
    template <typename V>
    struct WaveChoice
    {
        V code;
        int single = -1; // the one Waveform of every lane, or -1
        unsigned present = 0; // the codes 0..4 some lane has, one bit each

        void load (const float* codes, int first) noexcept
        {
            constexpr int width = (int) (sizeof (V) / sizeof (float));
            code = gloomwick::dsp::load<V> (codes + first);
            present = 0;

            for (int lane = 0; lane < width; ++lane)
                if (code[lane] >= 0.0f && code[lane] <= 4.0f)
                    present |= 1u << (int) code[lane];

            single = (int) code[0];

            for (int lane = 1; lane < width; ++lane)
                if (! juce::exactlyEqual (code[lane], code[0]))
                    single = -1;

            if (code[0] < 0.0f || code[0] > 4.0f)
                single = single >= 0 ? 5 : -1; // silent for every lane
        }

        forcedinline V operator() (V phase, V increment, V pulseWidth) const noexcept
        {
            if (single >= 0)
                return waves::shape ((Waveform) single, phase, increment, pulseWidth);

            V out {};

            for (int w = 0; w <= 4; ++w)
                if ((present & (1u << w)) != 0)
                    out = code == (float) w ? waves::shape ((Waveform) w, phase, increment, pulseWidth) : out;

            return out;
        }
    };

    /** The main oscillators' waveforms of numGroups registers of lanes through a
        chunk and their mix, summed in the voice's order; oscillator A's
        waveform is kept for the layers' ring modulation.
    */
    template <typename V, size_t numGroups>
    forcedinline void runWaves (const SourceLanes& state, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;

        WaveChoice<V> waveA[numGroups], waveB[numGroups], waveSub[numGroups];
        V widthA[numGroups], widthB[numGroups], levelA[numGroups], levelB[numGroups], levelSub[numGroups], levelInterval[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            waveA[k].load (state.waveA, first);
            waveB[k].load (state.waveB, first);
            waveSub[k].load (state.waveSub, first);
            widthA[k] = load<V> (state.widthA + first);
            widthB[k] = load<V> (state.widthB + first);
            levelA[k] = load<V> (state.levelA + first);
            levelB[k] = load<V> (state.levelB + first);
            levelSub[k] = load<V> (state.levelSub + first);
            levelInterval[k] = load<V> (state.levelInterval + first);
        }

        const V half = broadcast<V> (0.5f);

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                const V a = waveA[k](load<V> (c.phaseA + offset), load<V> (c.incrementA + offset), widthA[k]);
                const V b = waveB[k](load<V> (c.phaseB + offset), load<V> (c.incrementB + offset), widthB[k]);
                const V sub = waveSub[k](load<V> (c.phaseSub + offset), load<V> (c.incrementSub + offset), half);
                const V interval = waves::triangle (load<V> (c.phaseInterval + offset));
                store (c.waveA + offset, a);
                store (c.mainMix + offset, b * levelB[k] + a * levelA[k] + sub * levelSub[k] + interval * levelInterval[k]);
            }
        }
    }

    /** The ladder's input of numGroups registers of lanes through a chunk: the
        main mix, the layers, noise and click, through the input saturation
        (already scaled by the ladder's input drive).
    */
    template <typename V, size_t numGroups>
    forcedinline void runSaturation (const SourceLanes& state, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});
        using Tanh = fast::TanhRational;

        V saturatorK[numGroups], saturatorGain[numGroups];
        Mask hasLayers[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto first = (int) k * width;
            saturatorK[k] = load<V> (state.saturatorK + first);
            saturatorGain[k] = load<V> (state.saturatorGain + first);
            hasLayers[k] = load<V> (state.hasLayers + first) > 0.0f;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto offset = i * stride + (int) k * width;
                const V main = load<V> (c.mainMix + offset);
                const V sources = hasLayers[k] ? main + load<V> (c.layerSum + offset) : main;
                const V mix = sources + load<V> (c.noise + offset) + load<V> (c.click + offset);

                const V x = clampSymmetric (saturatorK[k] * mix, Tanh::limit);
                const V y = x * x;
                const V y2 = y * y;
                store (c.filterInput + offset, (x * saturatorGain[k]) * Tanh::numerator (y, y2) / Tanh::denominator (y, y2));
            }
        }
    }

    /** The vector of 32-bit integers as wide as V. */
    template <typename V>
    using IntsOf = std::conditional_t<sizeof (V) == 32, std::int32_t __attribute__ ((vector_size (32))), std::int32_t __attribute__ ((vector_size (16)))>;

    /** fast::tanh() for a register of lanes. */
    template <typename V>
    forcedinline V tanhLanes (V x) noexcept
    {
        using Tanh = fast::TanhRational;
        x = clampSymmetric (x, Tanh::limit);
        const V y = x * x;
        const V y2 = y * y;
        return x * Tanh::numerator (y, y2) / Tanh::denominator (y, y2);
    }

    /** The layers of numGroups registers of lanes through a chunk, slot by
        slot, summed into the layers' column, as the voice did on its own: each
        layer's increment from the frequency and its share of the drift and the
        wobble, its phase and decaying level, its waveform, ring modulation by
        oscillator A and grit.
    */
    template <typename V, size_t numGroups>
    forcedinline void runLayers (LayerLanes& state, const float* sampleRates, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        constexpr int stride = VoiceBank::maxVoices;
        using Mask = decltype (V {} > V {});
        using Ints = IntsOf<V>;

        V sampleRate[numGroups];

        for (size_t k = 0; k < numGroups; ++k)
            sampleRate[k] = load<V> (sampleRates + (int) k * width);

        for (int slot = 0; slot < state.slotsInUse; ++slot)
        {
            const auto s = (size_t) slot;
            WaveChoice<V> wave[numGroups];
            V shapeWidth[numGroups], driftShare[numGroups], ratio[numGroups], level[numGroups], decay[numGroups];
            V ringOffset[numGroups], ringScale[numGroups], grit[numGroups], gritSteps[numGroups], gritDrive[numGroups];
            V phase[numGroups], amp[numGroups];
            Mask gritty[numGroups];
            bool anyGritty = false;

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto first = (int) k * width;
                wave[k].load (state.wave[s], first);
                shapeWidth[k] = load<V> (state.width[s] + first);
                driftShare[k] = load<V> (state.driftShare[s] + first);
                ratio[k] = load<V> (state.ratio[s] + first);
                level[k] = load<V> (state.level[s] + first);
                decay[k] = load<V> (state.decay[s] + first);
                ringOffset[k] = load<V> (state.ringOffset[s] + first);
                ringScale[k] = load<V> (state.ringScale[s] + first);
                grit[k] = load<V> (state.grit[s] + first);
                gritSteps[k] = load<V> (state.gritSteps[s] + first);
                gritDrive[k] = load<V> (state.gritDrive[s] + first);
                phase[k] = load<V> (state.phase[s] + first);
                amp[k] = load<V> (state.amp[s] + first);
                gritty[k] = load<V> (state.gritty[s] + first) > 0.0f;

                for (int lane = 0; lane < width; ++lane)
                    anyGritty = anyGritty || gritty[k][lane] != 0;
            }

            for (int i = 0; i < numSamples; ++i)
            {
                for (size_t k = 0; k < numGroups; ++k)
                {
                    const auto offset = i * stride + (int) k * width;
                    const V layerWobble = load<V> (c.layerWobble + offset);
                    const V increment = toIncrement (load<V> (c.frequency + offset) * fast::exp2Lanes<V, BitsOf<V>> ((driftShare[k] + layerWobble) / 1200.0f) * ratio[k], sampleRate[k]);
                    const V now = phase[k];
                    phase[k] = wrapAfterAdvance (phase[k], increment);
                    amp[k] = amp[k] * decay[k];

                    V out = wave[k](now, increment, shapeWidth[k]);
                    out = out * (ringOffset[k] + ringScale[k] * load<V> (c.waveA + offset));

                    if (anyGritty)
                    {
                        // Rounds half away from zero, as the voice did: truncating
                        // twice the rest gives -1, 0 or 1.
                        const V scaled = gritSteps[k] * out;
                        const V truncated = __builtin_convertvector(__builtin_convertvector(scaled, Ints), V);
                        const V rounded = truncated + __builtin_convertvector(__builtin_convertvector(2.0f * (scaled - truncated), Ints), V);
                        const V crushed = tanhLanes (rounded / gritSteps[k] * gritDrive[k]);
                        out = gritty[k] ? out + grit[k] * (crushed - out) : out;
                    }

                    const V term = out * level[k] * amp[k];
                    store (c.layerSum + offset, slot == 0 ? term : load<V> (c.layerSum + offset) + term);
                }
            }

            for (size_t k = 0; k < numGroups; ++k)
            {
                const auto first = (int) k * width;
                store (state.phase[s] + first, phase[k]);
                store (state.amp[s] + first, amp[k]);
            }
        }
    }

    // The number of registers the lanes fill is a compile-time constant in each
    // kernel, so that their state stays in registers. (A lambda would not do:
    // it would be compiled for the baseline even inside an AVX2 function.)
    template <typename V>
    forcedinline void stepPhases (PhaseLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));
        auto* const p = &c;

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runPhases<V, 1> (state, p->incrementA, p->incrementB, p->incrementSub, p->incrementInterval, p->phaseA, p->phaseB, p->phaseSub, p->phaseInterval, numSamples);
                break;
            case 2:
                runPhases<V, 2> (state, p->incrementA, p->incrementB, p->incrementSub, p->incrementInterval, p->phaseA, p->phaseB, p->phaseSub, p->phaseInterval, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runPhases<V, 3> (state, p->incrementA, p->incrementB, p->incrementSub, p->incrementInterval, p->phaseA, p->phaseB, p->phaseSub, p->phaseInterval, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runPhases<V, 4> (state, p->incrementA, p->incrementB, p->incrementSub, p->incrementInterval, p->phaseA, p->phaseB, p->phaseSub, p->phaseInterval, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V>
    forcedinline void stepControls (ControlLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runControls<V, 1> (state, c.vibrato, c.pitchEnv, c.clickLevel, numSamples);
                break;
            case 2:
                runControls<V, 2> (state, c.vibrato, c.pitchEnv, c.clickLevel, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runControls<V, 3> (state, c.vibrato, c.pitchEnv, c.clickLevel, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runControls<V, 4> (state, c.vibrato, c.pitchEnv, c.clickLevel, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V>
    forcedinline void stepLadders (LadderLanes& state, int numLanes, const VoiceBankColumns& c, float* mix, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runLadders<V, 1> (state, c.filterInput, c.coefficient, c.gain, numLanes, mix, numSamples);
                break;
            case 2:
                runLadders<V, 2> (state, c.filterInput, c.coefficient, c.gain, numLanes, mix, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runLadders<V, 3> (state, c.filterInput, c.coefficient, c.gain, numLanes, mix, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runLadders<V, 4> (state, c.filterInput, c.coefficient, c.gain, numLanes, mix, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V>
    forcedinline void stepLayers (LayerLanes& state, int numLanes, const float* sampleRates, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runLayers<V, 1> (state, sampleRates, c, numSamples);
                break;
            case 2:
                runLayers<V, 2> (state, sampleRates, c, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runLayers<V, 3> (state, sampleRates, c, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runLayers<V, 4> (state, sampleRates, c, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V>
    forcedinline void stepEnvelopes (EnvelopeLanes& state, int numLanes, const float* sharedGate, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runEnvelopes<V, 1> (state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
                break;
            case 2:
                runEnvelopes<V, 2> (state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runEnvelopes<V, 3> (state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runEnvelopes<V, 4> (state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V>
    forcedinline void stepPitch (const PitchLanes& state, int numLanes, const float* sharedWobbleArgument, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                runPitch<V, 1> (state, sharedWobbleArgument, c, numSamples);
                break;
            case 2:
                runPitch<V, 2> (state, sharedWobbleArgument, c, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    runPitch<V, 3> (state, sharedWobbleArgument, c, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    runPitch<V, 4> (state, sharedWobbleArgument, c, numSamples);
                break;
            default:
                break;
        }
    }

    template <typename V, bool saturation>
    forcedinline void stepSources (const SourceLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (V) / sizeof (float));

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                saturation ? runSaturation<V, 1> (state, c, numSamples) : runWaves<V, 1> (state, c, numSamples);
                break;
            case 2:
                saturation ? runSaturation<V, 2> (state, c, numSamples) : runWaves<V, 2> (state, c, numSamples);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceBank::maxVoices)
                    saturation ? runSaturation<V, 3> (state, c, numSamples) : runWaves<V, 3> (state, c, numSamples);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceBank::maxVoices)
                    saturation ? runSaturation<V, 4> (state, c, numSamples) : runWaves<V, 4> (state, c, numSamples);
                break;
            default:
                break;
        }
    }

    void stepBaselineLayers (LayerLanes& state, int numLanes, const float* sampleRates, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepLayers<Float4> (state, numLanes, sampleRates, c, numSamples);
    }

    void stepBaselineWaves (const SourceLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepSources<Float4, false> (state, numLanes, c, numSamples);
    }

    void stepBaselineSaturation (const SourceLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepSources<Float4, true> (state, numLanes, c, numSamples);
    }

    void stepBaselinePitch (const PitchLanes& state, int numLanes, const float* sharedWobbleArgument, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepPitch<Float4> (state, numLanes, sharedWobbleArgument, c, numSamples);
    }

    void stepBaselineEnvelopes (EnvelopeLanes& state, int numLanes, const float* sharedGate, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepEnvelopes<Float4> (state, numLanes, sharedGate, c, numSamples);
    }

    void stepBaselineControls (ControlLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepControls<Float4> (state, numLanes, c, numSamples);
    }

    void stepBaselinePhases (PhaseLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepPhases<Float4> (state, numLanes, c, numSamples);
    }

    void stepBaselineLadders (LadderLanes& state, int numLanes, const VoiceBankColumns& c, float* mix, int numSamples) noexcept
    {
        stepLadders<Float4> (state, numLanes, c, mix, numSamples);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_WIDE_TARGET void stepWideLayers (LayerLanes& state, int numLanes, const float* sampleRates, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepLayers<Float8> (state, numLanes, sampleRates, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideWaves (const SourceLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepSources<Float8, false> (state, numLanes, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideSaturation (const SourceLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepSources<Float8, true> (state, numLanes, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWidePitch (const PitchLanes& state, int numLanes, const float* sharedWobbleArgument, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepPitch<Float8> (state, numLanes, sharedWobbleArgument, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideEnvelopes (EnvelopeLanes& state, int numLanes, const float* sharedGate, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepEnvelopes<Float8> (state, numLanes, sharedGate, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideControls (ControlLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepControls<Float8> (state, numLanes, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWidePhases (PhaseLanes& state, int numLanes, VoiceBankColumns& c, int numSamples) noexcept
    {
        stepPhases<Float8> (state, numLanes, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void stepWideLadders (LadderLanes& state, int numLanes, const VoiceBankColumns& c, float* mix, int numSamples) noexcept
    {
        stepLadders<Float8> (state, numLanes, c, mix, numSamples);
    }
#endif
} // namespace

//==============================================================================
// The lane width follows the switch every kernel follows (VectorTargets.h).
bool VoiceBank::hasWideLanes() noexcept
{
    return kernels::avx2Available();
}

void VoiceBank::setWideLanesAllowedForTesting (bool allowed) noexcept
{
    kernels::restrictToSse2 (! allowed);
}

bool VoiceBank::usesWideLanes() noexcept
{
    return kernels::active() == kernels::InstructionSet::avx2;
}

void VoiceBank::render (GrooveVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    int numLanes = 0;

    for (int v = 0; v < std::min (numVoices, maxVoices); ++v)
        if (auto* voice = voices[v]; voice != nullptr && voice->getCurrentlyPlayingNote() >= 0)
            playing[(size_t) numLanes++] = voice;

    if (numLanes == 0 || numSamples <= 0)
        return;

    ControlLanes controls {};
    PhaseLanes phases {};
    LadderLanes ladders {};
    EnvelopeLanes envelopes {};
    PitchLanes pitches {};
    SourceLanes sources {};
    LayerLanes layers {};

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* voice = playing[(size_t) lane];
        beatOrigins[(size_t) lane] = voice->beginBankBlock();

        const auto laneControls = voice->getLaneControls();
        controls.vibratoPhase[lane] = laneControls.vibratoPhase;
        controls.vibratoIncrement[lane] = laneControls.vibratoIncrement;
        controls.pitchEnv[lane] = laneControls.pitchEnv;
        controls.pitchEnvDecay[lane] = laneControls.pitchEnvDecay;
        controls.click[lane] = laneControls.click;
        controls.clickDecay[lane] = laneControls.clickDecay;

        const auto main = voice->getMainPhases();
        phases.a[lane] = main.a;
        phases.b[lane] = main.b;
        phases.sub[lane] = main.sub;
        phases.interval[lane] = main.interval;
        phases.previousA[lane] = main.previousA;
        phases.hardSync[lane] = voice->hasHardSync() ? 1.0f : 0.0f;

        const auto envelope = voice->getEnvelopeLanes();
        envelopes.amp.set (lane, envelope.amp);
        envelopes.filter.set (lane, envelope.filter);
        envelopes.velocityGain[lane] = envelope.velocityGain;
        envelopes.cutoffBase[lane] = envelope.cutoffBase;
        envelopes.cutoffEnvOctaves[lane] = envelope.cutoffEnvOctaves;
        envelopes.cutoffLimit[lane] = envelope.cutoffLimit;
        envelopes.cutoffToExponent[lane] = envelope.cutoffToExponent;

        const auto pitch = voice->getPitchLane();
        pitches.f0[lane] = pitch.f0;
        pitches.sampleRate[lane] = pitch.sampleRate;
        pitches.driftCents[lane] = pitch.driftCents;
        pitches.wobbleDepth[lane] = pitch.wobbleDepth;
        pitches.vibratoDepth[lane] = pitch.vibratoDepth;
        pitches.ratioB[lane] = pitch.ratioB;
        pitches.ratioInterval[lane] = pitch.ratioInterval;

        const auto source = voice->getSourceLane();
        sources.waveA[lane] = (float) source.waveA;
        sources.waveB[lane] = (float) source.waveB;
        sources.waveSub[lane] = (float) source.waveSub;
        sources.widthA[lane] = waves::widthFor (source.waveA, source.pulseWidthA);
        sources.widthB[lane] = waves::widthFor (source.waveB, source.pulseWidthB);
        sources.levelA[lane] = source.levelA;
        sources.levelB[lane] = source.levelB;
        sources.levelSub[lane] = source.levelSub;
        sources.levelInterval[lane] = source.levelInterval;
        sources.saturatorK[lane] = source.saturatorK;
        sources.saturatorGain[lane] = source.saturatorGain;
        sources.hasLayers[lane] = source.hasLayers ? 1.0f : 0.0f;

        const auto numLayers = voice->getNumLayers();
        layers.slotsInUse = std::max (layers.slotsInUse, numLayers);

        for (int slot = 0; slot < LayerLanes::numSlots; ++slot)
            if (slot < numLayers)
                layers.set (slot, lane, voice->getLayerLane (slot));
            else
                layers.clear (slot, lane);

        const auto ladder = voice->getLadderLane();
        ladders.s0[lane] = ladder.state.s0;
        ladders.s1[lane] = ladder.state.s1;
        ladders.s2[lane] = ladder.state.s2;
        ladders.s3[lane] = ladder.state.s3;
        ladders.z[lane] = ladder.feedback;
        ladders.dirt[lane] = ladder.dirt;
        ladders.feedbackInput[lane] = ladder.feedbackInput;
        ladders.feedbackScale[lane] = ladder.feedbackScale;
        ladders.blockerInput[lane] = ladder.dcBlocker.input;
        ladders.blockerOutput[lane] = ladder.dcBlocker.output;
        ladders.blockerPole[lane] = ladder.dcBlockerPole;
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        sharesBeat[(size_t) lane] = playing[(size_t) lane]->sharesBeatWith (*playing[0]);
        envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = sharesBeat[(size_t) lane] ? 1.0f : 0.0f;
    }

    // Lanes without a voice stand still and run on silence: their envelopes
    // are idle, so their gain is zero and their coefficient keeps their
    // ladders at rest; their output is left out of the sum.
    const auto wide = usesWideLanes();
    const auto laneWidth = wide ? 8 : 4;
    const auto lanesInUse = (numLanes + laneWidth - 1) / laneWidth * laneWidth;

    // Their pitch is zero, so their increments are zero and their phases stand.
    for (int lane = numLanes; lane < lanesInUse; ++lane)
    {
        envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = 1.0f;
        pitches.sampleRate[lane] = 1.0f;

        for (int slot = 0; slot < LayerLanes::numSlots; ++slot)
            layers.clear (slot, lane);
    }

    // Their noise and click are zero (renderBankSources writes them); their
    // saturation's gain is zero.

    const auto numChannels = output.getNumChannels();
    auto& c = columns;

    for (int first = 0; first < numSamples; first += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - first);

        // The beat-locked gate and wobble depend only on the beat and the
        // settings, which voices normally share: computed once for all of them.
        playing[0]->renderBeatControls (beatOrigins[0], startSample + first, n, sharedGate, sharedWobbleArgument);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideControls (controls, numLanes, c, n);
        else
#endif
            stepBaselineControls (controls, numLanes, c, n);

        // A voice on a beat of its own (rare: settings changed between voices)
        // has its own gate and wobble.
        for (int lane = 0; lane < numLanes; ++lane)
        {
            if (sharesBeat[(size_t) lane])
                continue;

            playing[(size_t) lane]->renderBeatControls (beatOrigins[(size_t) lane], startSample + first, n, ownGate, ownWobbleArgument);

            for (int i = 0; i < n; ++i)
            {
                c.ownGate[i * maxVoices + lane] = ownGate[i];
                c.ownWobbleArgument[i * maxVoices + lane] = ownWobbleArgument[i];
            }
        }

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWidePitch (pitches, numLanes, sharedWobbleArgument, c, n);
        else
#endif
            stepBaselinePitch (pitches, numLanes, sharedWobbleArgument, c, n);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideEnvelopes (envelopes, numLanes, sharedGate, c, n);
        else
#endif
            stepBaselineEnvelopes (envelopes, numLanes, sharedGate, c, n);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWidePhases (phases, numLanes, c, n);
        else
#endif
            stepBaselinePhases (phases, numLanes, c, n);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideWaves (sources, numLanes, c, n);
        else
#endif
            stepBaselineWaves (sources, numLanes, c, n);

        GrooveVoice::renderBankSources (playing.data(), numLanes, n, { c.clickLevel, c.noise, c.click, maxVoices });

        if (layers.slotsInUse > 0)
        {
#if GLOOMWICK_HAS_WIDE_TARGET
            if (wide)
                stepWideLayers (layers, numLanes, pitches.sampleRate, c, n);
            else
#endif
                stepBaselineLayers (layers, numLanes, pitches.sampleRate, c, n);
        }

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideSaturation (sources, numLanes, c, n);
        else
#endif
            stepBaselineSaturation (sources, numLanes, c, n);

#if GLOOMWICK_HAS_WIDE_TARGET
        if (wide)
            stepWideLadders (ladders, numLanes, c, mix, n);
        else
#endif
            stepBaselineLadders (ladders, numLanes, c, mix, n);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::add (output.getWritePointer (ch, startSample + first), mix, n);
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* voice = playing[(size_t) lane];
        voice->setLaneControls (controls.vibratoPhase[lane], controls.pitchEnv[lane], controls.click[lane]);
        voice->setEnvelopeLanes (envelopes.amp.get (lane), envelopes.filter.get (lane));
        voice->setMainPhases ({ phases.a[lane], phases.b[lane], phases.sub[lane], phases.interval[lane], phases.previousA[lane] });
        voice->setLadderState ({ ladders.s0[lane], ladders.s1[lane], ladders.s2[lane], ladders.s3[lane] }, ladders.z[lane], { ladders.blockerInput[lane], ladders.blockerOutput[lane] });

        for (int slot = 0; slot < voice->getNumLayers(); ++slot)
            voice->setLayerState (slot, layers.phase[(size_t) slot][lane], layers.amp[(size_t) slot][lane]);
        voice->endBankBlock();
    }
}

} // namespace gloomwick::dsp
