// Counts what the render thread allocates and which mutexes it takes while the processor (and,
// in the last test, the CLAP layer around it) plays 10 s of notes, host automation, pitch bend, mod wheel, hold, pressure, learned
// controllers, program changes, system exclusive (with sysex on, so parameter messages also go
// out) and keys pressed on the on-screen keyboard. After a warm-up second nothing may be
// allocated, and no mutex may be taken except the JUCE-internal ones named in lockAllowList.
//
// Allocations are seen through AddressSanitizer's malloc and free hooks (this program always
// runs in the sanitized test tree); mutexes through a pthread_mutex_lock of this program that
// forwards to the C library's. Both record only on a thread that has marked itself as the
// render thread, and only while counting, into fixed arrays: the recorders allocate nothing.
// Each record keeps the call stack, which is symbolized after the render for the report.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekMidiProcessorBase.h"
#include "core/VekMpeProcessor.h"

#include "clap/ClapAbi.h"
#include "clap/ClapDiagnostics.h"
#include "clap/layer/ClapPluginInstance.h"
#include "support/ClapInputEvents.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
//==============================================================================
// JUCE-internal locks the render thread may take, each matched by a function on its stack.
struct AllowedLock
{
    const char* function;
    const char* reason;
};

const AllowedLock lockAllowList[] = {
    { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners",
      "host automation and MIDI-driven changes made on the audio thread tell the parameter's "
      "listeners (the parameter tree, the wrapper) under the parameter's listener lock; JUCE takes it "
      "for every change and other threads take it only to add or remove a listener" },
    { "juce::AudioProcessor::sendParamChangeMessageToListeners",
      "the same change is told to the processor's listeners (the plug-in wrapper) under the "
      "processor's listener lock, taken elsewhere only to add or remove a listener" },
};

//==============================================================================
constexpr int maxFrames = 24;
constexpr int maxStacks = 1024;

// The distinct call stacks seen, each with how often it was seen: an open-addressed table of
// fixed size, written by the render thread only.
struct Stack
{
    void* frames[maxFrames];
    int depth = 0;
    size_t hash = 0;
    int count = 0;
};

struct Recorder
{
    std::array<Stack, maxStacks> stacks;
    std::atomic<int> count { 0 };
    std::atomic<int> lost { 0 };

    void capture()
    {
        ++count;
        void* frames[maxFrames];
        const int depth = backtrace (frames, maxFrames);
        size_t hash = (size_t) depth;
        for (int i = 0; i < depth; ++i)
            hash = hash * 1000003u ^ reinterpret_cast<size_t> (frames[i]);
        for (size_t probe = 0; probe < (size_t) maxStacks; ++probe)
        {
            auto& stack = stacks[(hash + probe) % (size_t) maxStacks];
            if (stack.count == 0)
            {
                std::copy (frames, frames + depth, stack.frames);
                stack.depth = depth;
                stack.hash = hash;
                stack.count = 1;
                return;
            }
            if (stack.hash == hash && stack.depth == depth && std::equal (frames, frames + depth, stack.frames))
            {
                ++stack.count;
                return;
            }
        }
        ++lost;
    }
};

Recorder allocations, locks;
std::atomic<bool> counting { false };
thread_local bool isRenderThread = false;
thread_local bool inRecorder = false;

void record (Recorder& recorder)
{
    if (! isRenderThread || inRecorder || ! counting.load (std::memory_order_relaxed))
        return;
    inRecorder = true;
    recorder.capture();
    inRecorder = false;
}

void mallocHook (const volatile void*, size_t) { record (allocations); }
void freeHook (const volatile void*) {}

using MutexLock = int (*) (pthread_mutex_t*);
MutexLock realMutexLock = nullptr;

std::string symbolize (void* pc)
{
    char buffer[1024] {};
    // The return address points after the call; one byte back names the calling line.
    __sanitizer_symbolize_pc (static_cast<char*> (pc) - 1, "%f %S", buffer, sizeof (buffer));
    return buffer;
}

// The stack of one record, innermost first, without the recorder's own frames.
std::vector<std::string> stackOf (const Stack& record)
{
    std::vector<std::string> frames;
    for (int i = 0; i < record.depth; ++i)
    {
        auto text = symbolize (record.frames[i]);
        if (text.find ("(anonymous namespace)::") != std::string::npos
            && (text.find ("record") != std::string::npos || text.find ("Hook") != std::string::npos
                || text.find ("capture") != std::string::npos))
            continue;
        if (text.find ("__sanitizer") != std::string::npos || text.find ("__asan") != std::string::npos)
            continue;
        frames.push_back (text);
    }
    return frames;
}

