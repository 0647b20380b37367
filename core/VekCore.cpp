#include "core/VekCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/SysexHandler.h"
#include "core/VekDirectMidiOutput.h"
#include "core/VekFiles.h"
#include "core/VekHostParameterEcho.h"
#include "core/VekMidiBlock.h"
#include "core/VekMidiProcessorBase.h"
#include "core/VekMpeProcessor.h"
#include "core/VekProperties.h"
#include "engine/SynthEngine.h"
#include "engine/common/BufferRates.h"
#include "editor/VekComponent.h"
#include "engine/voice/VoiceManager.h"

namespace
{
// A controller or pressure byte as a level 0..1.
constexpr float levelPerStep = 1.0f / 127.0f;
// A 14-bit pitch-bend value as 0..1 (1/16383).
constexpr float pitchWheelPerStep = 6.103888e-05f;

constexpr int controllerModWheel = 1;
constexpr int controllerHold = 64;
constexpr int controllerAllNotesOff = 123;

constexpr double tempoWithoutHostTempo = 120.0;

// CLAP 1.2: core event space, note-expression event type and its layout.
constexpr uint16_t clapCoreEventSpace = 0;
constexpr uint16_t clapEventNoteExpression = 4;
constexpr size_t clapHeaderSpaceOffset = 8;
constexpr size_t clapHeaderTypeOffset = 10;
constexpr size_t clapExpressionIdOffset = 16;
constexpr size_t clapExpressionKeyOffset = 28;
constexpr size_t clapExpressionValueOffset = 32;
constexpr int32_t clapExpressionTuning = 2;
constexpr int32_t clapExpressionBrightness = 5;
constexpr int32_t clapExpressionPressure = 6;

template <typename T>
T readAt (const clap_event_header* event, size_t offset)
{
    T value;
    std::memcpy (&value, reinterpret_cast<const char*> (event) + offset, sizeof (T));
    return value;
}
} // namespace

//==============================================================================
VekCore::VekCore()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Parameter set: host tree on this processor, non-host tree on its own dummy processor.
    params = std::make_unique<Params> (*this);

    blockMidi.ensureSize ((size_t) blockMidiBytes);
    VekMidiBlock::layoutIsKnown();

    // Settings store: opens the settings file, resolves the preset folder and writes the
    // factory bank into it when it is missing or has no sub-folder.
    properties = std::make_unique<VekProperties>();

    sampleRate = -1.0f;

    // MIDI parameter queue; its 20 ms drain timer starts here.
    midiProcessor = std::make_unique<VekMidiProcessorBase> (*params);

    // System-exclusive import and the outgoing queue.
    sysexHandler = new SysexHandler (params.get(), midiProcessor.get(), this, properties.get());

    // MPE processor: legacy mode (MPE off), no note target or switch callback yet.
    mpeProcessor = new VekMpeProcessor();

    // Engine: built at 44100 Hz, listening to every parameter of both trees and holding every
    // current value.
    synthEngine = std::make_unique<SynthEngine> (*params, *this, sysexHandler);
    synthEngine->initialize (*midiProcessor);

    // Wiring: the engine's settings block gets the MPE records, program changes select presets
    // through the engine, the MPE processor gets the switch callback, and notes go to the engine.
    if (auto* settings = synthEngine->getParamHelper())
        settings->mpeProcessor = mpeProcessor;
    midiProcessor->programSelector = synthEngine.get();
    mpeProcessor->switchCallback = [this] (bool on) { setMpeEnabledFromSwitch (on); };
    mpeProcessor->noteTarget = synthEngine.get();
    noteSink = synthEngine.get();

    pitchWheelParameter = params->getParameter (vek::paramPitchWheel);
    modulationWheelParameter = params->getParameter (vek::paramModulationWheel);
    holdParameter = params->getParameter (vek::paramHold);

    params->addListener (vek::paramMpeEnabled, mpeProcessor);
    params->addListener (vek::paramBenderRange, mpeProcessor);

    // MIDI output device named in the settings (the empty text when there is none).
    if (auto* output = midiOutput())
        output->selectDevice (properties->getProperty (vek::midiDeviceNameProperty, {}));

    loadStartupPreset();

    // JUCE's VST3 wrapper passes changes made off the message thread only in the block's
    // output parameter changes, which many hosts do not take into what they show.
    if (wrapperType == wrapperType_VST3)
        hostParameterEcho = std::make_unique<VekHostParameterEcho> (*this);

    hostBpm = -1.0f;
}

