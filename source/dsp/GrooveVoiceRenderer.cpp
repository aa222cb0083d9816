// The noise kernel passes vectors of eight floats between inline functions;
// they are always inlined into a function compiled for AVX2, so the baseline's
// calling convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "GrooveVoice.h"

#include "ControlSteps.h"
#include "FastMath.h"
#include "NoiseLanes.h"
#include "OscillatorKernels.h"
#include "VectorTargets.h"
#include "Voicing.h"
#include "WaveShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The per-block constants of GrooveVoice and what it renders for the voice
// bank from its own state; the rest of the voice is in GrooveVoice.cpp.

namespace gloomwick::dsp
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2e = 1.4426950408889634f;
    constexpr float maxIncrement = voicing.pitch.maxIncrement;

    /** Phase increment of a frequency, limited to 0..0.49 of a cycle per
        sample. A true division keeps it unbiased: with sample rates that float
        holds exactly it rounds like the division in double precision, where a
        multiplication by a rounded reciprocal would be off by up to one part
        in 10^7, always in the same direction.
    */
    inline float toIncrement (float hz, float sampleRate) noexcept
    {
        return std::min (std::max (hz / sampleRate, 0.0f), maxIncrement);
    }

    /** Per-sample decay factor of an exponential with a time constant in ms,
        never faster than one sample.
    */
    float decayPerSample (float timeConstantMs, double sampleRate)
    {
        return std::exp (-1.0f / (float) std::max (timeConstantMs * 0.001 * sampleRate, 1.0));
    }

} // namespace

//==============================================================================
void GrooveVoice::updateBlockConstants()
{
    if (soundConstantsNeedUpdate)
        updateSoundConstants();

    if (noteConstantsNeedUpdate)
        updateNoteConstants();
}

void GrooveVoice::updateNoteConstants()
{
    const auto& p = settings.patch;
    auto& c = constants;

    // Untuned, the pitch is worked out exactly as it always was, so the sound
    // stays the same to the bit; a tuning gives the key's frequency, and the
    // wheel bends around it.
    if (tuning == nullptr || tuning->isStandard)
        c.f0 = noteToHz ((float) noteNumber + pitchBendSemitones);
    else
        c.f0 = (float) (tuning->hz[(std::size_t) std::clamp (noteNumber, 0, TuningTable::numKeys - 1)]
                        * std::exp2 ((double) pitchBendSemitones / 12.0));

    c.velocityGain = velocity * p.velocitySensitivity + (1.0f - p.velocitySensitivity);

    // Everything in the cutoff except the filter envelope's octaves.
    c.cutoffBase = p.cutoffHz * std::pow (2.0f, (float) (noteNumber - 60) * p.keyTracking / 12.0f) * c.cutoffNeon * c.cutoffFright;

    for (int slot = 0; slot < c.numLayers; ++slot)
    {
        auto& l = c.layers[(size_t) slot];
        l.driftShare = l.driftSharePerCent * driftCents;
    }

    noteConstantsNeedUpdate = false;
}