std::string describe (const std::vector<std::string>& frames, int count)
{
    std::string text = std::to_string (count) + " x\n";
    for (size_t i = 0; i < frames.size() && i < 14; ++i)
        text += "      " + frames[i] + "\n";
    return text;
}

// Groups the records by their (symbolized) stack; the allowed ones are left out when an
// allow-list is given.
std::map<std::vector<std::string>, int> groupStacks (Recorder& recorder, bool applyAllowList)
{
    std::map<std::vector<std::string>, int> groups;
    for (const auto& stack : recorder.stacks)
    {
        if (stack.count == 0)
            continue;
        auto frames = stackOf (stack);
        bool allowed = false;
        if (applyAllowList)
            for (const auto& frame : frames)
                for (const auto& entry : lockAllowList)
                    allowed = allowed || frame.find (entry.function) != std::string::npos;
        if (! allowed)
            groups[frames] += stack.count;
    }
    return groups;
}

void pumpMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

juce::RangedAudioParameter& parameter (VekCore& core, const char* id)
{
    auto* p = core.getParams().getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}
// Starts a counted run: resolves and warms up what the recorders use (so that nothing of theirs
// is counted), empties both recorders and installs the allocation hooks. False without
// AddressSanitizer.
bool startCounting()
{
    void* frames[4];
    backtrace (frames, 4);
    pthread_mutex_t warm = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock (&warm);
    pthread_mutex_unlock (&warm);
    for (auto* recorder : { &allocations, &locks })
    {
        for (auto& stack : recorder->stacks)
            stack = Stack {};
        recorder->count = 0;
        recorder->lost = 0;
    }
    return __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook) != 0;
}

// Renders blocks first .. first + count - 1 on a thread of its own, marked as the render thread:
// hostSide(block) makes the host's side of the block and is never counted, audioSide(block)
// renders it into buffer and is counted from block warmUpBlocks on. Samples that are not finite
// are added to nonFinite.
template <typename HostSide, typename AudioSide>
void renderOnRenderThread (int first, int count, int warmUpBlocks, const juce::AudioBuffer<float>& buffer,
                           std::atomic<int>& nonFinite, HostSide& hostSide, AudioSide& audioSide)
{
    std::thread render ([&] {
        isRenderThread = true;
        for (int block = first; block < first + count; ++block)
        {
            hostSide (block);
            counting = block >= warmUpBlocks;
            audioSide (block);
            counting = false;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        ++nonFinite;
        }
        isRenderThread = false;
    });
    render.join();
}

// Renders totalBlocks blocks in turns of blocksPerTick on the render thread (as
// renderOnRenderThread), giving the message thread its turn after each: betweenTurns(block),
// then the MIDI processor's timer and the message queue. Ends the counting; returns the number
// of samples that were not finite.
template <typename HostSide, typename AudioSide, typename BetweenTurns>
int renderInTurns (VekCore& core, int totalBlocks, int blocksPerTick, int warmUpBlocks,
                   const juce::AudioBuffer<float>& buffer, HostSide& hostSide, AudioSide& audioSide,
                   BetweenTurns&& betweenTurns)
{
    std::atomic<int> nonFinite { 0 };
    for (int block = 0; block < totalBlocks; block += blocksPerTick)
    {
        renderOnRenderThread (block, std::min (blocksPerTick, totalBlocks - block), warmUpBlocks, buffer, nonFinite,
                              hostSide, audioSide);
        betweenTurns (block);
        core.getMidiProcessor().timerCallback();
        pumpMessages();
    }
    __sanitizer_install_malloc_and_free_hooks (nullptr, nullptr);
    return nonFinite.load();
}

// The verdict of a counted run: no allocation, no lock outside the allow-list, nothing lost.
void expectNothingCountedOutsideTheAllowList()
{
    std::string allocationReport;
    for (const auto& [frames, count] : groupStacks (allocations, false))
        allocationReport += describe (frames, count);
    EXPECT_EQ (allocations.count.load(), 0) << "allocations on the render thread after warm-up, by call site:\n"
                                            << allocationReport;

    int unexpected = 0;
    std::string lockReport;
    for (const auto& [frames, count] : groupStacks (locks, true))
    {
        unexpected += count;
        lockReport += describe (frames, count);
    }
    EXPECT_EQ (unexpected, 0) << "locks on the render thread outside the allow-list, by call site:\n" << lockReport;
    EXPECT_EQ (locks.lost.load() + allocations.lost.load(), 0) << "more distinct call stacks than the recorder holds";
}
} // namespace

