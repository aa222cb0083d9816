#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace gloomwick::ui
{

//==============================================================================
/** Who makes Gloomwick and where to find them: the one place that names the web
    host and the contact address (they match the plug-in's company metadata).
*/
struct Maker
{
    /** The web host, without scheme or slash; every page lives on it. */
    static constexpr const char* webHost = "kelvorin.audio";

    /** The contact e-mail address shown in the About box. */
    static constexpr const char* contactEmail = "hello@kelvorin.audio";
};

//==============================================================================
/** The pages of the maker's site the editor can open. Only these addresses are
    ever handed to the browser: callers name a page, never a free text.
*/
enum class WebPage
{
    manual, ///< the online manual
    donation, ///< the donation page, reached from the menu or the About box
    donationFirstRun, ///< the donation page, reached from the fifth-launch prompt
    home ///< the site root
};

/** Builds and opens the maker's web pages. */
struct WebPages final
{
    /** The full https address of a page. */
    static juce::String addressOf (WebPage);

    /** Hands a page's address to the opener; false when no browser could be
        started (whether the page then loads is not checked).
    */
    static bool open (WebPage);

    /** What opening an address means, true when something was launched. The
        default launches the user's default browser; tests replace it with a
        recorder so that no browser ever starts.
    */
    using Opener = std::function<bool (const juce::URL&)>;
    static Opener opener;

    /** The browser launch that `opener` starts out as. */
    static bool launchInBrowser (const juce::URL&);

    WebPages() = delete;
};

} // namespace gloomwick::ui
