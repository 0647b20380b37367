// Stress run of the built CLAP plug-in as a busy host drives it: an audio thread processes
// blocks of random size (1..4096) with random note, MIDI, system-exclusive, note-expression
// and parameter events at random sample positions, while the main thread runs the plug-in's
// timers and descriptors, saves and loads the state, changes the sample rate (processing
// stopped and the plug-in re-activated, as hosts do) and embeds, shows and destroys the editor.
// Every rendered sample must be finite; a wait that does not end fails the run.
//
// Bounded by a number of main-thread rounds (VEK_STRESS_ROUNDS, default 40); the random seed
// is VEK_STRESS_SEED (default 1).
#include <gtest/gtest.h>

#include "support/StressSupport.h"
#include "PluginUnderTest.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

using namespace vekclap;

namespace
{
constexpr uint32_t maximumBlock = 4096;
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

int environmentNumber (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}

// One block of random events in time order, with the sysex bytes they point at.
struct RandomBlock
{
    InputEvents in;
    std::vector<std::vector<uint8_t>> sysex;

    void fill (std::mt19937& random, uint32_t frames, const std::vector<clap_id>& parameterIds)
    {
        in.clear();
        sysex.clear();
        sysex.reserve (8);
        std::uniform_int_distribution<int> byte (0, 127), kind (0, 15), count (0, 8), channel (0, 15),
            sysexLength (0, 300);
        std::uniform_real_distribution<double> unit (0.0, 1.0);

        const int events = count (random);
        std::vector<uint32_t> times;
        for (int i = 0; i < events; ++i)
            times.push_back (std::uniform_int_distribution<uint32_t> (0, frames - 1) (random));
        std::sort (times.begin(), times.end());

        for (const uint32_t time : times)
        {
            const int k = kind (random);
            const auto key = (int16_t) byte (random);
            const auto ch = (int16_t) channel (random);
            if (k < 4)
                in.add (noteEvent (CLAP_EVENT_NOTE_ON, time, key, unit (random), ch));
            else if (k < 7)
                in.add (noteEvent (CLAP_EVENT_NOTE_OFF, time, key, unit (random), ch));
            else if (k < 9)
                in.add (paramEvent (time, parameterIds[(size_t) byte (random) % parameterIds.size()], unit (random)));
            else if (k == 9)
                in.add (midiEvent (time, (uint8_t) (0xE0 | ch), (uint8_t) byte (random), (uint8_t) byte (random)));
            else if (k == 10)
                in.add (midiEvent (time, (uint8_t) (0xB0 | ch), (uint8_t) byte (random), (uint8_t) byte (random)));
            else if (k == 11)
                in.add (midiEvent (time, (uint8_t) (0xD0 | ch), (uint8_t) byte (random), 0));
            else if (k == 12)
                in.add (midiEvent (time, (uint8_t) (0xA0 | ch), (uint8_t) byte (random), (uint8_t) byte (random)));
            else if (k == 13)
                in.add (midiEvent (time, (uint8_t) (0xC0 | ch), (uint8_t) byte (random), 0));
            else if (k == 14)
                in.add (expressionEvent (time, byte (random) % 7, key, unit (random) * 4.0 - 1.0));
            else if (sysex.size() < 8)
            {
                // The instrument's own messages and random bodies, framed by F0 .. F7.
                std::vector<uint8_t> message ((size_t) sysexLength (random) + 2);
                for (auto& b : message)
                    b = (uint8_t) byte (random);
                message.front() = 0xF0;
                message.back() = 0xF7;
                if (message.size() >= 8 && (byte (random) & 1) != 0)
                {
                    const uint8_t kinds[] = { 0x35, 0x36, 0x37 };
                    message[1] = 0x41;
                    message[2] = kinds[byte (random) % 3];
                    message[4] = 0x23;
                    message[5] = 0x20;
                }
                sysex.push_back (std::move (message));
                in.add (sysexEvent (time, sysex.back().data(), (uint32_t) sysex.back().size()));
            }
        }
    }
};

class HostWindow
{
public:
    HostWindow()
    {
        if (std::getenv ("DISPLAY") != nullptr)
            display = XOpenDisplay (nullptr);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    void create (uint32_t width, uint32_t height)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    Display* display = nullptr;
    Window window = 0;
};
} // namespace

TEST (ClapStress, StaysFiniteUnderRandomBlocksEventsStateRateChangesAndEditor)
{
    const int rounds = environmentNumber ("VEK_STRESS_ROUNDS", 40);
    const unsigned seed = (unsigned) environmentNumber ("VEK_STRESS_SEED", 1);

    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (44100.0, maximumBlock));

