// Host state and preset files of VekCore, through the preset document (core/PresetDocument).
//
// VekCorePresetState maps the document's parts onto the processor's objects: the parameter
// set (parameters, program name and path, catalogue data, MIDI map), the engine's settings
// block (FX and sysex locks, chord memory, voice calibration, tuning), the voice manager and
// fade (preset-change fade) and the MPE processor (MPE settings). A part whose owner is not
// part of this build, or not created, answers "absent": the writer leaves its element out and
// the reader leaves it alone.
#include "core/VekCore.h"

#include "core/Params.h"
#include "core/PresetDocument.h"
#include "core/VekHostParameterEcho.h"
#include "core/VekConstants.h"
#include "engine/SynthEngine.h"
#include "engine/effects/VekFadeOutAndIn.h"
#include "engine/voice/VoiceManager.h"
#include "core/VekUtf8.h"
#include "core/VekXmlText.h"

#include "core/VekMpeProcessor.h"

namespace
{
class VekCorePresetState final : public PresetDocumentState
{
public:
    explicit VekCorePresetState (VekCore& processorToUse) : core (processorToUse) {}

    Params& getParams() override { return *core.params; }

    int getSysexMidiChannel() override { return core.sysexMidiChannel.load(); }
    void setSysexMidiChannel (int channel) override { core.sysexMidiChannel.store (channel); }

    void armPresetFade() override
    {
        if (core.synthEngine == nullptr || core.synthEngine->getVoiceManager() == nullptr
            || ! core.synthEngine->getVoiceManager()->anyVoiceActive.load (std::memory_order_relaxed))
            return;
        if (auto* fade = core.synthEngine->fadeOutAndIn.get())
            fade->arm();
    }

    bool isFxLocked() override { return helper() != nullptr && helper()->FxLock.get(); }
    bool isSysexLocked() override { return helper() != nullptr && helper()->sysexLock.get(); }
    bool isChordLocked() override { return helper() != nullptr && helper()->chordLock.get(); }
    bool isVoiceCalibrationLocked() override { return calibration() != nullptr && calibration()->lock.get(); }

    //==========================================================================
    // Tuning: the engine's VekMicrotuning.
    bool isTuningLocked() override { return helper() != nullptr && static_cast<bool> (helper()->microtuning.tuningLock); }
    bool hasTuning() override { return helper() != nullptr; }
    float getTuningEntry (int note) override { return static_cast<float> (helper()->microtuning.tuningTable[note]); }
    void setTuningEntry (int note, float semitones) override { helper()->microtuning.tuningTable[note] = semitones; }
    juce::String getTuningName() override { return juce::String (helper()->microtuning.tuningName); }
    void setTuningName (const juce::String& name) override { helper()->microtuning.tuningName = name; }
    void resetTuning() override { helper()->microtuning.resetTuning(); }

    //==========================================================================
    // Chord memory of the settings block.
    bool hasChordMemory() override { return helper() != nullptr; }
    int getChordNote (int slot) override { return helper()->chordNotes[slot].get(); }
    void setChordNote (int slot, int note) override { helper()->chordNotes[slot].set (note); }
    void resetChord() override { helper()->resetChord(); }

    //==========================================================================
    // Voice calibration records.
    int getVoiceCalibrationCount() override { return calibration() != nullptr ? calibration()->count : 0; }
    PresetVoiceCalibration getVoiceCalibration (int record) override
    {
        const auto& tuning = calibration()->get (record);
        return { tuning.cutoff.get(), tuning.detune.get(), tuning.attack.get(),
                 tuning.decay.get(), tuning.release.get(), tuning.pan.get() };
    }
    void setVoiceCalibration (int record, const PresetVoiceCalibration& values) override
    {
        auto& tuning = calibration()->get (record);
        tuning.setCutoff (values.cutoff);
        tuning.setDetune (values.detune);
        tuning.setAttack (values.attack);
        tuning.setDecay (values.decay);
        tuning.setRelease (values.release);
        tuning.setPan (values.pan);
    }
    void resetVoiceCalibration() override
    {
        for (int record = 0; record < calibration()->count; ++record)
        {
            auto& tuning = calibration()->get (record);
            tuning.reset();
            tuning.active.set (false);
        }
    }

    //==========================================================================
    // MPE settings of the MPE processor.
    bool isMpeLocked() override { return core.mpeProcessor != nullptr && static_cast<bool> (core.mpeProcessor->mpeLock); }
    bool hasMpeSettings() override { return core.mpeProcessor != nullptr; }
    PresetMpeSettings getMpeSettings() override
    {
        auto& mpe = *core.mpeProcessor;
        return { static_cast<float> (mpe.crossfade1), static_cast<float> (mpe.crossfade2), static_cast<float> (mpe.rise),
                 static_cast<float> (mpe.fall), static_cast<bool> (mpe.bipolarTimbre), static_cast<float> (mpe.pressureScale) };
    }
    void resetMpeSettings() override
    {
        core.mpeProcessor->bendRange = 1;
        setMpeSettings (PresetMpeSettings {});
    }
    void setMpeSettings (const PresetMpeSettings& settings) override
    {
        auto& mpe = *core.mpeProcessor;
        mpe.crossfade1 = settings.crossfade1;
        mpe.crossfade2 = settings.crossfade2;
        mpe.rise = settings.rise;
        mpe.fall = settings.fall;
        mpe.bipolarTimbre = settings.bipolarTimbre;
        mpe.pressureScale = settings.pressureScale;
    }
    void mpeSettingsLoaded() override { core.mpeProcessor->sendActionMessage ("StateChanged"); }

private:
    ParamHelper* helper() { return core.synthEngine != nullptr ? core.synthEngine->getParamHelper() : nullptr; }
    VoiceTuningHandler* calibration()
    {
        auto* settings = helper();
        return settings != nullptr ? settings->voiceTunings.get() : nullptr;
    }