// The program's own pthread_mutex_lock: every lock taken by the system library and JUCE (both
// linked into this program) comes through here.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (realMutexLock == nullptr)
        realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    record (locks);
    return realMutexLock (mutex);
}

TEST (RenderThreadAllocation, SteadyRenderingAllocatesNothingAndTakesOnlyAllowedLocks)
{
    ASSERT_TRUE (startCounting()) << "the program must run under AddressSanitizer";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int warmUpBlocks = (int) sampleRate / blockSize;      // one second
    constexpr int totalBlocks = (int) (11.0 * sampleRate) / blockSize; // one more, then 10 s counted
    constexpr int blocksPerTick = 4;                                  // about 20 ms

    VekCore core;
    core.setRateAndBufferSizeDetails (sampleRate, blockSize);
    core.prepareToPlay (sampleRate, blockSize);

    // Sysex on: incoming parameter messages are taken and automated tone parameters are sent
    // out. Controller 74 is learned to the cutoff.
    parameter (core, vek::paramSysexEnabled).setValueNotifyingHost (1.0f);
    parameter (core, vek::paramArpMode).setValueNotifyingHost (0.0f);
    core.getParams().midiMap.setSlot (74, vek::paramVcfCutoff);

    const char* automated[] = { vek::paramVcfCutoff, vek::paramVcfResonance, vek::paramEnvReleaseTime,
                                vek::paramDcoPwmDepth, vek::paramVcfEnvMod, vek::paramVolume };
    std::vector<juce::RangedAudioParameter*> automation;
    for (auto* id : automated)
        automation.push_back (&parameter (core, id));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192); // as the plug-in wrappers do: the host's buffer does not grow

    const int chord[] = { 48, 55, 60, 64, 67, 71, 74 };
    auto makeBlock = [&] (int block) {
        midi.clear();
        const int step = block % 64;
        // Notes: a seven-note chord every 64 blocks, released over the next blocks.
        if (step == 0)
            for (int k = 0; k < 7; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, chord[k] + (block / 64) % 5, (juce::uint8) 90), 3 * k);
        if (step >= 40 && step < 47)
            midi.addEvent (juce::MidiMessage::noteOff (1, chord[step - 40] + (block / 64) % 5), 17);
        // Bend, mod wheel, pressure and a learned controller every block.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 389) % 16384), 5);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 9);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 7) % 128), 13);
        midi.addEvent (juce::MidiMessage::aftertouchChange (1, chord[block % 7], (block * 3) % 128), 21);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (block * 5) % 128), 29);
        // Hold down and up.
        if (step == 30 || step == 50)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, step == 30 ? 127 : 0), 33);
        // A program change every two seconds, system exclusive parameter messages often.
        if (block % 375 == 200)
            midi.addEvent (juce::MidiMessage::programChange (1, (block / 375) % 4), 40);
        if (block % 8 == 0)
            midi.addEvent (SysexHandler::makeParameterMessage ((block / 8) % 36, (block * 11) % 128), 50);
    };

    auto audioSide = [&] (int block) {
        // Host automation arrives on the audio thread, as the wrappers deliver it.
        auto* p = automation[(size_t) block % automation.size()];
        p->setValueNotifyingHost ((float) ((block * 37) % 100) / 100.0f);
        buffer.clear();
        core.processBlock (buffer, midi);
    };
    // The message thread's turn: queued changes to the host, program changes, the keyboard's
    // display, and now and then a key pressed on screen.
    const int nonFinite = renderInTurns (core, totalBlocks, blocksPerTick, warmUpBlocks, buffer, makeBlock, audioSide,
                                         [&] (int block) {
                                             if ((block / blocksPerTick) % 50 == 10)
                                                 core.getKeyboardState().noteOn (1, 72, 0.8f);
                                             if ((block / blocksPerTick) % 50 == 30)
                                                 core.getKeyboardState().noteOff (1, 72, 0.0f);
                                         });

    EXPECT_EQ (nonFinite, 0);

    expectNothingCountedOutsideTheAllowList();
}

