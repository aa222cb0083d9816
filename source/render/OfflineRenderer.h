#pragma once

#include "MidiScript.h"
#include "WavWriter.h"

#include <functional>

class GloomwickAudioProcessor;

namespace gloomwick::render
{

//==============================================================================
/** How one render runs. */
struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    float tailThresholdDb = -90.0f; ///< the tail ends once the sound stays below this or the noise floor (see renderScript)
    double maxTailSeconds = 30.0; ///< and never runs longer than this after the file's end
};

/** What a finished (or stopped) render did. */
struct RenderSummary
{
    juce::int64 fileSamples = 0; ///< the length of the MIDI file, always written in full
    juce::int64 tailSamples = 0; ///< what was written after it
    double wallSeconds = 0.0;
    bool tailHitLimit = false; ///< the sound never went quiet within the longest tail
    bool cancelled = false;
    bool writeFailed = false;
};

/** Told how far the render has come: samples done, samples in the file, and
    whether the tail is being rendered.
*/
using ProgressCallback = std::function<void (juce::int64 samplesDone, juce::int64 fileSamples, bool inTail)>;

//==============================================================================
/** Plays a MIDI script through a prepared processor block by block and streams
    the result into a WAV writer.

    The whole file is written; at its end every note on every channel is
    released, and the tail follows until the sound has stayed below the
    threshold for longer than the echo's repeat time (so a gap between two
    repeats does not end it) or the longest tail has passed.

    A block of the tail is quiet when either its output is below the threshold
    or the processor's level before the lo-fi noise (the voices with their echo
    and reverb) is below the threshold or has sunk into the noise floor (9 dB
    under the noise's peak). The noise floor therefore never holds a tail open,
    a sound lost in it ends the tail about as soon as it is lost, and a
    threshold above the whole output still ends it at once. A tail that goes
    quiet ends at the last sample of its last sounding block that is above the
    threshold.

    The processor must already be prepared with the same sample rate and block size.
*/
RenderSummary renderScript (GloomwickAudioProcessor& processor,
                            const MidiScript& script,
                            const OfflineRenderSettings& settings,
                            WavWriter& writer,
                            const ProgressCallback& progress,
                            const std::function<bool()>& shouldStop);

/** How long the output must stay below the threshold before the tail may end,
    in seconds: the current preset's echo time at the given tempo, plus a margin.
*/
double getQuietHoldSeconds (GloomwickAudioProcessor& processor, double bpm);

} // namespace gloomwick::render
