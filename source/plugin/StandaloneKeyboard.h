#pragma once

#include "ui/KeyboardStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace gloomwick
{

/** Whether an editor for this processor has the keyboard strip: only the
    stand-alone app's does, as hosts have keyboards of their own. The strip
    shows by default while no MIDI input is enabled in the app's settings.
*/
ui::KeyboardStripSetup keyboardStripSetupFor (const juce::AudioProcessor&);

} // namespace gloomwick
