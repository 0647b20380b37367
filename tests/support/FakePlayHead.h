#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace vektest
{
// A host transport the test controls: stopped or playing, with or without a tempo, position in
// quarter notes and a time signature; or no position at all.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    void stop (juce::Optional<double> bpm)
    {
        hasPosition = true;
        info = {};
        info.setIsPlaying (false);
        info.setBpm (bpm);
    }

    void play (juce::Optional<double> bpm, double quarterNotes, int numerator = 4, int denominator = 4)
    {
        hasPosition = true;
        info = {};
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setPpqPosition (quarterNotes);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
    }

    void removePosition() { hasPosition = false; }

    PositionInfo info;
    bool hasPosition = true;
};
} // namespace vektest
