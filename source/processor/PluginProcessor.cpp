#include "PluginProcessor.h"

#include "BlockSettings.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "StatePersistence.h"
#include "dsp/GloomwickSound.h"
#include "dsp/GrooveVoice.h"
#include "dsp/SynthesiserSetup.h"

#include <limits>

//==============================================================================
GloomwickAudioProcessor::GloomwickAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)), parameters (*this, nullptr, "PARAMETERS", createParameterLayout()), presetSelection (parameters), midiLearn (parameters), cached (cacheParameters (parameters))
{
    // Nothing sounds yet, so there is nothing to silence: just take preset 0.
    presetSelection.applyPreset (0);
}

GloomwickAudioProcessor::~GloomwickAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout GloomwickAudioProcessor::createParameterLayout()
{
    return gloomwick::createParameterLayout();
}

GloomwickAudioProcessor::CachedParameters GloomwickAudioProcessor::cacheParameters (juce::AudioProcessorValueTreeState& tree)
{
    CachedParameters c;

    for (size_t i = 0; i < c.macros.size(); ++i)
        c.macros[i] = tree.getParameter (ParameterIds::macros[i]);

    c.outputGain = tree.getParameter (ParameterIds::outputGain);
    c.tempoSync = tree.getParameter (ParameterIds::tempoSync);
    c.bypass = tree.getParameter (ParameterIds::bypass);
    return c;
}

float GloomwickAudioProcessor::getParameterValue (const juce::String& parameterID) const
{
    return gloomwick::readParameter (parameters, parameterID);
}

//==============================================================================
const juce::String GloomwickAudioProcessor::getName() const { return "Gloomwick"; }
double GloomwickAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool GloomwickAudioProcessor::acceptsMidi() const { return true; }
bool GloomwickAudioProcessor::producesMidi() const { return false; }
bool GloomwickAudioProcessor::isMidiEffect() const { return false; }
bool GloomwickAudioProcessor::hasEditor() const { return true; }
void GloomwickAudioProcessor::releaseResources() {}

juce::AudioProcessorEditor* GloomwickAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

juce::AudioProcessorParameter* GloomwickAudioProcessor::getBypassParameter() const
{
    // The LV2 wrapper writes the bypass parameter from the host's enabled port
    // before every block, which would undo the switch set from the editor or by
    // a patch message; there the host's bypass stays the wrapper's own.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return cached.bypass;
}

bool GloomwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

//==============================================================================
void GloomwickAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = juce::jmax (newSampleRate, 1.0);
    const auto numChannels = juce::jmax (getTotalNumOutputChannels(), 1);

    gloomwick::dsp::setUpSynthesiser<gloomwick::dsp::GrooveVoice> (synth, sampleRate, numVoices, [this] (auto& voice, int index)
                                                                   { voices[static_cast<size_t> (index)] = &voice; });

    // The framework effects are sized for half as much again as the host's block;
    // the chain itself splits anything longer.
    const auto hostBlockSize = juce::jmax (samplesPerBlock, 1);
    // The host's transport is only valid during a block; the echo follows it from
    // the first block on, and only smoothed settings matter here. The controls
    // start at rest where the parameters stand, on a sample clock that starts here.
    const auto controls = readControls();
    glides.prepare (sampleRate, controls);
    blockTransport = gloomwick::readHostTransport (nullptr);
    fillRenderSettings (renderSettings, controls, presetSelection.getCurrentPreset().patch);
    effects.prepare (sampleRate, hostBlockSize + hostBlockSize / 2, numChannels, renderSettings, controls.volumeDb);

    // The voices are new: a preset change asked for before has nothing left to stop.
    notesOffPending.store (false, std::memory_order_relaxed);
    levels.prepare (sampleRate);
}

void GloomwickAudioProcessor::setRandomSeed (juce::int64 seed)
{
    juce::Random seeds (seed);

    for (auto* voice : voices)
        if (voice != nullptr)
            voice->setRandomSeed (seeds.nextInt64());

    effects.setNoiseSeedForTesting (seeds.nextInt64());
}

