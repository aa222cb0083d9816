#pragma once

#include "BankColumns.h"
#include "ControlSteps.h"
#include "FastMath.h"
#include "Voicing.h"
#include "WaveShapes.h"

// The controls, pitch, main oscillators and layers of the voice bank, for a
// register of lanes of any width: written once with GCC's vector extensions
// and instantiated for SSE2 and for AVX2 (BankWidth.cpp).

namespace gloomwick::dsp::bank
{

/** A phase increment (a frequency times the inverse of the sample rate),
        limited to 0..0.49 of a cycle per sample.
    */
template <typename V>
forcedinline V limitIncrement (V perSample) noexcept
{
    const V atLeast = perSample < 0.0f ? V {} : perSample;
    return voicing.pitch.maxIncrement < atLeast ? broadcast<V> (voicing.pitch.maxIncrement) : atLeast;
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
        code = lanes::load<V> (codes + first);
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

    /** True if some lane's waveform has steps to correct, which takes the
            inverse of its increment.
        */
    bool needsInverse() const noexcept
    {
        return (present & ((1u << (int) Waveform::saw) | (1u << (int) Waveform::square) | (1u << (int) Waveform::pulse))) != 0;
    }

    /** The waveforms' values, given waves::inverseOf (increment) where needsInverse(). */
    forcedinline V operator() (V phase, V increment, V pulseWidth, V inverse) const noexcept
    {
        if (single >= 0)
            return waves::shape ((Waveform) single, phase, increment, pulseWidth, inverse);

        V out {};

        for (int w = 0; w <= 4; ++w)
            if ((present & (1u << w)) != 0)
                out = code == (float) w ? waves::shape ((Waveform) w, phase, increment, pulseWidth, inverse) : out;

        return out;
    }

    forcedinline V operator() (V phase, V increment, V pulseWidth) const noexcept
    {
        return (*this) (phase, increment, pulseWidth, needsInverse() ? waves::inverseOf (increment) : V {});
    }
};

/** One register of lanes through a chunk, from the voices' controls to
        their oscillators' mix, as the voice does on its own:
        - the controls: vibrato phase, pitch envelope and click level (the
          click level goes to its column for the voices' noise and click);
        - the pitch: wobble, drift and vibrato in cents and the pitch envelope
          give the frequency, and from it the main oscillators' increments;
          with layers, also the layers' common increment (the frequency with
          the layers' share of the wobble, per sample of a cycle), which each
          layer scales by its own ratio and drift;
        - the main oscillators' phases: each sample's phase, then its advance;
          with hard sync, B restarts from 0 in every sample in which A wraps;
        - their waveforms and mix, summed in the voice's order; oscillator A's
          waveform is kept for the layers' ring modulation.

        Left out where they give the same values: the sine of a wobble the
        lanes share (worked out once per sample for all of them), a vibrato of
        no depth, and the pitch envelope once it has settled in every lane.
    */
template <typename V>
forcedinline void runOscillatorGroup (VoiceLanes::Controls& controls, const VoiceLanes::Pitches& pitch, VoiceLanes::Phases& phases, const VoiceLanes::Sources& sources, int first, const float* sharedWobble, bool withLayers, BankColumns& c, int numSamples) noexcept
{
    constexpr int stride = VoiceLanes::size;
    using Mask = decltype (V {} > V {});

    V vibratoPhase = load<V> (controls.vibratoPhase + first);
    const V vibratoIncrement = load<V> (controls.vibratoIncrement + first);
    V semitones = load<V> (controls.pitchEnv + first);
    const V pitchEnvDecay = load<V> (controls.pitchEnvDecay + first);
    V click = load<V> (controls.click + first);
    const V clickDecay = load<V> (controls.clickDecay + first);

    const V f0 = load<V> (pitch.f0 + first);
    const V inverseRate = load<V> (pitch.inverseSampleRate + first);
    const V driftCents = load<V> (pitch.driftCents + first);
    const V wobbleDepth = load<V> (pitch.wobbleDepth + first);
    const V vibratoDepth = load<V> (pitch.vibratoDepth + first);
    const V ratioB = load<V> (pitch.ratioB + first);
    const V ratioInterval = load<V> (pitch.ratioInterval + first);
    const Mask sharesWobble = load<V> (pitch.sharesWobble + first) > 0.0f;
    const bool ownWobble = anyLane (! sharesWobble);
    const bool noVibrato = allLanesEqual (vibratoDepth, 0.0f);
    const bool pitchEnvSettled = ! anyLane ((semitones > 0.001f) | (semitones < -0.001f)); // see nextPitchEnvelope
    const V settledPitchEnvFactor = f0 * fast::exp2Lanes<V, BitsOf<V>> (semitones / 12.0f);

    V a = load<V> (phases.a + first), b = load<V> (phases.b + first), sub = load<V> (phases.sub + first);
    V interval = load<V> (phases.interval + first), previousA = load<V> (phases.previousA + first);
    const Mask hardSync = load<V> (phases.hardSync + first) > 0.0f;

    WaveChoice<V> waveA, waveB, waveSub;
    waveA.load (sources.waveA, first);
    waveB.load (sources.waveB, first);
    waveSub.load (sources.waveSub, first);
    const V widthA = load<V> (sources.widthA + first), widthB = load<V> (sources.widthB + first);
    const V levelA = load<V> (sources.levelA + first), levelB = load<V> (sources.levelB + first);
    const V levelSub = load<V> (sources.levelSub + first), levelInterval = load<V> (sources.levelInterval + first);
    // B's increment is A's where it plays at A's pitch (no detune).
    const bool bFollowsA = allLanesEqual (ratioB, 1.0f);
    const bool inverseOfA = waveA.needsInverse() || waveSub.needsInverse() || (bFollowsA && waveB.needsInverse());
    // Most sounds leave the interval oscillator out; its phase still runs.
    const bool intervalSilent = allLanesEqual (levelInterval, 0.0f);
    const V half = broadcast<V> (0.5f);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto offset = i * stride + first;

        // Each control's value in this sample, then its step.
        const V vibratoNow = vibratoPhase;
        vibratoPhase = nextVibratoPhase (vibratoPhase, vibratoIncrement);
        const V pitchEnv = semitones;
        semitones = nextPitchEnvelope (semitones, pitchEnvDecay);
        store (c.clickLevel + offset, click);
        click = click * clickDecay;

        const V shared = broadcast<V> (sharedWobble[i]);
        const V sine = ownWobble ? (sharesWobble ? shared : fast::sinLanes (load<V> (c.ownWobbleArgument + offset))) : shared;
        const V wobble = sine * wobbleDepth;
        const V vibrato = noVibrato ? V {} : fast::sinLanes (vibratoNow) * vibratoDepth * 100.0f;
        const V cents = (wobble + driftCents) + vibrato;
        const V pitchEnvFactor = pitchEnvSettled ? settledPitchEnvFactor : f0 * fast::exp2Lanes<V, BitsOf<V>> (pitchEnv / 12.0f);
        const V f = pitchEnvFactor * fast::exp2Lanes<V, BitsOf<V>> (cents / 1200.0f);

        const V incrementA = limitIncrement (f * inverseRate);
        const V incrementB = bFollowsA ? incrementA : limitIncrement ((f * ratioB) * inverseRate);
        const V incrementSub = incrementA / 2.0f;
        const V incrementInterval = limitIncrement ((f * ratioInterval) * inverseRate);

        store (c.incrementA + offset, incrementA);
        store (c.incrementB + offset, incrementB);
        store (c.incrementSub + offset, incrementSub);
        store (c.incrementInterval + offset, incrementInterval);

        // The layers' share of the wobble is rounded on its own before it
        // moves their pitch, as the voice always rounded it.
        if (withLayers)
            store (c.layerIncrement + offset, (f * fast::exp2Lanes<V, BitsOf<V>> ((voicing.wobble.layerShare * wobble) / 1200.0f)) * inverseRate);
    }

