#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace gloomwick::render
{

/** Runs the whole tool for the arguments that follow the program name and
    returns its exit code. Results go to stdout, errors (one line each) and the
    progress bar to stderr. The flag, when set (from a signal handler), stops a
    render at the next block and leaves no output file behind.
*/
int runRenderTool (const juce::StringArray& arguments, const std::atomic<bool>& stopRequested);

} // namespace gloomwick::render
