#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree, timers and the editor need the message manager, so every
// test executable runs inside one GUI initialiser.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
