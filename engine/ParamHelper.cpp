#include "engine/ParamHelper.h"

#include "engine/modulators/LfoHandler.h"
#include "engine/voice/BlepCreator.h"

#include "core/VekDirectMidiOutput.h"

// The holder's deleter lives here, where the MIDI output device's class is complete.
template <>
void EngineOwnedDeleter<VekDirectMidiOutput>::operator() (VekDirectMidiOutput* object) const noexcept
{
    delete object;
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
    if (! chordRecording || note < 0 || note > 127)
        return;
    int slot = chordRecordCount.load();
    do
    {
        if (slot < 0 || slot >= chordSize)
            return;
    } while (! chordRecordCount.compare_exchange_weak (slot, slot + 1));
    chordNotes[slot] = note;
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
