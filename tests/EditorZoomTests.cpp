#include "helpers/DialogTestHelpers.h"
#include "helpers/UiTestHelpers.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/DesktopScale.h"
#include "ui/HelpMenu.h"
#include "ui/PluginEditor.h"
#include "ui/WindowSizeMemory.h"
#include "ui/Zoom.h"
#include "ui/ZoomPreference.h"

#include <dlfcn.h>

#include <optional>

using gloomwick::test::coloursNear;
using gloomwick::test::findButton;
using gloomwick::test::findChild;
using gloomwick::test::grabFocusOnDesktop;
using gloomwick::test::pressKeyIn;
using gloomwick::test::pumpMessages;
using gloomwick::test::pumpUntil;
using gloomwick::test::putOnDesktop;
using gloomwick::test::renderOver;
using gloomwick::ui::DesktopScale;
using gloomwick::ui::Zoom;
using gloomwick::ui::ZoomPreference;

namespace
{
//==============================================================================
/** Marks a state as past its first opening, so no dialog opens over the editor. */
void pastFirstOpening (GloomwickAudioProcessor& processor)
{
    processor.parameters.state.setProperty ("gwTourSeen", true, nullptr);
    processor.parameters.state.setProperty ("gwLaunchCount", 1, nullptr);
}

/** A second processor on the saved state of a first, as a host reopens a project. */
std::unique_ptr<GloomwickAudioProcessor> reopenedOn (GloomwickAudioProcessor& from)
{
    juce::MemoryBlock saved;
    from.getStateInformation (saved);
    auto reopened = std::make_unique<GloomwickAudioProcessor>();
    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    return reopened;
}

/** The window an editor opens at on a processor's state, new instance or not. */
juce::Rectangle<int> windowOpenedOn (GloomwickAudioProcessor& processor)
{
    pastFirstOpening (processor);
    return GloomwickAudioProcessorEditor (processor).getBounds();
}

/** The window a build from before the 175 and 200 % zooms opens on a state at:
    a width it kept there between 768 and 1536 pixels at the state's "ui_size",
    or else "ui_size".
*/
juce::Rectangle<int> olderBuildWindow (GloomwickAudioProcessor& processor)
{
    const auto uiSize = processor.getParameterValue (ParameterIds::uiSize);

    if (const auto width = gloomwick::ui::WindowSizeMemory::recall (processor.parameters.state, 768, 1536, uiSize))
        return { *width, Zoom::heightForWidth (*width) };

    return Zoom::windowFor (juce::jlimit (75.0f, 150.0f, uiSize));
}

/** How many rows of an area hold pixels near a colour, from the first to the last. */
int inkHeight (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int top = -1, bottom = -1;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
            {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }

    return top < 0 ? 0 : bottom - top + 1;
}

//==============================================================================
/** Sets the display's X resources, as `xrdb -load` does, and puts the ones it
    found back when it goes. Xlib is loaded the way the editor loads it.
*/
class XResources final
{
public:
    explicit XResources (const juce::String& text)
        : previous (DesktopScale::readXResources())
    {
        written = write (text);
    }

    ~XResources() { write (previous); }

    bool written = false;

private:
    static bool write (const juce::String& text)
    {
        using Display = void;
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (library == nullptr)
            return false;

        const auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<unsigned long (*) (Display*, const char*, int)> (dlsym (library, "XInternAtom"));
        const auto rootWindow = reinterpret_cast<unsigned long (*) (Display*)> (dlsym (library, "XDefaultRootWindow"));
        const auto changeProperty = reinterpret_cast<int (*) (Display*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int)> (dlsym (library, "XChangeProperty"));
        const auto deleteProperty = reinterpret_cast<int (*) (Display*, unsigned long, unsigned long)> (dlsym (library, "XDeleteProperty"));
        const auto sync = reinterpret_cast<int (*) (Display*, int)> (dlsym (library, "XSync"));
        const auto closeDisplay = reinterpret_cast<int (*) (Display*)> (dlsym (library, "XCloseDisplay"));

        if (openDisplay == nullptr || internAtom == nullptr || rootWindow == nullptr || changeProperty == nullptr
            || deleteProperty == nullptr || sync == nullptr || closeDisplay == nullptr)
            return false;

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        constexpr unsigned long stringType = 31; // XA_STRING
        constexpr int replace = 0; // PropModeReplace
        const auto property = internAtom (display, "RESOURCE_MANAGER", 0);
        const auto root = rootWindow (display);

        if (text.isEmpty())
            deleteProperty (display, root, property);
        else
            changeProperty (display, root, property, stringType, 8, replace, reinterpret_cast<const unsigned char*> (text.toRawUTF8()), static_cast<int> (text.getNumBytesAsUTF8()));

        sync (display, 0);
        closeDisplay (display);
        return true;
    }

