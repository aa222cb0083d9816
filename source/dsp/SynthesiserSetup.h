#pragma once

#include "GloomwickSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace gloomwick::dsp
{

/** Sets a synthesiser up the way the processor plays it: our one sound and
    numVoices voices prepared for sampleRate, rendered in steps of at least 32
    samples, with note stealing. onVoice (voice, index) sees each voice once the
    synthesiser has taken and prepared it (to keep a pointer to it, or to seed
    it). The processor, the tests and the benchmarks all build their
    synthesisers here, so that what they measure is what plays. The type is the
    synthesiser's own, so that one that keeps its subdivision itself hears it.
*/
template <typename Voice, typename Synthesiser, typename OnVoice>
void setUpSynthesiser (Synthesiser& synth, double sampleRate, int numVoices, OnVoice&& onVoice)
{
    synth.clearVoices();
    synth.clearSounds();
    synth.addSound (new GloomwickSound());

    // The synthesiser takes each voice first: a GloomwickSynthesiser gives a
    // GrooveVoice its lane there, where everything after keeps its state.
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new Voice();
        synth.addVoice (voice);
        voice->prepare (sampleRate);
        onVoice (*voice, i);
    }

    synth.setCurrentPlaybackSampleRate (sampleRate);
    synth.setMinimumRenderingSubdivisionSize (32, true);
    synth.setNoteStealingEnabled (true);
}

} // namespace gloomwick::dsp
