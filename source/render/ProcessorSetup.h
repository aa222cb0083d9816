#pragma once

#include "RenderOptions.h"
#include "processor/UserPreset.h"

#include <juce_core/juce_core.h>

class GloomwickAudioProcessor;

namespace gloomwick::render
{

/** Reads a saved state file and checks that it is one the processor would
    take (the binary envelope around a "GloomwickState" or "PARAMETERS"
    document). Returns an empty string, or one line saying what is wrong.
*/
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& stateData);

/** Puts the processor into the state the options ask for, in this order:
    the saved state, then the preset (which moves the macros to its positions,
    or for a user preset to its saved macros, volume and tempo sync), then the
    single parameters (master volume, switches, macros) and the MPE mode,
    which win over both.

    @param presetIndex  -1 keeps the preset of the state, or preset 0
    @param userPreset   a user preset to load in place of the factory preset
*/
void applyOptions (GloomwickAudioProcessor& processor,
                   const RenderOptions& options,
                   const juce::MemoryBlock& stateData,
                   int presetIndex,
                   const std::optional<UserPreset>& userPreset = {});

/** Loads the tuning files the options name, the scale first, on top of the
    tuning the state brought. Returns an empty string, or one line naming the
    file, the line and the reason it was refused.
*/
juce::String applyTuningFiles (GloomwickAudioProcessor& processor, const RenderOptions& options);

/** Prepares the processor for an offline stereo render. With a seed, every
    voice gets its own fixed random sequence (start phases, drift, noise).
*/
void prepareForRender (GloomwickAudioProcessor& processor,
                       double sampleRate,
                       int blockSize,
                       std::optional<juce::int64> seed);

} // namespace gloomwick::render
