#include "BlockSettings.h"

#include <cmath>

namespace gloomwick
{

namespace
{
    float macroToUnit (float percent) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, percent * 0.01f);
    }
} // namespace

void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         juce::AudioPlayHead* playHead,
                         double beatClock,
                         bool tempoSync)
{
    settings.patch = patch;
    settings.groove = macroToUnit (macros.groove);
    settings.fright = macroToUnit (macros.fright);
    settings.neon = macroToUnit (macros.neon);
    settings.punch = macroToUnit (macros.punch);
    settings.space = macroToUnit (macros.space);
    settings.age = macroToUnit (macros.age);
    settings.sampleRate = sampleRate;

    auto bpm = 120.0;
    auto position = beatClock;
    auto playing = false;

    if (playHead != nullptr)
    {
        if (const auto info = playHead->getPosition())
        {
            if (const auto hostBpm = info->getBpm())
                if (std::isfinite (*hostBpm))
                    bpm = juce::jlimit (30.0, 300.0, *hostBpm);

            if (const auto ppq = info->getPpqPosition())
                if (std::isfinite (*ppq))
                    position = *ppq;

            playing = info->getIsPlaying();
        }
    }

    if (! tempoSync)
    {
        position = beatClock;
        playing = false;
    }

    settings.bpm = bpm;
    settings.hostBeat = position;
    settings.freeBeat = beatClock;
    settings.hostPlaying = playing;
    settings.tempoSync = tempoSync;
}

} // namespace gloomwick
