#pragma once

#include "engine/effects/VekReverb.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class Params;

// The reverb stage of the master chain. It listens to its own four
// parameters; the listeners only store plain values and a clear request, which
// the audio thread picks up, so the network itself is touched by the audio
// thread alone (it is re-tuned there on a sample-rate change, inside the room
// reserved for it beforehand).
class ReverbEngine : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Builds the network for 44100 Hz. Without a parameter set (tests,
    // benchmarks) the values come through parameterChanged only.
    explicit ReverbEngine (Params& params);
    explicit ReverbEngine (Params* params = nullptr);
    ~ReverbEngine() override;

    // Off the audio thread: makes room in the network for rates up to
    // maxSampleRate (allocates).
    void reserveFor (float maxSampleRate);

    // Re-tunes the network, empty, for the rate. Never allocates (see
    // VekReverb::setSampleRate).
    void initialize (float sampleRate);

    // Registers as listener of id and applies its current value.
    void registerAndSetDefaultValue (const juce::String& id);

    // "reverbDryWet", "reverbDelay", "reverbSize", "reverbTone" (plain 0..1).
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // One sample of the master chain: with a wet gain of 0 the signal passes
    // unchanged and the network stands still.
    inline void process (float& left, float& right)
    {
        const float wet = wetGain.load (std::memory_order_relaxed);
        if (wet == 0.0f)
            return;
        if (clearRequest.exchange (false, std::memory_order_acq_rel))
            network->clear();
        VekReverb::Settings s;
        s.preDelay = preDelay.load (std::memory_order_relaxed);
        s.size = size.load (std::memory_order_relaxed);
        s.lowPassAmount = lowPassAmount.load (std::memory_order_relaxed);
        s.highPassAmount = highPassAmount.load (std::memory_order_relaxed);
        s.room = room;
        s.modulationDepth = modulationDepth;
        float wetLeft = 0.0f;
        float wetRight = 0.0f;
        network->process (left, right, s, wetLeft, wetRight);
        const float dry = dryGain.load (std::memory_order_relaxed);
        left = dry * left + wetLeft * wet;
        right = dry * right + wetRight * wet;
    }

    std::atomic<float> preDelay { 0.0f };
    std::atomic<float> size { 0.823f };
    std::atomic<float> lowPassAmount { 1.0f };
    std::atomic<float> highPassAmount { 0.0f };
    const float room = 0.6f;
    const float modulationDepth = 0.1f;
    std::unique_ptr<VekReverb> network;
    Params* params = nullptr;
    std::atomic<float> dryGain { 1.0f };
    std::atomic<float> wetGain { 0.0f };
    std::atomic<bool> clearRequest { false };
};