    const juce::String previous;
};

//==============================================================================
/** A real editor on a fresh processor at 100 %, with no zoom kept from before. */
class EditorZoomTest : public ::testing::Test
{
protected:
    ~EditorZoomTest() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();

        editor.reset();
        ZoomPreference::getFile().deleteFile();
    }

    juce::Component& control (const juce::String& name)
    {
        if (auto* button = findButton (*editor, name))
            return *button;

        auto* knob = findChild<juce::Slider> (*editor, [&name] (juce::Slider& s)
                                              { return s.getTitle() == name; });
        EXPECT_NE (knob, nullptr) << name;
        return *knob;
    }

    /** Where a part of the editor is in the window, whichever part it sits in. */
    juce::Rectangle<int> boundsOf (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()); }

    juce::Point<int> centreOf (juce::Component& c) { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    /** A press and release of the left button, as the window system reports them. */
    void clickAt (juce::Point<int> position) { gloomwick::test::clickIn (*editor, position); }

    /** The height of the preset name's text in the window, as drawn. */
    int presetNameInk()
    {
        auto* name = findChild<juce::Label> (*editor, [] (juce::Label& l)
                                             { return l.isVisible() && l.getTitle() == "Preset"; });
        return name == nullptr ? 0 : inkHeight (renderOver (*editor, juce::Colours::black), boundsOf (*name), juce::Colour (0xffedf4d8u), 80);
    }

    GloomwickAudioProcessor processor;
    std::unique_ptr<GloomwickAudioProcessorEditor> editor = [this]
    {
        ZoomPreference::getFile().deleteFile();
        pastFirstOpening (processor);
        return std::make_unique<GloomwickAudioProcessorEditor> (processor);
    }();
};

const char* const controlNames[] = { "Groove", "Fright", "Neon", "Punch", "Space", "Age", "Master Volume", "<", ">", "THEME", "SYNC", "?", "BYPASS" };

} // namespace

//==============================================================================
TEST_F (EditorZoomTest, EachZoomScalesTheWholePanelAndComesBackWithTheProject)
{
    struct Row
    {
        int percent;
        juce::Rectangle<int> window, groove, help;
        float uiSize;
    };

    // The window is the design size scaled, each side rounded; a control covers
    // its design rectangle (GROOVE 300, 316, 58, 58; "?" 964, 26, 36, 24) scaled,
    // to the whole pixels around it. Past 150 % "ui_size" stays at its top.
    const Row rows[] = {
        // clang-format off
        {  75, {  768, 316 }, { 225, 237,  44,  44 }, {  723, 19, 27, 19 },  75.0f },
        { 100, { 1024, 421 }, { 300, 316,  58,  58 }, {  964, 26, 36, 24 }, 100.0f },
        { 125, { 1280, 526 }, { 375, 395,  73,  73 }, { 1205, 32, 45, 31 }, 125.0f },
        { 150, { 1536, 632 }, { 450, 474,  87,  87 }, { 1446, 39, 54, 36 }, 150.0f },
        { 175, { 1792, 737 }, { 525, 553, 102, 102 }, { 1687, 45, 63, 43 }, 150.0f },
        { 200, { 2048, 842 }, { 600, 632, 116, 116 }, { 1928, 52, 72, 48 }, 150.0f },
        // clang-format on
    };

    const auto inkAtDesignSize = presetNameInk();
    ASSERT_GE (inkAtDesignSize, 6) << "the preset name is drawn";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.percent) + " %");
        editor->setZoom (row.percent);

        EXPECT_EQ (editor->getBounds(), row.window);
        EXPECT_EQ (boundsOf (control ("Groove")), row.groove);
        EXPECT_EQ (boundsOf (control ("?")), row.help);
        EXPECT_NEAR (presetNameInk(), inkAtDesignSize * row.percent / 100.0, 1.0) << "the text grows with the rest";
        EXPECT_EQ (processor.getParameterValue (ParameterIds::uiSize), row.uiSize);
        EXPECT_EQ (editor->getZoomShown(), row.percent) << "ticked in the menu";

        // The timer's look at "ui_size" leaves a zoom past it alone.
        editor->timerCallback();
        EXPECT_EQ (editor->getBounds(), row.window);

        // The project opens at the zoom again; a build from before the 175 and
        // 200 % zooms opens it at "ui_size", the nearest it has.
        auto reopened = reopenedOn (processor);
        EXPECT_EQ (olderBuildWindow (*reopened), Zoom::windowFor (row.uiSize));
        EXPECT_EQ (windowOpenedOn (*reopened), row.window);
    }
}

