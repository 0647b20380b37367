#include "VoiceRig.h"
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

// Every 300th sample (left, right) of each patch as the per-voice implementation rendered it.
const float recorded[2][2 * renderLength / recordEvery] = {
    {
      -0.363394588f, -0.192162782f, -0.120811298f, -0.388782322f, -0.375367671f, -0.61122036f,
      -0.491176546f, -0.714931726f, -0.463521481f, -0.413848966f, -0.083891429f, -0.0550093502f,
      -0.427512884f, 0.294777334f, 0.0720977485f, 0.225089118f, -0.125121221f, -0.0212322921f,
      -0.0950786024f, -0.195770487f, 0.0389180854f, -0.142107219f, 0.20729357f, 0.151727811f,
      0.129431352f, 0.467186272f, -0.422774434f, -0.303436041f, 0.140160188f, -0.236623272f,
      0.383094549f, -0.0879722834f },
    {
      0.0566978045f, 0.0566978045f, -0.0347202383f, -0.0347202383f, -0.109676577f, -0.109676577f,
      0.0904939473f, 0.0904939473f, 0.0683032796f, 0.0683032796f, -0.110492803f, -0.110492803f,
      0.0505940095f, 0.0505940095f, 0.604126453f, 0.604126453f, -0.198676407f, -0.198676407f,
      -0.0802623332f, -0.0802623332f, 0.0138818249f, 0.0138818249f, 0.274755836f, 0.274755836f,
      0.030040687f, 0.030040687f, 0.171415627f, 0.171415627f, 0.218174562f, 0.218174562f,
      -0.0802286863f, -0.0802286863f },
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
