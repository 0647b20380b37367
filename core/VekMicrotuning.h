// The instrument's own tuning: a table that gives every MIDI note its pitch in semitones, the
// tuning's name, the lock that keeps it over preset loads, and the switch that hands tuning
// over to an external MTS-ESP master instead. It also holds the engine's one MTS-ESP client.
//
// Lives inside the engine's settings block. The voices read the table at note-on and the
// switch and client while they play; the preset menu imports tuning files, resets the tuning
// and toggles the lock on the message thread; the preset document stores the table and name.
#pragma once

#include <atomic>
#include <memory>

#include <juce_core/juce_core.h>

#include "core/VekSharedText.h"
#include "mts/MtsMasterLibrary.h"

class VekMicrotuning
{
public:
    static constexpr int tableSize = 128;

    // Connects to the installed MTS-ESP master, when there is one.
    VekMicrotuning();
    // With a client of the caller's choosing (tests); null gives an offline client.
    explicit VekMicrotuning (std::unique_ptr<MtsClientWrapper> client);
    ~VekMicrotuning();

    // Equal temperament (entry n = n) and no name. The lock and the MTS switch stay.
    void resetTuning();

    // Replaces the tuning with the note lines of an AnaMark tuning file's "[Exact Tuning]" (or
    // else "[Tuning]") section and names it fileName; clears the lock. Notes that no line sets
    // stay equal-tempered. Never fails: what does not parse is skipped.
    void importScalaFile (juce::String text, juce::String fileName);

    void toggleLock() noexcept { tuningLock = ! tuningLock.load(); }

    juce::String getTuningName() const { return tuningName.get(); }
    void setTuningName (const juce::String& name) { tuningName.set (name); }

    // Replaces the MTS-ESP client (the old one is deregistered). Before audio runs only.
    void setMtsClient (std::unique_ptr<MtsClientWrapper> client);

    // MTS-ESP state for the editor's status line.
    bool hasMtsMaster() const noexcept;
    juce::String getMtsScaleName() const;

    //==============================================================================
    // Pitch of MIDI note n in semitones (69 = A4 at 440 Hz); never negative or non-finite after
    // an import. Each entry is one aligned word written in place without a lock.
    std::atomic<float> tuningTable[tableSize];
    // The MTS-ESP switch, from the parameter "mpsEnabled": while on, voices take their
    // retuning from the MTS-ESP client and ignore tuningTable.
    std::atomic<bool> MtsEnabled { false };
    // Empty means no microtuning.
    VekSharedText tuningName;
    // While set, preset loads keep the table and the name.
    std::atomic<bool> tuningLock { false };
    // Always set after construction.
    std::unique_ptr<MtsClientWrapper> mtsClient;

private:
    void fillIdentity() noexcept;

    JUCE_DECLARE_NON_COPYABLE (VekMicrotuning)
};
