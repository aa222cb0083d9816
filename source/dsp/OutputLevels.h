#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace gloomwick::dsp
{

//==============================================================================
/** The meter feed: two smoothed peak levels in dB, written once per block by the
    audio thread and read by the editor's timer.

    Levels rise at once to a louder block's peak and fall towards a quieter one by
    one step per block. Each level is published through an atomic so the editor
    never sees a torn value.
*/
class OutputLevels final
{
public:
    static constexpr float floorDb = -90.0f;

    OutputLevels() = default;

    /** Sets the per-block fall factor for this sample rate and resets the levels. */
    void prepare (double sampleRate) noexcept;

    /** Both levels back to the floor. */
    void reset() noexcept;

    /** Measures one finished block (audio thread). */
    void update (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Level of channel 0 (left) or 1 (right) in dB; safe from any thread. */
    float getLevel (int channel) const noexcept;

    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    std::array<std::atomic<float>, 2> level { floorDb, floorDb };
    float releaseCoefficient = 0.85f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputLevels)
};

} // namespace gloomwick::dsp
