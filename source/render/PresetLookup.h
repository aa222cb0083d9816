#pragma once

#include "processor/UserPresetStore.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace gloomwick::render
{

/** A preset found by index or name, or one line saying why none was. */
struct PresetLookup
{
    int index = -1; ///< the factory preset, or the one the user preset starts from
    std::optional<UserPreset> userPreset; ///< set when the name was one of the user's presets
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Whether --preset takes the text for a factory preset's index rather than a
    name: a whole number, with or without a sign or surrounding spaces.
*/
bool isPresetNumber (const juce::String& text);

/** Finds a factory preset by its index ("0" to "33") or its exact name.
    An unknown name is answered with the closest names.
*/
PresetLookup findPreset (const juce::String& indexOrName);

/** Finds a factory preset as above or, when no factory preset has the name,
    the user preset of exactly that name. A factory name always wins, and a
    whole number is always a factory index, so everything that found a factory
    preset before user presets existed still finds the same one.

    The folder is read only when the name is not a factory preset's.
*/
PresetLookup findPreset (const juce::String& indexOrName, const UserPresetStore& userPresets);

/** Up to maxNames preset names nearest to the text, best first; the factory
    names and then the extra ones are candidates.
*/
juce::StringArray findClosestPresetNames (const juce::String& text, int maxNames, const juce::StringArray& extraNames = {});

/** One line per preset: index, name and category separated by tabs; then one
    line per user preset: "-" (it has no index), name, the category of the
    factory preset it starts from, and "[user]".
*/
juce::String listPresets (const std::vector<UserPresetStore::Entry>& userPresets = {});

} // namespace gloomwick::render
