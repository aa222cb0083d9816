#include <dsp/EffectsSettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using gloomwick::dsp::EffectsSettings;
using gloomwick::dsp::makeEffectsSettings;
using gloomwick::dsp::RenderSettings;

namespace
{

constexpr double rate44k = 44100.0;
constexpr int echoLength44k = 176400; // four seconds at 44.1 kHz

RenderSettings withAllMacros (float value)
{
    RenderSettings r;
    r.groove = r.fright = r.neon = r.punch = r.space = r.age = value;
    return r;
}

struct Expectation
{
    const char* name;
    float EffectsSettings::*field;
    float expected;
};

void expectFields (const EffectsSettings& s, const std::vector<Expectation>& table)
{
    for (const auto& row : table)
        EXPECT_NEAR (s.*(row.field), row.expected, 1.0e-5f * std::max (1.0f, std::abs (row.expected))) << row.name;
}

} // namespace

//==============================================================================
TEST (EffectsSettings, DefaultPatchWithMacrosAtZero)
{
    const auto s = makeEffectsSettings (withAllMacros (0.0f), 0.0f, rate44k, echoLength44k);

    expectFields (s, {
                         { "chorus amount", &EffectsSettings::chorusAmount, 0.12f },
                         { "chorus mix", &EffectsSettings::chorusMix, 0.42f * 0.12f },
                         { "chorus depth", &EffectsSettings::chorusDepth, 0.52f * 0.12f + 0.08f },
                         { "chorus rate", &EffectsSettings::chorusRateHz, 0.18f },
                         { "chorus centre", &EffectsSettings::chorusCentreDelayMs, 7.0f },
                         { "chorus feedback", &EffectsSettings::chorusFeedback, -0.04f },
                         { "echo wet", &EffectsSettings::echoWet, 0.05f },
                         { "echo feedback", &EffectsSettings::echoFeedback, 0.18f },
                         { "reverb send", &EffectsSettings::reverbSend, 0.06f },
                         { "reverb room", &EffectsSettings::reverbRoomSize, 0.364f },
                         { "reverb damping", &EffectsSettings::reverbDamping, 0.58f },
                         { "reverb wet", &EffectsSettings::reverbWetLevel, 0.0372f },
                         { "reverb width", &EffectsSettings::reverbWidth, 0.55f },
                         { "gate slope", &EffectsSettings::gateSlope, 4.2f },
                         { "gate release", &EffectsSettings::gateReleaseFactor, 0.0018f },
                         { "comp threshold", &EffectsSettings::compressorThresholdDb, -12.3f },
                         { "comp ratio", &EffectsSettings::compressorRatio, 3.08f },
                         { "comp attack", &EffectsSettings::compressorAttackMs, 21.0f },
                         { "comp release", &EffectsSettings::compressorReleaseMs, 80.0f },
                         { "lofi amount", &EffectsSettings::lofiAmount, 0.15f },
                         { "lofi noise", &EffectsSettings::lofiNoise, 0.15f * 0.15f * 0.0045f },
                         { "lofi levels", &EffectsSettings::lofiLevels, std::pow (2.0f, 14.1f) },
                         { "lofi drive", &EffectsSettings::lofiDrive, 0.171f },
                         { "stereo width", &EffectsSettings::stereoWidth, 0.8925f },
                         { "limiter threshold", &EffectsSettings::limiterThresholdDb, -0.25f },
                         { "limiter release", &EffectsSettings::limiterReleaseMs, 55.0f },
                         { "output gain", &EffectsSettings::outputTargetGain, 1.0f },
                     });

    EXPECT_TRUE (s.reverbActive);

    // Noise added before rounding spans about 1.8 quantisation steps: silence
    // comes out as a faint floor rather than exact zeros.
    EXPECT_NEAR (s.lofiNoise * s.lofiLevels, 1.78f, 0.01f);
}

