// Runs the processor and its engine on an audio thread while the message thread does what an
// editor and a host do at the same time: parameter changes, preset loads, state save and
// restore, MIDI learn and the queue drains. Meant for ThreadSanitizer (vek_thread_tests) as
// much as for the plain run: it checks the output stays finite and nothing deadlocks; the
// sanitizer checks that everything crossing threads does so without a data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "support/StressSupport.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void pumpMessages()
{
    for (int i = 0; i < 32 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// One block of random MIDI as a host would send it: notes on all channels, bend, controllers,
// pressure, program changes and a system-exclusive parameter message.
juce::MidiBuffer randomMidi (std::mt19937& random, int blockSize)
{
    juce::MidiBuffer midi;
    std::uniform_int_distribution<int> position (0, blockSize - 1), byte (0, 127), channel (1, 16), kind (0, 7);
    for (int i = 0; i < 6; ++i)
    {
        const int at = position (random);
        switch (kind (random))
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOn (channel (random), byte (random), (juce::uint8) byte (random)), at); break;
            case 1: midi.addEvent (juce::MidiMessage::noteOff (channel (random), byte (random)), at); break;
            case 2: midi.addEvent (juce::MidiMessage::pitchWheel (channel (random), byte (random) * 128), at); break;
            case 3: midi.addEvent (juce::MidiMessage::controllerEvent (channel (random), byte (random), byte (random)), at); break;
            case 4: midi.addEvent (juce::MidiMessage::channelPressureChange (channel (random), byte (random)), at); break;
            case 5: midi.addEvent (juce::MidiMessage::aftertouchChange (channel (random), byte (random), byte (random)), at); break;
            case 6: midi.addEvent (juce::MidiMessage::programChange (channel (random), byte (random) % 4), at); break;
            default: midi.addEvent (SysexHandler::makeParameterMessage (byte (random) % 36, byte (random)), at); break;
        }
    }
    return midi;
}
} // namespace

TEST (VekCoreThreadStress, AudioThreadRendersWhileMessageThreadLoadsAndAutomates)
{
    VekCore core;
    auto& params = core.getParams();
    core.setRateAndBufferSizeDetails (48000.0, 512);
    core.prepareToPlay (48000.0, 512);

    juce::MemoryBlock initialState;
    core.getStateInformation (initialState);

    std::atomic<bool> audioDone { false };
    std::atomic<int> nonFinite { 0 };

    std::thread audio ([&] {
        std::mt19937 random (7);
        std::uniform_int_distribution<int> blockSizes (1, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 160; ++block)
        {
            const int size = blockSizes (random);
            buffer.setSize (2, size, false, false, true);
            buffer.clear();
            auto midi = randomMidi (random, size);
            core.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        ++nonFinite;
        }
        audioDone = true;
    });

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto& hostParameters = core.getParameters();
    int round = 0;
    while (! audioDone)
    {
        // Host automation and editor gestures.
        for (int i = 0; i < 8; ++i)
        {
            auto* parameter = hostParameters[(int) (unit (random) * (float) hostParameters.size()) % hostParameters.size()];
            parameter->setValueNotifyingHost (unit (random));
        }
        // The editor's hold switch while the audio thread plays and pedals.
        if (auto* hold = params.getParameter (vek::paramHold))
            hold->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);
        // MIDI learn switched on and off while controllers arrive.
        if (auto* learn = params.getParameter (vek::paramMidiLearn))
            learn->setValueNotifyingHost (round % 5 == 0 ? 1.0f : 0.0f);

        // State save and restore, and a restore of the first state.
        juce::MemoryBlock state;
        core.getStateInformation (state);
        core.setStateInformation (state.getData(), (int) state.getSize());
        if (round % 4 == 0)
            core.setStateInformation (initialState.getData(), (int) initialState.getSize());

        pumpMessages();
        ++round;
    }
    audio.join();
    pumpMessages();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (round, 0);
}

// Hosts may ask for the state from a thread of their own (a VST2 plug-in on Linux even runs its
// own message thread) while the editor loads presets on the message thread. Each saved state
// must carry the catalogue entry (author and tags) of exactly one of the presets.
TEST (VekCoreThreadStress, StateSavedOnAnotherThreadWhileMessageThreadLoadsPresets)
{
    VekCore core;
    const auto folder = juce::File::createTempFile ("presets");
    ASSERT_TRUE (folder.createDirectory());

    juce::File files[2];
    const juce::String authors[2] = { "First Author", "Second Author With A Longer Name" };
    for (int i = 0; i < 2; ++i)
    {
        auto document = core.getCurrentProgramStateInformationAsXml ("Preset " + juce::String (i));
        document.setAttribute (vek::AuthorXmlName, authors[i]);
        document.setAttribute (vek::TagsXmlName, i == 0 ? "Pad Warm" : "Lead Bright Mono Wide");
        document.setAttribute (vek::DescriptionXmlName, juce::String::repeatedString ("text ", 20 + 30 * i));
        files[i] = folder.getChildFile ("Preset " + juce::String (i) + ".vekvornex");
        ASSERT_TRUE (files[i].replaceWithText (document.toString()));
    }

    // The entry of the start-up preset, which the first saves may still see.
    juce::String startupAuthor, startupTags;
    {
        juce::MemoryBlock state;
        core.getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        startupAuthor = xml->getStringAttribute (vek::AuthorXmlName);
        startupTags = xml->getStringAttribute (vek::TagsXmlName);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, mixed { 0 };
    std::thread host ([&] {
        while (! stop)
        {
            juce::MemoryBlock state;
            core.getStateInformation (state);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            if (xml == nullptr)
                continue;
            const auto author = xml->getStringAttribute (vek::AuthorXmlName);
            const auto tags = xml->getStringAttribute (vek::TagsXmlName);
            const bool first = author == authors[0] && tags == "Pad Warm";
            const bool second = author == authors[1] && tags == "Lead Bright Mono Wide";
            const bool startup = author == startupAuthor && tags == startupTags;
            if (! (first || second || startup))
                ++mixed;
            ++saves;
        }
    });
    vektest::JoinOnExit joinHost { stop, host };

    for (int round = 0; round < 200 || saves.load() < 50; ++round)
    {
        core.loadPreset (files[round % 2].getFullPathName());
        if (round % 20 == 0)
            pumpMessages();
        if (round > 20000)
            break;
    }
    stop = true;
    host.join();
    pumpMessages();
    folder.deleteRecursively();

    EXPECT_GE (saves.load(), 50);
    EXPECT_EQ (mixed.load(), 0);
}
