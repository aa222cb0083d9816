#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace gloomwick
{

//==============================================================================
/** Notes played on the stand-alone app's on-screen keyboard, on their way to
    the audio thread, which adds them to the start of its next block's MIDI.
    From there they take the path of any MIDI input: MIDI learn, the tuning and
    every expression a note carries apply to them as to a hardware keyboard's.

    One thread plays (the message thread), one thread takes (the audio thread);
    neither waits for the other and nothing is allocated after construction.
    A note that finds the queue full is dropped, and the next block stops every
    note instead, so that a lost note-off can never leave a note sounding.
*/
class OnScreenNotes final
{
public:
    /** More notes than any pair of hands plays between two blocks. */
    static constexpr int capacity = 256;

    OnScreenNotes() = default;

    //==============================================================================
    /** The MIDI channel the notes play on. */
    static constexpr int channel = 1;

    /** Message thread: a key goes down. Note 0 to 127, velocity 0 to 1. */
    void noteOn (int note, float velocity) noexcept;

    /** Message thread: a key comes up. */
    void noteOff (int note) noexcept;

    //==============================================================================
    /** Audio thread: appends the notes played since the last call, in their order,
        at the block's first sample, followed by an all-notes-off message for the
        channel after an overflow.
    */
    void addToBlock (juce::MidiBuffer& midi) noexcept;

    /** Any thread: true while notes wait for the audio thread. */
    bool hasPendingNotes() const noexcept { return fifo.getNumReady() > 0 || overflowed.load(); }

private:
    void push (std::uint8_t status, int note, std::uint8_t value) noexcept;

    using Message = std::array<std::uint8_t, 3>;

    // The framework's FIFO keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Message, capacity + 1> messages {};
    std::atomic<bool> overflowed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenNotes)
};

} // namespace gloomwick
