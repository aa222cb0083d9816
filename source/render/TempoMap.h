#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gloomwick::render
{

//==============================================================================
/** Converts between a MIDI file's ticks, seconds and quarter notes, following
    every tempo change in the file, and knows its time signatures.

    A file with SMPTE timing (frames per second instead of ticks per quarter
    note) has no musical tempo; it is read as 120 BPM throughout.
*/
class TempoMap final
{
public:
    /** 120 BPM and 4/4 from the start, 960 ticks per quarter note. */
    TempoMap();

    /** Builds the map from the tempo and time-signature events of every track.
        The file's time format must be valid (see isUsableTimeFormat).
    */
    explicit TempoMap (const juce::MidiFile& file);

    /** False for a time format of zero ticks per quarter note or zero frames. */
    static bool isUsableTimeFormat (short timeFormat) noexcept;

    double ticksToSeconds (double ticks) const noexcept;
    double secondsToQuarterNotes (double seconds) const noexcept;

    /** The tempo in force at a time. */
    double getBpmAt (double seconds) const noexcept;

    struct TimeSignature
    {
        int numerator = 4, denominator = 4;
        double startQuarterNotes = 0.0; ///< where the signature (and a bar) begins
    };

    /** The time signature in force at a position in quarter notes. */
    TimeSignature getTimeSignatureAt (double quarterNotes) const noexcept;

    /** Where the bar holding the position begins, in quarter notes. */
    double getBarStartQuarterNotes (double quarterNotes) const noexcept;

private:
    struct Segment
    {
        double startTick = 0.0;
        double startSeconds = 0.0;
        double secondsPerTick = 0.0;
    };

    const Segment& segmentAtTick (double ticks) const noexcept;
    const Segment& segmentAtSeconds (double seconds) const noexcept;

    double ticksPerQuarterNote = 960.0;
    std::vector<Segment> segments; // ascending, never empty
    std::vector<TimeSignature> signatures; // ascending, never empty

    JUCE_LEAK_DETECTOR (TempoMap)
};

} // namespace gloomwick::render
