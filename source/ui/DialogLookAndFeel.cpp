/*
 * Draws alert windows with the stock frame and text placement but places the icon through
 * iconArea. drawAlertBox paints the outline, clips to the inset area and fills it, builds the icon
 * as one path of shape plus sign glyph, fills it with even-odd winding so the sign shows as a
 * hole, then draws the prepared text layout right of the icon strip.
 */
#include "DialogLookAndFeel.h"

namespace gloomwick::ui
{

namespace
{
    /** The strip an alert window keeps for its icon, left of the text. */
    constexpr int iconStripWidth = 80;

    // Gap between the icon and the strip's sides and the window's top.
    constexpr int iconMargin = 12;
} // namespace

juce::Rectangle<int> DialogLookAndFeel::iconArea (juce::Rectangle<int> dialogBounds)
{
    // The icon is square: 80 - 24 = 56 px unless the dialog is shorter, where a 70 px tall dialog
    // gives 46; jmax turns a dialog under 24 px tall into an empty area.
    const auto size = juce::jmin (iconStripWidth - 2 * iconMargin, dialogBounds.getHeight() - 2 * iconMargin);
    return { dialogBounds.getX() + iconMargin, dialogBounds.getY() + iconMargin, juce::jmax (0, size), juce::jmax (0, size) };
}

void DialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The stock frame, fill and text placement; only the icon moves.
    constexpr auto cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // Clipping to the 1 px inset keeps the fill and icon inside the outline's inner edge.
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto iconSpaceUsed = 0;

    // NoIcon draws nothing and leaves iconSpaceUsed at 0, so the text starts at the left edge.
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = iconArea (bounds).toFloat();
        juce::Path icon;
        char character;
        juce::Colour colour;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            // Apex at the area's top centre, base along its bottom edge, so the rounded triangle
            // fits the square exactly.
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x66ff2a00u);
        }
        else
        {
            // Every type other than warning and info gets a question mark on the disc.
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (area);
            colour = juce::Colour (0xff00b0b9u).withAlpha (0.4f);
        }

        // The sign sits in the lower part of the triangle, in the middle of the disc.
        const auto signArea = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon ? area.withTrimmedTop (area.getHeight() * 0.25f) : area;

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (withDefaultMetrics (juce::FontOptions { signArea.getHeight() * 0.8f, juce::Font::bold }),
                              juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<juce::uint8> (character))),
                              signArea.getX(),
                              signArea.getY(),
                              signArea.getWidth(),
                              signArea.getHeight(),
                              juce::Justification::centred,
                              false);
        // The glyph outlines are added to the icon path, so shape and sign become one path filled
        // in a single call.
        glyphs.createPath (icon);

        // With even-odd filling the glyph, lying inside the shape, is left unfilled and the
        // background shows through it.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);

        // The text moves right by the whole strip, not just the icon's width.
        iconSpaceUsed = iconStripWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));

    // The text box starts 30 px down and stops 20 px plus a button height above the bottom.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(), bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

} // namespace gloomwick::ui
