// The processor driving its engine: notes sound from the sample they arrive at, parameters
// reach the engine's settings block by every road (host automation, the editor's tree, MIDI
// learn), and block-level events (all notes off, release, tempo, sample rate) reach the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekMidiProcessorBase.h"
#include "engine/SynthEngine.h"
#include "engine/arp/ArpSeqController.h"
#include "engine/effects/DelayEngine.h"
#include "engine/modulators/Lfo.h"
#include "engine/modulators/LfoHandler.h"
#include "engine/voice/VoiceManager.h"
#include "support/FakePlayHead.h"

namespace
{
constexpr int blockSize = 256;

class VekCoreEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        core.setRateAndBufferSizeDetails (44100.0, blockSize);
        core.prepareToPlay (44100.0, blockSize);
        // A plain sustained saw whatever the start-up preset holds: no arpeggiator, an instant
        // attack, full sustain, and no echo or reverb that would blur where the sound starts.
        set (vek::paramArpMode, 0.0f);
        set (vek::paramDcoWaveSaw, 1.0f);
        set (vek::paramVcaEnvMode, 0.0f);
        set (vek::paramEnvAttackTime, 0.0f);
        set (vek::paramEnvSustainLevel, 1.0f);
        set (vek::paramVcaLevel, 1.0f);
        set (vek::paramVolume, 0.5f);
        set (vek::paramVcfCutoff, 1.0f);
        set (vek::paramHold, 0.0f);
    }

    // A change as the host's automation makes it: through the parameter, host notified.
    void set (const char* id, float plainValue)
    {
        auto* p = params.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // Renders one block; returns the index of the first sample that is not silent in either
    // channel, or -1.
    int renderBlock (juce::MidiBuffer& midi, juce::AudioBuffer<float>& buffer)
    {
        buffer.setSize (2, blockSize, false, false, true);
        buffer.clear();
        core.processBlock (buffer, midi);
        int first = -1;
        for (int i = blockSize - 1; i >= 0; --i)
        {
            EXPECT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i)));
            if (buffer.getSample (0, i) != 0.0f || buffer.getSample (1, i) != 0.0f)
                first = i;
        }
        return first;
    }

    int renderBlock (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer;
        return renderBlock (midi, buffer);
    }

    int renderSilence()
    {
        juce::MidiBuffer none;
        return renderBlock (none);
    }

    ParamHelper& settings() { return *core.getSynthEngine().getParamHelper(); }
    VoiceManager& voices() { return *core.getSynthEngine().getVoiceManager(); }

    VekCore core;
    Params& params = core.getParams();
};

bool anyVoiceGated (VoiceManager& manager)
{
    for (int i = 0; i < VoiceManager::maxVoices; ++i)
        if (manager.getVoice (i).gate)
            return true;
    return false;
}
} // namespace

//==============================================================================
TEST_F (VekCoreEngineTest, ANoteSoundsFromTheSampleItArrivesAt)
{
    for (int sample : { 0, 1, 77, blockSize - 1 })
    {
        SCOPED_TRACE (sample);
        VekCore fresh;
        fresh.setRateAndBufferSizeDetails (44100.0, blockSize);
        fresh.prepareToPlay (44100.0, blockSize);
        auto& p = fresh.getParams();
        for (auto [id, value] : { std::pair { vek::paramArpMode, 0.0f }, { vek::paramDcoWaveSaw, 1.0f },
                                  { vek::paramVcaEnvMode, 0.0f }, { vek::paramEnvAttackTime, 0.0f },
                                  { vek::paramEnvSustainLevel, 1.0f }, { vek::paramVolume, 0.5f } })
            p.getParameter (id)->setValueNotifyingHost (p.getParameter (id)->convertTo0to1 (value));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        fresh.processBlock (buffer, midi);
        ASSERT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "silent before any note";

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), sample);
        buffer.clear();
        fresh.processBlock (buffer, midi);

        int first = -1;
        for (int i = 0; i < blockSize && first < 0; ++i)
            if (buffer.getSample (0, i) != 0.0f || buffer.getSample (1, i) != 0.0f)
                first = i;
        EXPECT_EQ (first, sample);
    }
}

