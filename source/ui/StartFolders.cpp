#include "StartFolders.h"

namespace gloomwick::ui
{

juce::File StartFolders::forFilesToKeep()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File StartFolders::forStateFiles (const juce::String& rememberedPath)
{
    if (juce::File::isAbsolutePath (rememberedPath))
        if (const juce::File remembered (rememberedPath); remembered.isDirectory() || remembered.getParentDirectory().isDirectory())
            return remembered;

    return forFilesToKeep();
}

} // namespace gloomwick::ui
