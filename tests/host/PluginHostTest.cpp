// Loads the built VST3 and VST2 plug-ins through JUCE's own hosting and checks what a host
// sees: identity, buses, MIDI, parameters, rendering, state and the editor.
#include <cmath>
#include <ostream>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "HostTestSupport.h"
#include "support/HangGuard.h"
#include "support/Patience.h"
#include "support/WholeNumberParameters.h"

namespace
{
using hosttest::makeFormat;
using hosttest::pumpMessages;

constexpr double testSampleRate = 44100.0;
constexpr int testBlockSize = 512;
constexpr int expectedHostParameters = 85;

struct FormatCase
{
    const char* label;
    const char* path;
    const char* expectedCategory;
    const char* expectedVersion; // JUCE's VST2 host shows the packed version with four parts
};

struct Rendered
{
    long nonFinite = 0;
    long subnormal = 0;
    long silentStretches = 0;  // 16 samples of exact silence on both channels after the first block
    float peak = 0.0f;         // of the finite samples
};

std::ostream& operator<< (std::ostream& os, const Rendered& r)
{
    return os << r.nonFinite << " samples not finite, " << r.subnormal << " subnormal, " << r.silentStretches
              << " silent stretches, peak " << r.peak;
}

// Random MIDI of one block: notes outside the chord, pitch bends, poly and channel pressure and
// timbre (controller 74) on the MPE member channels, at the first 65 samples.
void addRandomMidi (juce::MidiBuffer& midi, juce::Random& random)
{
    for (int count = random.nextInt (9); --count >= 0;)
    {
        const int channel = 2 + random.nextInt (15);
        const int time = random.nextInt (65);
        int key = random.nextInt (127);
        if (key % 12 == 0 && key >= 36 && key <= 72)
            ++key;  // the chord's keys are held throughout
        switch (random.nextInt (6))
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) (1 + random.nextInt (127))), time); break;
            case 1: midi.addEvent (juce::MidiMessage::noteOff (channel, key), time); break;
            case 2: midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), time); break;
            case 3: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, random.nextInt (128), random.nextInt (128)), time); break;
            case 4: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), time); break;
            default: midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, random.nextInt (128)), time); break;
        }
    }
}

// A chord held from the first block (C2 to C5 on channel 2) under random MIDI; the high-pass
// takes the place of the bass boost half-way through.
Rendered playChordWithRandomMidi (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& hpf, int blocks,
                                  juce::int64 seed)
{
    Rendered r;
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, testBlockSize);
    juce::MidiBuffer midi;
    long zeros = 0;

    for (int block = 0; block < blocks; ++block)
    {
        midi.clear();
        if (block == 0)
            for (const int key : { 36, 48, 60, 72 })
                midi.addEvent (juce::MidiMessage::noteOn (2, key, (juce::uint8) 110), 0);
        if (block == blocks / 2)
            hpf.setValueNotifyingHost (1.0f);  // HP 2
        addRandomMidi (midi, random);

        buffer.clear();
        instance.processBlock (buffer, midi);

        for (int i = 0; i < testBlockSize; ++i)
        {
            const float both[] = { buffer.getSample (0, i), buffer.getSample (1, i) };
            for (const float s : both)
            {
                if (! std::isfinite (s))
                    ++r.nonFinite;
                else
                    r.peak = juce::jmax (r.peak, std::abs (s));
                if (std::fpclassify (s) == FP_SUBNORMAL)
                    ++r.subnormal;
            }
            zeros = both[0] == 0.0f && both[1] == 0.0f ? zeros + 1 : 0;
            if (block > 0 && zeros == 16)
                ++r.silentStretches;
        }
    }
    return r;
}

// At least 12 blocks, and at least 50 ms: a chord takes a few milliseconds to rise.
int blocksFor (double rate)
{
    return juce::jmax (12, (int) std::ceil (0.05 * rate / testBlockSize));
}

class PluginHostTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = makeFormat (GetParam().label);
        hosttest::loadPlugin (*format, GetParam().path, testSampleRate, testBlockSize, description, instance);
    }

    void TearDown() override { hosttest::unloadPlugin (instance); }

    // The plug-in's own parameters, without what the format layer adds (bypass, and the VST3
    // wrapper's MIDI controller stand-ins).
    juce::Array<juce::AudioProcessorParameter*> ownParameters() const
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : instance->getParameters())
        {
            if (p == instance->getBypassParameter() || p->getName (64).startsWith ("MIDI CC "))
                continue;
            result.add (p);
        }
        return result;
    }

    juce::AudioProcessorParameter* findParameter (const juce::String& name) const
    {
        for (auto* p : ownParameters())
            if (p->getName (128) == name)
                return p;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    // Polls the host's view of a parameter while the message loop runs.
    bool hostSeesValue (juce::AudioProcessorParameter& parameter, float expected)
    {
        return vektest::keepTrying ([&] { return std::abs (parameter.getValue() - expected) <= 1.0e-3f; },
                                    [] { pumpMessages (20); });
    }

    float renderPeak (juce::MidiBuffer& midi, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, testBlockSize);
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
            midi.clear();
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float s = buffer.getSample (ch, i);
                    EXPECT_TRUE (std::isfinite (s)) << "block " << b << " channel " << ch << " sample " << i;
                    if (! std::isfinite (s))
                        return peak;
                    peak = juce::jmax (peak, std::abs (s));
                }
        }
        return peak;
    }

    // Every global stage at its extreme (chorus at its fastest, the bell at +24 dB with its highest
    // frequency and Q, the shortest free delay at full feedback, the largest reverb, the second
    // bass boost, full resonance with its strongest boost, seven-voice unison) and MPE on, so that
    // the random pitch bends and pressures of playChordWithRandomMidi reach single notes.
    void setExtremes()
    {
        const std::pair<const char*, float> normalised[] = {
            { "Chorus Switch", 1.0f },        { "Chorus Rate", 1.0f },         { "EQ Gain", 1.0f },
            { "EQ Freq", 1.0f },              { "EQ Q", 1.0f },                { "FX Delay Dry / Wet", 0.75f },
            { "FX Delay Sync", 0.0f },        { "FX Delay Time", 0.0f },       { "FX Delay Feedback", 1.0f },
            { "FX Delay Tone", 1.0f },        { "FX Reverb Dry / Wet", 0.75f }, { "FX Reverb Size", 1.0f },
            { "FX Reverb Tone", 1.0f },       { "HPF Cutoff", 0.0f },          { "Bass Boost Frequency", 1.0f },
            { "No DC-Offset", 0.0f },         { "VCF Cutoff", 1.0f },          { "VCF Resonance", 1.0f },
            { "Resonance Boost", 1.0f },      { "Unison Voices", 1.0f },       { "Number of Voices", 1.0f },
            { "LFO Rate", 1.0f },             { "DCO LFO Mod", 1.0f },         { "VCF LFO Mod", 1.0f },
            { "DCO PWM Rate", 1.0f },         { "Volume", 1.0f },              { "Mpe Enabled", 1.0f },
        };
        for (const auto& [name, value] : normalised)
            if (auto* p = findParameter (name))
                p->setValueNotifyingHost (value);
    }

    // The host's prepare at the rate, then the held chord with random MIDI from the bass boost on.
    Rendered prepareAndPlay (double rate, int blocks, juce::int64 seed)
    {
        auto* hpf = findParameter ("HPF Cutoff");
        if (hpf == nullptr)
            return {};
        hpf->setValueNotifyingHost (0.0f);
        instance->releaseResources();
        instance->prepareToPlay (rate, testBlockSize);
        return playChordWithRandomMidi (*instance, *hpf, blocks, seed);
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (PluginHostTest, DescribesItselfAsTheInstrument)
{
    EXPECT_EQ (description.name, "VEK-Vorn");
    EXPECT_EQ (description.manufacturerName, "VEK-Orvik");
    EXPECT_EQ (description.version, GetParam().expectedVersion);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, GetParam().expectedCategory);
    EXPECT_EQ (instance->getName(), "VEK-Vorn");
}

TEST_P (PluginHostTest, HasOneStereoOutputAndMidiBothWays)
{
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    // One stereo bus in both formats: in VST2 the pins carry the pairing in their flags.
    EXPECT_EQ (instance->getBusCount (false), 1);
    ASSERT_NE (instance->getBus (false, 0), nullptr);
    EXPECT_EQ (instance->getBus (false, 0)->getNumberOfChannels(), 2);
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
}

TEST_P (PluginHostTest, ListsTheHostParametersWithNamesAndValueTexts)
{
    const auto parameters = ownParameters();
    EXPECT_EQ (parameters.size(), expectedHostParameters);

    juce::StringArray names;
    for (auto* p : parameters)
    {
        const auto name = p->getName (128);
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_TRUE (p->getText (p->getValue(), 64).isNotEmpty()) << name;
        EXPECT_TRUE (p->getText (0.0f, 64).isNotEmpty()) << name;
        EXPECT_TRUE (p->getText (1.0f, 64).isNotEmpty()) << name;
        names.add (name);
    }
    // No parameter the host must never see leaks into its list.
    for (auto hidden : { "pitch wheel", "modulation wheel" })
        EXPECT_FALSE (names.contains (hidden)) << hidden;
}

