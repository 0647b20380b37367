// Tuning as the voices hear it: a rendered note follows the imported table, and, with the
// MTS-ESP switch on, the stand-in master's table instead.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <vector>

#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceRig.h"
#include "support/ToneAnalysis.h"

namespace
{
constexpr float sampleRate = 48000.0f;

// Renders note on one voice playing a plain saw and returns its measured frequency.
double renderedFrequency (ParamHelper& settings, int note)
{
    settings.DcoWaveSaw = 1;
    settings.SpecialSawVolume = 1.0f;
    SynthVoice voice (settings, 0, false);
    voice.setSampleRate (sampleRate);
    voice.setNoteOn (1, note, false, 1.0f, note);

    std::vector<float> out ((size_t) (sampleRate * 1.0f));
    for (auto& sample : out)
    {
        float l = 0.0f, r = 0.0f;
        voice.process (&l, &r, false);
        sample = l;
    }
    return vektest::zeroCrossingFrequency (out, sampleRate, (size_t) (sampleRate * 0.2f));
}

double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
double equalTempered (double semitones) { return 440.0 * std::exp2 ((semitones - 69.0) / 12.0); }
} // namespace

TEST (VekMicrotuningRender, ImportedTableRetunesANote)
{
    auto settings = vektest::makeVoiceSettings();
    settings->microtuning.importScalaFile ("[Exact Tuning]\nnote 69 = 6950\n", "quarter.tun");
    // The voice's own key scale is within 45 ppm of 1 (well under a tenth of a cent here).
    EXPECT_NEAR (cents (renderedFrequency (*settings, 69), equalTempered (69.5)), 0.0, 0.5);
    EXPECT_NEAR (cents (renderedFrequency (*settings, 60), equalTempered (60.0)), 0.0, 0.5);
}

TEST (VekMicrotuningRender, MtsMasterRetunesANoteWhileTheSwitchIsOn)
{
    void* master = dlopen (VEK_FAKE_MTS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (master, nullptr);
    auto reset = reinterpret_cast<void (*)()> (dlsym (master, "vekFakeMtsReset"));
    auto setFrequency = reinterpret_cast<void (*) (int, double)> (dlsym (master, "vekFakeMtsSetFrequency"));
    ASSERT_TRUE (reset != nullptr && setFrequency != nullptr);
    reset();
    setFrequency (69, 450.0);

    {
        auto settings = vektest::makeVoiceSettings();
        settings->microtuning.setMtsClient (MtsClientWrapper::createForTesting (VEK_FAKE_MTS_LIBRARY));
        settings->microtuning.importScalaFile ("[Exact Tuning]\nnote 69 = 6950\n", "ignored while MTS is on");

        settings->microtuning.MtsEnabled = true;
        EXPECT_NEAR (cents (renderedFrequency (*settings, 69), 450.0), 0.0, 0.5);

        // Switching back restores the instrument's own table.
        settings->microtuning.MtsEnabled = false;
        EXPECT_NEAR (cents (renderedFrequency (*settings, 69), equalTempered (69.5)), 0.0, 0.5);
    }
    reset();
    dlclose (master);
}
