/*
 * Turns one block's macro values and the host's play-head report into RenderSettings.
 * readHostTransport() asks the play head once, and fillRenderSettings() sets the patch, rate,
 * tempo and free-running beat, then hands the control part to fillControlSettings(). That part can
 * be called alone to refresh the macros and sync choices on settings already filled.
 */
#include "BlockSettings.h"

#include <cmath>

namespace gloomwick
{

namespace
{
    float macroToUnit (float percent) noexcept
    {
        // Maps 0..100 to 0..1 and clamps it: 50 gives 0.5, 140 gives 1, and -5 gives 0.
        return juce::jlimit (0.0f, 1.0f, percent * 0.01f);
    }
} // namespace

HostTransport readHostTransport (juce::AudioPlayHead* playHead)
{
    HostTransport transport;

    if (playHead != nullptr)
    {
        if (const auto info = playHead->getPosition())
        {
            // A missing or non-finite tempo leaves the default 120; a finite one is limited, so
            // 400 becomes 300 and 10 becomes 30.
            if (const auto hostBpm = info->getBpm())
                if (std::isfinite (*hostBpm))
                    transport.bpm = juce::jlimit (30.0, 300.0, *hostBpm);

            if (const auto ppq = info->getPpqPosition())
            {
                // A non-finite position is treated as no position at all.
                if (std::isfinite (*ppq))
                {
                    transport.hasPosition = true;
                    transport.position = *ppq;
                }
            }

            // The playing flag is taken even when the host gave no position.
            transport.playing = info->getIsPlaying();
        }
    }

    return transport;
}

void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         const HostTransport& transport,
                         double beatClock,
                         bool tempoSync)
{
    settings.patch = patch;
    settings.sampleRate = sampleRate;
    settings.bpm = transport.bpm;
    // The free beat is always the internal clock, whatever the sync setting.
    settings.freeBeat = beatClock;
    fillControlSettings (settings, macros, transport, beatClock, tempoSync);
}

void fillControlSettings (dsp::RenderSettings& settings,
                          const MacroValues& macros,
                          const HostTransport& transport,
                          double beatClock,
                          bool tempoSync)
{
    settings.groove = macroToUnit (macros.groove);
    settings.fright = macroToUnit (macros.fright);
    settings.neon = macroToUnit (macros.neon);
    settings.punch = macroToUnit (macros.punch);
    settings.space = macroToUnit (macros.space);
    settings.age = macroToUnit (macros.age);
    // With sync on and a host position, the host's quarter-note position is used; otherwise the
    // internal beat clock is, including when sync is on but the host reports no position.
    settings.hostBeat = tempoSync && transport.hasPosition ? transport.position : beatClock;
    // With sync off, the voice never sees the host as playing.
    settings.hostPlaying = tempoSync && transport.playing;
    settings.tempoSync = tempoSync;
}

void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         juce::AudioPlayHead* playHead,
                         double beatClock,
                         bool tempoSync)
{
    fillRenderSettings (settings, patch, macros, sampleRate, readHostTransport (playHead), beatClock, tempoSync);
}

} // namespace gloomwick
