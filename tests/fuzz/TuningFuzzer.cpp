// libFuzzer target: arbitrary bytes as a scale file, a keyboard mapping and a
// MIDI tuning message. A reader may refuse the text, but never crash, and what
// it accepts must give a table of finite frequencies within the audible bounds.
#include "dsp/ScalaFiles.h"
#include "dsp/TuningTable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void checkTable (const gloomwick::dsp::TuningTable& table)
{
    for (auto hz : table.hz)
        if (! std::isfinite (hz) || hz < 0.0 || hz > 100000.0)
            std::abort();
}

void checkRefusal (const gloomwick::dsp::ParseError& error)
{
    if (error.line < 1 || error.reason.empty())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace gloomwick::dsp;

    const std::string_view text (reinterpret_cast<const char*> (data), size);

    const auto scale = parseScale (text);
    const auto mapping = parseKeyboardMapping (text);
    if (! scale)
        checkRefusal (scale.error);
    if (! mapping)
        checkRefusal (mapping.error);

    if (scale)
    {
        checkTable (makeTuningTable (*scale.value, KeyboardMapping::linearFromMiddleC()));
        if (mapping)
            checkTable (makeTuningTable (*scale.value, *mapping.value));
    }
    if (mapping)
        checkTable (makeTuningTable (Scale::twelveToneEqual(), *mapping.value));

    // The same bytes as a system-exclusive message; data bytes are 7-bit on the wire.
    std::uint8_t message[1024];
    const auto n = size < sizeof (message) ? size : sizeof (message);
    for (std::size_t i = 0; i < n; ++i)
        message[i] = (std::uint8_t) (data[i] & 0x7f);
    if (n > 0)
        message[0] = (data[0] & 0x80) != 0 ? 0x7e : 0x7f;
    if (n > 2)
        message[2] = 0x08;
    auto table = TuningTable::standard();
    applyMidiTuningMessage (table, message, (int) n);
    checkTable (table);
    return 0;
}
