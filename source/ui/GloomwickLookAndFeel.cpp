/*
 * Holds the editor's dark and light palettes and draws buttons, combo boxes, rotary knobs and
 * tooltip placement from them. setTheme records isDark and writes every custom colour ID, plus
 * tooltip and on-screen keyboard colours, into the colour table. The drawing methods take the
 * accent, text and dim-text colours through accentColour(), textColour() and dimTextColour() and
 * choose their other fixed colours from isDark. Calling setTheme and then repainting therefore
 * switches the whole look. Tooltip bounds go through tooltipPlacer when one is set.
 */
#include "GloomwickLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace gloomwick::ui
{

namespace
{
    /** Moves each colour channel towards white by the factor 1 / (1 + k), keeping alpha. */
    juce::Colour brightenChannels (juce::Colour c, float k) noexcept
    {
        // With k = 0.18 the scale is about 0.847, so a channel of 16 becomes 255 - 239 x 0.847 =
        // 52.46, truncated to 52.
        const auto scale = 1.0f / (1.0f + k);
        const auto lift = [scale] (juce::uint8 channel)
        {
            return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (channel)) * scale);
        };

        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    }

    /** Scales each colour channel by 1 / 1.14, keeping alpha. */
    juce::Colour darkenChannels (juce::Colour c) noexcept
    {
        const auto drop = [] (juce::uint8 channel)
        {
            // 0.877193 is 1 / 1.14; the cast truncates, so 200 becomes 175 (from 175.44).
            return static_cast<juce::uint8> (static_cast<float> (channel) * 0.877193f);
        };

        return juce::Colour (drop (c.getRed()), drop (c.getGreen()), drop (c.getBlue()), c.getAlpha());
    }
} // namespace

//==============================================================================
GloomwickLookAndFeel::GloomwickLookAndFeel()
{
    // The table is filled here so every custom ID has a value before anything draws; the default
    // is the dark theme.
    setTheme (true);
}

void GloomwickLookAndFeel::setTheme (bool dark)
{
    // The drawing methods read isDark for colours kept outside the table, so it must change in the
    // same call as the table.
    isDark = dark;

    // pick takes full ARGB values per theme, and alpha replaces a colour's alpha with a per-theme
    // value out of 255.
    const auto pick = [dark] (juce::uint32 darkColour, juce::uint32 lightColour)
    { return juce::Colour (dark ? darkColour : lightColour); };
    const auto alpha = [dark] (juce::Colour c, int darkAlpha, int lightAlpha)
    { return c.withAlpha (static_cast<juce::uint8> (dark ? darkAlpha : lightAlpha)); };

    const auto accent = pick (0xffb4ff00u, 0xff8c2cc5u);
    const auto text = pick (0xffedf4d8u, 0xff18131au);
    const auto popup = pick (0xf0080a11u, 0xf8fffaf3u);

    setColour (backgroundColourId, pick (0xff07070bu, 0xfff4eee7u));
    setColour (panelColourId, pick (0xdd10131cu, 0xddeee4dcu));
    setColour (accentColourId, accent);
    setColour (textColourId, text);
    setColour (dimTextColourId, pick (0xffa6aa9au, 0xff6c626bu));
    setColour (popupColourId, popup);
    setColour (boxFillColourId, pick (0xf0060710u, 0xf8f6eee7u));
    // These 24-bit values carry alpha zero, so withAlpha supplies all the opacity: 87 in dark, 148
    // in light.
    setColour (boxSheenColourId, dark ? juce::Colour (0x161b24u).withAlpha (static_cast<juce::uint8> (87)) : juce::Colour (0xfffbf5u).withAlpha (static_cast<juce::uint8> (148)));
    setColour (boxOutlineColourId, alpha (accent, 71, 61));
    setColour (deckFillColourId, pick (0xff080b12u, 0xfffffbf7u));
    setColour (deckSheenColourId, (dark ? juce::Colours::white : juce::Colours::black).withAlpha (static_cast<juce::uint8> (10)));
    setColour (deckOutlineColourId, alpha (accent, 107, 71));
    setColour (logoBoxColourId, pick (0xff080a11u, 0xfff8f1ecu));
    setColour (headingRuleColourId, alpha (accent, 87, 77));
    setColour (listRowColourId, pick (0xf0090b11u, 0xf0fbf4ecu));
    setColour (listHighlightColourId, alpha (accent, 87, 51));
    setColour (listNameColourId, pick (0xffedf4d8u, 0xff171119u));
    setColour (meterColourId, pick (0xffb4ff00u, 0xffa629d8u));
    setColour (meterHotColourId, pick (0xffff9b00u, 0xffd24a21u));

    // The stock tooltip drawing takes its colours from here.
    setColour (juce::TooltipWindow::backgroundColourId, popup);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, accent.withAlpha (static_cast<juce::uint8> (204)));

    // The stand-alone app's on-screen keyboard.
    using Keys = juce::MidiKeyboardComponent;
    setColour (Keys::whiteNoteColourId, pick (0xffd9dccfu, 0xfffffaf3u));
    setColour (Keys::blackNoteColourId, pick (0xff10131cu, 0xff18131au));
    setColour (Keys::keySeparatorLineColourId, pick (0xff4a4e44u, 0xffb9aeb4u));
    setColour (Keys::mouseOverKeyOverlayColourId, accent.withAlpha (0.25f));
    setColour (Keys::keyDownOverlayColourId, accent.withAlpha (0.8f));
    // The key label and shadow colours are the same in both themes.
    setColour (Keys::textLabelColourId, juce::Colour (0xff3a3640u));
    setColour (Keys::shadowColourId, juce::Colour (0x4c000000u));
    setColour (Keys::upDownButtonBackgroundColourId, pick (0xff10131cu, 0xffeee4dcu));
    setColour (Keys::upDownButtonArrowColourId, accent);
}

