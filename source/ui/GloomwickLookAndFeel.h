#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The drawn appearance of the editor's text buttons, combo boxes and rotary
    knobs in the Dark or Light colour theme.

    Everything else keeps the stock V4 look with its default colour scheme. The
    editor installs one instance on itself, so its children inherit it, and flips
    `isDark` when the theme parameter changes. Setting the flag repaints nothing:
    whoever changes it repaints what it needs.
*/
class GloomwickLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    GloomwickLookAndFeel() = default;

    /** Chooses the Dark (true) or Light (false) palette. */
    void setDark (bool shouldBeDark) noexcept { isDark = shouldBeDark; }

    //==============================================================================
    /** Window fill behind the panel art. */
    juce::Colour backgroundColour() const noexcept { return juce::Colour (isDark ? 0xff07070bu : 0xfff4eee7u); }

    /** Translucent panel fill. */
    juce::Colour panelColour() const noexcept { return juce::Colour (isDark ? 0xdd10131cu : 0xddeee4dcu); }

    /** Value arcs, indicators, titles, outlines and the "on" state. */
    juce::Colour accentColour() const noexcept { return accentFor (isDark); }

    /** The accent of the Dark (true) or Light (false) theme, for parts of the
        editor that keep their own theme flag.
    */
    static juce::Colour accentFor (bool dark) noexcept { return juce::Colour (dark ? 0xffb4ff00u : 0xff8c2cc5u); }

    /** Primary text. */
    juce::Colour textColour() const noexcept { return juce::Colour (isDark ? 0xffedf4d8u : 0xff18131au); }

    /** Secondary text and the outline of buttons that are off. */
    juce::Colour dimTextColour() const noexcept { return juce::Colour (isDark ? 0xffa6aa9au : 0xff6c626bu); }

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The stock size for the text, placed by `tooltipPlacer` when there is one. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;

    /** Places a tooltip of a given size (only its width and height count) for
        the mouse at a point of the parent area; the editor supplies one that
        knows its panel.
    */
    std::function<juce::Rectangle<int> (juce::Rectangle<int> tipSize, juce::Point<int> mouse, juce::Rectangle<int> parentArea)> tooltipPlacer;

    //==============================================================================
    /** The bold default sans-serif font that all of the editor's drawing uses. */
    static juce::Font boldFont (float height);

    /** true for the Dark theme (the default), false for Light. */
    bool isDark = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickLookAndFeel)
};

} // namespace gloomwick::ui
