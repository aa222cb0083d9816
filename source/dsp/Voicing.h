#pragma once

namespace gloomwick::dsp
{

//==============================================================================
/**
    The voicing of GrooveVoice: how far each macro moves each part of the sound,
    and the fixed limits of the voice, in one place.

    A term reads `base + perMacro * macro`, as the voice computes it; the
    order of the operations is part of the sound (the renders of the factory
    presets are compared bit for bit), so the voice keeps each expression's
    shape and takes only the numbers from here.
*/
struct VoicingTable
{
    /** The beat-locked gate: how deep the groove cuts, where in a sixteenth
        the off-beat part starts, and how much of the accent the off-beat keeps.
    */
    struct Groove
    {
        float depth = 0.72f;
        float threshold = 0.58f, thresholdPerGroove = 0.18f;
        float offBeatWeight = 0.34f;
    } groove;

    /** The slow pitch wobble tied to the beat, in beats and cents; the layers
        take a share of it.
    */
    struct Wobble
    {
        float rate = 0.22f, ratePerAge = 0.22f;
        float centsPerFright = 4.0f, centsPerAge = 9.0f;
        float layerShare = 0.22f;
    } wobble;

    /** Pitch: the random drift of a note (its full span in cents), the
        slowest vibrato, the automatic interval (a fifth, a tritone once fright
        passes the threshold) and the highest phase increment, just short of
        half a cycle a sample.
    */
    struct Pitch
    {
        float driftSpanCents = 7.0f, minVibratoHz = 0.01f;
        float intervalSemitones = 7.0f, frightIntervalSemitones = 6.0f, frightIntervalThreshold = 0.5f;
        float maxIncrement = 0.49f;
    } pitch;

    /** The main oscillators: B's pulse width follows fright around the
        middle, within limits; the interval oscillator's level follows it too.
    */
    struct Oscillators
    {
        float widthPerFright = 0.12f, widthFrightCentre = 0.5f, minWidthB = 0.16f, maxWidthB = 0.84f;
        float intervalLevelPerFright = 0.16f, maxIntervalLevel = 0.24f;
    } oscillators;

    /** Noise and the note-on click: levels by macro and velocity, and the
        click's decay a sample.
    */
    struct NoiseAndClick
    {
        float noisePerFright = 0.04f, noisePerAge = 0.018f;
        float clickAtZeroVelocity = 0.35f, clickPerVelocity = 0.65f;
        float clickGain = 0.18f, clickGainPerPunch = 0.42f;
        float clickDecay = 0.955f, clickDecayPerPunch = 0.035f;
    } noiseAndClick;

    /** The layers: the share of the drift each detunes by (more the further
        it is transposed), ring modulation by oscillator A, and the grit's bit
        depth and drive.
    */
    struct Layers
    {
        float audibleLevel = 0.0001f;
        float driftShare = 0.18f, driftSharePerSemitone = 0.006f;
        float ringOffset = 0.58f, ringScale = 0.42f;
        float audibleGrit = 0.0001f;
        float gritBits = 15.0f, gritBitsPerGrit = 8.0f, minGritBits = 5.0f, maxGritBits = 15.0f;
        float gritDrivePerGrit = 1.8f;
    } layers;

    /** The ladder filter: the cutoff by macro, the filter envelope's reach in
        octaves, the cutoff's limits, resonance, drive and dirt and what they
        do to the feedback and the input saturation.
    */
    struct Filter
    {
        float cutoffAtNoNeon = 0.55f, cutoffPerNeon = 2.1f, cutoffPerFright = 0.18f;
        float envelopeOctaves = 2.4f, envelopeOctavesPerPunch = 0.8f;
        float minCutoffHz = 35.0f, maxCutoffHz = 18000.0f;
        double maxCutoffPerSampleRate = 0.45;
        float resonancePerFright = 0.16f, resonancePerPunch = 0.05f, minResonance = 0.02f, maxResonance = 0.92f;
        float drivePerPunch = 0.22f, drivePerAge = 0.08f;
        float dirtPerAge = 0.24f, dirtAmount = 0.08f;
        float driveGain = 1.7f, driveGainPerDirt = 1.2f;
        float saturatorPerDrive = 5.0f;
        float feedback = 3.15f, feedbackPerDirt = 0.65f;
    } filter;

    /** The envelopes: how punch shortens their attacks and decays, how space
        lengthens the release, and the shortest times in ms.
    */
    struct Envelopes
    {
        float ampAttackPerPunch = 0.62f, minAmpAttackMs = 0.2f;
        float ampDecayPerPunch = 0.18f, minAmpDecayMs = 8.0f;
        float ampReleasePerSpace = 0.28f, minAmpReleaseMs = 12.0f;
        float filterAttackPerPunch = 0.55f, minFilterAttackMs = 0.1f;
        float filterDecayPerPunch = 0.12f, minFilterDecayMs = 8.0f;
    } envelopes;

    /** The most a voice's output reaches either way, after its gain. */
    float outputLimit = 1.5f;
};

/** The voicing every GrooveVoice plays with. */
inline constexpr VoicingTable voicing {};

} // namespace gloomwick::dsp
