#pragma once

#include "Patch.h"

namespace gloomwick::dsp
{

//==============================================================================
/** Everything the effects chain hands to its stages for one block.

    Built once per block from the preset's patch, the macros, the tempo and the
    master volume, so that the arithmetic can be checked without running the
    framework's effects.
*/
struct EffectsSettings
{
    // Chorus
    float chorusAmount = 0.0f; ///< 0..1, drives depth and mix
    float chorusRateHz = 0.0f;
    float chorusDepth = 0.0f;
    float chorusCentreDelayMs = 0.0f;
    float chorusFeedback = 0.0f;
    float chorusMix = 0.0f;

    // Echo
    float echoWet = 0.0f;
    float echoFeedback = 0.0f;
    double echoTimeSeconds = 0.0;
    int echoDelaySamples = 1; ///< already limited to 1..echo length - 1

    // Gated reverb
    float reverbSend = 0.0f;
    bool reverbActive = false; ///< false skips the reverb and its envelope follower
    float reverbRoomSize = 0.0f;
    float reverbDamping = 0.0f;
    float reverbWetLevel = 0.0f;
    float reverbWidth = 0.0f;
    float gateSlope = 0.0f; ///< gate gain per unit of envelope
    float gateReleaseFactor = 0.0f; ///< per-sample fall factor of the envelope follower

    // Compressor
    float compressorAmount = 0.0f;
    float compressorThresholdDb = 0.0f;
    float compressorRatio = 1.0f;
    float compressorAttackMs = 0.0f;
    float compressorReleaseMs = 0.0f;

    // Lo-fi
    float lofiAmount = 0.0f;
    float lofiNoise = 0.0f; ///< peak amplitude of the noise added before rounding
    float lofiLevels = 1.0f; ///< quantisation steps per unit
    float lofiDrive = 0.0f;

    // Stereo width, limiter, output
    float stereoWidth = 1.0f;
    float limiterThresholdDb = -0.25f;
    float limiterReleaseMs = 55.0f;
    float outputTargetGain = 0.0f; ///< linear; 0 at or below -100 dB
};

/** Turns one block's render settings and the master volume into stage settings.

    @param settings         the block's render settings (patch, macros, tempo, sync)
    @param masterVolumeDb   the master volume in decibels
    @param chainSampleRate  the rate the chain was prepared for; the echo delay is counted in it
    @param echoLength       length of the chain's echo lines in samples
*/
EffectsSettings makeEffectsSettings (const RenderSettings& settings,
                                     float masterVolumeDb,
                                     double chainSampleRate,
                                     int echoLength) noexcept;

} // namespace gloomwick::dsp
