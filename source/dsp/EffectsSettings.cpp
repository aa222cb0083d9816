#include "EffectsSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace gloomwick::dsp
{

EffectsSettings makeEffectsSettings (const RenderSettings& settings,
                                     float masterVolumeDb,
                                     double chainSampleRate,
                                     int echoLength) noexcept
{
    const auto& p = settings.patch;
    const auto fright = settings.fright;
    const auto neon = settings.neon;
    const auto punch = settings.punch;
    const auto space = settings.space;
    const auto age = settings.age;

    EffectsSettings s;

    //==============================================================================
    // NEON thickens and speeds up the chorus, AGE speeds it up further and lengthens
    // its delay, FRIGHT tips its feedback from slightly negative to positive.
    s.chorusAmount = juce::jlimit (0.0f, 1.0f, p.chorusAmount + 0.34f * neon);
    s.chorusRateHz = 0.22f * age + 0.18f + 0.16f * neon;
    s.chorusDepth = 0.52f * s.chorusAmount + 0.08f;
    s.chorusCentreDelayMs = 3.0f * age + 7.0f;
    s.chorusFeedback = juce::jlimit (-0.2f, 0.2f, 0.08f * fright - 0.04f);
    s.chorusMix = 0.42f * s.chorusAmount;

    //==============================================================================
    s.echoWet = juce::jlimit (0.0f, 0.72f, p.echoMix + 0.42f * space);
    s.echoFeedback = juce::jlimit (0.0f, 0.82f, 0.3f * space + p.echoFeedback + 0.08f * fright);

    const auto tempo = juce::jlimit (30.0, 300.0, settings.bpm);
    const auto beats = static_cast<double> (juce::jlimit (0.125f, 2.0f, p.echoBeats));

    // Without sync the same patch field still sets the echo time, as seconds.
    s.echoTimeSeconds = settings.tempoSync ? 60.0 / tempo * beats
                                           : 0.2 * beats + 0.18;

    const auto longestDelay = static_cast<double> (echoLength - 1);
    auto delay = std::round (s.echoTimeSeconds * chainSampleRate);

    if (delay < 1.0)
        delay = 1.0;
    else if (delay > longestDelay)
        delay = longestDelay;

    s.echoDelaySamples = static_cast<int> (delay);

    //==============================================================================
    s.reverbSend = juce::jlimit (0.0f, 0.78f, 0.5f * space + p.reverbAmount + 0.1f * fright);
    s.reverbActive = s.reverbSend > 0.001f;
    s.reverbRoomSize = juce::jlimit (0.05f, 0.92f, p.reverbSize * 0.12f + 0.22f + 0.45f * space);
    s.reverbDamping = juce::jlimit (0.04f, 0.88f, 0.58f - 0.22f * neon + 0.18f * age);
    s.reverbWetLevel = 0.62f * s.reverbSend;
    s.reverbWidth = juce::jlimit (0.2f, 1.0f, 0.24f * neon + p.stereoWidth);
    s.gateSlope = 4.2f - 1.2f * punch;
    s.gateReleaseFactor = 0.0018f + 0.0012f * space;

    //==============================================================================
    s.compressorAmount = juce::jlimit (0.0f, 1.0f, 0.35f * punch + p.compAmount);
    s.compressorThresholdDb = (1.0f - s.compressorAmount) * 18.0f - 24.0f;
    s.compressorRatio = 4.8f * s.compressorAmount + 1.4f;
    s.compressorAttackMs = (1.0f - punch) * 18.0f + 3.0f;
    s.compressorReleaseMs = 120.0f * space + 80.0f;

    //==============================================================================
    const auto b = juce::jlimit (0.0f, 1.0f, 0.62f * age + p.lofiAmount);
    s.lofiAmount = b;
    s.lofiNoise = b * b * 0.0045f + 0.0015f * fright;
    s.lofiLevels = std::pow (2.0f, juce::jlimit (7.0f, 16.0f, 15.0f - 6.0f * b));
    s.lofiDrive = 0.34f * b + 0.12f + 0.12f * punch;

    //==============================================================================
    s.stereoWidth = juce::jlimit (0.35f, 1.35f, 0.35f * p.stereoWidth + 0.7f + 0.28f * neon);
    s.limiterThresholdDb = -0.25f;
    s.limiterReleaseMs = 55.0f;
    s.outputTargetGain = juce::Decibels::decibelsToGain (masterVolumeDb, -100.0f);

    return s;
}

} // namespace gloomwick::dsp