    // The phases and waveforms in a loop of their own: in one with the
    // pitch, too few samples would be under way at once.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto offset = i * stride + first;
        const V incrementA = load<V> (c.incrementA + offset);
        const V incrementB = load<V> (c.incrementB + offset);
        const V incrementSub = load<V> (c.incrementSub + offset);
        const V incrementInterval = load<V> (c.incrementInterval + offset);

        previousA = a;
        const V phaseA = a;
        a = wrapAfterAdvance (a, incrementA);
        b = (hardSync & (previousA > a)) ? V {} : b;
        const V phaseB = b;
        b = wrapAfterAdvance (b, incrementB);
        const V phaseSub = sub;
        sub = wrapAfterAdvance (sub, incrementSub);
        const V phaseInterval = interval;
        interval = wrapAfterAdvance (interval, incrementInterval);

        // One division serves all three oscillators where B plays at A's
        // pitch: the sub's increment is half of A's, so its inverse is
        // exactly twice A's.
        const V inverseA = inverseOfA ? waves::inverseOf (incrementA) : V {};
        const V inverseB = ! waveB.needsInverse() ? V {} : (bFollowsA ? inverseA : waves::inverseOf (incrementB));
        const V waveOfA = waveA (phaseA, incrementA, widthA, inverseA);
        const V waveOfB = waveB (phaseB, incrementB, widthB, inverseB);
        const V waveOfSub = waveSub (phaseSub, incrementSub, half, inverseA * 2.0f);
        store (c.waveA + offset, waveOfA);
        const V mainMix = waveOfB * levelB + waveOfA * levelA + waveOfSub * levelSub;
        store (c.mainMix + offset, intervalSilent ? mainMix : mainMix + waves::triangle (phaseInterval) * levelInterval);
    }

    store (controls.vibratoPhase + first, vibratoPhase);
    store (controls.pitchEnv + first, semitones);
    store (controls.click + first, click);
    store (phases.a + first, a);
    store (phases.b + first, b);
    store (phases.sub + first, sub);
    store (phases.interval + first, interval);
    store (phases.previousA + first, previousA);
}

