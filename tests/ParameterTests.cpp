#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& param (GloomwickAudioProcessor& p, const char* id)
{
    auto* parameter = p.parameters.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}
} // namespace

TEST (Parameters, HostOrderNamesAndDefaults)
{
    GloomwickAudioProcessor processor;

    struct Row
    {
        const char* id;
        const char* name;
        float min, max, defaultValue;
        const char* label;
    };

    const Row rows[] = {
        { "groove", "Groove", 0.0f, 100.0f, 52.0f, "%" },
        { "fright", "Fright", 0.0f, 100.0f, 18.0f, "%" },
        { "neon", "Neon", 0.0f, 100.0f, 35.0f, "%" },
        { "punch", "Punch", 0.0f, 100.0f, 68.0f, "%" },
        { "space", "Space", 0.0f, 100.0f, 12.0f, "%" },
        { "age", "Age", 0.0f, 100.0f, 22.0f, "%" },
        { "output_gain", "Master Volume", -24.0f, 12.0f, 0.0f, "dB" },
        { "tempo_sync", "Tempo Sync", 0.0f, 1.0f, 1.0f, "" },
        { "bypass", "Bypass", 0.0f, 1.0f, 0.0f, "" },
        { "theme", "Theme", 0.0f, 1.0f, 0.0f, "" },
        { "ui_size", "UI Size", 75.0f, 150.0f, 100.0f, "%" },
    };

    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ (hostParameters.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto& row = rows[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, row.min);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, row.max);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (hostParameters[7]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (hostParameters[8]), nullptr);
    auto* theme = dynamic_cast<juce::AudioParameterChoice*> (hostParameters[9]);
    ASSERT_NE (theme, nullptr);
    EXPECT_EQ (theme->choices, (juce::StringArray { "Dark", "Light" }));
}

TEST (Parameters, ValueTexts)
{
    GloomwickAudioProcessor processor;

    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    const Case cases[] = {
        { "groove", 52.0f, "52.0 %" },
        { "age", 0.0f, "0.0 %" },
        { "neon", 100.0f, "100.0 %" },
        { "fright", 33.3f, "33.3 %" },
        { "output_gain", -24.0f, "-24.0 dB" },
        { "output_gain", 12.0f, "12.0 dB" },
        { "output_gain", 0.0f, "0.0 dB" },
        { "output_gain", -3.5f, "-3.5 dB" },
        { "ui_size", 100.0f, "100 %" },
        { "ui_size", 150.0f, "150 %" },
        { "theme", 1.0f, "Light" },
    };

    for (const auto& c : cases)
    {
        auto& p = param (processor, c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 1), c.text) << c.id << " " << c.value;
    }
}

TEST (Parameters, ReadingSnapsToTheStepAndMissingReadsZero)
{
    GloomwickAudioProcessor processor;
    auto& uiSize = param (processor, ParameterIds::uiSize);

    const std::pair<float, float> snaps[] = { { 110.0f, 100.0f }, { 115.0f, 125.0f }, { 74.0f, 75.0f }, { 149.0f, 150.0f } };
    for (auto [written, expected] : snaps)
    {
        uiSize.setValueNotifyingHost (uiSize.getNormalisableRange().convertTo0to1 (written));
        EXPECT_FLOAT_EQ (processor.getParameterValue (ParameterIds::uiSize), expected) << written;
    }

    auto& groove = param (processor, ParameterIds::groove);
    groove.setValueNotifyingHost (groove.convertTo0to1 (27.54f));
    EXPECT_NEAR (processor.getParameterValue (ParameterIds::groove), 27.5f, 1.0e-4f);

    EXPECT_EQ (processor.getParameterValue ("no_such_parameter"), 0.0f);
    EXPECT_EQ (gloomwick::readParameter (nullptr), 0.0f);
}
