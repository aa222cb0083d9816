#include "DemoPhrase.h"

#include <initializer_list>

namespace gloomwick::render
{

juce::MidiFile createDemoPhrase()
{
    constexpr int ticksPerQuarter = 480;
    constexpr double bpm = 112.0;
    constexpr int channel = 1;

    juce::MidiMessageSequence track;

    auto tempo = juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / bpm));
    tempo.setTimeStamp (0.0);
    track.addEvent (tempo);

    auto signature = juce::MidiMessage::timeSignatureMetaEvent (4, 4);
    signature.setTimeStamp (0.0);
    track.addEvent (signature);

    const auto note = [&track] (int noteNumber, double startBeat, double lengthBeats, juce::uint8 velocity)
    {
        track.addEvent (juce::MidiMessage::noteOn (channel, noteNumber, velocity), startBeat * ticksPerQuarter);
        track.addEvent (juce::MidiMessage::noteOff (channel, noteNumber), (startBeat + lengthBeats) * ticksPerQuarter);
    };

    // The riff: eighth notes, accents on the beat.
    const int riff[2][8] = { { 45, 45, 57, 45, 48, 50, 52, 55 },
                             { 45, 45, 57, 45, 60, 57, 55, 52 } };

    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 8; ++step)
            note (riff[bar][step], bar * 4.0 + step * 0.5, 0.4, step % 2 == 0 ? 112 : 84);

    // Off-beat chord stabs over the riff.
    for (const auto beat : { 1.5, 5.5, 7.0 })
        for (const auto n : { 57, 60, 64, 67 })
            note (n, beat, 0.45, 96);

    // The held ending.
    for (const auto n : { 45, 57, 60, 64 })
        note (n, 8.0, 2.0, 100);

    track.updateMatchedPairs();

    auto end = juce::MidiMessage::endOfTrack();
    end.setTimeStamp (10.0 * ticksPerQuarter);
    track.addEvent (end);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

} // namespace gloomwick::render
