#include "engine/ParamHelper.h"

#if __has_include("engine/voice/BlepCreator.h")
  #include "engine/voice/BlepCreator.h"
  #define VEK_PARAMHELPER_HAS_BLEP_CREATOR 1
#endif
#if __has_include("engine/modulators/LfoHandler.h")
  #include "engine/modulators/LfoHandler.h"
  #define VEK_PARAMHELPER_HAS_LFO_HANDLER 1
#endif
#if __has_include("core/VekDirectMidiOutput.h")
  #include "core/VekDirectMidiOutput.h"
  #define VEK_PARAMHELPER_HAS_MIDI_OUTPUT 1
#endif

// Deleters of the shared objects. Where a class is not part of this build yet, no object of it
// can have been made, so the holder is always empty and there is nothing to delete.
template <>
void EngineOwnedDeleter<VoiceTuningHandler>::operator() (VoiceTuningHandler* object) const noexcept
{
    delete object;
}

template <>
void EngineOwnedDeleter<BlepCreator>::operator() ([[maybe_unused]] BlepCreator* object) const noexcept
{
#ifdef VEK_PARAMHELPER_HAS_BLEP_CREATOR
    delete object;
#endif
}

template <>
void EngineOwnedDeleter<LfoHandler>::operator() ([[maybe_unused]] LfoHandler* object) const noexcept
{
#ifdef VEK_PARAMHELPER_HAS_LFO_HANDLER
    delete object;
#endif
}

template <>
void EngineOwnedDeleter<VekDirectMidiOutput>::operator() ([[maybe_unused]] VekDirectMidiOutput* object) const noexcept
{
#ifdef VEK_PARAMHELPER_HAS_MIDI_OUTPUT
    delete object;
#endif
}

namespace
{
// The factory chord table of the master panel's chord selector (-1 = empty).
constexpr int defaultStoredChords[ParamHelper::storedChordCount][ParamHelper::chordSize] = {
    { 60, -1, -1, -1, -1, -1 },
    { 48, 60, 72, 84, -1, -1 },
    { 53, 60, -1, -1, -1, -1 },
    { 53, 60, 65, 72, -1, -1 },
    { 60, 65, 66, 69, -1, -1 },
    { 60, 63, 66, 70, -1, -1 },
    { 60, 62, 64, -1, -1, -1 },
    { 60, 62, 64, 70, -1, -1 },
    { 60, 62, 64, 69, 73, -1 },
    { 60, 61, 64, 70, 73, -1 },
    { 60, 66, 69, 73, -1, -1 },
    { 60, 62, 64, 69, 73, 77 },
    { 60, 67, 73, 77, 77, 84 },
    { 60, 64, 67, -1, -1, -1 },
    { 60, -1, -1, -1, -1, -1 },
    { 47, 60, 67, 72, 77, -1 },
};
} // namespace

ParamHelper::ParamHelper()
{
    for (auto& n : chordNotes)
        n = -1;
    for (int i = 0; i < storedChordCount; ++i)
        for (int j = 0; j < chordSize; ++j)
            storedChords[i][j] = defaultStoredChords[i][j];
}

// Members go in reverse order of declaration: the step tables first, then the tuning with its
// MTS-ESP client, the global LFO, the MIDI output device and last the calibration records.
ParamHelper::~ParamHelper() = default;

void ParamHelper::startChordRecording() noexcept
{
    for (auto& n : chordNotes)
        n = -1;
    chordRecordCount = 0;
    chordRecording = true;
}

void ParamHelper::stopChordRecording() noexcept
{
    chordRecording = false;
}

void ParamHelper::recordChordNote (int note) noexcept
{
    const int slot = chordRecordCount;
    if (slot < 0 || slot > chordSize - 1)
        return;
    chordNotes[slot] = note;
    chordRecordCount = slot + 1;
}

void ParamHelper::resetChord() noexcept
{
    for (auto& n : chordNotes)
        n = -1;
    chordRecordCount = 0;
    chordRecording = false;
}

void ParamHelper::loadStoredChord (int index) noexcept
{
    if (index < 0 || index >= storedChordCount)
        return;
    for (int j = 0; j < chordSize; ++j)
        chordNotes[j] = storedChords[index][j];
}

int ParamHelper::getChordNoteCount() const noexcept
{
    int used = 0;
    while (used < chordSize && chordNotes[used] >= 0)
        ++used;
    return used;
}