//==============================================================================
/** Hands the voices each change of the controls at its sample while the
    synthesiser renders the block.
*/
class GloomwickAudioProcessor::VoiceChanges final : public gloomwick::dsp::GloomwickSynthesiser::SettingsChanges
{
public:
    VoiceChanges (GloomwickAudioProcessor& p, const gloomwick::ControlGlides::Pass& blockStart, const gloomwick::dsp::RenderSettings& blockSettings)
        : processor (p), pass (blockStart), settings (blockSettings)
    {
        pending = pass.advanceToNextChange();
    }

    int nextChange() const noexcept override
    {
        return pending ? pass.position() : std::numeric_limits<int>::max();
    }

    void makeChange() noexcept override
    {
        if (! pending)
            return;

        // Within a block only the controls move: the patch, the rate and the
        // tempo are those the block started with.
        processor.fillControlSettings (settings, pass.values());
        processor.handSettingsToVoices (settings, gloomwick::dsp::VoiceLanes::SettingsChange::macrosAndBeat);
        pending = pass.advanceToNextChange();
    }

private:
    GloomwickAudioProcessor& processor;
    gloomwick::ControlGlides::Pass pass;
    gloomwick::dsp::RenderSettings settings;
    bool pending = false;
};

void GloomwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();
    const auto numSamples = buffer.getNumSamples();

    // A program change from the MIDI input selects its preset for the whole
    // block, as the editor's choice would before it.
    followProgramChanges (midi);

    // The preset is read before the requests are looked at: a preset change asks
    // for silence before it makes its preset current, so a block that sees the
    // new preset also sees the old notes stop.
    const auto& patch = presetSelection.getCurrentPreset().patch;

    // A preset change asked for clean tails: honour it before anything touches the chain.
    handlePresetChangeRequests();

    // The on-screen keyboard's notes join the MIDI input here, so that they go
    // wherever the input goes.
    onScreenNotes.addToBlock (midi);

    // What the host or the editor changed since the last block changes at its
    // first sample; bound controllers change at their own samples. They move
    // their parameters even while bypassed, so that a switch bound to BYPASS
    // can end the bypass.
    glides.beginBlock (readControls(), numSamples);
    synth.setMpeMode (expression.getMpeMode());
    midiLearn.setSlideChannels (synth.getMemberChannels());
    midiLearn.processControllers (midi, controllerChanges);
    glides.noteParameters (readControls());

    if (gloomwick::readParameter (cached.bypass) > 0.5f)
    {
        glides.skipBlock (numSamples);
        levelBeforeNoise.store (0.0f, std::memory_order_relaxed);
        noiseLevel.store (0.0f, std::memory_order_relaxed);
        levels.update (buffer);
        return;
    }

    blockTransport = gloomwick::readHostTransport (getPlayHead());
    const auto pass = glides.startPass (numSamples);
    fillRenderSettings (renderSettings, pass.values(), patch);

    if (tuning.fetchForAudio())
        synth.setTuning (tuning.latestTable());

    synth.setExpressionTargets (expression.getTargets());
    synth.setSampleClock (glides.getSampleClock());
    handSettingsToVoices (renderSettings);

    auto atFirstChange = pass;
    const auto controlsMove = atFirstChange.advanceToNextChange();

    if (controlsMove)
    {
        VoiceChanges changes (*this, pass, renderSettings);
        synth.renderNextBlock (buffer, midi, 0, numSamples, &changes);
    }
    else
    {
        synth.renderNextBlock (buffer, midi, 0, numSamples);
    }

    const auto chainExpression = synth.getNumChainSteps() > 0 || synth.getChainOffsetsBeforeBlock() != gloomwick::dsp::MacroOffsets {};

    if (numSamples > 0 && (controlsMove || chainExpression))
    {
        runChainInStretches (buffer, pass);
    }
    else
    {
        // Nothing moves in this block: one piece, as it always was.
        if (numSamples > 0)
            effects.process (buffer, renderSettings, pass.values().volumeDb);

        glides.endBlock (atFirstChange);
    }

    if (numSamples > 0)
    {
        levelBeforeNoise.store (effects.getLevelBeforeNoise(), std::memory_order_relaxed);
        noiseLevel.store (effects.getNoiseLevel(), std::memory_order_relaxed);
    }

    levels.update (buffer);
    beatClock.advance (numSamples, renderSettings.bpm, sampleRate);
}

