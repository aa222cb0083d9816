#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace gloomwick::ui
{

//==============================================================================
/** The keys that turn a knob holding the focus, in steps of its travel:

    | Key                            | Step                |
    |--------------------------------|---------------------|
    | Up or Right                    | +1 %                |
    | Down or Left                   | -1 %                |
    | Shift with an arrow            | +/-0.1 %            |
    | PageUp, PageDown               | +/-10 %             |
    | Home, End                      | to 0 %, to 100 %    |

    A step smaller than the parameter's own resolution moves it by one unit
    of that resolution, so that every press is heard. Ctrl and Alt leave the
    keys to others.
*/
struct KnobKeys final
{
    /** What a key does to a knob. */
    struct Move
    {
        enum class Kind
        {
            step, ///< by `amount`, a fraction of the travel
            toStart,
            toEnd
        };

        Kind kind = Kind::step;
        double amount = 0.0;
    };

    /** The move a key stands for, or nothing for a key that a knob leaves alone. */
    static std::optional<Move> moveFor (const juce::KeyPress&);

    /** Moves the knob (and so its parameter, in one host gesture) for a key;
        returns whether the key was one of the knob keys.
    */
    static bool apply (juce::Slider&, const juce::KeyPress&);

    KnobKeys() = delete;
};

} // namespace gloomwick::ui
