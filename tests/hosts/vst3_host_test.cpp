// Loads the built VST3 bundle through JUCE's own plug-in hosting, the way a DAW
// does, and checks what a DAW shows and does with it: its description, the
// parameter list with names, defaults and value texts, the program list, a
// program change, a saved project restored into a second instance, audio from
// MIDI, and the editor opening in a window and closing again.
//
// This program has its own build of the framework, compiled for hosting; it
// does not link the plug-in's code, so it sees only what the bundle exports.
//
// Usage: vst3_host_test <path to Gloomwick.vst3>   (needs a display, e.g. Xvfb)

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

//==============================================================================
int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::printf ("%s: %s\n", condition ? "ok  " : "FAIL", what.toRawUTF8());

    if (! condition)
        ++failures;
}

/** Lets the message loop run, so that parameter reports from the plug-in's
    controller and window events arrive.
*/
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

//==============================================================================
struct ExpectedParameter
{
    const char* name;
    float defaultValue; // normalised, what a host's reset gives
    const char* textAtPreset0; // shown on a fresh instance (factory preset 0 current)
};

// In host order. A fresh instance shows factory preset 0's macro positions.
const ExpectedParameter expectedParameters[] = {
    { "Groove", 0.52f, "44.0 %" },
    { "Fright", 0.18f, "20.0 %" },
    { "Neon", 0.35f, "12.0 %" },
    { "Punch", 0.68f, "82.0 %" },
    { "Space", 0.12f, "4.0 %" },
    { "Age", 0.22f, "12.0 %" },
    { "Master Volume", 24.0f / 36.0f, "0.0 dB" },
    { "Tempo Sync", 1.0f, "On" },
    { "Bypass", 0.0f, "Off" },
    { "Theme", 0.0f, "Dark" },
    { "UI Size", 25.0f / 75.0f, "100 %" },
};

constexpr int numOwnParameters = (int) std::size (expectedParameters);

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format,
                                                        const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);

    if (instance == nullptr)
        std::printf ("instance not created: %s\n", error.toRawUTF8());

    return instance;
}

void checkDescription (const juce::PluginDescription& d)
{
    check (d.name == "Gloomwick", "plug-in name " + quoted (d.name));
    check (d.manufacturerName == "Kelvorin", "manufacturer " + quoted (d.manufacturerName));
    check (d.isInstrument, "listed as an instrument");
    check (d.category.containsIgnoreCase ("Synth"), "category " + quoted (d.category) + " names a synth");
    check (d.numInputChannels == 0 && d.numOutputChannels == 2,
           "no audio input, 2 outputs (" + juce::String (d.numInputChannels) + " in, " + juce::String (d.numOutputChannels) + " out)");
    check (d.version == "1.0.0", "version " + quoted (d.version));
}