TEST_P (PluginHostTest, RendersFiniteBlocksAndPlaysANote)
{
    instance->prepareToPlay (testSampleRate, testBlockSize);

    juce::MidiBuffer midi;
    EXPECT_GE (renderPeak (midi, 2), 0.0f);

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const float peak = renderPeak (midi, 20);
    EXPECT_GT (peak, 1.0e-4f) << "a note-on must reach the voices";
    EXPECT_LT (peak, 4.0f);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    renderPeak (midi, 2);
}

// Finite, free of subnormals, never silenced (a block that went wrong would be), heard, and
// nowhere near a run-away stage's level.
void expectClean (const Rendered& r, const std::string& where)
{
    EXPECT_EQ (r.nonFinite + r.subnormal + r.silentStretches, 0) << where << ": " << r;
    EXPECT_GT (r.peak, 1.0e-3f) << where << ": the chord must be heard; " << r;
    EXPECT_LT (r.peak, 100.0f) << where << ": no stage may run away; " << r;
}

std::string at (double rate) { return "at " + juce::String (rate).toStdString() + " Hz"; }

// Every rate from 100 Hz to 768 kHz plays, fractional ones included, with every global stage at
// its extreme; and so it does at 48 kHz afterwards.
TEST_P (PluginHostTest, PlaysCleanAtEveryRateOfItsRangeAndAt48kHzAfterwards)
{
    setExtremes();

    for (const double rate : { 100.0, 1234.5678, 8000.0, 12345.678, 45678.901, 123456.78, 768000.0 })
    {
        expectClean (prepareAndPlay (rate, blocksFor (rate), 11), at (rate));
        expectClean (prepareAndPlay (48000.0, 24, 12), "at 48 kHz after " + at (rate));
    }
}

// Outside the rates the plug-in plays at its blocks are silent, and at a normal rate again
// nothing of that rate is left.
TEST_P (PluginHostTest, OutsideThePlayingRatesItIsSilentAndAtANormalRateAgainItPlays)
{
    setExtremes();

    for (const double outside : { 99.0, 768001.0, 999000.0, 1536000.0 })
    {
        const auto there = prepareAndPlay (outside, 12, 11);
        EXPECT_EQ (there.nonFinite, 0) << at (outside);
        EXPECT_EQ (there.peak, 0.0f) << at (outside) << " the output must be silence";
        expectClean (prepareAndPlay (48000.0, 24, 12), "at 48 kHz after " + at (outside));
    }
}

TEST_P (PluginHostTest, GivesBackItsStateAndSurvivesBadState)
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    instance->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock again;
    instance->getStateInformation (again);
    EXPECT_GT (again.getSize(), 0u);

    juce::Random random (42);
    juce::MemoryBlock noise (512);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    instance->setStateInformation (noise.getData(), (int) noise.getSize());
    instance->setStateInformation (nullptr, 0);
}

TEST_P (PluginHostTest, StateRestoresEveryParameterAsSaved)
{
    // As pluginval checks it: every parameter moved, the state saved, every parameter moved
    // again, the state restored. Whole-number parameters take whole steps, as hosts that see
    // their steps store them; "Mts Enabled" is on in the saved state.
    instance->prepareToPlay (testSampleRate, testBlockSize);
    const auto parameters = ownParameters();

    const auto moveAll = [&] (int seed)
    {
        juce::Random random (seed);
        for (auto* p : parameters)
        {
            auto value = random.nextFloat();
            if (const auto* whole = vektest::findWholeNumberParameter (p->getName (128).toRawUTF8()))
                value = (float) random.nextInt (whole->steps()) / (float) (whole->steps() - 1);
            if (p->getName (128) == "Mts Enabled")
                value = seed == 1 ? 1.0f : 0.0f;
            p->setValueNotifyingHost (value);
        }
        // Host changes reach a VST3 processor with the next block.
        juce::MidiBuffer midi;
        renderPeak (midi, 1);
        pumpMessages (50);
    };

    moveAll (1);
    juce::Array<float> saved;
    for (auto* p : parameters)
        saved.add (p->getValue());
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    moveAll (2);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), saved[i], 1.0e-3f) << parameters[i]->getName (128);
}

