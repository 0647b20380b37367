// Offline benchmark of the sound engine: drives SynthEngine directly at 48 kHz on one thread
// and prints the real-time factor (seconds of audio per second of thread CPU time) of four
// scenarios, the worst 128-sample block's CPU time as a share of the block's duration, the
// output peak and the number of voices still sounding at the end (so a scenario whose notes
// were cut off or have died away shows up at once), and the voice-samples of the measured run
// (voices sounding x samples), the divisor for callgrind's count of that run:
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredRun*' \
//       build-release/bench/vek_bench 1 a
//
// gives the instructions of the measured run alone; divided by the printed voice-samples, the
// instructions per voice-sample.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   ninja -C build-release vek_bench && build-release/bench/vek_bench [seconds] [a|b|c|d]
#include "core/AudioProcessorDummy.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "engine/SynthEngine.h"
#include "engine/voice/VoiceManager.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>
#include <xmmintrin.h>

namespace
{
constexpr float benchRate = 48000.0f;
constexpr int blockSize = 128;

struct NoPresets : IVekProcessorInterface
{
    juce::Result loadPreset (juce::String) override { return juce::Result::ok(); }
    bool savePreset (juce::String) override { return false; }
    juce::String getProgramFullPath() override { return {}; }
    juce::String getProgramNameInternal() override { return {}; }
    void setProgramFullPath (juce::String) override {}
    void setProgramNameInternal (juce::String) override {}
    juce::String getDefaultPresetDirectory() override { return {}; }
    void undo() override {}
    void redo() override {}
};

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

using Settings = std::vector<std::pair<const char*, float>>;

struct Scenario
{
    const char* name;
    Settings settings;
    std::vector<int> notes;
    double target;
};

struct Result
{
    double realTimeFactor;
    double worstBlockShare;
    double peak;
    int soundingVoices;
    double voiceSamples; // voices sounding x samples in the measured run
};

// The measured run: a function of its own, so that callgrind can count only it
// (--collect-atstart=no --toggle-collect='*measuredRun*').
template <typename RenderBlock>
__attribute__ ((noinline)) void measuredRun (int blocks, RenderBlock& renderBlock)
{
    for (int b = 0; b < blocks; ++b)
        renderBlock();
}

Result run (const Scenario& scenario, double seconds)
{
    std::srand (20240611);  // every random source of the engine is seeded from rand()

    AudioProcessorDummy host;
    Params params (host);
    NoPresets presets;
    SynthEngine engine (params, presets, nullptr);
    engine.initialize();
    engine.setSampleRate (benchRate);

    auto set = [&params] (const char* id, float plain) {
        if (auto* p = params.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    // Effects off unless the scenario turns them on.
    for (auto [id, value] : Settings { { vek::paramDcoChorusSwitch, 0.0f }, { vek::paramDelayDryWet, 0.0f },
                                       { vek::paramReverbDryWet, 0.0f }, { vek::paramEqBellGain, 0.0f },
                                       { vek::paramArpMode, 0.0f }, { vek::paramNumberOfVoices, 11.0f } })
        set (id, value);
    for (auto [id, value] : scenario.settings)
        set (id, value);
    // A changed voice count resets the pool at the next sample, which would cut notes started
    // before it: let that happen first.
    float left = 0.0f, right = 0.0f;
    engine.process (&left, &right);
    for (int note : scenario.notes)
        engine.setNoteOn (1, note, 0.8f);

    // Let attacks and smoothers settle before measuring.
    for (int i = 0; i < (int) benchRate / 2; ++i)
        engine.process (&left, &right);

    const int blocks = (int) (seconds * benchRate / blockSize);
    const double blockDuration = blockSize / (double) benchRate;
    double peak = 0.0;
    auto renderBlock = [&] {
        for (int i = 0; i < blockSize; ++i)
        {
            engine.process (&left, &right);
            peak = std::max (peak, (double) std::max (std::abs (left), std::abs (right)));
        }
    };

    // Real-time factor: one clock reading around the whole run.
    int soundingBefore = 0;
    for (const auto& voice : engine.getVoiceManager()->voices)
        soundingBefore += isVoiceSilent (*voice) ? 0 : 1;
    const double start = threadSeconds();
    measuredRun (blocks, renderBlock);
    const double used = threadSeconds() - start;

    // Worst block: a second run timed block by block (the clock reads are kept out of the
    // first figure because they cost about as much as an idle block).
    double worst = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const double blockStart = threadSeconds();
        renderBlock();
        worst = std::max (worst, threadSeconds() - blockStart);
    }
    int sounding = 0;
    for (const auto& voice : engine.getVoiceManager()->voices)
        sounding += isVoiceSilent (*voice) ? 0 : 1;
    return { (blocks * blockDuration) / std::max (used, 1e-9), worst / blockDuration, peak, sounding,
             (double) soundingBefore * blocks * blockSize };
}
} // namespace

int main (int argc, char** argv)
{
    // Flush denormals to zero and treat denormal inputs as zero, as the processor does.
    _mm_setcsr (_mm_getcsr() | 0x8040);
    juce::ScopedJuceInitialiser_GUI juce;

    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;
    // An optional second argument (a, b or c) runs that scenario alone, e.g. under a profiler.
    const char only = argc > 2 ? argv[2][0] : 0;
    const std::vector<int> spreadChord { 36, 43, 48, 52, 55, 60, 64, 67, 71, 74, 79, 84 };

    // Saw, pulse with width modulation, sub, noise, special pulse detuned and synced, unison 6,
    // resonance 0.7, LFO and envelope on the cutoff.
    const Settings heavyPatch { { vek::paramDcoWaveSaw, 1.0f },
                                { vek::paramDcoWavePulse, 3.0f },
                                { vek::paramDcoPwmDepth, 0.6f },
                                { vek::paramDcoPwmRate, 0.5f },
                                { vek::paramDcoWaveSub, 1.0f },
                                { vek::paramDcoSubLevel, 2.0f },
                                { vek::paramNoise, 1.0f },
                                { vek::paramSpecialPulseVolume, 1.0f },
                                { vek::paramSpecialSawVolume, 1.0f },
                                { vek::paramSpecialPulseTune, 0.37f },
                                { vek::paramSpecialPulseFineTune, 0.2f },
                                { vek::paramSpecialPulseSync, 1.0f },
                                { vek::paramUnisonoVoices, 1.0f },
                                { vek::paramUnisonoDetune, 0.3f },
                                { vek::paramUnisonoSpread, 0.7f },
                                { vek::paramVcfResonance, 0.7f },
                                { vek::paramVcfLfoMod, 0.6f },
                                { vek::paramVcfEnvMod, 0.6f },
                                { vek::paramLfoRate, 0.5f } };
    // The same with every stage of the master chain working: bass boost (high-pass mode 0),
    // DC offset remover, chorus, bell equaliser, delay and reverb. The arpeggiator stays off:
    // it would play one chord note at a time instead of twelve.
    Settings withGlobalStages = heavyPatch;
    for (auto setting : Settings { { vek::paramHpfCutoff, 0.0f },
                                   { vek::paramNoDcOffset, 0.0f },
                                   { vek::paramDcoChorusSwitch, 1.0f },
                                   { vek::paramChorusRate, 0.5f },
                                   { vek::paramEqBellGain, 6.0f },
                                   { vek::paramDelayDryWet, 0.4f },
                                   { vek::paramDelayFeedback, 0.5f },
                                   { vek::paramReverbDryWet, 0.4f } })
        withGlobalStages.push_back (setting);

    const Scenario scenarios[] = {
        { "(a) 12 voices, spread chord, unison off, effects off",
          { { vek::paramDcoWaveSaw, 1.0f }, { vek::paramUnisonoVoices, 0.0f }, { vek::paramVcfResonance, 0.3f } },
          spreadChord, 25.0 },
        { "(b) heavy patch, 12 voices", heavyPatch, spreadChord, 9.0 },
        { "(c) all voices idle", {}, {}, 400.0 },
        { "(d) heavy patch, every global stage on", withGlobalStages, spreadChord, 8.0 },
    };

    std::printf ("VEK-Vorn engine benchmark: %.0f Hz, %d-sample blocks, %.0f s per scenario, one thread\n",
                 (double) benchRate, blockSize, seconds);
    bool allMet = true;
    for (const auto& s : scenarios)
    {
        if (only != 0 && s.name[1] != only)
            continue;
        const Result r = run (s, seconds);
        const bool met = r.realTimeFactor >= s.target;
        allMet = allMet && met;
        char target[32] = "no target";
        if (s.target > 0.0)
            std::snprintf (target, sizeof (target), "target %4.0fx %s", s.target, met ? "met" : "MISSED");
        std::printf ("%-45s %7.1fx real time (%s)  worst block %5.1f%% of its duration  peak %.3f  sounding %d"
                     "  voice-samples measured %.0f\n",
                     s.name, r.realTimeFactor, target, 100.0 * r.worstBlockShare, r.peak, r.soundingVoices, r.voiceSamples);
    }
    return allMet ? 0 : 1;
}
