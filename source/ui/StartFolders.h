#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::ui
{

//==============================================================================
/** Where the file choosers that save something start. A chooser that starts in
    a folder that does not exist fails before the user has chosen anything (a
    home folder without Documents is common on a fresh or minimal desktop), so
    each of these is a folder that exists.
*/
struct StartFolders final
{
    /** For a file the user keeps (an exported preset, a saved state): the
        Documents folder when there is one, else the home folder.
    */
    static juce::File forFilesToKeep();

    /** For the stand-alone app's state files: the file remembered from last
        time while its folder still exists, else forFilesToKeep().
    */
    static juce::File forStateFiles (const juce::String& rememberedPath);

    StartFolders() = delete;
};

} // namespace gloomwick::ui
