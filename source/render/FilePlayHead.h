#pragma once

#include "TempoMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick::render
{

//==============================================================================
/** A transport that is always playing through a MIDI file: the processor asks
    it for tempo and beat position at the start of every block, so the groove
    gate and the echo follow the file's tempo map.
*/
class FilePlayHead final : public juce::AudioPlayHead
{
public:
    FilePlayHead (const TempoMap& tempoMapToFollow, double sampleRate);

    /** Moves the transport to the first sample of the next block. */
    void setSamplePosition (juce::int64 newPosition) noexcept { samplePosition = newPosition; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const TempoMap& tempoMap;
    const double sampleRate;
    juce::int64 samplePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePlayHead)
};

} // namespace gloomwick::render
