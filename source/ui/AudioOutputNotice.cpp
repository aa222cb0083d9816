/*
 * A small overlay that shows itself only while the supplied status reports a dead output, with a
 * button that calls back into the status's settings opener. setStatus only stores the callbacks,
 * and update() polls them, so an owner must call update() repeatedly for the notice to appear or
 * vanish. Every size is scaled from a 36 px design height.
 */
#include "AudioOutputNotice.h"

#include "GloomwickLookAndFeel.h"

#include <utility>

namespace gloomwick::ui
{

AudioOutputNotice::AudioOutputNotice()
{
    setTitle ("Audio output");
    setDescription (message);

    settingsButton.setTooltip ("Choose the audio system and the output device");
    settingsButton.onClick = [this]
    {
        // The lambda reads status at click time, so a status given later by setStatus is used; an
        // empty opener makes the click do nothing.
        if (status.openSettings)
            status.openSettings();
    };
    addAndMakeVisible (settingsButton);
}

void AudioOutputNotice::setStatus (AudioOutputStatus newStatus)
{
    status = std::move (newStatus);
}

void AudioOutputNotice::update()
{
    // An empty isWorking yields false, so without a status the notice stays hidden; visibility is
    // only set when it changes.
    if (const auto silent = status.isWorking && ! status.isWorking(); silent != isVisible())
        setVisible (silent);
}

void AudioOutputNotice::paint (juce::Graphics& g)
{
    const auto accent = findColour (GloomwickLookAndFeel::accentColourId);
    const auto area = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (findColour (GloomwickLookAndFeel::popupColourId));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (204)));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    // A 54 px tall notice gives scale 1.5 and a font of 18.
    const auto scale = static_cast<float> (getHeight()) / 36.0f;
    g.setColour (findColour (GloomwickLookAndFeel::textColourId));
    g.setFont (GloomwickLookAndFeel::boldFont (12.0f * scale));
    g.drawFittedText (message,
                      getLocalBounds().withTrimmedRight (settingsButton.getWidth() + juce::roundToInt (16.0f * scale)).withTrimmedLeft (juce::roundToInt (12.0f * scale)),
                      juce::Justification::centredLeft,
                      1,
                      0.8f);
}

void AudioOutputNotice::resized()
{
    const auto scale = static_cast<float> (getHeight()) / 36.0f;
    const auto margin = juce::roundToInt (6.0f * scale);
    // At 36 px height the button is 120 x 24, inset 6 px from the right, top and bottom.
    settingsButton.setBounds (getLocalBounds().reduced (margin).removeFromRight (juce::roundToInt (120.0f * scale)));
}

} // namespace gloomwick::ui
