#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace gloomwick::render
{

//==============================================================================
/** Streams audio into a canonical RIFF/WAVE file: 16- or 24-bit integer PCM or
    32-bit IEEE float, interleaved.

    Everything goes into a hidden temporary file next to the target; only
    commit() renames it into place. A writer that is destroyed without a
    successful commit() deletes its temporary file, so a failed or interrupted
    render never leaves a partial or empty file where the output should be.
*/
class WavWriter final
{
public:
    WavWriter (const juce::File& targetFile, double sampleRate, int numChannels, int bitDepth);
    ~WavWriter();

    /** Creates the temporary file and writes a provisional header.
        Returns an empty string, or one line saying why the output cannot be written.
    */
    juce::String open();

    /** Appends numSamples frames from the start of the buffer (clipped to ±1 for
        the integer formats). Returns false if the data could not be written.
    */
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Completes the header, closes the file and renames it over the target.
        Returns an empty string, or one line saying what went wrong.
    */
    juce::String commit();

    juce::int64 getNumFramesWritten() const noexcept { return framesWritten; }

    /** The most frames a WAV file of this format can hold (its sizes are 32-bit). */
    juce::int64 getMaximumFrames() const noexcept;

    /** Size of the header written by this class, in bytes. */
    int getHeaderSize() const noexcept;

private:
    bool writeHeader();
    juce::String describeFailure (const juce::String& what) const;

    const juce::File target;
    const double sampleRate;
    const int numChannels;
    const int bitDepth;

    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::vector<char> interleaved;
    juce::int64 framesWritten = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavWriter)
};

} // namespace gloomwick::render