// MPE mode: the MPE instrument sees every event first and plays the notes itself. Notes start
// and end on the member channels (several at once on some, one after the other on others, held
// by the pedal on the master channel), each with its own bend, pressure and timbre, while the
// master channel bends the whole zone. Two seconds are rendered, the first one not counted.
TEST (RenderThreadAllocation, MpeRenderingAllocatesNothingAndTakesOnlyAllowedLocks)
{
    ASSERT_TRUE (startCounting()) << "the program must run under AddressSanitizer";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int warmUpBlocks = (int) sampleRate / blockSize;
    constexpr int totalBlocks = (int) (2.0 * sampleRate) / blockSize;
    constexpr int blocksPerTick = 4;

    VekCore core;
    core.setRateAndBufferSizeDetails (sampleRate, blockSize);
    core.prepareToPlay (sampleRate, blockSize);
    parameter (core, vek::paramArpMode).setValueNotifyingHost (0.0f);
    parameter (core, vek::paramMpeEnabled).setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    // Every 24 blocks a round of notes: on member channel 2 + k, key 48 + 5k (+ the round's
    // offset); channels 2..5 play two keys at once. Each note ends a few blocks later, its
    // own number of blocks after its start.
    auto makeBlock = [&] (int block) {
        midi.clear();
        const int step = block % 24;
        const int offset = (block / 24) % 7;
        for (int k = 0; k < 10; ++k)
        {
            const int channel = 2 + k;
            const int key = 48 + 5 * k + offset;
            if (step == k)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + 512 * (k - 5)), 1);
                midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) (60 + 6 * k)), 2);
                if (k < 4)
                    midi.addEvent (juce::MidiMessage::noteOn (channel, key + 12, (juce::uint8) 70), 3);
            }
            if (step == k + 8 + k % 5)
            {
                midi.addEvent (juce::MidiMessage::noteOff (channel, key), 40);
                if (k < 4)
                    midi.addEvent (juce::MidiMessage::noteOn (channel, key + 12, (juce::uint8) 0), 41);
            }
            // Per-note expression on the channels that sound.
            if (step > k && step < k + 8)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, (block * 389 + 1000 * k) % 16384), 5 + k);
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (block * 7 + k) % 128), 20 + k);
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (block * 5 + 3 * k) % 128), 60 + k);
                midi.addEvent (juce::MidiMessage::aftertouchChange (channel, key, (block * 3) % 128), 80 + k);
            }
        }
        // The zone's bend, pressure and timbre on the master channel; the pedal down and up.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 211) % 16384), 100);
        if (block % 3 == 0)
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), 110);
        if (step == 6 || step == 16)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, step == 6 ? 127 : 0), 120);
        if (step == 12 || step == 20)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 66, step == 12 ? 127 : 0), 130);
    };

    std::atomic<bool> mpeWasOn { false };
    auto audioSide = [&] (int) {
        buffer.clear();
        core.processBlock (buffer, midi);
        if (core.mpeProcessor->isMpeOn())
            mpeWasOn = true;
    };
    const int nonFinite = renderInTurns (core, totalBlocks, blocksPerTick, warmUpBlocks, buffer, makeBlock, audioSide,
                                         [] (int) {});

    EXPECT_TRUE (mpeWasOn.load());
    EXPECT_EQ (nonFinite, 0);

    expectNothingCountedOutsideTheAllowList();
}