VekCore::~VekCore()
{
    hostParameterEcho.reset();

    // The MIDI output device's name survives a restart; "Plug-in Out" when none was chosen.
    const juce::String deviceName = midiOutput() != nullptr ? midiOutput()->getSelectedName() : juce::String();
    properties->setProperty (vek::midiDeviceNameProperty, deviceName.isEmpty() ? juce::String ("Plug-in Out") : deviceName);

    // Release order: settings store, MIDI queue, engine, MPE processor, system-exclusive
    // handler, keyboard state, parameter set. The MIDI services not yet built are null; the
    // keyboard state and the parameter set follow as members (declared in that order).
    properties.reset();
    midiProcessor.reset();
    noteSink = nullptr;
    synthEngine.reset();
    params->removeListeners (mpeProcessor);
    delete mpeProcessor;
    mpeProcessor = nullptr;
    delete sysexHandler;
    sysexHandler = nullptr;
}

VekDirectMidiOutput* VekCore::midiOutput() noexcept
{
    if (synthEngine == nullptr || synthEngine->getParamHelper() == nullptr)
        return nullptr;
    return synthEngine->getParamHelper()->midiOutput.get();
}

void VekCore::loadStartupPreset()
{
    const juce::String dirPath = getDefaultPresetDirectory();
    if (dirPath.isEmpty() || ! juce::File::isAbsolutePath (dirPath))
        return;

    // The first "default" preset of the folder tree, each folder's files before its sub-folders.
    // The walk never follows a link back up the tree and stops at a fixed depth, so a looping
    // preset folder cannot stall the plug-in's construction.
    juce::File found;
    VekFiles::walkFiles (juce::File (dirPath), juce::String ("default.") + vek::presetFileNameExtension, true,
                         [&found] (const juce::File& file) {
                             found = file;
                             return false;
                         });
    if (found == juce::File())
        return;

    juce::String text;
    if (VekFiles::readText (found, text, vek::maxPresetDocumentBytes).wasOk())
        loadPresetByString (text, found.getFullPathName(), found.getFileNameWithoutExtension());
}

//==============================================================================
const juce::String VekCore::getName() const { return "VEK-Vorn"; }

void VekCore::prepareToPlay (double newRate, int)
{
    // Hosts prepare off the audio thread while it does not render: the engine's buffers are
    // sized and every stage is tuned to the rate here, so the next block finds the rate in
    // place and allocates nothing. A rate no block plays at is left to the block's check.
    const float rate = (float) newRate;
    if (vek::isPlayingRate (rate))
    {
        synthEngine->prepareToPlay (rate);
        mpeProcessor->setSampleRate (rate);
        sampleRate = rate;
    }
    synthEngine->getParamHelper()->PitchWheel = 0.0f;
}

void VekCore::releaseResources()
{
    // The same reset as all-notes-off: every voice now, and the arpeggiator's keys.
    synthEngine->allNotesOff();
}

double VekCore::getTailLengthSeconds() const { return 0.0; }
bool VekCore::acceptsMidi() const { return true; }
bool VekCore::producesMidi() const { return true; }
bool VekCore::supportsMPE() const { return true; }
bool VekCore::hasEditor() const { return true; }

juce::AudioProcessorEditor* VekCore::createEditor()
{
    return new VekComponent (*this);
}