TEST_P (PluginHostTest, WholeNumberParametersShowTheirSteps)
{
    if (std::string (GetParam().label) != "VST3")
        GTEST_SKIP() << "VST2 has no step counts; JUCE's VST2 hosting reads none";

    int wholeNumber = 0;
    for (auto* p : ownParameters())
    {
        const auto name = p->getName (128);
        if (const auto* whole = vektest::findWholeNumberParameter (name.toRawUTF8()))
        {
            ++wholeNumber;
            EXPECT_TRUE (p->isDiscrete()) << name;
            EXPECT_EQ (p->getNumSteps(), whole->steps()) << name;
        }
        else
        {
            EXPECT_FALSE (p->isDiscrete()) << name;
            EXPECT_EQ (p->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << name;
        }
    }
    EXPECT_EQ (wholeNumber, (int) vektest::wholeNumberParameters.size());
}

TEST_P (PluginHostTest, ChangesThePluginMakesReachTheHost)
{
    // A start-up preset with two learned controllers: 21 drives the resonance, 22 the MPE
    // switch. The second instance, made after it is written, starts with it.
    const auto presets = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".orvik/VEK-Vorn/presets");
    const auto startup = presets.getChildFile ("default.vekvornex");
    juce::MemoryBlock previous;
    const bool hadStartup = startup.loadFileAsData (previous);
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (startup.replaceWithText ("<vek version=\"9\"><programs><program programname=\"default\">"
                                          "<midimap><map param=\"VcfResonance\" controllernumber=\"21\"/>"
                                          "<map param=\"mpeEnabled\" controllernumber=\"22\"/></midimap>"
                                          "</program></programs></vek>"));

    juce::PluginDescription learnedDescription;
    std::unique_ptr<juce::AudioPluginInstance> learned;
    hosttest::loadPlugin (*format, GetParam().path, testSampleRate, testBlockSize, learnedDescription, learned);
    if (hadStartup)
        startup.replaceWithData (previous.getData(), previous.getSize());
    else
        startup.deleteFile();
    ASSERT_NE (learned, nullptr);
    std::swap (instance, learned);
    hosttest::unloadPlugin (learned);

    instance->prepareToPlay (testSampleRate, testBlockSize);
    auto* sysexEnabled = findParameter ("Sysex Enabled");
    auto* cutoff = findParameter ("VCF Cutoff");
    auto* resonance = findParameter ("VCF Resonance");
    auto* mpe = findParameter ("Mpe Enabled");
    ASSERT_TRUE (sysexEnabled != nullptr && cutoff != nullptr && resonance != nullptr && mpe != nullptr);
    sysexEnabled->setValueNotifyingHost (1.0f);
    juce::MidiBuffer midi;
    renderPeak (midi, 2);
    pumpMessages (50);
    ASSERT_GT (cutoff->getValue(), 0.5f);
    ASSERT_LT (resonance->getValue(), 0.5f);
    ASSERT_LT (mpe->getValue(), 0.5f);

    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        juce::AudioProcessorParameter* parameter;
        float expected;
    };
    const juce::uint8 cutoffToZero[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x00, 0xF7 };
    const Case cases[] = {
        { "system exclusive", juce::MidiMessage (cutoffToZero, (int) sizeof (cutoffToZero)), cutoff, 0.0f },
        { "MIDI learn", juce::MidiMessage::controllerEvent (1, 21, 127), resonance, 1.0f },
        { "MPE switch", juce::MidiMessage::controllerEvent (1, 22, 127), mpe, 1.0f },
    };

    for (const auto& c : cases)
    {
        midi.addEvent (c.message, 10);
        renderPeak (midi, 2);
        EXPECT_TRUE (hostSeesValue (*c.parameter, c.expected)) << c.what << ": the host still shows " << c.parameter->getValue();
    }
}