void GrooveVoice::updateSoundConstants()
{
    const auto& s = settings;
    const auto& p = s.patch;
    const auto sr = voiceSampleRate;
    auto& c = constants;
    const auto& v = voicing;

    c.sampleRate = (float) sr;
    c.beatsPerSample = s.bpm / (sr * 60.0);

    c.grooveDepth = v.groove.depth * s.groove;
    c.grooveThreshold = v.groove.threshold - v.groove.thresholdPerGroove * s.groove;
    c.wobbleRate = v.wobble.rate + v.wobble.ratePerAge * s.age;
    c.wobbleDepth = v.wobble.centsPerFright * s.fright + v.wobble.centsPerAge * s.age;
    c.vibratoDepth = p.vibratoDepth;
    c.vibratoIncrement = twoPi * std::max (p.vibratoRateHz, v.pitch.minVibratoHz) / (float) sr;
    c.pitchEnvDecay = decayPerSample (p.pitchEnvTimeMs, sr);

    const auto interval = ! juce::exactlyEqual (p.intervalSemitones, 0.0f) ? p.intervalSemitones
                                                                           : (s.fright > v.pitch.frightIntervalThreshold ? v.pitch.frightIntervalSemitones : v.pitch.intervalSemitones);
    c.ratioB = std::pow (2.0f, p.oscBDetuneCents / 1200.0f);
    c.ratioInterval = std::pow (2.0f, interval / 12.0f);
    c.pulseWidthA = p.pulseWidth;
    c.pulseWidthB = std::clamp (p.pulseWidth + v.oscillators.widthPerFright * (s.fright - v.oscillators.widthFrightCentre), v.oscillators.minWidthB, v.oscillators.maxWidthB);

    c.levelA = p.oscALevel;
    c.levelB = p.oscBLevel;
    c.levelSub = p.subLevel;
    c.levelInterval = std::clamp (p.intervalLevel + v.oscillators.intervalLevelPerFright * s.fright, 0.0f, v.oscillators.maxIntervalLevel);
    c.noiseAmount = p.noiseLevel + v.noiseAndClick.noisePerFright * s.fright + v.noiseAndClick.noisePerAge * s.age;
    c.clickGain = v.noiseAndClick.clickGain + v.noiseAndClick.clickGainPerPunch * s.punch;
    c.clickDecay = v.noiseAndClick.clickDecay - v.noiseAndClick.clickDecayPerPunch * s.punch;

    c.cutoffNeon = v.filter.cutoffAtNoNeon + v.filter.cutoffPerNeon * s.neon;
    c.cutoffFright = 1.0f - v.filter.cutoffPerFright * s.fright;
    c.cutoffEnvOctaves = p.filterEnvAmount * (v.filter.envelopeOctaves + v.filter.envelopeOctavesPerPunch * s.punch);
    c.cutoffLimit = std::min (v.filter.maxCutoffHz, (float) (v.filter.maxCutoffPerSampleRate * sr));
    c.cutoffToExponent = -twoPi * log2e / (float) sr;

    const auto resonance = std::clamp (p.resonance + v.filter.resonancePerFright * s.fright - v.filter.resonancePerPunch * s.punch, v.filter.minResonance, v.filter.maxResonance);
    const auto drive = p.drive + v.filter.drivePerPunch * s.punch + v.filter.drivePerAge * s.age;
    const auto dirt = std::clamp (p.filterDirt + v.filter.dirtPerAge * s.age, 0.0f, 1.0f);
    const auto driveGain = 1.0f + drive * (v.filter.driveGain + v.filter.driveGainPerDirt * dirt);

    c.saturatorK = v.filter.saturatorPerDrive * drive + 1.0f;
    c.saturatorGain = driveGain / std::tanh (c.saturatorK);
    c.feedbackInput = 1.0f + resonance;
    c.feedbackScale = -(v.filter.feedback + v.filter.feedbackPerDirt * dirt) * resonance * driveGain;
    c.dirt = dirt;
    c.dcBlockerPole = dcBlockerPole (sr);

    c.numLayers = 0;

    for (size_t j = 0; j < p.layers.size(); ++j)
    {
        const auto& layer = p.layers[j];

        if (layer.level <= v.layers.audibleLevel)
            continue;

        auto& l = c.layers[(size_t) c.numLayers++];
        l.index = j;
        l.wave = codeOf (layer.wave);
        l.pulseWidth = layer.pulseWidth;
        l.level = layer.level;

        // The wobble share of the layer's detune varies per sample and is
        // applied in the loop; the rest is fixed for the note.
        l.driftSharePerCent = v.layers.driftShare + v.layers.driftSharePerSemitone * std::abs (layer.semitones);
        l.ratio = std::pow (2.0f, (layer.semitones + 0.01f * layer.cents) / 12.0f);
        l.decay = layer.decayMs > 0.0f ? decayPerSample (layer.decayMs, sr) : 1.0f;
        l.ringOffset = layer.ringMod ? v.layers.ringOffset : 1.0f;
        l.ringScale = layer.ringMod ? v.layers.ringScale : 0.0f;

        const auto grit = std::min (layer.grit, 1.0f);
        l.gritty = layer.grit >= 0.0f && grit > v.layers.audibleGrit;
        l.grit = grit;
        l.gritSteps = std::pow (2.0f, std::clamp (v.layers.gritBits - v.layers.gritBitsPerGrit * grit, v.layers.minGritBits, v.layers.maxGritBits));
        l.gritDrive = 1.0f + v.layers.gritDrivePerGrit * grit;
    }

    soundConstantsNeedUpdate = false;
    noteConstantsNeedUpdate = true;
}

//==============================================================================
GrooveVoice::GrooveVoice()
{
    random.setSeedRandomly();
}

GrooveVoice::~GrooveVoice() = default;

MainOscillatorPhases GrooveVoice::getMainPhases() const noexcept
{
    return { phaseA, phaseB, phaseSub, phaseInterval, previousPhaseA };
}

