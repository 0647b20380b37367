// Voice allocation rules of BasicVoiceManager, run on a recording voice so every rule can be
// driven precisely (a voice is silent only when the test says its envelope has run out).
#include "engine/voice/VoiceManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The voice type BasicVoiceManager is built on in these tests. It keeps every argument of each
// note-on in public fields so a test can read back what the manager chose, and its silent flag
// changes only on a note-on or when a test sets it.
struct RecordingVoice
{
    // The tuning reference is bound to the calibration record for this index, so
    // settings.voiceTunings must exist before the manager builds its voices.
    RecordingVoice (ParamHelper& s, int i, bool)
        : settings (s), index (i), tuning (s.voiceTunings->forVoice (i))
    {
    }

    // The unnamed flag is ignored. Each call raises the gate, clears silence, marks the
    // calibration record active and counts one more start. The start counter is how tests tell a
    // retriggered voice from one that was only reassigned.
    void setNoteOn (int ch, int note, bool, float vel, int k)
    {
        channel = ch;
        playedNote = note;
        velocity = vel;
        key = k;
        gate = true;
        silent = false;
        tuning.active = true;
        ++starts;
    }
    void setSampleRate (float fs) { sampleRate = fs; }

    ParamHelper& settings;
    int index;
    VoiceTuning& tuning;
    // Voices begin silent, so every voice counts as free until a note first starts it.
    bool gate = false, sustain = false, silent = true;
    int channel = 0, key = 60, playedNote = 60, starts = 0;
    float velocity = 1.0f, aftertouch = 0.0f, sampleRate = 0.0f;
};

// This reports only the test-controlled flag, so a released voice stays non-silent (ringing) until
// a test marks it otherwise.
bool isVoiceSilent (const RecordingVoice& v) noexcept { return v.silent; }

using Manager = BasicVoiceManager<RecordingVoice>;

class VoiceManagerTest : public ::testing::Test
{
protected:
    // The tuning handler is installed first because the manager's constructor creates voices, and
    // each voice constructor looks up its tuning record.
    VoiceManagerTest()
    {
        settings.voiceTunings.reset (new VoiceTuningHandler());
        manager = std::make_unique<Manager> (settings);
    }

    // This returns the lowest-index gated voice playing the note, or -1. A released voice is not
    // found even while it still rings.
    int voiceOf (int note)
    {
        for (int i = 0; i < Manager::maxVoices; ++i)
            if (manager->getVoice (i).gate && manager->getVoice (i).playedNote == note)
                return i;
        return -1;
    }

    // Release a voice and let its envelope run out.
    void releaseFully (int note)
    {
        // Every voice whose last played note matches is marked silent, gated or not, so older
        // releases of the same note go quiet too.
        manager->setNoteOff (note);
        for (int i = 0; i < Manager::maxVoices; ++i)
            if (manager->getVoice (i).playedNote == note)
                manager->getVoice (i).silent = true;
    }

    // Slots are filled from 0 upward, and slots beyond the list keep whatever they held before.
    void setChord (std::initializer_list<int> notes)
    {
        int slot = 0;
        for (int n : notes)
            settings.chordNotes[slot++] = n;
    }

    ParamHelper settings;
    std::unique_ptr<Manager> manager;
};
} // namespace

// A fresh manager has twelve voices at 44100 Hz, and twelve voices means polyphonic.
TEST_F (VoiceManagerTest, BuildsTwelveVoicesAtTheDefaultRate)
{
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (manager->getVoice (i).index, i);
        EXPECT_EQ (manager->getVoice (i).sampleRate, 44100.0f);
    }
    EXPECT_EQ (manager->getVoiceCount(), 12);
    EXPECT_FALSE (manager->isMono());
}

// Notes 40 to 51 take voices 0 to 11 in order. With none free, note 70 takes voice 0 and note 71
// takes voice 1.
TEST_F (VoiceManagerTest, ThirteenthNoteStealsTheOldest)
{
    for (int n = 0; n < 12; ++n)
        manager->setNoteOn (1, 40 + n, 1.0f);
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ (voiceOf (40 + n), n) << "note " << 40 + n;

    manager->setNoteOn (1, 70, 1.0f);
    EXPECT_EQ (voiceOf (70), 0);  // voice 0 started first
    manager->setNoteOn (1, 71, 1.0f);
    EXPECT_EQ (voiceOf (71), 1);
}

