#include "PluginProcessor.h"

#include "BlockSettings.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "StatePersistence.h"
#include "dsp/GloomwickSound.h"
#include "dsp/GrooveVoice.h"
#include "dsp/SynthesiserSetup.h"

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
    // the first block on, and only smoothed settings matter here.
    fillRenderSettingsFromParameters (nullptr);
    effects.prepare (sampleRate, hostBlockSize + hostBlockSize / 2, numChannels, renderSettings, gloomwick::readParameter (cached.outputGain));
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

void GloomwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();

    // A preset change asked for clean tails: honour it before anything touches the chain.
    effects.handlePendingReset();

    // The on-screen keyboard's notes join the MIDI input here, so that they go
    // wherever the input goes.
    onScreenNotes.addToBlock (midi);

    // Bound controllers move their parameters before the block reads them, and
    // even while bypassed, so that a switch bound to BYPASS can end the bypass.
    midiLearn.processControllers (midi);

    if (gloomwick::readParameter (cached.bypass) > 0.5f)
    {
        levelBeforeNoise.store (0.0f, std::memory_order_relaxed);
        noiseLevel.store (0.0f, std::memory_order_relaxed);
        levels.update (buffer);
        return;
    }

    fillRenderSettingsFromParameters (getPlayHead());

    {
        // Under the synthesiser's own lock: a preset change on another thread stops
        // notes (and so touches the voices' envelopes) under the same lock.
        const juce::ScopedLock voiceLock (synth.getLock());

        if (tuning.fetchForAudio())
            synth.setTuning (tuning.latestTable());

        // What the settings alone decide is derived once, by the first voice,
        // and handed along.
        const gloomwick::dsp::GrooveVoice* previous = nullptr;

        for (auto* voice : voices)
        {
            if (voice != nullptr)
            {
                voice->setRenderSettings (renderSettings, previous);
                previous = voice;
            }
        }
    }

    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    if (buffer.getNumSamples() > 0)
    {
        effects.process (buffer, renderSettings, gloomwick::readParameter (cached.outputGain));
        levelBeforeNoise.store (effects.getLevelBeforeNoise(), std::memory_order_relaxed);
        noiseLevel.store (effects.getNoiseLevel(), std::memory_order_relaxed);
    }

    levels.update (buffer);
    beatClock.advance (buffer.getNumSamples(), renderSettings.bpm, sampleRate);
}

void GloomwickAudioProcessor::fillRenderSettingsFromParameters (juce::AudioPlayHead* transport)
{
    const gloomwick::MacroValues macros { gloomwick::readParameter (cached.macros[0]),
                                          gloomwick::readParameter (cached.macros[1]),
                                          gloomwick::readParameter (cached.macros[2]),
                                          gloomwick::readParameter (cached.macros[3]),
                                          gloomwick::readParameter (cached.macros[4]),
                                          gloomwick::readParameter (cached.macros[5]) };
    const auto tempoSync = gloomwick::readParameter (cached.tempoSync) > 0.5f;

    gloomwick::fillRenderSettings (renderSettings, presetSelection.getCurrentPreset().patch, macros, sampleRate, transport, beatClock.getBeat(), tempoSync);
    renderSettings.freeBeat = beatClock.getAnchorBeat();
    renderSettings.freeBeatSamples = beatClock.getSamplesSinceAnchor();
}

void GloomwickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Notes are dropped while the host bypasses, the on-screen keyboard's too, but
    // a hand on a bound controller still counts.
    onScreenNotes.addToBlock (midi);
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
    // allNotesOff takes the synthesiser's own lock; the effects reset is carried
    // out by the audio thread at the start of its next block.
    synth.allNotesOff (0, false);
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
                                              tuning.createState() });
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
    }
}