void GrooveVoice::setMainPhases (const MainOscillatorPhases& phases) noexcept
{
    phaseA = phases.a;
    phaseB = phases.b;
    phaseSub = phases.sub;
    phaseInterval = phases.interval;
    previousPhaseA = phases.previousA;
}

bool GrooveVoice::hasHardSync() const noexcept
{
    return settings.patch.hardSync;
}

GrooveVoice::LaneControls GrooveVoice::getLaneControls() const noexcept
{
    return { vibratoPhase, constants.vibratoIncrement, pitchEnvNow, constants.pitchEnvDecay, clickNow, constants.clickDecay };
}

GrooveVoice::PitchLane GrooveVoice::getPitchLane() const noexcept
{
    const auto& c = constants;
    return { c.f0, c.sampleRate, driftCents, c.wobbleDepth, c.vibratoDepth, c.ratioB, c.ratioInterval };
}

GrooveVoice::SourceLane GrooveVoice::getSourceLane() const noexcept
{
    const auto& c = constants;
    const auto& p = settings.patch;
    return { (Waveform) p.oscAWave, (Waveform) p.oscBWave, (Waveform) p.subWave, c.pulseWidthA, c.pulseWidthB, c.levelA, c.levelB, c.levelSub, c.levelInterval, c.saturatorK, c.saturatorGain, c.numLayers > 0 };
}

GrooveVoice::LayerLane GrooveVoice::getLayerLane (int slot) const noexcept
{
    const auto& l = constants.layers[(size_t) slot];
    return { l.wave, l.pulseWidth, l.driftShare, l.ratio, l.level, l.decay, l.ringOffset, l.ringScale, l.gritty, l.grit, l.gritSteps, l.gritDrive, layerPhase[l.index], layerAmp[l.index] };
}

void GrooveVoice::setLayerState (int slot, float phase, float amp) noexcept
{
    const auto index = constants.layers[(size_t) slot].index;
    layerPhase[index] = phase;
    layerAmp[index] = amp < 1.0e-20f ? 0.0f : amp; // see the click's decay
}

GrooveVoice::EnvelopeLanes GrooveVoice::getEnvelopeLanes() const noexcept
{
    const auto& c = constants;
    return { ampEnvelope.getLane(), filterEnvelope.getLane(), c.velocityGain, c.cutoffBase, c.cutoffEnvOctaves, c.cutoffLimit, c.cutoffToExponent };
}

void GrooveVoice::setEnvelopeLanes (const Envelope::Lane& amp, const Envelope::Lane& filter) noexcept
{
    ampEnvelope.setLane (amp.stage, amp.level);
    filterEnvelope.setLane (filter.stage, filter.level);
}

void GrooveVoice::setLaneControls (float newVibratoPhase, float newPitchEnv, float newClick) noexcept
{
    vibratoPhase = newVibratoPhase;
    pitchEnvNow = newPitchEnv;

    // An exponential decay never reaches zero by itself: it would sit on the
    // smallest denormal, which is very slow to multiply where the host has
    // not switched denormals off. Far below audibility it is cut to zero.
    clickNow = std::abs (newClick) < 1.0e-20f ? 0.0f : newClick;
}

bool GrooveVoice::sharesBeatWith (const GrooveVoice& other) const noexcept
{
    const auto& a = constants;
    const auto& b = other.constants;
    const auto origin = blockBeatOrigin(), otherOrigin = other.blockBeatOrigin();
    return juce::exactlyEqual (origin.beat, otherOrigin.beat) && origin.samples == otherOrigin.samples
           && juce::exactlyEqual (a.beatsPerSample, b.beatsPerSample)
           && juce::exactlyEqual (a.grooveDepth, b.grooveDepth) && juce::exactlyEqual (a.grooveThreshold, b.grooveThreshold)
           && juce::exactlyEqual (a.wobbleRate, b.wobbleRate);
}