    VekCore& core;
};

// The host state's document, as AudioProcessor::getXmlFromBinary reads it (magic number, text
// length, UTF-8 text), with the text made safe first: the state comes from the host's project
// file and may hold anything.
std::unique_ptr<juce::XmlElement> parseHostState (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // A state larger than any preset document is not one of ours (and would make every later
    // state save as large): it is refused like a damaged one.
    if (length <= 0 || length > vek::maxPresetDocumentBytes)
        return {};
    return juce::parseXML (VekXmlText::makeSafe (VekUtf8::fromBytes (static_cast<const char*> (data) + 8,
                                                                     (size_t) juce::jmin (sizeInBytes - 8, length))));
}
} // namespace

//==============================================================================
// Saves and loads.
//
// A host may save on any thread while a load runs on another (VST3 and VST2 hosts ask for the
// state off the message thread). A load sets the parameters one by one and tells the host of
// each change as it goes; a save read in the middle of it would mix two states. The lock cannot
// simply be held across the load: the host hears of every parameter change on the loading
// thread, and a host that saves from there, or from a thread it waits for, would wait on it
// for ever.
//
// So a load first writes down the whole state as it is (under the lock, which no one holds for
// longer than writing a document), then changes the state without the lock. Until it ends,
// every save gives the document written down: the state from before the load, whole. Saves
// outside loads write the current state under the lock, so a load cannot start half-way
// through one. Loads that overlap (a program change while the host sets its state) share the
// one document from before the first. The audio thread never takes the lock while it renders
// in real time: its program changes are loaded on the message thread (offline, they are
// loaded on the rendering thread, which may then wait for a save to finish writing).
class VekCore::StateLoadScope
{
public:
    explicit StateLoadScope (VekCore& processorToUse) : core (processorToUse)
    {
        const std::lock_guard<std::mutex> lock (core.stateLock);
        if (core.loadsInProgress++ == 0)
        {
            VekCorePresetState state (core);
            core.stateBeforeLoad = std::make_unique<juce::XmlElement> (PresetDocument::write (state, {}));
        }
    }

    ~StateLoadScope()
    {
        std::unique_ptr<juce::XmlElement> written;
        const std::lock_guard<std::mutex> lock (core.stateLock);
        if (--core.loadsInProgress == 0)
            written = std::move (core.stateBeforeLoad);
    }

    StateLoadScope (const StateLoadScope&) = delete;
    StateLoadScope& operator= (const StateLoadScope&) = delete;

private:
    VekCore& core;
};

juce::XmlElement VekCore::getCurrentProgramStateInformationAsXml (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    if (stateBeforeLoad != nullptr)
        return *stateBeforeLoad;
    VekCorePresetState state (*this);
    return PresetDocument::write (state, name);
}

void VekCore::setStateInformationFromXml (juce::XmlElement* xml, const juce::String& name)
{
    const StateLoadScope loading (*this);
    VekCorePresetState state (*this);
    PresetDocument::read (state, xml, name);
}

void VekCore::loadPresetByString (const juce::String& text, juce::String path, juce::String name)
{
    const StateLoadScope loading (*this);
    VekCorePresetState state (*this);
    PresetDocument::loadFromText (state, text, path, name);
}

// Preset files, whether the user picks them or a MIDI program change selects them.
juce::Result VekCore::loadPreset (juce::String path)
{
    const StateLoadScope loading (*this);
    VekCorePresetState state (*this);
    return PresetDocument::loadFromFile (state, path);
}

bool VekCore::savePreset (juce::String path)
{
    VekCorePresetState state (*this);
    return PresetDocument::saveToFile (state, path);
}

void VekCore::getStateInformation (juce::MemoryBlock& destData)
{
    const auto doc = getCurrentProgramStateInformationAsXml ({});
    copyXmlToBinary (doc, destData);
}

void VekCore::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void VekCore::setStateInformation (const void* data, int sizeInBytes)
{
    const StateLoadScope loading (*this);
    const VekHostParameterEcho::HostStateRestore hostState;
    if (data != nullptr && sizeInBytes > 0)
    {
        // The host's project comes back as it was saved: the locks only guard against presets.
        auto xml = parseHostState (data, sizeInBytes);
        VekCorePresetState state (*this);
        PresetDocument::read (state, xml.get(), {}, PresetDocument::Source::hostState);
    }
    setProgramFullPath ({});
}

void VekCore::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
