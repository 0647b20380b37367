// The processor's host parameters as CLAP sees them: stable ids, flags, plain-value ranges and
// the conversions between CLAP's plain values, JUCE's normalised values and the parameters' own
// value texts. Built once on the main thread; read-only afterwards, so every thread may use it.
#pragma once

#include "clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vek::clap
{
class ClapParameterTable
{
public:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr; // null for a parameter without a range
        int index = 0;                                 // index in the processor's parameter list
        clap_id id = CLAP_INVALID_ID;
        uint32_t flags = 0;
        double minValue = 0.0;
        double maxValue = 1.0;
        double defaultValue = 0.0;                     // the value after the start-up sound loaded
        juce::String module;                           // the parameter's group path, "a/b"
    };

    // Call once the processor has loaded its start-up sound.
    void build (juce::AudioProcessor& processor);

    size_t size() const noexcept { return entries.size(); }
    const Entry* entryAt (size_t position) const noexcept { return position < entries.size() ? &entries[position] : nullptr; }
    const Entry* entryForParameterIndex (int parameterIndex) const noexcept;

    // Finds by id; a cookie that the host hands back (our own Entry pointer) short-cuts the search.
    const Entry* find (clap_id id, const void* cookie = nullptr) const noexcept;

    void fillInfo (const Entry& entry, clap_param_info& info) const;

    static double toNormalised (const Entry& entry, double plainValue) noexcept;
    static double toPlain (const Entry& entry, double normalisedValue) noexcept;

    static juce::String valueToText (const Entry& entry, double plainValue);
    static bool textToValue (const Entry& entry, const juce::String& text, double& plainValue);

    // The id JUCE's VST3 wrapper gives the same parameter: the hash of its ID string with the top
    // bit cleared, so the CLAP and VST3 deliverables name parameters alike.
    static clap_id idForParameter (const juce::AudioProcessorParameter& parameter);

private:
    std::vector<Entry> entries;
    std::vector<std::pair<clap_id, size_t>> byId;      // sorted by id
    std::vector<int> positionByParameterIndex;          // -1 where the processor's index has no entry
};
} // namespace vek::clap
