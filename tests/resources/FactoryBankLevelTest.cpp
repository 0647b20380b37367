// Level of the factory bank: every preset of the embedded bank (the start-up patch "default"
// among them), loaded into a fresh processor as a host restores its state, holds a six-note chord
// at full velocity for two seconds within the bank's level: its peak never passes -1 dBFS, and it
// is heard (its peak and its RMS above a floor well below the bank's quietest presets).
//
// Each preset plays the chord from two starts, on processors of their own with their own seeds
// for the voices' random start values:
// - at the first sample after the state is loaded, as a host that loads a project and plays at
//   once (the start-up fade-in still runs over the attack);
// - after a quarter second of silence, past that fade-in, so an attack's first peak counts in
//   full.
// The chorus, whose sweep keeps running through silence, meets the chord at a different point in
// each.
//
// One test per preset, so that the bank's renders spread over the test runner's workers.
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/VekCore.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int chordNotes[] = { 48, 52, 55, 60, 64, 67 };
constexpr double chordSeconds = 2.0;

// The ceiling leaves a host's meters and converters 1 dB. The floor sits well below the bank's
// quietest renders (peaks from -22 dBFS up; RMS from -44 dB up, a short pluck whose attack the
// start-up fade-in swallows, while the bank's median is near -22 dB) and well above a preset whose
// filter leaves next to nothing of it.
constexpr double ceilingDb = -1.0;
constexpr double peakFloorDb = -30.0;
constexpr double rmsFloorDb = -50.0;

struct Start
{
    const char* name;
    unsigned seed;
    double silenceSeconds;
};

// Seed 1 is the state rand() starts a process with; 4711 is any other.
constexpr Start starts[] = { { "first sample", 1u, 0.0 }, { "after silence", 4711u, 0.25 } };

struct Level
{
    double peakDb = -200.0;
    double rmsDb = -200.0;
};

double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-10)); }

// The bank's document, parsed once.
const juce::XmlElement* bank()
{
    static const auto document = juce::parseXML (juce::String::createStringFromData (
        BinaryData::factory_VEKVorn_vekvornexAll, BinaryData::factory_VEKVorn_vekvornexAllSize));
    return document.get();
}

// The bank's preset paths in document order, read from the "path" attribute that the bank
// gives each preset's root element after its "presetName" (a plain text scan: the tests are
// listed in every test process, which need not parse the bank for it).
const std::vector<std::string>& bankPaths()
{
    static const std::vector<std::string> paths = []
    {
        std::vector<std::string> found;
        const std::string text (BinaryData::factory_VEKVorn_vekvornexAll,
                                (size_t) BinaryData::factory_VEKVorn_vekvornexAllSize);
        const std::string nameMark = " presetName=\"", pathMark = " path=\"";
        for (auto at = text.find (nameMark); at != std::string::npos; at = text.find (nameMark, at + 1))
        {
            const auto from = text.find (pathMark, at) + pathMark.size();
            found.push_back (text.substr (from, text.find ('"', from) - from));
        }
        return found;
    }();
    return paths;
}

// A fresh processor with the preset document as its host state (on the message thread).
std::unique_ptr<VekCore> loadAsHostState (const juce::XmlElement& preset, unsigned seed)
{
    // The voices take their random start phases and noise seeds from rand() when they are built.
    std::srand (seed);
    auto core = std::make_unique<VekCore>();
    core->setRateAndBufferSizeDetails (sampleRate, blockSize);
    core->prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (preset, state);
    core->setStateInformation (state.getData(), (int) state.getSize());
    return core;
}

// The silence, then the chord held; the level of the chord's part.
Level renderChord (VekCore& core, double silenceSeconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < (int) (silenceSeconds * sampleRate) / blockSize; ++b)
    {
        buffer.clear();
        core.processBlock (buffer, midi);
    }

    double peak = 0.0, sum = 0.0;
    const int chordBlocks = (int) (chordSeconds * sampleRate) / blockSize;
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

// The list the tests are made from is the bank's whole list.
TEST (FactoryBankLevelList, NamesEveryPresetOfTheBank)
{
    const auto& paths = bankPaths();
    ASSERT_NE (bank(), nullptr);
    ASSERT_EQ ((size_t) bank()->getNumChildElements(), paths.size());
    EXPECT_GE (paths.size(), 75u);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ (bank()->getChildElement ((int) i)->getStringAttribute ("path").toStdString(), paths[i]);
}

class FactoryBankLevel : public testing::TestWithParam<size_t>
{
};

TEST_P (FactoryBankLevel, FullChordStaysWithinTheBanksLevel)
{
    const size_t index = GetParam();
    ASSERT_NE (bank(), nullptr);
    const auto* preset = bank()->getChildElement ((int) index);
    ASSERT_NE (preset, nullptr);
    const auto path = preset->getStringAttribute ("path");
    ASSERT_EQ (path.toStdString(), bankPaths()[index]);

    // Built, given their state and destroyed on the message thread; each renders on a thread of
    // its own.
    std::vector<std::unique_ptr<VekCore>> cores;
    for (const auto& start : starts)
        cores.push_back (loadAsHostState (*preset, start.seed));
    Level levels[std::size (starts)];
    std::vector<std::thread> renderers;
    for (size_t k = 0; k < std::size (starts); ++k)
        renderers.emplace_back ([&, k] { levels[k] = renderChord (*cores[k], starts[k].silenceSeconds); });
    for (auto& t : renderers)
        t.join();
    cores.clear();

    const auto* programs = preset->getChildByName ("programs");
    const auto* program = programs != nullptr ? programs->getChildByName ("program") : nullptr;
    const double volume = program != nullptr ? program->getDoubleAttribute ("Volume", -1.0) : -1.0;
    for (size_t k = 0; k < std::size (starts); ++k)
    {
        const auto& level = levels[k];
        std::printf ("%-52s %-14s seed %4u  Volume %5.3f  peak %6.1f dBFS  RMS %6.1f dB\n", path.toRawUTF8(),
                     starts[k].name, starts[k].seed, volume, level.peakDb, level.rmsDb);
        const std::string where = path.toStdString() + ", " + starts[k].name;
        EXPECT_LE (level.peakDb, ceilingDb) << where;
        EXPECT_GT (level.peakDb, peakFloorDb) << where << " must be heard";
        EXPECT_GT (level.rmsDb, rmsFloorDb) << where << " must be heard";
    }
}

INSTANTIATE_TEST_SUITE_P (Bank, FactoryBankLevel, testing::Range<size_t> (0, bankPaths().size()),
                          [] (const testing::TestParamInfo<size_t>& info)
                          {
                              // The preset's path as a test name: letters and digits, "_" for the rest.
                              std::string name = bankPaths()[info.param];
                              name = name.substr (0, name.rfind ('.'));
                              for (auto& c : name)
                                  if (! std::isalnum ((unsigned char) c))
                                      c = '_';
                              return name;
                          });
} // namespace
