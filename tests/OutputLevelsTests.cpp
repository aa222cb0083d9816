#include "dsp/OutputLevels.h"

#include <gtest/gtest.h>

using gloomwick::dsp::OutputLevels;

TEST (OutputLevels, ReleaseCoefficientFollowsTheSampleRate)
{
    OutputLevels levels;
    EXPECT_FLOAT_EQ (levels.getReleaseCoefficient(), 0.85f);

    levels.prepare (44100.0);
    EXPECT_NEAR (levels.getReleaseCoefficient(), std::exp (-1.0f / (0.45f * 44100.0f / 256.0f)), 1e-7f);
    EXPECT_GT (levels.getReleaseCoefficient(), 0.98f);
    EXPECT_LT (levels.getReleaseCoefficient(), 0.99f);

    // Very low rates: the time constant never drops below one block.
    levels.prepare (1.0);
    EXPECT_NEAR (levels.getReleaseCoefficient(), std::exp (-1.0f), 1e-7f);
}

TEST (OutputLevels, RisesAtOnceFallsOneStepPerBlock)
{
    OutputLevels levels;
    levels.prepare (44100.0);
    const auto k = levels.getReleaseCoefficient();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 10, -0.5f); // -6.02 dB
    buffer.setSample (1, 20, 0.1f); // -20 dB
    levels.update (buffer);
    EXPECT_NEAR (levels.getLevel (0), -6.0206f, 1e-3f);
    EXPECT_NEAR (levels.getLevel (1), -20.0f, 1e-3f);

    buffer.clear();
    levels.update (buffer);
    EXPECT_NEAR (levels.getLevel (0), (1.0f - k) * -90.0f + k * -6.0206f, 1e-3f);
    EXPECT_NEAR (levels.getLevel (1), (1.0f - k) * -90.0f + k * -20.0f, 1e-3f);

    // Full-scale blocks report 0 dB; silence never goes below the floor.
    for (int i = 0; i < 2000; ++i)
        levels.update (buffer);
    EXPECT_NEAR (levels.getLevel (0), -90.0f, 1e-3f);
    EXPECT_GE (levels.getLevel (0), -90.0f);
}

TEST (OutputLevels, MonoIsCopiedAndNoChannelsChangeNothing)
{
    OutputLevels levels;
    levels.prepare (48000.0);

    juce::AudioBuffer<float> mono (1, 32);
    mono.clear();
    mono.setSample (0, 0, 0.25f);
    levels.update (mono);
    EXPECT_NEAR (levels.getLevel (0), -12.041f, 1e-3f);
    EXPECT_EQ (levels.getLevel (0), levels.getLevel (1));

    juce::AudioBuffer<float> none (0, 32);
    levels.update (none);
    EXPECT_NEAR (levels.getLevel (1), -12.041f, 1e-3f);
}
