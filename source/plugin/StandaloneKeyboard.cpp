#include "StandaloneKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace gloomwick
{

// Returns the default setup for any wrapper but the stand-alone app. There the strip is present,
// and it is shown only when no available MIDI input is enabled in the holder's device manager.
ui::KeyboardStripSetup keyboardStripSetupFor (const juce::AudioProcessor& processor)
{
#if JucePlugin_Build_Standalone
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return {};

    auto anyMidiInput = false;

    // Without a holder, no input counts as enabled, so the strip shows.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            anyMidiInput = anyMidiInput || holder->deviceManager.isMidiInputDeviceEnabled (input.identifier);

    return { true, ! anyMidiInput };
#else
    juce::ignoreUnused (processor);
    return {};
#endif
}

} // namespace gloomwick
