#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** Where the editor puts what pops up over its panel (a knob's value read-out,
    the tooltips), so that it covers no control and no legend of the panel art.

    Areas are in the 1024 x 421 design space; the functions scale them to the
    window they are given, as the editor's layout does.
*/
struct ReadOutPlaces final
{
    /** The knob deck around the six macros. */
    static constexpr float deckX = 272.0f, deckY = 254.0f, deckW = 638.0f, deckH = 148.0f;

    /** The painted scene between the preset bar and the knob deck: art only,
        no control and no legend.
    */
    static constexpr float sceneX = 272.0f, sceneY = 92.0f, sceneW = 638.0f, sceneH = 158.0f;

    /** A design rectangle in pixels of a window of the given size. */
    static juce::Rectangle<int> toWindow (juce::Rectangle<float> design, juce::Rectangle<int> window);

    /** Where a tooltip of the given size goes when the mouse rests at a point
        of the window: in the scene, just above the knob deck for the controls
        at the bottom, at the top of the scene for those at the top, and as near
        the mouse sideways as the scene allows.
    */
    static juce::Rectangle<int> placeTooltip (juce::Rectangle<int> tipSize, juce::Point<int> mouse, juce::Rectangle<int> window);

    /** The area the volume knob's read-out is kept in: the deck's empty top
        strip, since the one above the knob would hide the VOLUME legend.
    */
    static juce::Rectangle<int> volumeReadOutLimits (juce::Rectangle<int> window);

    ReadOutPlaces() = delete;
};

} // namespace gloomwick::ui
