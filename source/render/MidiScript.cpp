#include "MidiScript.h"

#include <algorithm>
#include <array>

namespace gloomwick::render
{

namespace
{
    bool isPlayable (const juce::MidiMessage& m)
    {
        // Meta events mean nothing to the voices; system-exclusive messages go
        // through, for the MIDI tuning messages among them.
        return m.isSysEx() || (! m.isMetaEvent() && m.getChannel() > 0);
    }

    int keyOf (const juce::MidiMessage& m)
    {
        return (m.getChannel() - 1) * 128 + m.getNoteNumber();
    }

    /** The file reader puts note-offs before note-ons that share a tick, so a
        note that ends where the next one on the same key starts is released
        first. For a note of zero length that order turns the note into one that
        never ends. This puts such a note-off back after its note-on whenever
        the key is not already sounding.
    */
    std::vector<juce::MidiMessage> restoreZeroLengthNotes (const juce::MidiMessageSequence& track)
    {
        std::vector<juce::MidiMessage> messages;
        messages.reserve ((size_t) track.getNumEvents());

        for (const auto* holder : track)
            if (isPlayable (holder->message) || holder->message.isEndOfTrackMetaEvent())
                messages.push_back (holder->message);

        std::array<int, 16 * 128> held {};
        size_t groupStart = 0;

        while (groupStart < messages.size())
        {
            const auto stamp = messages[groupStart].getTimeStamp();
            auto groupEnd = groupStart;

            while (groupEnd < messages.size() && juce::exactlyEqual (messages[groupEnd].getTimeStamp(), stamp))
                ++groupEnd;

            for (auto i = groupStart; i < groupEnd;)
            {
                const auto& m = messages[i];

                if (m.isNoteOff() && held[(size_t) keyOf (m)] == 0)
                {
                    const auto key = keyOf (m);
                    const auto on = std::find_if (messages.begin() + (std::ptrdiff_t) i + 1,
                                                  messages.begin() + (std::ptrdiff_t) groupEnd,
                                                  [key] (const juce::MidiMessage& x)
                                                  { return x.isNoteOn() && keyOf (x) == key; });

                    if (on != messages.begin() + (std::ptrdiff_t) groupEnd)
                    {
                        std::rotate (messages.begin() + (std::ptrdiff_t) i, messages.begin() + (std::ptrdiff_t) i + 1, on + 1);
                        continue;
                    }
                }

                if (m.isNoteOn())
                    ++held[(size_t) keyOf (m)];
                else if (m.isNoteOff())
                    held[(size_t) keyOf (m)] = std::max (0, held[(size_t) keyOf (m)] - 1);

                ++i;
            }

            groupStart = groupEnd;
        }

        return messages;
    }
} // namespace

MidiScriptResult createMidiScript (const juce::MidiFile& file)
{
    MidiScriptResult result;

    if (! TempoMap::isUsableTimeFormat (file.getTimeFormat()))
    {
        result.error = "its time format (zero ticks per quarter note) is not usable";
        return result;
    }

    auto& script = result.script;
    script.tempoMap = TempoMap (file);

    struct TickedEvent
    {
        double tick;
        juce::MidiMessage message;
    };

    std::vector<TickedEvent> merged;
    double lastTick = 0.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        if (const auto* track = file.getTrack (t))
        {
            lastTick = std::max (lastTick, track->getEndTime());

            for (auto& m : restoreZeroLengthNotes (*track))
                if (isPlayable (m))
                    merged.push_back ({ m.getTimeStamp(), m });
        }
    }

    // Tracks are merged by time; at the same tick the earlier track goes first
    // and each track keeps its own order.
    std::stable_sort (merged.begin(), merged.end(), [] (const TickedEvent& a, const TickedEvent& b)
                      { return a.tick < b.tick; });

    script.events.reserve (merged.size());

    for (auto& e : merged)
    {
        script.numNoteOns += e.message.isNoteOn() ? 1 : 0;
        script.events.push_back ({ script.tempoMap.ticksToSeconds (e.tick), e.message });
    }

    script.endSeconds = script.tempoMap.ticksToSeconds (lastTick);
    return result;
}

MidiScriptResult loadMidiFile (const juce::File& file)
{
    MidiScriptResult result;
    const auto name = file.getFullPathName().quoted();

    if (! file.existsAsFile())
    {
        result.error = "MIDI file " + name + (file.isDirectory() ? " is a directory" : " does not exist");
        return result;
    }

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        result.error = "cannot read MIDI file " + name + ": " + stream.getStatus().getErrorMessage();
        return result;
    }

    juce::MidiFile midi;
    int fileType = -1;

    if (! midi.readFrom (stream, false, &fileType))
    {
        result.error = name + " is not a Standard MIDI File, or it is truncated";
        return result;
    }

    if (fileType != 0 && fileType != 1)
    {
        result.error = name + " is a type " + juce::String (fileType) + " MIDI file; only types 0 and 1 can be rendered";
        return result;
    }

    result = createMidiScript (midi);

    if (! result.ok())
        result.error = name + ": " + result.error;
    else if (result.script.numNoteOns == 0)
        result.error = name + " holds no notes to play";

    return result;
}

} // namespace gloomwick::render