TEST_F (VekCoreEngineTest, NoteOffAndAllNotesOffReachTheVoices)
{
    renderSilence();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 10);
    EXPECT_EQ (renderBlock (midi), 10);
    EXPECT_TRUE (anyVoiceGated (voices()));
    EXPECT_TRUE (voices().anyVoiceActive);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (3, 64), 0);
    renderBlock (midi);
    EXPECT_FALSE (anyVoiceGated (voices()));

    // All notes off stops every voice within the same sample, the arpeggiator's keys too.
    set (vek::paramArpMode, 1.0f);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    renderBlock (midi);
    auto& arp = *core.getSynthEngine().arpSeqController->arpeggiator;
    EXPECT_EQ (arp.heldNotes.size(), 2u);
    EXPECT_TRUE (anyVoiceGated (voices()));

    midi.clear();
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    renderBlock (midi);
    EXPECT_TRUE (arp.heldNotes.empty());
    EXPECT_EQ (arp.sequenceLength, 0);
    EXPECT_FALSE (anyVoiceGated (voices()));
}

TEST_F (VekCoreEngineTest, TheFirstNoteAfterStartUpIsNotLostToAPendingReset)
{
    // The start-up push and preset set the voice count, which requests a voice reset; a note
    // in the very first block must survive it.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    EXPECT_EQ (renderBlock (midi), 0);
    EXPECT_TRUE (anyVoiceGated (voices()));

    // So must a note right after a voice count change.
    set (vek::paramNumberOfVoices, params.getValue (vek::paramNumberOfVoices) >= 5.0f ? 3.0f : 7.0f);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    renderBlock (midi);
    int gated = 0;
    for (int i = 0; i < VoiceManager::maxVoices; ++i)
        gated += voices().getVoice (i).gate ? 1 : 0;
    EXPECT_EQ (gated, 1) << "the reset ends the earlier note, the new one sounds";
}

TEST_F (VekCoreEngineTest, ReleaseResourcesStopsEverythingAndPrepareCentresTheWheel)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (midi);
    ASSERT_TRUE (anyVoiceGated (voices()));

    core.releaseResources();
    EXPECT_FALSE (anyVoiceGated (voices()));

    settings().PitchWheel = 0.7f;
    core.prepareToPlay (48000.0, blockSize);
    EXPECT_EQ (settings().PitchWheel.get(), 0.0f);
}

TEST_F (VekCoreEngineTest, PressuresReachTheVoices)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 64, 127), 5);
    renderBlock (midi);

    int pressed = 0;
    for (int i = 0; i < VoiceManager::maxVoices; ++i)
    {
        auto& voice = voices().getVoice (i);
        if (voice.gate && voice.key == 64)
        {
            EXPECT_FLOAT_EQ (voice.aftertouch, 1.0f);
            ++pressed;
        }
        else if (voice.gate && voice.key == 60)
            EXPECT_FLOAT_EQ (voice.aftertouch, 0.0f);
    }
    EXPECT_EQ (pressed, 1);

    midi.clear();
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 0);
    renderBlock (midi);
    for (int i = 0; i < VoiceManager::maxVoices; ++i)
        if (voices().getVoice (i).gate)
            EXPECT_NEAR (voices().getVoice (i).aftertouch, 64.0f / 127.0f, 1e-6) << i;
}

TEST_F (VekCoreEngineTest, SampleRateChangesRetuneTheEngine)
{
    core.setRateAndBufferSizeDetails (48000.0, blockSize);
    renderSilence();
    EXPECT_FLOAT_EQ (core.getSynthEngine().meterDecay, 1.0f - 2.0f / 48000.0f);
    EXPECT_EQ (voices().getVoice (0).sampleRate, 48000.0f);

    core.setRateAndBufferSizeDetails (96000.0, blockSize);
    renderSilence();
    EXPECT_EQ (voices().getVoice (11).sampleRate, 96000.0f);
}

//==============================================================================
// Host tempo and position.

TEST_F (VekCoreEngineTest, TempoReachesEveryReceiverStoppedAndPlaying)
{
    vektest::FakePlayHead playHead;
    core.setPlayHead (&playHead);
    auto& engine = core.getSynthEngine();

    playHead.stop (90.0);
    renderSilence();
    EXPECT_EQ (settings().hostTempo.get(), 90.0f);
    EXPECT_EQ (settings().lfoHandler->bpm.load(), 90.0f);
    EXPECT_EQ (engine.delayEngine->bpm, 90.0f);
    EXPECT_EQ (engine.arpSeqController->bpm, 90.0f);

    // A tempo change during playback reaches the delay and the settings block as well.
    playHead.play (140.0, 8.0);
    renderSilence();
    EXPECT_EQ (settings().hostTempo.get(), 140.0f);
    EXPECT_EQ (settings().lfoHandler->bpm.load(), 140.0f);
    EXPECT_EQ (engine.delayEngine->bpm, 140.0f);
    EXPECT_EQ (engine.arpSeqController->bpm, 140.0f);

    core.setPlayHead (nullptr);
}

