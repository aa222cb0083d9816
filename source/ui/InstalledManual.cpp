#include "InstalledManual.h"

namespace gloomwick::ui
{

juce::File InstalledManual::findIn (const juce::Array<juce::File>& prefixes)
{
    for (const auto& prefix : prefixes)
        if (const auto guide = prefix.getChildFile (pathInPrefix); guide.existsAsFile())
            return guide;

    return {};
}

juce::Array<juce::File> InstalledManual::likelyPrefixes()
{
    juce::Array<juce::File> prefixes;

    // The app lives in <prefix>/bin, a plug-in somewhere under <prefix>/lib
    // (or in ~/.vst3 and ~/.lv2, whose guide is under ~/.local).
    for (auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         ! folder.isRoot() && folder.getFullPathName().isNotEmpty();
         folder = folder.getParentDirectory())
    {
        if (folder.getFileName() == "bin" || folder.getFileName() == "lib")
        {
            prefixes.add (folder.getParentDirectory());
            break;
        }
    }

    prefixes.addIfNotAlreadyThere (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local"));
    prefixes.addIfNotAlreadyThere (juce::File ("/usr/local"));
    prefixes.addIfNotAlreadyThere (juce::File ("/usr"));
    return prefixes;
}

juce::File InstalledManual::locate()
{
    if (const auto found = findIn (likelyPrefixes()); found != juce::File())
        return found;

    return juce::File ("/usr").getChildFile (pathInPrefix);
}

} // namespace gloomwick::ui
