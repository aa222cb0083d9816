// MIDI learn: a controller bound to one of the nine playable parameters moves it
// inside a block, as a host gesture; binding, forgetting and rebinding; and the
// bindings in the saved state, which readers that predate them pass over.

#include "processor/MidiLearn.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using gloomwick::MidiLearn;

namespace
{
//==============================================================================
/** What a host hears from the processor: value changes and gestures, by index. */
struct HostRecorder final : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.add (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }

    void clear()
    {
        changed.clear();
        begun.clear();
        ended.clear();
    }

    juce::Array<int> changed, begun, ended;
};

/** A prepared processor that takes controller messages block by block. */
class MidiLearnTest : public ::testing::Test
{
protected:
    MidiLearnTest()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.addListener (&host);
    }

    ~MidiLearnTest() override { processor.removeListener (&host); }

    /** One block carrying these controller messages (number, value), on MIDI channel 3. */
    void sendControllers (std::initializer_list<std::pair<int, int>> messages)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int position = 0;

        for (const auto& [number, value] : messages)
            midi.addEvent (juce::MidiMessage::controllerEvent (3, number, value), position += 10);

        processor.processBlock (buffer, midi);
    }

    static int slot (const char* id) { return MidiLearn::findTarget (id); }
    int controllerOf (const char* id) const { return processor.midiLearn.getController (slot (id)); }
    float value (const char* id) const { return processor.getParameterValue (id); }

    /** The index under which the host knows a parameter. */
    int hostIndex (const char* id) { return processor.parameters.getParameter (id)->getParameterIndex(); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    GloomwickAudioProcessor processor;
    HostRecorder host;
};

juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

void restore (GloomwickAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

} // namespace

//==============================================================================
TEST_F (MidiLearnTest, LearnBindsTheNextControllerWhichThenMovesItsParameter)
{
    ASSERT_EQ (controllerOf (ParameterIds::groove), MidiLearn::none);
    const auto frightBefore = value (ParameterIds::fright);

    processor.midiLearn.startLearning (slot (ParameterIds::groove));
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), slot (ParameterIds::groove));

    // Channel-mode messages (here All Notes Off) are not controllers to learn.
    sendControllers ({ { 123, 0 } });
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), slot (ParameterIds::groove));

    sendControllers ({ { 74, 127 } });
    EXPECT_EQ (processor.midiLearn.getLearningTarget(), MidiLearn::none);
    EXPECT_EQ (controllerOf (ParameterIds::groove), 74);
    EXPECT_FLOAT_EQ (value (ParameterIds::groove), 100.0f) << "the learning message itself moves the knob";

    // The controller's steps cover the range; the last message of a block wins.
    struct Step
    {
        int controllerValue;
        float groove;
    };
    const Step steps[] = { { 0, 0.0f }, { 64, 50.4f }, { 1, 0.8f }, { 127, 100.0f } };

    for (const auto& s : steps)
    {
        sendControllers ({ { 74, 99 }, { 74, s.controllerValue } });
        EXPECT_NEAR (value (ParameterIds::groove), s.groove, 0.001f) << s.controllerValue;
    }

    // Other controllers and other parameters are left alone.
    sendControllers ({ { 75, 3 }, { 1, 90 } });
    EXPECT_FLOAT_EQ (value (ParameterIds::groove), 100.0f);
    EXPECT_FLOAT_EQ (value (ParameterIds::fright), frightBefore);
}

TEST_F (MidiLearnTest, TheHostHearsOneGesturePerParameterAndBlock)
{
    processor.midiLearn.bind (slot (ParameterIds::neon), 20);
    processor.midiLearn.bind (slot (ParameterIds::outputGain), 7);
    host.clear();

    sendControllers ({ { 20, 10 }, { 7, 0 }, { 20, 30 }, { 20, 127 } });

    const auto neon = hostIndex (ParameterIds::neon);
    const auto volume = hostIndex (ParameterIds::outputGain);
    EXPECT_EQ (host.begun, juce::Array<int> ({ neon, volume }));
    EXPECT_EQ (host.ended, juce::Array<int> ({ neon, volume }));
    EXPECT_EQ (host.changed, juce::Array<int> ({ neon, volume }));
    EXPECT_FLOAT_EQ (value (ParameterIds::neon), 100.0f);
    EXPECT_FLOAT_EQ (value (ParameterIds::outputGain), -24.0f);

    // A controller that repeats the value the parameter already has tells the host nothing.
    host.clear();
    sendControllers ({ { 20, 127 } });
    EXPECT_TRUE (host.changed.isEmpty());
    EXPECT_TRUE (host.begun.isEmpty());
}

