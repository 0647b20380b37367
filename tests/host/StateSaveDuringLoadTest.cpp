// State saves that a host asks for on another thread while the plug-in loads a state, through
// the built VST3 and VST2 plug-ins. VST3 and VST2 hosts may ask for the state off the message
// thread; every save must be one whole state (the one before the load or the one loaded, never
// a mix of both), and a host that saves from inside the plug-in's parameter notifications, on
// the notifying thread or on another thread it waits for, must not hang.
//
// The saves bypass the locks of JUCE's own hosting, as a host that does not serialise its calls
// would: VST3 through the component's getState (JUCE's preset route, which takes no
// message-manager lock), VST2 through the effect's dispatcher (effGetChunk).
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>
#include <thread>

// The VST 2.4 declarations as JUCE's VST2 hosting reads them, to call the effect's dispatcher
// (the headers' own notes to their authors are not warnings about this code).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wzero-as-null-pointer-constant")
#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-W#warnings"
#endif
namespace Vst2
{
struct AEffect;
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "HostTestSupport.h"
#include "support/StressSupport.h"
#include "support/WholeNumberParameters.h"

namespace
{
using hosttest::makeFormat;
using hosttest::pumpMessages;

constexpr double testSampleRate = 48000.0;
constexpr int testBlockSize = 512;

struct FormatCase
{
    const char* label;
    const char* path;
};

// The plug-in's own state document inside what a format saves (the VST3 preset stream, the
// VST2 bank chunk), found by the magic number the processor writes before it; empty when
// there is none.
juce::String stateDocumentIn (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; bytes != nullptr && i + 8 <= size; ++i)
        if (bytes[i] == 0x56 && bytes[i + 1] == 0x43 && bytes[i + 2] == 0x32 && bytes[i + 3] == 0x21)
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (size - i)))
                return xml->toString();
    return {};
}

// Where a saved document differs from the expected one: the attributes of the root and the
// program that differ (expected -> saved), and whether the program's other parts differ.
juce::String describeDifference (const juce::String& expectedText, const juce::String& savedText)
{
    const auto expected = juce::parseXML (expectedText);
    const auto saved = juce::parseXML (savedText);
    if (expected == nullptr || saved == nullptr)
        return "not a document: \"" + savedText.substring (0, 200) + "\"";

    juce::String text;
    const auto compareAttributes = [&text] (const juce::XmlElement& a, const juce::XmlElement& b) {
        for (int i = 0; i < a.getNumAttributes(); ++i)
        {
            const auto name = a.getAttributeName (i);
            if (a.getAttributeValue (i) != b.getStringAttribute (name, "(none)"))
                text << name << ": " << a.getAttributeValue (i) << " -> " << b.getStringAttribute (name, "(none)") << "; ";
        }
    };
    compareAttributes (*expected, *saved);
    const auto* expectedProgram = expected->getChildByName ("programs") != nullptr ? expected->getChildByName ("programs")->getFirstChildElement() : nullptr;
    const auto* savedProgram = saved->getChildByName ("programs") != nullptr ? saved->getChildByName ("programs")->getFirstChildElement() : nullptr;
    if (expectedProgram == nullptr || savedProgram == nullptr)
        return text + "no program";
    compareAttributes (*expectedProgram, *savedProgram);
    for (int i = 0; i < expectedProgram->getNumChildElements(); ++i)
    {
        const auto* a = expectedProgram->getChildElement (i);
        const auto* b = savedProgram->getChildElement (i);
        if (b == nullptr || ! a->isEquivalentTo (b, false))
            text << a->getTagName() << " differs; ";
    }
    return text;
}

