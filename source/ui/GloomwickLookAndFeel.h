#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** The drawn appearance of the editor's text buttons, combo boxes and rotary
    knobs, and the colours of the Dark or Light colour theme.

    The editor installs one instance on itself, so its children inherit it. Each
    of the editor's components asks it for its colours by the IDs below
    (findColour); setTheme() sets them all, together with the stock colours of
    the tooltip and of the on-screen keyboard, and the editor then sends one
    look-and-feel change, which repaints every component. Everything else keeps
    the stock V4 look with its default colour scheme.
*/
class GloomwickLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The theme's colours, each for one role; a role that the two themes draw
        at different opacities has its own ID with the opacity in it.
    */
    enum ColourIds
    {
        backgroundColourId = 0x47570001, ///< window fill behind the panel art
        panelColourId, ///< translucent panel fill
        accentColourId, ///< value arcs, indicators, titles, outlines and the "on" state
        textColourId, ///< primary text
        dimTextColourId, ///< secondary text and the outline of buttons that are off
        popupColourId, ///< fill of the value read-out, the notices and the tooltip
        boxFillColourId, ///< fill of the boxes between the art and the controls
        boxSheenColourId, ///< the boxes' inner sheen
        boxOutlineColourId, ///< the boxes' outline
        deckFillColourId, ///< the knob deck's backing
        deckSheenColourId, ///< the deck's inner sheen
        deckOutlineColourId, ///< the deck's outline
        logoBoxColourId, ///< the box behind the maker's wordmark
        headingRuleColourId, ///< the rule beside the preset list's heading
        listRowColourId, ///< a preset row's fill
        listHighlightColourId, ///< the fill of the selected or playing preset's row
        listNameColourId, ///< a factory preset's name that is not selected
        meterColourId, ///< the output meter's bars
        meterHotColourId ///< the output meter's bars above -6 dB
    };

    /** Starts in the Dark theme. */
    GloomwickLookAndFeel();

    /** Sets every colour of the Dark (true) or Light (false) theme. Repaints
        nothing: whoever calls it sends the look-and-feel change.
    */
    void setTheme (bool dark);

    /** true for the Dark theme (the default), false for Light. */
    bool isDarkTheme() const noexcept { return isDark; }

    //==============================================================================
    juce::Colour backgroundColour() const noexcept { return findColour (backgroundColourId); }
    juce::Colour panelColour() const noexcept { return findColour (panelColourId); }
    juce::Colour accentColour() const noexcept { return findColour (accentColourId); }
    juce::Colour textColour() const noexcept { return findColour (textColourId); }
    juce::Colour dimTextColour() const noexcept { return findColour (dimTextColourId); }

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

private:
    bool isDark = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickLookAndFeel)
};

} // namespace gloomwick::ui
