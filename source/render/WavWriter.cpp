/*
 * Writes interleaved WAV audio into a hidden temporary file beside the target and moves it over
 * the target only when everything succeeds. The call order is open, then any number of write
 * calls, then commit. open writes a header with zero sizes, write converts each block to the
 * chosen bit depth and appends it, and commit seeks back to rewrite the header with the real frame
 * count before renaming. A failed write sets the failed flag, so later writes do nothing and
 * commit reports the failure.
 */
#include "WavWriter.h"

#include <cmath>
#include <cstring>

namespace gloomwick::render
{

namespace
{
    constexpr juce::uint16 formatPcm = 1;
    constexpr juce::uint16 formatIeeeFloat = 3;
    // RIFF chunk sizes are unsigned 32-bit, so no file can be larger than this.
    constexpr juce::int64 largestRiffSize = 0xffffffffLL;

    // Writes the low byte first and moves the caller's pointer past the bytes written.
    void putLittleEndian (char*& out, juce::uint32 value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            *out++ = static_cast<char> ((value >> (8 * i)) & 0xff);
    }

    juce::int32 toInteger (float sample, float fullScale)
    {
        // Symmetric scaling: +1 maps to the largest positive code, -1 one above the most negative.
        const auto clipped = juce::jlimit (-1.0f, 1.0f, sample);
        // lrint rounds in the current rounding mode, and -1 becomes -32767 at 16 bits, never
        // -32768.
        return static_cast<juce::int32> (std::lrint (clipped * fullScale));
    }

    // Copies the float's bits unchanged for IEEE float output.
    juce::uint32 bitsOf (float sample)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &sample, 4);
        return bits;
    }

    /** Writes one channel's samples into every frame of the interleaved data, numBytes each. */
    template <typename Encode>
    void interleave (const float* in, char* out, int frameBytes, int numSamples, int numBytes, Encode encode)
    {
        // out moves forward a whole frame each time, so each channel's bytes land at their own
        // offset in every frame.
        for (int i = 0; i < numSamples; ++i, out += frameBytes)
        {
            auto* p = out;
            putLittleEndian (p, encode (in[i]), numBytes);
        }
    }
} // namespace

//==============================================================================
WavWriter::WavWriter (const juce::File& targetFile, double rate, int channels, int bits)
    : target (targetFile), sampleRate (rate), numChannels (channels), bitDepth (bits)
{
    jassert (bitDepth == 16 || bitDepth == 24 || bitDepth == 32);
}

WavWriter::~WavWriter()
{
    // The stream is closed first so the temporary file is no longer open when it is deleted.
    stream.reset();
    temporary.reset(); // deletes the temporary file unless it was renamed into place
}

int WavWriter::getHeaderSize() const noexcept
{
    // RIFF header 12, "fmt " 8 + 16 (+2 for float's cbSize), "fact" 12 for float, "data" 8.
    return bitDepth == 32 ? 12 + 26 + 12 + 8 : 12 + 24 + 8;
}

juce::int64 WavWriter::getMaximumFrames() const noexcept
{
    const auto bytesPerFrame = static_cast<juce::int64> (numChannels * bitDepth / 8);
    // Stereo 24-bit has 6 bytes per frame, which gives (4294967295 - 44) / 6 = 715827875 frames.
    return (largestRiffSize - getHeaderSize()) / bytesPerFrame;
}

juce::String WavWriter::describeFailure (const juce::String& what) const
{
    return "cannot write " + target.getFullPathName().quoted() + ": " + what;
}

juce::String WavWriter::open()
{
    // A default-constructed File means no path was given.
    if (target == juce::File())
        return "no output file given (use --out FILE.wav)";

    if (target.isDirectory())
        return describeFailure ("it is a directory");

    if (! target.getParentDirectory().isDirectory())
        return describeFailure ("the folder " + target.getParentDirectory().getFullPathName().quoted() + " does not exist");

    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), 1 << 18);

    if (! stream->openedOk())
    {
        const auto reason = stream->getStatus().getErrorMessage();
        stream.reset();
        temporary.reset();
        // Falls back to a fixed reason when the stream gives none.
        return describeFailure (reason.isNotEmpty() ? reason : juce::String ("the folder is not writable"));
    }

    // framesWritten is still zero here, so the sizes in this header stay at zero until commit
    // rewrites them.
    if (! writeHeader())
        return describeFailure (stream->getStatus().getErrorMessage());

    return {};
}