// Saves the plug-in's state from any thread without the hosting's own locks. JUCE's VST2
// client hands each saved chunk out of one buffer that its next save replaces, so VST2 saves
// copy it one at a time (as a host would); nothing else is serialised.
class DirectSaver
{
public:
    explicit DirectSaver (juce::AudioPluginInstance& pluginToSave) : plugin (pluginToSave)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
            AEffect* effect = nullptr;
        } visitor;
        plugin.getExtensions (visitor);
        effect = reinterpret_cast<Vst2::AEffect*> (visitor.effect);
    }

    juce::String save() const
    {
        if (effect != nullptr)
        {
            const std::lock_guard<std::mutex> lock (chunkLock);
            void* chunk = nullptr;
            // Called with the type JUCE's VST2 client defines it with (its pointer-sized integer
            // is "long long" where the declarations say "long": the same in the x86-64 ABI).
            using Dispatcher = juce::pointer_sized_int (*) (Vst2::AEffect*, int, int, juce::pointer_sized_int, void*, float);
            const auto size = reinterpret_cast<Dispatcher> (effect->dispatcher) (effect, Vst2::effGetChunk, 0, 0, &chunk, 0.0f);
            return size > 0 ? stateDocumentIn (chunk, (size_t) size) : juce::String();
        }

        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } visitor;
        plugin.getExtensions (visitor);
        return stateDocumentIn (visitor.preset.getData(), visitor.preset.getSize());
    }

private:
    juce::AudioPluginInstance& plugin;
    Vst2::AEffect* effect = nullptr;
    mutable std::mutex chunkLock;
};

// The host's listener on the hosted plug-in: calls back for every parameter change the plug-in
// reports, on the thread that reports it.
struct ParameterNotifications final : juce::AudioProcessorListener
{
    std::function<void()> onChange;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (onChange)
            onChange();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// The built plug-in of one format, hosted and prepared, with a saver that bypasses the hosting.
class HostedPlugin
{
public:
    void load (const char* label, const char* path)
    {
        vst2 = std::string (label) == "VST2";
        format = makeFormat (label);
        juce::PluginDescription description;
        hosttest::loadPlugin (*format, path, testSampleRate, testBlockSize, description, instance);
        if (instance != nullptr)
        {
            instance->setRateAndBufferSizeDetails (testSampleRate, testBlockSize);
            instance->prepareToPlay (testSampleRate, testBlockSize);
            saver = std::make_unique<DirectSaver> (*instance);
        }
    }

    void unload()
    {
        saver.reset();
        hosttest::unloadPlugin (instance);
    }

    void renderBlock (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, testBlockSize);
        buffer.clear();
        instance->processBlock (buffer, midi);
        midi.clear();
    }

    // Every parameter moved to values of the seed (whole-number parameters to whole steps),
    // the changes handed to the plug-in, and its state as the host stores it.
    juce::MemoryBlock makeState (int seed)
    {
        juce::Random random (seed);
        for (auto* p : instance->getParameters())
        {
            if (p == instance->getBypassParameter() || p->getName (64).startsWith ("MIDI CC "))
                continue;
            auto value = random.nextFloat();
            if (const auto* whole = vektest::findWholeNumberParameter (p->getName (128).toRawUTF8()))
                value = (float) random.nextInt (whole->steps()) / (float) (whole->steps() - 1);
            p->setValueNotifyingHost (value);
        }
        juce::MidiBuffer midi;
        renderBlock (midi);
        pumpMessages (50);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return state;
    }

    void loadState (const juce::MemoryBlock& state)
    {
        instance->setStateInformation (state.getData(), (int) state.getSize());
    }

    // Loads the state and gives back what a save then returns.
    juce::String loadAndSave (const juce::MemoryBlock& state)
    {
        loadState (state);
        return saver->save();
    }

    bool vst2 = false;
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<DirectSaver> saver;
};

class StateSaveDuringLoadTest : public testing::TestWithParam<FormatCase>, protected HostedPlugin
{
protected:
    void SetUp() override { load (GetParam().label, GetParam().path); }
    void TearDown() override { unload(); }
    bool isVst2() const { return vst2; }
};