    std::vector<clap_id> parameterIds;
    for (uint32_t i = 0; i < plugin.paramCount(); ++i)
    {
        clap_param_info info {};
        if (plugin.paramInfo (i, info))
            parameterIds.push_back (info.id);
    }
    ASSERT_FALSE (parameterIds.empty());

    std::atomic<bool> stop { false }, pauseRequested { false }, paused { false };
    std::atomic<int> blocks { 0 }, badSamples { 0 }, errors { 0 };

    std::thread audioThread ([&] {
        std::mt19937 random (seed);
        RandomBlock block;
        OutputEvents out;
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

            const auto frames = std::uniform_int_distribution<uint32_t> (1, maximumBlock) (random);
            block.fill (random, frames, parameterIds);
            out.events.clear();
            if (plugin.process (frames, block.in, out) == CLAP_PROCESS_ERROR)
                ++errors;
            for (uint32_t i = 0; i < frames; ++i)
                if (! std::isfinite (plugin.left[i]) || ! std::isfinite (plugin.right[i]))
                    ++badSamples;
            ++blocks;
        }
    });
    // Whatever ends this test (a failed assertion too) stops and joins the audio thread first.
    vektest::JoinOnExit joinOnExit { stop, audioThread };

    using vektest::waitFor;

    std::mt19937 random (seed * 7919u + 1u);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const auto firstState = plugin.saveState();
    HostWindow window;
    auto* gui = plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);

    for (int round = 0; round < rounds && badSamples == 0; ++round)
    {
        // State save and load while the audio thread keeps processing, in short chunks.
        const auto state = plugin.saveState ((size_t) (1 + round % 7) * 97);
        EXPECT_TRUE (plugin.loadState (state, 113));
        if (round % 5 == 2)
            EXPECT_TRUE (plugin.loadState (firstState));

        // Sample-rate change: processing stopped, the plug-in re-activated.
        if (round % 4 == 3)
        {
            pauseRequested = true;
            ASSERT_TRUE (waitFor ([&] { return paused.load(); })) << "audio thread did not pause";
            plugin.plugin->stop_processing (plugin.plugin);
            plugin.plugin->deactivate (plugin.plugin);
            const double rate = sampleRates[(size_t) (unit (random) * 7.0) % 7];
            ASSERT_TRUE (plugin.activate (rate, maximumBlock)) << rate;
            pauseRequested = false;
            ASSERT_TRUE (waitFor ([&] { return ! paused.load(); })) << "audio thread did not resume";
        }

        // The editor embedded into a host window, shown and destroyed while audio runs.
        if (window.display != nullptr && gui != nullptr && round % 8 == 5)
        {
            ASSERT_TRUE (gui->create (plugin.plugin, CLAP_WINDOW_API_X11, false));
            uint32_t width = 0, height = 0;
            ASSERT_TRUE (gui->get_size (plugin.plugin, &width, &height));
            if (window.window == 0)
                window.create (width, height);
            clap_window parent {};
            parent.api = CLAP_WINDOW_API_X11;
            parent.x11 = window.window;
            EXPECT_TRUE (gui->set_parent (plugin.plugin, &parent));
            EXPECT_TRUE (gui->show (plugin.plugin));
            plugin.pump (15, 10);
            EXPECT_TRUE (gui->hide (plugin.plugin));
            gui->destroy (plugin.plugin);
        }

        plugin.pump (4, 5);
    }

    stop = true;
    audioThread.join();
    plugin.pump (4, 5);

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (errors.load(), 0);
    EXPECT_GT (blocks.load(), 0) << "the audio thread never ran";
}
