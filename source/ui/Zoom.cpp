#include "Zoom.h"

#include "DesignSpace.h"

#include <cmath>

namespace gloomwick::ui
{

juce::Rectangle<int> Zoom::windowFor (float percent) noexcept
{
    const auto factor = percent * 0.01f;
    return { DesignSpace::roundHalfEven (DesignSpace::width * factor), DesignSpace::roundHalfEven (DesignSpace::height * factor) };
}

int Zoom::heightForWidth (int width) noexcept
{
    return DesignSpace::roundHalfEven (static_cast<float> (width) * DesignSpace::height / DesignSpace::width);
}

float Zoom::fitting (int windowWidth, int windowHeight) noexcept
{
    const auto byWidth = static_cast<float> (windowWidth) / DesignSpace::width;
    const auto byHeight = static_cast<float> (windowHeight) / DesignSpace::height;

    // A window sized to the panel's proportions has one side rounded from the
    // other: the side it was worked out from sets the zoom exactly.
    if (std::abs (DesignSpace::height * byWidth - static_cast<float> (windowHeight)) <= 0.5f)
        return byWidth;

    if (std::abs (DesignSpace::width * byHeight - static_cast<float> (windowWidth)) <= 0.5f)
        return byHeight;

    return juce::jmin (byWidth, byHeight);
}

juce::AffineTransform Zoom::placement (juce::Rectangle<int> area) noexcept
{
    const auto factor = fitting (area.getWidth(), area.getHeight());

    // Whole-pixel bands keep the panel's edges, and its text, sharp.
    const auto left = area.getX() + DesignSpace::roundHalfEven ((static_cast<float> (area.getWidth()) - DesignSpace::width * factor) * 0.5f);
    const auto top = area.getY() + DesignSpace::roundHalfEven ((static_cast<float> (area.getHeight()) - DesignSpace::height * factor) * 0.5f);

    return juce::AffineTransform::scale (factor).translated (static_cast<float> (left), static_cast<float> (top));
}

int Zoom::nearestStep (double factor) noexcept
{
    auto nearest = steps.front();

    for (const auto step : steps)
        if (std::abs (step * 0.01 - factor) < std::abs (nearest * 0.01 - factor))
            nearest = step;

    return nearest;
}

int Zoom::stepShown (int windowWidth, int windowHeight) noexcept
{
    // A window's constrainer may round the size by a pixel either way.
    for (const auto step : steps)
        if (const auto window = windowFor (static_cast<float> (step)); std::abs (window.getWidth() - windowWidth) <= 2 && std::abs (window.getHeight() - windowHeight) <= 2)
            return step;

    return 0;
}

//==============================================================================
ZoomedPanel::ZoomedPanel()
{
    setInterceptsMouseClicks (false, true);
    setSize (static_cast<int> (DesignSpace::width), static_cast<int> (DesignSpace::height));
}

void ZoomedPanel::fitInto (juce::Rectangle<int> area)
{
    // A window not sized yet has no scale to show the panel at.
    if (area.isEmpty())
        return;

    zoom = Zoom::fitting (area.getWidth(), area.getHeight());
    setTransform (Zoom::placement (area));
}

std::unique_ptr<juce::AccessibilityHandler> ZoomedPanel::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace gloomwick::ui
