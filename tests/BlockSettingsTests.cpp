#include "dsp/BeatClock.h"
#include "processor/BlockSettings.h"

#include <gtest/gtest.h>

using gloomwick::fillRenderSettings;
using gloomwick::MacroValues;
using gloomwick::dsp::BeatClock;
using gloomwick::dsp::Patch;
using gloomwick::dsp::RenderSettings;

namespace
{
/** A play head that reports whatever the test sets, or nothing at all. */
struct FakePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return answer ? juce::Optional<PositionInfo> (info) : juce::nullopt; }

    bool answer = true;
    PositionInfo info;
};
} // namespace

TEST (BlockSettings, MacrosAreScaledAndLimited)
{
    RenderSettings s;
    Patch patch;
    patch.cutoffHz = 777.0f;

    fillRenderSettings (s, patch, { 52.0f, 18.0f, 35.0f, 68.0f, 12.0f, 22.0f }, 48000.0, nullptr, 3.0, true);
    EXPECT_FLOAT_EQ (s.groove, 0.52f);
    EXPECT_FLOAT_EQ (s.fright, 0.18f);
    EXPECT_FLOAT_EQ (s.neon, 0.35f);
    EXPECT_FLOAT_EQ (s.punch, 0.68f);
    EXPECT_FLOAT_EQ (s.space, 0.12f);
    EXPECT_FLOAT_EQ (s.age, 0.22f);
    EXPECT_EQ (s.patch.cutoffHz, 777.0f);
    EXPECT_EQ (s.sampleRate, 48000.0);

    fillRenderSettings (s, patch, { -5.0f, 150.0f, 0.0f, 100.0f, 0.0f, 0.0f }, 48000.0, nullptr, 3.0, true);
    EXPECT_EQ (s.groove, 0.0f);
    EXPECT_EQ (s.fright, 1.0f);
    EXPECT_EQ (s.punch, 1.0f);
}

TEST (BlockSettings, TransportCases)
{
    struct Case
    {
        const char* what;
        bool hasPlayHead, answers;
        std::optional<double> bpm, ppq;
        bool playing, sync;
        double expectBpm, expectHostBeat;
        bool expectPlaying;
    };

    constexpr double clock = 5.25;
    const Case cases[] = {
        { "no play head", false, false, {}, {}, false, true, 120.0, clock, false },
        { "play head without a position", true, false, {}, {}, false, true, 120.0, clock, false },
        { "no tempo reported", true, true, {}, 4.0, true, true, 120.0, 4.0, true },
        { "slow host limited", true, true, 20.0, {}, false, true, 30.0, clock, false },
        { "fast host limited", true, true, 400.0, {}, false, true, 300.0, clock, false },
        { "sync off ignores a playing host's position", true, true, 97.0, 17.5, true, false, 97.0, clock, false },
        { "sync on with a stopped host", true, true, 120.0, 8.0, false, true, 120.0, 8.0, false },
        { "sync on with a playing host", true, true, 140.0, 8.5, true, true, 140.0, 8.5, true },
        { "nonsense tempo ignored", true, true, std::numeric_limits<double>::quiet_NaN(), {}, false, true, 120.0, clock, false },
    };

    for (const auto& c : cases)
    {
        FakePlayHead head;
        head.answer = c.answers;
        if (c.bpm)
            head.info.setBpm (*c.bpm);
        if (c.ppq)
            head.info.setPpqPosition (*c.ppq);
        head.info.setIsPlaying (c.playing);

        RenderSettings s;
        fillRenderSettings (s, {}, {}, 44100.0, c.hasPlayHead ? &head : nullptr, clock, c.sync);

        SCOPED_TRACE (c.what);
        EXPECT_EQ (s.bpm, c.expectBpm);
        EXPECT_EQ (s.hostBeat, c.expectHostBeat);
        EXPECT_EQ (s.freeBeat, clock);
        EXPECT_EQ (s.hostPlaying, c.expectPlaying);
        EXPECT_EQ (s.tempoSync, c.sync);
    }
}

TEST (BlockSettings, BeatClockAdvanceAndWrap)
{
    const auto after = [] (std::initializer_list<int> blocks, double bpm = 120.0)
    {
        BeatClock clock;

        for (auto n : blocks)
            clock.advance (n, bpm, 48000.0);

        return clock.getBeat();
    };

    EXPECT_EQ (BeatClock().getBeat(), 0.0);
    EXPECT_NEAR (after ({ 480 }), 0.02, 1e-12);
    EXPECT_NEAR (after ({ 480, 0, -5 }), 0.02, 1e-12);
    EXPECT_NEAR (after ({ 48000, 24000 }, 60.0), 1.5, 1e-12);

    // 4096.5 beats become half a beat: the place in the 16-beat cycle survives.
    EXPECT_NEAR (after ({ 4096 * 24000, 12000 }), 0.5, 1e-9);

    // Run blocks across the wrap and compare with the position modulo 16.
    BeatClock clock;
    double exact = 0.0;
    for (int i = 0; i < 210000; ++i)
    {
        clock.advance (480, 120.0, 48000.0);
        exact += 0.02;
    }
    EXPECT_LT (clock.getBeat(), 4096.0);
    const auto drift = std::remainder (clock.getBeat() - exact, 16.0); // distance within the 16-beat cycle
    EXPECT_NEAR (drift, 0.0, 1e-6);
}

TEST (BlockSettings, BeatClockIsTheSameAtEveryBlockSize)
{
    // A tempo change on the way; the same samples in blocks of any size land
    // on exactly the same beat.
    BeatClock whole, inSingles, inOdds;
    whole.advance (48000, 120.0, 48000.0);
    whole.advance (30000, 97.0, 48000.0);

    for (int i = 0; i < 48000; ++i)
        inSingles.advance (1, 120.0, 48000.0);
    for (int i = 0; i < 30000; ++i)
        inSingles.advance (1, 97.0, 48000.0);

    for (int done = 0; done < 48000; done += 37)
        inOdds.advance (std::min (37, 48000 - done), 120.0, 48000.0);
    for (int done = 0; done < 30000; done += 1000)
        inOdds.advance (1000, 97.0, 48000.0);

    EXPECT_EQ (inSingles.getBeat(), whole.getBeat());
    EXPECT_EQ (inOdds.getBeat(), whole.getBeat());
    EXPECT_NEAR (whole.getBeat(), 2.0 + 30000.0 * 97.0 / (48000.0 * 60.0), 1e-12);
}