// One voice receives all three note-ons of key 60: two while gated and one after the release,
// hence three starts.
TEST_F (VoiceManagerTest, RepeatedKeyReusesItsVoice)
{
    manager->setNoteOn (1, 60, 1.0f);
    manager->setNoteOn (1, 64, 1.0f);
    const int first = voiceOf (60);

    // Still gated.
    manager->setNoteOn (1, 60, 0.5f);
    EXPECT_EQ (voiceOf (60), first);

    // Released but still ringing: rule 2 prefers it to the free voices.
    manager->setNoteOff (60);
    manager->setNoteOn (1, 60, 0.5f);
    EXPECT_EQ (voiceOf (60), first);
    EXPECT_EQ (manager->getVoice (first).starts, 3);
}

// Voice 0 is released but not silent, so note 62 goes to voice 1. Once voice 1 is silent it is the
// first free voice again.
TEST_F (VoiceManagerTest, RingingVoiceIsNotFreeButSilentOneIs)
{
    manager->setNoteOn (1, 60, 1.0f);  // voice 0
    manager->setNoteOff (60);          // releasing, not silent
    manager->setNoteOn (1, 62, 1.0f);
    EXPECT_EQ (voiceOf (62), 1);       // rule 4 skips the ringing voice 0

    releaseFully (62);                 // voice 1 silent
    manager->setNoteOn (1, 65, 1.0f);
    EXPECT_EQ (voiceOf (65), 1);       // first silent voice
}

// Voice 5 was released before voice 3, yet voice 3 is taken first, so release order does not
// decide between released voices.
TEST_F (VoiceManagerTest, AllGatedOrRingingStealsOldestReleasedFirst)
{
    for (int n = 0; n < 12; ++n)
        manager->setNoteOn (1, 40 + n, 1.0f);
    manager->setNoteOff (45);  // voice 5 releases (still ringing)
    manager->setNoteOff (43);  // voice 3 releases
    manager->setNoteOn (1, 80, 1.0f);
    EXPECT_EQ (voiceOf (80), 3);  // the oldest released voice in recent-use order
    manager->setNoteOn (1, 81, 1.0f);
    EXPECT_EQ (voiceOf (81), 5);
}

// With four voices in round-robin, the first note lands on voice 1 and the cycle wraps from 3 back
// to 0.
TEST_F (VoiceManagerTest, RoundRobinCyclesThroughTheVoicesInUse)
{
    settings.RoundRobinMode = true;
    manager->setVoiceCount (4);
    const int expected[] = { 1, 2, 3, 0, 1, 2 };
    for (int i = 0; i < 6; ++i)
    {
        manager->setNoteOn (1, 50 + i, 1.0f);
        EXPECT_EQ (voiceOf (50 + i), expected[i]);
    }
}

// Releasing the newer key retriggers voice 0 with the key still held. Releasing the last key drops
// the gate, and voices 1 to 11 are never started.
TEST_F (VoiceManagerTest, MonoUsesLastNotePriorityOnVoiceZero)
{
    manager->setVoiceCount (1);
    ASSERT_TRUE (manager->isMono());

    manager->setNoteOn (1, 60, 1.0f);
    manager->setNoteOn (1, 64, 0.8f);
    auto& v0 = manager->getVoice (0);
    EXPECT_EQ (v0.playedNote, 64);

    manager->setNoteOff (64);  // back to the key still held
    EXPECT_EQ (v0.playedNote, 60);
    EXPECT_EQ (v0.key, 60);
    EXPECT_TRUE (v0.gate);

    manager->setNoteOff (60);
    EXPECT_FALSE (v0.gate);
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ (manager->getVoice (i).starts, 0);
}

// Releasing a key that is not sounding leaves the start count unchanged and only removes that key
// from the held list.
TEST_F (VoiceManagerTest, MonoReleasingAnOlderKeyOnlyForgetsIt)
{
    manager->setVoiceCount (1);
    manager->setNoteOn (1, 60, 1.0f);
    manager->setNoteOn (1, 64, 1.0f);
    const int startsBefore = manager->getVoice (0).starts;
    manager->setNoteOff (60);
    EXPECT_EQ (manager->getVoice (0).playedNote, 64);
    EXPECT_EQ (manager->getVoice (0).starts, startsBefore);
    ASSERT_EQ (manager->getHeldNotes().size(), 1u);
    EXPECT_EQ (manager->getHeldNotes().front(), 64);
}

