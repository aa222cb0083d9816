/*
 * Derives the per-lane constants that the block loops read from the VoiceLanes arrays, using each
 * lane's settings, note, pitch bend and tuning, and keeps flags in each Record saying which share
 * is stale. updateConstants is the per-block entry: it rederives the note share, which includes
 * the pitch, or just the pitch, and then re-seeds the ladder's feedback tap if the resonance
 * changed. updateSoundConstants derives the patch-wide share and ends in updateMacroConstants, and
 * both finish in macroShareTaken. takeSoundShare, takeMacroShare and spreadMacroShare fill the
 * same arrays by copying another lane's values instead of deriving them again.
 */
#include "VoiceDsp.h"
#include "VoiceLanes.h"
#include "Voicing.h"
#include "WaveShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// What a lane's settings and note decide for a whole block, derived into the
// lanes only when the settings, the note, the wheel or the tuning changed.

namespace gloomwick::dsp
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // Folds the natural exponent into exp2: cutoffToExponent is -2π·log2e/sr, so 1 - exp2(f·that)
    // in coefficientOf equals 1 - e^(-2πf/sr).
    constexpr float log2e = 1.4426950408889634f;

    /** Per-sample decay factor of an exponential with a time constant in ms,
        never faster than one sample.
    */
    float decayPerSample (float timeConstantMs, double sampleRate)
    {
        // 10 ms at 48000 Hz is 480 samples, giving exp(-1/480) ≈ 0.99792. A constant under one
        // sample, such as 0.01 ms (0.48 samples), or any zero or negative time, is floored to one
        // sample and gives e^-1 ≈ 0.368.
        return std::exp (-1.0f / (float) std::max (timeConstantMs * 0.001 * sampleRate, 1.0));
    }

    /** Copies one lane's value of an array from a lane of another bank's. */
    struct LaneCopy
    {
        // lane indexes the destination array and fromLane the source array; both must lie within
        // their banks' arrays, since nothing checks them.
        int lane, fromLane;

        void operator() (float* to, const float* source) const noexcept { to[lane] = source[fromLane]; }
    };

    /** True for the same float to the bit (0 and -0 differ, a NaN matches nothing). */
    bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        // memcpy reads each float's representation without breaking aliasing rules. The result
        // keys the cached pow and tanh below, so any change in the bits forces a recompute.
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }
} // namespace

void VoiceLanes::updateConstants (int lane) noexcept
{
    auto& r = records[(size_t) lane];

    deriveSoundShareNow (lane);

    // The note share calls updatePitch itself, so the else keeps the pitch from being derived
    // twice in one block.
    if (r.noteNeedsUpdate)
        updateNoteConstants (lane);
    else if (r.pitchNeedsUpdate)
        updatePitch (lane);

    // The feedback tap carried from the last block, unless the resonance has
    // changed since (see Record::carriedFeedbackInput).
    if (! juce::exactlyEqual (r.carriedFeedbackInput, ladders.feedbackInput[lane]))
    {
        // The ladder step leaves z scaled by feedbackInput. After a resonance change, z is rebuilt
        // from s3 with the new factor so that the tap matches it. The stored value then stops this
        // from repeating until the next change.
        ladders.z[lane] = ladders.feedbackInput[lane] * ladders.s3[lane];
        r.carriedFeedbackInput = ladders.feedbackInput[lane];
    }
}

void VoiceLanes::updatePitch (int lane) noexcept
{
    // In a non-standard tuning, a note outside the table uses the nearest end key, and a bend
    // scales the tuned frequency by 2^(bend/12); for example, +2 semitones multiplies it by about
    // 1.1225.
    auto& r = records[(size_t) lane];

    // Untuned, the pitch is worked out exactly as it always was, so the sound
    // stays the same to the bit; a tuning gives the key's frequency, and the
    // wheel bends around it.
    if (r.tuning == nullptr || r.tuning->isStandard)
        pitches.f0[lane] = noteToHz ((float) r.noteNumber + r.pitchBendSemitones);
    else
        pitches.f0[lane] = (float) (r.tuning->hz[(std::size_t) std::clamp (r.noteNumber, 0, TuningTable::numKeys - 1)]
                                    * std::exp2 ((double) r.pitchBendSemitones / 12.0));

    // Clearing this lets updateConstants skip the pitch until the note, wheel or tuning marks it
    // again.
    r.pitchNeedsUpdate = false;
}