bool WavWriter::writeHeader()
{
    const auto bytesPerSample = bitDepth / 8;
    const auto blockAlign = static_cast<juce::uint32> (numChannels * bytesPerSample);
    const auto dataBytes = static_cast<juce::uint32> (framesWritten * blockAlign);
    const auto isFloat = bitDepth == 32;

    char header[64] = {};
    auto* p = header;

    std::memcpy (p, "RIFF", 4);
    p += 4;
    // The RIFF size counts the whole file except the 8 bytes of "RIFF" and this size field.
    putLittleEndian (p, static_cast<juce::uint32> (getHeaderSize() - 8) + dataBytes, 4);
    std::memcpy (p, "WAVEfmt ", 8);
    p += 8;
    putLittleEndian (p, isFloat ? 18 : 16, 4);
    putLittleEndian (p, isFloat ? formatIeeeFloat : formatPcm, 2);
    putLittleEndian (p, static_cast<juce::uint32> (numChannels), 2);
    putLittleEndian (p, static_cast<juce::uint32> (sampleRate), 4);
    // The byte rate uses the sample rate cut down to an integer, the same value written just
    // above.
    putLittleEndian (p, static_cast<juce::uint32> (sampleRate) * blockAlign, 4);
    putLittleEndian (p, blockAlign, 2);
    putLittleEndian (p, static_cast<juce::uint32> (bitDepth), 2);

    if (isFloat)
    {
        // Formats other than plain PCM carry an extension size and a frame count.
        putLittleEndian (p, 0, 2);
        std::memcpy (p, "fact", 4);
        p += 4;
        putLittleEndian (p, 4, 4);
        putLittleEndian (p, static_cast<juce::uint32> (framesWritten), 4);
    }

    std::memcpy (p, "data", 4);
    p += 4;
    putLittleEndian (p, dataBytes, 4);

    jassert (p - header == getHeaderSize());
    // Seeking to zero lets commit overwrite the provisional header. At open this leaves the stream
    // right after the header, where the data follows.
    return stream->setPosition (0) && stream->write (header, (size_t) (p - header));
}

bool WavWriter::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (stream == nullptr || failed)
        return false;

    if (numSamples <= 0)
        return true;

    // Once the limit would be passed the writer refuses the block and stays failed, so the 32-bit
    // sizes in the header never wrap.
    if (framesWritten + numSamples > getMaximumFrames())
    {
        failed = true;
        return false;
    }

    const auto bytesPerSample = bitDepth / 8;
    const auto frameBytes = numChannels * bytesPerSample;
    // The scratch buffer is reused across calls and only grows.
    interleaved.resize ((size_t) (numSamples * frameBytes));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A mono buffer feeds every channel of the file.
        const auto* in = buffer.getReadPointer (juce::jmin (ch, buffer.getNumChannels() - 1), startSample);
        auto* out = interleaved.data() + ch * bytesPerSample;

        if (bitDepth == 32)
            interleave (in, out, frameBytes, numSamples, 4, bitsOf);
        else if (bitDepth == 24)
            interleave (in, out, frameBytes, numSamples, 3, [] (float sample)
                        { return static_cast<juce::uint32> (toInteger (sample, 8388607.0f)); });
        else
            interleave (in, out, frameBytes, numSamples, 2, [] (float sample)
                        { return static_cast<juce::uint32> (toInteger (sample, 32767.0f)); });
    }

    // Each block is written with a single call once all channels are interleaved.
    if (! stream->write (interleaved.data(), interleaved.size()))
    {
        failed = true;
        return false;
    }

    framesWritten += numSamples;
    return true;
}

juce::String WavWriter::commit()
{
    if (stream == nullptr)
        return describeFailure ("the file was never opened");

    if (failed)
        return describeFailure (framesWritten >= getMaximumFrames() ? "the render is too long for a WAV file"
                                                                    : stream->getStatus().getErrorMessage());

    // This header holds the real data size and, for float, the frame count.
    if (! writeHeader())
        return describeFailure (stream->getStatus().getErrorMessage());

    // The stream is flushed and its status read before closing, so a late write error is still
    // reported.
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    if (status.failed())
        return describeFailure (status.getErrorMessage());

    // If the rename fails the target is left as it was, and the destructor deletes the temporary
    // file.
    if (! temporary->overwriteTargetFileWithTemporary())
        return describeFailure ("the finished file could not be moved into place");

    return {};
}

} // namespace gloomwick::render
