#pragma once

// Renders a held chord through the whole processor while a MIDI controller,
// bound to one of the macros or the volume, moves; for the suites and the
// checks that measure how controller moves land.

#include "SignalAnalysis.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gloomwick::test
{

/** One controller message: its sample in the render and its value. */
struct ControllerMove
{
    int sample;
    int value;
};

struct ControllerRender
{
    int preset = 0;
    int target = 0; ///< MidiLearn slot: 0..5 the macros, 6 the volume
    int blockSize = 512;
    int numSamples = 24000;
    double sampleRate = 48000.0;
    float startValue = -1.0f; ///< the target's parameter before playing, in its own units; below 0 keeps the preset's
    std::vector<ControllerMove> moves;
};

/** The controller every render binds. */
inline constexpr int renderController = 74;

/** Left and right, one after the other (left first). */
inline std::vector<float> renderControllerMoves (const ControllerRender& r)
{
    GloomwickAudioProcessor processor;
    processor.selectPreset (r.preset);
    processor.midiLearn.bind (r.target, renderController);

    if (r.startValue >= 0.0f)
    {
        auto* parameter = processor.parameters.getParameter (MidiLearn::targetIDs[(size_t) r.target]);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (r.startValue));
    }

    processor.prepareToPlay (r.sampleRate, r.blockSize);
    processor.setRandomSeed (1);

    juce::AudioBuffer<float> buffer (2, r.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out ((size_t) r.numSamples * 2);
    size_t nextMove = 0;

    for (int start = 0; start < r.numSamples; start += r.blockSize)
    {
        const auto n = std::min (r.blockSize, r.numSamples - start);
        midi.clear();

        if (start == 0)
            for (int note : { 45, 52, 57, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        for (; nextMove < r.moves.size() && r.moves[nextMove].sample < start + n; ++nextMove)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, renderController, r.moves[nextMove].value), r.moves[nextMove].sample - start);

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        processor.processBlock (block, midi);

        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.begin() + r.numSamples + start);
    }

    return out;
}

/** A controller sweep from 0 to 127 over `length` samples from `first`, one message per value. */
inline std::vector<ControllerMove> controllerSweep (int first, int length)
{
    std::vector<ControllerMove> moves;

    for (int v = 0; v <= 127; ++v)
        moves.push_back ({ first + (int) std::lround ((double) length * v / 127.0), v });

    return moves;
}

/** The difference between two renders against the first one's energy, in dB
    (-400 for identical renders).
*/
inline double residualDb (const std::vector<float>& reference, const std::vector<float>& other)
{
    double signal = 0.0, difference = 0.0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        signal += (double) reference[i] * reference[i];
        const auto d = (double) reference[i] - (double) other[i];
        difference += d * d;
    }

    return difference <= 0.0 ? -400.0 : 10.0 * std::log10 (difference / std::max (signal, 1.0e-30));
}

/** Energy above `hz` in the left channel's stretch of numSamples from `first`. */
inline double energyAbove (const std::vector<float>& render, int first, int numSamples, double sampleRate, double hz)
{
    const auto begin = (size_t) first, end = (size_t) (first + numSamples);
    return meanSquare (render, begin, end) * (1.0 - energyShareBelow (render, begin, end, sampleRate, hz)) * numSamples;
}

/** How much more energy above 8 kHz a 0..127 jump of the target's controller
    at sample `jump` leaves in the `window` samples after it than the same move
    spread over 20 ms, in dB: above 0, the jump clicks. VOLUME (target 6)
    starts from -24 dB, the macros from 0.
*/
inline double jumpClickDb (int preset, int target, int jump, int window)
{
    ControllerRender r;
    r.preset = preset;
    r.target = target;
    r.numSamples = jump + 4800;
    r.startValue = target == 6 ? -24.0f : 0.0f;
    r.moves = { { jump, 127 } };
    const auto jumped = renderControllerMoves (r);

    r.moves.clear();

    for (int ms = 0; ms <= 20; ++ms)
        r.moves.push_back ({ jump + ms * (int) (r.sampleRate / 1000.0), (int) std::lround (127.0 * ms / 20.0) });

    const auto spread = renderControllerMoves (r);
    return 10.0 * std::log10 (energyAbove (jumped, jump, window, r.sampleRate, 8000.0) / energyAbove (spread, jump, window, r.sampleRate, 8000.0));
}

/** The first sample (left or right) at which two renders differ, or -1. */
inline int firstDifference (const std::vector<float>& a, const std::vector<float>& b, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! juce::exactlyEqual (a[(size_t) i], b[(size_t) i]) || ! juce::exactlyEqual (a[(size_t) (numSamples + i)], b[(size_t) (numSamples + i)]))
            return i;

    return -1;
}

} // namespace gloomwick::test
