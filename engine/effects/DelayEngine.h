#pragma once

#include "engine/effects/DelayFx.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class Params;

// The stereo delay of the master chain: free or tempo-synced time, stereo
// spread, tone and feedback, dry/wet balance.
//
// The lines belong to the audio thread, which re-tunes them on a sample-rate
// change within the room reserved for them beforehand. The parameter listeners may run on any thread, so they never touch
// the lines: they post the plain values, and the audio thread applies them at
// its next sample.
class DelayEngine : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Listens to the six delay parameters of the set and applies their values.
    explicit DelayEngine (Params& params);
    // The same; a null pointer builds the engine without a parameter set.
    explicit DelayEngine (Params* params);
    // Without a parameter set (tests, benchmarks): values come through parameterChanged.
    DelayEngine();
    ~DelayEngine() override;

    // Off the audio thread: makes room in both lines for rates up to
    // maxSampleRate (allocates).
    void reserveFor (float maxSampleRate);

    // Re-tunes both lines, empty, for the rate and re-applies the settings.
    // Never allocates (see DelayFx::setSampleRate).
    void setSampleRate (float sampleRate);

    // Applies the current value of each of the six parameters.
    void initParams();

    // "delayDryWet", "delayTime", "delaySync", "delaySpread", "delayTone",
    // "delayFeedback" (plain values).
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Host tempo: a new tempo strictly between 1 and 1000 BPM re-derives the
    // synced line times; other values are ignored.
    void setTempo (float bpm);

    // One sample of the master chain.
    inline void process (float& leftSample, float& rightSample)
    {
        // A plain load first: the exchanges (locked instructions) run only when something is
        // pending, not on every sample.
        if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acq_rel))
            applyPostedSettings();
        if (clearRequest.load (std::memory_order_relaxed) && clearRequest.exchange (false, std::memory_order_acq_rel))
        {
            left->clear();
            right->clear();
        }
        if (wetGain <= 0.00001f)
            return;
        const float echoLeft = left->process (0.2f * leftSample);
        const float echoRight = right->process (0.2f * rightSample);
        leftSample = leftSample * dryGain + 5.0f * echoLeft * wetGain;
        rightSample = rightSample * dryGain + 5.0f * echoRight * wetGain;
    }

    std::unique_ptr<DelayFx> left;
    std::unique_ptr<DelayFx> right;
    // Applied settings (audio thread).
    float timeSetting = 0.5f;
    float dryGain = 1.0f;
    float wetGain = 0.0f;
    float bpm = 120.0f;
    bool sync = false;
    float spreadLeft = 1.0f;
    float spreadRight = 1.0f;
    Params* params = nullptr;
    std::atomic<bool> clearRequest { true };
    float feedbackSquared = 0.0f;
    float toneSetting = 0.5f;

private:
    enum Posted
    {
        mixValue,
        timeValue,
        syncValue,
        spreadValue,
        toneValue,
        feedbackValue,
        postedCount
    };

    void applyPostedSettings();
    void updateLineTimes();
    void updateFeedback();
    void updateTone();

    std::atomic<float> posted[postedCount];
    std::atomic<bool> settingsChanged { true };
};