int VekCore::getNumPrograms() { return 1; }
int VekCore::getCurrentProgram() { return 0; }
void VekCore::setCurrentProgram (int) {}
const juce::String VekCore::getProgramName (int) { return "default"; }

void VekCore::changeProgramName (int, const juce::String& newName)
{
    setProgramNameInternal (newName);
}

bool VekCore::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return ! layouts.outputBuses.isEmpty() && layouts.getMainOutputChannels() == 2;
}

const juce::String VekCore::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VekCore::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VekCore::isInputChannelStereoPair (int) const { return true; }
bool VekCore::isOutputChannelStereoPair (int) const { return true; }
bool VekCore::silenceInProducesSilenceOut() const { return false; }

//==============================================================================
// The name and path are handed between threads by the parameter set's shared texts: a
// system-exclusive import rewrites them on the audio thread while the editor polls them.
juce::String VekCore::getProgramFullPath() { return params->programPath.get(); }
juce::String VekCore::getProgramNameInternal() { return params->programName.get(); }
void VekCore::setProgramFullPath (juce::String path) { params->programPath.set (path); }
void VekCore::setProgramNameInternal (juce::String name) { params->programName.set (name); }

juce::String VekCore::getDefaultPresetDirectory()
{
    return properties->getDefaultPresetDirectory();
}

VekPropertiesBase* VekCore::getProperties() noexcept
{
    return properties.get();
}

void VekCore::undo() { params->undoManager.undo(); }
void VekCore::redo() { params->undoManager.redo(); }

//==============================================================================
bool VekCore::supportsDirectEvent (uint16_t spaceId, uint16_t type)
{
    return spaceId == clapCoreEventSpace && type == clapEventNoteExpression;
}

VekCore::MpeExpression VekCore::decodeNoteExpression (const clap_event_header* event)
{
    MpeExpression result;
    if (event == nullptr
        || readAt<uint16_t> (event, clapHeaderSpaceOffset) != clapCoreEventSpace
        || readAt<uint16_t> (event, clapHeaderTypeOffset) != clapEventNoteExpression)
        return result;

    const auto key = readAt<int16_t> (event, clapExpressionKeyOffset);
    if (key < 0 || key > 127) // -1 is CLAP's wildcard: no single note to address
        return result;

    const auto value = (float) readAt<double> (event, clapExpressionValueOffset);
    switch (readAt<int32_t> (event, clapExpressionIdOffset))
    {
        case clapExpressionTuning:     result.target = MpeExpression::Target::notePitchbend; result.value = value; break;
        case clapExpressionBrightness: result.target = MpeExpression::Target::timbre;        result.value = value - 0.5f; break;
        case clapExpressionPressure:   result.target = MpeExpression::Target::pressure;      result.value = value; break;
        default: return result; // volume, pan, vibrato, expression: not used by this instrument
    }
    result.key = key;
    return result;
}

void VekCore::handleDirectEvent (const clap_event_header* event, int)
{
    const auto expression = decodeNoteExpression (event);
    if (expression.target == MpeExpression::Target::none)
        return;

    // The MPE processor acts on these only while MPE is on.
    auto& start = noteStartExpressions[(size_t) expression.key];
    anyNoteStartExpression = true;
    switch (expression.target)
    {
        case MpeExpression::Target::notePitchbend:
            mpeProcessor->setMpeNotePitchbend (expression.key, expression.value);
            start.hasBend = true;
            start.bend = expression.value;
            break;
        case MpeExpression::Target::timbre:
            mpeProcessor->setMpeTimbre (expression.key, expression.value);
            start.hasTimbre = true;
            start.timbre = expression.value;
            break;
        case MpeExpression::Target::pressure:
            mpeProcessor->setMpePressure (expression.key, expression.value);
            start.hasPressure = true;
            start.pressure = expression.value;
            break;
        case MpeExpression::Target::none:
            break;
    }
}

