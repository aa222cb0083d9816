#include "StandaloneAudioOutput.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace gloomwick
{

ui::AudioOutputStatus standaloneAudioOutputStatus()
{
#if JucePlugin_Build_Standalone
    if (juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        return {};

    // The holder is looked up on every call: the app creates and destroys it,
    // the editor must never hold on to it.
    return { []
             {
                 auto* holder = juce::StandalonePluginHolder::getInstance();

                 if (holder == nullptr)
                     return true; // nothing to say about a device that is not ours

                 auto* device = holder->deviceManager.getCurrentAudioDevice();
                 return device != nullptr && device->isOpen() && device->isPlaying()
                        && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
             },
             []
             {
                 if (auto* holder = juce::StandalonePluginHolder::getInstance())
                     holder->showAudioSettingsDialog();
             } };
#else
    return {};
#endif
}

} // namespace gloomwick
