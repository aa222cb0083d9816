/*
 * Tests PresetSelection on its own. A bare processor hosts the real parameter layout, and a
 * listener records each gesture begin, value change and gesture end a host would receive, in
 * order. The tests cover the starting index, applying presets to the six macros only, index
 * clamping, category filtering, and how setParameterValue snaps, limits and reports values. The
 * fixture attaches the recorder before the selection is built, so even writes made during
 * construction would be captured.
 */
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetSelection.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
//==============================================================================
/** The smallest processor that hosts the real parameter layout, so preset
        selection can be tested without the synthesiser and effects around it.
    */
class ParameterHost final : public juce::AudioProcessor
{
public:
    // Declares a stereo output bus only; every other override is an empty stub, because only the
    // parameters are exercised.
    ParameterHost()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Built after the base class from the processor's own layout, so ids, ranges and steps match
    // the plugin's.
    juce::AudioProcessorValueTreeState parameters { *this, nullptr, "PARAMETERS", GloomwickAudioProcessor::createParameterLayout() };
};

//==============================================================================
/** Records what a host would see of parameter writes, in order. */
struct HostEvent
{
    enum Kind
    {
        gestureBegin,
        valueChanged,
        gestureEnd
    };

    Kind kind;
    int parameterIndex;
    // Normalised 0 to 1, as the host receives it; gesture events record zero here.
    float normalisedValue;
};

class HostRecorder final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Appends in call order, so tests can check the exact sequence of begin, change and end.
        events.push_back ({ HostEvent::valueChanged, index, value });
    }

    // Non-parameter changes are deliberately not recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::gestureBegin, index, 0.0f });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::gestureEnd, index, 0.0f });
    }

    std::vector<HostEvent> events;
};

//==============================================================================
const std::array<const char*, ParameterIds::numMacros> macroIds { ParameterIds::groove, ParameterIds::fright, ParameterIds::neon, ParameterIds::punch, ParameterIds::space, ParameterIds::age };

// Five non-macro parameters that applying a preset must leave untouched.
const std::array<const char*, 5> otherIds { ParameterIds::outputGain, ParameterIds::tempoSync, ParameterIds::bypass, ParameterIds::theme, ParameterIds::uiSize };

// Factory positions on the 0 to 1 scale, in the same order as macroIds. The index is used without
// a range check, so callers pass valid indices only.
std::array<float, ParameterIds::numMacros> macroPositionsOf (int index)
{
    const auto& p = getFactoryPresets()[(size_t) index].patch;
    return { p.macroGroove, p.macroFright, p.macroNeon, p.macroPunch, p.macroSpace, p.macroAge };
}

class PresetSelectionTest : public ::testing::Test
{
protected:
    PresetSelectionTest()
    {
        // Attached before the selection member is constructed, so any write from its constructor
        // would be recorded.
        host.addListener (&recorder);
    }

    ~PresetSelectionTest() override
    {
        // Detached while the host and the recorder are both still alive.
        host.removeListener (&recorder);
    }

    float value (const char* id) const
    {
        // The raw value is the plain, unnormalised one, read from its atomic.
        return host.parameters.getRawParameterValue (id)->load();
    }

    std::array<float, ParameterIds::numMacros> macroValues() const
    {
        std::array<float, ParameterIds::numMacros> values {};

        for (size_t i = 0; i < macroIds.size(); ++i)
            values[i] = value (macroIds[i]);

        return values;
    }

    void expectMacrosAtPreset (int index) const
    {
        const auto positions = macroPositionsOf (index);
        const auto values = macroValues();

        for (size_t i = 0; i < macroIds.size(); ++i)
            EXPECT_NEAR (values[i], positions[i] * 100.0f, 1.0e-3f) << "preset " << index << ", " << macroIds[i];
    }

    ParameterHost host;
    HostRecorder recorder;
    PresetSelection selection { host.parameters };
};
} // namespace