//==============================================================================
juce::Font GloomwickLookAndFeel::boldFont (float height)
{
    // A new font is built on each call, at the given height in pixels.
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::bold));
}

//==============================================================================
void GloomwickLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A 1 px inset keeps the outline inside the button; jmax keeps the size non-negative for
    // buttons under 2 px.
    const juce::Rectangle<float> area (1.0f, 1.0f, static_cast<float> (juce::jmax (button.getWidth() - 2, 0)), static_cast<float> (juce::jmax (button.getHeight() - 2, 0)));
    const auto isOn = button.getToggleState();

    // The colour passed in by the caller is ignored: on buttons take a translucent accent, off
    // buttons a fixed panel tone.
    auto fill = isOn ? accentColour().withAlpha (static_cast<juce::uint8> (isDark ? 87 : 56))
                     : juce::Colour (isDark ? 0xd110131cu : 0xb2eee4dcu);

    // Hover brightens first and press darkens after, so a pressed button under the mouse gets
    // both.
    if (shouldDrawButtonAsHighlighted)
        fill = brightenChannels (fill, isDark ? 0.18f : 0.04f);

    if (shouldDrawButtonAsDown)
        fill = darkenChannels (fill);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 5.0f);

    // A toggled-on button gets a thicker, nearly opaque accent outline; an off one a faint 1 px
    // dim-text line.
    if (isOn)
    {
        g.setColour (accentColour().withAlpha (static_cast<juce::uint8> (245)));
        g.drawRoundedRectangle (area, 5.0f, 1.6f);
    }
    else
    {
        g.setColour (dimTextColour().withAlpha (static_cast<juce::uint8> (87)));
        g.drawRoundedRectangle (area, 5.0f, 1.0f);
    }
}

void GloomwickLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.getToggleState() ? accentColour() : textColour());
    // The font is 34 % of the height, clamped to 8.5–12: a 30 px button gives 10.2, a 20 px one
    // 8.5, a 40 px one 12.
    g.setFont (boldFont (juce::jlimit (8.5f, 12.0f, 0.34f * static_cast<float> (button.getHeight()))));
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (3, 1, juce::jmax (button.getWidth() - 6, 0), juce::jmax (button.getHeight() - 2, 0)),
                      juce::Justification::centred,
                      1,
                      0.0f);
}

//==============================================================================
void GloomwickLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const juce::Rectangle<float> area (1.0f, 1.0f, static_cast<float> (juce::jmax (width - 2, 0)), static_cast<float> (juce::jmax (height - 2, 0)));

    g.setColour (juce::Colour (isDark ? 0xee080a10u : 0xeefffaf3u));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (accentColour().withAlpha (static_cast<juce::uint8> (148)));
    g.drawRoundedRectangle (area, 4.0f, 1.2f);

    // The arrow is 8 px wide, centred 16 px from the right, pointing down from 2 px above the
    // middle to 4 px below.
    const auto arrowX = static_cast<float> (width - 16);
    const auto middleY = static_cast<float> (height) * 0.5f;

    juce::Path arrow;
    arrow.addTriangle (arrowX - 4.0f, middleY - 2.0f, arrowX + 4.0f, middleY - 2.0f, arrowX, middleY + 4.0f);

    g.setColour (accentColour());
    g.fillPath (arrow);
}

void GloomwickLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends at width - 20, which is exactly the arrow's left edge (width - 16 - 4).
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    // The font is 46 % of the label height, clamped to 11–15: a 30 px box gives a 28 px label and
    // 12.88.
    label.setFont (boldFont (juce::jlimit (11.0f, 15.0f, 0.46f * static_cast<float> (label.getHeight()))));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, textColour());
}

//==============================================================================
void GloomwickLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto innerWidth = static_cast<float> (juce::jmax (width - 8, 0));
    const auto innerHeight = static_cast<float> (juce::jmax (height - 8, 0));
    const auto left = static_cast<float> (x + 4);
    const auto top = static_cast<float> (y + 4);

    // The knob is a circle whose diameter is the shorter inner side, centred in the 4 px-inset
    // area: 60 x 80 gives a 52 x 72 inner area, radius 26, and a top offset of 10.
    const auto radius = juce::jmin (innerWidth, innerHeight) * 0.5f;
    const auto diameter = 2.0f * radius;
    const auto centreX = left + innerWidth * 0.5f;
    const auto centreY = top + innerHeight * 0.5f;
    const juce::Rectangle<float> knob (left + (innerWidth - diameter) * 0.5f,
                                       top + (innerHeight - diameter) * 0.5f,
                                       diameter,
                                       diameter);

    // sliderPos runs 0 to 1, so the angle moves linearly from the start to the end angle.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Outer shadow ring, then the face the value arc runs over.
    g.setColour (juce::Colour (isDark ? 0xb8020306u : 0xb8d8cec8u));
    g.fillEllipse (knob);

    g.setColour (juce::Colour (isDark ? 0xf0252935u : 0xf0f6f0e8u));
    // The face has radius 0.87r, leaving a 0.13r shadow rim.
    g.fillEllipse (knob.reduced (0.13f * radius));

    // A zero-length arc would still leave a round cap behind, so the minimum shows none.
    if (angle > rotaryStartAngle)
    {
        // The arc is centred at 0.86r with a stroke of 0.1r, so it covers 0.81r to 0.91r and stays
        // clear of the 0.72r disc drawn over it.
        const auto arcRadius = 0.86f * radius;

        juce::Path arc;
        arc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);

        g.setColour (accentColour().withAlpha (static_cast<juce::uint8> (240)));
        g.strokePath (arc, juce::PathStrokeType (0.1f * radius, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colour (isDark ? 0xf211131au : 0xf2c9bdb9u));
    g.fillEllipse (knob.reduced (0.28f * radius));

    g.setColour (juce::Colour (isDark ? 0xdb343847u : 0xdbf4ebe4u));
    // The cap has radius 0.65r, leaving a 0.07r dark ring of the disc below it.
    g.fillEllipse (knob.reduced (0.35f * radius));

    // At radius 26 the width would be 1.43, so the 2 px floor applies.
    const auto indicatorWidth = juce::jmax (0.055f * radius, 2.0f);

    juce::Path indicator;
    // The long part of the pointer points at the value (towards the arc's moving end).
    indicator.addRoundedRectangle (-indicatorWidth * 0.5f, -0.38f * radius, indicatorWidth, 0.5f * radius, indicatorWidth * 0.5f);
    // At angle 0 the pointer stands upright; rotation turns it clockwise in step with the arc, and
    // the translation moves it to the knob's centre.
    indicator.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (accentColour());
    g.fillPath (indicator);

    g.setColour (isDark ? juce::Colour (0x38ffffffu) : juce::Colour (0x38000000u));
    // A thin edge line on the dark disc's rim, at 0.72r.
    g.drawEllipse (knob.reduced (0.28f * radius), 1.0f);
}

//==============================================================================
juce::Rectangle<int> GloomwickLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // Without a placer the stock placement is used unchanged.
    if (! tooltipPlacer)
        return LookAndFeel_V4::getTooltipBounds (tipText, screenPos, parentArea);

    // Laid out in an area too large to squeeze it: the size the text needs.
    const auto size = LookAndFeel_V4::getTooltipBounds (tipText, {}, { 0, 0, 1 << 16, 1 << 16 });
    // The stock layout runs in a 65536 px square at the origin, so only the size is taken from it;
    // the placer's rectangle is returned as is.
    return tooltipPlacer (size.withPosition (0, 0), screenPos, parentArea);
}

} // namespace gloomwick::ui