/** What a DAW offers for automation: the plug-in's own eleven parameters, in
    order, with the plug-in's "Bypass" as the host's bypass, then the program
    selector that the VST3 wrapper adds. The wrapper also lists one
    non-automatable parameter per MIDI controller and channel, through which
    VST3 hosts deliver pitch bend.
*/
void checkParameters (juce::AudioPluginInstance& instance)
{
    const auto& all = instance.getParameters();
    auto* hostBypass = instance.getBypassParameter();

    juce::Array<juce::AudioProcessorParameter*> params;
    juce::StringArray names;
    int midiControllers = 0, others = 0;

    for (auto* p : all)
    {
        if (p->isAutomatable())
        {
            params.add (p);
            names.add (p->getName (100));
        }
        else if (p->getName (100).startsWith ("MIDI CC "))
        {
            ++midiControllers;
        }
        else
        {
            ++others;
            std::printf ("unexpected parameter that cannot be automated: %s\n", p->getName (100).toRawUTF8());
        }
    }

    std::printf ("automatable parameters: %s\n", names.joinIntoString (" | ").toRawUTF8());

    check (params.size() == numOwnParameters + 1,
           juce::String (params.size()) + " automatable parameters: the plug-in's 11 plus the wrapper's program selector");
    check (names.indexOf ("Bypass") >= 0 && names.indexOf ("Bypass", false, names.indexOf ("Bypass") + 1) < 0,
           "one parameter named \"Bypass\"");
    check (midiControllers == 16 * 130 && others == 0,
           juce::String (midiControllers) + " MIDI controller parameters (16 channels x 130), nothing else hidden");

    if (params.size() < numOwnParameters)
        return;

    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto& e = expectedParameters[i];
        auto* p = params[i];
        check (p == all[i], "parameter " + juce::String (i) + " keeps its index");
        check (p->getName (100) == e.name, "parameter " + juce::String (i) + " is " + quoted (e.name) + " (" + quoted (p->getName (100)) + ")");
        check ((p == hostBypass) == (juce::String (e.name) == "Bypass"),
               "parameter " + juce::String (i) + (p == hostBypass ? " is" : " is not") + " the host's bypass");
        check (std::abs (p->getDefaultValue() - e.defaultValue) < 1.0e-3f,
               quoted (e.name) + " default " + juce::String (p->getDefaultValue(), 4) + " (expected " + juce::String (e.defaultValue, 4) + ")");
        check (p->getCurrentValueAsText() == e.textAtPreset0,
               quoted (e.name) + " shows " + quoted (p->getCurrentValueAsText()) + " (expected " + quoted (e.textAtPreset0) + ")");
    }

    // Texts a host asks for while the user drags or types.
    struct TextCase
    {
        int index;
        float normalised;
        const char* text;
    };
    const TextCase texts[] = { { 0, 0.0f, "0.0 %" }, { 0, 1.0f, "100.0 %" }, { 3, 0.275f, "27.5 %" }, { 6, 0.0f, "-24.0 dB" }, { 6, 1.0f, "12.0 dB" }, { 6, 20.5f / 36.0f, "-3.5 dB" }, { 7, 0.0f, "Off" }, { 8, 1.0f, "On" }, { 9, 1.0f, "Light" }, { 10, 0.0f, "75 %" }, { 10, 1.0f, "150 %" } };

    for (const auto& t : texts)
    {
        const auto text = params[t.index]->getText (t.normalised, 100);
        check (text == t.text, quoted (expectedParameters[t.index].name) + " at " + juce::String (t.normalised, 3) + " reads " + quoted (text) + " (expected " + quoted (t.text) + ")");
    }

    check (hostBypass != nullptr, "the host has a bypass parameter");

    if (params.size() == numOwnParameters + 1)
        check (params[numOwnParameters]->getName (100) == "Program", "wrapper's program selector follows the plug-in's parameters");
}

void checkPrograms (juce::AudioPluginInstance& instance)
{
    check (instance.getNumPrograms() == 34, juce::String (instance.getNumPrograms()) + " programs");

    juce::StringArray names;

    for (int i = 0; i < instance.getNumPrograms(); ++i)
        names.add (instance.getProgramName (i));

    auto unique = names;
    unique.removeDuplicates (false);
    unique.removeEmptyStrings();
    check (unique.size() == names.size(), "every program has its own non-empty name");

    const std::pair<int, const char*> known[] = { { 0, "Midnight Growl Bass" }, { 3, "Falling Star Sweep" }, { 26, "Gloomwick Bell" } };

    for (const auto& [index, name] : known)
        check (names[index] == name, "program " + juce::String (index) + " is " + quoted (name) + " (" + quoted (names[index]) + ")");

    check (instance.getCurrentProgram() == 0, "program 0 current on a fresh instance");
}

juce::String macroTexts (juce::AudioPluginInstance& instance)
{
    juce::StringArray texts;

    for (int i = 0; i < 6; ++i)
        texts.add (instance.getParameters()[i]->getCurrentValueAsText());

    return texts.joinIntoString (", ");
}

void checkProgramChange (juce::AudioPluginInstance& instance)
{
    instance.setCurrentProgram (3);
    pump (300);

    check (instance.getCurrentProgram() == 3, "program 3 current after the host selects it (" + juce::String (instance.getCurrentProgram()) + ")");
    const auto texts = macroTexts (instance);
    check (texts == "18.0 %, 72.0 %, 16.0 %, 20.0 %, 74.0 %, 46.0 %", "macros moved to the program's positions: " + texts);
}

