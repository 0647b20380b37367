// Headroom of the factory bank: every preset of the embedded bank (the start-up patch "default"
// among them), loaded into the processor as a host restores its state, holds a six-note chord at
// full velocity for two seconds without its peak passing -1 dBFS.
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "core/VekCore.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int chordNotes[] = { 48, 52, 55, 60, 64, 67 };
constexpr double ceilingDb = -1.0;

struct Level
{
    double peakDb = -200.0;
    double rmsDb = -200.0;
};

double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-10)); }

// A fresh processor with the preset document as its host state (on the message thread).
std::unique_ptr<VekCore> loadAsHostState (const juce::XmlElement& preset)
{
    // The voices take their random start phases and noise seeds from rand() when they are built:
    // the same for every run, whichever tests ran before.
    std::srand (4711u);
    auto core = std::make_unique<VekCore>();
    core->setRateAndBufferSizeDetails (sampleRate, blockSize);
    core->prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (preset, state);
    core->setStateInformation (state.getData(), (int) state.getSize());
    return core;
}

// A quarter second of silence (past the start-up fade-in), then the chord held for two seconds.
Level renderChord (VekCore& core)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < (int) (0.25 * sampleRate) / blockSize; ++b)
    {
        buffer.clear();
        core.processBlock (buffer, midi);
    }

    double peak = 0.0, sum = 0.0;
    const int chordBlocks = (int) (2.0 * sampleRate) / blockSize;
    for (int b = 0; b < chordBlocks; ++b)
    {
        buffer.clear();
        midi.clear();
        if (b == 0)
            for (int note : chordNotes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        core.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const double v = buffer.getSample (ch, i);
                peak = std::max (peak, std::abs (v));
                sum += v * v;
            }
    }
    return { toDb (peak), toDb (std::sqrt (sum / (2.0 * chordBlocks * blockSize))) };
}
} // namespace

TEST (FactoryBankLevel, EveryPresetHoldsAFullChordBelowMinusOneDbfs)
{
    auto bank = juce::parseXML (juce::String::createStringFromData (BinaryData::factory_VEKVorn_vekvornexAll,
                                                                     BinaryData::factory_VEKVorn_vekvornexAllSize));
    ASSERT_NE (bank, nullptr);
    std::vector<const juce::XmlElement*> presets;
    for (auto* preset : bank->getChildIterator())
        presets.push_back (preset);
    ASSERT_GE (presets.size(), 75u);

    // Each processor renders on a thread of its own, as many at once as there are cores; they are
    // built, given their state and destroyed on the message thread.
    std::vector<Level> levels (presets.size());
    const size_t batch = std::max (1u, std::min (std::thread::hardware_concurrency(), 8u));
    for (size_t first = 0; first < presets.size(); first += batch)
    {
        const size_t count = std::min (batch, presets.size() - first);
        std::vector<std::unique_ptr<VekCore>> cores;
        for (size_t k = 0; k < count; ++k)
            cores.push_back (loadAsHostState (*presets[first + k]));
        std::vector<std::thread> renderers;
        for (size_t k = 0; k < count; ++k)
            renderers.emplace_back ([&, k] { levels[first + k] = renderChord (*cores[k]); });
        for (auto& t : renderers)
            t.join();
    }

    std::printf ("%-52s %6s %9s %8s\n", "preset", "Volume", "peak dBFS", "RMS dBFS");
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto path = presets[i]->getStringAttribute ("path");
        const auto* programs = presets[i]->getChildByName ("programs");
        const auto* program = programs != nullptr ? programs->getChildByName ("program") : nullptr;
        const double volume = program != nullptr ? program->getDoubleAttribute ("Volume", -1.0) : -1.0;
        std::printf ("%-52s %6.3f %9.1f %8.1f\n", path.toRawUTF8(), volume, levels[i].peakDb, levels[i].rmsDb);
        EXPECT_LE (levels[i].peakDb, ceilingDb) << path;
        EXPECT_GT (levels[i].rmsDb, -60.0) << path << " must sound";
    }
}
