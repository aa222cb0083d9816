#pragma once

#include "PresetSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** Type of the saved document's root element. */
inline constexpr const char* stateRootType = "GloomwickState";

/** The saved state: the binary XML envelope around a "GloomwickState" document
    holding the version, the current preset's index and the parameter tree.
    The extra elements that are valid follow the parameter tree; readers that
    know only the parameter tree pass over them.
*/
juce::MemoryBlock createStateBlock (int currentPresetIndex,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    std::initializer_list<juce::ValueTree> extraElements = {});

/** The XML document inside a saved state: the framework's binary envelope,
    decoded as the framework does it, with the text parsed as untrusted XML.
    Nothing for a block that is not such an envelope or that the checks refuse.
*/
std::unique_ptr<juce::XmlElement> readEnvelope (const void* data, int sizeInBytes);

/** Restores a saved state. The preset index is restored without moving the
    knobs, so turned knobs come back as they were saved. Anything that is not a
    valid document changes nothing; values that are not finite are dropped.

    Returns the restored "GloomwickState" document, for the caller to take its
    extra elements from, or an invalid tree when no such document was restored
    (nothing at all, or a bare parameter tree).
*/
juce::ValueTree restoreStateBlock (const void* data,
                                   int sizeInBytes,
                                   PresetSelection& presetSelection,
                                   juce::AudioProcessorValueTreeState& parameters);

} // namespace gloomwick
