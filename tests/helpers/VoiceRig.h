#pragma once

#include "dsp/GloomwickSound.h"
#include "dsp/GloomwickSynthesiser.h"
#include "dsp/Patch.h"
#include "dsp/SynthesiserSetup.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gloomwick::test
{

//==============================================================================
/** One voice inside the product's synthesiser, driven block by block the way
    the processor drives its voices: settings handed over before every block,
    MIDI applied through the synthesiser. A GrooveVoice is rendered by the
    synthesiser's voice bank; other voices render themselves.
*/
template <typename Voice>
class VoiceRig
{
public:
    explicit VoiceRig (const dsp::RenderSettings& initialSettings, juce::int64 seed = 1, int blockSize = 256)
        : settings (initialSettings), block (blockSize)
    {
        dsp::setUpSynthesiser<Voice> (synth, settings.sampleRate, 1, [this, seed] (Voice& v, int)
                                      {
                                          voice = &v;
                                          v.setRandomSeed (seed); });
    }

    /** Starts a note as if it arrived in the next block's MIDI, after the
        block's settings were handed over.
    */
    void noteOn (int note, float velocity = 0.8f)
    {
        voice->setRenderSettings (settings);
        synth.noteOn (1, note, velocity);
    }

    void noteOff (int note, bool allowTailOff = true) { synth.noteOff (1, note, 0.0f, allowTailOff); }
    /** Applies a pitch-wheel move as a block's MIDI would (a block of no
        samples), so that notes started later take it too.
    */
    void pitchWheel (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::pitchWheel (1, value), 0);
        juce::AudioBuffer<float> noAudio (2, 1);
        synth.renderNextBlock (noAudio, midi, 0, 0);
    }
    void controller (int number, int value) { synth.handleController (1, number, value); }

    /** Sends a system-exclusive message (without its F0/F7) as a block's MIDI would. */
    void sysEx (const std::vector<std::uint8_t>& data)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::createSysExMessage (data.data(), (int) data.size()), 0);
        juce::AudioBuffer<float> noAudio (2, 1);
        synth.renderNextBlock (noAudio, midi, 0, 0);
    }

    dsp::GloomwickSynthesiser& synthesiser() noexcept { return synth; }

    /** Renders the given number of samples in blocks and returns channel 0;
        the settings' free-running beat advances with the audio.
    */
    std::vector<float> render (int numSamples)
    {
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        juce::AudioBuffer<float> buffer (2, block);

        for (int done = 0; done < numSamples; done += block)
        {
            const auto n = std::min (block, numSamples - done);
            voice->setRenderSettings (settings);
            buffer.clear();
            synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, n);

            for (int i = 0; i < n; ++i)
            {
                out.push_back (buffer.getSample (0, i));
                channelsDiffer = channelsDiffer || ! juce::exactlyEqual (buffer.getSample (1, i), buffer.getSample (0, i));
            }

            settings.freeBeat += n * settings.bpm / (settings.sampleRate * 60.0);
        }

        return out;
    }

    bool isPlaying() const { return voice->isVoiceActive(); }

    dsp::RenderSettings settings;
    Voice* voice = nullptr;
    bool channelsDiffer = false;

private:
    dsp::GloomwickSynthesiser synth;
    int block;
};

} // namespace gloomwick::test