TEST_F (MidiLearnTest, SwitchesTurnOnFromTheMiddleAndBypassCanBeEndedByItsController)
{
    processor.midiLearn.bind (slot (ParameterIds::bypass), 80);
    processor.midiLearn.bind (slot (ParameterIds::tempoSync), 81);

    const std::tuple<int, int, float> cases[] = { { 80, 64, 1.0f }, { 80, 63, 0.0f }, { 80, 127, 1.0f }, { 81, 0, 0.0f }, { 81, 64, 1.0f } };

    for (const auto& [number, controllerValue, expected] : cases)
    {
        sendControllers ({ { number, controllerValue } });
        EXPECT_EQ (value (number == 80 ? ParameterIds::bypass : ParameterIds::tempoSync), expected) << number << " " << controllerValue;
    }

    // Bypassed now; the same controller ends it, through either kind of bypassed block.
    ASSERT_EQ (value (ParameterIds::bypass), 1.0f);
    sendControllers ({ { 80, 0 } });
    EXPECT_EQ (value (ParameterIds::bypass), 0.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 81, 0), 0);
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (value (ParameterIds::tempoSync), 0.0f);
}

TEST_F (MidiLearnTest, AControllerBoundElsewhereMovesForgetLetsGoAndRebindingReplaces)
{
    auto& learn = processor.midiLearn;

    learn.bind (slot (ParameterIds::groove), 74);
    learn.bind (slot (ParameterIds::space), 71);

    // Learning 74 for NEON takes it from GROOVE.
    learn.startLearning (slot (ParameterIds::neon));
    sendControllers ({ { 74, 0 } });
    EXPECT_EQ (controllerOf (ParameterIds::neon), 74);
    EXPECT_EQ (controllerOf (ParameterIds::groove), MidiLearn::none);

    const auto groove = value (ParameterIds::groove);
    sendControllers ({ { 74, 127 } });
    EXPECT_FLOAT_EQ (value (ParameterIds::neon), 100.0f);
    EXPECT_FLOAT_EQ (value (ParameterIds::groove), groove);

    // Rebinding SPACE to another controller lets go of its first one.
    learn.bind (slot (ParameterIds::space), 72);
    EXPECT_EQ (controllerOf (ParameterIds::space), 72);
    const auto space = value (ParameterIds::space);
    sendControllers ({ { 71, 127 } });
    EXPECT_FLOAT_EQ (value (ParameterIds::space), space);

    // Forgotten, a controller moves nothing.
    learn.forget (slot (ParameterIds::neon));
    EXPECT_EQ (controllerOf (ParameterIds::neon), MidiLearn::none);
    sendControllers ({ { 74, 0 } });
    EXPECT_FLOAT_EQ (value (ParameterIds::neon), 100.0f);

    // Learning can be called off before a controller arrives.
    learn.startLearning (slot (ParameterIds::age));
    learn.stopLearning();
    sendControllers ({ { 30, 5 } });
    EXPECT_EQ (controllerOf (ParameterIds::age), MidiLearn::none);

    // Nothing outside the nine parameters and the 120 controllers can be bound.
    EXPECT_EQ (MidiLearn::findTarget (ParameterIds::theme), MidiLearn::none);
    EXPECT_EQ (MidiLearn::findTarget (ParameterIds::uiSize), MidiLearn::none);
    learn.bind (slot (ParameterIds::age), 120);
    learn.bind (slot (ParameterIds::age), -1);
    EXPECT_EQ (controllerOf (ParameterIds::age), MidiLearn::none);
}

