#include "OnScreenNotes.h"

namespace gloomwick
{

void OnScreenNotes::noteOn (int note, float velocity) noexcept
{
    // A note-on with velocity 0 would be read as a note-off: the softest touch is 1.
    const auto value = juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f));
    push (static_cast<std::uint8_t> (0x90 | (channel - 1)), note, static_cast<std::uint8_t> (value));
}

void OnScreenNotes::noteOff (int note) noexcept
{
    push (static_cast<std::uint8_t> (0x80 | (channel - 1)), note, 0);
}

void OnScreenNotes::push (std::uint8_t status, int note, std::uint8_t value) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        overflowed.store (true);
        return;
    }

    auto& message = messages[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    message = { status, static_cast<std::uint8_t> (note), value };
}

void OnScreenNotes::addToBlock (juce::MidiBuffer& midi) noexcept
{
    // The flag is taken before the queue: every note played before a lost one
    // is in the queue by the time the flag shows, so the all-notes-off comes
    // after all of them, the lost note's own note-on included.
    const auto lost = overflowed.exchange (false);

    if (const auto ready = fifo.getNumReady(); ready > 0)
    {
        const auto scope = fifo.read (ready);

        scope.forEach ([this, &midi] (int index)
                       {
                           const auto& message = messages[static_cast<size_t> (index)];
                           midi.addEvent (message.data(), static_cast<int> (message.size()), 0); });
    }

    if (lost)
        midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
}

} // namespace gloomwick