//==============================================================================
// Whole tones and bulk dumps arriving on the host's MIDI input while sysex is on (not saved to
// files): their parameter changes happen on the render thread, and what needs strings or the
// catalogue (the program name, the emptied catalogue entry) waits for the message thread.
namespace
{
// The code of a name character (A-Z, a-z, space); an empty name is all code 63, which gives
// no character (a name of spaces would still rename the program).
int nameCode (const char* name, int i)
{
    if (name[0] == 0)
        return 63;
    const char c = i < (int) std::strlen (name) ? name[i] : ' ';
    return c == ' ' ? 62 : (c >= 'a' ? 26 + c - 'a' : c - 'A');
}

// Tone message: F0 41 35 00 23 00 00, 36 value bytes, 10 name codes, F7.
std::vector<juce::uint8> wholeToneDump (int seed, const char* name)
{
    std::vector<juce::uint8> bytes { 0xF0, SysexHandler::manufacturerId, SysexHandler::kindTone, 0x00,
                                     SysexHandler::formatId, 0x00, 0x00 };
    for (int index = 0; index < SysexHandler::toneParameterCount; ++index)
        bytes.push_back ((juce::uint8) ((seed * 29 + index * 13) % 4)); // small: fits every field
    for (int k = 0; k < SysexHandler::toneNameLength; ++k)
        bytes.push_back ((juce::uint8) nameCode (name, k));
    bytes.push_back (0xF7);
    return bytes;
}

// Bulk message: F0 41 37 00 23 20 00 00 first, four 32-byte records as low/high nibbles, F7.
// Each record's bytes 21..30 hold its name codes in their low six bits.
std::vector<juce::uint8> bulkDump (int seed, int firstTone, const char* lastToneName)
{
    std::vector<juce::uint8> bytes { 0xF0, SysexHandler::manufacturerId, SysexHandler::kindBulk, 0x00,
                                     SysexHandler::formatId, 0x20, 0x00, 0x00, (juce::uint8) firstTone };
    for (int tone = 0; tone < SysexHandler::bulkToneCount; ++tone)
        for (int k = 0; k < SysexHandler::bulkRecordSize; ++k)
        {
            int data = (seed * 31 + tone * 17 + k * 7) % 256;
            if (k >= 21 && k <= 30)
                data = (data & 0xC0) | nameCode (tone == SysexHandler::bulkToneCount - 1 ? lastToneName : "Tone", k - 21);
            bytes.push_back ((juce::uint8) (data & 0x0F));
            bytes.push_back ((juce::uint8) (data >> 4));
        }
    bytes.push_back (0xF7);
    return bytes;
}
} // namespace

// Run twice: with the imports carried out on the render thread, and with each message handed to
// the message thread, which imports it and saves it as a preset file.
class ToneAndBulkDumps : public ::testing::TestWithParam<bool>
{
};

TEST_P (ToneAndBulkDumps, OnTheMidiInputAllocateNothing)
{
    const bool saveToFiles = GetParam();
    ASSERT_TRUE (startCounting()) << "the program must run under AddressSanitizer";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int warmUpBlocks = (int) sampleRate / blockSize / 2;    // half a second
    constexpr int totalBlocks = (int) (2.0 * sampleRate) / blockSize; // then 1.5 s counted
    constexpr int blocksPerTick = 4;

    VekCore core;
    core.setRateAndBufferSizeDetails (sampleRate, blockSize);
    core.prepareToPlay (sampleRate, blockSize);
    parameter (core, vek::paramSysexEnabled).setValueNotifyingHost (1.0f);
    parameter (core, vek::paramArpMode).setValueNotifyingHost (0.0f);
    core.sysexToPresetFiles = saveToFiles;

    // Dumps made up front (the host's side): tones and banks with and without names.
    const char* toneNames[] = { "Lead", "", "Brass", "Pad" };
    const char* bankNames[] = { "Strings", "", "Organ" };
    std::vector<std::vector<juce::uint8>> tones, banks;
    for (int i = 0; i < 4; ++i)
        tones.push_back (wholeToneDump (i, toneNames[i]));
    for (int i = 0; i < 3; ++i)
        banks.push_back (bulkDump (i, 10 * i, bankNames[i]));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    std::string lastName;
    auto makeBlock = [&] (int block) {
        midi.clear();
        const int step = block % 32;
        if (step == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (block / 32) % 12, (juce::uint8) 100), 1);
        if (step == 20)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block / 32) % 12), 7);
        // A whole tone every 8 blocks, a bulk dump every 16 in between; now and then a tone and a
        // bank in the same block.
        if (block % 8 == 0)
        {
            const size_t i = (size_t) (block / 8) % tones.size();
            midi.addEvent (tones[i].data(), (int) tones[i].size(), 11);
            if (toneNames[i][0] != 0)
                lastName = toneNames[i];
        }
        if (block % 16 == 4 || block % 80 == 0)
        {
            // The bank's last tone gives the name, or the third ("Tone") when the last has none.
            const size_t i = (size_t) (block / 4) % banks.size();
            midi.addEvent (banks[i].data(), (int) banks[i].size(), 90);
            const bool lastNamed = bankNames[i][0] != 0;
            const int number = 10 * (int) i + (lastNamed ? 3 : 2);
            lastName = std::string (number < 10 ? "00" : "0") + std::to_string (number) + " "
                       + (lastNamed ? bankNames[i] : "Tone");
        }
    };

    auto audioSide = [&] (int) {
        buffer.clear();
        core.processBlock (buffer, midi);
    };
    const int nonFinite = renderInTurns (core, totalBlocks, blocksPerTick, warmUpBlocks, buffer, makeBlock, audioSide,
                                         [] (int) {});

    // Once the message thread has caught up, the name is the one of the last named tone (while
    // saving, the one of its file, which takes a number when the name is taken).
    core.sysexHandler->deliverPendingWork();
    const auto name = core.getParams().programName.get().toStdString();
    if (saveToFiles)
        EXPECT_EQ (name.substr (0, lastName.size()), lastName);
    else
        EXPECT_EQ (name, lastName);

    EXPECT_EQ (nonFinite, 0);

    expectNothingCountedOutsideTheAllowList();
}