template <typename V>
forcedinline void stepOscillators (VoiceLanes::Controls& controls, const VoiceLanes::Pitches& pitch, VoiceLanes::Phases& phases, const VoiceLanes::Sources& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, BankColumns& c, int numSamples) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));

    // The wobble most voices share, once per sample for all of them.
    alignas (32) float sharedWobble[VoiceLanes::chunkSize];

    for (int i = 0; i < numSamples; i += width)
        store (sharedWobble + i, fast::sinLanes (load<V> (sharedWobbleArgument + i)));

    for (int first = 0; first < numLanes; first += width)
        if (((silentGroups >> (first / width)) & 1) == 0)
            runOscillatorGroup<V> (controls, pitch, phases, sources, first, sharedWobble, withLayers, c, numSamples);
}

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

/** The layers of numGroups registers of lanes through a chunk, one layer
        after the other (those in layersInUse, one bit each), summed into the
        layers' column, as the voice did on its own: each layer's increment
        from the frequency and its share of the drift and the wobble, its phase
        and decaying level, its waveform, ring modulation by oscillator A and
        grit. A lane where a layer is silent adds nothing for it.
    */
template <typename V, size_t numGroups>
forcedinline void runLayers (VoiceLanes::Layers& state, unsigned layersInUse, unsigned silentGroups, BankColumns& c, int numSamples) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr int stride = VoiceLanes::size;
    using Mask = decltype (V {} > V {});
    using Ints = IntsOf<V>;

    bool first = true;

    for (int layer = 0; layer < VoiceLanes::maxLayers; ++layer)
    {
        if (((layersInUse >> layer) & 1u) == 0)
            continue;

        const auto s = (size_t) layer;
        const auto firstLayer = first;
        first = false;
        WaveChoice<V> wave[numGroups];
        V shapeWidth[numGroups], driftShare[numGroups], ratio[numGroups], level[numGroups], decay[numGroups];
        V ringOffset[numGroups], ringScale[numGroups], grit[numGroups], gritSteps[numGroups], gritScale[numGroups];
        V phase[numGroups], amp[numGroups], pitchFactor[numGroups];
        Mask gritty[numGroups];
        bool anyGritty = false, anyRing = false;

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto firstLane = (int) k * width;
            wave[k].load (state.wave[s], firstLane);
            shapeWidth[k] = load<V> (state.width[s] + firstLane);
            driftShare[k] = load<V> (state.driftShare[s] + firstLane);
            ratio[k] = load<V> (state.ratio[s] + firstLane);
            level[k] = load<V> (state.level[s] + firstLane);
            decay[k] = load<V> (state.decay[s] + firstLane);
            ringOffset[k] = load<V> (state.ringOffset[s] + firstLane);
            ringScale[k] = load<V> (state.ringScale[s] + firstLane);
            grit[k] = load<V> (state.grit[s] + firstLane);
            gritSteps[k] = load<V> (state.gritSteps[s] + firstLane);
            // The crushed value's drive over the steps, one factor for both.
            gritScale[k] = load<V> (state.gritDrive[s] + firstLane) / gritSteps[k];
            phase[k] = load<V> (state.phase[s] + firstLane);
            amp[k] = load<V> (state.amp[s] + firstLane);
            gritty[k] = load<V> (state.gritty[s] + firstLane) > 0.0f;
            pitchFactor[k] = fast::exp2Lanes<V, BitsOf<V>> (driftShare[k] / 1200.0f) * ratio[k];

            // Through anyLane(), not by subscripting the mask lane by lane:
            // with that loop, GCC 12 at -O3 with the address and
            // undefined-behaviour sanitizers together (the object-size check
            // among them) compiled the select below to take the last
            // register's mask for every register, so that the grit was lost
            // where the registers' masks differ. No check fired; -O2, either
            // sanitizer alone and the release build were right. The reduced
            // case: tools/compiler-cases/gcc12-asan-o3-mask-select.cpp.
            anyGritty = anyGritty || anyLane (gritty[k]);

            // A layer without ring modulation is multiplied by exactly 1.
            anyRing = anyRing || ! allLanesEqual (ringOffset[k], 1.0f) || ! allLanesEqual (ringScale[k], 0.0f);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numGroups; ++k)
            {
                if (((silentGroups >> k) & 1) != 0)
                    continue;

                const auto offset = i * stride + (int) k * width;
                const V increment = limitIncrement (load<V> (c.layerIncrement + offset) * pitchFactor[k]);
                const V now = phase[k];
                phase[k] = wrapAfterAdvance (phase[k], increment);
                amp[k] = amp[k] * decay[k];

                V out = wave[k](now, increment, shapeWidth[k]);
                if (anyRing)
                    out = out * (ringOffset[k] + ringScale[k] * load<V> (c.waveA + offset));

                if (anyGritty)
                {
                    // Rounds half away from zero, as the voice did: truncating
                    // twice the rest gives -1, 0 or 1.
                    const V scaled = gritSteps[k] * out;
                    const V truncated = __builtin_convertvector(__builtin_convertvector(scaled, Ints), V);
                    const V rounded = truncated + __builtin_convertvector(__builtin_convertvector(2.0f * (scaled - truncated), Ints), V);
                    const V crushed = tanhLanes (rounded * gritScale[k]);
                    out = gritty[k] ? out + grit[k] * (crushed - out) : out;
                }

                const V term = out * level[k] * amp[k];
                store (c.layerSum + offset, firstLayer ? term : load<V> (c.layerSum + offset) + term);
            }
        }

        for (size_t k = 0; k < numGroups; ++k)
        {
            const auto firstLane = (int) k * width;
            store (state.phase[s] + firstLane, phase[k]);
            store (state.amp[s] + firstLane, amp[k]);
        }
    }
}
} // namespace gloomwick::dsp::bank
