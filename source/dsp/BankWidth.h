#pragma once

#include "BankColumns.h"

namespace gloomwick::dsp
{

//==============================================================================
/**
    The voice bank's kernels in the lane width the processor runs best: 8 lanes
    (AVX2 and FMA) where it has them and the switch every kernel follows allows
    them (VectorTargets.h), 4 lanes (SSE2) otherwise. The width is chosen once,
    when the set is asked for, and every step of a block runs in it.
*/
struct BankKernels
{
    int width = 4; ///< lanes per register

    /** The controls, pitch, main oscillators and their mix of the lanes below
        numLanes, but for the registers in silentGroups (one bit each).
    */
    void (*oscillators) (VoiceLanes::Controls&, const VoiceLanes::Pitches&, VoiceLanes::Phases&, const VoiceLanes::Sources&, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, BankColumns&, int numSamples) noexcept;

    /** Both envelopes of the lanes below numLanes, into the output gain and the ladder's coefficient. */
    void (*envelopes) (VoiceLanes::Envelopes&, int numLanes, const float* sharedGate, BankColumns&, int numSamples) noexcept;

    /** The layers in layersInUse (one bit each), summed into the layers' column. */
    void (*layers) (VoiceLanes::Layers&, int numLanes, unsigned layersInUse, unsigned silentGroups, BankColumns&, int numSamples) noexcept;

    /** The ladders of the lanes below numLanes, summed over the playing lanes
        into mix; with ordered, in the order of the voices side by side.
    */
    void (*ladders) (VoiceLanes::Ladders&, const VoiceLanes::Sources&, BankColumns&, int numLanes, unsigned playing, unsigned silentGroups, bool ordered, float* mix, int numSamples) noexcept;
};

/** The kernels for the lane width in force now. */
const BankKernels& bankKernels() noexcept;

} // namespace gloomwick::dsp