void VoiceLanes::updateNoteConstants (int lane) noexcept
{
    auto& r = records[(size_t) lane];
    const auto& p = r.settings.patch;

    // The pitch comes first, because the drift shares below read pitches.driftCents for this lane.
    updatePitch (lane);

    // With a sensitivity of 0.5 and a velocity of 0.4, the gain is 0.2 + 0.5 = 0.7. A sensitivity
    // of 0 gives 1 for any velocity, and 1 gives the velocity itself.
    envelopes.velocityGain[lane] = r.velocity * p.velocitySensitivity + (1.0f - p.velocitySensitivity);

    // Everything in the cutoff except the filter envelope's octaves.
    r.keyedCutoff = p.cutoffHz * std::pow (2.0f, (float) (r.noteNumber - 60) * p.keyTracking / 12.0f);
    // A cutoff of 1000 Hz with full key tracking on note 72 keys to 2000 Hz. keyedCutoff is kept
    // in the record so that macroShareTaken can rebuild the base when only the neon or fright
    // factors move.
    envelopes.cutoffBase[lane] = r.keyedCutoff * r.cutoffNeon * r.cutoffFright;

    // Only sounding layers are written. Silent ones keep the zero drift share set when the sound
    // share was derived or taken.
    for (int layer = 0; layer < maxLayers; ++layer)
        if ((r.soundingLayers & (1u << layer)) != 0)
            layers.driftShare[layer][lane] = r.driftSharePerCent[(size_t) layer] * pitches.driftCents[lane];

    r.noteNeedsUpdate = false;
}

void VoiceLanes::updateSoundConstants (int lane) noexcept
{
    auto& r = records[(size_t) lane];
    const auto& s = r.settings;
    const auto& p = s.patch;
    const auto sr = r.sampleRate;
    const auto& v = voicing;

    pitches.inverseSampleRate[lane] = 1.0f / (float) sr;
    // At 120 bpm and 48000 Hz this is 120 / 2,880,000 ≈ 4.17e-5 beats per sample; it is kept in
    // double precision.
    r.beatsPerSample = s.bpm / (sr * 60.0);

    pitches.vibratoDepth[lane] = p.vibratoDepth;
    // Radians per sample, with the rate floored at minVibratoHz; 5 Hz at 48000 Hz gives about
    // 6.54e-4.
    controls.vibratoIncrement[lane] = twoPi * std::max (p.vibratoRateHz, v.pitch.minVibratoHz) / (float) sr;
    controls.pitchEnvDecay[lane] = decayPerSample (p.pitchEnvTimeMs, sr);

    // Detune in cents to a frequency ratio: 1200 cents gives 2, and 0 gives exactly 1.
    pitches.ratioB[lane] = std::pow (2.0f, p.oscBDetuneCents / 1200.0f);

    // Waveform codes are stored as floats so that they sit in float lanes beside the other
    // per-lane values.
    sources.waveA[lane] = (float) codeOf (p.oscAWave);
    sources.waveB[lane] = (float) codeOf (p.oscBWave);
    sources.waveSub[lane] = (float) codeOf (p.subWave);
    sources.widthA[lane] = waves::widthFor (p.oscAWave, p.pulseWidth);
    phases.hardSync[lane] = p.hardSync ? 1.0f : 0.0f;

    sources.levelA[lane] = p.oscALevel;
    sources.levelB[lane] = p.oscBLevel;
    sources.levelSub[lane] = p.subLevel;
    // The cutoff ceiling is the smaller of a fixed maximum and a fraction of the sample rate, so
    // it drops at low rates.
    envelopes.cutoffLimit[lane] = std::min (v.filter.maxCutoffHz, (float) (v.filter.maxCutoffPerSampleRate * sr));
    envelopes.cutoffToExponent[lane] = -twoPi * log2e / (float) sr;

    ladders.blockerPole[lane] = dcBlockerPole (sr);

    // The mask is rebuilt from scratch, so a layer that has fallen silent loses its bit.
    r.soundingLayers = 0;

    for (int j = 0; j < maxLayers; ++j)
    {
        const auto& layer = p.layers[(size_t) j];
        auto& l = layers;

        // A silent layer adds nothing, whatever its phase: no level, no decay,
        // no ring modulation, no grit. Its waveform stays, so that a register
        // whose voices all play the same ones works them out once.
        l.wave[j][lane] = (float) codeOf (layer.wave);

        if (layer.level <= v.layers.audibleLevel)
        {
            // Neutral values throughout: ratio 1, decay 1, ring offset 1 with scale 0, and grit
            // steps and drive of 1. This way a stray read of a silent layer changes nothing.
            r.driftSharePerCent[(size_t) j] = 0.0f;
            l.width[j][lane] = 0.5f;
            l.driftShare[j][lane] = 0.0f;
            l.ratio[j][lane] = 1.0f;
            l.level[j][lane] = 0.0f;
            l.decay[j][lane] = 1.0f;
            l.ringOffset[j][lane] = 1.0f;
            l.ringScale[j][lane] = 0.0f;
            l.gritty[j][lane] = 0.0f;
            l.grit[j][lane] = 0.0f;
            l.gritSteps[j][lane] = 1.0f;
            l.gritDrive[j][lane] = 1.0f;
            continue;
        }

        // This bit also tells updateNoteConstants and takeSoundShare which drift shares to keep.
        r.soundingLayers |= 1u << j;
        l.width[j][lane] = waves::widthFor (layer.wave, layer.pulseWidth);
        l.level[j][lane] = layer.level;

        // The wobble share of the layer's detune varies per sample and is
        // applied in the loop; the rest is fixed for the note.
        r.driftSharePerCent[(size_t) j] = v.layers.driftShare + v.layers.driftSharePerSemitone * std::abs (layer.semitones);
        // Cents are scaled to semitones; 7 semitones and 0 cents give 2^(7/12) ≈ 1.498.
        l.ratio[j][lane] = std::pow (2.0f, (layer.semitones + 0.01f * layer.cents) / 12.0f);
        // A decay time of zero or less means the layer does not decay, giving a factor of 1.
        l.decay[j][lane] = layer.decayMs > 0.0f ? decayPerSample (layer.decayMs, sr) : 1.0f;
        l.ringOffset[j][lane] = layer.ringMod ? v.layers.ringOffset : 1.0f;
        l.ringScale[j][lane] = layer.ringMod ? v.layers.ringScale : 0.0f;

        // Grit is capped at 1. A negative grit stays negative here and is never marked gritty.
        const auto grit = std::min (layer.grit, 1.0f);
        l.gritty[j][lane] = layer.grit >= 0.0f && grit > v.layers.audibleGrit ? 1.0f : 0.0f;
        l.grit[j][lane] = grit;
        // The quantiser's step count is 2 to a clamped bit depth, which falls as the grit rises.
        l.gritSteps[j][lane] = std::pow (2.0f, std::clamp (v.layers.gritBits - v.layers.gritBitsPerGrit * grit, v.layers.minGritBits, v.layers.maxGritBits));
        l.gritDrive[j][lane] = 1.0f + v.layers.gritDrivePerGrit * grit;
    }

    // SaturationGroup adds layerSum only in lanes where this value is above 0.
    sources.hasLayers[lane] = r.soundingLayers != 0 ? 1.0f : 0.0f;

    // What the macros decide, last: a move of the macros alone derives only
    // this. The note's share follows from the new patch too.
    r.noteNeedsUpdate = true;
    // The flag is set first, so the macroShareTaken reached from here leaves cutoffBase to
    // updateNoteConstants, which recomputes keyedCutoff for the new patch.
    updateMacroConstants (lane);
    r.soundNeedsUpdate = false;
}

