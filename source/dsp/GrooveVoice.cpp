#include "GrooveVoice.h"

#include "GloomwickSound.h"
#include "Voicing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gloomwick::dsp
{

//==============================================================================
void GrooveVoice::prepare (double sampleRate)
{
    voiceSampleRate = std::max (sampleRate, 1.0);
    ampEnvelope.setSampleRate (voiceSampleRate);
    filterEnvelope.setSampleRate (voiceSampleRate);
    ladder.reset();
    ladderFeedback = ladderFeedbackInput = 0.0f;
    dcBlocker.reset();
    updateEnvelopes();
    soundConstantsNeedUpdate = true;
}

namespace
{
    template <typename T>
    bool sameBits (const T& a, const T& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    /** True if two blocks' settings give a voice the same sound: they may
        differ only in the beat position and the transport, which are read
        where the block's beat is worked out. Compared bit for bit, so that any
        change at all (even from 0 to -0) counts. The patch is compared whole;
        it is copied whole too, with the bytes that pad it, so a patch that
        only passes from block to block compares equal.
    */
    bool soundTheSame (const RenderSettings& a, const RenderSettings& b) noexcept
    {
        // A setting added to RenderSettings must be compared here or be one
        // of the per-block ones that setRenderSettings() copies; the settings
        // as they are known here must fill the whole struct.
        struct KnownSettings
        {
            Patch patch;
            float groove, fright, neon, punch, space, age;
            double sampleRate, bpm, hostBeat, freeBeat;
            long long freeBeatSamples;
            bool hostPlaying, tempoSync;
        };
        static_assert (sizeof (KnownSettings) == sizeof (RenderSettings), "compare the new setting in soundTheSame()");

        return sameBits (a.patch, b.patch)
               && sameBits (a.groove, b.groove) && sameBits (a.fright, b.fright) && sameBits (a.neon, b.neon)
               && sameBits (a.punch, b.punch) && sameBits (a.space, b.space) && sameBits (a.age, b.age)
               && sameBits (a.sampleRate, b.sampleRate) && sameBits (a.bpm, b.bpm);
    }
} // namespace

void GrooveVoice::setRenderSettings (const RenderSettings& newSettings, const GrooveVoice* alike)
{
    if (soundTheSame (settings, newSettings)
        || alike == nullptr || ! juce::exactlyEqual (alike->voiceSampleRate, voiceSampleRate)
        || ! soundTheSame (alike->settings, newSettings))
    {
        setRenderSettings (newSettings);

        // The first voice to see new settings derives their share at once,
        // for the others to take.
        if (soundConstantsNeedUpdate)
            updateSoundConstants();

        return;
    }

    settings = newSettings;
    ampEnvelope.setParametersLike (alike->ampEnvelope);
    filterEnvelope.setParametersLike (alike->filterEnvelope);

    if (alike->soundConstantsNeedUpdate)
    {
        soundConstantsNeedUpdate = true;
        return;
    }

    // The note's share is derived again before the next block; until then the
    // key's frequency stays the one the last block used.
    const auto f0 = constants.f0;
    constants = alike->constants;
    constants.f0 = f0;
    soundConstantsNeedUpdate = false;
    noteConstantsNeedUpdate = true;
}

void GrooveVoice::setRenderSettings (const RenderSettings& newSettings)
{
    // Derived again only when the sound changed; an unchanged block leaves
    // the voice exactly as deriving everything again would.
    if (! soundTheSame (settings, newSettings))
    {
        settings = newSettings;
        updateEnvelopes();
        soundConstantsNeedUpdate = true;
        return;
    }

    settings.hostBeat = newSettings.hostBeat;
    settings.freeBeat = newSettings.freeBeat;
    settings.freeBeatSamples = newSettings.freeBeatSamples;
    settings.hostPlaying = newSettings.hostPlaying;
    settings.tempoSync = newSettings.tempoSync;

    // Setting the envelopes' unchanged parameters again would still end a
    // stage they have finished.
    ampEnvelope.settle();
    filterEnvelope.settle();
}

void GrooveVoice::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

void GrooveVoice::updateEnvelopes()
{
    const auto& p = settings.patch;
    const auto punch = settings.punch;
    const auto& e = voicing.envelopes;

    Envelope::Parameters amp;
    amp.attack = std::max (p.ampAttackMs * (1.0f - e.ampAttackPerPunch * punch), e.minAmpAttackMs) * 0.001f;
    amp.decay = std::max (p.ampDecayMs * (1.0f - e.ampDecayPerPunch * punch), e.minAmpDecayMs) * 0.001f;
    amp.sustain = std::clamp (p.ampSustain, 0.0f, 1.0f);
    amp.release = std::max (p.ampReleaseMs * (1.0f + e.ampReleasePerSpace * settings.space), e.minAmpReleaseMs) * 0.001f;
    ampEnvelope.setParameters (amp);

    Envelope::Parameters filter;
    filter.attack = std::max (p.filterAttackMs * (1.0f - e.filterAttackPerPunch * punch), e.minFilterAttackMs) * 0.001f;
    filter.decay = std::max (p.filterDecayMs * (1.0f - e.filterDecayPerPunch * punch), e.minFilterDecayMs) * 0.001f;
    filter.sustain = std::clamp (p.filterSustain, 0.0f, 1.0f);
    filter.release = p.filterReleaseMs * 0.001f; // no lower bound: 0 drops the filter at note-off
    filterEnvelope.setParameters (filter);
}

//==============================================================================
bool GrooveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<GloomwickSound*> (sound) != nullptr;
}

void GrooveVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    noteNumber = midiNoteNumber;
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    pitchWheelMoved (currentPitchWheelPosition);

    // The order of these draws is part of the sound.
    driftCents = voicing.pitch.driftSpanCents * random.nextFloat() - 0.5f * voicing.pitch.driftSpanCents;
    phaseA = random.nextFloat();
    phaseB = random.nextFloat();
    phaseSub = random.nextFloat();
    phaseInterval = random.nextFloat();

    for (auto& phase : layerPhase)
        phase = random.nextFloat();

    vibratoPhase = juce::MathConstants<float>::twoPi * random.nextFloat();
    layerAmp.fill (1.0f);

    previousPhaseA = phaseA;
    clickNow = (voicing.noiseAndClick.clickAtZeroVelocity + voicing.noiseAndClick.clickPerVelocity * velocity) * settings.patch.clickLevel;
    pitchEnvNow = settings.patch.pitchEnvSemitones;
    ladder.reset();
    ladderFeedback = ladderFeedbackInput = 0.0f;
    dcBlocker.reset();

    // The envelopes already have the parameters of the current settings.
    ampEnvelope.settle();
    filterEnvelope.settle();
    ampEnvelope.noteOn();
    filterEnvelope.noteOn();
    noteConstantsNeedUpdate = true;
}

void GrooveVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        return;
    }

    clearCurrentNote();
    ampEnvelope.reset();
    filterEnvelope.reset();
}

void GrooveVoice::pitchWheelMoved (int newPitchWheelValue)
{
    pitchBendSemitones = 2.0f * std::clamp (((float) newPitchWheelValue - 8192.0f) / 8192.0f, -1.0f, 1.0f);
    noteConstantsNeedUpdate = true;
}

void GrooveVoice::controllerMoved (int, int) {}

void GrooveVoice::setTuning (const TuningTable* table) noexcept
{
    if (tuning != table)
    {
        tuning = table;
        noteConstantsNeedUpdate = true;
    }
}

//==============================================================================
void GrooveVoice::renderNextBlock (juce::AudioBuffer<float>&, int, int)
{
    // Only GloomwickSynthesiser plays these voices, and it renders them in its bank.
    jassertfalse;
}

GrooveVoice::BeatOrigin GrooveVoice::blockBeatOrigin() const noexcept
{
    const auto synced = settings.tempoSync && settings.hostPlaying;
    const BeatOrigin origin { synced ? settings.hostBeat : settings.freeBeat, synced ? 0 : settings.freeBeatSamples };

    // The gate's integer step needs a position that fits an int64.
    if (! (std::abs (origin.beat) < 1.0e15) || origin.samples < 0 || origin.samples > (1ll << 40))
        return {};

    return origin;
}

//==============================================================================
GrooveVoice::BeatOrigin GrooveVoice::beginBankBlock() noexcept
{
    updateBlockConstants();

    return blockBeatOrigin();
}

GrooveVoice::LadderLane GrooveVoice::getLadderLane() const noexcept
{
    // The feedback tap carried from the last block, unless the resonance has
    // changed since; see ladderFeedback.
    const auto feedback = juce::exactlyEqual (ladderFeedbackInput, constants.feedbackInput) ? ladderFeedback
                                                                                            : constants.feedbackInput * ladder.s3;
    return { ladder, feedback, constants.dirt, constants.feedbackInput, constants.feedbackScale, dcBlocker, constants.dcBlockerPole };
}

void GrooveVoice::setLadderState (const LadderFilter& state, float feedback, const DcBlocker& dcBlockerState) noexcept
{
    ladder = state;
    dcBlocker = dcBlockerState;
    ladderFeedback = feedback;
    ladderFeedbackInput = constants.feedbackInput;
}

void GrooveVoice::endBankBlock()
{
    if (! ampEnvelope.isActive())
        clearCurrentNote();
}

} // namespace gloomwick::dsp
