#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gloomwick::ui
{

//==============================================================================
/** Two vertical level bars, left and right, drawn into the OUTPUT troughs of the
    panel art.

    The meter has no ballistics of its own: it shows the smoothed peak levels the
    processor publishes, copied in by the editor's timer. The scale is linear in
    dB from -60 dB at the bottom to 0 dB at the top; levels above -6 dB turn hot.
    Trough, scale and legends belong to the panel art, so nothing else is drawn.
    Its colours are the look-and-feel's meter colours.
*/
class OutputMeter final : public juce::Component
{
public:
    OutputMeter() = default;

    /** Takes the left and right levels in dB and repaints. */
    void setLevels (float newLeftDb, float newRightDb);

    //==============================================================================
    void paint (juce::Graphics&) override;

    //==============================================================================
    /** Left level in dB; -90 is silence. */
    float levelLeft = -90.0f;

    /** Right level in dB; -90 is silence. */
    float levelRight = -90.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputMeter)
};

} // namespace gloomwick::ui
