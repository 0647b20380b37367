// Sends the plug-in's MIDI straight to a MIDI output port of the system.
//
// Block processing copies each block's outgoing MIDI into `queue` on the audio thread while the
// output is enabled (parameter "sysexEnabled") and a device is open; a message-thread timer
// that runs while a device is open then sends the messages, with the channel of every channel
// message rewritten to the configured output channel. The device is chosen by name. The queue
// has a fixed number of fixed-size slots made up front, so the audio thread neither allocates
// nor posts a message; what does not fit (a message longer than a slot, a full queue) is not
// sent.
//
// The device layer (listing, opening, sending) is reached through DeviceAccess, so tests can
// run without ALSA hardware; the default one is JUCE's juce::MidiOutput.
#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include "core/FixedQueue.h"

class VekDirectMidiOutput : private juce::Timer
{
public:
    // An open output port.
    class Port
    {
    public:
        virtual ~Port() = default;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    // The system's MIDI output devices.
    class DeviceAccess
    {
    public:
        virtual ~DeviceAccess() = default;
        virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;
        // Null when the device cannot be opened.
        virtual std::unique_ptr<Port> openDevice (const juce::String& identifier) = 0;
    };

    // JUCE's device layer (ALSA on Linux).
    static std::unique_ptr<DeviceAccess> createSystemDeviceAccess();

    VekDirectMidiOutput();
    explicit VekDirectMidiOutput (std::unique_ptr<DeviceAccess> devices);
    ~VekDirectMidiOutput() override;

    //==============================================================================
    // Message thread.

    // noDeviceName first, then the name of every device in the order the system reports them.
    juce::StringArray getMidiDevices();

    // Closes the open device; then opens the device whose name equals name exactly (the last
    // one when several share it). noDeviceName closes only and forgets the name; a name that
    // matches nothing leaves no device open and keeps the remembered name.
    void selectDevice (juce::String name);

    // The name opened last; empty when none.
    juce::String getSelectedName() const { return selectedName; }

    // Sends every waiting message to the open device (the timer calls it); with no device
    // open they are dropped, not kept for later.
    void sendWaiting();
    bool hasWaitingMessages() const noexcept { return waiting.load() > 0; }

    static constexpr int maximumMessageSize = 512;
    static constexpr size_t queueSize = 256;

    //==============================================================================
    // Audio thread.

    // While enabled and a device is open: takes the output channel and queues every message of
    // midi for the timer.
    void queueBlock (const juce::MidiBuffer& midi, int outputChannel);

    bool hasOpenDevice() const noexcept { return output.load() != nullptr; }

    // Output channel 1..16; values outside are limited to that range.
    void setChannel (int newChannel) noexcept { channel = clampChannel (newChannel); }
    int getChannel() const noexcept { return channel.load(); }

    // The message as it leaves on the output channel: channel messages get the channel in
    // their low four status bits, system messages pass unchanged.
    static juce::MidiMessage rewriteChannel (const juce::MidiMessage& message, int outputChannel);
    static int clampChannel (int value) noexcept { return juce::jlimit (1, 16, value); }

    //==============================================================================
    juce::String selectedName;
    // Output on; follows the parameter "sysexEnabled" (written by the engine's listener).
    std::atomic<bool> enabled { false };
    const juce::String noDeviceName { "No Device" };

private:
    void closeDevice();
    void timerCallback() override { sendWaiting(); }

    struct Slot
    {
        juce::uint8 bytes[maximumMessageSize];
        int size = 0;
    };

    std::unique_ptr<DeviceAccess> devices;
    std::atomic<Port*> output { nullptr }; // owned
    FixedQueue<Slot> queue { queueSize };
    std::atomic<int> waiting { 0 };
    std::atomic<int> channel { 1 };

    JUCE_DECLARE_NON_COPYABLE (VekDirectMidiOutput)
};
