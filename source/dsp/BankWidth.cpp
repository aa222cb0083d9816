// The kernels pass vectors of eight floats between inline functions; they are
// always inlined into a function compiled for AVX2, so the baseline's calling
// convention for such vectors never comes into play.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "BankWidth.h"

#include "LadderKernels.h"
#include "SourceKernels.h"
#include "VectorTargets.h"

namespace gloomwick::dsp
{

namespace
{
    using lanes::Float4;
    using lanes::Float8;

    // The ladders, layers and envelopes take the number of registers the lanes
    // fill as a compile-time constant, so that their state stays in registers;
    // runForLanes picks it. (A lambda would not do: it would be compiled for
    // the baseline even inside an AVX2 function.)
    template <bool ordered>
    struct Ladders
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            bank::runLadders<V, numGroups, ordered> (args...);
        }
    };

    struct Layers
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            bank::runLayers<V, numGroups> (args...);
        }
    };

    struct Envelopes
    {
        template <typename V, size_t numGroups, typename... Args>
        static forcedinline void run (Args&&... args) noexcept
        {
            bank::runEnvelopes<V, numGroups> (args...);
        }
    };

    /** Runs Kernel for as many registers of V as numLanes lanes fill. */
    template <typename V, typename Kernel, typename... Args>
    forcedinline void runForLanes (int numLanes, Args&&... args) noexcept
    {
        constexpr int width = lanes::widthOf<V>;

        switch ((numLanes + width - 1) / width)
        {
            case 1:
                Kernel::template run<V, 1> (args...);
                break;
            case 2:
                Kernel::template run<V, 2> (args...);
                break;
            case 3:
                if constexpr (width * 3 <= VoiceLanes::size)
                    Kernel::template run<V, 3> (args...);
                break;
            case 4:
                if constexpr (width * 4 <= VoiceLanes::size)
                    Kernel::template run<V, 4> (args...);
                break;
            default:
                break;
        }
    }

    /** The four steps for registers of V; Form gives each the instruction set's attributes. */
    template <typename V>
    struct Steps
    {
        static forcedinline void oscillators (VoiceLanes::Controls& controls, const VoiceLanes::Pitches& pitch, VoiceLanes::Phases& phases, const VoiceLanes::Sources& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, BankColumns& c, int numSamples) noexcept
        {
            bank::stepOscillators<V> (controls, pitch, phases, sources, numLanes, silentGroups, sharedWobbleArgument, withLayers, c, numSamples);
        }

        static forcedinline void envelopes (VoiceLanes::Envelopes& state, int numLanes, const float* sharedGate, BankColumns& c, int numSamples) noexcept
        {
            runForLanes<V, Envelopes> (numLanes, state, sharedGate, c.ownGate, c.gain, c.coefficient, numSamples);
        }

        static forcedinline void layers (VoiceLanes::Layers& state, int numLanes, unsigned layersInUse, unsigned silentGroups, BankColumns& c, int numSamples) noexcept
        {
            runForLanes<V, Layers> (numLanes, state, layersInUse, silentGroups, c, numSamples);
        }

        static forcedinline void ladders (VoiceLanes::Ladders& state, const VoiceLanes::Sources& sources, BankColumns& c, int numLanes, unsigned playing, unsigned silentGroups, bool ordered, float* mix, int numSamples) noexcept
        {
            if (ordered)
                runForLanes<V, Ladders<true>> (numLanes, state, sources, c, playing, silentGroups, mix, numSamples);
            else
                runForLanes<V, Ladders<false>> (numLanes, state, sources, c, playing, silentGroups, mix, numSamples);
        }
    };

    void baselineOscillators (VoiceLanes::Controls& controls, const VoiceLanes::Pitches& pitch, VoiceLanes::Phases& phases, const VoiceLanes::Sources& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float4>::oscillators (controls, pitch, phases, sources, numLanes, silentGroups, sharedWobbleArgument, withLayers, c, numSamples);
    }

    void baselineEnvelopes (VoiceLanes::Envelopes& state, int numLanes, const float* sharedGate, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float4>::envelopes (state, numLanes, sharedGate, c, numSamples);
    }

    void baselineLayers (VoiceLanes::Layers& state, int numLanes, unsigned layersInUse, unsigned silentGroups, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float4>::layers (state, numLanes, layersInUse, silentGroups, c, numSamples);
    }

    void baselineLadders (VoiceLanes::Ladders& state, const VoiceLanes::Sources& sources, BankColumns& c, int numLanes, unsigned playing, unsigned silentGroups, bool ordered, float* mix, int numSamples) noexcept
    {
        Steps<Float4>::ladders (state, sources, c, numLanes, playing, silentGroups, ordered, mix, numSamples);
    }

    constexpr BankKernels baseline { 4, baselineOscillators, baselineEnvelopes, baselineLayers, baselineLadders };

#if GLOOMWICK_HAS_WIDE_TARGET
    GLOOMWICK_WIDE_TARGET void wideOscillators (VoiceLanes::Controls& controls, const VoiceLanes::Pitches& pitch, VoiceLanes::Phases& phases, const VoiceLanes::Sources& sources, int numLanes, unsigned silentGroups, const float* sharedWobbleArgument, bool withLayers, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float8>::oscillators (controls, pitch, phases, sources, numLanes, silentGroups, sharedWobbleArgument, withLayers, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void wideEnvelopes (VoiceLanes::Envelopes& state, int numLanes, const float* sharedGate, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float8>::envelopes (state, numLanes, sharedGate, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void wideLayers (VoiceLanes::Layers& state, int numLanes, unsigned layersInUse, unsigned silentGroups, BankColumns& c, int numSamples) noexcept
    {
        Steps<Float8>::layers (state, numLanes, layersInUse, silentGroups, c, numSamples);
    }

    GLOOMWICK_WIDE_TARGET void wideLadders (VoiceLanes::Ladders& state, const VoiceLanes::Sources& sources, BankColumns& c, int numLanes, unsigned playing, unsigned silentGroups, bool ordered, float* mix, int numSamples) noexcept
    {
        Steps<Float8>::ladders (state, sources, c, numLanes, playing, silentGroups, ordered, mix, numSamples);
    }

    constexpr BankKernels wide { 8, wideOscillators, wideEnvelopes, wideLayers, wideLadders };
#endif
} // namespace

const BankKernels& bankKernels() noexcept
{
#if GLOOMWICK_HAS_WIDE_TARGET
    if (kernels::active() == kernels::InstructionSet::avx2)
        return wide;
#endif

    return baseline;
}

} // namespace gloomwick::dsp
