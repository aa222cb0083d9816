#include "KnobKeys.h"

#include <cmath>

namespace gloomwick::ui
{

std::optional<KnobKeys::Move> KnobKeys::moveFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return std::nullopt;

    const auto fine = mods.isShiftDown();
    const auto arrowStep = fine ? 0.001 : 0.01;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return Move { Move::Kind::step, arrowStep };

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return Move { Move::Kind::step, -arrowStep };

    if (fine)
        return std::nullopt;

    if (code == juce::KeyPress::pageUpKey)
        return Move { Move::Kind::step, 0.1 };

    if (code == juce::KeyPress::pageDownKey)
        return Move { Move::Kind::step, -0.1 };

    if (code == juce::KeyPress::homeKey)
        return Move { Move::Kind::toStart, 0.0 };

    if (code == juce::KeyPress::endKey)
        return Move { Move::Kind::toEnd, 0.0 };

    return std::nullopt;
}

bool KnobKeys::apply (juce::Slider& knob, const juce::KeyPress& key)
{
    const auto move = moveFor (key);

    if (! move.has_value())
        return false;

    const auto current = knob.getValue();
    auto target = current;

    switch (move->kind)
    {
        case Move::Kind::toStart:
            target = knob.getMinimum();
            break;
        case Move::Kind::toEnd:
            target = knob.getMaximum();
            break;
        case Move::Kind::step:
        {
            // Steps are fractions of the knob's travel, so a skewed range steps
            // as evenly as the arc turns.
            const auto proportion = juce::jlimit (0.0, 1.0, knob.valueToProportionOfLength (current) + move->amount);
            target = knob.proportionOfLengthToValue (proportion);

            // Finer than the parameter's resolution: one unit of it, not nothing.
            const auto interval = knob.getInterval();

            if (interval > 0.0 && std::abs (target - current) < interval)
                target = current + (move->amount > 0.0 ? interval : -interval);

            break;
        }
    }

    // The knob's range clamps and snaps, as its attachment wants the value.
    knob.setValue (target, juce::sendNotificationSync);
    return true;
}

} // namespace gloomwick::ui