TEST_F (VekCoreEngineTest, PlayingHostAlignsTheSyncedArpeggiatorAndLfo)
{
    vektest::FakePlayHead playHead;
    core.setPlayHead (&playHead);
    set (vek::paramArpMode, 1.0f);
    set (vek::paramArpSyncMode, 2.0f); // "SYNC HOST"
    auto& arp = *core.getSynthEngine().arpSeqController;
    ASSERT_EQ (arp.syncMode, 2);

    // The arpeggiator's step phase is the fraction of the host position in steps; block
    // processing aligns it before rendering, so a block of no samples shows the alignment.
    playHead.play (120.0, 2.3);
    juce::MidiBuffer none;
    juce::AudioBuffer<float> empty (2, 0);
    core.processBlock (empty, none);
    const double k = arp.phase->factor * arp.phase->sixteenthsPerBeat;
    const double p = 2.3 * k;
    EXPECT_NEAR (arp.phase->phase, p - std::floor (p), 1e-9);
    EXPECT_EQ (arp.phase->bpm, 120.0);

    // A synced LFO takes its phase from the host position as well.
    set (vek::paramLfoSync, 1.0f);
    set (vek::paramLfoRate, 0.5f);
    auto& lfo = *settings().lfoHandler;
    playHead.play (120.0, 3.3);
    core.processBlock (empty, none);
    const double cycles = 3.3 * 0.5 * (double) lfo.rateHz.load();
    EXPECT_NEAR (lfo.lfo->phase, (cycles - std::floor (cycles)) * Lfo::cycleUnits, 1e-3);

    core.setPlayHead (nullptr);
}

//==============================================================================
// Parameters reach the settings block by every road.

TEST_F (VekCoreEngineTest, HostAutomationReachesTheSettingsBlock)
{
    set (vek::paramVcfCutoff, 0.25f);
    EXPECT_FLOAT_EQ (settings().VcfCutoff.get(), 0.25f);
    set (vek::paramVolume, 0.5f);
    EXPECT_FLOAT_EQ (settings().Volume.get(), 0.5f);
    set (vek::paramDcoRange, 3.0f);
    EXPECT_FLOAT_EQ (settings().DcoRange.get(), -24.0f);

    // The engine keeps the display texts of the LFO, delay and arpeggiator rates.
    set (vek::paramLfoRate, 0.5f);
    EXPECT_TRUE (params.lfoRateText.get().isNotEmpty());
    EXPECT_TRUE (params.arpRateText.get().isNotEmpty());
    EXPECT_TRUE (params.lfoDelayText.get().isNotEmpty());
}

TEST_F (VekCoreEngineTest, RateTextsOfTheParametersAreTheEngineDisplayTexts)
{
    // The editor's display shows a parameter's text for its current value; for the LFO and
    // arpeggiator rates and the LFO delay that is the text the engine makes for its state, in
    // every sync mode and for every setting.
    struct Shown
    {
        const char* id;
        VekSharedText& engineText;
    };
    const Shown shown[] = { { vek::paramLfoRate, params.lfoRateText },
                            { vek::paramLfoDelay, params.lfoDelayText },
                            { vek::paramArpRate, params.arpRateText } };

    for (const float lfoSync : { 0.0f, 1.0f })
        for (const float arpSyncMode : { 0.0f, 1.0f, 2.0f })
        {
            set (vek::paramLfoSync, lfoSync);
            set (vek::paramArpSyncMode, arpSyncMode);

            for (int n = 0; n <= 200; ++n)
                for (const auto& entry : shown)
                {
                    set (entry.id, (float) n / 200.0f);
                    EXPECT_EQ (params.getParameter (entry.id)->getCurrentValueAsText(), entry.engineText.get())
                        << entry.id << " at " << n << " / 200, LFO sync " << lfoSync << ", arp sync " << arpSyncMode;
                }
        }
}