INSTANTIATE_TEST_SUITE_P (RenderThreadAllocation, ToneAndBulkDumps, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "SavedAsPresetFiles" : "ImportedAtOnce"; });

//==============================================================================
// The CLAP layer around the processor, as a host drives it: its MIDI buffers get their storage
// at activation and never grow or give it back. Blocks of ordinary playing with host automation
// between the notes (each value splits the block, and what was due is handed on), then blocks of
// 10,000 note events each (more than the layer's MIDI buffers hold at once, so they reach the
// processor in parts), again with automation between them. Allocations are counted from the
// first burst on; every note ends, and no event is dropped.
namespace
{
// A host with timers (so this program's message thread stays JUCE's) and nothing else.
struct MinimalClapHost
{
    MinimalClapHost()
    {
        host.clap_version = CLAP_VERSION_VALUE;
        host.name = "render-thread test";
        host.vendor = host.url = host.version = "";
        host.get_extension = [] (const clap_host*, const char* id) -> const void* {
            return std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &timers : nullptr;
        };
        host.request_restart = [] (const clap_host*) {};
        host.request_process = [] (const clap_host*) {};
        host.request_callback = [] (const clap_host*) {};
    }

    static constexpr clap_host_timer_support timers {
        [] (const clap_host*, uint32_t, clap_id* id) { *id = 1; return true; },
        [] (const clap_host*, clap_id) { return true; },
    };
    clap_host host {};
};

// A list of CLAP events with the notes and values these tests send; filled before it is counted.
struct ClapEventList : vekclap::InputEvents
{
    void note (uint16_t type, uint32_t time, int key, double velocity)
    {
        clap_event_note e {};
        e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        e.note_id = -1;
        e.port_index = 0;
        e.channel = 0;
        e.key = (int16_t) key;
        e.velocity = velocity;
        add (e);
    }

    void param (uint32_t time, clap_id id, double value)
    {
        clap_event_param_value e {};
        e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = id;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = value;
        add (e);
    }
};
} // namespace

