#include "StatePersistence.h"

#include "SafeXml.h"

#include <cmath>
#include <cstring>
#include <vector>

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

    /** A parameter named in a saved state, with its saved value normalised. */
    struct SavedValue
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };

    std::vector<SavedValue> readSavedValues (const juce::ValueTree& parametersState, juce::AudioProcessorValueTreeState& parameters)
    {
        std::vector<SavedValue> saved;

        for (const auto& child : parametersState)
        {
            const auto value = child.getProperty ("value");

            if (value.isVoid())
                continue;

            if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
                saved.push_back ({ parameter, parameter->convertTo0to1 (static_cast<float> (value)) });
        }

        return saved;
    }

    /** The tree writes a restored value only where it differs from the parameter's
        current value in its own units. A switch the host left at 0.65 reads as
        "on", so restoring "on" wrote nothing and the host went on seeing 0.65.
        Every parameter the state names is therefore set afterwards to exactly
        the normalised form of its saved value; the others keep theirs.
    */
    void replaceParameters (juce::ValueTree parametersState, juce::AudioProcessorValueTreeState& parameters)
    {
        dropNonFiniteValues (parametersState, parameters);
        const auto saved = readSavedValues (parametersState, parameters);

        parameters.replaceState (parametersState);

        for (const auto& [parameter, normalised] : saved)
            if (! juce::exactlyEqual (parameter->getValue(), normalised))
                parameter->setValueNotifyingHost (normalised);
    }
} // namespace

std::unique_ptr<juce::XmlElement> readEnvelope (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356) // "VC2!"
        return {};

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declaredLength <= 0)
        return {};

    const auto* text = bytes + 8;
    auto length = juce::jmin (sizeInBytes - 8, declaredLength);

    // The text ends at its first NUL, as the framework's string would.
    if (const auto* end = static_cast<const char*> (std::memchr (text, 0, static_cast<size_t> (length))))
        length = static_cast<int> (end - text);

    return parseUntrustedXml (text, static_cast<size_t> (length));
}

juce::MemoryBlock createStateBlock (int currentPresetIndex,
                                    juce::AudioProcessorValueTreeState& parameters,
                                    std::initializer_list<juce::ValueTree> extraElements)
{
    juce::ValueTree state (stateRootType);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("factoryPresetIndex", currentPresetIndex, nullptr);
    state.appendChild (parameters.copyState(), nullptr);

    for (const auto& extraElement : extraElements)
        if (extraElement.isValid())
            state.appendChild (extraElement.createCopy(), nullptr);

    juce::MemoryBlock block;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

juce::ValueTree restoreStateBlock (const void* data,
                                   int sizeInBytes,
                                   PresetSelection& presetSelection,
                                   juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = readEnvelope (data, sizeInBytes);
    if (xml == nullptr)
        return {};

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return {};

    if (tree.hasType (parameters.state.getType()))
    {
        replaceParameters (tree.createCopy(), parameters);
        return {};
    }

    if (! tree.hasType (stateRootType))
        return {};

    presetSelection.setCurrentIndex (static_cast<int> (tree.getProperty ("factoryPresetIndex", 0)));

    const auto saved = tree.getChildWithName (parameters.state.getType());
    if (saved.isValid())
        replaceParameters (saved.createCopy(), parameters);

    return tree;
}

} // namespace gloomwick