/** Plays a chord for a second through the hosted instance. Returns the peak (infinity if not finite). */
/** The larger of peak and the buffer's peak, or infinity once either is not finite. */
float peakOrInfinity (const juce::AudioBuffer<float>& buffer, float peak)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (ch, i);
            peak = std::isfinite (x) && std::isfinite (peak) ? juce::jmax (peak, std::abs (x)) : INFINITY;
        }

    return peak;
}

float playChord (juce::AudioPluginInstance& instance)
{
    constexpr int blockSize = 512;
    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < 94; ++block)
    {
        midi.clear();

        if (block == 0)
            for (auto note : { 45, 52, 57, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        if (block == 60)
            for (auto note : { 45, 52, 57, 60 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 17);

        buffer.clear();
        instance.processBlock (buffer, midi);

        peak = peakOrInfinity (buffer, peak);
    }

    instance.releaseResources();
    return peak;
}

void checkAudio (juce::AudioPluginInstance& instance)
{
    const auto peak = playChord (instance);
    check (std::isfinite (peak), "audio through the host is finite");
    check (peak <= 0.86f, "audio through the host stays within +/-0.86 (peak " + juce::String (peak, 4) + ")");
    check (peak > 0.01f, "a chord through the host is audible (peak " + juce::String (peak, 4) + ")");
    check (instance.getTotalNumInputChannels() == 0 && instance.getTotalNumOutputChannels() == 2, "stereo out, no input once prepared");
    check (instance.acceptsMidi() && ! instance.producesMidi(), "accepts MIDI and produces none");
}

/** A fast automated sweep as a host plays it back, one value per block: NEON
    and SPACE from 0 to full and back within half a second, under a held
    chord. Each value glides in from the block it arrives with; the output
    stays finite and bounded, and the parameters end where the host left them.
*/
void checkAutomatedSweep (juce::AudioPluginInstance& instance)
{
    constexpr int blockSize = 64;
    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, blockSize);

    auto* neon = instance.getParameters()[2];
    auto* space = instance.getParameters()[4];
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f, last = 0.0f;
    const int blocks = 48000 / 2 / blockSize;

    for (int b = 0; b < blocks + 40; ++b)
    {
        midi.clear();

        if (b == 0)
            for (auto note : { 45, 52, 57, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        if (b < blocks)
        {
            last = 1.0f - std::abs (2.0f * (float) b / (float) (blocks - 1) - 1.0f);
            neon->setValue (last);
            space->setValue (1.0f - last);
        }

        buffer.clear();
        instance.processBlock (buffer, midi);

        peak = peakOrInfinity (buffer, peak);
    }

    instance.releaseResources();
    check (std::isfinite (peak), "automated sweep: output finite");
    check (peak <= 0.86f, "automated sweep: output within +/-0.86 (peak " + juce::String (peak, 4) + ")");
    check (peak > 0.01f, "automated sweep: the chord is audible (peak " + juce::String (peak, 4) + ")");
    check (std::abs (neon->getValue() - last) < 0.001f, "automated sweep: NEON ends where the host left it");
}

/** The host's bypass is the plug-in's switch: silence while it is on, and a
    note held through it carries on afterwards.
*/
void checkHostBypass (juce::AudioPluginInstance& instance)
{
    auto* bypass = instance.getBypassParameter();

    if (bypass == nullptr)
        return;

    constexpr int blockSize = 512;
    instance.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    const auto playBlocks = [&] (int numBlocks)
    {
        auto peak = 0.0f;

        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            midi.clear();

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, blockSize));
        }

        return peak;
    };

    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
    const auto before = playBlocks (20);

    bypass->setValueNotifyingHost (1.0f);
    const auto during = playBlocks (20);
    check (instance.getParameters()[8]->getValue() >= 0.5f, "host bypass turns the plug-in's \"Bypass\" on");

    bypass->setValueNotifyingHost (0.0f);
    const auto after = playBlocks (20);

    check (before > 0.01f && during == 0.0f && after > 0.01f,
           "host bypass silences a held note, which sounds again afterwards (peaks " + juce::String (before, 3) + ", "
               + juce::String (during, 3) + ", " + juce::String (after, 3) + ")");

    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    playBlocks (1);
    instance.releaseResources();
}

