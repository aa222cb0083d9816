#include "ProcessorSetup.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetSelection.h"
#include "processor/StatePersistence.h"
#include "processor/UserPresetLoader.h"

namespace gloomwick::render
{

juce::String readStateFile (const juce::File& file, juce::MemoryBlock& stateData)
{
    const auto name = file.getFullPathName().quoted();

    if (! file.existsAsFile())
        return "state file " + name + (file.isDirectory() ? " is a directory" : " does not exist");

    if (! file.loadFileAsData (stateData))
        return "cannot read state file " + name;

    // Read with the processor's own checks: a crafted file must not get to
    // the framework's parser, which it can hang or crash.
    const auto xml = gloomwick::readEnvelope (stateData.getData(), static_cast<int> (stateData.getSize()));

    if (xml == nullptr || ! (xml->hasTagName (gloomwick::stateRootType) || xml->hasTagName ("PARAMETERS")))
        return name + " is not a saved Gloomwick state";

    return {};
}

void applyOptions (GloomwickAudioProcessor& processor,
                   const RenderOptions& options,
                   const juce::MemoryBlock& stateData,
                   int presetIndex,
                   const std::optional<UserPreset>& userPreset)
{
    if (! stateData.isEmpty())
        processor.setStateInformation (stateData.getData(), static_cast<int> (stateData.getSize()));

    // Loaded as the plug-in loads it. No file name is recorded: the renderer
    // never saves the processor's state, so where it came from goes nowhere.
    if (userPreset)
        UserPresets::load (processor, *userPreset, {});
    else if (presetIndex >= 0)
        processor.selectPreset (presetIndex);

    auto& parameters = processor.parameters;

    if (options.volumeDb)
        setParameterValue (parameters, ParameterIds::outputGain, *options.volumeDb);

    if (options.tempoSync)
        setParameterValue (parameters, ParameterIds::tempoSync, *options.tempoSync ? 1.0f : 0.0f);

    if (options.bypass)
        setParameterValue (parameters, ParameterIds::bypass, *options.bypass ? 1.0f : 0.0f);

    for (size_t i = 0; i < options.macros.size(); ++i)
        if (options.macros[i])
            setParameterValue (parameters, ParameterIds::macros[i], *options.macros[i]);

    if (options.mpeMode)
        processor.getExpressionSettings().setMpeMode (*options.mpeMode);
}

juce::String applyTuningFiles (GloomwickAudioProcessor& processor, const RenderOptions& options)
{
    if (options.scaleFile != juce::File())
        if (const auto result = processor.tuning.loadScaleFile (options.scaleFile); result.failed())
            return "scale file " + options.scaleFile.getFullPathName().quoted() + ": " + result.getErrorMessage();

    if (options.mappingFile != juce::File())
        if (const auto result = processor.tuning.loadMappingFile (options.mappingFile); result.failed())
            return "keyboard mapping " + options.mappingFile.getFullPathName().quoted() + ": " + result.getErrorMessage();

    return {};
}

void prepareForRender (GloomwickAudioProcessor& processor,
                       double sampleRate,
                       int blockSize,
                       std::optional<juce::int64> seed)
{
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Preparation builds fresh voices that seed themselves from the clock, so
    // a fixed seed has to be given after it.
    if (seed)
        processor.setRandomSeed (*seed);
}

} // namespace gloomwick::render
