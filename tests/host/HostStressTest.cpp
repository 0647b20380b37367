// Stress run of the built VST3 and VST2 plug-ins as a busy host drives them: an audio thread
// renders blocks of random size (1..4096) with random MIDI (notes on all channels, pitch bend,
// controllers, channel and key pressure, program changes, system exclusive) and parameter
// automation at random sample offsets, while the message thread automates, saves and restores
// the state, changes the sample rate (audio paused, as hosts do) and opens and closes the
// editor. Every rendered sample must be finite; a wait that does not end fails the run.
//
// Bounded by a number of message-thread rounds (VEK_STRESS_ROUNDS, default 40); the random
// seed is VEK_STRESS_SEED (default 1). Leak checking comes from the sanitizer the program is
// linked with (see CMakeLists.txt).
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <random>
#include <thread>

#include "HostTestSupport.h"
#include "support/StressSupport.h"

namespace
{
using hosttest::makeFormat;
using hosttest::pumpMessages;

constexpr int maximumBlock = 4096;
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

int environmentNumber (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}

struct FormatCase
{
    const char* label;
    const char* path;
};

// Random MIDI of one sub-block, as a host sequencer and a controller keyboard would send it.
void addRandomMidi (std::mt19937& random, juce::MidiBuffer& midi, int blockSize)
{
    std::uniform_int_distribution<int> position (0, blockSize - 1), byte (0, 127), channel (1, 16), kind (0, 19),
        count (0, 6), sysexLength (0, 300);
    const int events = count (random);
    for (int i = 0; i < events; ++i)
    {
        const int at = position (random);
        const int k = kind (random);
        if (k < 6)
            midi.addEvent (juce::MidiMessage::noteOn (channel (random), byte (random), (juce::uint8) byte (random)), at);
        else if (k < 11)
            midi.addEvent (juce::MidiMessage::noteOff (channel (random), byte (random)), at);
        else if (k == 11)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel (random), byte (random) * 128 + byte (random)), at);
        else if (k == 12 || k == 13)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel (random), byte (random), byte (random)), at);
        else if (k == 14)
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel (random), byte (random)), at);
        else if (k == 15)
            midi.addEvent (juce::MidiMessage::aftertouchChange (channel (random), byte (random), byte (random)), at);
        else if (k == 16)
            midi.addEvent (juce::MidiMessage::programChange (channel (random), byte (random)), at);
        else if (k == 17)
            midi.addEvent (juce::MidiMessage::allNotesOff (channel (random)), at);
        else
        {
            // System exclusive: the instrument's own tone, parameter and bulk messages and
            // random bodies of random length.
            std::vector<juce::uint8> body ((size_t) sysexLength (random));
            for (auto& b : body)
                b = (juce::uint8) byte (random);
            if (body.size() >= 6 && k == 18)
            {
                const juce::uint8 kinds[] = { 0x35, 0x36, 0x37 };
                body[0] = 0x41;
                body[1] = kinds[byte (random) % 3];
                body[3] = 0x23;
                body[4] = 0x20;
            }
            midi.addEvent (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size()), at);
        }
    }
}

class HostStressTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = makeFormat (GetParam().label);
        juce::PluginDescription description;
        hosttest::loadPlugin (*format, GetParam().path, 44100.0, maximumBlock, description, instance);
    }

    void TearDown() override { hosttest::unloadPlugin (instance); }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostStressTest, StaysFiniteUnderRandomBlocksMidiAutomationStateRateChangesAndEditor)
{
    const int rounds = environmentNumber ("VEK_STRESS_ROUNDS", 40);
    const unsigned seed = (unsigned) environmentNumber ("VEK_STRESS_SEED", 1);
    const bool haveDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    auto& plugin = *instance;
    const auto parameters = plugin.getParameters();
    ASSERT_GT (parameters.size(), 0);

    double currentRate = 44100.0;
    plugin.setRateAndBufferSizeDetails (currentRate, maximumBlock);
    plugin.prepareToPlay (currentRate, maximumBlock);

    std::atomic<bool> stop { false }, pauseRequested { false }, paused { false };
    std::atomic<int> blocks { 0 }, badSamples { 0 };
    std::atomic<double> badRate { 0.0 };

    std::thread audioThread ([&] {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> blockSizes (1, maximumBlock);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        juce::AudioBuffer<float> buffer (2, maximumBlock);
        juce::MidiBuffer midi;

        while (! stop)
        {
            if (pauseRequested)
            {
                paused = true;
                while (pauseRequested && ! stop)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                paused = false;
                continue;
            }

            // One host block, cut at a random offset where automation lands: the plug-in sees
            // the parameter change at exactly that sample.
            const int size = blockSizes (random);
            const int cut = std::uniform_int_distribution<int> (0, size) (random);
            for (const auto [start, length] : { std::pair<int, int> { 0, cut }, std::pair<int, int> { cut, size - cut } })
            {
                if (length == 0)
                    continue;
                const int automated = std::uniform_int_distribution<int> (0, 3) (random);
                for (int i = 0; i < automated; ++i)
                    parameters[(int) (unit (random) * (float) parameters.size()) % parameters.size()]->setValue (unit (random));

                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, length);
                view.clear();
                midi.clear();
                addRandomMidi (random, midi, length);
                plugin.processBlock (view, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < length; ++i)
                        if (! std::isfinite (view.getSample (channel, i)))
                        {
                            ++badSamples;
                            badRate = plugin.getSampleRate();
                        }
            }
            ++blocks;
        }
    });
    // Whatever ends this test (a failed assertion too) stops and joins the audio thread first.
    vektest::JoinOnExit joinOnExit { stop, audioThread };

    using vektest::waitFor;

    std::mt19937 random (seed * 7919u + 1u);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::MemoryBlock firstState;
    plugin.getStateInformation (firstState);

    for (int round = 0; round < rounds && badSamples == 0; ++round)
    {
        // Automation from the message thread (an editor or a control surface).
        for (int i = 0; i < 6; ++i)
            parameters[(int) (unit (random) * (float) parameters.size()) % parameters.size()]->setValueNotifyingHost (unit (random));

        // State save and restore while the audio thread keeps rendering.
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        if (round % 5 == 2)
            plugin.setStateInformation (firstState.getData(), (int) firstState.getSize());

        // Sample-rate change with the audio paused, as a host does it.
        if (round % 4 == 3)
        {
            pauseRequested = true;
            ASSERT_TRUE (waitFor ([&] { return paused.load(); })) << "audio thread did not pause";
            plugin.releaseResources();
            currentRate = sampleRates[(size_t) (unit (random) * 7.0f) % 7];
            plugin.setRateAndBufferSizeDetails (currentRate, maximumBlock);
            plugin.prepareToPlay (currentRate, maximumBlock);
            pauseRequested = false;
            ASSERT_TRUE (waitFor ([&] { return ! paused.load(); })) << "audio thread did not resume";
        }

        // The editor opened and closed while audio runs.
        if (haveDisplay && round % 8 == 5)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            pumpMessages (150);
            editor->setVisible (false);
            editor.reset();
        }

        pumpMessages (20);
    }

    stop = true;
    audioThread.join();
    pumpMessages (20);

    EXPECT_EQ (badSamples.load(), 0) << "non-finite output at " << badRate.load() << " Hz";
    EXPECT_GT (blocks.load(), 0) << "the audio thread never ran";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostStressTest,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH },
                                           FormatCase { "VST2", VEK_TEST_VST2_PATH }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });
} // namespace
