#include "PresetSelection.h"

#include "ParameterIds.h"

#include <utility>

//==============================================================================
void setParameterValue (juce::AudioProcessorValueTreeState& parameters,
                        const juce::String& parameterID,
                        float plainValue)
{
    auto* parameter = parameters.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (plainValue)));

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

//==============================================================================
int PresetSelection::clampIndex (int index)
{
    const auto numPresets = static_cast<int> (getFactoryPresets().size());
    return juce::jlimit (0, numPresets - 1, index);
}

void PresetSelection::applyPreset (int index)
{
    const auto clamped = clampIndex (index);
    currentIndex.store (clamped);
    changeCount.fetch_add (1);

    const auto& patch = getFactoryPresets()[static_cast<size_t> (clamped)].patch;

    // The patch stores positions 0..1; the macro parameters run 0..100.
    const std::pair<const char*, float> macroPositions[] = {
        { ParameterIds::groove, patch.macroGroove },
        { ParameterIds::fright, patch.macroFright },
        { ParameterIds::neon, patch.macroNeon },
        { ParameterIds::punch, patch.macroPunch },
        { ParameterIds::space, patch.macroSpace },
        { ParameterIds::age, patch.macroAge },
    };

    for (const auto& [parameterID, position] : macroPositions)
        setParameterValue (parameters, parameterID, static_cast<float> (position * 100.0));
}

void PresetSelection::applyPreset (int index, const std::array<juce::RangedAudioParameter*, 6>& macroParameters) noexcept
{
    const auto clamped = clampIndex (index);
    currentIndex.store (clamped);
    changeCount.fetch_add (1);

    const auto& patch = getFactoryPresets()[static_cast<size_t> (clamped)].patch;
    const float positions[] = { patch.macroGroove, patch.macroFright, patch.macroNeon, patch.macroPunch, patch.macroSpace, patch.macroAge };

    for (size_t i = 0; i < macroParameters.size(); ++i)
    {
        auto* parameter = macroParameters[i];

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (positions[i] * 100.0f)));

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

void PresetSelection::setCurrentIndex (int index)
{
    currentIndex.store (clampIndex (index));
    changeCount.fetch_add (1);
}

int PresetSelection::getCurrentIndex() const noexcept
{
    return currentIndex.load();
}

const FactoryPreset& PresetSelection::getCurrentPreset() const
{
    return getFactoryPresets()[static_cast<size_t> (clampIndex (currentIndex.load()))];
}

juce::String PresetSelection::getCurrentPresetName() const
{
    return getCurrentPreset().name;
}

juce::Array<int> PresetSelection::getPresetIndicesInCategory (const juce::String& category) const
{
    const auto& presets = getFactoryPresets();
    juce::Array<int> indices;

    for (size_t i = 0; i < presets.size(); ++i)
        if (category.isEmpty() || presets[i].category == category)
            indices.add (static_cast<int> (i));

    return indices;
}
