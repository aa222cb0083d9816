// libFuzzer target: arbitrary bytes into setStateInformation. Whatever arrives,
// the processor must survive it and still render a finite, bounded block.
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Fixture
{
    Fixture()
    {
        processor.prepareToPlay (48000.0, 256);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    GloomwickAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& p = f.processor;

    p.setStateInformation (data, static_cast<int> (size));

    if (p.presetSelection.getCurrentIndex() < 0 || p.presetSelection.getCurrentIndex() > 33)
        std::abort();

    f.midi.clear();
    f.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (f.buffer, f.midi);
    f.midi.clear();
    f.midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    p.processBlock (f.buffer, f.midi);

    for (int ch = 0; ch < f.buffer.getNumChannels(); ++ch)
        for (int s = 0; s < f.buffer.getNumSamples(); ++s)
        {
            const auto x = f.buffer.getSample (ch, s);
            if (! std::isfinite (x) || std::abs (x) > 0.86f)
                std::abort();
        }

    // Start every input from the same preset and knobs.
    p.setCurrentProgram (0);
    return 0;
}