//==============================================================================
TEST_F (MidiLearnTest, BindingsTravelInTheSavedStateAsAnExtraElement)
{
    // Without bindings the document is exactly what it always was.
    {
        const auto block = save();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), 1);
    }

    processor.selectPreset (5);
    processor.midiLearn.bind (slot (ParameterIds::groove), 74);
    processor.midiLearn.bind (slot (ParameterIds::bypass), 64);
    sendControllers ({ { 74, 32 } });

    const auto block = save();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);

    // Readers that predate it read the root's two attributes and the first
    // PARAMETERS child; the bindings come after, in an element of their own.
    EXPECT_EQ (xml->getNumAttributes(), 2);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    auto* bindings = xml->getChildElement (1);
    EXPECT_EQ (bindings->getTagName(), "MidiLearn");
    EXPECT_EQ (bindings->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiLearn><Binding id=\"groove\" cc=\"74\"/><Binding id=\"bypass\" cc=\"64\"/></MidiLearn>");

    // New state into a fresh processor: preset, knobs and bindings.
    GloomwickAudioProcessor restored;
    restore (restored, block);
    EXPECT_EQ (restored.presetSelection.getCurrentIndex(), 5);
    EXPECT_NEAR (restored.getParameterValue (ParameterIds::groove), 25.2f, 0.001f);
    EXPECT_EQ (restored.midiLearn.getController (slot (ParameterIds::groove)), 74);
    EXPECT_EQ (restored.midiLearn.getController (slot (ParameterIds::bypass)), 64);
    EXPECT_EQ (restored.midiLearn.getController (slot (ParameterIds::neon)), MidiLearn::none);

    // The same state with the element taken out, as saved before MIDI learn
    // existed: it loads preset and knobs exactly alike, and binds nothing.
    auto oldStyle = std::make_unique<juce::XmlElement> (*xml);
    oldStyle->removeChildElement (oldStyle->getChildByName ("MidiLearn"), true);
    GloomwickAudioProcessor fromOld;
    fromOld.midiLearn.bind (slot (ParameterIds::age), 10);
    restore (fromOld, wrap (*oldStyle));

    EXPECT_EQ (fromOld.presetSelection.getCurrentIndex(), 5);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (fromOld.getParameters()[i]->getValue(), restored.getParameters()[i]->getValue()) << i;
    for (int target = 0; target < MidiLearn::numTargets; ++target)
        EXPECT_EQ (fromOld.midiLearn.getController (target), MidiLearn::none) << target;
}

TEST_F (MidiLearnTest, DamagedBindingsAreSkippedAndABareParameterTreeKeepsThem)
{
    struct Case
    {
        const char* binding;
        int expectedController; // for groove
    };
    const Case cases[] = {
        { R"(<Binding id="groove" cc="21"/>)", 21 },
        { R"(<Binding id="groove" cc="120"/>)", MidiLearn::none },
        { R"(<Binding id="groove" cc="-3"/>)", MidiLearn::none },
        { R"(<Binding id="groove" cc="7.5"/>)", MidiLearn::none },
        { R"(<Binding id="groove" cc="loud"/>)", MidiLearn::none },
        { R"(<Binding id="groove"/>)", MidiLearn::none },
        { R"(<Binding id="theme" cc="21"/>)", MidiLearn::none },
    };

    for (const auto& c : cases)
    {
        GloomwickAudioProcessor p;
        const auto text = juce::String (R"(<GloomwickState version="1.0.0" factoryPresetIndex="2"><MidiLearn>)") + c.binding + "</MidiLearn></GloomwickState>";
        restore (p, wrap (*juce::parseXML (text)));
        EXPECT_EQ (p.presetSelection.getCurrentIndex(), 2) << c.binding;
        EXPECT_EQ (p.midiLearn.getController (slot (ParameterIds::groove)), c.expectedController) << c.binding;
    }

    // A bare parameter tree carries no preset and no bindings: both stay.
    processor.midiLearn.bind (slot (ParameterIds::punch), 12);
    restore (processor, wrap (*processor.parameters.copyState().createXml()));
    EXPECT_EQ (controllerOf (ParameterIds::punch), 12);
}