TEST_P (StateSaveDuringLoadTest, SavesDuringLoadsAreWholeStates)
{
    ASSERT_NE (instance, nullptr);
    const auto stateA = makeState (1);
    const auto stateB = makeState (2);

    // What a save gives after each load, with nothing else running.
    const auto savedB = loadAndSave (stateB);
    const auto savedA = loadAndSave (stateA);
    ASSERT_TRUE (savedA.isNotEmpty() && savedB.isNotEmpty());
    ASSERT_NE (savedA, savedB);
    ASSERT_EQ (loadAndSave (stateB), savedB);
    ASSERT_EQ (loadAndSave (stateA), savedA);

    // JUCE's VST2 client hands a saved chunk out of a buffer that the next state load frees:
    // the saving thread copies it while holding this gate, which a load holds until the plug-in
    // first reports a parameter change (by then the buffer is gone and the load is under way).
    std::mutex chunkGate;
    std::atomic<bool> gateHeld { false };
    ParameterNotifications notifications;
    notifications.onChange = [&] {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() && gateHeld.exchange (false))
            chunkGate.unlock();
    };
    if (isVst2())
        instance->addListener (&notifications);

    std::atomic<bool> stop { false }, loading { false };
    std::atomic<int> blocks { 0 }, lateBlocks { 0 };
    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (2, testBlockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::duration<double> ((double) testBlockSize / testSampleRate);
        while (! stop)
        {
            const auto start = std::chrono::steady_clock::now();
            buffer.clear();
            instance->processBlock (buffer, midi);
            midi.clear();
            if (std::chrono::steady_clock::now() - start > blockTime)
                ++lateBlocks;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
    vektest::JoinOnExit joinAudio { stop, audioThread };

    std::atomic<int> saves { 0 }, savesDuringLoads { 0 }, mixedDuringLoads { 0 }, mixed { 0 };
    std::mutex exampleLock;
    juce::String mixedExample;
    std::atomic<bool> stopSaving { false };
    std::thread savingThread ([&] {
        while (! stopSaving)
        {
            bool duringLoad = false;
            juce::String saved;
            {
                std::unique_lock<std::mutex> gate (chunkGate, std::defer_lock);
                if (isVst2())
                    gate.lock();
                duringLoad = loading.load();
                saved = saver->save();
            }
            ++saves;
            if (duringLoad)
                ++savesDuringLoads;
            if (saved != savedA && saved != savedB)
            {
                ++mixed;
                if (duringLoad)
                    ++mixedDuringLoads;
                const std::lock_guard<std::mutex> lock (exampleLock);
                if (mixedExample.isEmpty())
                    mixedExample = "against A: " + describeDifference (savedA, saved) + "\nagainst B: " + describeDifference (savedB, saved);
            }
        }
    });
    vektest::JoinOnExit joinSaving { stopSaving, savingThread };

    constexpr int loads = 120;
    int failedLoads = 0;
    for (int i = 0; i < loads; ++i)
    {
        const bool loadA = (i % 2) == 0;
        const auto& state = loadA ? stateA : stateB;
        if (isVst2())
        {
            chunkGate.lock();
            gateHeld = true;
        }
        loading = true;
        loadState (state);
        loading = false;
        if (gateHeld.exchange (false))
            chunkGate.unlock();

        const auto saved = saver->save();
        if (saved != (loadA ? savedA : savedB))
        {
            if (failedLoads++ == 0)
                ADD_FAILURE() << "load " << i << " of " << (loadA ? "A" : "B") << " saved differently: "
                              << describeDifference (loadA ? savedA : savedB, saved);
        }
    }

    stopSaving = true;
    savingThread.join();
    stop = true;
    audioThread.join();
    instance->removeListener (&notifications);

    std::cout << "[ figures  ] " << GetParam().label << ": " << loads << " loads, " << failedLoads << " failed, "
              << blocks.load() << " blocks (" << lateBlocks.load() << " late); " << saves.load() << " saves, "
              << savesDuringLoads.load() << " during loads, " << mixedDuringLoads.load() << " of them mixed ("
              << mixed.load() << " mixed in all)" << std::endl;

    EXPECT_GT (savesDuringLoads.load(), 0) << "no save came during a load";
    EXPECT_EQ (mixed.load(), 0) << "a save that is neither state, e.g.:\n" << mixedExample;
    EXPECT_EQ (failedLoads, 0);
    EXPECT_GT (blocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, StateSaveDuringLoadTest,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH },
                                           FormatCase { "VST2", VEK_TEST_VST2_PATH }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });

// A host that saves while the plug-in tells it of a parameter change during a load: on the
// notifying thread itself, or on another thread that the notification waits for (a few seconds
// at most, so a hang fails instead of stopping the run). Loads are host state (VST2: JUCE's
// VST3 client tells the host nothing while it sets the state) and program changes, which the
// plug-in loads on its own message thread.
struct NotificationCase
{
    const char* name;
    const char* label;
    const char* path;
    bool programChange;
    bool otherThread;
};

class SaveInsideNotificationTest : public testing::TestWithParam<NotificationCase>, protected HostedPlugin
{
protected:
    void SetUp() override { load (GetParam().label, GetParam().path); }
    void TearDown() override { unload(); }
};

