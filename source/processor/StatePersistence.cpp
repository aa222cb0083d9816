#include "StatePersistence.h"

#include <cmath>

namespace gloomwick
{

namespace
{
    /** Old hosts and hand-edited files can hold "nan" or "inf": such a value must
        never reach a parameter (and from there the audio path), so it is dropped
        and that parameter keeps the value it has now.
    */
    void dropNonFiniteValues (juce::ValueTree& parametersState, const juce::AudioProcessorValueTreeState& parameters)
    {
        for (int i = parametersState.getNumChildren(); --i >= 0;)
        {
            auto child = parametersState.getChild (i);
            const auto value = child.getProperty ("value");

            if (! value.isVoid() && ! std::isfinite (static_cast<double> (value)))
            {
                if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
                    child.setProperty ("value", parameter->convertFrom0to1 (parameter->getValue()), nullptr);
                else
                    parametersState.removeChild (i, nullptr);
            }
        }
    }

    void replaceParameters (juce::ValueTree parametersState, juce::AudioProcessorValueTreeState& parameters)
    {
        dropNonFiniteValues (parametersState, parameters);
        parameters.replaceState (parametersState);
    }
} // namespace

juce::MemoryBlock createStateBlock (int currentPresetIndex, juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree state (stateRootType);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("factoryPresetIndex", currentPresetIndex, nullptr);
    state.appendChild (parameters.copyState(), nullptr);

    juce::MemoryBlock block;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

void restoreStateBlock (const void* data,
                        int sizeInBytes,
                        PresetSelection& presetSelection,
                        juce::AudioProcessorValueTreeState& parameters)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    if (tree.hasType (parameters.state.getType()))
    {
        replaceParameters (tree.createCopy(), parameters);
        return;
    }

    if (! tree.hasType (stateRootType))
        return;

    presetSelection.setCurrentIndex (static_cast<int> (tree.getProperty ("factoryPresetIndex", 0)));

    const auto saved = tree.getChildWithName (parameters.state.getType());
    if (saved.isValid())
        replaceParameters (saved.createCopy(), parameters);
}

} // namespace gloomwick
