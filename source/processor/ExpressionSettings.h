#pragma once

#include "dsp/NoteExpression.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <optional>

namespace gloomwick
{

//==============================================================================
/** How the player's expression reaches the sound: whether MPE plays
    (automatic, on or off) and which macro pressure and slide each drive.

    Set from the editor or a restored state (any thread); the audio thread
    reads them at the start of each block. Lock-free both ways.
*/
class ExpressionSettings final
{
public:
    void setMpeMode (dsp::MpeMode mode) noexcept { mpe.store (static_cast<int> (mode), std::memory_order_relaxed); }
    dsp::MpeMode getMpeMode() const noexcept { return static_cast<dsp::MpeMode> (mpe.load (std::memory_order_relaxed)); }

    /** A macro index (0 GROOVE to 5 AGE) or ExpressionTargets::none; anything else counts as none. */
    void setPressureTarget (int macro) noexcept { pressure.store (checked (macro), std::memory_order_relaxed); }
    void setSlideTarget (int macro) noexcept { slide.store (checked (macro), std::memory_order_relaxed); }

    dsp::ExpressionTargets getTargets() const noexcept
    {
        return { pressure.load (std::memory_order_relaxed), slide.load (std::memory_order_relaxed) };
    }

    /** The MPE mode a name stands for ("auto", "on" or "off", as the state
        saves it), or nothing.
    */
    static std::optional<dsp::MpeMode> mpeModeNamed (const juce::String& name);

    //==============================================================================
    /** Type of the saved element. */
    static constexpr const char* stateType = "Expression";

    /** An "Expression" element with attributes "mpe" ("auto", "on" or "off"),
        "pressure" and "slide" (a macro's parameter ID, or "none"); an invalid
        tree when everything is as a new instance has it, so that such a state
        stays as it always was.
    */
    juce::ValueTree createState() const;

    /** Restores from a saved element; what it lacks or does not know takes the
        default (an invalid tree gives every default).
    */
    void restoreState (const juce::ValueTree& element);

private:
    static int checked (int macro) noexcept;

    std::atomic<int> mpe { static_cast<int> (dsp::MpeMode::automatic) };
    std::atomic<int> pressure { dsp::ExpressionTargets {}.pressure };
    std::atomic<int> slide { dsp::ExpressionTargets {}.slide };
};

} // namespace gloomwick