TEST_F (VekCoreEngineTest, EditorControlsReachTheSettingsBlockThroughTheTree)
{
    juce::Slider slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (*params.hostTree, vek::paramVcfResonance, slider);
    slider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (settings().VcfResonance.get(), 0.8f, 1e-6);

    juce::ToggleButton chorus;
    juce::AudioProcessorValueTreeState::ButtonAttachment chorusAttachment (*params.hostTree, vek::paramDcoChorusSwitch, chorus);
    chorus.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (settings().DcoChorusSwitch.get());
    chorus.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (settings().DcoChorusSwitch.get());
}

TEST_F (VekCoreEngineTest, MidiLearnedControllersReachTheSettingsBlock)
{
    // Touch the target, switch learn on, move controller 20: it is bound and drives the target.
    set (vek::paramVcfKeyFollow, 0.0f);
    params.getParameter (vek::paramMidiLearn)->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (params.midiMap.midiLearn.load());

    // Offline, a MIDI-moved parameter is set at once, before the next sample.
    core.setNonRealtime (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 3);
    renderBlock (midi);
    EXPECT_NEAR (settings().VcfKeyFollow.get(), 100.0f / 127.0f, 1e-6);

    params.getParameter (vek::paramMidiLearn)->setValueNotifyingHost (0.0f);
    ASSERT_FALSE (params.midiMap.midiLearn.load());

    // In real time the change goes through the queue that the message thread drains.
    core.setNonRealtime (false);
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 32), 0);
    renderBlock (midi);
    EXPECT_NEAR (settings().VcfKeyFollow.get(), 100.0f / 127.0f, 1e-6);
    core.getMidiProcessor().timerCallback();
    EXPECT_NEAR (settings().VcfKeyFollow.get(), 32.0f / 127.0f, 1e-6);
}

TEST_F (VekCoreEngineTest, PitchBendAndModWheelReachTheSettingsBlock)
{
    core.setNonRealtime (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    renderBlock (midi);
    EXPECT_NEAR (settings().PitchWheel.get(), 1.0f, 1e-5);
    EXPECT_NEAR (settings().ModulationWheel.get(), 1.0f, 1e-6);
}

TEST_F (VekCoreEngineTest, TakenSysexClearsTheChordMemory)
{
    settings().loadStoredChord (1);
    const juce::uint8 data[] = { 0x41, 0x10, 0x23, 0x01 };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)), 0);

    set (vek::paramSysexEnabled, 0.0f);
    renderBlock (midi);
    EXPECT_EQ (settings().getChordNoteCount(), 4) << "not taken while sysex is off";

    set (vek::paramSysexEnabled, 1.0f);
    renderBlock (midi);
    EXPECT_EQ (settings().getChordNoteCount(), 0);
}

//==============================================================================
// Pedal, pitch wheel and mod wheel act on the audio thread at their sample, in real time as
// offline; the host hears of them later, and that later update does not drive the engine.
namespace
{
// Level (RMS of the last block) 200 ms after a block in which the pedal goes down at sample 100
// and the held key goes up at sample 101.
float levelAfterPedalJustBeforeNoteOff (bool offline)
{
    VekCore core;
    core.setRateAndBufferSizeDetails (44100.0, blockSize);
    core.prepareToPlay (44100.0, blockSize);
    core.setNonRealtime (offline);
    auto& params = core.getParams();
    auto set = [&params] (const char* id, float plainValue) {
        auto* p = params.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    };
    set (vek::paramArpMode, 0.0f);
    set (vek::paramDcoWaveSaw, 1.0f);
    set (vek::paramVcaEnvMode, 0.0f);
    set (vek::paramEnvAttackTime, 0.0f);
    set (vek::paramEnvSustainLevel, 1.0f);
    set (vek::paramEnvReleaseTime, 0.3f);
    set (vek::paramVcaLevel, 1.0f);
    set (vek::paramVolume, 0.5f);
    set (vek::paramVcfCutoff, 1.0f);
    set (vek::paramHold, 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto render = [&] (juce::MidiBuffer& midi) {
        buffer.clear();
        core.processBlock (buffer, midi);
    };
    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
    render (first);
    juce::MidiBuffer pedalThenRelease;
    pedalThenRelease.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 100);
    pedalThenRelease.addEvent (juce::MidiMessage::noteOff (1, 57), 101);
    render (pedalThenRelease);
    for (int block = 0; block < (int) (0.2 * 44100.0) / blockSize; ++block)
    {
        juce::MidiBuffer none;
        render (none);
    }
    return buffer.getRMSLevel (0, 0, blockSize);
}
} // namespace

