/*
 * Passes each call the framework makes on a voice to that voice's lane in a VoiceBank, so the
 * voice itself holds only its bank, the bank's lanes and a lane index. attachToLane must come
 * first. Until then every method but canPlaySound does nothing, getNoteFrequency gives 0 and
 * laneRecord gives a record at rest.
 */
#include "GrooveVoice.h"

#include "GloomwickSound.h"

namespace gloomwick::dsp
{

void GrooveVoice::attachToLane (VoiceBank& newBank, int newLane) noexcept
{
    // The lane must lie in 0..VoiceLanes::size-1, and only debug builds check this.
    jassert (juce::isPositiveAndBelow (newLane, VoiceLanes::size));
    bank = &newBank;
    home = &newBank.lanes;
    lane = newLane;
}

void GrooveVoice::prepare (double sampleRate)
{
    if (home != nullptr)
        home->prepare (lane, sampleRate);
}

void GrooveVoice::setRenderSettings (const RenderSettings& newSettings)
{
    if (home != nullptr)
        home->setRenderSettings (lane, newSettings);
}

void GrooveVoice::setRenderSettings (const RenderSettings& newSettings, const GrooveVoice* alike)
{
    if (home == nullptr)
        return;

    const auto* alikeLanes = alike != nullptr ? alike->home : nullptr;
    home->setRenderSettings (lane, newSettings, alikeLanes, alikeLanes != nullptr ? alike->lane : 0);
}

void GrooveVoice::setTuning (const TuningTable* table) noexcept
{
    if (home != nullptr)
        home->setTuning (lane, table);
}

void GrooveVoice::retune() noexcept
{
    if (home != nullptr)
        home->retune (lane);
}

float GrooveVoice::getNoteFrequency() const noexcept
{
    return home != nullptr ? home->pitches.f0[lane] : 0.0f;
}

const VoiceLanes::Record& GrooveVoice::laneRecord() const noexcept
{
    // Every voice without a lane reads this one default-built record.
    static const VoiceLanes::Record atRest;
    return home != nullptr ? home->records[(size_t) lane] : atRest;
}

void GrooveVoice::setRandomSeed (juce::int64 seed)
{
    if (home != nullptr)
        home->setRandomSeed (lane, seed);
}

//==============================================================================
bool GrooveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<GloomwickSound*> (sound) != nullptr;
}

void GrooveVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    if (home != nullptr)
        home->startNote (lane, midiNoteNumber, velocity, currentPitchWheelPosition);
}

void GrooveVoice::stopNote (float, bool allowTailOff)
{
    // Without tail-off, the framework's note is cleared before the lane hears of the stop, so the
    // voice is free for a new note at once.
    if (! allowTailOff)
        clearCurrentNote();

    if (home != nullptr)
        home->stopNote (lane, allowTailOff);
}

void GrooveVoice::pitchWheelMoved (int newPitchWheelValue)
{
    if (home != nullptr)
        home->setPitchWheel (lane, newPitchWheelValue);
}

void GrooveVoice::controllerMoved (int, int) {}

void GrooveVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    // A voice with no bank, or with no note sounding, adds nothing to the buffer.
    if (bank == nullptr || getCurrentlyPlayingNote() < 0)
        return;

    // The mask selects only this voice's lane, so lane 3 gives 0b1000. A nonzero result is taken
    // to mean the note has ended, and the voice is freed.
    if (bank->render (1u << lane, outputBuffer, startSample, numSamples) != 0)
        clearCurrentNote();
}

} // namespace gloomwick::dsp
