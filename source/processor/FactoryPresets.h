#pragma once

#include "../dsp/Patch.h"

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/** One factory sound: what the user sees of it, plus the complete patch.

    A preset's position in the table (0 to 33) is its identity everywhere: host
    program number, saved state and browser row.
*/
struct FactoryPreset
{
    juce::String name; ///< shown in the preset bar, the browser and the host's program list
    juce::String category; ///< one of getPresetCategories(), compared exactly
    juce::String description; ///< one sentence about the sound; not displayed
    juce::StringArray tags; ///< four lower-case keywords; not displayed or searched
    gloomwick::dsp::Patch patch; ///< the sound, including the macro positions it was voiced for
};

//==============================================================================
/** The 34 factory presets in their fixed order.

    Built on the first call (thread-safe) and never changed afterwards, so any
    thread, the audio thread included, may read it without a lock.
*/
const std::vector<FactoryPreset>& getFactoryPresets();

/** The six category names in the order the browser shows them:
    "Bass", "Stab", "Lead", "Pad", "Bell", "FX".
*/
juce::StringArray getPresetCategories();
