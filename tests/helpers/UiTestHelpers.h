#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <optional>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

// The build forbids modal loops, so runDispatchLoopUntil() is not compiled in;
// this is the message-queue step that it (and the plug-in wrappers) run on.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace gloomwick::test
{

//==============================================================================
/** Renders a component (with its children) over an opaque background, so every
    pixel is the colour a user would see on that background.
*/
inline juce::Image renderOver (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}

/** Makes a component keep the pixels it has painted and, from then on, paint
    again only the parts that something marked for repainting, as a window on
    screen does. A render of its parent then shows what a screen would show,
    including anything left stale because nobody asked for it to be redrawn.
*/
inline void paintOnlyWhatIsRepainted (juce::Component& component)
{
    component.setBufferedToImage (true);
}

/** true when every channel (alpha included) is within the tolerance. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour 0x" << actual.toDisplayString (true)
                                         << " is not within " << tolerance << " of 0x" << expected.toDisplayString (true);
}

/** Counts the pixels in an area whose colour is within the tolerance of a target. */
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour target, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursNear (image.getPixelAt (x, y), target, tolerance))
                ++count;

    return count;
}

//==============================================================================
/** Depth-first search for the first descendant of type T that satisfies a predicate. */
template <typename T>
T* findChild (juce::Component& parent, std::function<bool (T&)> predicate = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            if (! predicate || predicate (*typed))
                return typed;

        if (auto* found = findChild<T> (*child, predicate))
            return found;
    }

    return nullptr;
}

inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    return findChild<juce::TextButton> (parent, [&text] (juce::TextButton& b)
                                        { return b.getButtonText() == text; });
}

/** Runs the message loop for a while, so that timers and posted calls can happen. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** The mouse as the window system reports it to a window: a move, or a press,
    drag or release with the given buttons held, at a point of the window. The
    window's peer does the hit testing, so a control that ignores the mouse (or
    lies under one that takes it) never hears it, as with a real mouse. The
    event is handled before this returns; what it posts is not (see mouseIn()).
*/
inline void sendMouseTo (juce::Component& window, juce::Point<int> position, juce::ModifierKeys buttons = {}, juce::int64 timeMs = 0)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the window is not on the desktop";
        return;
    }

    // The platform layer keeps the held buttons here before it hands an event on.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            position.toFloat(),
                            buttons,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            timeMs > 0 ? timeMs : juce::Time::currentTimeMillis());
}

/** sendMouseTo(), then a moment for what the event posted (a repaint, an
    asynchronous update) to happen.
*/
inline void mouseIn (juce::Component& window, juce::Point<int> position, juce::ModifierKeys buttons = {}, juce::int64 timeMs = 0)
{
    sendMouseTo (window, position, buttons, timeMs);
    pumpMessages (5);
}