TEST_F (EditorZoomTest, AWindowOfOtherProportionsShowsTheWholePanelBetweenBands)
{
    putOnDesktop (*editor);

    // As a window manager or a host may size it, past the editor's own limits.
    struct Case
    {
        int width, height;
        juce::Rectangle<int> panel;
    };

    const Case cases[] = {
        { 1300, 600, { 0, 33, 1300, 535 } }, // bands above and below
        { 1400, 421, { 188, 0, 1024, 421 } }, // bands at the sides
        { 700, 421, { 0, 67, 700, 288 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor->setSize (c.width, c.height);
        EXPECT_EQ (editor->toPixels (0.0f, 0.0f, 1024.0f, 421.0f), c.panel);

        // Every control is in the window, and the mouse finds it at its place.
        for (const auto* name : controlNames)
        {
            auto& target = control (name);
            EXPECT_TRUE (editor->getLocalBounds().contains (boundsOf (target))) << name << " at " << boundsOf (target).toString();

            auto* found = editor->getComponentAt (centreOf (target));
            EXPECT_TRUE (found == &target || target.isParentOf (found)) << name;
        }

        // The bands are the background's colour, not stale or empty pixels.
        const auto image = renderOver (*editor, juce::Colours::red);
        const auto band = c.panel.getY() > 0 ? juce::Point<int> (c.width / 2, c.panel.getY() / 2) : juce::Point<int> (c.panel.getX() / 2, c.height / 2);
        EXPECT_TRUE (coloursNear (image.getPixelAt (band.x, band.y), juce::Colour (0xff07070bu), 1));
    }

    // BYPASS, in the corner that such a window used to cut off, takes a real
    // click, once the window system has caught up with the sizes above.
    editor->setSize (1300, 600);
    pumpMessages (200);
    ASSERT_EQ (editor->getBounds().getWidth(), 1300);
    ASSERT_EQ (editor->getBounds().getHeight(), 600);
    clickAt (centreOf (control ("BYPASS")));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::bypass), 1.0f);
}

