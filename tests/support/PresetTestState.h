// A PresetDocumentState over a real parameter set (built on an otherwise empty processor) and
// plain side tables, with every lock switchable, for exercising the preset document alone.
#pragma once

#include "core/AudioProcessorDummy.h"
#include "core/PresetDocument.h"

#include <array>

namespace vektest
{
// Every lock flag starts false, and each lock query reports its own field, so a test flips one
// field to make the document treat that section as locked.
struct PresetTestState final : PresetDocumentState
{
    // Starts from the same state the reset overrides restore: tuning entry i equals i, every chord
    // slot is -1, and the voice records are default.
    PresetTestState()
    {
        resetTuning();
        resetChord();
        resetVoiceCalibration();
    }

    // Declared before params, and members are built in declaration order, so the processor exists
    // before Params is built over it.
    AudioProcessorDummy processor;
    Params params { processor };

    int sysexMidiChannel = 1;
    // Counts armPresetFade calls.
    int fadeArmed = 0;
    bool fxLock = false, sysexLock = false, tuningLock = false, chordLock = false, voiceLock = false, mpeLock = false;

    // One entry per MIDI note. at() throws std::out_of_range for a note outside 0 to 127, so a bad
    // index fails the test instead of writing past the array.
    std::array<float, 128> tuning {};
    juce::String tuningName;
    // Six chord slots, each -1 after resetChord.
    std::array<int, 6> chord {};
    int chordRecordCount = 0;
    bool chordRecording = false;
    std::array<PresetVoiceCalibration, 6> voices {};
    PresetMpeSettings mpe;
    // Set back to 1 by resetMpeSettings; setMpeSettings leaves it untouched.
    int mpeBendRange = 1;
    // Counts mpeSettingsLoaded calls.
    int mpeLoadedMessages = 0;

    Params& getParams() override { return params; }
    int getSysexMidiChannel() override { return sysexMidiChannel; }
    void setSysexMidiChannel (int channel) override { sysexMidiChannel = channel; }
    void armPresetFade() override { ++fadeArmed; }

    bool isFxLocked() override { return fxLock; }
    bool isSysexLocked() override { return sysexLock; }
    bool isTuningLocked() override { return tuningLock; }
    bool isChordLocked() override { return chordLock; }
    bool isVoiceCalibrationLocked() override { return voiceLock; }
    bool isMpeLocked() override { return mpeLock; }

    // Tuning, chord memory and MPE sections always report as present, so the document always
    // reaches the accessors below.
    bool hasTuning() override { return true; }
    float getTuningEntry (int note) override { return tuning.at ((size_t) note); }
    void setTuningEntry (int note, float semitones) override { tuning.at ((size_t) note) = semitones; }
    juce::String getTuningName() override { return tuningName; }
    void setTuningName (const juce::String& name) override { tuningName = name; }
    void resetTuning() override
    {
        for (size_t i = 0; i < tuning.size(); ++i)
            tuning[i] = (float) i;
        tuningName = {};
    }

    bool hasChordMemory() override { return true; }
    int getChordNote (int slot) override { return chord.at ((size_t) slot); }
    void setChordNote (int slot, int note) override { chord.at ((size_t) slot) = note; }
    void resetChord() override
    {
        chord.fill (-1);
        chordRecordCount = 0;
        chordRecording = false;
    }

    // Six records, taken from the array's size.
    int getVoiceCalibrationCount() override { return (int) voices.size(); }
    PresetVoiceCalibration getVoiceCalibration (int record) override { return voices.at ((size_t) record); }
    void setVoiceCalibration (int record, const PresetVoiceCalibration& values) override { voices.at ((size_t) record) = values; }
    void resetVoiceCalibration() override { voices.fill (PresetVoiceCalibration {}); }

    bool hasMpeSettings() override { return true; }
    PresetMpeSettings getMpeSettings() override { return mpe; }
    void resetMpeSettings() override
    {
        mpe = PresetMpeSettings {};
        mpeBendRange = 1;
    }
    void setMpeSettings (const PresetMpeSettings& settings) override { mpe = settings; }
    void mpeSettingsLoaded() override { ++mpeLoadedMessages; }

    // The plain value of a parameter.
    float value (const char* id) { return params.getValue (id); }
    // Converts the plain value to the normalized range and sets it the way automation would, so
    // listeners are notified; the id must name a parameter in this set.
    void setValue (const char* id, float plain)
    {
        auto* parameter = params.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
};
} // namespace vektest
