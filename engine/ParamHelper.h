// The engine's settings block.
//
// Every setting the audio code reads, already converted from its parameter's plain value into
// the unit the audio code wants (semitones, rate coefficients, gains, switch numbers), plus the
// few objects many engine parts share: the pulse-width LFO, the global LFO, the tuning, the
// voice calibration records, the MIDI output device and the band-limited step tables; and the
// host tempo and chord memory.
//
// SynthEngine::parameterChanged is the only writer of the parameter-derived settings (the
// processor's prepare-to-play also centres PitchWheel). Each setting is one EngineSetting, a
// naturally aligned word written whole and read by the audio thread without locks; a voice may
// see a new value in the middle of a sample, never half of one.
//
// The shared objects are held through pointers, so this header needs only their declarations;
// ~ParamHelper, next to their definitions, frees them. The MIDI output device is held through
// EngineOwned, a unique_ptr whose deleter is defined there too, so that the block can name it
// before its class is part of the build.
#pragma once
#include "engine/EngineSetting.h"
#include "engine/VoiceTuningHandler.h"
#include <memory>

#include "engine/modulators/TriangleLfo.h"
#include <atomic>

#include "core/VekMicrotuning.h"

class VekDirectMidiOutput;
class LfoHandler;
class VekMpeProcessor;
class BlepCreator;

template <typename T>
struct EngineOwnedDeleter
{
    void operator() (T* object) const noexcept;
};

template <typename T>
using EngineOwned = std::unique_ptr<T, EngineOwnedDeleter<T>>;

class ParamHelper
{
public:
    static constexpr int chordSize = 6;
    static constexpr int storedChordCount = 16;

    ParamHelper();
    ~ParamHelper();

    ParamHelper (const ParamHelper&) = delete;
    ParamHelper& operator= (const ParamHelper&) = delete;

    // Host tempo in BPM, written by block processing.
    EngineSetting<float> hostTempo { 120.0f };
    // Pulse-width LFO (random start phase), stepped by the engine once per sample.
    TriangleLfo pwmLfo;
    std::unique_ptr<VoiceTuningHandler> voiceTunings;
    EngineOwned<VekDirectMidiOutput> midiOutput;
    EngineSetting<bool> SysexEnabled { false };
    std::unique_ptr<LfoHandler> lfoHandler;

    // Chord memory: the current chord as MIDI notes, -1 = empty, used slots first.
    EngineSetting<int> chordNotes[chordSize];
    int storedChords[storedChordCount][chordSize];
    EngineSetting<bool> chordLock { false };
    // While REC is on, played keys are recorded and the voice manager does not play the chord.
    EngineSetting<bool> chordRecording { false };
    // Keys recorded since REC went on, 0..6. A key claims its slot by raising the count with a
    // compare-and-swap, so keys recorded at once from the audio thread (host notes) and the
    // message thread (on-screen keyboard) take different slots and never one past the sixth.
    std::atomic<int> chordRecordCount { 0 };

