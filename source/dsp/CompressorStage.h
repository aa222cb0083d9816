#pragma once

#include <vector>

namespace gloomwick::dsp
{

//==============================================================================
/** A feed-forward compressor: the framework's (juce::dsp::Compressor) peak
    envelope with attack and release ballistics and its gain law, a threshold
    in decibels and a ratio, as our own loops.

    Each channel's envelope runs sample by sample (two channels side by side);
    the gain law and its application run as a vector loop over what the envelope produced, with the
    power formed from exp2/log2 approximations (see applyCompressorGain).

    The chain hands every setting over at every block; a value the stage
    already has changes nothing and costs nothing.

    prepare() allocates; the rest is for the audio thread.
*/
class CompressorStage final
{
public:
    CompressorStage();

    /** Threshold in decibels; -200 or below is no threshold at all. */
    void setThreshold (float newThresholdDb) noexcept;

    /** Ratio, 1 or more. */
    void setRatio (float newRatio) noexcept;

    /** Attack time in milliseconds; below 0.001 the envelope jumps up at once. */
    void setAttack (float newAttackMs) noexcept;

    /** Release time in milliseconds; below 0.001 the envelope falls at once. */
    void setRelease (float newReleaseMs) noexcept;

    /** Sets the rate and the number of channels with an envelope each, and resets. */
    void prepare (double sampleRate, int numChannels);

    /** Every envelope back to 0. */
    void reset() noexcept;

    /** Compresses numChannels channels (no more than prepared) from sample
        start on, in place.
    */
    void process (float* const* channels, int numChannels, int start, int numSamples) noexcept;

private:
    void update() noexcept;
    void applyGain (float* samples, const float* envelope, int numSamples) const noexcept;

    float thresholdDb = 0.0f, ratio = 1.0f, attackMs = 1.0f, releaseMs = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 0.0f;
    double timeFactor;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    std::vector<float> envelopes; // one per prepared channel
};

} // namespace gloomwick::dsp