void VekCore::setMpeEnabledFromSwitch (bool on)
{
    if (auto* parameter = params->getParameter (vek::paramMpeEnabled))
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

//==============================================================================
bool VekCore::isMpeOn() const noexcept
{
    // MPE is on while the MPE processor's instrument has left legacy mode.
    return mpeProcessor != nullptr && mpeProcessor->isMpeOn();
}

float VekCore::controllerToParameterValue (const juce::String& parameterId, int controllerValue)
{
    if (controllerValue == 64
        && (parameterId == vek::paramSpecialPulseFineTune || parameterId == vek::paramSpecialPulseDcoEnv
            || parameterId == vek::paramSpecialPulseDcoLfo || parameterId == vek::paramFineTune
            || parameterId == vek::paramEqBellGain))
        return 0.5f;

    return (float) controllerValue * levelPerStep;
}

void VekCore::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flush and read denormals as zero while the block is processed; the host's floating-point
    // control state is restored on every way out, so its own code runs as it expects.
    const juce::ScopedNoDenormals noDenormals;
    const VekMidiProcessorBase::RenderScope rendering;

    const int numSamples = buffer.getNumSamples();
    // Only the channels the buffer has: a host may hand over fewer than the bus declares.
    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    // The block's MIDI is read from a copy: events longer than JUCE's buffer steps over are
    // left out of it and of what the host gets back, so no walk of a buffer meets one.
    copyHostMidi (midi);

    const float hostRate = (float) getSampleRate();
    if (std::isnan (hostRate) || hostRate != sampleRate)
    {
        // A missing rate, or one outside the rates the plug-in plays at, gives a silent block
        // with the MIDI left as it came; the test is made again on the next block.
        if (! vek::isPlayingRate (hostRate))
            return;
        updateSampleRate (hostRate);
    }

    // The host's notes go to the on-screen keyboard's display; keys pressed on screen, with
    // their pitch bend, pressure and timbre after them, join the block at its last sample.
    keyboardBridge.showHostNotes (blockMidi);
    if (numSamples > 0)
        onScreenMidi.addTo (blockMidi, numSamples - 1, blockMidiBytes);

    updateHostTempo();

    midiProcessor->startBlock (blockMidi);

    // An MPE switch asked for on another thread is carried out here, before any event of the
    // block reaches the instrument or the engine.
    mpeProcessor->applyPendingChanges();

    // No event of the block is lost: events at or past its end take its last sample, and a
    // block with no samples or no stereo output to render into still handles its events.
    auto* mainOutput = getBus (false, 0);
    if (mainOutput != nullptr && mainOutput->getNumberOfChannels() == 2 && buffer.getNumChannels() >= 2 && numSamples > 0)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        auto& engine = *synthEngine;
        const int last = numSamples - 1;
        for (int i = 0; i < last; ++i)
        {
            processMidiPerSample (i);
            engine.process (left + i, right + i);
        }
        processMidiPerSample (std::numeric_limits<int>::max());
        engine.process (left + last, right + last);
        engine.finishBlock (left, right, numSamples);
    }
    else
    {
        processMidiPerSample (std::numeric_limits<int>::max());
    }

    if (anyNoteStartExpression)
    {
        noteStartExpressions.fill ({});
        anyNoteStartExpression = false;
    }

    // Outgoing system exclusive goes out at sample 0.
    sysexHandler->addOutgoingTo (blockMidi, 0, blockMidiBytes);

    // The host gets back what it sent, the on-screen keyboard's notes and the outgoing system
    // exclusive. Until those were added the host's buffer holds what the copy holds (events are
    // only ever inserted), so it is written again only when they were; it grows only when it has
    // less room than they need.
    if (blockMidi.data.size() != midi.data.size())
        VekMidiBlock::copy (blockMidi, midi);

    // A copy of everything for the MIDI output device, sent from the message thread.
    if (auto* output = midiOutput())
        output->queueBlock (midi, sysexMidiChannel.load());
}

