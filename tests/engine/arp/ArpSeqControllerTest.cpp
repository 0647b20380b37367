/*
 * Drives the arpeggiator controller against a fake voice manager that records every note-on and
 * hands out two voices in turn. A fixture presses keys through setNoteOn and then calls process
 * sample by sample until a given number of steps has been played, so mode, range, hold and release
 * behaviour are read back as lists of notes. Further tests set the rate free or synced to a host
 * tempo and check the phase object's per-sample increment, its rate text and its alignment to a
 * host position.
 */
#include "engine/arp/ArpSeqController.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Holds only the output the controller carries from one step's voice to the next.
struct FakeSmoother
{
    float output = 0.0f;
};

struct FakeVoice
{
    float aftertouch = 0.0f;
    FakeSmoother cutoffSmoother;
};

// Records what the arpeggiator plays; hands out two voices alternately so the
// take-over of aftertouch and cutoff can be seen.
class FakeVoiceManager : public ArpVoiceManagerInterface<FakeVoice>
{
public:
    // Counted so tests can see how often the controller silenced or reset the voices.
    void allNotesOff() override { ++allNotesOffCalls; }
    void safeResetByAudioThread() override { ++resetCalls; }
    // Records each note-on and returns voices[0], voices[1], voices[0] and so on, by the parity of
    // the call count.
    FakeVoice* setNoteOn (int channel, int note, int key, float velocity, bool mono) override
    {
        played.push_back (note);
        lastChannel = channel;
        lastKey = key;
        lastVelocity = velocity;
        lastMono = mono;
        return &voices[(noteOnCalls++) % 2];
    }
    // Note-offs are not recorded; the tests read note-ons only.
    void setNoteOff (int) override {}

    std::vector<int> played;
    int noteOnCalls = 0;
    int allNotesOffCalls = 0;
    int resetCalls = 0;
    int lastChannel = -1;
    int lastKey = -1;
    float lastVelocity = 0.0f;
    bool lastMono = false;
    FakeVoice voices[2];
};

using Controller = ArpSeqController<FakeVoice>;

struct ArpFixture : ::testing::Test
{
    FakeVoiceManager manager;
    // Built over the manager declared just above it.
    Controller arp { manager };

    // Each note on channel 1 with velocity 0.8.
    void press (std::initializer_list<int> notes)
    {
        for (int n : notes)
            arp.setNoteOn (1, n, 0.8f);
    }

    // Runs samples until `count` steps have been played.
    std::vector<int> steps (int count)
    {
        // The list is cleared so only new steps are returned; the cap of ten million samples ends
        // the loop should the steps never come.
        manager.played.clear();
        for (int i = 0; i < 10000000 && (int) manager.played.size() < count; ++i)
            arp.process();
        return manager.played;
    }
};
}

// Mode and range as parameter values, keys in the order pressed, and the expected steps.
struct ModeCase
{
    const char* name;
    int mode;
    int range;
    std::vector<int> keys;
    std::vector<int> expected;
};

class ArpModeTest : public ArpFixture, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P (ArpModeTest, PlaysSequence)
{
    const ModeCase& c = GetParam();
    arp.setMode ((float) c.mode);
    arp.setRange ((float) c.range);
    // Rate 1 is 25 steps a second, as ArpeggiatorPhaseTest shows, about 1764 samples a step.
    arp.setRate (1.0f);
    press ({});
    for (int k : c.keys)
        arp.setNoteOn (1, k, 0.8f);
    // steps collects exactly as many notes as the case expects.
    EXPECT_EQ (steps ((int) c.expected.size()), c.expected) << c.name;
}

