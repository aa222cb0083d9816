#pragma once

#include "Waveform.h"

#include <array>

namespace gloomwick::dsp
{

//==============================================================================
/** One extra oscillator mixed into every voice on top of the main oscillators.

    A layer whose level is 0.0001 or less is skipped completely: its phase does
    not advance and its decay does not run.
*/
struct Layer
{
    Waveform wave = Waveform::sine;
    float level = 0.0f; ///< mix level
    float semitones = 0.0f; ///< pitch offset against the voice's pitch
    float cents = 0.0f; ///< fine pitch offset in hundredths of a semitone
    float pulseWidth = 0.5f; ///< pulse width when wave is Waveform::pulse
    float decayMs = 0.0f; ///< exponential decay time constant; 0 or less means no decay
    float grit = 0.0f; ///< bit reduction and saturation amount, 0..1
    bool ringMod = false; ///< multiply by 0.58 + 0.42 * oscillator A
};

//==============================================================================
/** The complete sound-design description of one sound.

    Plain value type: copied by assignment, never edited while audio runs.
*/
struct Patch
{
    Waveform oscAWave = Waveform::saw; ///< main oscillator
    Waveform oscBWave = Waveform::pulse; ///< second oscillator
    Waveform subWave = Waveform::square; ///< sub oscillator, one octave down
    float oscALevel = 0.7f;
    float oscBLevel = 0.3f;
    float subLevel = 0.25f;
    float noiseLevel = 0.02f;
    float oscBDetuneCents = 0.0f;
    float pulseWidth = 0.5f;
    bool hardSync = false;
    float intervalSemitones = 0.0f; ///< exactly 0 picks a fifth, or a tritone when FRIGHT is above 0.5
    float intervalLevel = 0.0f;
    float cutoffHz = 1200.0f;
    float resonance = 0.18f;
    float filterEnvAmount = 0.25f; ///< octaves
    float keyTracking = 0.25f; ///< octaves per octave from MIDI note 60
    float drive = 0.12f;
    float filterDirt = 0.35f;
    float ampAttackMs = 4.0f;
    float ampDecayMs = 180.0f;
    float ampSustain = 0.45f;
    float ampReleaseMs = 120.0f;
    float filterAttackMs = 4.0f;
    float filterDecayMs = 180.0f;
    float filterSustain = 0.45f;
    float filterReleaseMs = 120.0f;
    float vibratoDepth = 0.15f; ///< semitones
    float vibratoRateHz = 1.0f;
    float chorusAmount = 0.12f;
    float echoMix = 0.05f;
    float reverbAmount = 0.06f;
    float lofiAmount = 0.15f;
    float compAmount = 0.35f;
    float stereoWidth = 0.55f;
    float echoBeats = 0.5f;
    float echoFeedback = 0.18f;
    float reverbSize = 1.2f;
    float macroGroove = 0.52f; ///< macro positions the sound was voiced for
    float macroFright = 0.18f;
    float macroNeon = 0.35f;
    float macroPunch = 0.68f;
    float macroSpace = 0.12f;
    float macroAge = 0.22f;
    float velocitySensitivity = 0.72f;
    float clickLevel = 0.25f;
    float pitchEnvSemitones = 0.0f;
    float pitchEnvTimeMs = 1.0f;
    std::array<Layer, 4> layers {};
};

//==============================================================================
/** The current patch plus everything that changes from block to block.

    Filled once per audio block and copied by value into every voice.
*/
struct RenderSettings
{
    Patch patch {};
    float groove = 0.5f; ///< macro values, 0..1
    float fright = 0.2f;
    float neon = 0.4f;
    float punch = 0.6f;
    float space = 0.2f;
    float age = 0.2f;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double hostBeat = 0.0; ///< host position at the block's first sample, or freeBeat
    double freeBeat = 0.0; ///< the processor's own running beat position, freeBeatSamples before the block
    /** Samples from freeBeat to the block's first sample. The processor counts its
        beat in whole samples from a fixed point, and the voices work out each
        sample's beat from that point, so that a beat lands on the same sample
        whatever the host's block size.
    */
    long long freeBeatSamples = 0;
    bool hostPlaying = false;
    bool tempoSync = true;
};

} // namespace gloomwick::dsp
