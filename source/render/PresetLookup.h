#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::render
{

/** A preset found by index or name, or one line saying why none was. */
struct PresetLookup
{
    int index = -1;
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Finds a factory preset by its index ("0" to "33") or its exact name.
    An unknown name is answered with the closest names.
*/
PresetLookup findPreset (const juce::String& indexOrName);

/** Up to maxNames preset names nearest to the text, best first. */
juce::StringArray findClosestPresetNames (const juce::String& text, int maxNames);

/** One line per preset: index, name and category separated by tabs. */
juce::String listPresets();

} // namespace gloomwick::render