// For example, UP over two octaves with 60 and 64 plays the keys, their copies 12 and 24 above,
// then starts over at 60.
INSTANTIATE_TEST_SUITE_P (
    Modes, ArpModeTest,
    ::testing::Values (
        // Keys keep their order of arrival.
        ModeCase { "UP range 0 arrival order", 1, 0, { 67, 60, 64 }, { 67, 60, 64, 67, 60, 64 } },
        ModeCase { "UP two octaves", 1, 2, { 60, 64 }, { 60, 64, 72, 76, 84, 88, 60 } },
        ModeCase { "DOWN one octave", 2, 1, { 60, 64, 67 }, { 72, 67, 64, 60, 79, 76, 72, 67 } },
        ModeCase { "DOWN range 0", 2, 0, { 60, 64, 67 }, { 60, 67, 64, 60, 67 } },
        ModeCase { "U&D", 3, 0, { 60, 64, 67 }, { 60, 64, 67, 64, 60, 64, 67, 64 } },
        ModeCase { "U&D II", 5, 0, { 60, 64, 67 }, { 60, 60, 64, 67, 67, 64, 60, 60 } },
        // Copies above 96 are skipped; DOWN keeps its index formula.
        ModeCase { "UP skips copies above 96", 1, 2, { 70, 80, 90 }, { 70, 80, 90, 82, 92, 94, 70 } },
        ModeCase { "DOWN with skipped copies", 2, 2, { 70, 80, 90 }, { 82, 90, 80, 70, 94, 92, 82 } }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

TEST_F (ArpFixture, RandomModeStaysInsideTheSequence)
{
    // Mode 4 with range 1: the keys and their copies one octave up.
    arp.setMode (4.0f);
    arp.setRange (1.0f);
    arp.setRate (1.0f);
    press ({ 60, 64, 67 });
    const std::vector<int> allowed { 60, 64, 67, 72, 76, 79 };
    std::vector<int> seen;
    for (int note : steps (400))
    {
        ASSERT_NE (std::find (allowed.begin(), allowed.end(), note), allowed.end());
        if (std::find (seen.begin(), seen.end(), note) == seen.end())
            seen.push_back (note);
    }
    // Over 400 steps, every one of the six allowed notes turns up.
    EXPECT_EQ (seen.size(), allowed.size());
}

TEST_F (ArpFixture, RepeatedKeyIsOneEntryAndStepsAreMonophonicLegato)
{
    arp.setMode (1.0f);
    arp.setRange (0.0f);
    // Key 60 pressed twice is held once.
    press ({ 60, 60, 64 });
    EXPECT_EQ (arp.arpeggiator->heldNotes.size(), 2u);
    steps (1);
    // The first step silences and resets the voices once, then plays key 60 in mono with the
    // velocity it was pressed with.
    EXPECT_EQ (manager.allNotesOffCalls, 1);
    EXPECT_EQ (manager.resetCalls, 1);
    EXPECT_TRUE (manager.lastMono);
    EXPECT_EQ (manager.lastKey, 60);
    EXPECT_FLOAT_EQ (manager.lastVelocity, 0.8f);
}

TEST_F (ArpFixture, FirstKeySoundsAtTheNextSample)
{
    arp.setMode (1.0f);
    arp.setRate (0.0f);   // 0.5 Hz: a full step would take 88200 samples
    // Phase 0.1 is far from a step boundary, yet the first key still plays at the next sample.
    arp.phase->phase = 0.1;
    press ({ 60 });
    arp.process();
    EXPECT_EQ (manager.played, std::vector<int> ({ 60 }));
    arp.process();
    // The following sample plays no step.
    EXPECT_EQ (manager.played.size(), 1u);
}

TEST_F (ArpFixture, ReleasingTheOnlyKeySilencesAtOnce)
{
    arp.setMode (1.0f);
    press ({ 60 });
    arp.process();
    const int resetsBefore = manager.allNotesOffCalls;
    // A key that is not held changes nothing.
    arp.setNoteOff (61);   // another note number: nothing changes
    // No setRange call here, so the range of 1 is the controller's own default.
    EXPECT_EQ (arp.arpeggiator->sequenceLength, 1 + 1);   // range 1: 60 and 72
    arp.setNoteOff (60);
    // Releasing the last key silences at once, without a call to process.
    EXPECT_EQ (manager.allNotesOffCalls, resetsBefore + 1);
    EXPECT_EQ (arp.arpeggiator->sequenceLength, 0);
    EXPECT_TRUE (arp.arpeggiator->heldNotes.empty());
}

TEST_F (ArpFixture, HoldLatchesUntilANewKeyAndReleasesWhenTurnedOff)
{
    arp.setMode (1.0f);
    arp.setRange (0.0f);
    arp.setRate (1.0f);
    // Hold is on before the keys are pressed and released.
    arp.setHold (true);
    press ({ 60, 64 });
    arp.setNoteOff (60);
    arp.setNoteOff (64);
    // The released keys keep playing, latched.
    EXPECT_EQ (steps (4), std::vector<int> ({ 60, 64, 60, 64 }));

    // A new key: the sequence holds the keys physically down plus the new one.
    press ({ 67 });
    // With range 0 and no key down, the new key replaces the latched ones: length 1.
    EXPECT_EQ (arp.arpeggiator->sequenceLength, 1);
    EXPECT_EQ (steps (2), std::vector<int> ({ 67, 67 }));

    // Hold off with no key down empties the sequence at the next sample and
    // releases the latched note.
    arp.setNoteOff (67);
    arp.setHold (false);
    const int offBefore = manager.allNotesOffCalls;
    // The sequence empties at the next sample, not when hold is switched off.
    arp.process();
    EXPECT_EQ (arp.arpeggiator->sequenceLength, 0);
    EXPECT_EQ (manager.allNotesOffCalls, offBefore + 1);
}

TEST_F (ArpFixture, SwitchingOffReleasesTheLastStepOnce)
{
    arp.setMode (1.0f);
    press ({ 60 });
    arp.process();
    const int offBefore = manager.allNotesOffCalls;
    // setMode returns false for mode 0, the arpeggiator off.
    EXPECT_FALSE (arp.setMode (0.0f));
    arp.process();
    arp.process();
    // Two samples after switching off, the last step has been released once, not once per sample.
    EXPECT_EQ (manager.allNotesOffCalls, offBefore + 1);
    // The stored mode keeps its last value.
    EXPECT_EQ (arp.arpeggiator->modeSetting, 1);   // the mode is kept
}

TEST_F (ArpFixture, TakesOverAftertouchAndCutoffOfThePreviousStep)
{
    arp.setMode (1.0f);
    arp.setRate (1.0f);
    press ({ 60, 64 });
    // The first step used voices[0]; its aftertouch and cutoff are then set by hand.
    steps (1);
    FakeVoice* first = &manager.voices[0];
    first->aftertouch = 0.4f;
    first->cutoffSmoother.output = 0.7f;
    steps (1);
    // The second step's voice, voices[1], starts from the values of the previous step's voice.
    EXPECT_FLOAT_EQ (manager.voices[1].aftertouch, 0.4f);
    EXPECT_FLOAT_EQ (manager.voices[1].cutoffSmoother.output, 0.7f);
}

TEST_F (ArpFixture, ManyHeldKeysStayInsideTheArrays)
{
    for (int mode : { 3, 5 })
    {
        // A fresh controller for each mode, over the shared manager.
        Controller local { manager };
        local.setMode ((float) mode);
        local.setRange (3.0f);
        // All 128 notes with range 3, more than the sequence can hold.
        for (int n = 0; n < 128; ++n)
            local.setNoteOn (1, n, 0.5f);
        local.process();
        const auto& a = *local.arpeggiator;
        EXPECT_GT (a.sequenceLength, 0) << mode;
        // The sequence is capped at maxSequence.
        EXPECT_LE (a.sequenceLength, Arpeggiator<FakeVoice>::maxSequence) << mode;
        // Up-and-down still turns back at the top.
        EXPECT_EQ (a.sequence[0].note, 0);
        // Further samples step through the capped sequence.
        for (int i = 0; i < 2000; ++i)
            local.process();
    }
}

TEST (ArpeggiatorPhaseTest, FreeRatesAndStartRate)
{
    ArpeggiatorPhase phase;
    // Before any setRate the phase steps at 3.5625 per second.
    EXPECT_NEAR (phase.increment * 44100.0, 3.5625, 1e-4);
    phase.setRate (1.0f);
    EXPECT_NEAR (phase.increment * 44100.0, 25.0, 1e-4);
    EXPECT_EQ (phase.rateText.get(), "25.00 Hz");
    phase.setRate (0.0f);
    EXPECT_NEAR (phase.increment * 44100.0, 0.5, 1e-5);
    EXPECT_EQ (phase.rateText.get(), "0.50 Hz");
}

// A rate setting, its expected text, and the expected steps per second at 120 BPM.
struct SyncCase
{
    float setting;
    const char* text;
    double stepsPerSecondAt120;
};

class ArpSyncTest : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (ArpSyncTest, SyncedValue)
{
    FakeVoiceManager manager;
    Controller arp { manager };
    // Tempo and sync mode are set before the rate is read.
    arp.setHostTempo (120.0f);
    arp.setSyncMode (1.0f);
    arp.setRate (GetParam().setting);
    EXPECT_EQ (arp.getRateText(), GetParam().text);
    EXPECT_NEAR (arp.phase->increment * 44100.0, GetParam().stepsPerSecondAt120, 1e-6);
}

// At 120 BPM, two quarter notes a second: 1/16 gives 2 * 4 = 8 steps, 1/2 gives 1 and 1/4 gives 2;
// setting 2 lies outside the range, shows Invalid and steps 8 times a second here.
INSTANTIATE_TEST_SUITE_P (Values, ArpSyncTest,
                          ::testing::Values (SyncCase { 9.0f / 17.0f, "1/16", 8.0 },
                                             SyncCase { 0.0f, "1/2", 1.0 },
                                             SyncCase { 3.0f / 17.0f, "1/4", 2.0 },
                                             SyncCase { 11.0f / 17.0f, "1/16T", 12.0 },
                                             SyncCase { 15.0f / 17.0f, "1/64", 24.0 },
                                             SyncCase { 1.0f, "1/64T", 36.0 },
                                             SyncCase { 2.0f, "Invalid", 8.0 }));

TEST_F (ArpFixture, SyncedSixteenthsStepEightTimesPerSecond)
{
    arp.setMode (1.0f);
    arp.setHostTempo (120.0f);
    arp.setSyncMode (1.0f);
    arp.setRate (9.0f / 17.0f);
    press ({ 60 });
    manager.played.clear();
    // One second at 44100 Hz.
    for (int i = 0; i < 44100; ++i)
        arp.process();
    EXPECT_EQ (manager.played.size(), 8u);
}

TEST_F (ArpFixture, StepFollowsSampleRateChange)
{
    arp.setRate (1.0f);
    // The free rate of 25 steps a second holds at the new rate.
    arp.setSampleRate (96000.0f);
    EXPECT_NEAR (arp.phase->increment * 96000.0, 25.0, 1e-4);
    arp.setSyncMode (1.0f);
    arp.setHostTempo (120.0f);
    arp.setRate (9.0f / 17.0f);
    arp.setSampleRate (48000.0f);
    // The synced 1/16 rate still steps 8 times a second at 120 BPM after the change.
    EXPECT_NEAR (arp.phase->increment * 48000.0, 8.0, 1e-9);
}

TEST_F (ArpFixture, HostPositionCrossingAStepFlagsABeat)
{
    arp.setMode (1.0f);
    // Sync mode 2 follows the host position.
    arp.setSyncMode (2.0f);
    arp.setRate (9.0f / 17.0f);   // factor 1: four steps per quarter note
    arp.phase->phase = 0.97;
    // 2.3 quarter notes at four steps each is 9.2 steps, so the phase becomes 0.2; coming from
    // 0.97, that crosses a step boundary and flags a host beat.
    arp.alignToHost (120.0, 2.3, true);
    EXPECT_NEAR (arp.phase->phase, 0.2, 1e-9);
    EXPECT_TRUE (arp.phase->hostBeat);

    // Pre-roll (negative position) and a tempo of 0 keep the phase in 0..1.
    arp.alignToHost (0.0, -3.3, true);
    EXPECT_GE (arp.phase->phase, 0.0);
    EXPECT_LT (arp.phase->phase, 1.0);
    EXPECT_GT (arp.phase->increment, 0.0);
}

TEST_F (ArpFixture, InvalidHostTempoIsIgnored)
{
    arp.setSyncMode (1.0f);
    arp.setHostTempo (120.0f);
    arp.setRate (9.0f / 17.0f);
    const double before = arp.phase->increment;
    // A tempo of 0 and a negative tempo both leave the increment unchanged.
    arp.setHostTempo (0.0f);
    arp.setHostTempo (-5.0f);
    EXPECT_EQ (arp.phase->increment, before);
}