void GloomwickAudioProcessor::runChainInStretches (juce::AudioBuffer<float>& buffer, const gloomwick::ControlGlides::Pass& start)
{
    // The chain takes the controls' changes and the notes' expression at the
    // samples the voices took them.
    const auto numSamples = buffer.getNumSamples();
    const auto numSteps = synth.getNumChainSteps();
    auto offsets = synth.getChainOffsetsBeforeBlock();
    int step = 0;

    const auto takeStepsUpTo = [&] (int position)
    {
        for (; step < numSteps && synth.getChainStep (step).position <= position; ++step)
            offsets = synth.getChainStep (step).offsets;
    };

    auto stretch = start;
    auto next = start;
    auto more = next.advanceToNextChange();
    auto settings = renderSettings;
    int position = 0;
    takeStepsUpTo (position);
    gloomwick::dsp::raiseMacros (settings, offsets);

    for (;;)
    {
        const auto changeAt = more ? next.position() : numSamples;
        const auto stepAt = step < numSteps ? synth.getChainStep (step).position : numSamples;
        const auto end = std::min (changeAt, stepAt);

        effects.processStretch (buffer, position, end - position, settings, stretch.values().volumeDb);
        position = end;

        if (position >= numSamples)
        {
            glides.endBlock (next);
            return;
        }

        if (changeAt == position)
        {
            stretch = next;
            more = next.advanceToNextChange();
        }

        takeStepsUpTo (position);
        fillControlSettings (settings, stretch.values());
        gloomwick::dsp::raiseMacros (settings, offsets);
    }
}

void GloomwickAudioProcessor::followProgramChanges (const juce::MidiBuffer& midi) noexcept
{
    int program = -1;

    for (const auto metadata : midi)
        if (metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xc0)
            program = metadata.data[1];

    // Bank select is not looked at: the factory presets are one bank.
    if (! juce::isPositiveAndBelow (program, static_cast<int> (getFactoryPresets().size())))
        return;

    silenceForPresetChange();
    presetSelection.applyPreset (program, cached.macros);
}

gloomwick::ControlValues GloomwickAudioProcessor::readControls() const noexcept
{
    gloomwick::ControlValues controls;

    for (size_t i = 0; i < controls.macros.size(); ++i)
        controls.macros[i] = gloomwick::readParameter (cached.macros[i]);

    controls.volumeDb = gloomwick::readParameter (cached.outputGain);
    controls.tempoSync = gloomwick::readParameter (cached.tempoSync) > 0.5f;
    return controls;
}

void GloomwickAudioProcessor::fillRenderSettings (gloomwick::dsp::RenderSettings& settings, const gloomwick::ControlValues& controls, const gloomwick::dsp::Patch& patch) const
{
    const auto& m = controls.macros;
    const gloomwick::MacroValues macros { m[0], m[1], m[2], m[3], m[4], m[5] };

    gloomwick::fillRenderSettings (settings, patch, macros, sampleRate, blockTransport, beatClock.getBeat(), controls.tempoSync);
    settings.freeBeat = beatClock.getAnchorBeat();
    settings.freeBeatSamples = beatClock.getSamplesSinceAnchor();
}

void GloomwickAudioProcessor::fillControlSettings (gloomwick::dsp::RenderSettings& settings, const gloomwick::ControlValues& controls) const
{
    const auto& m = controls.macros;
    const gloomwick::MacroValues macros { m[0], m[1], m[2], m[3], m[4], m[5] };
    gloomwick::fillControlSettings (settings, macros, blockTransport, beatClock.getBeat(), controls.tempoSync);
}

