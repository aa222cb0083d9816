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

bool WebPages::open (WebPage page)
{
    return opener && opener (juce::URL (addressOf (page)));
}

bool WebPages::launchInBrowser (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}

} // namespace gloomwick::ui