TEST_F (VoiceManagerTest, AKeyStruckTwiceIsReleasedByItsOneNoteOff)
{
    // Hosts and keyboards may send a second note-on of a held key without a note-off between;
    // in every way of playing, the key's one note-off must release what it started.
    struct Mode
    {
        const char* name;
        int voiceCount;
        std::vector<int> chord;
        bool fixedVoices;
    };
    // An empty chord means the key plays alone. fixedVoices selects the fixed-voice chord mode
    // through PortamentoChordOriginalMode.
    const Mode modes[] = {
        { "polyphonic", 12, {}, false },
        { "mono", 1, {}, false },
        { "polyphonic chord", 12, { 60, 64 }, false },
        { "fixed-voice chord", 12, { 60, 64 }, true },
    };
    for (const auto& mode : modes)
    {
        SCOPED_TRACE (mode.name);
        // A new manager per mode keeps voices and held notes from leaking between modes. The
        // settings are shared, so all chord slots are cleared to -1 before this mode's chord is
        // written.
        manager = std::make_unique<Manager> (settings);
        manager->setVoiceCount (mode.voiceCount);
        for (auto& n : settings.chordNotes)
            n = -1;
        int slot = 0;
        for (int n : mode.chord)
            settings.chordNotes[slot++] = n;
        settings.PortamentoChordOriginalMode = mode.fixedVoices;

        manager->setNoteOn (1, 62, 1.0f);
        manager->setNoteOn (1, 62, 0.9f);
        manager->setNoteOff (62);
        for (int i = 0; i < Manager::maxVoices; ++i)
            EXPECT_FALSE (manager->getVoice (i).gate) << "voice " << i;
        EXPECT_TRUE (manager->getHeldNotes().empty());
    }
}

TEST_F (VoiceManagerTest, ArpeggiatorNotesTakeTheMonoPath)
{
    // The five-argument note-on with its last flag set plays played note 67 under key 99 on voice
    // 0 and returns that voice.
    auto* voice = manager->setNoteOn (1, 67, 99, 0.7f, true);
    EXPECT_EQ (voice, &manager->getVoice (0));
    EXPECT_EQ (voice->key, 99);
    EXPECT_EQ (voice->playedNote, 67);
}

// One key, the chord slot values, and the note expected on voice k for slot k.
struct ChordCase
{
    int key;
    std::vector<int> slots;
    std::vector<int> expected;
};

TEST_F (VoiceManagerTest, FixedVoiceChordPlaysEachSlotOnItsOwnVoiceWithClamping)
{
    settings.PortamentoChordOriginalMode = true;
    // Each slot plays key + slot - 60, clamped to 0..127. For key 62 with slots 60, 64 and 67 that
    // gives 62, 66 and 69. Key 127 with slot 67 gives 134, which clamps to 127.
    const ChordCase cases[] = {
        { 62, { 60, 64, 67 }, { 62, 66, 69 } },
        { 0, { 60, 72 }, { 0, 12 } },
        { 127, { 60, 67 }, { 127, 127 } },
        { 5, { 50, 95 }, { 0, 40 } },  // 5 + 50 is below 61: plays note 0
    };
    for (const auto& c : cases)
    {
        for (auto& n : settings.chordNotes)
            n = -1;
        int slot = 0;
        for (int n : c.slots)
            settings.chordNotes[slot++] = n;
        // In fixed-voice chord mode, note-on returns no voice.
        EXPECT_EQ (manager->setNoteOn (1, c.key, c.key, 1.0f, false), nullptr);
        for (size_t k = 0; k < c.expected.size(); ++k)
        {
            EXPECT_EQ (manager->getVoice ((int) k).playedNote, c.expected[k]) << "key " << c.key << " slot " << k;
            EXPECT_EQ (manager->getVoice ((int) k).key, c.key);
        }
        // Releasing the key here means the next case starts with every gate down.
        manager->setNoteOff (c.key);
    }
}

TEST_F (VoiceManagerTest, FixedVoiceChordReturnsToThePreviousKey)
{
    settings.PortamentoChordOriginalMode = true;
    setChord ({ 60, 64 });
    // Key 60 plays 60 and 64 on voices 0 and 1. Key 65 then moves voice 0 to 65, and its release
    // brings voice 0 back to 60.
    manager->setNoteOn (1, 60, 1.0f);
    manager->setNoteOn (1, 65, 1.0f);
    EXPECT_EQ (manager->getVoice (0).playedNote, 65);
    manager->setNoteOff (65);
    EXPECT_EQ (manager->getVoice (0).playedNote, 60);
    EXPECT_EQ (manager->getVoice (1).playedNote, 64);
    EXPECT_TRUE (manager->getVoice (1).gate);
    manager->setNoteOff (60);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (manager->getVoice (i).gate);
}

