#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace gloomwick::dsp
{

/** A setting that glides linearly to each new target over a fixed number of
    samples, value for value as the framework's linear SmoothedValue does it
    (a target within the framework's tolerance of the current one is
    ignored, the last step lands exactly on the target), with a stretch of
    values filled in one tight loop.

    Audio thread; allocates nothing.
*/
class LinearGlide final
{
public:
    LinearGlide() noexcept = default;
    explicit LinearGlide (float initialValue) noexcept
        : current (initialValue), target (initialValue) {}

    /** Sets the glide's length from a rate and a time, and lands at once. */
    void reset (double sampleRate, double glideSeconds) noexcept { reset (static_cast<int> (std::floor (glideSeconds * sampleRate))); }

    /** Sets the glide's length in samples, and lands at once. */
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float newValue) noexcept
    {
        target = current = newValue;
        countdown = 0;
    }

    /** Starts gliding from where the value stands to newValue. */
    void setTargetValue (float newValue) noexcept
    {
        if (juce::approximatelyEqual (newValue, target))
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newValue);
            return;
        }

        target = newValue;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float> (countdown);
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    /** The next numSamples values, as getNextValue() would give them one by one. */
    void fill (float* values, int numSamples) noexcept
    {
        if (countdown <= 0)
        {
            std::fill (values, values + numSamples, target);
            return;
        }

        // Every step but the last adds; the last lands on the target.
        const auto adding = std::min (numSamples, countdown - 1);
        auto value = current;

        for (int i = 0; i < adding; ++i)
        {
            value += step;
            values[i] = value;
        }

        current = value;
        countdown -= adding;

        if (adding < numSamples)
        {
            setCurrentAndTargetValue (target);
            std::fill (values + adding, values + numSamples, target);
        }
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};

} // namespace gloomwick::dsp
