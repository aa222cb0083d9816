#pragma once

#include "PresetSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** Type of the saved document's root element. */
inline constexpr const char* stateRootType = "GloomwickState";

/** The saved state: the binary XML envelope around a "GloomwickState" document
    holding the version, the current preset's index and the parameter tree.
*/
juce::MemoryBlock createStateBlock (int currentPresetIndex, juce::AudioProcessorValueTreeState& parameters);

/** Restores a saved state. The preset index is restored without moving the
    knobs, so turned knobs come back as they were saved. Anything that is not a
    valid document changes nothing; values that are not finite are dropped.
*/
void restoreStateBlock (const void* data,
                        int sizeInBytes,
                        PresetSelection& presetSelection,
                        juce::AudioProcessorValueTreeState& parameters);

} // namespace gloomwick