TEST_F (VoiceManagerTest, PolyphonicChordUsesFreeVoicesAndReleasesByKey)
{
    setChord ({ 60, 64, 67 });
    // Slots 60, 64 and 67 on key 50 give notes 50, 54 and 57, and the returned voice is the one
    // for the last slot.
    auto* last = manager->setNoteOn (1, 50, 50, 1.0f, false);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->playedNote, 57);
    EXPECT_NE (voiceOf (50), -1);
    EXPECT_NE (voiceOf (54), -1);
    EXPECT_NE (voiceOf (57), -1);
    // All three chord voices carry key 50, so one note-off releases them all.
    manager->setNoteOff (50);
    EXPECT_EQ (voiceOf (50), -1);
    EXPECT_EQ (voiceOf (54), -1);
    EXPECT_EQ (voiceOf (57), -1);
}

TEST_F (VoiceManagerTest, ChordIsNotPlayedWhileRecording)
{
    setChord ({ 60, 64, 67 });
    // While a chord is being recorded, the key plays alone on the first free voice.
    settings.chordRecording = true;
    manager->setNoteOn (1, 50, 1.0f);
    EXPECT_EQ (voiceOf (50), 0);
    EXPECT_EQ (voiceOf (54), -1);
}

TEST_F (VoiceManagerTest, HeldVoicesKeepSustainUntilReset)
{
    manager->setNoteOn (1, 60, 1.0f);
    for (int i = 0; i < 12; ++i)
        manager->getVoice (i).sustain = true;  // what the hold switch does
    manager->setNoteOff (60);
    auto& v = manager->getVoice (0);
    EXPECT_FALSE (v.gate);
    EXPECT_TRUE (v.sustain);

    // allNotesOff changes no voice by itself. The audio thread's reset pass clears sustain and
    // lowers the request flag.
    manager->allNotesOff();
    EXPECT_TRUE (v.sustain);  // nothing happens until the audio thread's reset pass
    manager->safeResetByAudioThread();
    EXPECT_FALSE (v.sustain);
    EXPECT_FALSE (manager->resetRequested.load());
}

TEST_F (VoiceManagerTest, ResetInMonoKeepsVoiceZeroSounding)
{
    manager->setVoiceCount (1);
    manager->setNoteOn (1, 60, 1.0f);
    manager->allNotesOff();
    manager->safeResetByAudioThread();
    // In mono mode the reset empties the held-key list but leaves voice 0 gated.
    EXPECT_TRUE (manager->getVoice (0).gate);
    EXPECT_TRUE (manager->getHeldNotes().empty());
}

TEST_F (VoiceManagerTest, ReleaseClearsTheCalibrationHighlight)
{
    // setNoteOn of the voice raises the highlight, and the manager's note-off lowers it.
    manager->setNoteOn (1, 60, 1.0f);
    auto& v = manager->getVoice (0);
    EXPECT_TRUE (v.tuning.active.get());
    manager->setNoteOff (60);
    EXPECT_FALSE (v.tuning.active.get());
}

TEST_F (VoiceManagerTest, ChannelPressureReachesOnlyItsChannelUnlessMono)
{
    manager->setNoteOn (1, 60, 1.0f);
    manager->setNoteOn (2, 64, 1.0f);
    // In polyphonic mode, pressure reaches only voices playing on channel 2.
    manager->setChannelPressureValue (2, 0.5f);
    EXPECT_EQ (manager->getVoice (voiceOf (60)).aftertouch, 0.0f);
    EXPECT_EQ (manager->getVoice (voiceOf (64)).aftertouch, 0.5f);

    manager->setVoiceCount (1);
    // In mono mode, pressure on channel 9 still reaches voice 0, even though its note came on
    // channel 1.
    manager->setChannelPressureValue (9, 0.25f);
    EXPECT_EQ (manager->getVoice (0).aftertouch, 0.25f);
}

TEST_F (VoiceManagerTest, RecentListHoldsEachVoiceOnce)
{
    // Voice 1 goes silent while still listed, is started again by rule 4, and must not leave
    // a stale entry behind that rule 6 would later steal.
    manager->setNoteOn (1, 40, 1.0f);  // v0
    manager->setNoteOn (1, 41, 1.0f);  // v1
    releaseFully (41);
    manager->setNoteOn (1, 42, 1.0f);  // v1 again (first silent)
    EXPECT_EQ (voiceOf (42), 1);
    const auto& recent = manager->getRecentVoices();
    // Voice 1 must appear exactly once among the recent-voice pointers after being started twice.
    EXPECT_EQ (std::count (recent.begin(), recent.end(), &manager->getVoice (1)), 1);
}