TEST (EffectsSettings, DefaultPatchWithMacrosAtOne)
{
    const auto s = makeEffectsSettings (withAllMacros (1.0f), 0.0f, rate44k, echoLength44k);

    expectFields (s, {
                         { "chorus amount", &EffectsSettings::chorusAmount, 0.46f },
                         { "chorus mix", &EffectsSettings::chorusMix, 0.1932f },
                         { "chorus depth", &EffectsSettings::chorusDepth, 0.3192f },
                         { "chorus rate", &EffectsSettings::chorusRateHz, 0.56f },
                         { "chorus centre", &EffectsSettings::chorusCentreDelayMs, 10.0f },
                         { "chorus feedback", &EffectsSettings::chorusFeedback, 0.04f },
                         { "echo wet", &EffectsSettings::echoWet, 0.47f },
                         { "echo feedback", &EffectsSettings::echoFeedback, 0.56f },
                         { "reverb send", &EffectsSettings::reverbSend, 0.66f },
                         { "reverb room", &EffectsSettings::reverbRoomSize, 0.814f },
                         { "reverb damping", &EffectsSettings::reverbDamping, 0.54f },
                         { "reverb wet", &EffectsSettings::reverbWetLevel, 0.4092f },
                         { "reverb width", &EffectsSettings::reverbWidth, 0.79f },
                         { "gate slope", &EffectsSettings::gateSlope, 3.0f },
                         { "gate release", &EffectsSettings::gateReleaseFactor, 0.003f },
                         { "comp threshold", &EffectsSettings::compressorThresholdDb, -18.6f },
                         { "comp ratio", &EffectsSettings::compressorRatio, 4.76f },
                         { "comp attack", &EffectsSettings::compressorAttackMs, 3.0f },
                         { "comp release", &EffectsSettings::compressorReleaseMs, 200.0f },
                         { "lofi amount", &EffectsSettings::lofiAmount, 0.77f },
                         { "lofi noise", &EffectsSettings::lofiNoise, 0.00416805f },
                         { "lofi levels", &EffectsSettings::lofiLevels, std::pow (2.0f, 10.38f) },
                         { "lofi drive", &EffectsSettings::lofiDrive, 0.5018f },
                         { "stereo width", &EffectsSettings::stereoWidth, 1.1725f },
                     });
}

TEST (EffectsSettings, AmountsStayWithinTheirLimits)
{
    auto high = withAllMacros (1.0f);
    high.patch.chorusAmount = high.patch.echoMix = high.patch.echoFeedback = 2.0f;
    high.patch.reverbAmount = high.patch.compAmount = high.patch.lofiAmount = 2.0f;
    high.patch.reverbSize = 20.0f;
    high.patch.stereoWidth = 3.0f;

    expectFields (makeEffectsSettings (high, 0.0f, rate44k, echoLength44k), {
                                                                                { "chorus amount", &EffectsSettings::chorusAmount, 1.0f },
                                                                                { "chorus depth", &EffectsSettings::chorusDepth, 0.6f },
                                                                                { "chorus mix", &EffectsSettings::chorusMix, 0.42f },
                                                                                { "echo wet", &EffectsSettings::echoWet, 0.72f },
                                                                                { "echo feedback", &EffectsSettings::echoFeedback, 0.82f },
                                                                                { "reverb send", &EffectsSettings::reverbSend, 0.78f },
                                                                                { "reverb room", &EffectsSettings::reverbRoomSize, 0.92f },
                                                                                { "reverb width", &EffectsSettings::reverbWidth, 1.0f },
                                                                                { "comp threshold", &EffectsSettings::compressorThresholdDb, -24.0f },
                                                                                { "comp ratio", &EffectsSettings::compressorRatio, 6.2f },
                                                                                { "lofi amount", &EffectsSettings::lofiAmount, 1.0f },
                                                                                { "lofi levels", &EffectsSettings::lofiLevels, 512.0f },
                                                                                { "stereo width", &EffectsSettings::stereoWidth, 1.35f },
                                                                            });

    auto low = withAllMacros (0.0f);
    low.patch.chorusAmount = low.patch.echoMix = low.patch.echoFeedback = -1.0f;
    low.patch.reverbAmount = low.patch.compAmount = low.patch.lofiAmount = -1.0f;
    low.patch.reverbSize = -10.0f;
    low.patch.stereoWidth = -3.0f;

    const auto s = makeEffectsSettings (low, 0.0f, rate44k, echoLength44k);

    expectFields (s, {
                         { "chorus amount", &EffectsSettings::chorusAmount, 0.0f },
                         { "chorus depth", &EffectsSettings::chorusDepth, 0.08f },
                         { "chorus mix", &EffectsSettings::chorusMix, 0.0f },
                         { "echo wet", &EffectsSettings::echoWet, 0.0f },
                         { "echo feedback", &EffectsSettings::echoFeedback, 0.0f },
                         { "reverb send", &EffectsSettings::reverbSend, 0.0f },
                         { "reverb room", &EffectsSettings::reverbRoomSize, 0.05f },
                         { "reverb width", &EffectsSettings::reverbWidth, 0.2f },
                         { "comp threshold", &EffectsSettings::compressorThresholdDb, -6.0f },
                         { "comp ratio", &EffectsSettings::compressorRatio, 1.4f },
                         { "lofi amount", &EffectsSettings::lofiAmount, 0.0f },
                         { "lofi noise", &EffectsSettings::lofiNoise, 0.0f },
                         { "lofi levels", &EffectsSettings::lofiLevels, 32768.0f },
                         { "stereo width", &EffectsSettings::stereoWidth, 0.35f },
                     });

    EXPECT_FALSE (s.reverbActive);
}

