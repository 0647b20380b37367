/*
 * Checks that a newly built core, given a two-channel 64-sample block and no MIDI, leaves it
 * silent.
 */
#include <gtest/gtest.h>
#include "core/VekCore.h"

TEST (VekCoreSmoke, CreatesAndRendersSilence)
{
    VekCore core;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    core.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
