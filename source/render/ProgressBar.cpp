/*
 * Draws a one-line progress bar on stderr, rewriting the line in place with a carriage return and
 * the erase-to-end-of-line escape. update throttles itself using the construction time and the
 * last draw time. clear wipes the line only if something was drawn, and the destructor calls
 * clear, so leaving early leaves no half-drawn line.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace gloomwick::render
{

ProgressBar::ProgressBar (bool shouldDraw)
    : enabled (shouldDraw) {}

ProgressBar::~ProgressBar()
{
    clear();
}

bool ProgressBar::isTerminal()
{
    return isatty (fileno (stderr)) != 0;
}

void ProgressBar::update (juce::int64 samplesDone, juce::int64 fileSamples, bool inTail, double sampleRate)
{
    if (! enabled)
        return;

    const auto now = Clock::now();

    // Nothing is drawn before one second has passed, and after that at most every 100 ms.
    if (now - started < std::chrono::seconds (1) || (drawn && now - lastDrawn < std::chrono::milliseconds (100)))
        return;

    constexpr int width = 30;
    const auto fraction = fileSamples > 0 ? juce::jlimit (0.0, 1.0, (double) samplesDone / (double) fileSamples) : 1.0;
    const auto filled = static_cast<int> (fraction * width);

    juce::String line ("\r[");
    line << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", width - filled) << "] ";
    // The seconds shown stop at the MIDI length. Time spent in the tail is shown separately.
    line << juce::roundToInt (100.0 * fraction) << "%  " << juce::String ((double) juce::jmin (samplesDone, fileSamples) / sampleRate, 1) << " s";

    if (inTail)
        line << "  tail " << juce::String ((double) (samplesDone - fileSamples) / sampleRate, 1) << " s";

    line << "\x1b[K";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);

    drawn = true;
    lastDrawn = now;
}

void ProgressBar::clear()
{
    if (! drawn)
        return;

    std::fputs ("\r\x1b[K", stderr);
    std::fflush (stderr);
    drawn = false;
}

} // namespace gloomwick::render
