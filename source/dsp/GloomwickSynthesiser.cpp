#include "GloomwickSynthesiser.h"

#include <algorithm>

namespace gloomwick::dsp
{

void GloomwickSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    int numBankVoices = 0;

    for (auto* voice : voices)
    {
        auto* grooveVoice = dynamic_cast<GrooveVoice*> (voice);

        if (grooveVoice != nullptr)
            grooveVoice->setTuning (&tuning);

        if (grooveVoice != nullptr && numBankVoices < VoiceBank::maxVoices)
            bankVoices[(size_t) numBankVoices++] = grooveVoice;
        else
            voice->renderNextBlock (outputAudio, startSample, numSamples);
    }

    bank.render (bankVoices.data(), numBankVoices, outputAudio, startSample, numSamples);
}

void GloomwickSynthesiser::setTuning (const TuningTable& newTuning) noexcept
{
    tuning = newTuning;
    retunedByMidi.store (false, std::memory_order_relaxed);
    retuneVoices();
}

void GloomwickSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (tuning.plays (midiNoteNumber))
        juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void GloomwickSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isSysEx())
    {
        if (applyMidiTuningMessage (tuning, message.getSysExData(), message.getSysExDataSize()))
        {
            retunedByMidi.store (true, std::memory_order_relaxed);
            retuneVoices();
        }
        return;
    }

    juce::Synthesiser::handleMidiEvent (message);
}

void GloomwickSynthesiser::retuneVoices() noexcept
{
    for (auto* voice : voices)
        if (auto* grooveVoice = dynamic_cast<GrooveVoice*> (voice))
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