TEST_F (EditorZoomTest, ZoomIsChosenInTheHelpMenuAndKeptForNewInstances)
{
    putOnDesktop (*editor);

    if (! grabFocusOnDesktop (*editor))
        GTEST_SKIP() << "the display does not give windows the keyboard focus";

    const auto currentMenu = []
    { return juce::Component::getCurrentlyModalComponent(); };

    // "?" clicked where it is, then down to Zoom, into it and down to an item.
    // A menu closes itself when its process loses the focus, which a loaded
    // display can take away for a moment as the menu opens: like a player, the
    // test then clicks again, up to three times in all.
    const auto chooseZoom = [&] (int itemsDown)
    {
        for (int attempt = 0; attempt < 3 && currentMenu() == nullptr; ++attempt)
        {
            ASSERT_TRUE (grabFocusOnDesktop (*editor));
            clickAt (centreOf (control ("?")));
            pumpUntil ([&]
                       { return currentMenu() != nullptr; },
                       3000);
        }

        ASSERT_NE (currentMenu(), nullptr) << "the menu never opened";

        std::vector<int> keys (4, juce::KeyPress::downKey);
        keys.push_back (juce::KeyPress::rightKey);
        keys.insert (keys.end(), static_cast<size_t> (itemsDown), juce::KeyPress::downKey);
        keys.push_back (juce::KeyPress::returnKey);

        for (const auto key : keys)
        {
            auto* menu = currentMenu();
            ASSERT_NE (menu, nullptr);
            pressKeyIn (*menu, juce::KeyPress (key));
            pumpMessages (20);
        }

        EXPECT_TRUE (pumpUntil ([&]
                                { return currentMenu() == nullptr; },
                                3000));
        ASSERT_TRUE (grabFocusOnDesktop (*editor));
    };

    chooseZoom (4);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1792, 737));
    EXPECT_EQ (processor.getParameterValue (ParameterIds::uiSize), 150.0f);
    EXPECT_EQ (ZoomPreference::load(), std::optional<float> (175.0f));

    // A new instance opens at the chosen zoom; a project keeps its own.
    {
        GloomwickAudioProcessor fresh;
        EXPECT_EQ (windowOpenedOn (fresh), juce::Rectangle<int> (1792, 737));

        GloomwickAudioProcessor project;
        setParameterValue (project.parameters, ParameterIds::uiSize, 125.0f);
        EXPECT_EQ (windowOpenedOn (*reopenedOn (project)), juce::Rectangle<int> (1280, 526));
    }

    // The menu ticks the zoom shown, and one step back down goes to 150 %.
    chooseZoom (3);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1536, 632));
    EXPECT_EQ (editor->getZoomShown(), 150);
    EXPECT_EQ (ZoomPreference::load(), std::optional<float> (150.0f));

    juce::StringArray ticked;
    const auto zoomMenu = gloomwick::ui::HelpMenu::createZoomMenu (editor->getZoomShown());

    for (juce::PopupMenu::MenuItemIterator it (zoomMenu); it.next();)
        ticked.add (it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));

    EXPECT_EQ (ticked.joinIntoString (", "), "75 %, 100 %, 125 %, 150 % (ticked), 175 %, 200 %");

    // The stand-alone window's constrainer rounds 1536 x 632 to its proportions:
    // still 150 %, for the menu and for what is kept.
    editor->setSize (1535, 631);
    pumpMessages (700);
    EXPECT_EQ (editor->getZoomShown(), 150);
    EXPECT_EQ (ZoomPreference::load(), std::optional<float> (150.0f));
    EXPECT_EQ (windowOpenedOn (*reopenedOn (processor)), juce::Rectangle<int> (1536, 632));

    // A size dragged to is kept for new instances once the window rests.
    editor->setSize (1100, 452);
    pumpUntil ([]
               { return ZoomPreference::load() != std::optional<float> (150.0f); },
               3000);
    GloomwickAudioProcessor fresh;
    EXPECT_EQ (windowOpenedOn (fresh), juce::Rectangle<int> (1100, 452));
}

