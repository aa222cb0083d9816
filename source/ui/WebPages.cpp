#include "WebPages.h"

namespace gloomwick::ui
{

WebPages::Opener WebPages::opener = WebPages::launchInBrowser;

juce::String WebPages::addressOf (WebPage page)
{
    const auto site = juce::String ("https://") + Maker::webHost;

    switch (page)
    {
        case WebPage::manual:
            return site + "/manual/gloomwick";
        case WebPage::donation:
            return site + "/donate?from=gloomwick";
        case WebPage::donationFirstRun:
            return site + "/donate?from=gloomwick-firstrun";
        case WebPage::home:
            break;
    }

    return site;
}

void WebPages::open (WebPage page)
{
    if (opener)
        opener (juce::URL (addressOf (page)));
}

void WebPages::launchInBrowser (const juce::URL& url)
{
    // A missing or failing browser is not the user's problem to hear about.
    [[maybe_unused]] const auto launched = url.launchInDefaultBrowser();
}

} // namespace gloomwick::ui
