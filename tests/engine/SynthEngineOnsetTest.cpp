// What a chord's onset adds below the notes: with every parameter at its default, the 20-60 Hz
// band of the output and its mean at the onset of the voices' first chord and of a later chord,
// with the DC stage on and off, against the level of the held chord.
#include "support/FakePresetProcessor.h"
#include "engine/SynthEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "support/LowFrequencyAnalysis.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The engine asks nothing of the preset side here.
using NoPresets = vektest::FakePresetProcessor;

constexpr double sampleRate = 48000.0;
constexpr int chordNotes[] = { 48, 52, 55, 60, 64, 67 };
constexpr size_t lead = (size_t) (0.25 * sampleRate);   // past the engine's start-up fade-in
constexpr size_t period = (size_t) (1.5 * sampleRate);  // one chord: held 1 s, then released
constexpr size_t held = (size_t) (1.0 * sampleRate);
constexpr int chords = 3; // two chords of six give every one of the twelve voices its first note

struct OnsetFigures
{
    double chordRms = 0.0;   // RMS of the held third chord, 0.6 s to 0.95 s after its onset
    double steadyBand = 0.0; // 20-60 Hz RMS over the same span
    double firstOnset = 0.0; // peak 20-60 Hz RMS (20 ms windows) in the 400 ms after the first chord
    double laterOnset = 0.0; // the same for the third chord, on voices that have sounded before
    double firstMean = 0.0;  // mean over the first 20 ms of the first chord
    double laterMean = 0.0;  // and of the third
};

// Full velocity chords on a fresh engine with every parameter at its default, the DC stage on or
// off; the figures come from the mid signal.
OnsetFigures renderChords (bool dcStage)
{
    std::srand (4711u); // the voices' random sources: the same voices for both renders
    AudioProcessorDummy hostProcessor;
    Params params { hostProcessor };
    NoPresets presets;
    SynthEngine engine { params, presets, nullptr };
    engine.initialize();
    engine.setSampleRate ((float) sampleRate);
    auto* noDc = params.getParameter (vek::paramNoDcOffset);
    noDc->setValueNotifyingHost (noDc->convertTo0to1 (dcStage ? 0.0f : 1.0f));

    std::vector<float> mid (lead + chords * period);
    for (size_t i = 0; i < mid.size(); ++i)
    {
        if (i >= lead && (i - lead) % period == 0)
            for (int note : chordNotes)
                engine.setNoteOn (1, note, 1.0f);
        if (i >= lead && (i - lead) % period == held)
            for (int note : chordNotes)
                engine.setNoteOff (note);
        float left = 0.0f, right = 0.0f;
        engine.process (&left, &right);
        mid[i] = 0.5f * (left + right);
    }

    const auto band = vektest::band20To60Hz (mid, sampleRate);
    const std::vector<double> full (mid.begin(), mid.end());
    const auto window = (size_t) (0.02 * sampleRate);
    const auto onsetSpan = (size_t) (0.4 * sampleRate);
    const size_t third = lead + (chords - 1) * period;
    const size_t steadyStart = third + (size_t) (0.6 * sampleRate);
    const auto steadySpan = (size_t) (0.35 * sampleRate);
    auto mean = [&] (size_t start) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += mid[i];
        return sum / (double) window;
    };
    OnsetFigures f;
    f.chordRms = vektest::rms (full, steadyStart, steadySpan);
    f.steadyBand = vektest::rms (band, steadyStart, steadySpan);
    f.firstOnset = vektest::peakWindowRms (band, lead, lead + onsetSpan, window);
    f.laterOnset = vektest::peakWindowRms (band, third, third + onsetSpan, window);
    f.firstMean = mean (lead);
    f.laterMean = mean (third);
    return f;
}

double decibels (double a, double b) { return 20.0 * std::log10 (a / b); }
} // namespace

TEST (SynthEngineOnset, ChordOnsetsAddNoLowFrequencyThump)
{
    const OnsetFigures on = renderChords (true);
    const OnsetFigures off = renderChords (false);
    std::printf ("Against the held chord's RMS: 20-60 Hz onset peak (dB), mean of the first 20 ms (ratio)\n");
    for (const auto* f : { &on, &off })
        std::printf ("  DC stage %-3s  first chord %+6.1f dB %+6.2f   later chord %+6.1f dB %+6.2f   held chord %+6.1f dB\n",
                     f == &on ? "on" : "off", decibels (f->firstOnset, f->chordRms), f->firstMean / f->chordRms,
                     decibels (f->laterOnset, f->chordRms), f->laterMean / f->chordRms,
                     decibels (f->steadyBand, f->chordRms));

    for (const auto* f : { &on, &off })
    {
        // A voice's first note starts without a burst below the notes or an offset: its onset
        // stays well under the chord (an offset left for the voice's DC blocker to remove brings
        // it up to the chord's own level).
        EXPECT_LT (decibels (f->firstOnset, f->chordRms), -10.0);
        EXPECT_LT (std::abs (f->firstMean), f->chordRms / 3.0);
        EXPECT_LT (decibels (f->laterOnset, f->chordRms), -20.0);
    }
    // The DC stage adds nothing low at an onset.
    EXPECT_LE (std::abs (decibels (on.firstOnset, off.firstOnset)), 1.0);
    EXPECT_LE (std::abs (decibels (on.laterOnset, off.laterOnset)), 1.0);
}
