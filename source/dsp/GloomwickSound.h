#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::dsp
{

//==============================================================================
/** The single sound that every voice plays: it answers to every note on every
    channel and carries no data.
*/
class GloomwickSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

private:
    JUCE_LEAK_DETECTOR (GloomwickSound)
};

} // namespace gloomwick::dsp