void GrooveVoice::renderBeatControls (BeatOrigin origin, int firstSample, int numSamples, float* gate, float* wobbleArgument) const noexcept
{
    const auto& c = constants;
    const auto n = std::min (numSamples, chunkSize);

    if (n <= 0)
        return;

    // Each sample's beat, from the origin in whole samples. The sample count
    // stays below 2^41 (see blockBeatOrigin()), so it and its sum with the
    // chunk's offset are whole numbers a double holds exactly: counting from
    // the chunk's first sample gives the very beat of counting from the origin.
    const auto chunkStart = (double) (origin.samples + firstSample);
    const auto beatAt = [&] (int i)
    { return origin.beat + (chunkStart + (double) i) * c.beatsPerSample; };
    const auto floorOf = [] (double sixteenths)
    {
        auto whole = (std::int64_t) sixteenths;
        whole -= (double) whole > sixteenths ? 1 : 0;
        return whole;
    };

    // The beat moves one way through the chunk, so when its first and last
    // samples are in the same sixteenth, all of them are, and share its accent:
    // what is left is a loop without branches over the chunk.
    const auto firstSixteenths = 4.0 * beatAt (0), lastSixteenths = 4.0 * beatAt (n - 1);

    if (std::isfinite (firstSixteenths) && std::isfinite (lastSixteenths) && floorOf (firstSixteenths) == floorOf (lastSixteenths))
    {
        const auto sixteenth = floorOf (firstSixteenths);
        const auto start = (double) sixteenth;
        const auto accent = grooveAccent[(size_t) (sixteenth & 15)];
        const auto onBeatGate = 1.0f - c.grooveDepth * (1.0f - 1.0f * accent);
        const auto offBeatGate = 1.0f - c.grooveDepth * (1.0f - voicing.groove.offBeatWeight * accent);

        for (int i = 0; i < n; ++i)
        {
            const auto beat = beatAt (i);
            const auto fraction = (float) (4.0 * beat - start);
            gate[i] = fraction < c.grooveThreshold ? onBeatGate : offBeatGate;
            wobbleArgument[i] = twoPi * (float) beat * c.wobbleRate;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const auto beat = beatAt (i);
            const auto sixteenths = 4.0 * beat;
            const auto whole = floorOf (sixteenths);
            const auto fraction = (float) (sixteenths - (double) whole);
            const auto weight = fraction < c.grooveThreshold ? 1.0f : voicing.groove.offBeatWeight;
            gate[i] = 1.0f - c.grooveDepth * (1.0f - weight * grooveAccent[(size_t) (whole & 15)]);
            wobbleArgument[i] = twoPi * (float) beat * c.wobbleRate;
        }
    }

    // The fast sine is accurate only near zero; a host can report a position
    // of millions of beats. fmod is exact, so small arguments stay untouched.
    for (int i = 0; i < n; ++i)
        if (std::abs (wobbleArgument[i]) > 1024.0f)
            wobbleArgument[i] = std::fmod (wobbleArgument[i], twoPi);
}

void GrooveVoice::renderBankSources (GrooveVoice* const* voices, int numVoices, int numSamples, const BankColumns& columns) noexcept
{
    static_assert (chunkSize <= NoiseLanes::maxSamples);

    // Every voice's own random stream, stepped in the lanes: two draws a
    // sample, noise and then click, in the stream's order. The lanes past the
    // voices keep no noise and no click gain, so they come out silent.
    NoiseLanes lanes;
    const auto numLanes = std::min (numVoices, NoiseLanes::maxLanes);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto& voice = *voices[lane];
        lanes.seed[lane] = (std::uint64_t) voice.random.getSeed();
        lanes.noiseAmount[lane] = voice.constants.noiseAmount;
        lanes.clickGain[lane] = voice.constants.clickGain;
    }

    renderNoiseLanes (lanes, numLanes, columns.click, columns.noise, columns.clickOut, columns.stride, std::min (numSamples, chunkSize));

    for (int lane = 0; lane < numLanes; ++lane)
        voices[lane]->random.setSeed ((juce::int64) lanes.seed[lane]);
}

//==============================================================================
namespace
{
    GLOOMWICK_KERNEL_FORM void renderNoiseLanesSse2 (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples) noexcept
    {
        noiselanes::run<noiselanes::Float4> (lanes, numLanes, clickLevel, noise, click, stride, numSamples);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_KERNEL_FORM GLOOMWICK_WIDE_TARGET void renderNoiseLanesAvx2 (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples) noexcept
    {
        noiselanes::run<noiselanes::Float8> (lanes, numLanes, clickLevel, noise, click, stride, numSamples);
    }
#endif
} // namespace

void renderNoiseLanes (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples) noexcept
{
    numLanes = std::clamp (numLanes, 0, NoiseLanes::maxLanes);
    numSamples = std::clamp (numSamples, 0, NoiseLanes::maxSamples);

#if GLOOMWICK_HAS_WIDE_TARGET
    if (kernels::active() == kernels::InstructionSet::avx2)
    {
        renderNoiseLanesAvx2 (lanes, numLanes, clickLevel, noise, click, stride, numSamples);
        return;
    }
#endif

    renderNoiseLanesSse2 (lanes, numLanes, clickLevel, noise, click, stride, numSamples);
}

} // namespace gloomwick::dsp