void GloomwickAudioProcessor::handSettingsToVoices (const gloomwick::dsp::RenderSettings& settings, gloomwick::dsp::VoiceLanes::SettingsChange change)
{
    // What the settings alone decide is derived once, by the first voice,
    // and handed along.
    synth.setRenderSettings (settings, change);
}

void GloomwickAudioProcessor::handlePresetChangeRequests()
{
    if (notesOffPending.exchange (false, std::memory_order_acq_rel))
        synth.allNotesOff (0, false);

    effects.handlePendingReset();
}

void GloomwickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Notes are dropped while the host bypasses, the on-screen keyboard's too, but
    // a hand on a bound controller still counts, and a preset change still silences.
    followProgramChanges (midi);
    handlePresetChangeRequests();
    onScreenNotes.addToBlock (midi);
    midiLearn.setSlideChannels (synth.getMemberChannels());
    midiLearn.processControllers (midi);

    if (! buffer.hasBeenCleared())
        buffer.clear();

    levelBeforeNoise.store (0.0f, std::memory_order_relaxed);
    noiseLevel.store (0.0f, std::memory_order_relaxed);
    levels.update (buffer);
}

//==============================================================================
void GloomwickAudioProcessor::silenceForPresetChange()
{
    // Both are carried out by the audio thread at the start of its next block,
    // so that no thread ever waits for the audio thread or it for another.
    notesOffPending.store (true, std::memory_order_release);
    effects.requestReset();
}

void GloomwickAudioProcessor::selectPreset (int index)
{
    silenceForPresetChange();
    presetSelection.applyPreset (index);
}

void GloomwickAudioProcessor::nextPreset()
{
    silenceForPresetChange();
    const auto n = static_cast<int> (getFactoryPresets().size());
    presetSelection.applyPreset ((presetSelection.getCurrentIndex() + 1) % n);
}

void GloomwickAudioProcessor::previousPreset()
{
    silenceForPresetChange();
    const auto n = static_cast<int> (getFactoryPresets().size());
    const auto current = presetSelection.getCurrentIndex();
    presetSelection.applyPreset (current == 0 ? n - 1 : current - 1);
}

int GloomwickAudioProcessor::getNumPrograms()
{
    return static_cast<int> (getFactoryPresets().size());
}

int GloomwickAudioProcessor::getCurrentProgram()
{
    return presetSelection.getCurrentIndex();
}

void GloomwickAudioProcessor::setCurrentProgram (int index)
{
    selectPreset (index);
}

const juce::String GloomwickAudioProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();
    return juce::isPositiveAndBelow (index, static_cast<int> (presets.size())) ? presets[(size_t) index].name
                                                                               : juce::String();
}

void GloomwickAudioProcessor::changeProgramName (int, const juce::String&)
{
    // Factory names cannot be changed.
}

void GloomwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData = gloomwick::createStateBlock (presetSelection.getCurrentIndex(),
                                            parameters,
                                            { midiLearn.createState(),
                                              userPreset.createState (presetSelection.getChangeCount()),
                                              tuning.createState(),
                                              expression.createState() });
}

void GloomwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A whole saved state brings its MIDI bindings, or none when it has none; a
    // bare parameter tree, like an unreadable block, leaves them as they are.
    const auto restored = gloomwick::restoreStateBlock (data, sizeInBytes, presetSelection, parameters);

    if (restored.isValid())
    {
        midiLearn.restoreState (restored.getChildWithName (gloomwick::MidiLearn::stateType));
        userPreset.restoreState (restored.getChildWithName (gloomwick::UserPresetSlot::stateType), presetSelection.getChangeCount());
        tuning.restoreState (restored.getChildWithName (gloomwick::TuningState::stateType));
        expression.restoreState (restored.getChildWithName (gloomwick::ExpressionSettings::stateType));
    }
}