void VekCore::copyHostMidi (juce::MidiBuffer& midi)
{
    blockMidi.clear();
    bool leftOut = false;
    // Through the iterator, which steps over every event correctly.
    for (const auto event : midi)
        if (! VekMidiBlock::append (blockMidi, event.data, event.numBytes, event.samplePosition, blockMidiBytes))
            leftOut = true;

    // The host's buffer loses what was left out at once, whichever way the block ends; it only
    // shrinks, so its storage suffices.
    if (leftOut)
        VekMidiBlock::copy (blockMidi, midi);
}

void VekCore::updateSampleRate (float newRate)
{
    sampleRate = newRate;
    synthEngine->setSampleRate (newRate);
    mpeProcessor->setSampleRate (newRate);
}

void VekCore::updateHostTempo()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    const auto hostTempo = position->getBpm();
    const double tempo = hostTempo.hasValue() ? *hostTempo : tempoWithoutHostTempo;

    auto& engine = *synthEngine;

    if (! position->getIsPlaying())
    {
        if (hostTempo.hasValue() && *hostTempo == (double) hostBpm)
            return;
        hostBpm = (float) tempo;
        // Delay, global LFO, the settings block and the arpeggiator clock, each when its own
        // tempo differs.
        engine.followHostTempo (hostBpm);
        return;
    }

    // While playing, tempo changes reach every receiver too (the delay and the settings block
    // included), so a tempo-synced delay follows a tempo ramp in the arrangement.
    const bool tempoChanged = (float) tempo != hostBpm;
    hostBpm = (float) tempo;
    if (tempoChanged)
        engine.followHostTempo (hostBpm);

    const auto quarters = position->getPpqPosition();
    const auto signature = position->getTimeSignature();
    const bool signatureValid = signature.hasValue() && signature->numerator > 0 && signature->denominator > 0;
    engine.followHostPosition (tempo, quarters.hasValue() ? *quarters : 0.0, signatureValid);
}

//==============================================================================
void VekCore::processMidiPerSample (int sampleIndex)
{
    auto& cursor = *midiProcessor;
    while (cursor.hasNextEvent && cursor.nextSamplePosition <= sampleIndex)
    {
        // The event is read where it lies in the block (which nothing changes while it is
        // dispatched): a channel message fits a message object's own storage, a system-exclusive
        // one is handed on as bytes, so nothing here allocates.
        const juce::uint8* data = cursor.nextData;
        const int size = cursor.nextSize;
        cursor.advance();
        if (data == nullptr || size <= 0)
            continue;
        if (data[0] == 0xF0)
            handleSysex (data, size);
        else if (size <= 3)
            handleMidiEvent (juce::MidiMessage (data, size, 0.0));
    }
}

void VekCore::notifyParameter (juce::RangedAudioParameter* parameter, float value, bool appliedByAudioThread)
{
    midiProcessor->notifyHostAboutParameterChange (parameter, value, ! isNonRealtime(), appliedByAudioThread);
}

void VekCore::handleSysex (const juce::uint8* data, int size)
{
    // Taken while "sysexEnabled" is on or sysexToPresetFiles is set: the chord memory is
    // cleared and the message imported.
    const bool toFiles = sysexToPresetFiles.load();
    auto* settings = synthEngine != nullptr ? synthEngine->getParamHelper() : nullptr;
    const bool sysexOn = settings != nullptr ? settings->SysexEnabled.get() : params->getValue (vek::paramSysexEnabled) >= 0.5f;
    if (sysexOn || toFiles)
    {
        if (settings != nullptr)
            settings->resetChord();
        static const juce::String noFolder;
        sysexHandler->receiveSysex (data, size, toFiles, noFolder);
    }
}

