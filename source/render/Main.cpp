// gloomwick-render: renders MIDI files through the real Gloomwick processor
// into WAV files, without an audio device.

#include "RenderCommand.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> stopRequested { false };

void requestStop (int)
{
    stopRequested.store (true);
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter tree runs on the message manager, as it does in a host.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return gloomwick::render::runRenderTool (arguments, stopRequested);
}
