#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::render
{

/** The phrase played when no MIDI file is given: two bars of a minor funk riff
    with chord stabs at 112 BPM, then a held chord, about five and a half
    seconds in all. Built as a MIDI file so it takes the same road as a real one.
*/
juce::MidiFile createDemoPhrase();

} // namespace gloomwick::render