    EngineSetting<float> PitchWheel { 0.0f };       // -1..1
    EngineSetting<float> ModulationWheel { 0.0f };  // 0..1
    EngineSetting<float> Volume { 1.0f };           // linear target of the master volume smoother
    EngineSetting<int> PortamentoMode { 0 };        // 0..2
    EngineSetting<float> PortamentoTime { 0.0f };
    EngineSetting<bool> PortamentoTimeMode { false };
    EngineSetting<bool> PortamentoChordOriginalMode { false };
    EngineSetting<int> DcoWaveSaw { 0 };    // 0..5
    EngineSetting<int> DcoWavePulse { 0 };  // 0..4
    EngineSetting<float> DcoPwmRate { 0.0f };  // pulse-width LFO rate factor (x 20 Hz)
    EngineSetting<float> DcoPwmDepth { 0.0f };
    EngineSetting<int> DcoWaveSub { 0 };  // 0..5
    EngineSetting<float> DcoSubLevel { 0.0f };
    EngineSetting<float> Noise { 0.0f };
    EngineSetting<float> DcoLfoMod { 0.0f };
    EngineSetting<float> Octave { 0.0f };  // whole octaves -2..2
    EngineSetting<bool> NoDcOffset { false };  // bypass the master DC offset remover
    EngineSetting<int> DcoEnvMode { 0 };   // 0..3
    EngineSetting<float> DcoEnvMod { 0.0f };  // semitones
    EngineSetting<float> DcoAtMod { 0.0f };
    EngineSetting<float> SpecialPulseDcoEnv { 0.0f };
    EngineSetting<float> SpecialPulseDcoLfo { 0.0f };
    EngineSetting<float> SpecialPulseTune { 0.0f };
    EngineSetting<float> SpecialPulseFineTune { 0.0f };
    EngineSetting<float> SpecialSawVolume { 0.0f };
    EngineSetting<float> SpecialPulseVolume { 0.0f };
    EngineSetting<bool> SpecialPulseSync { false };
    EngineSetting<float> DcoRange { 0.0f };     // semitones: +12, 0, -12 or -24
    EngineSetting<float> FineTune { 0.0f };     // semitones -1..1
    EngineSetting<float> BenderRange { 0.0f };  // semitones of full pitch-wheel travel
    EngineSetting<float> ModWheelDcoLfo { 0.0f };
    EngineSetting<bool> MpeEnabled { false };
    EngineSetting<float> VcfCutoff { 1.0f };
    EngineSetting<float> VcfResonance { 0.0f };
    EngineSetting<float> VcfKeyFollow { 0.0f };
    EngineSetting<int> ResonanceBoost { 0 };  // 0..2
    EngineSetting<bool> BassBoostFrequency { false };  // second bass boost filter pair
    EngineSetting<float> VcfLfoMod { 0.0f };
    EngineSetting<int> VcfEnvMode { 0 };  // 0..3
    EngineSetting<float> VcfEnvMod { 0.0f };
    EngineSetting<float> ModWheelVcfRange { 0.0f };
    EngineSetting<float> ModWheelVcfLfo { 0.0f };
    EngineSetting<float> VcfAt { 0.0f };
    EngineSetting<int> HpfCutoff { 1 };  // 0 bass boost, 1..3 high-pass
    EngineSetting<double> EnvAttackRate { 0.0 };  // amplifier envelope
    EngineSetting<double> EnvAttackLevel { 0.0 };
    EngineSetting<double> EnvBreakRate { 0.0 };
    EngineSetting<double> EnvBreakLevel { 0.0 };
    EngineSetting<double> EnvDecayRate { 0.0 };
    EngineSetting<double> EnvSustainLevel { 0.0 };
    EngineSetting<double> EnvReleaseRate { 0.0 };
    EngineSetting<double> EnvFilterAttackRate { 0.0 };   // filter envelope attack
    EngineSetting<double> EnvFilterReleaseRate { 0.0 };  // filter envelope release
    EngineSetting<float> EnvKeyFollow { 0.0f };
    EngineSetting<int> VcaEnvMode { 0 };  // 0..3
    EngineSetting<float> VcaLevel { 1.0f };
    EngineSetting<float> VcaAt { 1.0f };
    EngineSetting<float> ChorusRate { 0.0f };  // Hz
    EngineSetting<bool> DcoChorusSwitch { false };
    EngineSetting<int> UnisonoVoices { 1 };  // extra unison oscillators: 0 or 2..6
    EngineSetting<float> UnisonoDetune { 0.1f };
    EngineSetting<float> UnisonoSpread { 1.0f };
    EngineSetting<bool> RoundRobinMode { false };
    EngineSetting<bool> FxLock { false };     // preset loads keep delay and reverb
    EngineSetting<bool> sysexLock { false };  // preset loads keep "sysexEnabled"
    EngineSetting<bool> arpOn { false };      // arpeggiator mode is not 0
    VekMicrotuning microtuning;
    // Not owned: set by the processor after initialisation; the voices read per-note expression.
    std::atomic<VekMpeProcessor*> mpeProcessor { nullptr };
    std::unique_ptr<BlepCreator> blepCreator;

    // Chord memory operations used by the master panel, the MIDI side and the preset reader.
    void startChordRecording() noexcept;  // REC on: empties the chord, then records
    void stopChordRecording() noexcept;   // REC off
    // A note-on while REC is on: stored in the next free slot while fewer than six are recorded.
    // Notes outside 0..127, and notes while REC is off, are not recorded. Takes no lock; safe
    // to call from the audio thread and the message thread at the same time.
    void recordChordNote (int note) noexcept;
    void resetChord() noexcept;
    void loadStoredChord (int index) noexcept;  // 0..15; other indices change nothing
    int getChordNoteCount() const noexcept;     // used slots (they come first)
};
