#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The parameter tree, timers and the editor need the message manager, so every
// test executable runs inside one GUI initialiser.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The editor keeps the player's zoom in the user's settings folder: the tests
    // keep theirs in a folder of this run, never reading or changing the user's.
    const juce::TemporaryFile configHome;
    configHome.getFile().createDirectory();
    ::setenv ("XDG_CONFIG_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1);

    const auto result = RUN_ALL_TESTS();
    configHome.getFile().deleteRecursively();
    return result;
}