TEST_P (SaveInsideNotificationTest, ReturnsAWholeStateWithoutHanging)
{
    ASSERT_NE (instance, nullptr);
    const auto waitLimit = vektest::patience;

    // The first notification of each load saves; what it saved, and any save still waiting.
    std::atomic<bool> armed { false };
    std::mutex savedLock;
    juce::StringArray savedInside;
    std::future<juce::String> pendingSave;
    int hangs = 0;
    std::atomic<int> notifiedLoads { 0 };
    ParameterNotifications notifications;
    notifications.onChange = [&] {
        if (! armed.exchange (false))
            return;
        if (! GetParam().otherThread)
        {
            const auto saved = saver->save();
            const std::lock_guard<std::mutex> lock (savedLock);
            savedInside.add (saved);
        }
        else
        {
            auto save = std::async (std::launch::async, [&] { return saver->save(); });
            const bool returned = save.wait_for (waitLimit) == std::future_status::ready;
            const std::lock_guard<std::mutex> lock (savedLock);
            if (returned)
            {
                savedInside.add (save.get());
            }
            else
            {
                ++hangs;
                pendingSave = std::move (save);
            }
        }
        ++notifiedLoads;
    };
    instance->addListener (&notifications);

    // Each load: the state before it and the state it loaded are the two whole states a save
    // inside it may return.
    int loads = 0;
    const auto checkLoad = [&] (const juce::String& before, const juce::String& after) {
        ++loads;
        const std::lock_guard<std::mutex> lock (savedLock);
        if (pendingSave.valid())
            savedInside.add (pendingSave.get());
        ASSERT_EQ (savedInside.size(), loads) << "load " << loads << " told the host of no parameter change";
        const auto& saved = savedInside[loads - 1];
        EXPECT_TRUE (saved == before || saved == after) << "load " << loads << ": a save that is neither state; against the state before: "
                                                        << describeDifference (before, saved) << "\nagainst the state after: "
                                                        << describeDifference (after, saved);
    };

    if (GetParam().programChange)
    {
        // Program changes load the factory presets of the preset folder, one after another.
        for (int program = 1; program <= 4; ++program)
        {
            const auto before = saver->save();
            armed = true;
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
            renderBlock (midi);

            // The plug-in loads it on its message thread: wait until the state has changed and
            // then stays the same.
            juce::String after = before;
            const auto deadline = std::chrono::steady_clock::now() + 2 * waitLimit;
            while (std::chrono::steady_clock::now() < deadline)
            {
                pumpMessages (50);
                const auto now = saver->save();
                const bool settled = now != before && now == after && notifiedLoads == loads + 1;
                after = now;
                if (settled)
                    break;
            }
            ASSERT_NE (after, before) << "program " << program << " was not loaded";
            checkLoad (before, after);
        }
    }
    else
    {
        const auto stateA = makeState (1);
        const auto stateB = makeState (2);
        const auto savedA = loadAndSave (stateA);
        const auto savedB = loadAndSave (stateB);
        for (int i = 0; i < 6; ++i)
        {
            const bool loadA = (i % 2) == 0;
            armed = true;
            loadState (loadA ? stateA : stateB);
            checkLoad (loadA ? savedB : savedA, loadA ? savedA : savedB);
        }
    }

    instance->removeListener (&notifications);
    EXPECT_EQ (hangs, 0) << "a save asked for inside a notification did not return within seconds";
}

INSTANTIATE_TEST_SUITE_P (Hosts, SaveInsideNotificationTest,
                          testing::Values (NotificationCase { "VST3ProgramChangeSameThread", "VST3", VEK_TEST_VST3_PATH, true, false },
                                           NotificationCase { "VST3ProgramChangeOtherThread", "VST3", VEK_TEST_VST3_PATH, true, true },
                                           NotificationCase { "VST2HostStateSameThread", "VST2", VEK_TEST_VST2_PATH, false, false },
                                           NotificationCase { "VST2HostStateOtherThread", "VST2", VEK_TEST_VST2_PATH, false, true },
                                           NotificationCase { "VST2ProgramChangeOtherThread", "VST2", VEK_TEST_VST2_PATH, true, true }),
                          [] (const testing::TestParamInfo<NotificationCase>& info) { return std::string (info.param.name); });
} // namespace
