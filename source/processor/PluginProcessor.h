#pragma once

#include "BlockSettings.h"
#include "ControlGlides.h"
#include "EditorConnection.h"
#include "ExpressionSettings.h"
#include "MidiLearn.h"
#include "OnScreenNotes.h"
#include "ParameterIds.h"
#include "PresetSelection.h"
#include "TuningState.h"
#include "UserPresetSlot.h"
#include "dsp/BeatClock.h"
#include "dsp/EffectsChain.h"
#include "dsp/GloomwickSynthesiser.h"
#include "dsp/OutputLevels.h"
#include "dsp/Patch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace gloomwick::dsp
{
class GrooveVoice;
}

//==============================================================================
/** Gloomwick's audio processor: owns the parameters, the current preset, the
    voices, the effects and the meter feed, and turns MIDI into a stereo block.
*/
class GloomwickAudioProcessor final : public juce::AudioProcessor,
                                      public gloomwick::EditorConnection
{
public:
    GloomwickAudioProcessor();
    ~GloomwickAudioProcessor() override;

    /** The eleven host parameters in their fixed order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    /** Makes the editor through the factory the plug-in formats set; without
        one (the render tool, the tests) there is no editor to make.
    */
    juce::AudioProcessorEditor* createEditor() override;

    /** Always true: every format of the plug-in sets an editor factory. */
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The "bypass" switch, so that hosts show one bypass that works from both
        sides (none in the LV2 wrapper, which would drive it from its enabled port).
    */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    //==============================================================================
    /** Stops every note at once, clears the effect tails and makes the (clamped)
        preset current with its macro positions. The notes stop and the tails
        clear at the start of the next block: the audio thread carries out the
        request, so no thread waits for another.
    */
    void selectPreset (int index) override;

    /** Selects the next preset, wrapping from the last to the first. */
    void nextPreset();

    /** Selects the previous preset, wrapping from the first to the last. */
    void previousPreset();

    /** Makes what follows repeatable: seeds every voice's random source and the
        lo-fi noise. For offline renders and tests; call it after prepareToPlay
        and never while the audio thread runs.
    */
    void setRandomSeed (juce::int64 seed);

    //==============================================================================
    /** Makes the editor for this processor. The processor knows nothing of the
        user interface; the plug-in's entry point hands it this on creation.
    */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(GloomwickAudioProcessor&)>;

    /** Sets how createEditor() makes the editor (message thread, before the host asks for one). */
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    //==============================================================================
    /** A parameter's value in its own units; 0 for an ID that is not in the tree. */
    float getParameterValue (const juce::String& parameterID) const override;

    //==============================================================================
    // What the editor reaches (gloomwick::EditorConnection).
    juce::AudioProcessorValueTreeState& getParameterState() noexcept override { return parameters; }
    PresetSelection& getPresetSelection() noexcept override { return presetSelection; }
    const PresetSelection& getPresetSelection() const noexcept override { return presetSelection; }
    gloomwick::UserPresetSlot& getUserPresetSlot() noexcept override { return userPreset; }
    const gloomwick::UserPresetSlot& getUserPresetSlot() const noexcept override { return userPreset; }
    gloomwick::TuningState& getTuning() noexcept override { return tuning; }
    gloomwick::MidiLearn& getMidiLearn() noexcept override { return midiLearn; }
    gloomwick::OnScreenNotes& getOnScreenNotes() noexcept override { return onScreenNotes; }
    gloomwick::ExpressionSettings& getExpressionSettings() noexcept override { return expression; }
    bool isMpeActive() const noexcept override { return synth.isMpeActive(); }
    float getOutputLevelDb (int channel) const noexcept override { return levels.getLevel (channel); }
    bool isRetunedByMidi() const noexcept override { return synth.isRetunedByMidi(); }

    /** The sample rate of the last preparation (at least 1). */
    double getSampleRateInUse() const noexcept { return sampleRate; }

    /** The free-running beat position (audio thread; for tests between blocks). */
    double getBeatClock() const noexcept { return beatClock.getBeat(); }

    /** How loud the last block was before the lo-fi stage added its noise floor:
        the peak of the voices with their chorus, echo and reverb, as a gain.
        It reaches 0 once all of them have died away, while the output keeps the
        floor; a bypassed block gives 0. Any thread; no lock.
    */
    float getLevelBeforeNoise() const noexcept { return levelBeforeNoise.load (std::memory_order_relaxed); }

    /** The peak of the noise floor the lo-fi stage laid over the last block, in
        the same terms as getLevelBeforeNoise(): a sound well below it is lost
        in the floor. A bypassed block gives 0. Any thread; no lock.
    */
    float getNoiseLevel() const noexcept { return noiseLevel.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Number of voices created by every preparation. */
    static constexpr int numVoices = 16;

    juce::AudioProcessorValueTreeState parameters;
    PresetSelection presetSelection;

    /** Hardware controllers bound to the macros, the volume and the switches. */
    gloomwick::MidiLearn midiLearn;

    /** The user preset playing, if any (see gloomwick::UserPresets). */
    gloomwick::UserPresetSlot userPreset;

    /** Notes from the stand-alone app's on-screen keyboard; each block starts with them. */
    gloomwick::OnScreenNotes onScreenNotes;

    /** The Scala tuning the keyboard plays in (12-tone equal temperament by default). */
    gloomwick::TuningState tuning;

    /** Whether MPE plays and where pressure and slide go. */
    gloomwick::ExpressionSettings expression;

    gloomwick::dsp::GloomwickSynthesiser synth;

private:
    //==============================================================================
    /** The synthesiser's voices, typed; they belong to the synthesiser. */
    std::array<gloomwick::dsp::GrooveVoice*, numVoices> voices {};

    struct CachedParameters
    {
        std::array<juce::RangedAudioParameter*, ParameterIds::numMacros> macros {};
        juce::RangedAudioParameter* outputGain = nullptr;
        juce::RangedAudioParameter* tempoSync = nullptr;
        juce::RangedAudioParameter* bypass = nullptr;
    };

    static CachedParameters cacheParameters (juce::AudioProcessorValueTreeState&);

    /** The controls as their parameters stand now. */
    gloomwick::ControlValues readControls() const noexcept;

    /** Fills settings from the controls, the patch, the block's host transport and the beat clock. */
    void fillRenderSettings (gloomwick::dsp::RenderSettings& settings, const gloomwick::ControlValues& controls, const gloomwick::dsp::Patch& patch) const;

    /** Fills in only what the controls decide, in settings filled before in this block. */
    void fillControlSettings (gloomwick::dsp::RenderSettings& settings, const gloomwick::ControlValues& controls) const;

    /** Hands the settings to every voice, in index order. */
    void handSettingsToVoices (const gloomwick::dsp::RenderSettings& settings,
                               gloomwick::dsp::VoiceLanes::SettingsChange change = gloomwick::dsp::VoiceLanes::SettingsChange::any);

    /** Runs the chain over a block whose controls or whose notes' expression
        change after the first sample: each stretch with its own settings.
    */
    void runChainInStretches (juce::AudioBuffer<float>& buffer, const gloomwick::ControlGlides::Pass& start);

    /** Selects the preset of the block's last MIDI program change (0 to 33), if any. */
    void followProgramChanges (const juce::MidiBuffer& midi) noexcept;

    /** Carries out what a preset change asked for: the notes stop, the tails clear. */
    void handlePresetChangeRequests();

    void silenceForPresetChange();

    class VoiceChanges;

    /** Turns the bound controllers' messages into changes at their samples. */
    struct ControllerChanges final : gloomwick::MidiLearn::Listener
    {
        explicit ControllerChanges (gloomwick::ControlGlides& g)
            : glides (g) {}

        void controllerMoved (int target, int samplePosition, float value) noexcept override
        {
            glides.addChange (target, samplePosition, value);
        }

        gloomwick::ControlGlides& glides;
    };

    gloomwick::dsp::RenderSettings renderSettings;
    gloomwick::dsp::EffectsChain effects;

public:
    gloomwick::dsp::OutputLevels levels;

private:
    double sampleRate = 44100.0;
    gloomwick::dsp::BeatClock beatClock;
    CachedParameters cached;
    gloomwick::ControlGlides glides;
    ControllerChanges controllerChanges { glides };
    gloomwick::HostTransport blockTransport;
    std::atomic<bool> notesOffPending { false };
    std::atomic<float> levelBeforeNoise { 0.0f };
    std::atomic<float> noiseLevel { 0.0f };
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GloomwickAudioProcessor)
};
