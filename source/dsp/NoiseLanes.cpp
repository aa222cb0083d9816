// The noise kernel passes vectors of eight floats between inline functions;
// they are always inlined into a function compiled for AVX2, so the baseline's
// calling convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "NoiseLanes.h"

#include <algorithm>

namespace gloomwick::dsp
{

namespace
{
    GLOOMWICK_KERNEL_FORM void renderNoiseLanesSse2 (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples, unsigned idleLanes) noexcept
    {
        noiselanes::run<noiselanes::Float4> (lanes, numLanes, clickLevel, noise, click, stride, numSamples, idleLanes);
    }

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_KERNEL_FORM GLOOMWICK_WIDE_TARGET void renderNoiseLanesAvx2 (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples, unsigned idleLanes) noexcept
    {
        noiselanes::run<noiselanes::Float8> (lanes, numLanes, clickLevel, noise, click, stride, numSamples, idleLanes);
    }
#endif
} // namespace

void renderNoiseLanes (NoiseLanes& lanes, int numLanes, const float* clickLevel, float* noise, float* click, int stride, int numSamples, unsigned idleLanes) noexcept
{
    numLanes = std::clamp (numLanes, 0, NoiseLanes::maxLanes);
    numSamples = std::clamp (numSamples, 0, NoiseLanes::maxSamples);

#if GLOOMWICK_HAS_WIDE_TARGET
    if (kernels::active() == kernels::InstructionSet::avx2)
    {
        renderNoiseLanesAvx2 (lanes, numLanes, clickLevel, noise, click, stride, numSamples, idleLanes);
        return;
    }
#endif

    renderNoiseLanesSse2 (lanes, numLanes, clickLevel, noise, click, stride, numSamples, idleLanes);
}

} // namespace gloomwick::dsp
