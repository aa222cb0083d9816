#pragma once

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>

namespace gloomwick::render
{

/** A factory preset as a JSON document: index, name, category, description,
    tags, the macro positions the processor shows once the preset is selected
    (0 to 100), and every field of its patch and of its four layers by name.
*/
juce::String presetToJson (int presetIndex, const std::array<float, ParameterIds::numMacros>& macroPositions);

/** The shortest decimal text that reads back as exactly the same float. */
juce::String formatJsonNumber (float value);

} // namespace gloomwick::render
