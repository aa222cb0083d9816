#pragma once

#include "TempoMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gloomwick::render
{

//==============================================================================
/** One channel message of the file at its time in seconds. */
struct TimedMidiEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

/** Everything the renderer plays from a MIDI file: the channel messages of all
    tracks merged in time order, where the file ends, and its tempo map.
*/
struct MidiScript
{
    std::vector<TimedMidiEvent> events;
    double endSeconds = 0.0; ///< time of the file's last event, end-of-track included
    int numNoteOns = 0;
    TempoMap tempoMap;
};

/** A script, or one line saying why the input could not be used. */
struct MidiScriptResult
{
    MidiScript script;
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Reads a Standard MIDI File (type 0 or 1). */
MidiScriptResult loadMidiFile (const juce::File& file);

/** Turns a MIDI file already read (timestamps still in ticks) into a script. */
MidiScriptResult createMidiScript (const juce::MidiFile& file);

} // namespace gloomwick::render
