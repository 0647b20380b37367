#include "VoiceRig.h"
#include "engine/filters/FilterLanes.h"
#include "engine/modulators/LfoHandler.h"
#include "engine/voice/SynthVoice.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The voices' output on fixed patches, checked against values recorded from the straightforward
// per-voice implementation (every voice filtered on its own, step by step), and the batched
// rendering of all voices checked against calling each voice on its own.
namespace
{
constexpr int voiceCount = 12;
constexpr int renderLength = 4800;
constexpr int recordEvery = 300;
const int chord[voiceCount] = { 36, 43, 48, 52, 55, 60, 64, 67, 71, 74, 79, 84 };

// Patch 0: saw, synced special pulse with width modulation, synced sub, noise, unison 6,
// resonance 0.7, LFO and envelope on the cutoff. Patch 1: the other saw, sub and pulse shapes,
// hard clipper at full resonance, portamento, no unison.
void configure (ParamHelper& s, int patch)
{
    s.EnvAttackRate = Envelope::calcCoef (0.2f);
    s.EnvFilterAttackRate = Envelope::calcCoef (0.3f);
    s.EnvBreakRate = Envelope::calcCoef (0.3f);
    s.EnvDecayRate = Envelope::calcCoef (0.4f);
    s.EnvReleaseRate = Envelope::calcCoef (0.3f);
    s.EnvFilterReleaseRate = Envelope::calcCoef (0.3f);
    s.EnvAttackLevel = 1.0;
    s.EnvBreakLevel = 0.8;
    s.EnvSustainLevel = 0.6;
    s.VcfCutoff = 0.6f;
    s.VcaLevel = 1.0f;
    s.SpecialSawVolume = 1.0f;
    if (patch == 0)
    {
        s.DcoWaveSaw = 1;
        s.DcoWavePulse = 3;
        s.DcoPwmDepth = 0.6f;
        s.DcoPwmRate = 0.5f;
        s.DcoWaveSub = 2;
        s.DcoSubLevel = 1.0f;
        s.Noise = 0.3f;
        s.SpecialPulseVolume = 1.0f;
        s.SpecialPulseTune = 7.0f;
        s.SpecialPulseFineTune = 0.2f;
        s.SpecialPulseDcoEnv = 2.0f;
        s.SpecialPulseSync = true;
        s.UnisonoVoices = 6;
        s.UnisonoDetune = 0.15f;
        s.UnisonoSpread = 0.7f;
        s.VcfResonance = 0.7f;
        s.VcfLfoMod = 0.3f;
        s.VcfEnvMod = 0.3f;
        s.ResonanceBoost = 1;
    }
    else
    {
        s.DcoWaveSaw = 5;
        s.DcoWaveSub = 3;
        s.DcoSubLevel = 0.8f;
        s.DcoWavePulse = 4;
        s.SpecialPulseVolume = 0.7f;
        s.SpecialPulseTune = 5.0f;
        s.SpecialPulseDcoLfo = 3.0f;
        s.SpecialPulseSync = true;
        s.UnisonoVoices = 0;
        s.VcfResonance = 1.0f;
        s.VcfEnvMod = 0.5f;
        s.VcfEnvMode = 2;
        s.ResonanceBoost = 0;
        s.PortamentoMode = 2;
        s.PortamentoTime = 0.4f;
        s.DcoEnvMode = 1;
        s.DcoEnvMod = 3.0f;
        s.DcoLfoMod = 0.5f;
    }
}

struct Rig
{
    std::unique_ptr<ParamHelper> settings;
    std::vector<std::unique_ptr<SynthVoice>> voices;

    explicit Rig (int patch)
    {
        std::srand (4711u + static_cast<unsigned> (patch)); // every random source is seeded from rand()
        settings = vektest::makeVoiceSettings();
        settings->lfoHandler.reset (new LfoHandler());
        settings->lfoHandler->setSampleRate (48000.0f);
        settings->lfoHandler->setRate (0.5f);
        settings->pwmLfo.setSampleRate (48000.0f);
        configure (*settings, patch);
        for (int i = 0; i < voiceCount; ++i)
        {
            voices.push_back (std::make_unique<SynthVoice> (*settings, i, false));
            voices.back()->setSampleRate (48000.0f);
        }
    }

    // Notes on, half of them released halfway, a cutoff move and a few legato notes on top.
    template <typename RenderSample>
    std::vector<float> render (RenderSample renderSample)
    {
        std::vector<float> out;
        for (int i = 0; i < voiceCount; ++i)
            voices[(size_t) i]->setNoteOn (1, chord[i], false, 0.5f + 0.04f * (float) i, chord[i]);
        for (int n = 0; n < renderLength; ++n)
        {
            if (n == renderLength / 3)
                settings->VcfCutoff = 0.45f;
            if (n == renderLength / 2)
                for (int v = 0; v < voiceCount; v += 2)
                    voices[(size_t) v]->gate = false;
            if (n == (3 * renderLength) / 4)
                for (int v = 0; v < voiceCount; v += 3)
                    voices[(size_t) v]->setNoteOn (1, chord[v] + 5, false, 0.9f, chord[v] + 5);
            float left = 0.0f, right = 0.0f;
            renderSample (left, right);
            settings->lfoHandler->process();
            settings->pwmLfo.process (settings->DcoPwmRate * 20.0f);
            out.push_back (left);
            out.push_back (right);
        }
        return out;
    }

