// The engine as the processor drives it: built over a real parameter set, listening to every
// parameter, mapping values into the settings block and rendering samples.
#include "engine/SynthEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekMpeProcessor.h"
#include "engine/effects/HighPassNew.h"
#include "engine/effects/StateVariableFilter.h"
#include "engine/filters/DcOffsetCalculator.h"
#include "engine/voice/VoiceManager.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace
{
// Covers the preset and undo side of the processor interface: load and save report success, names
// and paths come back empty, and undo and redo do nothing.
struct NoPresets : IVekProcessorInterface
{
    juce::Result loadPreset (juce::String) override { return juce::Result::ok(); }
    bool savePreset (juce::String) override { return true; }
    juce::String getProgramFullPath() override { return {}; }
    juce::String getProgramNameInternal() override { return {}; }
    void setProgramFullPath (juce::String) override {}
    void setProgramNameInternal (juce::String) override {}
    juce::String getDefaultPresetDirectory() override { return {}; }
    void undo() override {}
    void redo() override {}
};

// Members are declared in build order: the dummy host processor, then the parameter set over it,
// then the engine over the parameters and presets, so each exists before the one that takes it.
class SynthEngineTest : public ::testing::Test
{
protected:
    // Each test starts from an initialized engine that has already rendered one sample.
    SynthEngineTest()
    {
        engine.initialize();
        // The initial push changes the voice count, which resets the pool at the next sample.
        float l, r;
        engine.process (&l, &r);
    }

    // Sets a parameter the way the host or the editor does: through its tree.
    void set (const char* id, float plainValue)
    {
        // A missing id fails the test and returns from this helper only, without writing any
        // value.
        auto* p = params.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // The plain value is converted to the normalized 0..1 range that setValueNotifyingHost
        // takes; the notification is what reaches the engine's parameter listener.
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // The engine's settings block, where mapped parameter values land.
    ParamHelper& settings() { return *engine.paramHelper; }

    AudioProcessorDummy hostProcessor;
    Params params { hostProcessor };
    NoPresets presets;
    SynthEngine engine { params, presets, nullptr };
};

// One mapping check: parameter id, plain value to set, how to read the mapped field, and the
// expected result within 1e-5.
struct MappingRow
{
    const char* id;
    float value;
    std::function<double (ParamHelper&)> read;
    double expected;
};
} // namespace

TEST_F (SynthEngineTest, MapsEveryKindOfParameterIntoTheSettingsBlock)
{
    // Worked examples from the rows: Volume 0.5 gives 2 * 0.5 * 0.5 = 0.5; VcaLevel 0.5 squares to
    // 0.25, is scaled by 0.95 and raised by 0.05, giving 0.2875. Several parameters appear in more
    // than one row to check more than one point of the same mapping.
    const MappingRow rows[] = {
        // Curves.
        { vek::paramVolume, 0.5f, [] (ParamHelper& s) { return s.Volume.get(); }, 0.5 },
        { vek::paramVcaLevel, 0.5f, [] (ParamHelper& s) { return s.VcaLevel.get(); }, 0.95 * 0.25 + 0.05 },
        { vek::paramDcoLfoMod, 0.5f, [] (ParamHelper& s) { return s.DcoLfoMod.get(); }, 4.0 * 0.5 * 0.6 },
        { vek::paramChorusRate, 1.0f, [] (ParamHelper& s) { return s.ChorusRate.get(); }, 40.0 },
        { vek::paramChorusRate, 0.0f, [] (ParamHelper& s) { return s.ChorusRate.get(); }, 0.1 },
        { vek::paramDcoPwmRate, 1.0f, [] (ParamHelper& s) { return s.DcoPwmRate.get(); }, 1.0 },
        { vek::paramDcoPwmRate, 0.5f, [] (ParamHelper& s) { return s.DcoPwmRate.get(); }, std::exp2 (-5.1) },
        { vek::paramDcoPwmRate, 0.0f, [] (ParamHelper& s) { return s.DcoPwmRate.get(); }, 0.0 },
        { vek::paramUnisonoDetune, 0.5f, [] (ParamHelper& s) { return s.UnisonoDetune.get(); }, 0.25 },
        { vek::paramSpecialPulseDcoEnv, -0.5f, [] (ParamHelper& s) { return s.SpecialPulseDcoEnv.get(); }, -6.0 },
        { vek::paramSpecialPulseDcoLfo, 0.5f, [] (ParamHelper& s) { return s.SpecialPulseDcoLfo.get(); }, 6.0 },
        { vek::paramFineTune, 0.25f, [] (ParamHelper& s) { return s.FineTune.get(); }, -0.5 },
        { vek::paramPitchWheel, 1.0f, [] (ParamHelper& s) { return s.PitchWheel.get(); }, 1.0 },
        { vek::paramDcoSubLevel, 3.0f, [] (ParamHelper& s) { return s.DcoSubLevel.get(); }, 0.9999999 },
        { vek::paramVcfEnvMod, 1.0f, [] (ParamHelper& s) { return s.VcfEnvMod.get(); }, 1.04 },
        { vek::paramModWheelVcfLfo, 1.0f, [] (ParamHelper& s) { return s.ModWheelVcfLfo.get(); }, 0.27 },
        // Tables.
        { vek::paramDcoEnvMod, 0.0f, [] (ParamHelper& s) { return s.DcoEnvMod.get(); }, 0.0 },
        { vek::paramDcoEnvMod, 1.0f, [] (ParamHelper& s) { return s.DcoEnvMod.get(); }, 31.4937 },
        { vek::paramDcoEnvMod, 64.0f / 127.0f, [] (ParamHelper& s) { return s.DcoEnvMod.get(); }, 7.493 },
        { vek::paramDcoRange, 0.0f, [] (ParamHelper& s) { return s.DcoRange.get(); }, 12.0 },
        { vek::paramDcoRange, 3.0f, [] (ParamHelper& s) { return s.DcoRange.get(); }, -24.0 },
        // Choices and counts.
        { vek::paramDcoWaveSaw, 3.0f, [] (ParamHelper& s) { return s.DcoWaveSaw.get(); }, 3 },
        { vek::paramVcaEnvMode, 2.0f, [] (ParamHelper& s) { return s.VcaEnvMode.get(); }, 2 },
        { vek::paramHpfCutoff, 0.0f, [] (ParamHelper& s) { return s.HpfCutoff.get(); }, 0 },
        { vek::paramOctave, -2.0f, [] (ParamHelper& s) { return s.Octave.get(); }, -2.0 },
        { vek::paramUnisonoVoices, 0.0f, [] (ParamHelper& s) { return s.UnisonoVoices.get(); }, 0 },
        { vek::paramUnisonoVoices, 0.002f, [] (ParamHelper& s) { return s.UnisonoVoices.get(); }, 2 },
        { vek::paramUnisonoVoices, 1.0f, [] (ParamHelper& s) { return s.UnisonoVoices.get(); }, 6 },
        // Switches.
        { vek::paramRoundRobinMode, 1.0f, [] (ParamHelper& s) { return s.RoundRobinMode.get(); }, 1 },
        { vek::paramNoDcOffset, 1.0f, [] (ParamHelper& s) { return s.NoDcOffset.get(); }, 1 },
        { vek::paramFxLock, 1.0f, [] (ParamHelper& s) { return s.FxLock.get(); }, 1 },
        { vek::paramMpeEnabled, 1.0f, [] (ParamHelper& s) { return s.MpeEnabled.get(); }, 1 },
        { vek::paramBassBoostFrequency, 1.0f, [] (ParamHelper& s) { return s.BassBoostFrequency.get(); }, 1 },
        { vek::paramArpMode, 2.0f, [] (ParamHelper& s) { return s.arpOn.get(); }, 1 },
        { vek::paramArpMode, 0.0f, [] (ParamHelper& s) { return s.arpOn.get(); }, 0 },
    };
    // Rows run in order on one engine, so each row sees what earlier rows left; the failure
    // message names the id and plain value of the failing row.
    for (const auto& row : rows)
    {
        set (row.id, row.value);
        EXPECT_NEAR (row.read (settings()), row.expected, 1e-5) << row.id << " = " << row.value;
    }
}

TEST_F (SynthEngineTest, InitialPushTakesEveryParameterValue)
{
    // Defaults of the parameter set reach the block: NumberOfVoices 5 -> six voices, and the
    // default volume through its square curve.
    const float volume = params.getValue (vek::paramVolume);
    // The default volume reaches the block through 2 * v * v.
    EXPECT_NEAR (settings().Volume.get(), 2.0f * volume * volume, 1e-6);
    EXPECT_EQ (settings().DcoWaveSaw.get(), (int) params.getValue (vek::paramDcoWaveSaw));
    // The voice count is the NumberOfVoices setting plus one.
    EXPECT_EQ (engine.voiceManager->getVoiceCount(), (int) params.getValue (vek::paramNumberOfVoices) + 1);
}

TEST_F (SynthEngineTest, LfoDelayTextShowsSecondsWithTwoDecimals)
{
    // At the top of its range the delay reads 34 seconds, shown with two decimals.
    set (vek::paramLfoDelay, 1.0f);
    EXPECT_EQ (params.lfoDelayText.get(), "34.00 s");
    set (vek::paramLfoDelay, 0.0f);
    // At zero the delay is 34 * 2^-12.8 seconds; the expected text is built the same way, with
    // juce::String and two decimals.
    EXPECT_EQ (params.lfoDelayText.get(), juce::String (34.0f * std::exp2 (-12.8f), 2) + " s");
}

TEST_F (SynthEngineTest, PresetSwitchStepsOncePerRisingEdge)
{
    // A rising edge sets the step direction to +1 and starts the timer that carries out the step.
    set (vek::paramPresetUp, 1.0f);
    EXPECT_EQ (engine.presetStepDirection.load(), 1);
    EXPECT_TRUE (engine.isTimerRunning());
    // Stopped here so no preset step runs during the test.
    engine.stopTimer();

    set (vek::paramPresetUp, 1.0f);  // held high: no new step
    // Calling the listener again with the same high value is no new edge, so the timer stays off.
    engine.parameterChanged (vek::paramPresetUp, 1.0f);
    EXPECT_FALSE (engine.isTimerRunning());

    set (vek::paramPresetDown, 1.0f);
    EXPECT_EQ (engine.presetStepDirection.load(), -1);
    EXPECT_TRUE (engine.isTimerRunning());
    // The callback runs once and stops the timer itself.
    engine.timerCallback();
    EXPECT_FALSE (engine.isTimerRunning());

    // Only after the switch falls back to 0 can the next rise step again.
    set (vek::paramPresetUp, 0.0f);  // falls, then may step again
    set (vek::paramPresetUp, 1.0f);
    EXPECT_EQ (engine.presetStepDirection.load(), 1);
    engine.stopTimer();
}

TEST_F (SynthEngineTest, MidiClearEmptiesTheLearnTableAndResetsItself)
{
    // Slot 7 holds a mapping before the clear switch is pressed.
    params.midiMap.setSlot (7, vek::paramVolume);
    set (vek::paramMidiClear, 1.0f);
    EXPECT_TRUE (params.midiMap.getSlot (7).isEmpty());
    // The clear switch drops back to 0 after acting, so the next press is a change again.
    EXPECT_EQ (params.getValue (vek::paramMidiClear), 0.0f);
}

TEST_F (SynthEngineTest, LastChangedParameterBecomesTheLearnTarget)
{
    // Any ordinary parameter change makes that parameter the learn target.
    set (vek::paramVcfCutoff, 0.3f);
    EXPECT_EQ (params.midiMap.getLearnTarget(), vek::paramVcfCutoff);
    set (vek::paramMidiLearn, 1.0f);  // the learn switch itself is never a target
    EXPECT_TRUE (params.midiMap.midiLearn.load());
    EXPECT_EQ (params.midiMap.getLearnTarget(), vek::paramVcfCutoff);
}

TEST_F (SynthEngineTest, ParameterSysexMessageLayout)
{
    // The message for arguments 0 and 2 must be exactly these ten bytes, from the sysex start byte
    // 0xF0 to the end byte 0xF7.
    const auto m = SynthEngine::makeParameterSysex (0, 2);
    const juce::uint8 expected[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x00, 0x02, 0xF7 };
    ASSERT_EQ (m.getRawDataSize(), 10);
    EXPECT_EQ (0, std::memcmp (m.getRawData(), expected, 10));
}

TEST_F (SynthEngineTest, EqGainSwitchesTheBellOnlyAwayFromZero)
{
    // The settings reach the filters on the audio thread, from the next sample on, by a glide
    // that ends exactly at the setting.
    auto render = [this] (int samples) {
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < samples; ++i)
            engine.process (&l, &r);
    };
    // Twice the glide time in samples at 44100 Hz, so a glide has finished before the checks.
    const int settled = (int) (2.0f * SynthEngine::eqGlideSeconds * 44100.0f);
    auto setAndRender = [&] (const char* id, float value) {
        set (id, value);
        render (settled);
    };
    // For a 6 dB bell the target A is 10^(6/40), about 1.4125.
    set (vek::paramEqBellGain, 6.0f);
    // After one sample the glide has begun: A is above 1 but still short of its target.
    render (1);
    EXPECT_TRUE (engine.eqFilterLeft->active);
    EXPECT_GT (engine.eqFilterLeft->coefficients.A, 1.0f);
    EXPECT_LT (engine.eqFilterLeft->coefficients.A, std::pow (10.0, 6.0 / 40.0) - 1e-3);
    render (settled);
    EXPECT_TRUE (engine.eqFilterLeft->active);
    EXPECT_NEAR (engine.eqFilterLeft->coefficients.A, std::pow (10.0, 6.0 / 40.0), 1e-5);
    // A gain of 0 switches the bell off on both channels.
    setAndRender (vek::paramEqBellGain, 0.0f);
    EXPECT_FALSE (engine.eqFilterLeft->active);
    EXPECT_FALSE (engine.eqFilterRight->active);
    // The frequency is set without rendering; the following render settles it together with Q.
    set (vek::paramEqBellFreq, 0.5f);
    setAndRender (vek::paramEqBellQ, 0.5f);
    // A frequency setting of 0.5 is expected to map to 1268.75 Hz, and Q 0.5 to 1.0.
    EXPECT_NEAR (engine.eqFilterRight->frequency, 1268.75f, 1e-3);
    EXPECT_NEAR (engine.eqFilterLeft->q, 1.0f, 1e-4);
}

