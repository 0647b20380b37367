// The six calibration records shared by the 12 voices: voice i uses record i modulo 6, so
// voices 0 and 6, 1 and 7 and so on share one.
#pragma once
#include "engine/VoiceTuning.h"
#include <memory>

class VoiceTuningHandler
{
public:
    VoiceTuningHandler();

    // When set, loading a preset keeps the current six records.
    EngineSetting<bool> lock { false };
    const int count = 6;
    std::unique_ptr<std::unique_ptr<VoiceTuning>[]> tunings;

    VoiceTuning& forVoice (int voiceIndex) noexcept { return *tunings[(size_t) (((voiceIndex % count) + count) % count)]; }
    VoiceTuning& get (int recordIndex) noexcept { return *tunings[(size_t) recordIndex]; }
    const VoiceTuning& get (int recordIndex) const noexcept { return *tunings[(size_t) recordIndex]; }
};
