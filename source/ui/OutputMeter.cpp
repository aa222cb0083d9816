#include "OutputMeter.h"

#include "GloomwickLookAndFeel.h"

namespace gloomwick::ui
{

//==============================================================================
void OutputMeter::setLevels (float newLeftDb, float newRightDb)
{
    levelLeft = newLeftDb;
    levelRight = newRightDb;
    repaint();
}

//==============================================================================
void OutputMeter::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    const auto normalColour = findColour (GloomwickLookAndFeel::meterColourId).withAlpha (static_cast<juce::uint8> (235));
    const auto hotColour = findColour (GloomwickLookAndFeel::meterHotColourId).withAlpha (static_cast<juce::uint8> (235));

    const auto drawBar = [&] (juce::Rectangle<float> area, float levelDb)
    {
        auto proportion = (levelDb + 60.0f) / 60.0f;

        if (proportion < 0.0f)
            return;

        proportion = juce::jmin (proportion, 1.0f);

        if (proportion <= 0.0f)
            return;

        const auto gap = juce::jmin (area.getHeight(), area.getHeight() * (1.0f - proportion));
        const auto lit = area.withTrimmedTop (gap);

        g.setColour (levelDb > -6.0f ? hotColour : normalColour);
        g.fillRoundedRectangle (lit, 2.0f);
    };

    drawBar ({ 0.02f * width, 0.02f * height, 0.38f * width, 0.96f * height }, levelLeft);
    drawBar ({ 0.6f * width, 0.02f * height, 0.38f * width, 0.96f * height }, levelRight);
}

} // namespace gloomwick::ui