TEST_F (SynthEngineTest, SampleRateChangeRetunesTheChain)
{
    // The meter decay is 1 - 2 / sample rate: at 48000 Hz that is about 0.9999583.
    engine.setSampleRate (48000.0f);
    EXPECT_FLOAT_EQ (engine.meterDecay, 1.0f - 2.0f / 48000.0f);
    EXPECT_EQ (engine.fixedFilterLeft->sampleRate, 48000.0f);
    EXPECT_EQ (engine.bassBoostAltFilterRight->sampleRate, 48000.0f);
    EXPECT_EQ (engine.eqFilterRight->sampleRate, 48000.0f);
    // The voices take the new rate as well as the master filters.
    EXPECT_EQ (engine.voiceManager->getVoice (11).sampleRate, 48000.0f);
    engine.setSampleRate (0.0f);  // treated as 44100
    // With the 44100 fallback the decay is 1 - 2/44100.
    EXPECT_FLOAT_EQ (engine.meterDecay, 1.0f - 2.0f / 44100.0f);
}

TEST_F (SynthEngineTest, SilentEngineRendersFiniteSilenceAndIsNeverMono)
{
    // The outputs start at 1, so a 0 afterwards shows that process wrote them.
    float l = 1.0f, r = 1.0f;
    for (int i = 0; i < 1000; ++i)
        engine.process (&l, &r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    EXPECT_EQ (engine.peakLeft.load(), 0.0f);
    EXPECT_FALSE (engine.isMono());
}

TEST_F (SynthEngineTest, DestructionStopsListening)
{
    // A second engine over the same parameter set; once it is destroyed, only the fixture's engine
    // listens.
    auto second = std::make_unique<SynthEngine> (params, presets, nullptr);
    second->initialize();
    second.reset();
    set (vek::paramVolume, 0.25f);  // must not reach the destroyed engine
    // The fixture's engine still maps 0.25 to 2 * 0.25 * 0.25 = 0.125.
    EXPECT_NEAR (settings().Volume.get(), 0.125f, 1e-6);
}

TEST_F (SynthEngineTest, NoteThroughTheEngineProducesOutputAndReleaseEndsIt)
{
    // Saw on, envelope mode 0, zero attack, full sustain and zero release, so the note sounds at
    // once and ends soon after release.
    set (vek::paramDcoWaveSaw, 1.0f);
    set (vek::paramVcaEnvMode, 0.0f);
    set (vek::paramEnvAttackTime, 0.0f);
    set (vek::paramEnvSustainLevel, 1.0f);
    set (vek::paramEnvReleaseTime, 0.0f);
    engine.setNoteOn (1, 60, 1.0f);

    float l = 0.0f, r = 0.0f, energy = 0.0f;
    // 8820 samples are 0.2 s at 44100 Hz.
    for (int i = 0; i < 8820; ++i)
    {
        engine.process (&l, &r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        energy += l * l + r * r;
    }
    EXPECT_GT (energy, 1.0f);
    EXPECT_TRUE (engine.voiceManager->anyVoiceActive);
    EXPECT_GT (engine.peakLeft.load(), 0.0f);

    engine.setNoteOff (60);
    // One second at 44100 Hz after the release.
    for (int i = 0; i < 44100; ++i)
        engine.process (&l, &r);
    EXPECT_FALSE (engine.voiceManager->anyVoiceActive);
}

TEST_F (SynthEngineTest, AVoiceWhoseStateGoesNonFiniteRestartsCleanAndPoisonsNothing)
{
    // Should anything still drive a voice's state to NaN or infinity, the voice must not carry
    // it on for good, nor hand it to the delay and reverb, whose lines would keep it for ever.
    VekMpeProcessor mpe;
    // The voices read MPE note records from this local processor; the pointer is cleared at the
    // end, before it goes out of scope.
    settings().mpeProcessor = &mpe;
    set (vek::paramEnvSustainLevel, 1.0f);
    set (vek::paramEnvReleaseTime, 0.0f);
    // Wet delay and reverb, so a non-finite sample reaching them would linger and show up in the
    // output.
    set (vek::paramDelayDryWet, 0.5f);
    set (vek::paramReverbDryWet, 0.5f);

    struct Poison
    {
        const char* name;
        std::function<void (SynthVoice&, MpeNoteRecord&)> apply;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry writes NaN or infinity into one piece of state a voice or its MPE note record
    // uses.
    const Poison poisons[] = {
        { "amplifier smoother", [=] (SynthVoice& v, MpeNoteRecord&) { v.vcaSmoother.output = nan; } },
        { "cutoff smoother", [=] (SynthVoice& v, MpeNoteRecord&) { v.cutoffSmoother.output = inf; } },
        { "glide", [=] (SynthVoice& v, MpeNoteRecord&) { v.glide.current = nan; } },
        { "MPE pressure", [=] (SynthVoice&, MpeNoteRecord& r) { r.pressureRamp.value = r.pressureTarget = nan; } },
        { "MPE timbre", [=] (SynthVoice&, MpeNoteRecord& r) { r.timbreRamp.value = r.timbreTarget = -inf; } },
    };

    for (const auto& poison : poisons)
    {
        SCOPED_TRACE (poison.name);
        // All notes off plus one sample start each round from the last round's leftovers cleared.
        engine.allNotesOff();
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r);
        engine.setNoteOn (1, 60, 1.0f);
        engine.setNoteOn (1, 67, 1.0f);
        // 2000 samples so both notes are sounding before the poison is applied.
        for (int i = 0; i < 2000; ++i)
            engine.process (&l, &r);

        SynthVoice* poisoned = nullptr;
        // The voice whose gate is open for key 60 is the one poisoned.
        for (auto& voice : engine.voiceManager->voices)
            if (voice->gate && voice->key == 60)
                poisoned = voice.get();
        ASSERT_NE (poisoned, nullptr);
        // The MPE record poisoned is the one for key 60.
        poison.apply (*poisoned, mpe.noteRecords[60]);

        double energy = 0.0;
        // 0.1 s at 44100 Hz: every sample must stay finite, and the energy comes from note 67.
        for (int i = 0; i < 4410; ++i)
        {
            engine.process (&l, &r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i;
            energy += (double) l * l + (double) r * r;
        }
        EXPECT_TRUE (poisoned->isSilent()) << "the voice restarts silent";
        EXPECT_TRUE (poisoned->hasFiniteState());
        EXPECT_GT (energy, 1.0) << "the other note plays on";

        // The same key plays again, finite.
        engine.setNoteOff (60);
        // The same key is struck again on the voice that restarted.
        engine.setNoteOn (1, 60, 1.0f);
        for (int i = 0; i < 4410; ++i)
        {
            engine.process (&l, &r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i << " of the new note";
        }
        // Both notes released, so the next round starts with nothing held.
        engine.setNoteOff (60);
        engine.setNoteOff (67);
    }
    settings().mpeProcessor = nullptr;
}

TEST_F (SynthEngineTest, VoiceCountChangeRequestsExactlyOneReset)
{
    // A setting of 3 gives 3 + 1 = 4 voices.
    set (vek::paramNumberOfVoices, 3.0f);
    EXPECT_EQ (engine.voiceManager->getVoiceCount(), 4);
    // exchange consumes the flag, so the check below sees only a new request.
    EXPECT_TRUE (engine.voiceManager->resetRequested.exchange (false));
    set (vek::paramNumberOfVoices, 3.0f);
    // The same value again, by the tree and by the listener directly, asks for no further reset.
    engine.parameterChanged (vek::paramNumberOfVoices, 3.0f);
    EXPECT_FALSE (engine.voiceManager->resetRequested.load());
}

TEST_F (SynthEngineTest, HoldSustainsEveryVoiceWhileTheArpeggiatorIsOff)
{
    // The parameter (any thread) only asks; the voices' flag changes on the audio thread's
    // next sample.
    float left = 0.0f, right = 0.0f;
    // The manager's hold flag changes at once; the voices' sustain is still off until the next
    // sample.
    set (vek::paramHold, 1.0f);
    EXPECT_TRUE (engine.voiceManager->hold.load());
    EXPECT_FALSE (engine.voiceManager->getVoice (0).sustain);
    engine.process (&left, &right);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (engine.voiceManager->getVoice (i).sustain);
    set (vek::paramHold, 0.0f);
    engine.process (&left, &right);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (engine.voiceManager->getVoice (i).sustain);

    // With the arpeggiator on, hold goes to it and the voices' sustain stays off.
    set (vek::paramArpMode, 1.0f);
    set (vek::paramHold, 1.0f);  // latches the arpeggiator instead
    engine.process (&left, &right);
    EXPECT_FALSE (engine.voiceManager->getVoice (0).sustain);
}

TEST_F (SynthEngineTest, RecentlyReleasedVoiceIsNotTakenAsFree)
{
    // Envelope mode 0 with zero release, so the release ends quickly.
    set (vek::paramVcaEnvMode, 0.0f);
    set (vek::paramEnvReleaseTime, 0.0f);
    engine.setNoteOn (1, 60, 1.0f);
    float l, r;
    for (int i = 0; i < 2000; ++i)
        engine.process (&l, &r);
    engine.setNoteOff (60);
    // A release at rate 4 ends within one control step; the voice then idles for two more
    // steps (about 363 samples) before it counts as free.
    for (int i = 0; i < 100; ++i)
        engine.process (&l, &r);
    // Voice 0 is still idling after 100 samples, so note 62 lands on voice 1.
    engine.setNoteOn (1, 62, 1.0f);
    EXPECT_EQ (engine.voiceManager->getVoice (1).playedNote, 62);
    for (int i = 0; i < 1000; ++i)
        engine.process (&l, &r);
    engine.setNoteOff (62);
    // 2000 samples after the release, longer than the idle wait, note 64 lands on voice 0 again.
    for (int i = 0; i < 2000; ++i)
        engine.process (&l, &r);
    engine.setNoteOn (1, 64, 1.0f);
    EXPECT_EQ (engine.voiceManager->getVoice (0).playedNote, 64);
}

TEST (SynthEngineRest, MasterFiltersRestOnceTheirTailsDieAwayAndSoundAsTheFullChain)
{
    // The same playing on two engines with the same random seeds, one of them without the
    // master filters' rest: through the tails, the rest, layout changes while resting and
    // the notes after it, they sound the same (the rest drops only what lies some 400 dB
    // below full scale). 8 kHz keeps the tails short in samples.
    struct Rig
    {
        explicit Rig (bool mayRest)
        {
            // std::rand is seeded before initialize, so both rigs start from the same random
            // state.
            std::srand (4711);
            engine.initialize();
            engine.setSampleRate (8000.0f);
            // The only setting that differs between the two rigs.
            engine.masterFiltersMayRest = mayRest;
        }
        void set (const char* id, float plainValue)
        {
            auto* p = params.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }
        AudioProcessorDummy hostProcessor;
        Params params { hostProcessor };
        NoPresets presets;
        SynthEngine engine { params, presets, nullptr };
    };
    // Each rig reseeds in its own constructor, so building them one after the other gives both the
    // same seed.
    Rig resting (true), full (false);

    double largestDifference = 0.0;
    // Both engines render in lockstep; the largest left or right difference over the whole run is
    // kept for the final check.
    auto render = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            float l1, r1, l2, r2;
            resting.engine.process (&l1, &r1);
            full.engine.process (&l2, &r2);
            ASSERT_TRUE (std::isfinite (l1) && std::isfinite (r1));
            largestDifference = std::max ({ largestDifference, std::abs ((double) l1 - l2), std::abs ((double) r1 - r2) });
        }
    };
    auto set = [&] (const char* id, float value) {
        resting.set (id, value);
        full.set (id, value);
    };
    // Notes 36, 48, 55 and 64 at velocity 0.9, switched on or off in both rigs alike.
    auto chord = [&] (bool on) {
        for (auto* rig : { &resting, &full })
            for (int note : { 36, 48, 55, 64 })
                on ? rig->engine.setNoteOn (1, note, 0.9f) : rig->engine.setNoteOff (note);
    };

    // Bass boost and DC remover: a chord and its tail, which takes some 20 s to die away.
    set (vek::paramHpfCutoff, 0.0f);
    chord (true);
    render (800);
    chord (false);
    // 200000 samples are 25 s at 8 kHz, longer than the tail of about 20 s.
    render (200000);
    auto& e = resting.engine;
    // Filter states at exactly zero show that the resting rig has stopped running them.
    EXPECT_TRUE (e.fixedFilterLeft->s1 == 0.0f && e.fixedFilterRight->s2 == 0.0f && e.bassBoostFilterLeft->s1 == 0.0f
                 && e.dcOffsetCalculator->hp5.stateRight == 0.0f)
        << "the filters rest";

    // The 3 Hz high-pass switched on while resting and left in the middle of a chord's tail
    // for the second bass boost pair, which rests with the high-pass's states still held;
    // back to the high-pass, those states ring out.
    set (vek::paramHpfCutoff, 1.0f);
    render (1000);
    chord (true);
    render (800);
    chord (false);
    render (400);
    // Switched to the second bass boost pair and away from the high-pass in the middle of the
    // chord's tail.
    set (vek::paramBassBoostFrequency, 1.0f);
    set (vek::paramHpfCutoff, 0.0f);
    render (200000);
    EXPECT_EQ (e.bassBoostAltFilterLeft->s1, 0.0f) << "the filters rest";
    // The high-pass keeps its states while it is not in use.
    EXPECT_NE (e.highPassFilter->stateLeft, 0.0f);
    set (vek::paramHpfCutoff, 1.0f);
    // Back on, those held states ring out, in the full rig the same way.
    render (2000);

    // The DC remover switched off, a last chord.
    set (vek::paramNoDcOffset, 1.0f);
    // A last chord with the DC remover switched off.
    chord (true);
    render (800);
    chord (false);
    render (20000);
    // Across the whole run the two rigs may differ by less than 1e-12.
    EXPECT_LT (largestDifference, 1.0e-12);
}
