/*
 * Turns MIDI ticks into seconds and quarter notes by building a list of tempo segments, each
 * holding a start tick, the seconds at that tick and a fixed seconds-per-tick rate, from the tempo
 * events of all tracks. It also keeps a list of time signatures placed in quarter notes. Every
 * lookup binary-searches the matching list for the entry in force and works out the answer from
 * it. SMPTE files get a single segment with no tempo changes. Both lists start with a default
 * entry at zero, so no lookup ever meets an empty list.
 */
#include "TempoMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gloomwick::render
{

namespace
{
    constexpr double defaultSecondsPerQuarterNote = 0.5; // 120 BPM

    // A negative format is SMPTE: the high byte holds minus the frames per second and the low byte
    // the subframes per frame, so a high byte of -25 and a low byte of 40 give 1000 ticks a
    // second.
    bool isSmpte (short timeFormat) noexcept { return timeFormat < 0; }
    int smpteFramesPerSecond (short timeFormat) noexcept { return -(timeFormat >> 8); }
    int smpteSubframes (short timeFormat) noexcept { return timeFormat & 0xff; }

    /** Every event of every track that the predicate picks, with its tick, sorted by tick.
        Of several at the same tick the one from the later track (or later in its
        track) wins, which is the last one in the sorted list.
    */
    template <typename Predicate>
    std::vector<std::pair<double, juce::MidiMessage>> collectEvents (const juce::MidiFile& file, Predicate predicate)
    {
        // The message timestamp is read as the event's tick.
        std::vector<std::pair<double, juce::MidiMessage>> events;

        for (int t = 0; t < file.getNumTracks(); ++t)
            if (const auto* track = file.getTrack (t))
                for (const auto* holder : *track)
                    if (predicate (holder->message))
                        events.emplace_back (holder->message.getTimeStamp(), holder->message);

        // The sort is stable, so events at equal ticks keep track order and the last of them is
        // the one applied.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                          { return a.first < b.first; });
        return events;
    }
} // namespace

//==============================================================================
TempoMap::TempoMap()
{
    // With the default 960 ticks, each tick is 0.5 / 960 seconds.
    segments.push_back ({ 0.0, 0.0, defaultSecondsPerQuarterNote / ticksPerQuarterNote });
    signatures.push_back ({});
}

TempoMap::TempoMap (const juce::MidiFile& file)
{
    const auto timeFormat = file.getTimeFormat();
    jassert (isUsableTimeFormat (timeFormat));

    if (isSmpte (timeFormat))
    {
        // Ticks are fractions of a second; choose the tick count of a quarter
        // note so that the one segment runs at 120 BPM.
        const auto ticksPerSecond = static_cast<double> (smpteFramesPerSecond (timeFormat) * smpteSubframes (timeFormat));
        // At 1000 ticks a second this gives 500 ticks per quarter note, and getBpmAt then returns
        // 60 / (0.001 * 500) = 120.
        ticksPerQuarterNote = ticksPerSecond * defaultSecondsPerQuarterNote;
        segments.push_back ({ 0.0, 0.0, 1.0 / ticksPerSecond });
        signatures.push_back ({});
        return;
    }

    ticksPerQuarterNote = static_cast<double> (timeFormat & 0x7fff);
    // This 120 BPM segment covers every tick before the first tempo event.
    segments.push_back ({ 0.0, 0.0, defaultSecondsPerQuarterNote / ticksPerQuarterNote });

    for (const auto& [tick, message] : collectEvents (file, [] (const juce::MidiMessage& m)
                                                      { return m.isTempoMetaEvent(); }))
    {
        const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();

        // A tempo of zero would squeeze the rest of the file into one instant.
        if (! (secondsPerQuarter > 0.0) || ! std::isfinite (secondsPerQuarter))
            continue;

        const auto secondsPerTick = secondsPerQuarter / ticksPerQuarterNote;
        auto& last = segments.back();

        // Events come sorted, so this only catches a tempo at the current segment's start tick,
        // such as one at tick 0. It replaces the rate and adds no zero-length segment.
        if (tick <= last.startTick)
        {
            last.secondsPerTick = secondsPerTick;
            continue;
        }

        // With 480 ticks per quarter note and the default 0.5 / 480 seconds per tick, a change at
        // tick 960 starts at 1.0 seconds.
        const auto startSeconds = last.startSeconds + (tick - last.startTick) * last.secondsPerTick;
        segments.push_back ({ tick, startSeconds, secondsPerTick });
    }

    // The default 4/4 at zero covers every position before the first time signature event.
    signatures.push_back ({});

    for (const auto& [tick, message] : collectEvents (file, [] (const juce::MidiMessage& m)
                                                      { return m.isTimeSignatureMetaEvent(); }))
    {
        int numerator = 4, denominator = 4;
        message.getTimeSignatureInfo (numerator, denominator);

        if (numerator <= 0 || denominator <= 0)
            continue;

        const TimeSignature signature { numerator, denominator, tick / ticksPerQuarterNote };

        // A signature at the same position as the last one replaces it, which is how one at zero
        // overrides the default 4/4.
        if (signature.startQuarterNotes <= signatures.back().startQuarterNotes)
            signatures.back() = signature;
        else
            signatures.push_back (signature);
    }
}

bool TempoMap::isUsableTimeFormat (short timeFormat) noexcept
{
    if (isSmpte (timeFormat))
        return smpteFramesPerSecond (timeFormat) > 0 && smpteSubframes (timeFormat) > 0;

    return timeFormat > 0;
}

//==============================================================================
const TempoMap::Segment& TempoMap::segmentAtTick (double ticks) const noexcept
{
    // upper_bound finds the first segment that starts after the tick, and the segment before it is
    // the one in force. Ticks before zero fall back to the first segment and extrapolate at its
    // rate.
    auto it = std::upper_bound (segments.begin(), segments.end(), ticks, [] (double t, const Segment& s)
                                { return t < s.startTick; });
    return it == segments.begin() ? segments.front() : *std::prev (it);
}

const TempoMap::Segment& TempoMap::segmentAtSeconds (double seconds) const noexcept
{
    auto it = std::upper_bound (segments.begin(), segments.end(), seconds, [] (double t, const Segment& s)
                                { return t < s.startSeconds; });
    return it == segments.begin() ? segments.front() : *std::prev (it);
}

double TempoMap::ticksToSeconds (double ticks) const noexcept
{
    const auto& s = segmentAtTick (ticks);
    return s.startSeconds + (ticks - s.startTick) * s.secondsPerTick;
}

double TempoMap::secondsToQuarterNotes (double seconds) const noexcept
{
    const auto& s = segmentAtSeconds (seconds);
    // This is the inverse of ticksToSeconds, searched by seconds, and the result is then divided
    // into quarter notes.
    return (s.startTick + (seconds - s.startSeconds) / s.secondsPerTick) / ticksPerQuarterNote;
}

double TempoMap::getBpmAt (double seconds) const noexcept
{
    // At 480 ticks per quarter note and 0.5 / 480 seconds per tick, this is 60 / 0.5 = 120.
    return 60.0 / (segmentAtSeconds (seconds).secondsPerTick * ticksPerQuarterNote);
}

TempoMap::TimeSignature TempoMap::getTimeSignatureAt (double quarterNotes) const noexcept
{
    auto it = std::upper_bound (signatures.begin(), signatures.end(), quarterNotes, [] (double q, const TimeSignature& s)
                                { return q < s.startQuarterNotes; });
    return it == signatures.begin() ? signatures.front() : *std::prev (it);
}

double TempoMap::getBarStartQuarterNotes (double quarterNotes) const noexcept
{
    const auto signature = getTimeSignatureAt (quarterNotes);
    // 6/8 gives 4 * 6 / 8 = 3 quarter notes per bar. With that signature starting at 4, position
    // 11 gives floor(7 / 3) = 2 bars, so the bar starts at 10.
    const auto barLength = 4.0 * signature.numerator / signature.denominator;
    const auto bars = std::floor ((quarterNotes - signature.startQuarterNotes) / barLength);
    return signature.startQuarterNotes + bars * barLength;
}

} // namespace gloomwick::render
