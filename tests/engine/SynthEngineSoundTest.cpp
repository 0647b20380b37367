// The engine's sound on a table of patches, compared with reference renders kept in
// tests/data/sound: work on the engine's speed must not change what it sounds like. A patch
// passes while the difference to its reference stays below -60 dB relative to the reference's
// RMS.
//
// Every random source of the engine (oscillator noise, filter jitter, the voices' start phases,
// the LFOs' start values) is seeded from rand(), so each render seeds rand() before it builds
// its engine; the engine must keep drawing from the same seeds in the same order.
//
// The references are rendered by this test itself. After a deliberate change of the sound,
// write new ones with
//
//   VEK_WRITE_REFERENCES=tests/data/sound build-tests/tests/vek_tests --gtest_filter='SynthEngineSound.*'
//
// (from the source folder): the test then writes <patch>.f32 into that folder instead of
// comparing. Format: the raw render, 32-bit little-endian floats, left and right interleaved,
// 48 kHz, `frames` frames.
#include "support/FakePresetProcessor.h"
#include "engine/SynthEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float renderRate = 48000.0f;
constexpr int frames = 4096;

// The engine asks nothing of the preset side here.
using NoPresets = vektest::FakePresetProcessor;

using Settings = std::vector<std::pair<const char*, float>>;
using SetParameter = std::function<void (const char*, float)>;

// What happens during a render: notes on at frame 0 and a release at 5/8 of the render, unless
// the patch plays its own events (called before each frame is rendered).
struct Patch
{
    const char* name;
    Settings settings;
    std::vector<int> notes;
    std::function<void (int frame, SynthEngine&, const SetParameter&)> events;
};

const std::vector<int> spreadChord { 36, 43, 48, 52, 55, 60, 64, 67, 71, 74, 79, 84 };

