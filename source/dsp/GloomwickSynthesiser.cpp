#include "GloomwickSynthesiser.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

namespace gloomwick::dsp
{

/** Runs for every voice in every piece of a block: as the class is final,
    comparing the dynamic type gives what dynamic_cast gives, without walking
    the class hierarchy.
*/
GrooveVoice* GloomwickSynthesiser::asGrooveVoice (juce::SynthesiserVoice* voice) noexcept
{
    static_assert (std::is_final_v<GrooveVoice>, "a class derived from GrooveVoice would need dynamic_cast");
    return voice != nullptr && typeid (*voice) == typeid (GrooveVoice) ? static_cast<GrooveVoice*> (voice) : nullptr;
}

juce::SynthesiserVoice* GloomwickSynthesiser::addVoice (juce::SynthesiserVoice* newVoice)
{
    if (auto* grooveVoice = asGrooveVoice (newVoice))
    {
        const auto index = numGrooveVoices++;
        const auto lane = index % VoiceBank::maxVoices;

        if (lane == 0)
            banks.emplace_back();

        auto& entry = banks.back();
        entry.voices[(size_t) lane] = grooveVoice;
        grooveVoice->attachToLane (*entry.bank, lane);
        grooveVoice->setTuning (&tuning);
    }

    return juce::Synthesiser::addVoice (newVoice);
}

void GloomwickSynthesiser::clearVoices()
{
    juce::Synthesiser::clearVoices();
    banks.clear();
    numGrooveVoices = 0;
}

void GloomwickSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    const auto end = startSample + numSamples;

    while (startSample < end)
    {
        // Expression moves first, so that a change of the settings due at the
        // same sample is derived once, with the notes' new offsets.
        if (expressionMoving && clockAt (startSample) % expressionStep == 0)
            stepExpression (startSample);

        if (changes != nullptr)
            while (changes->nextChange() <= startSample)
                changes->makeChange();

        auto next = end;

        if (changes != nullptr)
            next = std::min (next, changes->nextChange());

        if (expressionMoving || anEndingMovesTheChain())
        {
            const auto now = clockAt (startSample);
            const auto toStep = (now / expressionStep + 1) * expressionStep - now;
            next = std::min (next, startSample + static_cast<int> (toStep));
        }

        renderVoicesBetweenChanges (outputAudio, startSample, next - startSample);
        startSample = next;
    }
}

bool GloomwickSynthesiser::anEndingMovesTheChain() const noexcept
{
    // A note's end takes its expression out of the chain. The bank notices the
    // end when it finishes a piece, so while a released note with expression
    // may end, the pieces stop at every control step: the chain then lets go
    // of it at the first step after its end, whatever the block size. The
    // chain always holds the wheel's own share, so a note with no more than
    // that moves nothing when it ends.
    const auto wheelAlone = offsetsFor (0.0f, 0.0f);

    if (chainNow == wheelAlone)
        return false;

    for (const auto& entry : banks)
        for (int lane = 0; lane < VoiceBank::maxVoices; ++lane)
            if (const auto* voice = entry.voices[(size_t) lane]; voice != nullptr && voice->getCurrentlyPlayingNote() >= 0)
                if (entry.bank->lanes.isReleasing (lane) && entry.bank->lanes.records[(size_t) lane].offsets != wheelAlone)
                    return true;

    return false;
}

void GloomwickSynthesiser::renderVoicesBetweenChanges (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    // Other kinds of voice render themselves; every bank then renders the
    // lanes whose voice plays.
    if (hasOtherVoices())
        for (auto* voice : voices)
            if (asGrooveVoice (voice) == nullptr)
                voice->renderNextBlock (outputAudio, startSample, numSamples);

    for (auto& entry : banks)
    {
        unsigned playing = 0;

        for (int lane = 0; lane < VoiceBank::maxVoices; ++lane)
        {
            auto* voice = entry.voices[(size_t) lane];

            if (voice == nullptr)
                continue;

            if (voice->getCurrentlyPlayingNote() >= 0)
                playing |= 1u << lane;
        }

        if (playing == 0)
            continue;

        const auto ended = entry.bank->render (playing, outputAudio, startSample, numSamples);

        for (int lane = 0; lane < VoiceBank::maxVoices; ++lane)
        {
            if (((ended >> lane) & 1u) != 0)
            {
                entry.voices[(size_t) lane]->endNote();

                // The chain no longer takes this note's expression.
                if (entry.bank->lanes.records[(size_t) lane].offsets != MacroOffsets {})
                    expressionChanged();
            }
        }
    }
}

void GloomwickSynthesiser::setRenderSettings (const RenderSettings& settings, VoiceLanes::SettingsChange change) noexcept
{
    // The voices fill each bank's lanes from the first, in the order they were added.
    const VoiceLanes* previous = nullptr;
    int previousLane = 0;

    for (auto& entry : banks)
    {
        int numLanes = 0;

        while (numLanes < VoiceBank::maxVoices && entry.voices[(size_t) numLanes] != nullptr)
            ++numLanes;

        if (numLanes == 0)
            continue;

        entry.bank->lanes.setRenderSettingsOfLanes (numLanes, settings, previous, previousLane, change);
        previous = &entry.bank->lanes;
        previousLane = numLanes - 1;
    }
}

void GloomwickSynthesiser::setTuning (const TuningTable& newTuning) noexcept
{
    tuning = newTuning;
    retunedByMidi.store (false, std::memory_order_relaxed);
    retuneVoices();
}

void GloomwickSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! tuning.plays (midiNoteNumber))
        return;

    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);

    for (auto& entry : banks)
    {
        for (int lane = 0; lane < VoiceBank::maxVoices; ++lane)
        {
            if (auto& r = entry.bank->lanes.records[(size_t) lane]; r.justStarted)
            {
                r.justStarted = false;
                r.channel = juce::jlimit (1, 16, midiChannel);
                giveChannelExpression (entry.bank->lanes, lane);
            }
        }
    }
}

void GloomwickSynthesiser::setMinimumRenderingSubdivisionSize (int numSamples, bool shouldBeStrict) noexcept
{
    juce::Synthesiser::setMinimumRenderingSubdivisionSize (numSamples, shouldBeStrict);
    minimumSubBlockSize = numSamples;
    subBlockSubdivisionIsStrict = shouldBeStrict;
}

void GloomwickSynthesiser::renderNextBlock (juce::AudioBuffer<float>& outputAudio,
                                            const juce::MidiBuffer& inputMidi,
                                            int startSample,
                                            int numSamples,
                                            SettingsChanges* settingsChanges)
{
    jassert (getSampleRate() > 0.0);
    const auto render = outputAudio.getNumChannels() > 0;
    auto event = inputMidi.findNextSamplePosition (startSample);
    bool firstEvent = true;

    const juce::ScopedLock sl (lock);
    const juce::ScopedValueSetter<SettingsChanges*> changesDuringBlock (changes, settingsChanges);

    // Every voice plays in the synthesiser's tuning, whatever it was pointed at.
    for (auto& entry : banks)
        for (auto* voice : entry.voices)
            if (voice != nullptr)
                voice->setTuning (&tuning);

    callClock = sampleClock;
    callStart = startSample;
    sampleClock += std::max (numSamples, 0);
    chainBefore = chainNow;
    numChainSteps = 0;
    const auto callEnd = startSample + std::max (numSamples, 0);

    // A controller's glide starts at the event's own sample, even where the
    // event is applied at the start of a piece before it.
    const auto handleAt = [&] (const juce::MidiMessageMetadata& m)
    {
        renderPosition = std::min (startSample, callEnd);
        eventPosition = juce::jlimit (renderPosition, callEnd, m.samplePosition);
        handleEventInPlace (m);
    };

    for (; numSamples > 0 && event != inputMidi.cend(); ++event)
    {
        const auto metadata = *event;
        const auto samplesToEvent = metadata.samplePosition - startSample;

        if (samplesToEvent >= numSamples)
            break;

        // Events closer than the smallest piece apply where the piece starts.
        if (samplesToEvent >= ((firstEvent && ! subBlockSubdivisionIsStrict) ? 1 : minimumSubBlockSize))
        {
            firstEvent = false;

            if (render)
                renderVoices (outputAudio, startSample, samplesToEvent);

            startSample += samplesToEvent;
            numSamples -= samplesToEvent;
        }

        handleAt (metadata);
    }

    if (numSamples > 0 && render)
        renderVoices (outputAudio, startSample, numSamples);

    // Events past the block's end count at its end.
    startSample = callEnd;

    for (; event != inputMidi.cend(); ++event)
        handleAt (*event);
}

void GloomwickSynthesiser::handleEventInPlace (const juce::MidiMessageMetadata& metadata)
{
    if (metadata.numBytes > 0 && metadata.data[0] == 0xf0)
    {
        // F0, the body, and F7 when the sender ended the message properly.
        const auto ended = metadata.numBytes > 1 && metadata.data[metadata.numBytes - 1] == 0xf7;
        handleSysExBody (metadata.data + 1, metadata.numBytes - (ended ? 2 : 1));
        return;
    }

    handleMidiEvent (metadata.getMessage());
}

void GloomwickSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isSysEx())
    {
        handleSysExBody (message.getSysExData(), message.getSysExDataSize());
        return;
    }

    juce::Synthesiser::handleMidiEvent (message);
}

void GloomwickSynthesiser::handleSysExBody (const juce::uint8* body, int size) noexcept
{
    if (applyMidiTuningMessage (tuning, body, size))
    {
        retunedByMidi.store (true, std::memory_order_relaxed);
        retuneVoices();
    }
}

void GloomwickSynthesiser::retuneVoices() noexcept
{
    for (auto* voice : voices)
        if (auto* grooveVoice = asGrooveVoice (voice))
            grooveVoice->retune();
}

juce::SynthesiserVoice* GloomwickSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                                int,
                                                                int midiNoteNumber) const
{
    // Reuse the oldest notes first; protect the lowest and the highest held
    // notes (even sustained ones, but not released ones) unless nothing else is left.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    size_t count = 0;

    for (auto* voice : voices)
    {
        if (count == candidates.size() || ! voice->canPlaySound (soundToPlay))
            continue;

        candidates[count++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (count == 0)
        return nullptr;

    const auto first = candidates.begin();
    const auto last = first + static_cast<std::ptrdiff_t> (count);
    std::sort (first, last, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) noexcept
               { return a->wasStartedBefore (*b); });

    // With one held note there is nothing to protect at the top.
    if (top == low)
        top = nullptr;

    const auto oldest = [&] (auto&& isWanted) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (first, last, isWanted);
        return found != last ? *found : nullptr;
    };

    const auto unprotected = [&] (const juce::SynthesiserVoice* v)
    { return v != low && v != top; };

    if (auto* v = oldest ([&] (auto* c)
                          { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = oldest ([&] (auto* c)
                          { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;

    if (auto* v = oldest ([&] (auto* c)
                          { return unprotected (c) && ! c->isKeyDown(); }))
        return v;

    if (auto* v = oldest ([&] (auto* c)
                          { return unprotected (c); }))
        return v;

    // Only protected voices are left: the bass note keeps priority.
    return top != nullptr ? top : low;
}

} // namespace gloomwick::dsp
