#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>

namespace gloomwick::render
{

//==============================================================================
/** A one-line progress bar on stderr for renders that take longer than a
    second. It draws nothing at all when stderr is not a terminal.
*/
class ProgressBar final
{
public:
    /** @param enabled  false for a bar that never draws (stderr is not a terminal) */
    explicit ProgressBar (bool enabled);
    ~ProgressBar();

    /** True when stderr is a terminal. */
    static bool isTerminal();

    /** Redraws, at most ten times a second and only once a second has passed. */
    void update (juce::int64 samplesDone, juce::int64 fileSamples, bool inTail, double sampleRate);

    /** Wipes the bar so that the next line starts clean. */
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    const bool enabled;
    const Clock::time_point started = Clock::now();
    Clock::time_point lastDrawn {};
    bool drawn = false;

    JUCE_DECLARE_NON_COPYABLE (ProgressBar)
};

} // namespace gloomwick::render