/** A click as the window system reports it: the mouse moves to a point of the
    window, presses a button there and lets go, without moving.

    The press and the release come one after the other, with nothing handled
    between them. A button decides whether the mouse is over it from the
    display's own pointer whenever something else refreshes its state (its
    window gaining the focus that the press asked for, say), and a test's
    pointer is not where its events are: a focus change handled between the
    two would take back the press, and the click would be lost.
*/
inline void clickIn (juce::Component& window, juce::Point<int> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
{
    juce::Component::SafePointer<juce::Component> target (&window);
    mouseIn (window, position);

    if (target == nullptr)
        return;

    sendMouseTo (window, position, juce::ModifierKeys (button));

    if (target != nullptr)
        sendMouseTo (window, position);

    pumpMessages (5);
}

/** A double-click of a button (the left one unless told) at a point of the
    window. The window system stamps each press and release with the time the
    hand made it; here they are stamped a millisecond apart from the first, so
    that a machine too busy to handle the events quickly does not turn a
    double-click into two clicks.
*/
inline void doubleClickIn (juce::Component& window, juce::Point<int> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
{
    const auto start = juce::Time::currentTimeMillis();
    const juce::ModifierKeys up, down (button);
    juce::int64 step = 0;

    for (const auto& buttons : { up, down, up, down, up })
        mouseIn (window, position, buttons, start + step++);
}

/** Where a component's centre is in the window it sits in. */
inline juce::Point<int> centreIn (juce::Component& window, juce::Component& c)
{
    return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

/** A click on a row of a list box, as the window it sits in receives it: at
    the row's place, wherever the list has scrolled it to. A row out of sight
    fails, as a hand could not click it either.
*/
inline void clickRowIn (juce::Component& window, juce::ListBox& list, int row, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
{
    const auto place = list.getRowPosition (row, true).getCentre();
    ASSERT_TRUE (list.getLocalBounds().contains (place)) << "row " << row << " is out of sight";
    clickIn (window, window.getLocalPoint (&list, place), button);
}

/** The centre of a pop-up menu's item, found by its text, in the menu's window;
    nothing when the menu has no such item.
*/
inline std::optional<juce::Point<int>> menuItemIn (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return centreIn (menu, *child);

    return std::nullopt;
}

/** A button click as the user makes it: a left click at the button's centre,
    sent to the window it sits in through that window's peer, so a button that
    is hidden, disabled or covered there never hears it. The mouse then leaves
    the window, and the button's brief pressed look is over before this returns.
*/
inline void clickButton (juce::Button& button)
{
    // A click may close the button's window and delete both.
    juce::Component::SafePointer<juce::Component> window (button.getTopLevelComponent());
    juce::Component::SafePointer<juce::Button> clicked (&button);

    if (window == nullptr || window->getPeer() == nullptr)
    {
        ADD_FAILURE() << "the button " << button.getName() << " is not in a window on the desktop";
        return;
    }

    // A window that has just opened may not be laid out yet, or may still sit
    // behind one that is closing (a menu, say), or its button may be enabled a
    // moment later: a hand clicks once the button shows where it is and can
    // take the click. Two seconds at most; after that the click goes where
    // the button is, and a covered button misses it.
    const auto ready = [&]
    {
        if (clicked == nullptr || window == nullptr)
            return true;

        auto* under = window->getComponentAt (centreIn (*window, *clicked));
        return clicked->isShowing() && clicked->isEnabled() && ! clicked->isCurrentlyBlockedByAnotherModalComponent()
               && (under == clicked.getComponent() || clicked->isParentOf (under));
    };

    for (int waited = 0; waited < 2000 && ! ready(); waited += 10)
        pumpMessages (10);

    if (clicked == nullptr || window == nullptr)
        return;

    clickIn (*window, centreIn (*window, *clicked));

    // The hand moves on, out of the window, so the button loses its hover look.
    if (window != nullptr && window->getPeer() != nullptr)
        mouseIn (*window, { -10, -10 });

    pumpMessages (20);

    // The pressed look is released once it has been painted, as a screen would.
    if (clicked != nullptr)
    {
        juce::Image scratch (juce::Image::ARGB, juce::jmax (1, clicked->getWidth()), juce::jmax (1, clicked->getHeight()), true);
        juce::Graphics g (scratch);
        clicked->paintEntireComponent (g, true);
    }

    pumpMessages (150);
}

/** Lets a test put windows on an X display that has no window manager.

    On a bare X server some window-manager atoms do not exist yet, and the first
    window JUCE creates sets a property with one of them. A JUCE application
    installs an X error handler that shrugs this off; a test executable is not a
    JUCE application, so Xlib's default handler would end the process. This
    installs the same kind of forgiving handler.
*/
inline void tolerateXErrors()
{
#if JUCE_LINUX
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler")))
                setHandler ([] (void*, void*)
                            { return 0; });

        return true;
    }();

    juce::ignoreUnused (installed);
#endif
}

/** Puts a component in a window of its own, as a host or the stand-alone shell
    would, so that it has a peer for keyboard focus and accessibility.
*/
inline void putOnDesktop (juce::Component& component)
{
    tolerateXErrors();

    // The display's own pointer waits in the far corner of the screen, out of
    // the windows' way: a window that appears (or grows) under it would hear
    // it arrive in the middle of a test's click and take it for a drag.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));

    component.addToDesktop (0);
    component.setVisible (true);

    // The window system's first events for the new window come in now, not in
    // the middle of a test's first click.
    pumpMessages (50);
}

/** Gives a component that is on the desktop the keyboard focus, which also makes
    this process the display's foreground one (a pop-up menu closes itself when its
    process is not). False when the display will not give the focus.
*/
inline bool grabFocusOnDesktop (juce::Component& component)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        pumpMessages (10);
        component.grabKeyboardFocus();

        if (component.hasKeyboardFocus (false) && juce::Process::isForegroundProcess())
            return true;
    }

    return false;
}

} // namespace gloomwick::test
