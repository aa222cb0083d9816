#pragma once

#include "LaneOps.h"
#include "VoiceLanes.h"

namespace gloomwick::dsp
{

//==============================================================================
/** Per-sample values of one chunk of the voice bank, lane by lane: [sample][lane],
    one row every VoiceLanes::size floats.
*/
struct alignas (32) BankColumns
{
    static constexpr int size = VoiceLanes::chunkSize * VoiceLanes::size;

    float clickLevel[size], coefficient[size], gain[size];
    float incrementA[size], incrementB[size], incrementSub[size], incrementInterval[size];
    float layerIncrement[size]; // the layers' increment before each layer's own ratio and drift
    float waveA[size], mainMix[size], noise[size], click[size], layerSum[size]; // noise and click from the voices
    float ownGate[size], ownWobbleArgument[size]; // only for lanes whose beat differs from the first lane's
};

namespace bank
{
    using lanes::allLanesEqual;
    using lanes::anyLane;
    using lanes::BitsOf;
    using lanes::broadcast;
    using lanes::IntsOf;
    using lanes::load;
    using lanes::store;

    template <typename V>
    forcedinline V clampSymmetric (V x, float limit) noexcept
    {
        const V hi = x < limit ? x : limit;
        return hi > -limit ? hi : -limit;
    }

    template <typename V>
    forcedinline V wrapAfterAdvance (V phase, V increment) noexcept
    {
        const V next = phase + increment;
        return next >= 1.0f ? next - 1.0f : next;
    }
} // namespace bank

} // namespace gloomwick::dsp