/** A host saves, moves every parameter anywhere, restores, and reads back:
    each parameter must show exactly what was saved, switches included.
*/
void checkRestoreShowsSavedValues (juce::AudioPluginInstance& instance)
{
    const auto& all = instance.getParameters();
    auto allExact = true;

    juce::MemoryBlock before;
    instance.getStateInformation (before);

    for (const juce::int64 seed : { 11, 12, 13, 14, 15 })
    {
        juce::Random random (seed);

        // The state to save: every parameter at a value the plug-in can hold
        // exactly, as a user leaves it.
        for (int i = 0; i < numOwnParameters; ++i)
            all[i]->setValueNotifyingHost (all[i]->getValueForText (all[i]->getText (random.nextFloat(), 100)));

        pump (50);
        juce::MemoryBlock saved;
        instance.getStateInformation (saved);

        std::vector<float> expected;

        for (int i = 0; i < numOwnParameters; ++i)
            expected.push_back (all[i]->getValue());

        // Then anything at all, switches at raw values between on and off.
        for (int i = 0; i < numOwnParameters; ++i)
            all[i]->setValueNotifyingHost (random.nextFloat());

        pump (50);
        instance.setStateInformation (saved.getData(), (int) saved.getSize());
        pump (200);

        for (int i = 0; i < numOwnParameters; ++i)
        {
            if (std::abs (all[i]->getValue() - expected[(size_t) i]) > 1.0e-6f)
            {
                allExact = false;
                std::printf ("  seed %d, %s: saved %.6f (%s), host sees %.6f\n", (int) seed, all[i]->getName (100).toRawUTF8(), expected[(size_t) i], all[i]->getText (expected[(size_t) i], 100).toRawUTF8(), all[i]->getValue());
            }
        }
    }

    check (allExact, "after a restore the host sees exactly the saved value of every parameter");

    instance.setStateInformation (before.getData(), (int) before.getSize());
    pump (200);
}

void checkStateRoundTrip (juce::VST3PluginFormat& format, const juce::PluginDescription& description, juce::AudioPluginInstance& first)
{
    // The user turns Groove and Master Volume after the program change; the host saves its project.
    auto* groove = first.getParameters()[0];
    auto* volume = first.getParameters()[6];
    groove->beginChangeGesture();
    groove->setValueNotifyingHost (0.275f);
    groove->endChangeGesture();
    volume->beginChangeGesture();
    volume->setValueNotifyingHost (20.5f / 36.0f);
    volume->endChangeGesture();
    pump (200);

    juce::MemoryBlock project;
    first.getStateInformation (project);
    check (project.getSize() > 0, "host saved the plug-in state (" + juce::String ((int) project.getSize()) + " bytes)");

    auto second = instantiate (format, description);
    check (second != nullptr, "second instance created for the restore");

    if (second == nullptr)
        return;

    second->setStateInformation (project.getData(), (int) project.getSize());
    pump (300);

    check (second->getCurrentProgram() == 3, "restored instance has program 3 current (" + juce::String (second->getCurrentProgram()) + ")");

    const auto& a = first.getParameters();
    const auto& b = second->getParameters();
    auto allEqual = a.size() == b.size();

    for (int i = 0; i < juce::jmin (a.size(), b.size(), numOwnParameters); ++i)
    {
        const auto same = std::abs (a[i]->getValue() - b[i]->getValue()) < 1.0e-4f;
        allEqual = allEqual && same;

        if (! same)
            std::printf ("  %s: saved %s, restored %s\n", a[i]->getName (100).toRawUTF8(), a[i]->getCurrentValueAsText().toRawUTF8(), b[i]->getCurrentValueAsText().toRawUTF8());
    }

    check (allEqual, "restored instance shows every saved parameter value");
    check (b[0]->getCurrentValueAsText() == "27.5 %" && b[6]->getCurrentValueAsText() == "-3.5 dB",
           "turned knobs restored, not the program's positions (" + b[0]->getCurrentValueAsText() + ", " + b[6]->getCurrentValueAsText() + ")");
}