TEST_F (VekCoreEngineTest, PedalJustBeforeANoteOffHoldsTheNoteAsOffline)
{
    const float offline = levelAfterPedalJustBeforeNoteOff (true);
    const float realtime = levelAfterPedalJustBeforeNoteOff (false);
    EXPECT_GT (offline, 0.05f);
    EXPECT_NEAR (realtime, offline, 0.05f * offline);
}

TEST_F (VekCoreEngineTest, WheelsTakeEffectAtTheirSample)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 32);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 40);
    auto& cursor = core.getMidiProcessor();
    cursor.startBlock (midi);
    for (int i = 0; i < 64; ++i)
    {
        core.processMidiPerSample (i);
        EXPECT_NEAR (settings().PitchWheel.get(), i < 32 ? 0.0f : 1.0f, 1e-5) << "sample " << i;
        EXPECT_NEAR (settings().ModulationWheel.get(), i < 40 ? 0.0f : 1.0f, 1e-6) << "sample " << i;
    }
    // The host and the editor are told later, by the message thread.
    EXPECT_FLOAT_EQ (params.getParameter (vek::paramPitchWheel)->getValue(), 0.5f);
    cursor.timerCallback();
    EXPECT_NEAR (params.getParameter (vek::paramPitchWheel)->getValue(), 1.0f, 1e-5);
    EXPECT_NEAR (params.getParameter (vek::paramModulationWheel)->getValue(), 1.0f, 1e-6);
}

TEST_F (VekCoreEngineTest, TheHostsLateCopyOfThePedalDoesNotDriveTheEngine)
{
    // Down in one block and up in the next: both reach the host only when the message thread
    // drains its queue, by which time the engine has long had the pedal up. What the engine
    // holds while the host's copies arrive is recorded by a listener that runs after it.
    struct EngineHoldRecorder : juce::AudioProcessorValueTreeState::Listener
    {
        VoiceManager* manager = nullptr;
        std::vector<bool> seen;
        void parameterChanged (const juce::String&, float) override { seen.push_back (manager->hold.load()); }
    } recorder;
    recorder.manager = &voices();
    params.nonHostTree->addParameterListener (vek::paramHold, &recorder);

    juce::MidiBuffer down, up;
    down.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 10);
    up.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 10);
    renderBlock (down);
    EXPECT_TRUE (voices().getVoice (0).sustain);
    renderBlock (up);
    EXPECT_FALSE (voices().getVoice (0).sustain);

    core.getMidiProcessor().timerCallback();
    params.nonHostTree->removeParameterListener (vek::paramHold, &recorder);
    EXPECT_EQ (recorder.seen, (std::vector<bool> { false, false }));
    EXPECT_FLOAT_EQ (params.getParameter (vek::paramHold)->getValue(), 0.0f);
    renderSilence();
    EXPECT_FALSE (voices().getVoice (0).sustain);
}

TEST_F (VekCoreEngineTest, ProcessingLeavesTheHostsFloatingPointControlStateAsFound)
{
    // Flush-to-zero and denormals-are-zero hold inside the block (the engine relies on them)
    // and are the host's own choice outside it: whatever the host had is back afterwards, on a
    // sounding block as on one that returns early for a sample rate it cannot use.
    const unsigned int saved = _mm_getcsr();
    for (unsigned int hostState : { 0x1fa0u, 0x1f80u, 0x9fc0u })
    {
        SCOPED_TRACE (hostState);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        _mm_setcsr (hostState);
        core.processBlock (buffer, midi);
        const unsigned int after = _mm_getcsr();
        _mm_setcsr (saved);
        EXPECT_EQ (after, hostState);
        EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.0f);
    }

    core.setRateAndBufferSizeDetails (1.0, blockSize); // below any usable rate: a silent block
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    _mm_setcsr (0x1fa0u);
    core.processBlock (buffer, none);
    const unsigned int after = _mm_getcsr();
    _mm_setcsr (saved);
    EXPECT_EQ (after, 0x1fa0u);
}