void VoiceLanes::updateMacroConstants (int lane) noexcept
{
    auto& r = records[(size_t) lane];
    const auto& s = r.settings;
    const auto& p = s.patch;
    const auto& v = voicing;

    r.grooveDepth = v.groove.depth * s.groove;
    r.grooveThreshold = v.groove.threshold - v.groove.thresholdPerGroove * s.groove;
    r.wobbleRate = v.wobble.rate + v.wobble.ratePerAge * s.age;
    pitches.wobbleDepth[lane] = v.wobble.centsPerFright * s.fright + v.wobble.centsPerAge * s.age;

    // A nonzero patch interval wins. At exactly 0, the fright macro chooses between the voicing's
    // two default intervals.
    const auto interval = ! juce::exactlyEqual (p.intervalSemitones, 0.0f) ? p.intervalSemitones
                                                                           : (s.fright > v.pitch.frightIntervalThreshold ? v.pitch.frightIntervalSemitones : v.pitch.intervalSemitones);
    // pow is recomputed only when the interval's bits change; 12 semitones gives a ratio of 2.
    if (! sameBits (interval, r.intervalKey))
    {
        r.intervalKey = interval;
        r.intervalRatio = std::pow (2.0f, interval / 12.0f);
    }

    pitches.ratioInterval[lane] = r.intervalRatio;
    sources.widthB[lane] = waves::widthFor (p.oscBWave, std::clamp (p.pulseWidth + v.oscillators.widthPerFright * (s.fright - v.oscillators.widthFrightCentre), v.oscillators.minWidthB, v.oscillators.maxWidthB));
    sources.levelInterval[lane] = std::clamp (p.intervalLevel + v.oscillators.intervalLevelPerFright * s.fright, 0.0f, v.oscillators.maxIntervalLevel);
    noise.noiseAmount[lane] = p.noiseLevel + v.noiseAndClick.noisePerFright * s.fright + v.noiseAndClick.noisePerAge * s.age;
    noise.clickGain[lane] = v.noiseAndClick.clickGain + v.noiseAndClick.clickGainPerPunch * s.punch;
    controls.clickDecay[lane] = v.noiseAndClick.clickDecay - v.noiseAndClick.clickDecayPerPunch * s.punch;

    // These factors stay in the record because cutoffBase multiplies them with keyedCutoff, both
    // here and in macroShareTaken.
    r.cutoffNeon = v.filter.cutoffAtNoNeon + v.filter.cutoffPerNeon * s.neon;
    r.cutoffFright = 1.0f - v.filter.cutoffPerFright * s.fright;
    envelopes.cutoffEnvOctaves[lane] = p.filterEnvAmount * (v.filter.envelopeOctaves + v.filter.envelopeOctavesPerPunch * s.punch);

    const auto resonance = std::clamp (p.resonance + v.filter.resonancePerFright * s.fright - v.filter.resonancePerPunch * s.punch, v.filter.minResonance, v.filter.maxResonance);
    const auto drive = p.drive + v.filter.drivePerPunch * s.punch + v.filter.drivePerAge * s.age;
    const auto dirt = std::clamp (p.filterDirt + v.filter.dirtPerAge * s.age, 0.0f, 1.0f);
    const auto driveGain = 1.0f + drive * (v.filter.driveGain + v.filter.driveGainPerDirt * dirt);

    // tanh of k is cached against k's bits in the same way as the interval's pow.
    sources.saturatorK[lane] = v.filter.saturatorPerDrive * drive + 1.0f;
    if (! sameBits (sources.saturatorK[lane], r.saturatorKey))
    {
        r.saturatorKey = sources.saturatorK[lane];
        r.saturatorTanh = std::tanh (r.saturatorKey);
    }

    // Dividing by tanh(k) makes a mix of 1 come out at about driveGain, since the saturator
    // returns gain times a rational tanh of k·mix.
    sources.saturatorGain[lane] = driveGain / r.saturatorTanh;
    // updateConstants compares this against carriedFeedbackInput to decide whether to re-seed z.
    ladders.feedbackInput[lane] = 1.0f + resonance;
    ladders.feedbackScale[lane] = -(v.filter.feedback + v.filter.feedbackPerDirt * dirt) * resonance * driveGain;
    ladders.dirt[lane] = dirt;

    macroShareTaken (lane);
}