TEST (EffectsSettings, ReverbIsSkippedAtOrBelowTheSmallestSend)
{
    struct Case
    {
        float reverbAmount;
        bool active;
    };

    for (const auto& c : { Case { 0.0f, false }, Case { 0.001f, false }, Case { 0.002f, true }, Case { 0.06f, true } })
    {
        auto r = withAllMacros (0.0f);
        r.patch.reverbAmount = c.reverbAmount;
        EXPECT_EQ (makeEffectsSettings (r, 0.0f, rate44k, echoLength44k).reverbActive, c.active) << c.reverbAmount;
    }
}

TEST (EffectsSettings, EchoDelayFollowsTempoOrSeconds)
{
    struct Case
    {
        bool sync;
        double bpm;
        float beats;
        double sampleRate;
        int echoLength;
        double seconds;
        int samples;
    };

    const Case cases[] = {
        { true, 120.0, 0.5f, 44100.0, 176400, 0.25, 11025 }, // an eighth note at 120 BPM
        { false, 120.0, 0.5f, 44100.0, 176400, 0.28, 12348 }, // the same patch without sync
        { true, 90.0, 0.25f, 48000.0, 192000, 1.0 / 6.0, 8000 },
        { true, 120.0, 8.0f, 44100.0, 176400, 1.0, 44100 }, // beats limited to 2
        { true, 120.0, 0.01f, 44100.0, 176400, 0.0625, 2756 }, // beats limited to 1/8 (2756.25)
        { true, 10.0, 0.5f, 44100.0, 176400, 1.0, 44100 }, // tempo limited to 30
        { true, 900.0, 0.5f, 44100.0, 176400, 0.1, 4410 }, // tempo limited to 300
        { true, 30.0, 2.0f, 44100.0, 176400, 4.0, 176399 }, // longer than the line
        { true, 120.0, 0.5f, 1.0, 4, 0.25, 1 }, // shorter than one sample
    };

    for (const auto& c : cases)
    {
        auto r = withAllMacros (0.0f);
        r.tempoSync = c.sync;
        r.bpm = c.bpm;
        r.patch.echoBeats = c.beats;

        const auto s = makeEffectsSettings (r, 0.0f, c.sampleRate, c.echoLength);
        EXPECT_NEAR (s.echoTimeSeconds, c.seconds, 1.0e-7) << c.bpm << " BPM, " << c.beats << " beats";
        EXPECT_EQ (s.echoDelaySamples, c.samples) << c.bpm << " BPM, " << c.beats << " beats";
    }
}

TEST (EffectsSettings, VolumeBecomesLinearGainWithSilenceAtMinus100)
{
    struct Case
    {
        float db;
        float gain;
    };

    for (const auto& c : { Case { 0.0f, 1.0f }, Case { -6.0f, 0.501187f }, Case { 6.0f, 1.995262f }, Case { -99.0f, 1.122018e-5f }, Case { -100.0f, 0.0f }, Case { -120.0f, 0.0f } })
    {
        const auto s = makeEffectsSettings (withAllMacros (0.0f), c.db, rate44k, echoLength44k);
        EXPECT_NEAR (s.outputTargetGain, c.gain, c.gain * 1.0e-5f) << c.db << " dB";
    }
}
