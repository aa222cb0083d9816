// Writes real saved states into a folder, as seeds for the state fuzzer.
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    for (int preset : { 0, 3, 17, 33 })
    {
        GloomwickAudioProcessor p;
        p.selectPreset (preset);
        p.parameters.getParameter (ParameterIds::groove)->setValueNotifyingHost (0.275f);
        p.parameters.state.setProperty ("gwLaunchCount", preset, nullptr);

        juce::MemoryBlock block;
        p.getStateInformation (block);
        folder.getChildFile ("state-" + juce::String (preset) + ".bin").replaceWithData (block.getData(), block.getSize());
    }

    return 0;
}
