#pragma once

namespace gloomwick
{

/** Points the stand-alone app's Options -> Save current state... and Load a
    saved state... at a folder that exists: the file they remember while its
    folder is still there, else Documents or the home folder. Left to itself,
    the app would start them in a Documents folder that may not exist, and
    the chooser would fail before the user chose anything. Does nothing when
    this is not the stand-alone app.
*/
void keepStateFileChoosersInAnExistingFolder();

} // namespace gloomwick