    std::vector<float> renderEachVoice()
    {
        return render ([this] (float& left, float& right) {
            for (auto& v : voices)
                v->process (&left, &right, false);
        });
    }

    std::vector<float> renderTogether()
    {
        return render ([this] (float& left, float& right) {
            SynthVoice* all[voiceCount];
            for (int i = 0; i < voiceCount; ++i)
                all[i] = voices[(size_t) i].get();
            SynthVoice::processVoices (all, voiceCount, &left, &right);
        });
    }
};

// Every 300th sample (left, right) of each patch as the per-voice implementation rendered it
// (the voices' first notes: their DC blockers start from the mean of what they play).
const float recorded[2][2 * renderLength / recordEvery] = {
    {
      -0.3093656f, -0.128794819f, 0.0615300089f, -0.196671814f, -0.113461867f, -0.342424154f,
      -0.21783483f, -0.434341967f, -0.245960414f, -0.198933452f, 0.0585780665f, 0.0892639533f,
      -0.326622516f, 0.396183193f, 0.145537794f, 0.298684776f, -0.0710881799f, 0.0323380306f,
      -0.0577311888f, -0.158308879f, 0.0651696175f, -0.115883529f, 0.225330174f, 0.169824645f,
      0.143387407f, 0.481166601f, -0.412139326f, -0.292688966f, 0.147851646f, -0.229062408f,
      0.388271809f, -0.0828110427f },
    {
      0.101893529f, 0.101893529f, 0.0315246247f, 0.0315246247f, -0.0333048478f, -0.0333048478f,
      0.168501765f, 0.168501765f, 0.1150662f, 0.1150662f, -0.0770389065f, -0.0770389065f,
      0.0743273795f, 0.0743273795f, 0.619949758f, 0.619949758f, -0.187959448f, -0.187959448f,
      -0.0725065395f, -0.0725065395f, 0.0195689425f, 0.0195689425f, 0.278296143f, 0.278296143f,
      0.032790266f, 0.032790266f, 0.173569053f, 0.173569053f, 0.219627082f, 0.219627082f,
      -0.0791992694f, -0.0791992694f },
};
} // namespace

TEST (SynthVoiceRender, MatchesTheRecordedOutputOfThePerVoiceImplementation)
{
    for (int patch = 0; patch < 2; ++patch)
    {
        Rig rig (patch);
        const auto out = rig.renderEachVoice();
        for (int k = 0; k < renderLength / recordEvery; ++k)
        {
            const size_t n = (size_t) (k * recordEvery + recordEvery - 1);
            // Rounding-level differences are allowed; anything that changes the sound is not.
            EXPECT_NEAR (out[2 * n], recorded[patch][2 * k], 2e-5f) << "patch " << patch << " sample " << n;
            EXPECT_NEAR (out[2 * n + 1], recorded[patch][2 * k + 1], 2e-5f) << "patch " << patch << " sample " << n;
        }
    }
}

TEST (SynthVoiceRender, VoicesRenderedTogetherSoundAsEachOnItsOwn)
{
    for (int patch = 0; patch < 2; ++patch)
    {
        const auto alone = Rig (patch).renderEachVoice();
        const auto together = Rig (patch).renderTogether();
        ASSERT_EQ (alone.size(), together.size());
        double peak = 0.0;
        for (size_t i = 0; i < alone.size(); ++i)
        {
            ASSERT_EQ (alone[i], together[i]) << "patch " << patch << " value " << i;
            peak = std::max (peak, (double) std::abs (alone[i]));
        }
        EXPECT_GT (peak, 0.05) << "the patch must actually sound";
    }
}

TEST (SynthVoiceRender, FiltersHeldInLanesSoundAsFiltersLoadedEverySample)
{
    // Voices falling silent and starting again, the unison switched off and on (the chains move
    // between the one- and two-channel paths) and a voice restarted clean while its chain is
    // held: none of it may change a single value.
    for (int patch = 0; patch < 2; ++patch)
    {
        auto renderWith = [patch] (bool held) {
            Rig rig (patch);
            FilterLanes lanes;
            int n = 0;
            return rig.render ([&] (float& left, float& right) {
                if (n == 1001)
                    rig.settings->UnisonoVoices = patch == 0 ? 0 : 3;
                if (n == 1703)
                    rig.settings->UnisonoVoices = patch == 0 ? 6 : 0;
                if (n == 2105)
                    rig.voices[3]->restartClean();
                ++n;
                SynthVoice* all[voiceCount];
                for (int i = 0; i < voiceCount; ++i)
                    all[i] = rig.voices[(size_t) i].get();
                SynthVoice::processVoices (all, voiceCount, &left, &right, held ? &lanes : nullptr);
            });
        };
        const auto loaded = renderWith (false);
        const auto held = renderWith (true);
        ASSERT_EQ (loaded.size(), held.size());
        for (size_t i = 0; i < loaded.size(); ++i)
            ASSERT_EQ (loaded[i], held[i]) << "patch " << patch << " value " << i;
    }
}
