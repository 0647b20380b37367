#include "core/VekDirectMidiOutput.h"

namespace
{
// How often waiting messages go out while a device is open.
constexpr int sendPeriodMs = 10;

class JuceMidiPort final : public VekDirectMidiOutput::Port
{
public:
    explicit JuceMidiPort (std::unique_ptr<juce::MidiOutput> device) : output (std::move (device)) {}
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class JuceMidiDevices final : public VekDirectMidiOutput::DeviceAccess
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        return juce::MidiOutput::getAvailableDevices();
    }

    std::unique_ptr<VekDirectMidiOutput::Port> openDevice (const juce::String& identifier) override
    {
        auto device = juce::MidiOutput::openDevice (identifier);
        if (device == nullptr)
            return nullptr;
        return std::make_unique<JuceMidiPort> (std::move (device));
    }
};
} // namespace

std::unique_ptr<VekDirectMidiOutput::DeviceAccess> VekDirectMidiOutput::createSystemDeviceAccess()
{
    return std::make_unique<JuceMidiDevices>();
}

VekDirectMidiOutput::VekDirectMidiOutput()
    : VekDirectMidiOutput (createSystemDeviceAccess())
{
}

VekDirectMidiOutput::VekDirectMidiOutput (std::unique_ptr<DeviceAccess> deviceAccess)
    : devices (std::move (deviceAccess))
{
    // Asked once so the device layer is set up before the first selection; the list itself
    // is not kept.
    if (devices != nullptr)
        devices->getAvailableDevices();
}

VekDirectMidiOutput::~VekDirectMidiOutput()
{
    stopTimer();
    closeDevice();
}

void VekDirectMidiOutput::closeDevice()
{
    stopTimer();
    delete output.exchange (nullptr);
}

juce::StringArray VekDirectMidiOutput::getMidiDevices()
{
    juce::StringArray names;
    names.add (noDeviceName);
    if (devices != nullptr)
        for (const auto& device : devices->getAvailableDevices())
            names.add (device.name);
    return names;
}

void VekDirectMidiOutput::selectDevice (juce::String name)
{
    closeDevice();

    if (name == noDeviceName)
    {
        selectedName = {};
        return;
    }

    if (devices == nullptr)
        return;

    for (const auto& device : devices->getAvailableDevices())
    {
        if (device.name != name)
            continue;
        // A later device of the same name replaces one opened for an earlier match.
        closeDevice();
        output.store (devices->openDevice (device.identifier).release());
        if (output.load() != nullptr)
            startTimer (sendPeriodMs);
        selectedName = name;
    }
}

juce::MidiMessage VekDirectMidiOutput::rewriteChannel (const juce::MidiMessage& message, int outputChannel)
{
    const int size = message.getRawDataSize();
    if (size <= 0 || size > 3)
        return message; // system exclusive and other system messages are longer or untouched below

    const juce::uint8* raw = message.getRawData();
    if (raw[0] >= 0xF0 || raw[0] < 0x80)
        return message;

    juce::uint8 bytes[3] = { raw[0], size > 1 ? raw[1] : (juce::uint8) 0, size > 2 ? raw[2] : (juce::uint8) 0 };
    // The output channel is limited to 1..16 so the low nibble never spills into the message
    // type (a note-off turning into a note-on) or produces a system status byte.
    bytes[0] = (juce::uint8) ((raw[0] & 0xF0) | ((clampChannel (outputChannel) - 1) & 0x0F));
    return juce::MidiMessage (bytes, size, message.getTimeStamp());
}

void VekDirectMidiOutput::queueBlock (const juce::MidiBuffer& midi, int outputChannel)
{
    if (! enabled.load() || output.load() == nullptr)
        return;

    setChannel (outputChannel);
    for (const auto metadata : midi)
    {
        if (metadata.numBytes <= 0 || metadata.numBytes > maximumMessageSize)
            continue;
        Slot slot;
        std::copy (metadata.data, metadata.data + metadata.numBytes, slot.bytes);
        slot.size = metadata.numBytes;
        if (! queue.push (slot))
            break;
        ++waiting;
    }
}

void VekDirectMidiOutput::sendWaiting()
{
    Slot slot;
    while (queue.pop (slot))
    {
        --waiting;
        auto* port = output.load();
        if (port == nullptr)
            continue; // nothing open: the message is dropped, not kept
        port->sendMessageNow (rewriteChannel (juce::MidiMessage (slot.bytes, slot.size, 0.0), channel.load()));
    }
}
