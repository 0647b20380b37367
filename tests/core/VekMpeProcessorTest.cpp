/*
 * Tests VekMpeProcessor with a recording note target. The fixture points noteTarget at
 * RecordingNotes and feeds messages straight to the processor's instrument. It then reads the
 * per-note records (bend, pressure and timbre targets and their smoothers), the master bend, the
 * sounding-notes snapshot and the note events sent out. Parameter changes go through
 * parameterChanged and take effect only when applyPendingChanges runs, which is why switchMpe
 * calls both. Other tests call the CLAP setters directly, check the pressure curve, the smoothing
 * coefficients per sample rate, and resetSettings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/VekConstants.h"
#include "core/VekMpeProcessor.h"

namespace
{
// One call the target saw; note-offs carry no channel or velocity and are stored as 0.
struct NoteEvent
{
    bool on;
    int channel;
    int note;
    float velocity;
};

// Note target that logs calls and reports itself as polyphonic.
struct RecordingNotes final : VekMpeInterface
{
    std::vector<NoteEvent> events;
    void setNoteOn (int channel, int note, float velocity) override { events.push_back ({ true, channel, note, velocity }); }
    void setNoteOff (int note) override { events.push_back ({ false, 0, note, 0.0f }); }
    bool isMono() override { return false; }
};

struct VekMpeProcessorTest : ::testing::Test
{
    VekMpeProcessor mpe;
    RecordingNotes notes;

    void SetUp() override { mpe.noteTarget = &notes; }

    // Both steps are needed: parameterChanged only records the switch, and applyPendingChanges
    // carries it out.
    void switchMpe (bool on)
    {
        mpe.parameterChanged (vek::paramMpeEnabled, on ? 1.0f : 0.0f);
        mpe.applyPendingChanges();
    }

    // Skips the processor's own MIDI entry point. The processor reacts to what the instrument
    // reports, which is how note events reach the target.
    void send (const juce::MidiMessage& m) { mpe.instrument.processNextMidiEvent (m); }
    // Records are indexed by key, 0 to 127.
    const MpeNoteRecord& record (int note) const { return mpe.noteRecords[(size_t) note]; }
};

// asSignedFloat of a 14-bit bend value, as the MPE wire format defines it.
float signedBend (int v) { return v < 8192 ? (v - 8192) / 8192.0f : (v - 8192) / 8191.0f; }
} // namespace

TEST_F (VekMpeProcessorTest, StartsPassiveInLegacyModeAtThePlaceholderRate)
{
    EXPECT_FALSE (mpe.isMpeOn());
    // Before any setSampleRate the ramps run at 100 Hz, and each record's settings point back to
    // the processor.
    EXPECT_FLOAT_EQ (record (0).pressureRamp.sampleRate, 100.0f);
    EXPECT_EQ (record (64).settings, &mpe);

    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    EXPECT_TRUE (notes.events.empty()); // the per-sample dispatch plays notes while MPE is off

    mpe.setMpePressure (60, 1.0f); // a CLAP pressure expression while MPE is off
    EXPECT_EQ (record (60).pressureTarget, 0.0f);
}

TEST_F (VekMpeProcessorTest, PerNoteBendOnMemberChannelsAndMasterBendOnChannelOne)
{
    // Stored now; it becomes the zone's master range when MPE is switched on.
    mpe.parameterChanged (vek::paramBenderRange, 12.0f);
    switchMpe (true);
    ASSERT_TRUE (mpe.isMpeOn());
    notes.events.clear();

    send (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 127));
    ASSERT_EQ (notes.events.size(), 1u);
    EXPECT_TRUE (notes.events[0].on);
    EXPECT_EQ (notes.events[0].channel, 3);
    // Velocity is 7-bit value / 127, so 127 gives 1.0.
    EXPECT_FLOAT_EQ (notes.events[0].velocity, 1.0f);

    // Member channel: per-note bend over 48 semitones; the smoother is not jumped after the start.
    send (juce::MidiMessage::pitchWheel (3, 12288));
    // signedBend(12288) = 4096 / 8191, about 0.50006, which times 48 is about 24.003 semitones.
    EXPECT_NEAR (record (60).noteBendTarget, signedBend (12288) * 48.0f, 1e-4f);
    EXPECT_EQ (record (60).bendSmoother.output, 0.0f);
    EXPECT_NEAR (record (60).masterBend, 0.0f, 1e-5f);
    // The master wheel is kept as 0 to 1 with 0.5 at centre, so an untouched wheel reads 0.5.
    EXPECT_NEAR (mpe.masterPitchbend.load(), 0.5f, 1e-5f);

    // Master channel: the zone's bend reaches the note as master bend, not as per-note bend.
    send (juce::MidiMessage::pitchWheel (1, 16383));
    EXPECT_NEAR (record (60).noteBendTarget, signedBend (12288) * 48.0f, 1e-4f);
    // 16383 gives +1. masterBend is the normalised wheel, 1.0 and not 12 semitones, even with a
    // bender range of 12.
    EXPECT_NEAR (record (60).masterBend, 1.0f, 1e-4f);
    EXPECT_NEAR (mpe.masterPitchbend.load(), 1.0f, 1e-4f);

    // A note on the master channel itself takes no per-note bend: its whole bend is master bend.
    send (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 64));
    send (juce::MidiMessage::pitchWheel (1, 4096));
    EXPECT_EQ (record (62).noteBendTarget, 0.0f);
    // 4096 gives (4096 - 8192) / 8192 = -0.5.
    EXPECT_NEAR (record (62).masterBend, signedBend (4096), 1e-4f);
}

TEST_F (VekMpeProcessorTest, NoteStartJumpsSmoothedValuesToTheChannelState)
{
    switchMpe (true);
    mpe.rise = 0.25f; // 500 ms
    mpe.fall = 0.5f;  // 1000 ms
    // At 48 kHz, 500 ms rise gives a linear step of 1/24000 per sample, and 1000 ms fall gives a
    // coefficient of exp(-1/48000).
    mpe.setSampleRate (48000.0f);

    // Expression sent before the note on the same member channel starts the note there.
    send (juce::MidiMessage::pitchWheel (5, 4096));
    send (juce::MidiMessage::noteOn (5, 70, (juce::uint8) 90));
    const auto& r = record (70);
    EXPECT_FALSE (r.starting);
    EXPECT_EQ (r.bendSmoother.output, r.noteBendTarget);
    EXPECT_EQ (r.pressureRamp.value, r.pressureTarget);
    EXPECT_EQ (r.timbreRamp.value, r.timbreTarget);
    EXPECT_FLOAT_EQ (r.pressureRamp.riseMs, 500.0f);
    EXPECT_FLOAT_EQ (r.timbreRamp.fallMs, 1000.0f);
    EXPECT_FLOAT_EQ (r.pressureRamp.riseStep, 1.0f / 24000.0f);
    EXPECT_FLOAT_EQ (r.timbreRamp.fallCoef, std::exp (-1.0f / 48000.0f));
}

TEST (VekMpeProcessor, PressureSkew)
{
    // p is the 14-bit middle, about 0.50003; scale 1 bends it up to about 0.75 and scale 0 down to
    // about 0.25.
    const float p = 8192.0f / 16383.0f;
    struct Case { float scale, pressure, expected; };
    // Between scales the curve blends its neighbours. At 0.75 it is half hard, 1 - 0.7^2 = 0.51,
    // and half linear, 0.3, which gives 0.405. At 0.25 it is half p^2 and half p, which gives
    // 0.195.
    const Case cases[] = {
        { 1.0f, p, 1.0f - (1.0f - p) * (1.0f - p) }, // harder
        { 0.5f, p, p },                               // linear
        { 0.0f, p, p * p },                           // softer
        { 0.0f, 1.0f, 1.0f },
        { 1.0f, 0.0f, 0.0f },
        { 0.75f, 0.3f, 2.0f * (0.25f * (1.0f - 0.49f) + 0.25f * 0.3f) },
        { 0.25f, 0.3f, 2.0f * 0.3f * (0.25f * 0.3f + 0.25f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (VekMpeProcessor::skewPressure (c.pressure, c.scale), c.expected, 1e-6f)
            << "scale " << c.scale << " pressure " << c.pressure;
}

TEST_F (VekMpeProcessorTest, ChannelPressureAndTimbreReachTheRecord)
{
    switchMpe (true);
    send (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100));

    // 7-bit 64 becomes 8192 (64 << 7). With the starting pressureScale of 1, the hard curve gives
    // about 0.75.
    send (juce::MidiMessage::channelPressureChange (3, 64)); // 14-bit 8192
    const float p = 8192.0f / 16383.0f;
    EXPECT_NEAR (record (60).pressureTarget, 1.0f - (1.0f - p) * (1.0f - p), 1e-5f);

    // The instrument reports changes only: the next value differs from the last one.
    mpe.pressureScale = 0.5f;
    send (juce::MidiMessage::channelPressureChange (3, 32)); // 14-bit 4096
    // At 0.5 the curve is linear: 4096 / 16383 is about 0.25.
    EXPECT_NEAR (record (60).pressureTarget, 4096.0f / 16383.0f, 1e-5f);

    send (juce::MidiMessage::controllerEvent (3, 74, 0)); // lowest timbre
    EXPECT_NEAR (record (60).timbreTarget, -1.0f, 1e-5f);
    send (juce::MidiMessage::controllerEvent (3, 74, 64)); // centre
    EXPECT_NEAR (record (60).timbreTarget, 0.0f, 1e-5f);
    // Unipolar timbre maps controller 0 to 127 onto 0 to 1 instead of -1 to 1.
    mpe.bipolarTimbre = false;
    send (juce::MidiMessage::controllerEvent (3, 74, 0));
    EXPECT_NEAR (record (60).timbreTarget, 0.0f, 1e-5f);
    send (juce::MidiMessage::controllerEvent (3, 74, 64));
    EXPECT_NEAR (record (60).timbreTarget, 0.5f, 1e-5f);

    // Release clears the targets and stops the engine's note.
    notes.events.clear();
    send (juce::MidiMessage::noteOff (3, 60));
    EXPECT_EQ (record (60).pressureTarget, 0.0f);
    EXPECT_EQ (record (60).timbreTarget, 0.0f);
    ASSERT_EQ (notes.events.size(), 1u);
    EXPECT_FALSE (notes.events[0].on);
    EXPECT_EQ (notes.events[0].note, 60);
}

TEST_F (VekMpeProcessorTest, ClapSettersActOnlyWhileOnAndOnlyForValidNotes)
{
    switchMpe (true);
    // Key 40 has no playing note; the setters need MPE on, not a note down.
    mpe.setMpeNotePitchbend (40, -2.5f);
    mpe.setMpeTimbre (40, 0.25f);
    mpe.setMpePressure (40, 1.0f);
    EXPECT_EQ (record (40).noteBendTarget, -2.5f);
    EXPECT_EQ (record (40).timbreTarget, 0.25f);
    EXPECT_EQ (record (40).pressureTarget, 1.0f);

    // Keys outside 0 to 127 are given to every setter, master bend included.
    for (int bad : { -1, 128, 1000 })
    {
        mpe.setMpePressure (bad, 1.0f);
        mpe.setMpeNotePitchbend (bad, 1.0f);
        mpe.setMpeTimbre (bad, 1.0f);
        mpe.setMpeMasterPitchbend (bad, 1.0f);
    }

    // Once off, per-note bend is no longer written, but master bend still is.
    switchMpe (false);
    mpe.setMpeNotePitchbend (40, 7.0f);
    EXPECT_EQ (record (40).noteBendTarget, -2.5f);
    mpe.setMpeMasterPitchbend (40, 0.25f); // master bend also while off
    EXPECT_EQ (record (40).masterBend, 0.25f);
}

TEST_F (VekMpeProcessorTest, SettersRefuseWhatIsNotANumberAndHoldTheRestToItsRange)
{
    switchMpe (true);
    mpe.pressureScale = 0.5f; // the linear pressure curve
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // A value that is not finite leaves the record as it was; a finite one is held to its range.
    struct Case
    {
        float in;
        float pressure, timbre, noteBend, masterBend;
    };
    // Ranges: pressure 0 to 1, timbre -1 to 1, note bend ±120 semitones, master bend ±1. So 7.0 is
    // held to 1 everywhere except note bend, where it fits.
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },       // inside every range: taken as it is
        { nan, 0.5f, 0.5f, 0.5f, 0.5f },        // refused: the values before stay
        { inf, 0.5f, 0.5f, 0.5f, 0.5f },
        { -inf, 0.5f, 0.5f, 0.5f, 0.5f },
        { 1.0e20f, 1.0f, 1.0f, 120.0f, 1.0f },  // held to the top of each range
        { -1.0e20f, 0.0f, -1.0f, -120.0f, -1.0f },
        { 7.0f, 1.0f, 1.0f, 7.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        mpe.setMpePressure (40, c.in);
        mpe.setMpeTimbre (40, c.in);
        mpe.setMpeNotePitchbend (40, c.in);
        mpe.setMpeMasterPitchbend (40, c.in);
        EXPECT_FLOAT_EQ (record (40).pressureTarget, c.pressure);
        EXPECT_FLOAT_EQ (record (40).timbreTarget, c.timbre);
        EXPECT_FLOAT_EQ (record (40).noteBendTarget, c.noteBend);
        EXPECT_FLOAT_EQ (record (40).masterBend, c.masterBend);
    }

    // Unipolar timbre maps the held value; any pressure skew stays inside 0..1.
    mpe.bipolarTimbre = false;
    // The value is held to -1 first, which unipolar timbre maps to 0.
    mpe.setMpeTimbre (40, -1.0e20f);
    EXPECT_FLOAT_EQ (record (40).timbreTarget, 0.0f);
    // Pressure is held to 1, and each curve maps 1 to 1.
    for (const float skew : { 0.0f, 0.25f, 1.0f })
    {
        mpe.pressureScale = skew;
        mpe.setMpePressure (40, 1.0e20f);
        EXPECT_FLOAT_EQ (record (40).pressureTarget, 1.0f) << skew;
    }
}

TEST_F (VekMpeProcessorTest, SwitchingIsCarriedOutOnTheAudioThreadAndReleasesEveryNote)
{
    switchMpe (true);
    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    send (juce::MidiMessage::noteOn (4, 67, (juce::uint8) 100));
    notes.events.clear();

    mpe.parameterChanged (vek::paramMpeEnabled, 0.0f);
    // Until applyPendingChanges runs, MPE stays on and no note ends.
    EXPECT_TRUE (mpe.isMpeOn()); // only recorded so far
    EXPECT_TRUE (notes.events.empty());

    mpe.applyPendingChanges();
    EXPECT_FALSE (mpe.isMpeOn());
    // First the instrument's own release of its two notes, then 128 note-offs in order.
    ASSERT_EQ (notes.events.size(), 130u);
    // The two releases may come in either order, so they are sorted before comparing.
    std::vector<int> released { notes.events[0].note, notes.events[1].note };
    std::sort (released.begin(), released.end());
    EXPECT_EQ (released, (std::vector<int> { 60, 67 }));
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_FALSE (notes.events[(size_t) (2 + k)].on);
        EXPECT_EQ (notes.events[(size_t) (2 + k)].note, k);
    }

    notes.events.clear();
    // A pending change is carried out once.
    mpe.applyPendingChanges(); // nothing pending any more
    EXPECT_TRUE (notes.events.empty());
}

TEST_F (VekMpeProcessorTest, BenderRangeIsStoredWhileOffAndUsedWhenSwitchedOn)
{
    // Stored as a whole number of semitones; later 2.4 gives 2.
    mpe.parameterChanged (vek::paramBenderRange, 7.0f);
    mpe.applyPendingChanges();
    EXPECT_EQ (mpe.bendRange.load(), 7);
    EXPECT_FALSE (mpe.isMpeOn());

    switchMpe (true);
    // The zone built on switch-on: 15 member channels, per-note range 48, master range from the
    // stored bender range, and no upper zone.
    auto zone = mpe.instrument.getZoneLayout().getLowerZone();
    EXPECT_EQ (zone.numMemberChannels, 15);
    EXPECT_EQ (zone.perNotePitchbendRange, 48);
    EXPECT_EQ (zone.masterPitchbendRange, 7);
    EXPECT_FALSE (mpe.instrument.getZoneLayout().getUpperZone().isActive());

    // While on, a range change rebuilds the zone without the 128 note-offs.
    notes.events.clear();
    mpe.parameterChanged (vek::paramBenderRange, 2.4f);
    mpe.applyPendingChanges();
    EXPECT_EQ (mpe.instrument.getZoneLayout().getLowerZone().masterPitchbendRange, 2);
    EXPECT_TRUE (notes.events.empty());
}

TEST_F (VekMpeProcessorTest, MasterRangeZeroMakesTheMasterBendInert)
{
    // With range 0 the master wheel moves neither the note's masterBend nor masterPitchbend, which
    // stays at 0.5.
    mpe.parameterChanged (vek::paramBenderRange, 0.0f);
    switchMpe (true);
    send (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 100));
    send (juce::MidiMessage::pitchWheel (1, 16383));
    EXPECT_EQ (record (50).masterBend, 0.0f);
    EXPECT_FLOAT_EQ (mpe.masterPitchbend.load(), 0.5f);
}

TEST (VekMpeProcessor, RateChangeRecomputesSmoothing)
{
    VekMpeProcessor mpe;
    auto& r = mpe.noteRecords[10];
    // Each setSampleRate sets the smoother's output back to 0.
    r.bendSmoother.output = 3.0f;

    for (float fs : { 44100.0f, 48000.0f, 96000.0f })
    {
        mpe.setSampleRate (fs);
        EXPECT_FLOAT_EQ (r.pressureRamp.sampleRate, fs);
        // A fresh record ramps with 10 ms rise and 100 ms fall: at 48 kHz riseStep is 1/480 and
        // fallCoef is exp(-1/4800).
        EXPECT_FLOAT_EQ (r.pressureRamp.riseStep, 1.0f / (fs * 0.001f * 10.0f));
        EXPECT_FLOAT_EQ (r.timbreRamp.fallCoef, std::exp (-1.0f / (fs * 0.001f * 100.0f)));
        // At 44.1 kHz this is 200 * 44100 * 2.2675737e-5, about 200. The feedback grows in
        // proportion to the rate, and gain stays 1 / (feedback + 1).
        EXPECT_FLOAT_EQ (r.bendSmoother.feedback, 200.0f * fs * 2.2675737e-5f);
        EXPECT_FLOAT_EQ (r.bendSmoother.gain, 1.0f / (r.bendSmoother.feedback + 1.0f));
        EXPECT_EQ (r.bendSmoother.output, 0.0f);
    }

    // A zero time falls back to a step of 1 and exp(-1).
    MpeRamp ramp;
    ramp.riseMs = 0.0f;
    ramp.fallMs = 0.0f;
    ramp.setSampleRate (48000.0f);
    EXPECT_EQ (ramp.riseStep, 1.0f);
    EXPECT_FLOAT_EQ (ramp.fallCoef, std::exp (-1.0f));
}

TEST (VekMpeProcessor, ResetSettingsRestoresStartValues)
{
    VekMpeProcessor mpe;
    mpe.bendRange = 9;
    mpe.crossfade1 = 0.2f;
    mpe.crossfade2 = 0.9f;
    mpe.rise = 0.7f;
    mpe.fall = 0.6f;
    mpe.bipolarTimbre = false;
    mpe.pressureScale = 0.3f;
    // Every field set above differs from its start value, so each expectation shows that
    // resetSettings wrote it.
    mpe.resetSettings();
    EXPECT_EQ (mpe.bendRange.load(), 1);
    EXPECT_EQ (mpe.crossfade1.load(), 1.0f);
    EXPECT_EQ (mpe.crossfade2.load(), 0.0f);
    EXPECT_EQ (mpe.rise.load(), 0.1f);
    EXPECT_EQ (mpe.fall.load(), 0.1f);
    EXPECT_TRUE (mpe.bipolarTimbre.load());
    EXPECT_EQ (mpe.pressureScale.load(), 1.0f);
}

TEST_F (VekMpeProcessorTest, SoundingNotesSnapshotFollowsTheInstrument)
{
    // While MPE is off the snapshot is not filled.
    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100)); // legacy mode: nothing to show
    EXPECT_FALSE (mpe.soundingNotes.get (60).sounding);

    mpe.parameterChanged (vek::paramBenderRange, 12.0f);
    switchMpe (true);
    send (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100));
    send (juce::MidiMessage::channelPressureChange (3, 90));
    send (juce::MidiMessage::controllerEvent (3, 74, 20));
    send (juce::MidiMessage::pitchWheel (3, 12288));
    send (juce::MidiMessage::pitchWheel (1, 16383)); // the zone's bend adds to the note's
    send (juce::MidiMessage::noteOn (5, 72, (juce::uint8) 50));

    const auto n = mpe.soundingNotes.get (60);
    ASSERT_TRUE (n.sounding);
    EXPECT_EQ (n.channel, 3);
    // Velocity, pressure and timbre are each the 7-bit value / 127.
    EXPECT_FLOAT_EQ (n.velocity, 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (n.pressure, 90.0f / 127.0f);
    EXPECT_FLOAT_EQ (n.timbre, 20.0f / 127.0f);
    // Bend is in semitones: about 24.003 per-note plus the master wheel at full times the range of
    // 12.
    EXPECT_NEAR (n.bend, signedBend (12288) * 48.0f + 12.0f, 1e-3f);
    EXPECT_TRUE (mpe.soundingNotes.get (72).sounding);
    EXPECT_FALSE (mpe.soundingNotes.get (61).sounding);
    // Keys outside 0 to 127 read as not sounding.
    EXPECT_FALSE (mpe.soundingNotes.get (-1).sounding);
    EXPECT_FALSE (mpe.soundingNotes.get (128).sounding);

    send (juce::MidiMessage::noteOff (3, 60));
    EXPECT_FALSE (mpe.soundingNotes.get (60).sounding);
    EXPECT_TRUE (mpe.soundingNotes.get (72).sounding);

    // A switch ends every note, and the snapshot with them.
    switchMpe (false);
    EXPECT_FALSE (mpe.soundingNotes.get (72).sounding);
}
