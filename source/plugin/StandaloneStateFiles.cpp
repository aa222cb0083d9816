/*
 * In the stand-alone app, it replaces the state-file path remembered in the holder's settings with
 * the start StartFolders chooses for it. The setting is written only when the two differ, so a
 * path that already points into an existing folder stays as it is.
 */
#include "StandaloneStateFiles.h"

#include "ui/StartFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace gloomwick
{

void keepStateFileChoosersInAnExistingFolder()
{
#if JucePlugin_Build_Standalone
    // A plug-in inside a host has no such settings, so it returns at once.
    if (juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        return;

    auto* holder = juce::StandalonePluginHolder::getInstance();

    if (holder == nullptr || holder->settings == nullptr)
        return;

    // The key the app's own choosers read their starting file from.
    constexpr const char* lastStateFileKey = "lastStateFile";
    // Empty when nothing was remembered yet; StartFolders then chooses the start on its own.
    const auto remembered = holder->settings->getValue (lastStateFileKey);
    const auto start = ui::StartFolders::forStateFiles (remembered);

    if (start.getFullPathName() != remembered)
        holder->settings->setValue (lastStateFileKey, start.getFullPathName());
#endif
}

} // namespace gloomwick