std::vector<Patch> patches()
{
    const Settings heavy { { vek::paramNumberOfVoices, 11.0f },    { vek::paramDcoWaveSaw, 1.0f },
                           { vek::paramDcoWavePulse, 3.0f },       { vek::paramDcoPwmDepth, 0.6f },
                           { vek::paramDcoPwmRate, 0.5f },         { vek::paramDcoWaveSub, 1.0f },
                           { vek::paramDcoSubLevel, 2.0f },        { vek::paramNoise, 1.0f },
                           { vek::paramSpecialPulseVolume, 1.0f }, { vek::paramSpecialSawVolume, 1.0f },
                           { vek::paramSpecialPulseTune, 7.0f },   { vek::paramSpecialPulseFineTune, 0.2f },
                           { vek::paramSpecialPulseSync, 1.0f },   { vek::paramUnisonoVoices, 1.0f },
                           { vek::paramUnisonoDetune, 0.3f },      { vek::paramUnisonoSpread, 0.7f },
                           { vek::paramVcfResonance, 0.7f },       { vek::paramVcfLfoMod, 0.6f },
                           { vek::paramVcfEnvMod, 0.6f },          { vek::paramLfoRate, 0.5f } };

    std::vector<Patch> table;
    table.push_back ({ "startup", {}, { 48, 55, 60, 64 }, nullptr });
    table.push_back ({ "unison", heavy, spreadChord, nullptr });
    // Cutoff swept from low to high at high resonance, hard clipper, parameter moved every 32
    // frames as a host's automation would.
    table.push_back ({ "sweep",
                       { { vek::paramDcoWaveSaw, 1.0f }, { vek::paramVcfResonance, 0.95f }, { vek::paramResonanceBoost, 0.0f },
                         { vek::paramVcfCutoff, 0.1f } },
                       { 36, 48, 55 },
                       [] (int frame, SynthEngine& engine, const SetParameter& set) {
                           if (frame % 32 == 0)
                               set (vek::paramVcfCutoff, 0.1f + 0.85f * (float) frame / (float) frames);
                           if (frame == frames / 2)
                               engine.setNoteOff (48);
                       } });
    // Short attack, decay and release on both envelopes, notes released and struck again.
    table.push_back ({ "envelopes",
                       { { vek::paramDcoWaveSaw, 2.0f }, { vek::paramEnvAttackTime, 0.05f }, { vek::paramEnvBreakTime, 0.1f },
                         { vek::paramEnvBreakLevel, 0.5f }, { vek::paramEnvDecayTime, 0.15f }, { vek::paramEnvSustainLevel, 0.3f },
                         { vek::paramEnvReleaseTime, 0.1f }, { vek::paramVcfCutoff, 0.35f }, { vek::paramVcfEnvMod, 0.9f },
                         { vek::paramVcfResonance, 0.5f }, { vek::paramVcaEnvMode, 2.0f }, { vek::paramResonanceBoost, 1.0f } },
                       {},
                       [] (int frame, SynthEngine& engine, const SetParameter&) {
                           const int period = frames / 4;
                           const int notes[] = { 45, 57, 64 };
                           if (frame % period == 0)
                               for (int n : notes)
                                   engine.setNoteOn (1, n + 2 * (frame / period), 0.4f + 0.15f * (float) (frame / period));
                           if (frame % period == period / 2)
                               for (int n : notes)
                                   engine.setNoteOff (n + 2 * (frame / period));
                       } });
    // Pulse-width modulation, main and unison oscillators, with the pulse-saw shape.
    table.push_back ({ "pwm",
                       { { vek::paramDcoWaveSaw, 3.0f }, { vek::paramDcoWavePulse, 3.0f }, { vek::paramDcoPwmDepth, 0.8f },
                         { vek::paramDcoPwmRate, 0.9f }, { vek::paramUnisonoVoices, 0.5f }, { vek::paramUnisonoDetune, 0.2f },
                         { vek::paramVcfCutoff, 0.7f }, { vek::paramDcoWaveSub, 4.0f }, { vek::paramDcoSubLevel, 1.0f } },
                       { 41, 53, 60 },
                       nullptr });
    // The special pulse hard-synced and swept by the envelope, with the ramp shape and the
    // synced sub shapes.
    table.push_back ({ "sync",
                       { { vek::paramDcoWaveSaw, 5.0f }, { vek::paramDcoWavePulse, 4.0f }, { vek::paramSpecialPulseSync, 1.0f },
                         { vek::paramSpecialPulseTune, 12.0f }, { vek::paramSpecialPulseDcoEnv, 0.8f },
                         { vek::paramSpecialPulseDcoLfo, 0.3f }, { vek::paramSpecialPulseVolume, 0.8f },
                         { vek::paramDcoWaveSub, 3.0f }, { vek::paramDcoSubLevel, 1.5f }, { vek::paramEnvDecayTime, 0.3f },
                         { vek::paramEnvSustainLevel, 0.2f }, { vek::paramVcfCutoff, 0.8f }, { vek::paramResonanceBoost, 2.0f },
                         { vek::paramVcfResonance, 0.4f } },
                       { 43, 50 },
                       nullptr });
    // Portamento between held notes (legato) with the DCO envelope on the pitch.
    table.push_back ({ "portamento",
                       { { vek::paramPortamentoMode, 1.0f }, { vek::paramPortamentoTime, 0.5f }, { vek::paramNumberOfVoices, 0.0f },
                         { vek::paramDcoWaveSaw, 1.0f }, { vek::paramDcoWaveSub, 0.0f }, { vek::paramDcoSubLevel, 1.0f },
                         { vek::paramDcoEnvMod, 0.4f }, { vek::paramDcoEnvMode, 1.0f }, { vek::paramVcfCutoff, 0.6f },
                         { vek::paramVcfKeyFollow, 0.8f } },
                       {},
                       [] (int frame, SynthEngine& engine, const SetParameter&) {
                           const int steps[] = { 48, 60, 55, 67 };
                           const int period = frames / 4;
                           if (frame % period == 0)
                           {
                               const int i = frame / period;
                               engine.setNoteOn (1, steps[i], 0.7f);
                               if (i > 0)
                                   engine.setNoteOff (steps[i - 1]);
                           }
                       } });
    // A fast LFO on the cutoff (and a little on the pitch), with the mod wheel adding to it.
    table.push_back ({ "lfo",
                       { { vek::paramDcoWaveSaw, 1.0f }, { vek::paramDcoWavePulse, 1.0f }, { vek::paramVcfCutoff, 0.45f },
                         { vek::paramVcfResonance, 0.6f }, { vek::paramVcfLfoMod, 1.0f }, { vek::paramLfoRate, 0.95f },
                         { vek::paramLfoWaveform, 1.0f }, { vek::paramDcoLfoMod, 0.2f }, { vek::paramModulationWheel, 0.5f },
                         { vek::paramModWheelVcfLfo, 0.5f } },
                       { 40, 52, 59, 64 },
                       nullptr });
    return table;
}

