// The host parameters of kind int as a host sees them: name and whole-number range. The host
// tests (JUCE's VST3 hosting, our CLAP loader) check that hosts see their steps; they do not
// link the system library, so the list is written out here.
#pragma once

#include <array>
#include <string_view>

namespace vektest
{
struct WholeNumberParameter
{
    const char* name;
    int minimum;
    int maximum;

    int steps() const { return maximum - minimum + 1; }
};

inline constexpr std::array<WholeNumberParameter, 32> wholeNumberParameters { {
    { "DCO Env. Mode", 0, 3 },
    { "VCF Env. Mode", 0, 3 },
    { "VCA Env. Mode", 0, 3 },
    { "DCO Wave Pulse", 0, 4 },
    { "DCO Wave Saw", 0, 5 },
    { "DCO Wave Sub", 0, 5 },
    { "DCO Range", 0, 3 },
    { "HPF Cutoff", 0, 3 },
    { "Chorus Switch", 0, 1 },
    { "Bender Range", 0, 12 },
    { "Number of Voices", 0, 11 },
    { "Portamento Mode", 0, 2 },
    { "Lfo Waveform", 0, 5 },
    { "Lfo Sync", 0, 1 },
    { "Lfo Trigger", 0, 1 },
    { "Lfo Invert", 0, 1 },
    { "Mts Enabled", 0, 1 },
    { "Mpe Enabled", 0, 1 },
    { "Sysex Enabled", 0, 1 },
    { "Resonance Boost", 0, 2 },
    { "Bass Boost Frequency", 0, 1 },
    { "Pulse Sync", 0, 1 },
    { "Pulse Tune", -24, 24 },
    { "Round Robin", 0, 1 },
    { "Octave", -2, 2 },
    { "No DC-Offset", 0, 1 },
    { "Arp Range", 0, 3 },
    { "Arp Mode", 0, 5 },
    { "Arp Sync Mode", 0, 2 },
    { "FX Delay Sync", 0, 1 },
    { "Portamento Time Mode", 0, 1 },
    { "Chord Original Mono Mode", 0, 1 },
} };

inline const WholeNumberParameter* findWholeNumberParameter (const char* name)
{
    for (const auto& parameter : wholeNumberParameters)
        if (std::string_view (parameter.name) == name)
            return &parameter;
    return nullptr;
}
} // namespace vektest
