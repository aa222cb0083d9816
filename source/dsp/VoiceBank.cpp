#include "VoiceBank.h"

#include "BankWidth.h"
#include "VectorTargets.h"

#include <algorithm>

namespace gloomwick::dsp
{

namespace
{
    /** The registers of lanes (one bit each) whose voices can make no sound
        for the rest of their note: every lane's amplitude envelope is idle or
        holds a sustain of zero (a lane without a note is idle). Such a
        register's sources, layers and ladders rest; only the random streams
        of its voices run on, as later notes draw from them. (A sound change
        that raises the sustain of a held note brings it back from where it
        rested.)
    */
    unsigned silentRegisters (const VoiceLanes::EnvelopeArrays& amp, int numLanes, int laneWidth) noexcept
    {
        constexpr auto idle = (float) EnvelopeRules::State::idle;
        constexpr auto sustaining = (float) EnvelopeRules::State::sustain;
        unsigned silent = 0;

        for (int first = 0; first < numLanes; first += laneWidth)
        {
            auto quiet = true;

            for (int lane = first; lane < std::min (first + laneWidth, numLanes) && quiet; ++lane)
                quiet = juce::exactlyEqual (amp.stage[lane], idle)
                        || (juce::exactlyEqual (amp.stage[lane], sustaining) && juce::exactlyEqual (amp.sustain[lane], 0.0f));

            if (quiet)
                silent |= 1u << (first / laneWidth);
        }

        return silent;
    }
} // namespace

//==============================================================================
// The lane width follows the switch every kernel follows (VectorTargets.h).
bool VoiceBank::hasWideLanes() noexcept
{
    return kernels::avx2Available();
}

void VoiceBank::setWideLanesAllowedForTesting (bool allowed) noexcept
{
    kernels::restrictToSse2 (! allowed);
}

bool VoiceBank::usesWideLanes() noexcept
{
    return kernels::active() == kernels::InstructionSet::avx2;
}

unsigned VoiceBank::render (unsigned playing, juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    playing &= (1u << maxVoices) - 1u;

    if (playing == 0 || numSamples <= 0)
        return 0;

    const auto& kernels = bankKernels();
    const auto laneWidth = kernels.width;
    const auto numLanes = 32 - __builtin_clz (playing); // up to the highest playing lane
    const auto lanesInUse = (numLanes + laneWidth - 1) / laneWidth * laneWidth;
    const auto firstLane = __builtin_ctz (playing);
    const auto idle = ~playing & (lanesInUse >= 32 ? ~0u : (1u << lanesInUse) - 1u);

    // Summed in the registers, the voices add up in lane order; with gaps
    // below the last of several registers, in the order they would have side
    // by side.
    const auto packed = (playing & (playing + 1)) == 0;
    const auto ordered = ! packed && numLanes > laneWidth;

    auto& envelopes = lanes.envelopes;
    auto& pitches = lanes.pitches;
    unsigned layersInUse = 0;

    for (int lane = 0; lane < lanesInUse; ++lane)
    {
        if (((playing >> lane) & 1u) == 0)
        {
            // A lane without a note runs on silence: its envelopes are idle,
            // so its gain is zero, and it takes the shared gate and wobble.
            envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = 1.0f;
            continue;
        }

        lanes.updateConstants (lane);
        beatOrigins[(size_t) lane] = lanes.beatOrigin (lane);
        layersInUse |= lanes.records[(size_t) lane].soundingLayers;
    }

    for (int lane = firstLane; lane < numLanes; ++lane)
    {
        if (((playing >> lane) & 1u) != 0)
        {
            sharesBeat[(size_t) lane] = lanes.sharesBeat (lane, beatOrigins[(size_t) lane], firstLane, beatOrigins[(size_t) firstLane]);
            envelopes.sharesGate[lane] = pitches.sharesWobble[lane] = sharesBeat[(size_t) lane] ? 1.0f : 0.0f;
        }
    }

    // A lane without a note runs beside the others but must come to its next
    // note as it was left: its filter envelope may not have finished its
    // release, and its next attack starts from there. (Its noise stream stands
    // still too; everything else starts afresh with the note.)
    float idleFilterStage[maxVoices], idleFilterLevel[maxVoices];

    for (int lane = 0; lane < lanesInUse; ++lane)
    {
        idleFilterStage[lane] = envelopes.filter.stage[lane];
        idleFilterLevel[lane] = envelopes.filter.level[lane];
    }

    const auto numChannels = output.getNumChannels();
    auto& c = columns;

    for (int first = 0; first < numSamples; first += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - first);
        const auto silentGroups = silentRegisters (envelopes.amp, numLanes, laneWidth);

        // The beat-locked gate and wobble depend only on the beat and the
        // settings, which voices normally share: computed once for all of them.
        lanes.renderBeatControls (firstLane, beatOrigins[(size_t) firstLane], startSample + first, n, sharedGate, sharedWobbleArgument);

        // A voice on a beat of its own (rare: settings changed between voices)
        // has its own gate and wobble.
        for (int lane = firstLane; lane < numLanes; ++lane)
        {
            if (((playing >> lane) & 1u) == 0 || sharesBeat[(size_t) lane])
                continue;

            lanes.renderBeatControls (lane, beatOrigins[(size_t) lane], startSample + first, n, ownGate, ownWobbleArgument);

            for (int i = 0; i < n; ++i)
            {
                c.ownGate[i * maxVoices + lane] = ownGate[i];
                c.ownWobbleArgument[i * maxVoices + lane] = ownWobbleArgument[i];
            }
        }

        kernels.oscillators (lanes.controls, pitches, lanes.phases, lanes.sources, numLanes, silentGroups, sharedWobbleArgument, layersInUse != 0, c, n);
        kernels.envelopes (envelopes, numLanes, sharedGate, c, n);
        renderNoiseLanes (lanes.noise, numLanes, c.clickLevel, c.noise, c.click, maxVoices, n, idle);

        if (layersInUse != 0)
            kernels.layers (lanes.layers, numLanes, layersInUse, silentGroups, c, n);

        kernels.ladders (lanes.ladders, lanes.sources, c, numLanes, playing, silentGroups, ordered, mix, n);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::add (output.getWritePointer (ch, startSample + first), mix, n);
    }

    for (int lane = 0; lane < lanesInUse; ++lane)
    {
        if (((idle >> lane) & 1u) != 0)
        {
            envelopes.filter.stage[lane] = idleFilterStage[lane];
            envelopes.filter.level[lane] = idleFilterLevel[lane];
        }
    }

    unsigned ended = 0;

    for (int lane = firstLane; lane < numLanes; ++lane)
    {
        if (((playing >> lane) & 1u) == 0)
            continue;

        lanes.finishBlock (lane);

        if (! lanes.isSounding (lane))
            ended |= 1u << lane;
    }

    return ended;
}

} // namespace gloomwick::dsp
