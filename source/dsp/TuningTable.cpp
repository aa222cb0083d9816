#include "TuningTable.h"

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

namespace
{
    constexpr double lowestHz = 0.001;
    constexpr double highestHz = 100000.0;

    double equalTemperedHz (double semitone) noexcept
    {
        return 440.0 * std::exp2 ((semitone - 69.0) / 12.0);
    }

    //==========================================================================
    // The MIDI Tuning Standard's frequency word: a semitone and a 14-bit
    // fraction of one. 7F 7F 7F means "leave this key as it is".
    bool setKeyFromWord (TuningTable& table, int key, const std::uint8_t* word) noexcept
    {
        if (key < 0 || key >= TuningTable::numKeys)
            return false;
        if (word[0] == 0x7f && word[1] == 0x7f && word[2] == 0x7f)
            return false;

        const double semitone = (double) (word[0] & 0x7f) + (double) (((word[1] & 0x7f) << 7) | (word[2] & 0x7f)) / 16384.0;
        table.hz[(std::size_t) key] = equalTemperedHz (semitone);
        table.isStandard = false;
        return true;
    }

    bool applyKeyDump (TuningTable& table, const std::uint8_t* words, int size) noexcept
    {
        // 16 bytes of name, then 128 frequency words.
        if (size < 16 + 3 * TuningTable::numKeys)
            return false;
        for (int key = 0; key < TuningTable::numKeys; ++key)
            setKeyFromWord (table, key, words + 16 + 3 * key);
        return true;
    }

    bool applyNoteChanges (TuningTable& table, const std::uint8_t* changes, int size) noexcept
    {
        if (size < 1)
            return false;
        const int count = std::min ((int) (changes[0] & 0x7f), (size - 1) / 4);
        for (int i = 0; i < count; ++i)
        {
            const auto* change = changes + 1 + 4 * i;
            setKeyFromWord (table, change[0] & 0x7f, change + 1);
        }
        return true;
    }

    bool applyScaleOctave (TuningTable& table, const std::uint8_t* body, int size, bool twoBytes) noexcept
    {
        if (size < 3 + (twoBytes ? 24 : 12))
            return false;
        if ((body[0] & 0x03) == 0 && (body[1] & 0x7f) == 0 && (body[2] & 0x7f) == 0)
            return true;

        std::array<double, 12> offsetCents {};
        for (int pc = 0; pc < 12; ++pc)
        {
            if (twoBytes)
            {
                const int value = ((body[3 + 2 * pc] & 0x7f) << 7) | (body[4 + 2 * pc] & 0x7f);
                offsetCents[(std::size_t) pc] = (double) (value - 8192) * 100.0 / 8192.0;
            }
            else
            {
                offsetCents[(std::size_t) pc] = (double) ((body[3 + pc] & 0x7f) - 64);
            }
        }

        for (int key = 0; key < TuningTable::numKeys; ++key)
            table.hz[(std::size_t) key] = equalTemperedHz ((double) key + offsetCents[(std::size_t) (key % 12)] / 100.0);
        table.isStandard = false;
        return true;
    }
} // namespace

//==============================================================================
TuningTable TuningTable::standard() noexcept
{
    TuningTable t;
    for (int key = 0; key < numKeys; ++key)
        t.hz[(std::size_t) key] = equalTemperedHz ((double) key);
    t.isStandard = true;
    return t;
}

TuningTable makeTuningTable (const Scale& scale, const KeyboardMapping& mapping)
{
    TuningTable table;
    table.isStandard = false;

    long long referenceDegree = 0;
    if (! mapping.degreeOfKey (mapping.referenceKey, (int) scale.cents.size(), referenceDegree))
        referenceDegree = 0;
    const double referenceCents = scale.centsOfDegree (referenceDegree);

    for (int key = 0; key < TuningTable::numKeys; ++key)
    {
        long long degree = 0;
        if (key < mapping.firstKey || key > mapping.lastKey || ! mapping.degreeOfKey (key, (int) scale.cents.size(), degree))
        {
            table.hz[(std::size_t) key] = 0.0;
            continue;
        }

        const double hz = mapping.referenceHz * std::exp2 ((scale.centsOfDegree (degree) - referenceCents) / 1200.0);
        table.hz[(std::size_t) key] = std::clamp (hz, lowestHz, highestHz);
    }

    return table;
}

bool applyMidiTuningMessage (TuningTable& table, const std::uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < 4 || (data[0] != 0x7e && data[0] != 0x7f) || data[2] != 0x08)
        return false;

    const auto* body = data + 4;
    const int bodySize = size - 4;

    switch (data[3])
    {
        case 0x01: // bulk dump: program, name, 128 words, checksum
            return bodySize >= 1 && applyKeyDump (table, body + 1, bodySize - 1);
        case 0x04: // key-based dump: bank, program, name, 128 words, checksum
            return bodySize >= 2 && applyKeyDump (table, body + 2, bodySize - 2);
        case 0x02: // single-note change: program, count, changes
            return bodySize >= 1 && applyNoteChanges (table, body + 1, bodySize - 1);
        case 0x07: // single-note change with a bank: bank, program, count, changes
            return bodySize >= 2 && applyNoteChanges (table, body + 2, bodySize - 2);
        case 0x08:
            return applyScaleOctave (table, body, bodySize, false);
        case 0x09:
            return applyScaleOctave (table, body, bodySize, true);
        default:
            return false;
    }
}

} // namespace gloomwick::dsp