std::vector<float> render (const Patch& patch)
{
    std::srand (20261213u); // every random source of the engine is seeded from rand()

    AudioProcessorDummy host;
    Params params (host);
    NoPresets presets;
    SynthEngine engine (params, presets, nullptr);
    engine.initialize();
    engine.setSampleRate (renderRate);

    const SetParameter set = [&params] (const char* id, float plain) {
        auto* p = params.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    for (auto [id, value] : patch.settings)
        set (id, value);
    // A changed voice count resets the pool at the next sample: let that happen first.
    float left = 0.0f, right = 0.0f;
    engine.process (&left, &right);

    for (int note : patch.notes)
        engine.setNoteOn (1, note, 0.8f);
    std::vector<float> out;
    out.reserve (2 * frames);
    for (int n = 0; n < frames; ++n)
    {
        if (patch.events)
            patch.events (n, engine, set);
        else if (n == (5 * frames) / 8)
            for (int note : patch.notes)
                engine.setNoteOff (note);
        engine.process (&left, &right);
        out.push_back (left);
        out.push_back (right);
    }
    return out;
}

std::string referencePath (const std::string& folder, const char* name) { return folder + "/" + name + ".f32"; }

bool writeFloats (const std::string& path, const std::vector<float>& values)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (values.data(), sizeof (float), values.size(), file) == values.size();
    return std::fclose (file) == 0 && written;
}

std::vector<float> readFloats (const std::string& path)
{
    std::vector<float> values;
    std::FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
        return values;
    float buffer[1024];
    size_t n;
    while ((n = std::fread (buffer, sizeof (float), 1024, file)) > 0)
        values.insert (values.end(), buffer, buffer + n);
    std::fclose (file);
    return values;
}

// The difference's RMS over the reference's RMS, in dB.
double differenceDb (const std::vector<float>& out, const std::vector<float>& reference)
{
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double r = reference[i];
        const double d = (double) out[i] - r;
        signal += r * r;
        difference += d * d;
    }
    if (difference == 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10 (difference / signal);
}
} // namespace

TEST (SynthEngineSound, EveryPatchSoundsAsItsReferenceRender)
{
    const char* writeTo = std::getenv ("VEK_WRITE_REFERENCES");
    const bool writing = writeTo != nullptr && *writeTo != 0;
    const std::string folder = writing ? std::string (writeTo) : std::string (VEK_TEST_DATA_DIR) + "/sound";

    for (const auto& patch : patches())
    {
        const auto out = render (patch);
        double peak = 0.0;
        for (float x : out)
        {
            ASSERT_TRUE (std::isfinite (x)) << patch.name;
            peak = std::max (peak, (double) std::abs (x));
        }
        EXPECT_GT (peak, 0.01) << patch.name << ": the patch must sound";

        const auto path = referencePath (folder, patch.name);
        if (writing)
        {
            ASSERT_TRUE (writeFloats (path, out)) << path;
            std::printf ("wrote %s\n", path.c_str());
            continue;
        }
        const auto reference = readFloats (path);
        ASSERT_EQ (reference.size(), out.size()) << path << " (write it with VEK_WRITE_REFERENCES, see the test's header)";
        const double db = differenceDb (out, reference);
        std::printf ("%-12s difference %8.1f dB\n", patch.name, db);
        EXPECT_LT (db, -60.0) << patch.name;
    }
}
