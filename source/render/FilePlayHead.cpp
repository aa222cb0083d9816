#include "FilePlayHead.h"

namespace gloomwick::render
{

FilePlayHead::FilePlayHead (const TempoMap& tempoMapToFollow, double rate)
    : tempoMap (tempoMapToFollow), sampleRate (rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FilePlayHead::getPosition() const
{
    const auto seconds = static_cast<double> (samplePosition) / sampleRate;
    const auto quarterNotes = tempoMap.secondsToQuarterNotes (seconds);
    const auto signature = tempoMap.getTimeSignatureAt (quarterNotes);

    PositionInfo info;
    info.setIsPlaying (true);
    info.setIsRecording (false);
    info.setIsLooping (false);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setBpm (tempoMap.getBpmAt (seconds));
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (tempoMap.getBarStartQuarterNotes (quarterNotes));
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { signature.numerator, signature.denominator });
    return info;
}

} // namespace gloomwick::render
