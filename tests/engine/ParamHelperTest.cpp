// The settings block's own state: chord memory and the voice calibration records.
#include "engine/ParamHelper.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

TEST (ParamHelperTest, StartsWithTheFactoryChordsAndAnEmptyChord)
{
    ParamHelper s;
    EXPECT_EQ (s.getChordNoteCount(), 0);
    // -1 marks an empty note slot, the same marker chordNotes uses.
    EXPECT_EQ (s.storedChords[1][3], 84);
    EXPECT_EQ (s.storedChords[12][4], 77);
    EXPECT_EQ (s.storedChords[15][5], -1);
    EXPECT_EQ (s.hostTempo.get(), 120.0f);
    EXPECT_EQ (s.HpfCutoff.get(), 1);
    EXPECT_EQ (s.UnisonoVoices.get(), 1);
}

TEST (ParamHelperTest, RecordingTakesAtMostSixKeys)
{
    ParamHelper s;
    // Starting a recording discards the loaded chord, so the count drops to 0.
    s.loadStoredChord (11);
    s.startChordRecording();
    EXPECT_TRUE (s.chordRecording.get());
    EXPECT_EQ (s.getChordNoteCount(), 0);
    // Eight notes, 50 to 57, are played, but only the first six (50 to 55) are kept.
    for (int n = 50; n < 58; ++n)
        s.recordChordNote (n);
    EXPECT_EQ (s.chordRecordCount.load(), 6);
    EXPECT_EQ (s.chordNotes[0].get(), 50);
    EXPECT_EQ (s.chordNotes[5].get(), 55);
    s.stopChordRecording();
    EXPECT_FALSE (s.chordRecording.get());
    // Stopping makes the recorded notes the current chord.
    EXPECT_EQ (s.getChordNoteCount(), 6);

    s.resetChord();
    EXPECT_EQ (s.getChordNoteCount(), 0);
    EXPECT_EQ (s.chordRecordCount.load(), 0);
}

TEST (ParamHelperTest, RecordsOnlyWhileArmedAndOnlyMidiNotes)
{
    ParamHelper s;
    s.recordChordNote (60); // REC off
    EXPECT_EQ (s.chordRecordCount.load(), 0);
    EXPECT_EQ (s.getChordNoteCount(), 0);

    s.startChordRecording();
    // -1 and 128 fall outside the MIDI note range and are rejected, while 127 is accepted.
    s.recordChordNote (-1);
    s.recordChordNote (128);
    EXPECT_EQ (s.chordRecordCount.load(), 0);
    s.recordChordNote (127);
    s.stopChordRecording();
    s.recordChordNote (61);
    EXPECT_EQ (s.chordRecordCount.load(), 1);
    EXPECT_EQ (s.chordNotes[0].get(), 127);
    // The slot after the one recorded note stays empty.
    EXPECT_EQ (s.chordNotes[1].get(), -1);
}

TEST (ParamHelperTest, KeysRecordedFromTwoThreadsFillSixDistinctSlots)
{
    // Host notes (audio thread) and on-screen keys (message thread) record at the same time:
    // each slot is claimed once, and the count never passes six.
    for (int round = 0; round < 50; ++round)
    {
        // A fresh helper each round. The two threads play disjoint ranges (20..39 and 80..99), so
        // a duplicate note could only come from two writers claiming one slot. Fifty rounds vary
        // the interleaving.
        ParamHelper s;
        s.startChordRecording();
        auto play = [&s] (int firstNote) {
            for (int n = firstNote; n < firstNote + 20; ++n)
                s.recordChordNote (n);
        };
        std::thread audio (play, 20);
        std::thread message (play, 80);
        audio.join();
        message.join();

        ASSERT_EQ (s.chordRecordCount.load(), ParamHelper::chordSize);
        std::set<int> notes;
        for (auto& n : s.chordNotes)
            notes.insert (n.get());
        // Six distinct notes and no -1 mean no slot was written twice and none was left empty.
        EXPECT_EQ (notes.size(), (size_t) ParamHelper::chordSize);
        EXPECT_EQ (notes.count (-1), 0u);
    }
}

TEST (ParamHelperTest, LoadingAStoredChordIgnoresBadIndices)
{
    ParamHelper s;
    s.loadStoredChord (13);
    EXPECT_EQ (s.getChordNoteCount(), 3);
    EXPECT_EQ (s.chordNotes[2].get(), 67);
    // Indices 16 and -1 are ignored and chord 13 stays loaded.
    s.loadStoredChord (16);
    s.loadStoredChord (-1);
    EXPECT_EQ (s.chordNotes[1].get(), 64);
}

struct CalibrationCase
{
    float raw;
    float offset, factor, panLeft, panRight;
};

TEST (VoiceTuningTest, DerivedValuesFollowEveryRawValue)
{
    // The four cases fit offset = 4 * (raw - 0.5)^3 and factor = 1 + offset. At raw 0.75: 4 *
    // 0.25^3 = 0.0625. Pan is 4/3 * (1 - raw^2) on the left and 4/3 * (1 - (1 - raw)^2) on the
    // right, so raw 0.5 gives 1.0 on both sides.
    const CalibrationCase cases[] = {
        { 0.5f, 0.0f, 1.0f, 1.0f, 1.0f },
        { 0.0f, -0.5f, 0.5f, 1.3333334f, 0.0f },
        { 1.0f, 0.5f, 1.5f, 0.0f, 1.3333334f },
        { 0.75f, 0.0625f, 1.0625f, 1.3333334f * (1.0f - 0.5625f), 1.3333334f * (1.0f - 0.0625f) },
    };
    VoiceTuning t;
    for (const auto& c : cases)
    {
        // Setting every value to the same raw lets one case check all the derived fields at once.
        for (int i = 0; i < VoiceTuning::NumValues; ++i)
            t.setValue (i, c.raw);
        EXPECT_FLOAT_EQ (t.cutoffOffset.get(), c.offset) << c.raw;
        EXPECT_FLOAT_EQ (t.detuneOffset.get(), c.offset);
        EXPECT_FLOAT_EQ (t.attackFactor.get(), c.factor);
        EXPECT_FLOAT_EQ (t.decayFactor.get(), c.factor);
        EXPECT_FLOAT_EQ (t.releaseFactor.get(), c.factor);
        EXPECT_FLOAT_EQ (t.panLeft.get(), c.panLeft);
        EXPECT_FLOAT_EQ (t.panRight.get(), c.panRight);
        // getValue returns the raw value that was set, not a derived one.
        EXPECT_FLOAT_EQ (t.getValue (VoiceTuning::Pan), c.raw);
    }
}

TEST (VoiceTuningTest, VoicesShareRecordsModuloSix)
{
    VoiceTuningHandler h;
    // Six records are shared by voice number modulo six: voice 6 uses record 0 and voice 11 uses
    // record 5.
    EXPECT_EQ (h.count, 6);
    EXPECT_EQ (&h.forVoice (0), &h.forVoice (6));
    EXPECT_EQ (&h.forVoice (5), &h.forVoice (11));
    EXPECT_NE (&h.forVoice (1), &h.forVoice (2));
}