void checkEditor (juce::AudioPluginInstance& instance)
{
    check (instance.hasEditor(), "plug-in says it has an editor");

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    check (editor != nullptr, "editor created through the host");

    if (editor == nullptr)
        return;

    {
        juce::DocumentWindow window ("Gloomwick", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pump (1500);

        check (window.isOnDesktop() && window.isShowing(), "editor window is on screen");
        check (editor->getWidth() == 1024 && editor->getHeight() == 421,
               "editor opens at 1024 x 421 for UI Size 100 % (" + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) + ")");
        check (instance.getActiveEditor() == editor.get(), "host tracks the open editor");

        // The user picks 150 % while the editor is open: the plug-in asks the host to resize.
        auto* uiSize = instance.getParameters()[10];
        uiSize->setValueNotifyingHost (1.0f);
        pump (1000);
        check (editor->getWidth() == 1536 && std::abs (editor->getHeight() - 632) <= 1,
               "host window follows UI Size 150 % to 1536 x 632 (" + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) + ")");
        uiSize->setValueNotifyingHost (25.0f / 75.0f);
        pump (500);

        window.clearContentComponent();
        window.setVisible (false);
    }

    editor.reset();
    pump (300);
    check (instance.getActiveEditor() == nullptr, "editor closed");

    // A second opening works too: hosts close and reopen editors all the time.
    editor.reset (instance.createEditorIfNeeded());
    check (editor != nullptr, "editor opens a second time");

    if (editor != nullptr)
    {
        juce::DocumentWindow window ("Gloomwick", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pump (500);
        window.clearContentComponent();
    }

    editor.reset();
    pump (200);
}

//==============================================================================
/** The plug-in's own state inside the host's project data, with a MIDI learn
    binding added: the host keeps the plug-in's block (the "VC2!" envelope, then
    whatever the wrapper appends) in base64 under "IComponent". This is the state
    the stand-alone app saves after a user has learned a controller.
*/
bool addMidiBinding (juce::AudioPluginInstance& instance, const char* parameterID, int controller)
{
    juce::MemoryBlock project;
    instance.getStateInformation (project);
    auto head = juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize());
    auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

    juce::MemoryBlock pluginState;
    if (component == nullptr || ! pluginState.fromBase64Encoding (component->getAllSubText()) || pluginState.getSize() < 9)
        return false;

    const auto* bytes = static_cast<const char*> (pluginState.getData());
    const auto ownSize = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9;
    auto document = juce::AudioProcessor::getXmlFromBinary (bytes, (int) ownSize);

    if (document == nullptr || ownSize > pluginState.getSize())
        return false;

    auto* binding = document->createNewChildElement ("MidiLearn")->createNewChildElement ("Binding");
    binding->setAttribute ("id", parameterID);
    binding->setAttribute ("cc", controller);

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*document, changed);
    changed.append (bytes + ownSize, pluginState.getSize() - ownSize);

    component->deleteAllTextElements();
    component->addTextElement (changed.toBase64Encoding());

    juce::MemoryBlock changedProject;
    juce::AudioProcessor::copyXmlToBinary (*head, changedProject);
    instance.setStateInformation (changedProject.getData(), (int) changedProject.getSize());
    return true;
}

/** Runs a few blocks with this MIDI through the instance; returns nothing, the
    parameters show what arrived.
*/
void runBlocks (juce::AudioPluginInstance& instance, const juce::MidiBuffer& firstBlockMidi)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), 256);

    for (int block = 0; block < 4; ++block)
    {
        auto midi = block == 0 ? firstBlockMidi : juce::MidiBuffer();
        buffer.clear();
        instance.processBlock (buffer, midi);
    }

    pump (300);
}

