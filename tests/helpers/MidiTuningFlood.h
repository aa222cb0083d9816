#pragma once

// MIDI Tuning Standard messages as a sequencer, a tuning program or a damaged
// cable sends them, for the suites that flood the audio thread with them.

#include <cstdint>
#include <random>
#include <vector>

namespace gloomwick::test
{

/** One tuning message's system-exclusive body (without F0/F7), of a random form:
    real-time or non-real-time single-note changes with and without a bank, the
    bulk and key-based dumps, scale/octave tuning in its 1-byte and 2-byte forms,
    any device ID, random (and "no change") data; one in ten is cut short or has a
    byte changed.
*/
inline std::vector<std::uint8_t> randomMidiTuningMessage (std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick (0, 99), data (0, 127);
    const auto dataByte = [&]
    { return (std::uint8_t) (pick (rng) < 5 ? 0x7f : data (rng)); };
    const auto device = (std::uint8_t) data (rng);

    std::vector<std::uint8_t> m;
    const auto form = pick (rng) % 8;

    const auto singleNoteChanges = [&] (bool realTime, bool withBank)
    {
        m = { (std::uint8_t) (realTime ? 0x7f : 0x7e), device, 0x08, (std::uint8_t) (withBank ? 0x07 : 0x02) };
        if (withBank)
            m.push_back (dataByte());
        m.push_back (dataByte()); // program
        const auto count = std::uniform_int_distribution<int> (1, 16) (rng);
        m.push_back ((std::uint8_t) count);
        for (int i = 0; i < 4 * count; ++i)
            m.push_back (dataByte()); // key, then the pitch in three bytes
    };

    const auto dump = [&] (bool keyBased)
    {
        m = { 0x7e, device, 0x08, (std::uint8_t) (keyBased ? 0x04 : 0x01) };
        if (keyBased)
            m.push_back (dataByte()); // bank
        m.push_back (dataByte()); // program
        for (int i = 0; i < 16; ++i)
            m.push_back ((std::uint8_t) ('a' + i));
        for (int i = 0; i < 3 * 128; ++i)
            m.push_back (dataByte());
        m.push_back (dataByte()); // checksum
    };

    const auto scaleOctave = [&] (bool twoBytes)
    {
        m = { (std::uint8_t) (pick (rng) < 50 ? 0x7f : 0x7e), device, 0x08, (std::uint8_t) (twoBytes ? 0x09 : 0x08) };
        for (int i = 0; i < 3; ++i)
            m.push_back ((std::uint8_t) data (rng)); // channel bits
        for (int i = 0; i < (twoBytes ? 24 : 12); ++i)
            m.push_back ((std::uint8_t) data (rng));
    };

    switch (form)
    {
        case 0:
            singleNoteChanges (true, false);
            break;
        case 1:
            singleNoteChanges (false, false);
            break;
        case 2:
            singleNoteChanges (true, true);
            break;
        case 3:
            singleNoteChanges (false, true);
            break;
        case 4:
            dump (false);
            break;
        case 5:
            dump (true);
            break;
        case 6:
            scaleOctave (false);
            break;
        default:
            scaleOctave (true);
            break;
    }

    if (pick (rng) < 10)
    {
        if (pick (rng) < 50)
            m.resize ((std::size_t) std::uniform_int_distribution<int> (0, (int) m.size() - 1) (rng));
        else
            m[(std::size_t) std::uniform_int_distribution<int> (0, (int) m.size() - 1) (rng)] = (std::uint8_t) data (rng);
    }

    return m;
}

} // namespace gloomwick::test
