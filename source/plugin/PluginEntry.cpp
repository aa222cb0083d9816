#include "StandaloneAudioOutput.h"
#include "StandaloneKeyboard.h"
#include "StandaloneStateFiles.h"
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <memory>

//==============================================================================
// The plug-in formats' entry point, and the one place where the processor meets
// its editor: the processor library builds without the user interface, so the
// render tool and the engine's tests carry none of it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<GloomwickAudioProcessor>();
    processor->setEditorFactory ([] (GloomwickAudioProcessor& owner) -> juce::AudioProcessorEditor*
                                 {
                                     auto* editor = new GloomwickAudioProcessorEditor (owner, gloomwick::keyboardStripSetupFor (owner));
                                     editor->setAudioOutputStatus (gloomwick::standaloneAudioOutputStatus());
                                     gloomwick::keepStateFileChoosersInAnExistingFolder();
                                     return editor; });
    return processor.release();
}
