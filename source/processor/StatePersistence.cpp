#include "StatePersistence.h"

#include <cmath>
#include <cstring>
#include <cstdint>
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

    /** Strict UTF-8: every lead byte followed by exactly its continuation bytes, no
        overlong forms, no surrogates, nothing above U+10FFFF and no NUL (the caller
        ends the text at its first NUL). The
        framework's own check accepts a lead byte followed by another lead byte,
        after which its character iterator steps over the string's end.
    */
    bool isStrictUtf8 (const char* text, size_t length)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);

        for (size_t i = 0; i < length;)
        {
            const auto lead = bytes[i];

            if (lead == 0)
                return false;

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra;
            std::uint32_t codePoint;

            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1, codePoint = lead & 0x1fu;
            else if (lead >= 0xe0 && lead <= 0xef)
                extra = 2, codePoint = lead & 0x0fu;
            else if (lead >= 0xf0 && lead <= 0xf4)
                extra = 3, codePoint = lead & 0x07u;
            else
                return false;

            if (i + extra >= length)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];
                if ((next & 0xc0u) != 0x80u)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000)
                || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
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
        refusing text the framework's XML parser does not survive: text that is not
        valid UTF-8 (it reads past the end of one that stops inside a multi-byte
        character), absurd nesting (its recursion exhausts the stack) and text that
        does not end with '>' (it reads past the end of one that stops after '<').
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

        const auto* text = bytes + 8;
        auto length = juce::jmin (sizeInBytes - 8, declaredLength);

        // The text ends at its first NUL, as the framework's string would.
        if (const auto* end = static_cast<const char*> (std::memchr (text, 0, static_cast<size_t> (length))))
            length = static_cast<int> (end - text);

        if (! isStrictUtf8 (text, static_cast<size_t> (length))
            || ! nestingIsReasonable (text, static_cast<size_t> (length)))
            return {};

        // Every document ends with '>'. The parser peeks up to three characters
        // past a '<' and would read beyond a text that stops right after one.
        const auto xmlText = juce::String::fromUTF8 (text, length).trimEnd();
        if (! xmlText.endsWithChar ('>'))
            return {};

        return juce::parseXML (xmlText);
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

juce::MemoryBlock createStateBlock (int currentPresetIndex,
                                   juce::AudioProcessorValueTreeState& parameters,
                                   std::initializer_list<juce::ValueTree> extraElements)
{
    juce::ValueTree state (stateRootType);
    state.setProperty ("version", "1.0.0", nullptr);
    state.setProperty ("factoryPresetIndex", currentPresetIndex, nullptr);
    state.appendChild (parameters.copyState(), nullptr);

    for (const auto& element : extraElements)
        if (element.isValid())
            state.appendChild (element.createCopy(), nullptr);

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