// Copies what updateMacroConstants writes, from a lane of another bank. The record's interval and
// saturator cache keys stay as they were.
void VoiceLanes::takeMacroShare (int lane, const VoiceLanes& from, int fromLane) noexcept
{
    const LaneCopy copy { lane, fromLane };

    auto& r = records[(size_t) lane];
    const auto& f = from.records[(size_t) fromLane];
    r.grooveDepth = f.grooveDepth;
    r.grooveThreshold = f.grooveThreshold;
    r.wobbleRate = f.wobbleRate;
    r.cutoffNeon = f.cutoffNeon;
    r.cutoffFright = f.cutoffFright;

    for (auto [to, source] : { std::pair { pitches.wobbleDepth, from.pitches.wobbleDepth }, { pitches.ratioInterval, from.pitches.ratioInterval }, { sources.widthB, from.sources.widthB }, { sources.levelInterval, from.sources.levelInterval }, { noise.noiseAmount, from.noise.noiseAmount }, { noise.clickGain, from.noise.clickGain }, { controls.clickDecay, from.controls.clickDecay }, { envelopes.cutoffEnvOctaves, from.envelopes.cutoffEnvOctaves }, { sources.saturatorK, from.sources.saturatorK }, { sources.saturatorGain, from.sources.saturatorGain }, { ladders.feedbackInput, from.ladders.feedbackInput }, { ladders.feedbackScale, from.ladders.feedbackScale }, { ladders.dirt, from.ladders.dirt } })
        copy (to, source);

    macroShareTaken (lane);
}

