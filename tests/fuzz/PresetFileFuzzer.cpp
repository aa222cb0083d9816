// libFuzzer target: arbitrary bytes into the preset-file reader. Whatever
// arrives, the reader either refuses it with a reason or gives a preset that
// holds to every rule a written file does, and that reads back unchanged once
// written.
#include "processor/UserPreset.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace gloomwick;

    UserPreset preset;
    const auto result = UserPresetFile::parse (data, size, preset);

    if (result.failed())
    {
        // One line, said about the file.
        check (result.getErrorMessage().isNotEmpty());
        check (! result.getErrorMessage().containsAnyOf ("\r\n"));
        return 0;
    }

    check (UserPresetFile::checkName (preset.name).wasOk());
    check (preset.factoryIndex >= 0 && preset.factoryIndex < 34);

    for (auto value : preset.macros)
        check (std::isfinite (value) && value >= UserPresetFile::macroMin && value <= UserPresetFile::macroMax);

    check (std::isfinite (preset.volume) && preset.volume >= UserPresetFile::volumeMin && preset.volume <= UserPresetFile::volumeMax);

    const auto text = UserPresetFile::toText (preset);
    UserPreset again;
    check (UserPresetFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), again).wasOk());
    check (again == preset);
    return 0;
}
