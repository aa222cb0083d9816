#pragma once

#include "ui/AudioOutputNotice.h"

namespace gloomwick
{

/** The stand-alone app's answer to the editor's questions about the audio
    output: whether its device plays, and the way to its audio settings. Empty
    (so the editor shows nothing) when this is not the stand-alone app.
*/
ui::AudioOutputStatus standaloneAudioOutputStatus();

} // namespace gloomwick
