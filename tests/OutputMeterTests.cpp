#include "helpers/UiTestHelpers.h"
#include "ui/GloomwickLookAndFeel.h"
#include "ui/OutputMeter.h"

using gloomwick::test::coloursNear;
using gloomwick::test::renderOver;
using gloomwick::ui::OutputMeter;

namespace
{
// The meter at its place in the editor at 100 %: 57 x 147 pixels. The left bar
// spans x 1.14..22.8, the right bar x 34.2..55.86, both y 2.94..144.06.
constexpr int meterWidth = 57;
constexpr int meterHeight = 147;

const juce::Colour background { 0xff000000u };

juce::Colour seen (juce::Colour barColour)
{
    return background.overlaidWith (barColour.withAlpha (static_cast<juce::uint8> (235)));
}

juce::Image render (bool dark, float leftDb, float rightDb, int width = meterWidth, int height = meterHeight)
{
    // The meter asks the editor's look-and-feel for the theme's colours.
    gloomwick::ui::GloomwickLookAndFeel theme;
    theme.setTheme (dark);

    OutputMeter meter;
    meter.setLookAndFeel (&theme);
    meter.setSize (width, height);
    meter.setLevels (leftDb, rightDb);
    auto image = renderOver (meter, background);
    meter.setLookAndFeel (nullptr);
    return image;
}

/** The highest lit row of a bar column, or -1 when nothing in the column is lit. */
int topOfBar (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getBrightness() > 0.2f)
            return y;

    return -1;
}

struct LevelCase
{
    float levelDb;
    int expectedTop; // first lit row in the middle of the bar; -1 for an empty bar
    bool hot;
};

} // namespace

//==============================================================================
// Linear in dB from -60 (bottom) to 0 (top); the bar is hot strictly above -6 dB.
TEST (OutputMeter, BarHeightAndColourFollowTheLevel)
{
    const LevelCase cases[] = {
        { -90.0f, -1, false }, // silence
        { -60.0f, -1, false }, // the bottom of the scale shows nothing
        { -75.0f, -1, false },
        { -30.0f, 73, false }, // lower half: lit from 2.94 + 70.56 = 73.5
        { -6.0f, 17, false }, // exactly -6 dB stays normal
        { -5.9f, 17, true },
        { 0.0f, 3, true },
        { 12.0f, 3, true }, // louder than 0 dB: a full bar, not more
    };

    for (const auto dark : { true, false })
    {
        const auto normal = juce::Colour (dark ? 0xffb4ff00u : 0xffa629d8u);
        const auto hot = juce::Colour (dark ? 0xffff9b00u : 0xffd24a21u);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (dark ? "Dark " : "Light ") + juce::String (c.levelDb) + " dB");

            const auto image = render (dark, c.levelDb, -90.0f);
            const auto top = topOfBar (image, 12);

            if (c.expectedTop < 0)
            {
                EXPECT_EQ (top, -1);
                continue;
            }

            EXPECT_NEAR (top, c.expectedTop, 1);
            EXPECT_TRUE (coloursNear (image.getPixelAt (12, 138), seen (c.hot ? hot : normal), 2));

            // The right bar is fed separately and stays dark here.
            EXPECT_EQ (topOfBar (image, 45), -1);
        }
    }
}

TEST (OutputMeter, RightBarShowsTheRightLevel)
{
    const auto image = render (true, -90.0f, -30.0f);

    EXPECT_EQ (topOfBar (image, 12), -1);
    EXPECT_NEAR (topOfBar (image, 45), 73, 1);

    // The gap between the two bars is never drawn.
    EXPECT_EQ (topOfBar (image, 28), -1);
}

TEST (OutputMeter, ZeroSizedMeterDrawsNothing)
{
    for (const auto& size : { juce::Point<int> (0, 147), juce::Point<int> (57, 0), juce::Point<int> (0, 0) })
    {
        OutputMeter meter;
        meter.setSize (size.x, size.y);
        meter.setLevels (0.0f, 0.0f);

        juce::Image image (juce::Image::ARGB, meterWidth, meterHeight, true);
        {
            juce::Graphics g (image);
            meter.paint (g);
        }

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "at " << x << ", " << y;
    }
}
