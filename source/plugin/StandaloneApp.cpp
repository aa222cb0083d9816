/*
 * A JUCE application that owns the app's settings store and either a window wrapping the plug-in
 * holder or, with no display, a bare holder. The window replaces the framework's options-button
 * menu with its own, which adds a keyboard toggle and passes every other choice back to the
 * framework's handler. On quit, state is saved through whichever holder exists, any open dialog is
 * dismissed, and the quit is retried. All of it is compiled only for the stand-alone build.
 */
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

//==============================================================================
// The stand-alone app: the framework's window and audio set-up, with one more
// item in its Options menu, "Show keyboard", for the editor's keyboard strip.
// Everything else (the settings file, the saved state, the window's place) is
// as the framework's own stand-alone app keeps it.
namespace gloomwick
{
namespace
{
    class StandaloneWindow final : public juce::StandaloneFilterWindow
    {
    public:
        using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    private:
        // With audioSettings at 1, the four framework items take 1 to 4 and showKeyboard takes 5,
        // which only this window handles.
        enum MenuItem
        {
            audioSettings = 1,
            saveState,
            loadState,
            resetState,
            showKeyboard
        };

        // Null when there is no processor, no active editor, or an active editor of another type.
        GloomwickAudioProcessorEditor* findEditor() const
        {
            auto* processor = getAudioProcessor();
            return processor != nullptr ? dynamic_cast<GloomwickAudioProcessorEditor*> (processor->getActiveEditor()) : nullptr;
        }

        // The framework's items keep their numbers, which its handler knows.
        void buttonClicked (juce::Button*) override
        {
            auto* editor = findEditor();
            // The keyboard item is enabled, and can be ticked, only when the editor exists and was
            // built with a strip.
            const auto hasStrip = editor != nullptr && editor->getKeyboardStrip() != nullptr;

            juce::PopupMenu menu;
            menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
            menu.addItem (showKeyboard, "Show keyboard", hasStrip, hasStrip && editor->isKeyboardShown());
            menu.addSeparator();
            menu.addItem (saveState, TRANS ("Save current state..."));
            menu.addItem (loadState, TRANS ("Load a saved state..."));
            menu.addSeparator();
            menu.addItem (resetState, TRANS ("Reset to default state"));

            // The menu is asynchronous: the SafePointer drops the choice if the window was deleted
            // meanwhile, and a result of 0 means the menu closed with nothing chosen.
            menu.showMenuAsync (juce::PopupMenu::Options(),
                                [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
                                {
                                    if (safeThis != nullptr && result != 0)
                                        safeThis->handleItem (result);
                                });
        }

        void handleItem (int result)
        {
            // Every item but the keyboard toggle goes to the framework's own handler.
            if (result != showKeyboard)
            {
                handleMenuResult (result);
                return;
            }

            // The editor is looked up again, as it may have closed while the menu was open.
            if (auto* editor = findEditor())
                editor->setKeyboardShown (! editor->isKeyboardShown());
        }
    };

    //==============================================================================
    class StandaloneApp final : public juce::JUCEApplication
    {
    public:
        // Settings are stored under the plug-in's name with a .settings suffix, under ~/.config on
        // Linux and BSD.
        StandaloneApp()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
            options.folderName = "~/.config";
#endif
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        // A second launch is ignored, as several instances may run side by side.
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            {
                // No window without a display, but the audio and MIDI still run.
                pluginHolder = createPluginHolder();
                return;
            }

            // The window takes ownership of its own holder, so pluginHolder stays null in this
            // case.
            mainWindow = std::make_unique<StandaloneWindow> (getApplicationName(),
                                                             juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                             createPluginHolder());
            mainWindow->setVisible (true);
        }

        void shutdown() override
        {
            // The holder and the window go first, and the settings they read are written last.
            pluginHolder = nullptr;
            mainWindow = nullptr;
            appProperties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            // Only one of the two holders exists, depending on which branch initialise() took.
            if (pluginHolder != nullptr)
                pluginHolder->savePluginState();

            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            // A dialog still open closes first; then the app asks again.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                // The retry goes through the application instance, which may no longer exist after
                // 100 ms.
                juce::Timer::callAfterDelay (100, []
                                             {
                                                 if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                     app->systemRequestedQuit(); });
            }
            else
            {
                quit();
            }
        }

    private:
        std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
        {
            // False keeps the user settings owned by appProperties rather than by the holder.
            return std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        }

        // Declared first, so it is destroyed after the window and the holder that point into it.
        juce::ApplicationProperties appProperties;
        std::unique_ptr<StandaloneWindow> mainWindow;
        std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    };
} // namespace
} // namespace gloomwick

JUCE_CREATE_APPLICATION_DEFINE (gloomwick::StandaloneApp)

#endif