//==============================================================================
TEST (EditorZoom, AFirstStartFollowsTheDesktopsScale)
{
    struct Case
    {
        double xftDpi, scalingFactor, drawnAt;
        int zoom;
    };

    // Xft.dpi first; the framework's display scale is what the stand-alone app
    // already draws at, so only the rest is zoomed.
    const Case cases[] = {
        { 0.0, 0.0, 1.0, 100 }, // nothing set
        { 96.0, 0.0, 1.0, 100 },
        { 120.0, 0.0, 1.0, 125 },
        { 144.0, 0.0, 1.0, 150 },
        { 168.0, 0.0, 1.0, 175 },
        { 192.0, 0.0, 1.0, 200 },
        { 128.0, 0.0, 1.0, 125 }, // 1.33: the nearest offered zoom
        { 288.0, 0.0, 1.0, 200 }, // no further than 200 %
        { 72.0, 0.0, 1.0, 100 }, // nor below 100 %
        { 192.0, 0.0, 2.0, 100 }, // the app on a 2x desktop is drawn at 2x already
        { 144.0, 2.0, 1.0, 150 }, // Xft.dpi before the scaling factor
        { 0.0, 1.5, 1.0, 150 },
        { 0.0, 0.0, 2.0, 100 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopScale::zoomFor ({ c.xftDpi, c.scalingFactor, c.drawnAt }), c.zoom) << c.xftDpi << " dpi, factor " << c.scalingFactor << ", drawn at " << c.drawnAt;

    const std::pair<const char*, double> resources[] = {
        { "Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 144.0 },
        { "Xft.dpi: 120.5", 120.5 },
        { "Xft.dpiScale:\t2\n", 0.0 },
        { "Xft.dpi:\tlarge\n", 0.0 },
        { "", 0.0 },
    };

    for (const auto& [text, dpi] : resources)
        EXPECT_EQ (DesktopScale::xftDpiIn (text), dpi) << text;
}

TEST (EditorZoom, ANewInstanceOnADesktopAt144DpiOpensAt150Percent)
{
    ZoomPreference::getFile().deleteFile();
    const XResources desktop ("Xft.dpi:\t144\n");

    if (! desktop.written)
        GTEST_SKIP() << "no X display to set Xft.dpi on";

    ASSERT_EQ (DesktopScale::xftDpiIn (DesktopScale::readXResources()), 144.0);

    struct Case
    {
        const char* state;
        std::function<void (GloomwickAudioProcessor&)> prepare;
        juce::Rectangle<int> window;
        float uiSize;
    };

    const Case cases[] = {
        { "a new instance", [] (GloomwickAudioProcessor&) {}, { 1536, 632 }, 150.0f },
        { "an older project at 125 %", [] (GloomwickAudioProcessor& p)
          { setParameterValue (p.parameters, ParameterIds::uiSize, 125.0f); },
          { 1280, 526 },
          125.0f },
        { "a project kept at 100 %", [] (GloomwickAudioProcessor& p)
          { gloomwick::ui::WindowSizeMemory::remember (p.parameters.state, 1024, 100.0f); },
          { 1024, 421 },
          100.0f },
    };

    for (const auto& c : cases)
    {
        GloomwickAudioProcessor saved;
        c.prepare (saved);
        auto opened = reopenedOn (saved);
        EXPECT_EQ (windowOpenedOn (*opened), c.window) << c.state;
        EXPECT_EQ (opened->getParameterValue (ParameterIds::uiSize), c.uiSize) << c.state;
    }

    // At 192 dpi the new instance opens at 200 %; "ui_size" goes as far as it
    // can, which is where a build without the larger zooms opens the project.
    {
        const XResources twice ("Xft.dpi:\t192\n");
        GloomwickAudioProcessor fresh;
        EXPECT_EQ (windowOpenedOn (fresh), juce::Rectangle<int> (2048, 842));
        EXPECT_EQ (olderBuildWindow (*reopenedOn (fresh)), juce::Rectangle<int> (1536, 632));
    }

    // A host that scales the editor by 1.5 for the desktop itself leaves 100 %
    // to the zoom; one that says 1 changes nothing.
    for (const auto& [hostScale, window] : { std::pair { 1.0f, juce::Rectangle<int> (1536, 632) }, std::pair { 1.5f, juce::Rectangle<int> (1024, 421) } })
    {
        GloomwickAudioProcessor fresh;
        pastFirstOpening (fresh);
        GloomwickAudioProcessorEditor scaled (fresh);
        scaled.setScaleFactor (hostScale);
        EXPECT_EQ (scaled.getBounds(), window) << "host scale " << hostScale;
        EXPECT_EQ (fresh.getParameterValue (ParameterIds::uiSize), hostScale > 1.0f ? 100.0f : 150.0f);
        EXPECT_EQ (windowOpenedOn (*reopenedOn (fresh)), window) << "host scale " << hostScale << ", reopened";
    }

    // Once the player has chosen a zoom, new instances take it instead.
    ZoomPreference::save (125.0f);
    GloomwickAudioProcessor fresh;
    EXPECT_EQ (windowOpenedOn (fresh), juce::Rectangle<int> (1280, 526));
    ZoomPreference::getFile().deleteFile();
}

TEST (EditorZoom, TheKeptZoomIsReadOnlyWhenAWindowCanHaveIt)
{
    const auto file = ZoomPreference::getFile();

    const std::pair<const char*, std::optional<float>> cases[] = {
        { "175.0", 175.0f },
        { "107.4", 107.4f },
        { "300", std::nullopt },
        { "50", std::nullopt },
        { "-100", std::nullopt },
        { "big", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"gwZoom\" val=\"" + juce::String (text) + "\"/>\n</PROPERTIES>\n"));
        EXPECT_EQ (ZoomPreference::load(), expected) << text;
    }

    file.deleteFile();
    EXPECT_EQ (ZoomPreference::load(), std::nullopt) << "no file";

    // XDG_CONFIG_HOME counts only when it is an absolute path.
    const juce::File home ("/home/player");
    EXPECT_EQ (ZoomPreference::fileFor ("/tmp/config", home).getFullPathName(), "/tmp/config/Gloomwick/Editor.settings");
    EXPECT_EQ (ZoomPreference::fileFor ("", home).getFullPathName(), "/home/player/.config/Gloomwick/Editor.settings");
    EXPECT_EQ (ZoomPreference::fileFor ("relative", home).getFullPathName(), "/home/player/.config/Gloomwick/Editor.settings");
}
