// VekCore: the audio processor that every plug-in format layer creates (createPluginFilter) and
// drives. It owns the parameter set, the settings store, the MIDI services, the on-screen
// keyboard's note state and the synthesis engine; it fixes the start-up and shutdown order of
// the whole plug-in core, renders audio blocks with sample-accurate MIDI dispatch and offers
// the preset and program operations through IVekProcessorInterface.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ClapJuceExtensions.h"
#include "core/IVekProcessorInterface.h"
#include "core/VekKeyboardBridge.h"
#include "core/VekMpeInterface.h"
#include "core/VekOnScreenMidi.h"

class Params;
class VekMidiProcessorBase;
class VekPropertiesBase;
class VekProperties;
class SysexHandler;
class VekMpeProcessor;
class SynthEngine;
class VekDirectMidiOutput;
class VekHostParameterEcho;

class VekCore : public juce::AudioProcessor,
                public IVekProcessorInterface,
                public clap_juce_extensions::clap_juce_audio_processor_capabilities
{
public:
    VekCore();
    ~VekCore() override;

    //==============================================================================
    // Host-facing operations.
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;

    //==============================================================================
    // IVekProcessorInterface.
    juce::Result loadPreset (juce::String path) override;
    bool savePreset (juce::String path) override;
    juce::String getProgramFullPath() override;
    juce::String getProgramNameInternal() override;
    void setProgramFullPath (juce::String path) override;
    void setProgramNameInternal (juce::String name) override;
    juce::String getDefaultPresetDirectory() override;
    void undo() override;
    void redo() override;

    //==============================================================================
    // CLAP note expressions, taken directly instead of through the MIDI buffer.
    bool supportsDirectEvent (uint16_t spaceId, uint16_t type) override;
    void handleDirectEvent (const clap_event_header* event, int sampleOffset) override;

    // What a CLAP note-expression event asks of the MPE processor.
    struct MpeExpression
    {
        enum class Target { none, notePitchbend, timbre, pressure };
        Target target = Target::none;
        int key = -1;
        float value = 0.0f;
    };
    // Reads a CLAP 1.2 note-expression event (tuning -> note pitch bend in semitones,
    // brightness -> timbre centred on 0, pressure -> pressure); anything else, and keys
    // outside 0..127, give Target::none.
    static MpeExpression decodeNoteExpression (const clap_event_header* event);

    // The MPE processor's switch callback: sets "mpeEnabled" with the host told.
    void setMpeEnabledFromSwitch (bool on);

    //==============================================================================
    // Preset document and host state (replaced by the preset service). Saves and loads may
    // come on any thread and never see each other half done: a save made while a load is
    // under way gives the whole state from before that load (see VekCorePresets.cpp). A
    // non-empty name is applied by a save outside a load only.
    juce::XmlElement getCurrentProgramStateInformationAsXml (const juce::String& name);
    void setStateInformationFromXml (juce::XmlElement* xml, const juce::String& name);
    void loadPresetByString (const juce::String& text, juce::String path, juce::String name);

    //==============================================================================
    // Per-sample MIDI dispatch: handles every event of the block whose position has been
    // reached at sample sampleIndex (block processing sets up the cursor).
    void processMidiPerSample (int sampleIndex);

    Params& getParams() noexcept { return *params; }
    VekMidiProcessorBase& getMidiProcessor() noexcept { return *midiProcessor; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    // Per-note expression of the on-screen MPE keyboard, merged into the next block.
    VekOnScreenMidi& getOnScreenMidi() noexcept { return onScreenMidi; }
    // The settings store.
    VekPropertiesBase* getProperties() noexcept;
    float getCurrentSampleRate() const noexcept { return sampleRate; }
    float getHostBpm() const noexcept { return hostBpm; }
    SynthEngine& getSynthEngine() noexcept { return *synthEngine; }

    // Controller values become normalised parameter values as v/127, except that 64 is exactly
    // the centre for the five parameters whose range is centred on zero.
    static float controllerToParameterValue (const juce::String& parameterId, int controllerValue);

    //==============================================================================
    // Fields, in the order that fixes their release (reverse of declaration).
    std::unique_ptr<Params> params;
    juce::MidiKeyboardState keyboardState;
    VekOnScreenMidi onScreenMidi;
    // Keys pressed on screen into the blocks, host notes onto the keyboard; the audio thread
    // never takes the keyboard state's lock.
    VekKeyboardBridge keyboardBridge { keyboardState, onScreenMidi };
    // Written on the message thread (preset menu, state restore), read on the audio thread.
    std::atomic<bool> sysexToPresetFiles { false };
    // Owned: system-exclusive import and the outgoing queue.
    SysexHandler* sysexHandler = nullptr;
    // Owned: MPE zones and per-note expression.
    VekMpeProcessor* mpeProcessor = nullptr;
    // MIDI channel 1..16 of the MIDI output device; message thread writes, audio thread reads.
    std::atomic<int> sysexMidiChannel { 1 };
    // The synthesis engine, built at 44100 Hz by the constructor.
    std::unique_ptr<SynthEngine> synthEngine;
    std::unique_ptr<VekMidiProcessorBase> midiProcessor;
    std::unique_ptr<VekProperties> properties;
    // VST3 only: tells the host again of changes made off the message thread (see the class).
    std::unique_ptr<VekHostParameterEcho> hostParameterEcho;
    float sampleRate = -1.0f;
    float hostBpm = -1.0f;

    // CLAP note expressions of the current sub-block, by key: a host may list an expression
    // for a note's first sample before the note-on, whose start would otherwise reset it. The
    // note-on applies them again; every block forgets them at its end.
    struct NoteStartExpressions
    {
        bool hasBend = false, hasPressure = false, hasTimbre = false;
        float bend = 0.0f, pressure = 0.0f, timbre = 0.0f;
    };
    std::array<NoteStartExpressions, 128> noteStartExpressions {};
    bool anyNoteStartExpression = false;

    // The block's MIDI as the processor reads it: a copy of the host's events (without those
    // JUCE's buffer cannot step over), the on-screen keyboard's at the last sample and, once
    // the block is rendered, the outgoing system exclusive at sample 0; then handed back to the
    // host. Its storage is set aside before the first block and never outgrown: what does not
    // fit is left out (the host's) or waits for the next block (the processor's own).
    static constexpr int blockMidiBytes = 256 * 1024;
    juce::MidiBuffer blockMidi;

    // Where the MIDI dispatch sends note-on and note-off while MPE is off: the engine, set by
    // the constructor (tests may put a recorder in its place). Not owned; null drops the notes.
    VekMpeInterface* noteSink = nullptr;

private:
    void updateSampleRate (float newRate);
    // Fills blockMidi from the host's buffer; takes out of that buffer what was left out.
    void copyHostMidi (juce::MidiBuffer& midi);
    void updateHostTempo();
    void handleMidiEvent (const juce::MidiMessage& m);
    // A system-exclusive message of the block, read in place.
    void handleSysex (const juce::uint8* data, int size);
    // Tells the host and the editor of a MIDI-driven parameter change (queued while the host
    // plays in real time).
    void notifyParameter (juce::RangedAudioParameter* parameter, float value, bool appliedByAudioThread);
    bool isMpeOn() const noexcept;
    // The engine's MIDI output device; null until the engine exists.
    VekDirectMidiOutput* midiOutput() noexcept;
    void loadStartupPreset();

    // Marks a state load (host state, preset file or text, program change) for its lifetime.
    class StateLoadScope;
    // Guards the two fields below and every document a save writes. Held only while a document
    // is written or copied: never while the host is told of a change, never on the audio
    // thread while it renders in real time.
    std::mutex stateLock;
    int loadsInProgress = 0;
    // The whole state from before the loads under way; what a save gives until they end.
    std::unique_ptr<juce::XmlElement> stateBeforeLoad;

    // The parameters that MIDI drives most, looked up once.
    juce::RangedAudioParameter* pitchWheelParameter = nullptr;
    juce::RangedAudioParameter* modulationWheelParameter = nullptr;
    juce::RangedAudioParameter* holdParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekCore)
};