//==============================================================================
TEST_F (PresetSelectionTest, StartsAtPresetZeroWithoutTouchingParameters)
{
    EXPECT_EQ (selection.getCurrentIndex(), 0);
    EXPECT_EQ (selection.getCurrentPresetName(), juce::String ("Midnight Growl Bass"));
    // 52 is the layout's default for groove, not preset 0's position, which shows that
    // construction writes no parameter.
    EXPECT_FLOAT_EQ (value (ParameterIds::groove), 52.0f);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (PresetSelectionTest, ApplyingFallingStarSweepMovesOnlyTheSixMacros)
{
    // Non-default values are set first, so any reset of these parameters by the preset would show.
    setParameterValue (host.parameters, ParameterIds::outputGain, -3.5f);
    setParameterValue (host.parameters, ParameterIds::tempoSync, 0.0f);
    setParameterValue (host.parameters, ParameterIds::bypass, 1.0f);
    setParameterValue (host.parameters, ParameterIds::theme, 1.0f);
    setParameterValue (host.parameters, ParameterIds::uiSize, 125.0f);

    std::array<float, 5> before {};
    for (size_t i = 0; i < otherIds.size(); ++i)
        before[i] = value (otherIds[i]);

    selection.applyPreset (3);

    EXPECT_EQ (selection.getCurrentIndex(), 3);
    EXPECT_EQ (selection.getCurrentPresetName(), juce::String ("Falling Star Sweep"));

    const std::array<float, ParameterIds::numMacros> expected { 18.0f, 72.0f, 16.0f, 20.0f, 74.0f, 46.0f };
    const auto values = macroValues();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (values[i], expected[i], 1.0e-3f) << macroIds[i];

    const std::array<float, 5> expectedOthers { -3.5f, 0.0f, 1.0f, 1.0f, 125.0f };
    for (size_t i = 0; i < otherIds.size(); ++i)
    {
        // Confirms each setup value took, including -3.46-free values like -3.5, before comparing
        // with the values after the preset.
        EXPECT_NEAR (before[i], expectedOthers[i], 1.0e-4f) << otherIds[i];
        EXPECT_EQ (value (otherIds[i]), before[i]) << otherIds[i];
    }
}

TEST_F (PresetSelectionTest, EveryPresetSetsItsOwnMacroPositions)
{
    for (int index = 0; index < (int) getFactoryPresets().size(); ++index)
    {
        selection.applyPreset (index);
        EXPECT_EQ (selection.getCurrentIndex(), index);
        EXPECT_EQ (&selection.getCurrentPreset(), &getFactoryPresets()[(size_t) index]);
        expectMacrosAtPreset (index);
    }

    // Night Drive Bass's SPACE of 0.035 is the one position needing half a percent.
    selection.applyPreset (5);
    EXPECT_NEAR (value (ParameterIds::space), 3.5f, 1.0e-4f);
}

TEST_F (PresetSelectionTest, ReapplyingTheCurrentPresetReturnsTurnedKnobs)
{
    selection.applyPreset (5);
    setParameterValue (host.parameters, ParameterIds::groove, 90.0f);
    setParameterValue (host.parameters, ParameterIds::age, 3.0f);

    // Applying the same index again writes every macro; it is not skipped as an unchanged
    // selection.
    selection.applyPreset (5);
    expectMacrosAtPreset (5);
}

TEST_F (PresetSelectionTest, OutOfRangeIndicesAreClamped)
{
    struct Case
    {
        int requested;
        int expected;
    };

    // 33 is the last valid index; 34 is the first index past the end.
    const Case cases[] { { -5, 0 }, { -1, 0 }, { 33, 33 }, { 34, 33 }, { 100, 33 } };

    for (const auto& c : cases)
    {
        selection.applyPreset (17); // somewhere else first, so each case has to move
        selection.applyPreset (c.requested);
        EXPECT_EQ (selection.getCurrentIndex(), c.expected) << "applyPreset (" << c.requested << ")";
        EXPECT_EQ (selection.getCurrentPresetName(), getFactoryPresets()[(size_t) c.expected].name);
        expectMacrosAtPreset (c.expected);

        // setCurrentIndex clamps in the same way, checked here by the identity of the table entry
        // it returns.
        selection.setCurrentIndex (17);
        selection.setCurrentIndex (c.requested);
        EXPECT_EQ (selection.getCurrentIndex(), c.expected) << "setCurrentIndex (" << c.requested << ")";
        EXPECT_EQ (&selection.getCurrentPreset(), &getFactoryPresets()[(size_t) c.expected]);
    }
}

TEST_F (PresetSelectionTest, SetCurrentIndexWritesNoParameter)
{
    setParameterValue (host.parameters, ParameterIds::groove, 77.0f);
    // Cleared so that only writes made by setCurrentIndex itself could appear.
    recorder.events.clear();

    selection.setCurrentIndex (3);

    EXPECT_EQ (selection.getCurrentIndex(), 3);
    EXPECT_EQ (selection.getCurrentPresetName(), juce::String ("Falling Star Sweep"));
    EXPECT_FLOAT_EQ (value (ParameterIds::groove), 77.0f);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (PresetSelectionTest, ApplyPresetReportsSixGesturesInHostOrder)
{
    selection.applyPreset (3);

    const auto positions = macroPositionsOf (3);
    // Six macros times three events each: begin, change, end.
    ASSERT_EQ (recorder.events.size(), 18u);

    for (size_t i = 0; i < ParameterIds::numMacros; ++i)
    {
        const auto& begin = recorder.events[i * 3];
        const auto& change = recorder.events[i * 3 + 1];
        const auto& end = recorder.events[i * 3 + 2];
        const auto index = (int) i; // the macros are host parameters 0 to 5

        EXPECT_EQ (begin.kind, HostEvent::gestureBegin) << macroIds[i];
        EXPECT_EQ (begin.parameterIndex, index);
        EXPECT_EQ (change.kind, HostEvent::valueChanged) << macroIds[i];
        EXPECT_EQ (change.parameterIndex, index);
        // The reported value is the normalised position, equal to the patch's own 0 to 1 number.
        EXPECT_NEAR (change.normalisedValue, positions[i], 1.0e-5f) << macroIds[i];
        EXPECT_EQ (end.kind, HostEvent::gestureEnd) << macroIds[i];
        EXPECT_EQ (end.parameterIndex, index);
    }
}

//==============================================================================
TEST_F (PresetSelectionTest, CategoryFilterListsMatchingIndicesAscending)
{
    struct Case
    {
        const char* category;
        std::vector<int> expected;
    };

    // An empty category matches every preset, so all 34 indices are listed.
    std::vector<int> all;
    for (int i = 0; i < 34; ++i)
        all.push_back (i);

    const std::vector<Case> cases {
        { "", all },
        { "Lead", { 1, 8, 9, 18, 19, 20, 21 } },
        { "Bell", { 6, 7, 26, 27, 28, 29 } },
        { "FX", { 3, 30, 31, 32, 33 } },
        { "lead", {} }, // exact, case-sensitive match
        { "Organ", {} },
    };

    for (const auto& c : cases)
    {
        // Indices come back ascending, which is table order.
        const auto indices = selection.getPresetIndicesInCategory (c.category);
        EXPECT_EQ (std::vector<int> (indices.begin(), indices.end()), c.expected) << "category \"" << c.category << "\"";
    }
}

//==============================================================================
TEST_F (PresetSelectionTest, SetParameterValueSnapsToTheStepAndLimitsToTheRange)
{
    struct Case
    {
        const char* id;
        float plainValue;
        float expectedValue;
        float expectedNormalised;
    };

    // uiSize is limited to 75 and 150, and 110 and 115 land on the nearer steps, 100 and 125,
    // which normalise to 25/75 and 50/75. Groove 33.33 snaps to 33.3, which normalises to 0.333
    // over 0 to 100.
    const Case cases[] {
        { ParameterIds::uiSize, 110.0f, 100.0f, 1.0f / 3.0f },
        { ParameterIds::uiSize, 115.0f, 125.0f, 2.0f / 3.0f },
        { ParameterIds::uiSize, 10.0f, 75.0f, 0.0f },
        { ParameterIds::uiSize, 500.0f, 150.0f, 1.0f },
        { ParameterIds::groove, 33.33f, 33.3f, 0.333f },
        { ParameterIds::groove, -5.0f, 0.0f, 0.0f },
        { ParameterIds::groove, 150.0f, 100.0f, 1.0f },
        { ParameterIds::outputGain, -3.46f, -3.5f, 20.5f / 36.0f },
        { ParameterIds::theme, 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        recorder.events.clear();
        setParameterValue (host.parameters, c.id, c.plainValue);

        EXPECT_NEAR (value (c.id), c.expectedValue, 1.0e-4f) << c.id << " <- " << c.plainValue;

        // The host must see the snapped value, not whatever the caller passed.
        ASSERT_EQ (recorder.events.size(), 3u) << c.id;
        EXPECT_EQ (recorder.events[0].kind, HostEvent::gestureBegin);
        EXPECT_EQ (recorder.events[1].kind, HostEvent::valueChanged);
        EXPECT_NEAR (recorder.events[1].normalisedValue, c.expectedNormalised, 1.0e-5f) << c.id << " <- " << c.plainValue;
        EXPECT_EQ (recorder.events[2].kind, HostEvent::gestureEnd);
    }
}

TEST_F (PresetSelectionTest, SetParameterValueIgnoresAnUnknownId)
{
    std::vector<float> before;
    // Normalised values of every parameter, as a baseline for the comparison below.
    for (auto* parameter : host.getParameters())
        before.push_back (parameter->getValue());

    setParameterValue (host.parameters, "wobble", 50.0f);
    // An empty id is rejected the same way as an unknown one.
    setParameterValue (host.parameters, {}, 50.0f);

    EXPECT_TRUE (recorder.events.empty());

    std::vector<float> after;
    for (auto* parameter : host.getParameters())
        after.push_back (parameter->getValue());

    EXPECT_EQ (after, before);
}
