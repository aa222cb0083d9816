#pragma once

#include "dsp/Patch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** The six macro parameters of one block in their own units (0 to 100). */
struct MacroValues
{
    float groove = 0.0f, fright = 0.0f, neon = 0.0f, punch = 0.0f, space = 0.0f, age = 0.0f;
};

/** What the host's play head said at the start of a block: its tempo (120 when
    it told none, limited to 30..300 BPM), its position in quarter notes if it
    told one, and whether it plays.
*/
struct HostTransport
{
    double bpm = 120.0;
    bool hasPosition = false;
    double position = 0.0;
    bool playing = false;
};

/** Asks the play head (which may be absent, silent or report only part of a
    position) once for the block.
*/
HostTransport readHostTransport (juce::AudioPlayHead* playHead);

/** Fills the block's render settings: the preset's patch, the macros scaled to 0..1,
    the sample rate, and tempo and beat position from what the host's play head
    said. The tempo always follows the host; the host's position and playing
    state are used only while tempo sync is on.
*/
void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         const HostTransport& transport,
                         double beatClock,
                         bool tempoSync);

/** The part of fillRenderSettings() that the controls decide (the macros and
    what tempo sync takes from the host), for settings filled before from the
    same patch, sample rate, transport and beat clock.
*/
void fillControlSettings (dsp::RenderSettings& settings,
                          const MacroValues& macros,
                          const HostTransport& transport,
                          double beatClock,
                          bool tempoSync);

/** As above, asking the play head first. */
void fillRenderSettings (dsp::RenderSettings& settings,
                         const dsp::Patch& patch,
                         const MacroValues& macros,
                         double sampleRate,
                         juce::AudioPlayHead* playHead,
                         double beatClock,
                         bool tempoSync);

} // namespace gloomwick
