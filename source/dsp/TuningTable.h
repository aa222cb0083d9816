#pragma once

#include "ScalaFiles.h"

#include <array>
#include <cstdint>

namespace gloomwick::dsp
{

//==============================================================================
/** The frequency of every MIDI key. A key at 0 Hz plays nothing.

    The standard table is the keyboard's own tuning (12-tone equal temperament,
    A4 = 440 Hz); the voices then keep computing their pitch exactly as they
    always have, so an untuned instrument sounds bit for bit as before.
*/
struct TuningTable
{
    static constexpr int numKeys = 128;

    std::array<double, numKeys> hz {};
    bool isStandard = true;

    /** 12-tone equal temperament, A4 = 440 Hz. */
    static TuningTable standard() noexcept;

    bool plays (int key) const noexcept { return key >= 0 && key < numKeys && hz[(std::size_t) key] > 0.0; }
};

/** Frequencies from a scale and a keyboard mapping. Keys outside the mapping's
    first..last range and keys on an "x" entry play nothing. Extreme pitches are
    held within 0.001 Hz..100 kHz.
*/
TuningTable makeTuningTable (const Scale& scale, const KeyboardMapping& mapping);

//==============================================================================
/** Applies one MIDI Tuning Standard system-exclusive message to the table.

    `data` is the message without its F0/F7 framing, as juce::MidiMessage's
    getSysExData gives it. Understood, in their real-time (7F) and non-real-time
    (7E) forms and for any device ID: the bulk tuning dump (08 01) and the
    key-based dump with a bank (08 04), single-note tuning changes without and
    with a bank (08 02, 08 07), and scale/octave tuning in its 1-byte and 2-byte
    forms (08 08, 08 09). There is one tuning: program and bank numbers are not
    told apart. Scale/octave tuning applies when the message names any channel.

    Returns true when the message was a tuning change it applied; anything else
    leaves the table alone. Allocates nothing and never throws.
*/
bool applyMidiTuningMessage (TuningTable& table, const std::uint8_t* data, int size) noexcept;

} // namespace gloomwick::dsp
