#include "GloomwickSynthesiser.h"

#include <algorithm>
#include <cmath>

// The synthesiser's share of the player's expression: the MPE zones, each
// channel's bend, pressure and slide, the mod wheel, and the glides that carry
// them into the notes' lanes on the sample clock.

namespace gloomwick::dsp
{

namespace
{
    float unitFrom (int value) noexcept
    {
        return static_cast<float> (juce::jlimit (0, 127, value)) / 127.0f;
    }

    constexpr int modWheel = 1;
} // namespace

template <typename Function>
void GloomwickSynthesiser::forEachLane (Function&& function)
{
    for (auto& entry : banks)
        for (int lane = 0; lane < VoiceBank::maxVoices; ++lane)
            if (auto* voice = entry.voices[(size_t) lane]; voice != nullptr && voice->getCurrentlyPlayingNote() >= 0)
                function (entry.bank->lanes, lane);
}

void GloomwickSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
    glideSamples = std::max (1, static_cast<int> (std::lround (expressionGlideSeconds * std::max (newRate, 1.0))));
}

void GloomwickSynthesiser::setMpeMode (MpeMode mode) noexcept
{
    if (mode == expression.getMode())
        return;

    expression.setMode (mode);
    restAllChannels();
}

void GloomwickSynthesiser::setExpressionTargets (ExpressionTargets newTargets) noexcept
{
    if (newTargets == targets)
        return;

    targets = newTargets;
    expressionChanged();
}

MacroOffsets GloomwickSynthesiser::offsetsFor (float pressure, float slide) const noexcept
{
    MacroOffsets offsets {};

    if (juce::isPositiveAndBelow (targets.pressure, (int) offsets.size()))
        offsets[(size_t) targets.pressure] += pressure;

    if (juce::isPositiveAndBelow (targets.slide, (int) offsets.size()))
        offsets[(size_t) targets.slide] += std::min (slide + wheel.held, 1.0f);

    return offsets;
}

//==============================================================================
void GloomwickSynthesiser::giveChannelExpression (VoiceLanes& lanes, int lane) noexcept
{
    auto& r = lanes.records[(size_t) lane];
    const auto channel = r.channel;

    r.pressure.jumpTo (expression.pressure (channel));
    r.slide.jumpTo (expression.isMemberChannel (channel) ? expression.slide (channel) : 0.0f);

    if (expression.isMpeActive())
    {
        r.bend.jumpTo (expression.bendSemitones (channel));
        lanes.setPitchBendSemitones (lane, r.bend.held);
    }

    const auto offsets = offsetsFor (r);
    lanes.setMacroOffsets (lane, offsets);

    if (offsets != MacroOffsets {})
        expressionChanged();
}

void GloomwickSynthesiser::stepExpression (int position) noexcept
{
    const auto now = clockAt (position);
    wheel.readAt (now, glideSamples);
    auto moving = wheel.isGliding();

    // The chain takes the largest of the notes' offsets, and the wheel's
    // alone when no note sounds.
    auto chain = offsetsFor (0.0f, 0.0f);

    forEachLane ([&] (VoiceLanes& lanes, int lane)
                 {
                     auto& r = lanes.records[(size_t) lane];
                     r.pressure.readAt (now, glideSamples);
                     r.slide.readAt (now, glideSamples);
                     moving = moving || r.pressure.isGliding() || r.slide.isGliding();

                     if (expression.isMpeActive() && r.bend.isGliding())
                     {
                         r.bend.readAt (now, glideSamples);
                         lanes.setPitchBendSemitones (lane, r.bend.held);
                         moving = moving || r.bend.isGliding();
                     }

                     const auto offsets = offsetsFor (r);
                     lanes.setMacroOffsets (lane, offsets);

                     for (size_t i = 0; i < chain.size(); ++i)
                         chain[i] = std::max (chain[i], offsets[i]); });

    if (chain != chainNow)
    {
        chainNow = chain;

        // Past the most a block holds, the next block starts from where it got to.
        if (numChainSteps < maxChainSteps)
            chainSteps[(size_t) numChainSteps++] = { position, chain };
    }

    expressionMoving = moving;
}

void GloomwickSynthesiser::restAllChannels() noexcept
{
    expression.resetChannels();
    mpeActive.store (expression.isMpeActive(), std::memory_order_relaxed);

    for (auto& value : lastPitchWheelValues)
        value = NoteExpression::centreBend;

    const auto now = clockAt (eventPosition);
    const auto nextStep = nextStepToRead();

    forEachLane ([&] (VoiceLanes& lanes, int lane)
                 {
                     auto& r = lanes.records[(size_t) lane];
                     r.pressure.moveTo (0.0f, now, glideSamples, nextStep);
                     r.slide.moveTo (0.0f, now, glideSamples, nextStep);
                     r.bend.jumpTo (expression.bendSemitones (r.channel));
                     lanes.setPitchBendSemitones (lane, r.bend.held); });

    expressionChanged();
}