// System exclusive as long as JUCE's MIDI buffer takes (it refuses 65,536 bytes and more, so a
// host built on it cannot send longer): JUCE's buffer steps from event to event by the size plus
// 6 summed in 16 bits, so 65,530 bytes step by 0 and 65,531 to 65,535 by 1 to 5. With sysex on
// and a parameter just changed, the processor has a message of its own to add to the block.
// Every block returns and the next note plays. The long message is the block's only event: a
// later event in the same block hangs JUCE's wrappers before the plug-in is called.
TEST_P (PluginHostTest, LongSystemExclusiveNeverHangsAndTheNextNotePlays)
{
    instance->prepareToPlay (testSampleRate, testBlockSize);
    auto* sysexEnabled = findParameter ("Sysex Enabled");
    auto* cutoff = findParameter ("VCF Cutoff");
    ASSERT_TRUE (sysexEnabled != nullptr && cutoff != nullptr);
    sysexEnabled->setValueNotifyingHost (1.0f);
    // A plain patch: a note falls silent as soon as it ends, so the next one is heard alone.
    for (const auto& [name, value] : { std::pair<const char*, float> { "Release Time", 0.0f }, { "Sustain Level", 1.0f },
                                       { "Chorus Switch", 0.0f }, { "FX Reverb Dry / Wet", 0.0f },
                                       { "FX Delay Dry / Wet", 0.0f }, { "Arp Mode", 0.0f } })
    {
        auto* parameter = findParameter (name);
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (value);
    }

    struct Case
    {
        const char* label;
        int size;  // as the host's buffer is given it
        int endAt; // where its end byte F7 is
    };
    const Case cases[] = {
        { "65,529 bytes", 65529, 65528 }, { "65,530 bytes", 65530, 65529 }, { "65,531 bytes", 65531, 65530 },
        { "65,532 bytes", 65532, 65531 }, { "65,533 bytes", 65533, 65532 }, { "65,534 bytes", 65534, 65533 },
        { "65,535 bytes", 65535, 65534 }, { "65,535 bytes with its end byte at 65,530", 65535, 65529 },
    };

    juce::AudioBuffer<float> buffer (2, testBlockSize);
    const auto render = [&] (juce::MidiBuffer& midi, const std::string& what) {
        buffer.clear();
        vektest::mustReturn ("processBlock with " + what, [&] { instance->processBlock (buffer, midi); });
        midi.clear();
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i))) << what;
                peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
            }
        return peak;
    };

    int step = 0;
    for (const auto& c : cases)
    {
        const std::string what = std::string (GetParam().label) + ", " + c.label;
        std::vector<juce::uint8> message ((size_t) c.size, 0x11);
        message.front() = 0xF0;
        message[(size_t) c.endAt] = 0xF7;

        cutoff->setValueNotifyingHost (0.5f + 0.05f * (float) (++step % 8));
        juce::MidiBuffer midi;
        ASSERT_TRUE (midi.addEvent (message.data(), c.size, 0)) << what;
        render (midi, what);
        render (midi, what);

        const float before = render (midi, what);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        float peak = 0.0f;
        for (int block = 0; block < 6; ++block)
            peak = juce::jmax (peak, render (midi, what));
        EXPECT_GT (peak, 1.0e-3f) << "the next note is silent: " << what;
        EXPECT_LT (before, 0.1f * peak) << what;

        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        for (int block = 0; block < 8; ++block)
            render (midi, what);
    }
}

TEST_P (PluginHostTest, OpensAndClosesItsEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (the test script runs the suite under Xvfb)";

    EXPECT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    pumpMessages (300);

    // Default scale 0.7 of the 1370 x 940 design.
    EXPECT_NEAR (editor->getWidth(), 959, 2);
    EXPECT_NEAR (editor->getHeight(), 658, 2);

    editor->setVisible (false);
    editor.reset();
    pumpMessages (50);
}

// A VST3 host may hand the plug-in a new rate through setupProcessing while it is active, and
// JUCE's wrapper passes it on without a prepare: the next block re-tunes every stage within the
// room its buffers have (above 192 kHz the lines are shorter than a prepare makes them). Every
// rate of the range plays clean there too.
class PluginHostVst3Test : public PluginHostTest
{
};

TEST_P (PluginHostVst3Test, ARateSetWithoutAPreparePlaysCleanAcrossTheRange)
{
    setExtremes();
    auto* hpf = findParameter ("HPF Cutoff");
    ASSERT_NE (hpf, nullptr);
    instance->prepareToPlay (48000.0, testBlockSize);

    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor), Steinberg::kResultOk);

    for (const double rate : { 768000.0, 384000.0, 250000.0, 100.0, 1234.5678, 45678.901, 48000.0 })
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, testBlockSize, rate };
        ASSERT_EQ (processor->setupProcessing (setup), Steinberg::kResultTrue) << rate;
        hpf->setValueNotifyingHost (0.0f);
        expectClean (playChordWithRandomMidi (*instance, *hpf, blocksFor (rate), 11), at (rate) + " without a prepare");
    }
    processor->release();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostVst3Test,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH, "Instrument|Synth", "1.3.6" }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostTest,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH, "Instrument|Synth", "1.3.6" },
                                           FormatCase { "VST2", VEK_TEST_VST2_PATH, "Synth", "1.3.6.0" }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });
} // namespace
