// A bare processor for tests of the parameter set: it only carries the host tree's
// parameters, as the real processor does.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Minimal juce::AudioProcessor with no audio, editor, programs or saved state, so tests of the
// parameter set depend on nothing else in the processor.
class ParamsTestProcessor : public juce::AudioProcessor
{
public:
    // Declares one stereo output bus, enabled by default, and no input bus.
    ParamsTestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "ParamsTestProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Clears each block, so the processor only ever outputs silence.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    // Reports MIDI in and out.
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // Exactly one program at index 0; selecting or renaming a program does nothing.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Saving writes nothing and loading ignores its data, so no state persists through these two
    // calls.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