void VekCore::handleMidiEvent (const juce::MidiMessage& m)
{
    const bool mpeOn = isMpeOn();
    auto& engine = *synthEngine;

    // A: while MPE is on the MPE instrument sees every event first and starts and stops notes
    // itself through its callbacks. In legacy mode it would only keep a note list nobody
    // reads (switching modes releases every note).
    if (mpeOn)
        mpeProcessor->instrument.processNextMidiEvent (m);

    // A note that just started takes the CLAP expressions already given for its key in this
    // sub-block, which its start has reset.
    if (anyNoteStartExpression && mpeOn && m.isNoteOn())
    {
        const auto& start = noteStartExpressions[(size_t) m.getNoteNumber()];
        if (start.hasBend)
            mpeProcessor->setMpeNotePitchbend (m.getNoteNumber(), start.bend);
        if (start.hasTimbre)
            mpeProcessor->setMpeTimbre (m.getNoteNumber(), start.timbre);
        if (start.hasPressure)
            mpeProcessor->setMpePressure (m.getNoteNumber(), start.pressure);
    }

    // B: while MPE is on, a note-on makes the zone's master bend the pitch wheel.
    if (mpeOn && m.isNoteOn())
    {
        const float masterBend = mpeProcessor->masterPitchbend.load();
        engine.applyPitchWheel (masterBend);
        notifyParameter (pitchWheelParameter, masterBend, true);
    }

    if (m.isControllerOfType (controllerAllNotesOff))
    {
        engine.allNotesOff();
    }
    else if (m.isControllerOfType (controllerHold))
    {
        // The pedal acts at its sample; the host and the editor hear of it later.
        const bool down = m.getControllerValue() >= 64;
        engine.applyHoldNow (down);
        notifyParameter (holdParameter, down ? 1.0f : 0.0f, true);
    }
    else if (m.isNoteOn())
    {
        if (! mpeOn && noteSink != nullptr)
            noteSink->setNoteOn (m.getChannel(), m.getNoteNumber(), (float) m.getVelocity() * levelPerStep);
    }
    else if (m.isNoteOff (true))
    {
        if (! mpeOn && noteSink != nullptr)
            noteSink->setNoteOff (m.getNoteNumber());
    }
    else if (m.isAftertouch())
    {
        if (! mpeOn)
            engine.setAftertouchValue (m.getNoteNumber(), 0, (float) m.getAfterTouchValue() * levelPerStep);
    }
    else if (m.isProgramChange())
    {
        midiProcessor->notifyProgramChange (m.getProgramChangeNumber(), ! isNonRealtime());
    }
    else if (m.isChannelPressure())
    {
        if (! mpeOn)
            engine.getVoiceManager()->setChannelPressureValue (m.getChannel(), (float) m.getChannelPressureValue() * levelPerStep);
    }
    else if (m.isPitchWheel())
    {
        // While MPE is on the bend belongs to the zone: its master bend is the pitch wheel.
        const float value = mpeOn ? mpeProcessor->masterPitchbend.load() : (float) m.getPitchWheelValue() * pitchWheelPerStep;
        engine.applyPitchWheel (value);
        notifyParameter (pitchWheelParameter, value, true);
    }

    if (m.isController() && (! mpeOn || m.getChannel() == 1))
    {
        const int controller = m.getControllerNumber();
        auto& map = params->midiMap;

        // The parameter is looked up while the slot is held, so no copy of its ID is made.
        juce::RangedAudioParameter* learned = nullptr;
        {
            const juce::SpinLock::ScopedLockType lock (map.mapLock);
            if (map.midiLearn.load() && map.learnTarget.isNotEmpty())
                map.slots[controller] = map.learnTarget;
            if (map.slots[controller].isNotEmpty())
                learned = params->getParameter (map.slots[controller]);
        }

        if (learned != nullptr)
            notifyParameter (learned, controllerToParameterValue (learned->paramID, m.getControllerValue()), false);
    }

    if (m.isControllerOfType (controllerModWheel))
    {
        const float value = (float) m.getControllerValue() * levelPerStep;
        engine.applyModulationWheel (value);
        notifyParameter (modulationWheelParameter, value, true);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VekCore();
}