void GloomwickSynthesiser::rebendChannel (int channel) noexcept
{
    // An MPE bend glides like pressure and slide, so that it lands on the
    // same samples at any block size.
    const auto movesZone = expression.bendMovesZone (channel);
    const auto now = clockAt (eventPosition);
    const auto nextStep = nextStepToRead();

    forEachLane ([&] (VoiceLanes& lanes, int lane)
                 {
                     auto& r = lanes.records[(size_t) lane];

                     if (r.channel == channel || (movesZone && expression.sharesZoneWith (r.channel, channel)))
                         r.bend.moveTo (expression.bendSemitones (r.channel), now, glideSamples, nextStep); });

    expressionChanged();
}

//==============================================================================
void GloomwickSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);

    if (! expression.isMemberChannel (midiChannel))
        return;

    for (auto* voice : voices)
        if (voice->isKeyDown() && voice->isPlayingChannel (midiChannel))
            return;

    expression.channelFell (midiChannel);
    lastPitchWheelValues[juce::jlimit (1, 16, midiChannel) - 1] = NoteExpression::centreBend;
}

void GloomwickSynthesiser::handlePitchWheel (int midiChannel, int wheelValue)
{
    expression.setBend (midiChannel, wheelValue);

    if (! expression.isMpeActive())
    {
        juce::Synthesiser::handlePitchWheel (midiChannel, wheelValue);
        return;
    }

    lastPitchWheelValues[juce::jlimit (1, 16, midiChannel) - 1] = wheelValue;
    rebendChannel (midiChannel);
}

void GloomwickSynthesiser::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    if (expression.readController (midiChannel, controllerNumber, controllerValue))
        restAllChannels();

    const auto now = clockAt (eventPosition);
    const auto nextStep = nextStepToRead();

    if (controllerNumber == modWheel)
    {
        wheel.moveTo (unitFrom (controllerValue), now, glideSamples, nextStep);
        expressionChanged();
    }
    else if (controllerNumber == slideControllerNumber && expression.isMemberChannel (midiChannel))
    {
        const auto value = unitFrom (controllerValue);
        expression.setSlide (midiChannel, value);

        forEachLane ([&] (VoiceLanes& lanes, int lane)
                     {
                         if (auto& r = lanes.records[(size_t) lane]; r.channel == midiChannel)
                             r.slide.moveTo (value, now, glideSamples, nextStep); });

        expressionChanged();
    }

    // The pedals as the framework has them. GrooveVoices ignore the rest; any
    // other kind of voice hears it as the framework would tell it, without
    // the framework's lock, which the block already holds.
    switch (controllerNumber)
    {
        case 0x40:
            handleSustainPedal (midiChannel, controllerValue >= 64);
            break;
        case 0x42:
            handleSostenutoPedal (midiChannel, controllerValue >= 64);
            break;
        case 0x43:
            handleSoftPedal (midiChannel, controllerValue >= 64);
            break;
        default:
            break;
    }

    if (hasOtherVoices())
        for (auto* voice : voices)
            if (asGrooveVoice (voice) == nullptr && (midiChannel <= 0 || voice->isPlayingChannel (midiChannel)))
                voice->controllerMoved (controllerNumber, controllerValue);
}

void GloomwickSynthesiser::handleAftertouch (int midiChannel, int midiNoteNumber, int aftertouchValue)
{
    const auto value = unitFrom (aftertouchValue);
    const auto now = clockAt (eventPosition);
    const auto nextStep = nextStepToRead();

    forEachLane ([&] (VoiceLanes& lanes, int lane)
                 {
                     if (auto& r = lanes.records[(size_t) lane]; r.channel == midiChannel && r.noteNumber == midiNoteNumber)
                         r.pressure.moveTo (value, now, glideSamples, nextStep); });

    expressionChanged();
}

void GloomwickSynthesiser::handleChannelPressure (int midiChannel, int channelPressureValue)
{
    const auto value = unitFrom (channelPressureValue);
    const auto now = clockAt (eventPosition);
    const auto nextStep = nextStepToRead();
    expression.setPressure (midiChannel, value);

    forEachLane ([&] (VoiceLanes& lanes, int lane)
                 {
                     if (auto& r = lanes.records[(size_t) lane]; r.channel == midiChannel)
                         r.pressure.moveTo (value, now, glideSamples, nextStep); });

    expressionChanged();
}

} // namespace gloomwick::dsp
