// MIDI Polyphonic Expression.
//
// While MPE is on every incoming MIDI event passes through `instrument`. With MPE off it is in
// legacy mode and this class stays passive: notes reach the engine through the per-sample
// dispatch. With MPE on the instrument runs one lower zone (master channel 1, member channels
// 2..16, per-note bend range 48 semitones, master range from "BenderRange"); its callbacks
// start and stop the engine's notes and write three expression targets per note (pressure,
// timbre, pitch bend) into 128 note records that the voices read and smooth every sample.
//
// Switching MPE on or off changes the instrument's layout and releases notes in the instrument
// and in the engine, all of which belong to the audio thread. A switch asked for on any thread
// (parameter listener, settings dialog) is therefore only recorded, in one atomic word, and
// carried out by applyPendingChanges(), which block processing calls on the audio thread
// before it dispatches events.
#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "core/VekMpeInstrument.h"
#include "core/VekMpeInterface.h"
#include "core/VekMpeNoteSnapshot.h"

class VekMpeProcessor;

// Rise and fall smoothing of a pressure or timbre target (stepped by the voice).
struct MpeRamp
{
    float sampleRate = 44100.0f;
    float riseMs = 10.0f;
    float fallMs = 100.0f;
    float riseStep = 0.0f;
    float fallCoef = 0.0f;
    float value = 0.0f;

    MpeRamp() { updateCoefficients(); }

    // riseStep and fallCoef from sampleRate, riseMs and fallMs.
    void updateCoefficients() noexcept;
    void setSampleRate (float fs) noexcept;
};

// One-pole smoothing of the per-note pitch bend (stepped by the voice).
struct MpeBendSmoother
{
    static constexpr float referenceRate = 44100.0f;

    float time = 200.0f; // samples at 44100 Hz
    float feedback = 200.0f;
    float unity = 1.0f;
    float gain = 1.0f / 201.0f;
    float sampleRate = 44100.0f;
    float output = 0.0f;

    // Also sets the output to 0.
    void setSampleRate (float fs) noexcept;
};

// Expression state of one MIDI note.
struct MpeNoteRecord
{
    // The owning processor: the voices read the crossfades and the timbre mode there.
    const VekMpeProcessor* settings = nullptr;
    MpeRamp timbreRamp;
    MpeRamp pressureRamp;
    MpeBendSmoother bendSmoother;
    float pressureTarget = 0.0f; // 0..1, after the pressure skew
    float timbreTarget = 0.0f;   // -1..1, or 0..1 with unipolar timbre
    float masterBend = 0.0f;     // the zone's master bend, -1..1
    float noteBendTarget = 0.0f; // semitones
    bool starting = false;       // while set, setters also jump the smoothed values

    void setSampleRate (float fs) noexcept;
};

class VekMpeProcessor : public VekMpeInstrument::Listener,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::ActionBroadcaster
{
public:
    static constexpr int numNotes = 128;
    static constexpr int memberChannels = 15;
    static constexpr int perNoteBendRange = 48;
    static constexpr float placeholderSampleRate = 100.0f;
    // The widest per-note bend taken, in semitones: CLAP's tuning expression range, which
    // holds the MPE member channels' 48.
    static constexpr float largestNoteBend = 120.0f;

    VekMpeProcessor();
    ~VekMpeProcessor() override;

    //==============================================================================
    // Instrument callbacks (audio thread; nothing happens while in legacy mode).
    void noteAdded (juce::MPENote note) override;
    void notePressureChanged (juce::MPENote note) override;
    void notePitchbendChanged (juce::MPENote note) override;
    void noteTimbreChanged (juce::MPENote note) override;
    void noteKeyStateChanged (juce::MPENote note) override;
    void noteReleased (juce::MPENote note) override;

    // Registered for "mpeEnabled" and "BenderRange"; any thread. The switch itself is carried
    // out by applyPendingChanges.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Expression setters; note must be 0..127 (other numbers are ignored). All but the master
    // bend act only while MPE is on. Values that are not finite are ignored; the others are held
    // to their range: pressure 0..1, timbre -1..1, master bend -1..1, note bend
    // +-largestNoteBend semitones.
    virtual void setMpePressure (int note, float value);
    virtual void setMpeNotePitchbend (int note, float semitones);
    virtual void setMpeMasterPitchbend (int note, float value);
    virtual void setMpeTimbre (int note, float value);

    //==============================================================================
    // Switching, any thread: asks for the lower zone with this master bend range (0..96), or
    // for legacy mode. Neither releases the engine's notes by itself beyond what the
    // instrument does when the request is carried out.
    void setZone (int range);
    void enableLegacyMode();
    // Asks for note-offs of all 128 notes in the engine after the next switch is carried out.
    void requestReleaseAll();

    // Audio thread: carries out what was asked for since the last call, in this order: the
    // zone or legacy mode, then the 128 note-offs. Cheap when nothing is pending.
    void applyPendingChanges();

    // MPE is on: the instrument has left legacy mode (audio thread's view).
    bool isMpeOn() const noexcept { return ! instrument.isLegacyModeEnabled(); }
    // The state last asked for (on once a zone was asked for), for the editor.
    bool isMpeRequested() const noexcept { return mpeRequested.load(); }

    // Block processing: every note record takes the host's rate.
    void setSampleRate (float fs) noexcept;

    // The preset reader's reset (unless mpeLock is set): bendRange 1 and the six settings at
    // their start values.
    void resetSettings() noexcept;

    //==============================================================================
    // The audio thread's note tracker; its one listener is this processor.
    VekMpeInstrument instrument;
    // Receives note-on and note-off; set by the processor. Not owned.
    std::atomic<VekMpeInterface*> noteTarget { nullptr };
    std::atomic<int> bendRange { 1 };
    std::atomic<float> crossfade1 { 1.0f };
    std::atomic<float> crossfade2 { 0.0f };
    std::atomic<float> rise { 0.1f };
    std::atomic<float> fall { 0.1f };
    std::atomic<bool> bipolarTimbre { true };
    std::atomic<float> pressureScale { 1.0f };
    std::array<MpeNoteRecord, numNotes> noteRecords;
    std::atomic<float> masterPitchbend { 0.5f };
    std::atomic<bool> mpeLock { false };
    // The notes sounding in MPE mode, for the on-screen MPE keyboard: written by the
    // instrument callbacks, cleared when the mode changes.
    VekMpeNoteSnapshot soundingNotes;
    // Called by the MPE settings dialog after it switched MPE; the processor installs it.
    std::function<void (bool)> switchCallback;

    // The pressure skew: b = 0.5 is linear, lower values bend the curve down, higher up.
    static float skewPressure (float pressure, float scale) noexcept;

private:
    static bool isValidNote (int note) noexcept { return note >= 0 && note < numNotes; }
    void applyZone (int range);
    void publish (const juce::MPENote& note) noexcept;
    void releaseAllEngineNotes();

    // Pending request, one word: bit 0 a mode change is asked for, bit 1 the mode (1 = zone),
    // bit 2 release all notes afterwards, bits 8.. the zone's master range.
    std::atomic<uint32_t> pendingRequest { 0 };
    std::atomic<bool> mpeRequested { false };

    JUCE_DECLARE_NON_COPYABLE (VekMpeProcessor)
};