void VoiceLanes::spreadMacroShare (int first, int end) noexcept
{
    // Lane 0 is the source for the range, so it must already be derived.
    const auto& from = records[0];

    for (int lane = first; lane < end; ++lane)
    {
        auto& r = records[(size_t) lane];
        r.grooveDepth = from.grooveDepth;
        r.grooveThreshold = from.grooveThreshold;
        r.wobbleRate = from.wobbleRate;
        r.cutoffNeon = from.cutoffNeon;
        r.cutoffFright = from.cutoffFright;
    }

    // Usually every lane after the first: whole arrays, in vector stores.
    const auto wholeBank = first == 1 && end == size;

    for (auto* values : { pitches.wobbleDepth, pitches.ratioInterval, sources.widthB, sources.levelInterval, noise.noiseAmount, noise.clickGain, controls.clickDecay, envelopes.cutoffEnvOctaves, sources.saturatorK, sources.saturatorGain, ladders.feedbackInput, ladders.feedbackScale, ladders.dirt })
    {
        // When the range is lanes 1 to the end, the fill covers the whole array, rewriting lane 0
        // with its own value so that the stores span full registers.
        if (wholeBank)
            std::fill (values, values + size, values[0]);
        else
            std::fill (values + first, values + end, values[0]);
    }

    for (int lane = first; lane < end; ++lane)
        macroShareTaken (lane);
}

void VoiceLanes::macroShareTaken (int lane) noexcept
{
    auto& r = records[(size_t) lane];
    // Clearing this flag marks the macro share of this lane as current, whether it was derived or
    // copied.
    r.macrosNeedUpdate = false;

    // The cutoff follows the macros; the rest of the note's share does not.
    if (! r.noteNeedsUpdate)
        envelopes.cutoffBase[lane] = r.keyedCutoff * r.cutoffNeon * r.cutoffFright;
}

// Copies what updateSoundConstants writes, from a lane of another bank, and then the macro share
// as well.
void VoiceLanes::takeSoundShare (int lane, const VoiceLanes& from, int fromLane) noexcept
{
    const LaneCopy copy { lane, fromLane };

    auto& r = records[(size_t) lane];
    const auto& f = from.records[(size_t) fromLane];
    r.beatsPerSample = f.beatsPerSample;
    r.driftSharePerCent = f.driftSharePerCent;
    r.soundingLayers = f.soundingLayers;

    copy (pitches.inverseSampleRate, from.pitches.inverseSampleRate);
    copy (pitches.vibratoDepth, from.pitches.vibratoDepth);
    copy (pitches.ratioB, from.pitches.ratioB);
    copy (controls.vibratoIncrement, from.controls.vibratoIncrement);
    copy (controls.pitchEnvDecay, from.controls.pitchEnvDecay);
    copy (phases.hardSync, from.phases.hardSync);

    for (auto [to, source] : { std::pair { sources.waveA, from.sources.waveA }, { sources.waveB, from.sources.waveB }, { sources.waveSub, from.sources.waveSub }, { sources.widthA, from.sources.widthA }, { sources.levelA, from.sources.levelA }, { sources.levelB, from.sources.levelB }, { sources.levelSub, from.sources.levelSub }, { sources.hasLayers, from.sources.hasLayers } })
        copy (to, source);

    copy (envelopes.cutoffLimit, from.envelopes.cutoffLimit);
    copy (envelopes.cutoffToExponent, from.envelopes.cutoffToExponent);
    copy (ladders.blockerPole, from.ladders.blockerPole);

    for (int j = 0; j < maxLayers; ++j)
    {
        auto& l = layers;
        const auto& k = from.layers;

        for (auto [to, source] : { std::pair { l.wave[j], k.wave[j] }, { l.width[j], k.width[j] }, { l.ratio[j], k.ratio[j] }, { l.level[j], k.level[j] }, { l.decay[j], k.decay[j] }, { l.ringOffset[j], k.ringOffset[j] }, { l.ringScale[j], k.ringScale[j] }, { l.gritty[j], k.gritty[j] }, { l.grit[j], k.grit[j] }, { l.gritSteps[j], k.gritSteps[j] }, { l.gritDrive[j], k.gritDrive[j] } })
            copy (to, source);

        // A layer that is silent in the source gets a zero drift share here. Sounding layers get
        // theirs when the pending note share is derived.
        if ((r.soundingLayers & (1u << j)) == 0)
            l.driftShare[j][lane] = 0.0f;
    }

    // The note's share follows from the new patch too.
    r.noteNeedsUpdate = true;
    // noteNeedsUpdate is already set, so this call's macroShareTaken skips the cutoff base, just
    // as it does in updateSoundConstants.
    takeMacroShare (lane, from, fromLane);
    r.soundNeedsUpdate = false;
}

} // namespace gloomwick::dsp
