#include "NoteExpression.h"

namespace gloomwick::dsp
{

namespace
{
    constexpr int zoneLayoutRpn = 6;
    constexpr int bendRangeRpn = 0;
    constexpr int membersWhenOnByHand = 15;
    constexpr int lowerManager = 1, upperManager = 16;

    float wheelPosition (int value) noexcept
    {
        return juce::jlimit (-1.0f, 1.0f, (static_cast<float> (value) - 8192.0f) / 8192.0f);
    }
} // namespace

NoteExpression::NoteExpression() noexcept
{
    resetChannels();
}

void NoteExpression::setMode (MpeMode newMode) noexcept
{
    mode = newMode;
    applyMode();
}

void NoteExpression::applyMode() noexcept
{
    zones.clearAllZones();

    if (mode == MpeMode::on)
        zones.setLowerZone (membersWhenOnByHand);

    resetChannels();
}

bool NoteExpression::readController (int channel, int controller, int value) noexcept
{
    const auto parsed = rpn.tryParse (channel, controller, value);

    if (! parsed.has_value() || parsed->isNRPN || mode == MpeMode::off)
        return false;

    // A sender may follow the MSB with an LSB; the MSB carries the semitones
    // or the channel count either way.
    const auto coarse = parsed->is14BitValue ? parsed->value >> 7 : parsed->value;

    if (parsed->parameterNumber == zoneLayoutRpn)
    {
        if (coarse > 15 || (channel != lowerManager && channel != upperManager))
            return false;

        const auto before = zones;

        if (channel == lowerManager)
            zones.setLowerZone (coarse);
        else
            zones.setUpperZone (coarse);

        if (zones == before)
            return false;

        resetChannels();
        return true;
    }

    if (parsed->parameterNumber == bendRangeRpn && zones.isActive())
    {
        const auto range = juce::jlimit (0, 96, coarse);
        auto lower = zones.getLowerZone(), upper = zones.getUpperZone();

        if (channel == lowerManager && lower.isActive())
            lower.masterPitchbendRange = range;
        else if (channel == upperManager && upper.isActive())
            upper.masterPitchbendRange = range;
        else if (lower.isUsingChannelAsMemberChannel (channel))
            lower.perNotePitchbendRange = range;
        else if (upper.isUsingChannelAsMemberChannel (channel))
            upper.perNotePitchbendRange = range;
        else
            return false;

        zones.setLowerZone (lower.numMemberChannels, lower.perNotePitchbendRange, lower.masterPitchbendRange);
        zones.setUpperZone (upper.numMemberChannels, upper.perNotePitchbendRange, upper.masterPitchbendRange);
    }

    return false;
}

bool NoteExpression::isMemberChannel (int channel) const noexcept
{
    return zones.getLowerZone().isUsingChannelAsMemberChannel (channel)
           || zones.getUpperZone().isUsingChannelAsMemberChannel (channel);
}

float NoteExpression::bendSemitones (int channel) const noexcept
{
    for (const auto& zone : { zones.getLowerZone(), zones.getUpperZone() })
    {
        if (! zone.isActive() || ! zone.isUsing (channel))
            continue;

        const auto manager = wheelPosition (bend (zone.getMasterChannel())) * static_cast<float> (zone.masterPitchbendRange);

        if (channel == zone.getMasterChannel())
            return manager;

        return wheelPosition (bend (channel)) * static_cast<float> (zone.perNotePitchbendRange) + manager;
    }

    return 2.0f * wheelPosition (bend (channel));
}

bool NoteExpression::bendMovesZone (int channel) const noexcept
{
    for (const auto& zone : { zones.getLowerZone(), zones.getUpperZone() })
        if (zone.isActive() && channel == zone.getMasterChannel())
            return true;

    return false;
}

bool NoteExpression::sharesZoneWith (int noteChannel, int managerChannel) const noexcept
{
    for (const auto& zone : { zones.getLowerZone(), zones.getUpperZone() })
        if (zone.isActive() && managerChannel == zone.getMasterChannel())
            return zone.isUsing (noteChannel);

    return false;
}

void NoteExpression::channelFell (int channel) noexcept
{
    if (! isMemberChannel (channel))
        return;

    setBend (channel, centreBend);
    setPressure (channel, 0.0f);
    setSlide (channel, 0.0f);
}

void NoteExpression::resetChannels() noexcept
{
    bends.fill (centreBend);
    pressures.fill (0.0f);
    slides.fill (0.0f);
}

} // namespace gloomwick::dsp
