#include "TuningState.h"

namespace gloomwick
{

namespace
{
    juce::Result refusal (const dsp::ParseError& error)
    {
        return juce::Result::fail (juce::String::fromUTF8 (error.toString().c_str()));
    }

    juce::Result readTextFile (const juce::File& file, juce::String& text)
    {
        if (! file.existsAsFile())
            return juce::Result::fail ("cannot read " + file.getFullPathName() + ": no such file");
        if (file.getSize() > (juce::int64) dsp::maxTuningFileBytes)
            return juce::Result::fail ("cannot read " + file.getFullPathName() + ": the file is too large for a tuning file");

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return juce::Result::fail ("cannot read " + file.getFullPathName());

        text = bytes.toString();
        return juce::Result::ok();
    }
} // namespace

TuningState::TuningState()
{
    handover.toWrite() = dsp::TuningTable::standard();
    handover.publish();
}

juce::Result TuningState::loadScale (const juce::String& text)
{
    const juce::ScopedLock sl (writerLock);
    return apply (text, mappingText);
}

juce::Result TuningState::loadMapping (const juce::String& text)
{
    const juce::ScopedLock sl (writerLock);
    return apply (scaleText, text);
}

juce::Result TuningState::loadScaleFile (const juce::File& file)
{
    juce::String text;
    const auto read = readTextFile (file, text);
    return read.wasOk() ? loadScale (text) : read;
}

juce::Result TuningState::loadMappingFile (const juce::File& file)
{
    juce::String text;
    const auto read = readTextFile (file, text);
    return read.wasOk() ? loadMapping (text) : read;
}

void TuningState::resetToStandard()
{
    const juce::ScopedLock sl (writerLock);
    apply ({}, {});
}

bool TuningState::isStandard() const
{
    const juce::ScopedLock sl (writerLock);
    return ! scale.has_value() && ! mapping.has_value();
}

juce::String TuningState::getDescription() const
{
    const juce::ScopedLock sl (writerLock);

    if (! scale.has_value() && ! mapping.has_value())
        return "Standard tuning (12-TET, A4 = 440 Hz)";

    juce::String text;
    if (scale.has_value())
    {
        const auto description = juce::String::fromUTF8 (scale->description.c_str()).trim();
        text << (description.isNotEmpty() ? description : juce::String ("Untitled scale"))
             << " (" << (int) scale->cents.size() << " notes)";
    }
    else
    {
        text << "12-TET";
    }

    const auto& m = mapping.has_value() ? *mapping : dsp::KeyboardMapping::linearFromMiddleC();
    text << ", key " << m.referenceKey << " = " << juce::String (m.referenceHz, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") << " Hz";
    return text;
}

juce::ValueTree TuningState::createState() const
{
    const juce::ScopedLock sl (writerLock);
    if (scaleText.isEmpty() && mappingText.isEmpty())
        return {};

    juce::ValueTree element (stateType);
    if (scaleText.isNotEmpty())
        element.setProperty ("scl", scaleText, nullptr);
    if (mappingText.isNotEmpty())
        element.setProperty ("kbm", mappingText, nullptr);
    return element;
}

void TuningState::restoreState (const juce::ValueTree& element)
{
    const juce::ScopedLock sl (writerLock);
    if (! element.isValid() || ! apply (element.getProperty ("scl").toString(), element.getProperty ("kbm").toString()).wasOk())
        apply ({}, {});
}

//==============================================================================
juce::Result TuningState::apply (const juce::String& newScaleText, const juce::String& newMappingText)
{
    std::optional<dsp::Scale> newScale;
    std::optional<dsp::KeyboardMapping> newMapping;

    if (newScaleText.isNotEmpty())
    {
        auto parsed = dsp::parseScale (newScaleText.toStdString());
        if (! parsed)
            return refusal (parsed.error);
        newScale = std::move (parsed.value);
    }

    if (newMappingText.isNotEmpty())
    {
        auto parsed = dsp::parseKeyboardMapping (newMappingText.toStdString());
        if (! parsed)
            return refusal (parsed.error);
        newMapping = std::move (parsed.value);
    }

    scaleText = newScaleText;
    mappingText = newMappingText;
    scale = std::move (newScale);
    mapping = std::move (newMapping);

    auto& table = handover.toWrite();
    if (! scale.has_value() && ! mapping.has_value())
        table = dsp::TuningTable::standard();
    else
        table = dsp::makeTuningTable (scale.has_value() ? *scale : dsp::Scale::twelveToneEqual(),
                                      mapping.has_value() ? *mapping : dsp::KeyboardMapping::linearFromMiddleC());
    handover.publish();
    changeCount.fetch_add (1, std::memory_order_release);
    return juce::Result::ok();
}

} // namespace gloomwick
