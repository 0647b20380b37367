// Loads the built VST3 and VST2 plug-ins through JUCE's own hosting and checks what a host
// sees: identity, buses, MIDI, parameters, rendering, state and the editor.
#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "HostTestSupport.h"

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

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostTest,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH, "Instrument|Synth", "1.3.6" },
                                           FormatCase { "VST2", VEK_TEST_VST2_PATH, "Synth", "1.3.6.0" }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });
} // namespace
