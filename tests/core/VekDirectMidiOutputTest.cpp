#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/VekDirectMidiOutput.h"

namespace
{
// What the fake device layer saw: ports opened (by identifier), messages sent per port.
struct DeviceLog
{
    std::vector<juce::String> opened;
    std::vector<juce::String> closed;
    std::vector<std::pair<juce::String, std::vector<juce::uint8>>> sent;
};

struct FakePort final : VekDirectMidiOutput::Port
{
    FakePort (juce::String id, std::shared_ptr<DeviceLog> l) : identifier (std::move (id)), log (std::move (l)) {}
    ~FakePort() override { log->closed.push_back (identifier); }
    void sendMessageNow (const juce::MidiMessage& m) override
    {
        log->sent.push_back ({ identifier, std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
    }
    juce::String identifier;
    std::shared_ptr<DeviceLog> log;
};

struct FakeDevices final : VekDirectMidiOutput::DeviceAccess
{
    juce::Array<juce::MidiDeviceInfo> devices;
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    bool openFails = false;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return devices; }
    std::unique_ptr<VekDirectMidiOutput::Port> openDevice (const juce::String& identifier) override
    {
        if (openFails)
            return nullptr;
        log->opened.push_back (identifier);
        return std::make_unique<FakePort> (identifier, log);
    }
};

struct VekDirectMidiOutputTest : ::testing::Test
{
    FakeDevices* devices = nullptr;
    std::unique_ptr<VekDirectMidiOutput> output;

    void SetUp() override
    {
        auto fake = std::make_unique<FakeDevices>();
        fake->devices.add ({ "Synth A", "hw:1,0" });
        fake->devices.add ({ "Synth B", "hw:2,0" });
        fake->devices.add ({ "Synth A", "hw:3,0" }); // two ports with one name
        devices = fake.get();
        output = std::make_unique<VekDirectMidiOutput> (std::move (fake));
    }

    std::shared_ptr<DeviceLog> log() { return devices->log; }
};

std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}
} // namespace

TEST (VekDirectMidiOutput, ChannelRewrite)
{
    struct Case
    {
        std::vector<juce::uint8> in;
        int channel;
        std::vector<juce::uint8> out;
    };
    const Case cases[] = {
        { { 0x90, 60, 100 }, 3, { 0x92, 60, 100 } },  // note-on
        { { 0xE5, 0, 64 }, 3, { 0xE2, 0, 64 } },      // pitch bend
        { { 0x80, 60, 0 }, 16, { 0x8F, 60, 0 } },     // channel 16: low nibble F
        { { 0xC7, 5 }, 1, { 0xC0, 5 } },              // two-byte message
        { { 0xF8 }, 3, { 0xF8 } },                    // clock passes unchanged
        { { 0xF0, 0x41, 0x36, 0xF7 }, 3, { 0xF0, 0x41, 0x36, 0xF7 } }, // system exclusive unchanged
        // Channels outside 1..16 are limited: no System Reset (0xFF), no note-off turned note-on.
        { { 0x80, 60, 0 }, 17, { 0x8F, 60, 0 } },
        { { 0x80, 60, 0 }, 0, { 0x80, 60, 0 } },
        { { 0xB3, 7, 1 }, -5, { 0xB0, 7, 1 } },
        { { 0x93, 60, 1 }, 1000, { 0x9F, 60, 1 } },
    };
    for (const auto& c : cases)
    {
        const juce::MidiMessage in (c.in.data(), (int) c.in.size(), 12.0);
        const auto out = VekDirectMidiOutput::rewriteChannel (in, c.channel);
        EXPECT_EQ (bytesOf (out), c.out) << "channel " << c.channel << " status " << (int) c.in[0];
        EXPECT_EQ (out.getTimeStamp(), 12.0);
    }
}

TEST_F (VekDirectMidiOutputTest, DeviceListStartsWithNoDevice)
{
    EXPECT_EQ (output->getMidiDevices(), juce::StringArray ({ "No Device", "Synth A", "Synth B", "Synth A" }));
}

TEST_F (VekDirectMidiOutputTest, NameMatching)
{
    // Exact, case-sensitive match; the last of two equal names stays open.
    output->selectDevice ("Synth A");
    EXPECT_EQ (log()->opened, (std::vector<juce::String> { "hw:1,0", "hw:3,0" }));
    EXPECT_EQ (log()->closed, (std::vector<juce::String> { "hw:1,0" }));
    EXPECT_TRUE (output->hasOpenDevice());
    EXPECT_EQ (output->getSelectedName(), "Synth A");

    // No match (other case, or the "Plug-in Out" that is stored when none was chosen): the old
    // device is closed, nothing opens, the remembered name stays.
    for (const char* name : { "synth b", "Plug-in Out", "" })
    {
        output->selectDevice (name);
        EXPECT_FALSE (output->hasOpenDevice()) << name;
        EXPECT_EQ (output->getSelectedName(), "Synth A") << name;
    }

    output->selectDevice ("Synth B");
    EXPECT_TRUE (output->hasOpenDevice());
    output->selectDevice ("No Device");
    EXPECT_FALSE (output->hasOpenDevice());
    EXPECT_TRUE (output->getSelectedName().isEmpty());

    // A device that fails to open leaves none open but takes the name.
    devices->openFails = true;
    output->selectDevice ("Synth B");
    EXPECT_FALSE (output->hasOpenDevice());
    EXPECT_EQ (output->getSelectedName(), "Synth B");
}

TEST_F (VekDirectMidiOutputTest, SendsOnlyWhileEnabledWithTheChannelRewritten)
{
    output->selectDevice ("Synth B");
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const juce::uint8 sysex[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 };
    block.addEvent (sysex, (int) sizeof (sysex), 5);
    block.addEvent (juce::MidiMessage::noteOff (9, 60), 7);

    // Switch off: nothing is queued, nothing sent, even with a device open.
    output->queueBlock (block, 4);
    output->sendWaiting();
    EXPECT_TRUE (log()->sent.empty());

    output->enabled = true;
    output->queueBlock (block, 4);
    output->sendWaiting();
    ASSERT_EQ (log()->sent.size(), 3u);
    EXPECT_EQ (log()->sent[0].second, (std::vector<juce::uint8> { 0x93, 60, 100 }));
    EXPECT_EQ (log()->sent[1].second, std::vector<juce::uint8> (std::begin (sysex), std::end (sysex)));
    EXPECT_EQ (log()->sent[2].second, (std::vector<juce::uint8> { 0x83, 60, 0 }));
    EXPECT_EQ (output->getChannel(), 4);

    // An empty block queues nothing.
    log()->sent.clear();
    output->queueBlock (juce::MidiBuffer(), 4);
    EXPECT_FALSE (output->hasWaitingMessages());

    // Messages that wait while the device goes away are dropped, not kept for later.
    output->queueBlock (block, 2);
    output->selectDevice ("No Device");
    output->sendWaiting();
    output->selectDevice ("Synth B");
    output->sendWaiting();
    EXPECT_TRUE (log()->sent.empty());

    // Without a device nothing is queued at all.
    output->selectDevice ("No Device");
    output->queueBlock (block, 2);
    EXPECT_FALSE (output->hasWaitingMessages());
}
