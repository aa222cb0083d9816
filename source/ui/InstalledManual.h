#pragma once

#include <juce_core/juce_core.h>

namespace gloomwick::ui
{

//==============================================================================
/** Where the user guide that comes with Gloomwick is on this computer, for when
    no web browser can show the online manual.

    The package and the install rules put it in share/doc/gloomwick/docs under
    the install prefix: /usr for the Debian package, ~/.local for one user.
*/
struct InstalledManual final
{
    /** The user guide's path inside an install prefix. */
    static constexpr const char* pathInPrefix = "share/doc/gloomwick/docs/user-guide.md";

    /** The first user guide found among the given install prefixes, or an
        invalid file when none holds one.
    */
    static juce::File findIn (const juce::Array<juce::File>& prefixes);

    /** The install prefixes to look in, most likely first: the one this program
        or plug-in was installed under, then ~/.local, /usr/local and /usr.
    */
    static juce::Array<juce::File> likelyPrefixes();

    /** The user guide found in the likely prefixes; where the package would put
        it (/usr) when none holds one.
    */
    static juce::File locate();

    InstalledManual() = delete;
};

} // namespace gloomwick::ui