TEST (RenderThreadAllocation, ClapLayerTakesNoteBurstsAboveItsCapacityWithoutAllocating)
{
    ASSERT_TRUE (startCounting()) << "the program must run under AddressSanitizer";

    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 512;
    constexpr int warmUpBlocks = 94;   // a second of ordinary playing
    constexpr int burstBlocks = 4;     // then bursts, counted, each followed by a block without events
    constexpr int quietBlocks = 48;    // then half a second of nothing: every note must have ended
    constexpr int totalBlocks = warmUpBlocks + 2 * burstBlocks + quietBlocks;
    constexpr int burstPairs = 5000;   // 10,000 note events in one block

    static const clap_plugin_descriptor descriptor { CLAP_VERSION_VALUE, "vek.render-thread-test", "test", "", "", "",
                                                     "", "1", "", nullptr };
    MinimalClapHost host;
    auto* instance = new vek::clap::ClapPluginInstance (&host.host, &descriptor);
    const auto* plugin = instance->clapPlugin();
    ASSERT_TRUE (plugin->init (plugin));
    const auto* params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    const auto* diagnostics =
        static_cast<const vek_clap_diagnostics*> (plugin->get_extension (plugin, VEK_CLAP_EXT_DIAGNOSTICS));
    ASSERT_TRUE (params != nullptr && diagnostics != nullptr);

    // A plain patch (no release, no effects), so that the output falls silent as soon as every
    // note has ended. Each parameter at its lowest or highest value.
    std::map<std::string, clap_param_info> byName;
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (params->get_info (plugin, i, &info));
        byName[info.name] = info;
    }
    ClapEventList patch;
    const std::pair<const char*, bool> plain[] = { { "Attack Time", false }, { "Sustain Level", true }, { "Release Time", false },
                                                   { "VCF Cutoff", true }, { "Chorus Switch", false }, { "FX Reverb Dry / Wet", false },
                                                   { "FX Delay Dry / Wet", false }, { "No DC-Offset", true }, { "Arp Mode", false } };
    for (const auto& [name, highest] : plain)
    {
        ASSERT_EQ (byName.count (name), 1u) << name;
        patch.param (0, byName[name].id, highest ? byName[name].max_value : byName[name].min_value);
    }
    params->flush (plugin, patch.list(), nullptr);
    const auto& automated = byName["VCF Resonance"];

    ASSERT_TRUE (plugin->activate (plugin, sampleRate, 1, blockSize));
    ASSERT_TRUE (plugin->start_processing (plugin));

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] { left.data(), right.data() };
    juce::AudioBuffer<float> buffer (channels, 2, (int) blockSize);
    clap_audio_buffer output {};
    output.data32 = channels;
    output.channel_count = 2;
    ClapEventList events;

    const auto resonance = [&automated] (double fraction) {
        return automated.min_value + fraction * (automated.max_value - automated.min_value);
    };
    auto hostSide = [&] (int block) {
        events.clear();
        const bool burst = block >= warmUpBlocks && block < warmUpBlocks + 2 * burstBlocks
                           && (block - warmUpBlocks) % 2 == 0;
        if (block < warmUpBlocks)
        {
            // A few notes, each ended in the same block, with automation between them.
            for (int k = 0; k < 6; ++k)
            {
                events.note (CLAP_EVENT_NOTE_ON, (uint32_t) (80 * k), 48 + (block + 5 * k) % 36, 0.8);
                events.param ((uint32_t) (80 * k + 20), automated.id, resonance (0.1 * k));
                events.note (CLAP_EVENT_NOTE_OFF, (uint32_t) (80 * k + 40), 48 + (block + 5 * k) % 36, 0.0);
            }
        }
        else if (burst)
        {
            // 5,000 notes started and ended across the block, a parameter value every 500 events.
            for (int i = 0; i < burstPairs; ++i)
            {
                const auto time = (uint32_t) ((uint64_t) i * (blockSize - 2) / burstPairs);
                const int key = 24 + (i * 7 + block) % 80;
                events.note (CLAP_EVENT_NOTE_ON, time, key, 0.8);
                events.note (CLAP_EVENT_NOTE_OFF, time + 1, key, 0.0);
                if (i % 250 == 249)
                    events.param (time + 1, automated.id, resonance ((double) (i % 1000) / 1000.0));
            }
        }
    };
    float lastPeak = 0.0f;
    auto audioSide = [&] (int block) {
        clap_process p {};
        p.steady_time = -1;
        p.frames_count = blockSize;
        p.audio_outputs = &output;
        p.audio_outputs_count = 1;
        p.in_events = events.list();
        p.out_events = nullptr;
        plugin->process (plugin, &p);
        if (block == totalBlocks - 1)
            lastPeak = buffer.getMagnitude (0, (int) blockSize);
    };

    // A stand-in for the processor's own timer and messages between turns.
    std::atomic<int> nonFinite { 0 };
    for (int block = 0; block < totalBlocks; block += 4)
    {
        renderOnRenderThread (block, std::min (4, totalBlocks - block), warmUpBlocks, buffer, nonFinite, hostSide, audioSide);
        pumpMessages();
    }
    __sanitizer_install_malloc_and_free_hooks (nullptr, nullptr);

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_LT (lastPeak, 1.0e-4f) << "notes still sound after every note-off was sent";
    EXPECT_EQ (diagnostics->midi_events_dropped (plugin), 0u);

    // The layer takes the processor's callback lock around each block, as JUCE's own wrappers
    // do; the allocations are what this run counts.
    std::string allocationReport;
    for (const auto& [frames, count] : groupStacks (allocations, false))
        allocationReport += describe (frames, count);
    EXPECT_EQ (allocations.count.load(), 0) << "allocations on the render thread from the first burst on, by call site:\n"
                                            << allocationReport;

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
    pumpMessages();
}
