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

    /** Nesting far beyond anything this program writes (three levels) is refused
        before the parser's recursion can exhaust the stack.
    */
    bool nestingIsReasonable (const char* text, size_t length)
    {
        constexpr int maxDepth = 64;
        auto depth = 0;

        for (size_t i = 0; i + 1 < length; ++i)
        {
            if (text[i] == '<')
            {
                const auto next = text[i + 1];

                if (next == '/')
                    --depth;
                else if (next != '?' && next != '!' && ++depth > maxDepth)
                    return false;
            }
            else if (text[i] == '/' && text[i + 1] == '>')
            {
                --depth;
            }
        }

        return true;
    }

    /** The framework's binary XML envelope, decoded as the framework does it, but
        refusing text that is not valid UTF-8 or is absurdly nested: the XML parser
        reads past the end of a string that ends inside a multi-byte character.
    */
    std::unique_ptr<juce::XmlElement> readEnvelope (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)   // "VC2!"
            return {};

        const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
        if (declaredLength <= 0)
            return {};

        const auto length = juce::jmin (sizeInBytes - 8, declaredLength);
        const auto* text = bytes + 8;

        if (! juce::CharPointer_UTF8::isValidString (text, length)
            || ! nestingIsReasonable (text, static_cast<size_t> (length)))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (text, length));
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
    const auto xml = readEnvelope (data, sizeInBytes);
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