/** VST3 has no controller events: a host hands a controller to the plug-in as a
    change of the wrapper's "MIDI CC channel|number" parameter, either because it
    translates the controllers of its own MIDI track (as JUCE's hosting does,
    asking the plug-in which parameter stands for which controller), or because
    the user automates that parameter. Both routes must reach a learned macro.
*/
void checkMidiLearn (juce::VST3PluginFormat& format, const juce::PluginDescription& description)
{
    auto instance = instantiate (format, description);
    check (instance != nullptr, "instance created for MIDI learn");

    if (instance == nullptr)
        return;

    check (addMidiBinding (*instance, "fright", 74), "state with FRIGHT bound to CC 74 handed to the plug-in");
    pump (200);

    auto* fright = instance->getParameters()[1];
    auto* groove = instance->getParameters()[0];
    const auto grooveBefore = groove->getCurrentValueAsText();

    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 256);

    // Route 1: controllers on the host's MIDI track. CC 75 is bound to nothing.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 75, 0), 20);
    runBlocks (*instance, midi);

    check (fright->getCurrentValueAsText() == "100.0 %", "CC 74 from the host's MIDI track moves FRIGHT to 100 % (" + fright->getCurrentValueAsText() + ")");
    check (groove->getCurrentValueAsText() == grooveBefore, "an unbound controller moves nothing (GROOVE " + groove->getCurrentValueAsText() + ")");

    // Route 2: the wrapper's own parameter for controller 74 on channel 1.
    juce::AudioProcessorParameter* cc74 = nullptr;

    for (auto* p : instance->getParameters())
        if (p->getName (100) == "MIDI CC 0|74")
            cc74 = p;

    check (cc74 != nullptr, "the wrapper lists a parameter for controller 74 on the first channel");

    if (cc74 != nullptr)
    {
        cc74->setValueNotifyingHost (32.0f / 128.0f);
        runBlocks (*instance, {});
        check (fright->getCurrentValueAsText() == "25.2 %", "the MIDI CC 0|74 parameter at 32/128 moves FRIGHT to 25.2 % (" + fright->getCurrentValueAsText() + ")");
    }

    instance->releaseResources();

    // The binding is part of what the host saves with its project.
    juce::MemoryBlock project;
    instance->getStateInformation (project);
    auto second = instantiate (format, description);

    if (second != nullptr)
    {
        second->setStateInformation (project.getData(), (int) project.getSize());
        pump (200);
        second->enableAllBuses();
        second->prepareToPlay (48000.0, 256);
        juce::MidiBuffer again;
        again.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
        runBlocks (*second, again);
        second->releaseResources();

        check (second->getParameters()[1]->getCurrentValueAsText() == "0.0 %",
               "a project reloaded into a new instance keeps the binding (FRIGHT " + second->getParameters()[1]->getCurrentValueAsText() + ")");
    }
}

} // namespace

//==============================================================================
/** Runs the checks inside a proper application, as a DAW is one: the framework
    then sets the window system up for several threads and for a bare X server.
*/
class HostTestApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "gloomwick_vst3_host_test"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Run here rather than from a posted message: the checks pump the message
        // loop themselves, and the framework's event loop on Linux does not take
        // being re-entered from inside one of its own callbacks.
        setApplicationReturnValue (run (getCommandLineParameterArray()));
        quit();
    }

    void shutdown() override {}

private:
    static int run (const juce::StringArray& args)
    {
        if (args.size() < 1)
        {
            std::fprintf (stderr, "usage: gloomwick_vst3_host_test <path to Gloomwick.vst3>\n");
            return 2;
        }

        if (std::getenv ("DISPLAY") == nullptr)
        {
            std::fprintf (stderr, "FAIL: no DISPLAY; run under an X server (xvfb-run)\n");
            return 1;
        }

        const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (args[0].unquoted()));

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.size() != 1)
        {
            std::fprintf (stderr, "FAIL: expected one plug-in in %s, the scan found %d\n", bundle.getFullPathName().toRawUTF8(), types.size());
            return 1;
        }

        auto instance = instantiate (format, *types[0]);

        if (instance == nullptr)
        {
            std::fprintf (stderr, "FAIL: the host could not create an instance\n");
            return 1;
        }

        check (instance->getName() == "Gloomwick", "instance name " + quoted (instance->getName()));
        checkDescription (instance->getPluginDescription());

        checkParameters (*instance);
        checkPrograms (*instance);
        checkProgramChange (*instance);
        checkAudio (*instance);
        checkAutomatedSweep (*instance);
        checkHostBypass (*instance);
        checkRestoreShowsSavedValues (*instance);
        checkStateRoundTrip (format, *types[0], *instance);
        checkMidiLearn (format, *types[0]);
        checkEditor (*instance);

        instance.reset();
        pump (100);

        std::printf ("%s: %d failure(s)\n", failures == 0 ? "PASS" : "FAIL", failures);
        std::fflush (stdout);
        return failures == 0 ? 0 : 1;
    }
};

START_JUCE_APPLICATION (HostTestApplication)
