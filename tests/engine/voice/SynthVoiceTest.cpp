/*
 * Tests one synth voice from note-on to silence: pitch against note, octave, range, fine tune and
 * bend; output before a note and after the release; the gate-mode amplifier; portamento timing;
 * unison spread; finite output under extreme drive and broken settings; envelope timing against
 * reference envelopes; subnormal-free smoothers; and cached control values against values worked
 * out anew every sample. VoiceFixture owns the settings and a voice built on them, and its render
 * method calls process once per sample. Each test changes fields on the settings or the voice,
 * calls setNoteOn, and then renders. The timing and held-input checks build their reference from
 * plain Envelope objects or from a second render, so the voice is always compared with something
 * computed apart from it.
 */
#include "VoiceRig.h"
#include "core/VekMpeProcessor.h"
#include "engine/EngineSetting.h"
#include "engine/voice/SynthVoice.h"
#include "support/ToneAnalysis.h"
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <xmmintrin.h>

namespace
{
// A voice playing a plain saw, built on settings it keeps a reference to; settings is declared
// first, so it is destroyed after the voice that uses it.
struct VoiceFixture
{
    std::unique_ptr<ParamHelper> settings = vektest::makeVoiceSettings();
    std::unique_ptr<SynthVoice> voice;

    // The sample rate is set only after the voice is built; tests that need another rate pass it
    // here instead of calling setSampleRate again.
    explicit VoiceFixture (float fs = 44100.0f)
    {
        // A plain saw through the open filter.
        settings->DcoWaveSaw = 1;
        settings->SpecialSawVolume = 1.0f;
        voice = std::make_unique<SynthVoice> (*settings, 0, false);
        voice->setSampleRate (fs);
    }

    // Renders n samples; returns the left channel (and the right one when asked).
    std::vector<float> render (size_t n, std::vector<float>* right = nullptr)
    {
        std::vector<float> left (n);
        // The right channel is resized to n zeros so that its indices line up with the returned
        // left channel.
        if (right != nullptr)
            right->assign (n, 0.0f);
        for (size_t i = 0; i < n; ++i)
        {
            // Both outputs start from zero on every sample, so each stored value is that sample's
            // output alone, whether process writes or adds into them.
            float l = 0.0f, r = 0.0f;
            voice->process (&l, &r, false);
            left[i] = l;
            if (right != nullptr)
                (*right)[i] = r;
        }
        return left;
    }
};

// Pitch error in cents, 1200 times log2 of the ratio; for example 441 Hz measured against 440 Hz
// gives about 3.9 cents.
double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
} // namespace

TEST (SynthVoice, PitchFollowsNoteOctaveRangeFineTuneAndBend)
{
    struct Case
    {
        int note;
        float octave;
        float range;
        float fineTune;
        float benderRange;
        float pitchWheel;
    };
    // Fields in order: note, octave, range, fine tune, bender range, wheel. The last mixed case
    // sums to -12 + 40 + 0.2 + 12 + 7 * 0.3 = 42.3 semitones, about 94 Hz.
    const Case cases[] = {
        { 69, 0, 0, 0, 0, 0 },     { 60, 0, 0, 0, 0, 0 },      { 45, 1, 0, 0, 0, 0 },
        { 72, -2, 0, 0, 0, 0 },    { 57, 0, 12, 0, 0, 0 },     { 81, 0, -24, 0, 0, 0 },
        { 64, 0, 0, 0.5f, 0, 0 },  { 64, 0, 0, -0.37f, 0, 0 }, { 62, 0, 0, 0, 2, 1 },
        { 62, 0, 0, 0, 12, -0.5f }, { 40, -1, 12, 0.2f, 7, 0.3f }, { 96, 0, 0, 0, 0, 0 },
    };
    for (float fs : { 44100.0f, 48000.0f })
    {
        for (const auto& c : cases)
        {
            // A fresh fixture per case and rate, so no glide or envelope state carries over from
            // the case before.
            VoiceFixture rig (fs);
            rig.settings->Octave = c.octave;
            rig.settings->DcoRange = c.range;
            rig.settings->FineTune = c.fineTune;
            rig.settings->BenderRange = c.benderRange;
            rig.settings->PitchWheel = c.pitchWheel;
            rig.voice->setNoteOn (1, c.note, false, 1.0f, c.note);

            // 1.2 seconds are rendered so that even the lowest case spans over a hundred periods
            // for the zero-crossing count.
            const auto out = rig.render (static_cast<size_t> (fs * 1.2));
            const double measured = vektest::zeroCrossingFrequency (out, fs, static_cast<size_t> (fs * 0.2));
            // The voice's own key scale (within 45 ppm of 1) is part of its pitch.
            const double semitones = c.octave * 12.0 + c.note * static_cast<double> (rig.voice->keyScale) + c.fineTune
                                     + c.range + c.benderRange * c.pitchWheel;
            const double expected = 440.0 * std::exp2 ((semitones - 69.0) / 12.0);
            // Half a cent of tolerance, at both rates, against the summed semitones.
            EXPECT_NEAR (cents (measured, expected), 0.0, 0.5)
                << "fs " << fs << " note " << c.note << " octave " << c.octave << " range " << c.range << " fine "
                << c.fineTune << " bend " << c.benderRange << "*" << c.pitchWheel;
        }
    }
}

TEST (SynthVoice, SilentUntilANoteAndAgainAfterTheRelease)
{
    VoiceFixture rig;
    float l = 0.0f, r = 0.0f;
    // Before any note, process reports that it rendered nothing and leaves the output at zero.
    EXPECT_FALSE (rig.voice->process (&l, &r, false));
    EXPECT_EQ (l, 0.0f);
    EXPECT_TRUE (rig.voice->isSilent());

    rig.voice->setNoteOn (1, 60, false, 0.8f, 60);
    EXPECT_TRUE (rig.voice->gate);
    EXPECT_EQ (rig.voice->playedNote, 60);
    EXPECT_TRUE (rig.voice->tuning.active);
    const auto held = rig.render (4410);
    double energy = 0.0;
    for (float v : held)
        energy += v * v;
    // Summed squares over 0.1 s of a held saw must exceed 1, which a silent or nearly silent voice
    // cannot reach.
    EXPECT_GT (energy, 1.0);

    rig.voice->gate = false;
    int samples = 0;
    // Counts samples until process first returns false; the 44100 cap ends the loop even if the
    // release never finishes.
    while (rig.voice->process (&l, &r, false) && samples < 44100)
        ++samples;
    // The release at its fastest ends within a control step; two more idle steps follow.
    EXPECT_LT (samples, 4 * 182);
    EXPECT_TRUE (rig.voice->isSilent());
}

TEST (SynthVoice, VoiceInGateModeRendersButAddsNothingOnceTheGateEnvelopeIsIdle)
{
    VoiceFixture rig;
    // VCA mode 1 shapes the output by the gate envelope, while the amplifier envelope is given a
    // slow release so that it is still running.
    rig.settings->VcaEnvMode = 1;
    rig.settings->EnvReleaseRate = Envelope::calcCoef (0.9f); // the amplifier envelope lingers
    rig.voice->setNoteOn (1, 60, false, 1.0f, 60);
    rig.render (2000);
    rig.voice->gate = false;
    rig.render (2000); // the gate envelope releases at once
    float l = 0.0f, r = 0.0f;
    // The voice still renders, since its amplifier envelope is active, but every value it adds is
    // exactly zero.
    EXPECT_TRUE (rig.voice->process (&l, &r, false));
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST (SynthVoice, PortamentoGlidesLegatoAndJumpsWithoutTime)
{
    // Samples until the oscillator pitch reaches the second note, played while the first is held.
    auto glideSamples = [] (int mode, bool constantTime, int from, int to, float time) {
        VoiceFixture rig;
        rig.settings->PortamentoMode = mode;
        rig.settings->PortamentoTime = time;
        rig.settings->PortamentoTimeMode = constantTime;
        rig.voice->setNoteOn (1, from, false, 1.0f, from);
        rig.render (100);
        // The envelope state before the second note, to tell a retrigger from a legato note that
        // leaves it alone.
        const int stateBefore = rig.voice->ampEnv->state;
        rig.voice->setNoteOn (1, to, false, 1.0f, to);
        EXPECT_EQ (rig.voice->ampEnv->state, mode == 0 ? int (Envelope::attack) : stateBefore)
            << "a legato note retriggers only in mode 0";
        // The voice's pitch is the note scaled by its key scale, so the target is scaled the same
        // way.
        const float target = static_cast<float> (to) * rig.voice->keyScale;
        int samples = 0;
        float l = 0.0f, r = 0.0f;
        // The first call after the new note is not counted, so a pitch that jumps gives exactly 0.
        rig.voice->process (&l, &r, false);
        // Done once the cached oscillator pitch is within 0.001 semitones of the target; the cap
        // stops a glide that never arrives after 20 seconds of samples.
        while (std::abs (rig.voice->dco.cachedPitch - target) > 1e-3f && samples < 44100 * 20)
        {
            rig.voice->process (&l, &r, false);
            ++samples;
        }
        return samples;
    };

    EXPECT_EQ (glideSamples (1, false, 60, 72, 0.0f), 0) << "no time: the pitch jumps";
    EXPECT_EQ (glideSamples (0, false, 60, 72, 0.5f), 0) << "mode 0 jumps";
    const int twelve = glideSamples (1, false, 60, 72, 0.5f);
    const int one = glideSamples (1, false, 60, 61, 0.5f);
    // One semitone at 0.000567 per sample takes 1 / 0.000567, about 1764 samples; the 18-sample
    // margin is about 1 %.
    EXPECT_NEAR (one, 1764, 18) << "0.5 gives 0.000567 semitones per sample";
    // Twelve semitones at the same rate take twelve times as long.
    EXPECT_NEAR (static_cast<double> (twelve) / one, 12.0, 0.15) << "a constant rate in semitones";
    const int wide = glideSamples (2, true, 48, 72, 0.5f);
    const int narrow = glideSamples (2, true, 60, 62, 0.5f);
    // With constant time set, a 24-semitone and a 2-semitone glide take the same number of
    // samples.
    EXPECT_NEAR (static_cast<double> (wide) / narrow, 1.0, 0.05) << "constant time";
}

TEST (SynthVoice, ModeTwoGlidesEvenFromAReleasedVoice)
{
    VoiceFixture rig;
    rig.settings->PortamentoMode = 2;
    rig.settings->PortamentoTime = 0.5f;
    rig.voice->setNoteOn (1, 60, false, 1.0f, 60);
    // 40000 samples at the rate above cover the 18 semitones from 42 to 60 with room to spare.
    rig.render (40000); // reaches 60 from the glide record's start (42)
    rig.voice->gate = false;
    rig.render (2000);
    rig.voice->setNoteOn (1, 64, false, 1.0f, 64);
    // The new note on a released voice starts a fresh attack even in mode 2.
    EXPECT_EQ (rig.voice->ampEnv->state, int (Envelope::attack));
    rig.render (10);
    // Ten samples later the glide has only just left 60, so it starts from the released note's
    // pitch instead of jumping to 64.
    EXPECT_LT (rig.voice->glide.current, 60.1f);
    EXPECT_GT (rig.voice->glide.current, 60.0f);
}

TEST (SynthVoice, UnisonSpreadMovesTheOscillatorsApart)
{
    for (float spread : { 0.0f, 1.0f })
    {
        VoiceFixture rig;
        rig.settings->UnisonoVoices = 2;
        rig.settings->UnisonoSpread = spread;
        rig.settings->UnisonoDetune = 0.1f;
        rig.voice->setNoteOn (1, 57, false, 1.0f, 57);
        std::vector<float> right;
        const auto left = rig.render (22050, &right);
        double difference = 0.0, level = 0.0;
        // The first 2000 samples are skipped, leaving the start of the note out of both sums.
        for (size_t i = 2000; i < left.size(); ++i)
        {
            // Energy of the left-right difference, compared below with the left channel's own
            // energy.
            difference += (left[i] - right[i]) * (left[i] - right[i]);
            level += left[i] * left[i];
        }
        if (spread == 0.0f)
            EXPECT_LT (difference, level * 1e-6) << "both channels get the same mix";
        else
            EXPECT_GT (difference, level * 0.1) << "full spread alternates the oscillators between the channels";
    }
}

TEST (SynthVoice, StaysFiniteUnderWorstCaseDriveAtEveryRate)
{
    // From an extreme 100 Hz up to 192 kHz, each with two resonance boost settings.
    for (float fs : { 100.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        for (int boost : { 0, 2 })
        {
            VoiceFixture rig (fs);
            auto& s = *rig.settings;
            // Every section at full level, unison 6 at full detune, full resonance and cutoff with
            // envelope depth above 1 and full key follow, aftertouch at full, on the highest note.
            s.DcoWaveSaw = 5;
            s.SpecialSawVolume = 1.0f;
            s.DcoWavePulse = 3;
            s.SpecialPulseVolume = 1.0f;
            s.SpecialPulseTune = 7.0f;
            s.SpecialPulseSync = true;
            s.DcoPwmDepth = 1.0f;
            s.DcoWaveSub = 3;
            s.DcoSubLevel = 0.3333333f;
            s.Noise = 0.3333333f;
            s.UnisonoVoices = 6;
            s.UnisonoDetune = 1.0f;
            s.UnisonoSpread = 0.5f;
            s.ResonanceBoost = boost;
            s.VcfResonance = 1.0f;
            s.VcfCutoff = 1.0f;
            s.VcfEnvMod = 1.04f;
            s.VcfKeyFollow = 1.0f;
            s.VcaEnvMode = 2;
            s.VcaAt = 1.0f;
            rig.voice->aftertouch = 1.0f;
            rig.voice->setNoteOn (1, 127, false, 1.0f, 127);
            std::vector<float> right;
            // At least 4000 samples, so the lowest rate still runs for 40 seconds.
            const auto left = rig.render (static_cast<size_t> (std::max (fs, 4000.0f)), &right);
            float peak = 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
            {
                // ASSERT stops at the first non-finite value and reports its rate, boost and
                // index.
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << fs << " boost " << boost << " at " << i;
                peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
            }
            EXPECT_LT (peak, 20.0f) << fs << " boost " << boost;
        }
    }
}

TEST (SynthVoice, BrokenSettingsDoNotPoisonTheVoice)
{
    VoiceFixture rig;
    rig.voice->setNoteOn (1, 60, false, 1.0f, 60);
    // A NaN fine tune for 100 samples, then a sane one with an infinite cutoff; every value after
    // the NaN must be finite, so neither input may linger in the voice's state.
    rig.settings->FineTune = std::numeric_limits<float>::quiet_NaN();
    rig.render (100);
    rig.settings->FineTune = 0.0f;
    rig.settings->VcfCutoff = std::numeric_limits<float>::infinity();
    const auto out = rig.render (4410);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
}

namespace
{
// A note event inside a render, at the sample it comes before.
struct NoteEvent
{
    // Applied before the voice renders the sample given with the event.
    enum Kind
    {
        noteOff,
        noteOn, // a new note on the same voice (legato while held, a fresh start once silent)
        sustainOn,
        sustainOff
    };
    int sample;
    Kind kind;
};

struct TimingCase
{
    const char* name;
    // The VCA envelope mode set on the settings; 1 and 3 are the modes checked against the gate
    // envelope.
    int vcaMode;
    // Times given to Envelope::calcCoef; the filter envelope gets half the attack and release.
    float attack, decay, release;
    std::vector<NoteEvent> events;
    // Length of the render in samples.
    int samples;
};

// The voice's three envelopes against envelopes ticked every sample with the same rates and
// the same gate: their contours and, where the output uses them, their smoothed values must
// agree at every sample.
void expectEnvelopesTakeEventsAtTheirSample (const TimingCase& c)
{
    VoiceFixture rig (48000.0f);
    auto& s = *rig.settings;
    s.EnvAttackRate = Envelope::calcCoef (c.attack);
    s.EnvFilterAttackRate = Envelope::calcCoef (c.attack * 0.5f);
    s.EnvBreakRate = Envelope::calcCoef (c.decay);
    s.EnvDecayRate = Envelope::calcCoef (c.decay);
    s.EnvReleaseRate = Envelope::calcCoef (c.release);
    s.EnvFilterReleaseRate = Envelope::calcCoef (c.release * 0.5f);
    s.EnvBreakLevel = 0.8;
    s.EnvSustainLevel = 0.5;
    s.VcaEnvMode = c.vcaMode;
    auto& voice = *rig.voice;
    voice.setNoteOn (1, 60, false, 1.0f, 60);
    // The voice's settings after its first note, read by the reference ticks below so that both
    // sides use the same rates and levels.
    const auto& settings = voice.currentSettings();
    // The voice's own time factor, passed to the reference ticks for the amplifier and filter
    // envelopes.
    const double timeFactor = voice.envTimeFactor;

    Envelope amp, filter, gateEnv;
    for (auto* env : { &amp, &filter, &gateEnv })
    {
        env->setSampleRate (48000.0);
        // Reference envelopes triggered together with the voice's first note-on.
        env->trigger();
    }
    // Only in these VCA modes does the output use the gate envelope's smoothed value, so only then
    // is that value compared.
    const bool usesGate = c.vcaMode == 1 || c.vcaMode == 3;
    for (int n = 0; n < c.samples; ++n)
    {
        for (const auto& e : c.events)
        {
            if (e.sample != n)
                continue;
            switch (e.kind)
            {
                case NoteEvent::noteOff: voice.gate = false; break;
                case NoteEvent::sustainOn: voice.sustain = true; break;
                case NoteEvent::sustainOff: voice.sustain = false; break;
                // The references copy the voice: a silent voice starts fresh, so they are
                // triggered, and in every case retriggered, before the voice takes the same note.
                case NoteEvent::noteOn:
                    for (auto* env : { &amp, &filter, &gateEnv })
                    {
                        if (voice.isSilent())
                            env->trigger();
                        env->retrigger();
                    }
                    voice.setNoteOn (1, 60, false, 1.0f, 60);
                    break;
            }
        }
        // A held sustain keeps the gate open after a note-off, for the references as for the
        // voice.
        const bool gate = voice.gate || voice.sustain;
        const auto a = amp.tick (settings.ampAttackRate, settings.attackLevel, settings.breakRate, settings.breakLevel,
                                 settings.decayRate, settings.sustainLevel, settings.ampReleaseRate, gate, timeFactor);
        const auto f = filter.tick (settings.filterAttackRate, settings.attackLevel, settings.breakRate, settings.breakLevel,
                                    settings.decayRate, settings.sustainLevel, settings.filterReleaseRate, gate, timeFactor);
        // The gate envelope runs with fixed rates 4 and levels 1 and no time factor, whatever the
        // settings say.
        const auto g = gateEnv.tick (4.0, 1.0, 1.0, 1.0, 1.0, 1.0, 4.0, gate, 1.0);
        float l = 0.0f, r = 0.0f;
        const bool rendered = voice.process (&l, &r, false);
        // When the voice renders nothing, the reference amplifier envelope must already be silent;
        // nothing else is compared for that sample.
        if (! rendered)
        {
            ASSERT_TRUE (amp.isSilent()) << c.name << " at sample " << n;
            continue;
        }
        ASSERT_EQ (voice.ampEnv->state, amp.state) << c.name << " at sample " << n;
        ASSERT_EQ (voice.ampEnv->level, amp.level) << c.name << " at sample " << n;
        // The voice lets a smoother go to 0 once it is below 1e-20 (never heard, and it would
        // turn subnormal); apart from that the values are the same.
        const auto same = [] (float fromVoice, float expected) {
            return fromVoice == expected || (fromVoice == 0.0f && std::abs (expected) < 1.0e-20f);
        };
        ASSERT_PRED2 (same, voice.ampEnv->smoother.output, a.smoothed) << c.name << " at sample " << n;
        ASSERT_EQ (voice.filterEnv->level, filter.level) << c.name << " at sample " << n;
        ASSERT_PRED2 (same, voice.filterEnv->smoother.output, f.smoothed) << c.name << " at sample " << n;
        ASSERT_EQ (voice.gateEnv->level, gateEnv.level) << c.name << " at sample " << n;
        if (usesGate)
            ASSERT_PRED2 (same, voice.gateEnv->smoother.output, g.smoothed) << c.name << " at sample " << n;
        // In gate modes the voice's silence follows the gate envelope, otherwise the amplifier
        // envelope.
        ASSERT_EQ (voice.isSilent(), (usesGate ? gateEnv : amp).isSilent()) << c.name << " at sample " << n;
    }
}
} // namespace

TEST (SynthVoice, EnvelopesTakeNoteEventsAtTheirSample)
{
    using E = NoteEvent;
    // At 48 kHz the envelopes step every 197.53 samples from the note-on: 0, 198, 395, 593, ...
    const TimingCase cases[] = {
        { "attack 0, note-off mid step", 0, 0.0f, 0.0f, 0.0f, { { 1000, E::noteOff } }, 2000 },
        { "note-off during the attack", 0, 0.3f, 0.2f, 0.2f, { { 301, E::noteOff } }, 5000 },
        { "note-off on a step's sample", 0, 0.3f, 0.2f, 0.2f, { { 395, E::noteOff } }, 3000 },
        { "note-off one before a step", 2, 0.3f, 0.2f, 0.2f, { { 394, E::noteOff } }, 3000 },
        { "note-off one after a step", 0, 0.3f, 0.2f, 0.2f, { { 396, E::noteOff } }, 3000 },
        { "legato note mid decay", 0, 0.0f, 0.3f, 0.2f, { { 1111, E::noteOn } }, 3000 },
        { "new note during the release", 0, 0.1f, 0.1f, 0.3f, { { 700, E::noteOff }, { 1501, E::noteOn } }, 4000 },
        { "new note after silence", 0, 0.0f, 0.0f, 0.0f, { { 300, E::noteOff }, { 1900, E::noteOn } }, 3000 },
        { "sustain holds past the note-off", 0, 0.1f, 0.1f, 0.1f,
          { { 250, E::sustainOn }, { 260, E::noteOff }, { 1333, E::sustainOff } }, 4000 },
        { "gate mode, release mid step", 1, 0.2f, 0.2f, 0.3f, { { 777, E::noteOff } }, 3000 },
        { "gate mode with velocity, new note mid step", 3, 0.2f, 0.2f, 0.3f, { { 500, E::noteOff }, { 1000, E::noteOn } }, 3000 },
    };
    for (const auto& c : cases)
        expectEnvelopesTakeEventsAtTheirSample (c);
}

TEST (SynthVoice, EnvelopeSmoothersNeverTurnSubnormal)
{
    // The filter envelope dies away long before the amplifier's: its smoother then decays
    // towards 0 for seconds while the voice still sounds. Checked with flush-to-zero off, as a
    // host may leave it.
    const unsigned int csr = _mm_getcsr();
    // Clears the flush-to-zero (0x8000) and denormals-are-zero (0x40) bits of MXCSR, so subnormal
    // values are kept and can be counted.
    _mm_setcsr (csr & ~0x8040u);
    VoiceFixture rig (48000.0f);
    // The fastest filter release, so the filter envelope goes idle long before the slow amplifier
    // release ends.
    rig.settings->EnvFilterReleaseRate = Envelope::calcCoef (0.0f);
    rig.settings->EnvReleaseRate = Envelope::calcCoef (0.6f);
    rig.voice->setNoteOn (1, 60, false, 1.0f, 60);
    rig.render (2000);
    rig.voice->gate = false;
    int subnormal = 0;
    for (int n = 0; n < 48000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        ASSERT_TRUE (rig.voice->process (&l, &r, false)) << "the amplifier envelope still sounds at " << n;
        // All three smoothers are checked on every sample, for 48000 samples after the note-off.
        for (const auto* env : { rig.voice->ampEnv.get(), rig.voice->filterEnv.get(), rig.voice->gateEnv.get() })
            subnormal += std::fpclassify (env->smoother.output) == FP_SUBNORMAL ? 1 : 0;
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
    }
    _mm_setcsr (csr);
    EXPECT_EQ (rig.voice->filterEnv->state, Envelope::idle);
    EXPECT_EQ (subnormal, 0);
}

namespace
{
// One of the inputs of the voice's pitch, cutoff and amplifier that is not a setting, changed
// while the voice holds a note and its control values have come to rest.
struct HeldInputCase
{
    // Shown when a case fails, through SCOPED_TRACE.
    const char* name;
    // Sets the modulation depths the input needs to be heard, before the note starts.
    std::function<void (ParamHelper&)> setup;
    // Changes the input on the voice or on its MPE records at sample 3000.
    std::function<void (SynthVoice&, VekMpeProcessor&)> change;
};

// The held note rendered with the change (when asked) at frame 3000. With fresh set, every
// sample counts up the settings generation first, so that the voice works all its values out
// anew.
std::vector<float> renderHeldInput (const HeldInputCase& c, bool change, bool fresh)
{
    // Same seed for every render, so two renders differ only by the change and by the generation
    // count.
    std::srand (4711); // the voice's random start values
    VoiceFixture rig (48000.0f);
    VekMpeProcessor mpe;
    mpe.crossfade1 = 0.5f; // pressure and timbre both reach the cutoff
    // The settings hold a pointer to this local processor; it is cleared at the end, before the
    // processor goes out of scope.
    rig.settings->mpeProcessor = &mpe;
    rig.settings->VcfCutoff = 0.5f;
    rig.settings->VcfResonance = 0.6f;
    c.setup (*rig.settings);
    rig.voice->setNoteOn (1, 57, false, 0.8f, 57);
    std::vector<float> out;
    for (int n = 0; n < 6000; ++n)
    {
        if (n == 3000 && change)
            c.change (*rig.voice, mpe);
        // Raising the global generation each sample makes the voice treat every sample as a
        // settings change and work out all its values again.
        if (fresh)
            engineSettingsGeneration.fetch_add (1, std::memory_order_release);
        float l = 0.0f, r = 0.0f;
        rig.voice->process (&l, &r, false);
        out.push_back (l);
    }
    rig.settings->mpeProcessor = nullptr;
    return out;
}
} // namespace

TEST (SynthVoice, ValuesKeptWhileTheirInputsHoldFollowEachInputAtItsSample)
{
    const auto noSetup = [] (ParamHelper&) {};
    const auto pressureDepths = [] (ParamHelper& s) {
        s.VcfAt = 0.6f;
        s.DcoAtMod = 0.5f;
        s.VcaAt = 0.5f;
    };
    const HeldInputCase cases[] = {
        { "aftertouch", pressureDepths, [] (SynthVoice& v, VekMpeProcessor&) { v.aftertouch = 0.7f; } },
        { "MPE pressure", pressureDepths, [] (SynthVoice&, VekMpeProcessor& m) { m.noteRecords[57].pressureTarget = 0.9f; } },
        { "MPE timbre", pressureDepths, [] (SynthVoice&, VekMpeProcessor& m) { m.noteRecords[57].timbreTarget = 0.5f; } },
        { "MPE note bend", noSetup, [] (SynthVoice&, VekMpeProcessor& m) { m.noteRecords[57].noteBendTarget = 2.0f; } },
        { "MPE master bend", [] (ParamHelper& s) { s.ModWheelVcfRange = 0.5f; },
          [] (SynthVoice&, VekMpeProcessor& m) { m.noteRecords[57].masterBend = 0.5f; } },
        { "MPE crossfades",
          [=] (ParamHelper& s) {
              pressureDepths (s);
              s.MpeEnabled = true;
          },
          [] (SynthVoice&, VekMpeProcessor& m) {
              // Both the ramp's value and its target are set, so the timbre moves at once instead
              // of ramping.
              m.noteRecords[57].timbreRamp.value = m.noteRecords[57].timbreTarget = 0.8f;
              m.crossfade1 = 0.3f;
              m.crossfade2 = 0.7f;
          } },
        { "cutoff smoother set after a new note", noSetup,
          [] (SynthVoice& v, VekMpeProcessor&) {
              v.setNoteOn (1, 57, false, 0.8f, 57);
              // The cutoff smoother is forced after the retrigger, so its output differs from what
              // a fresh computation would give.
              v.cutoffSmoother.output = 0.2f;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto kept = renderHeldInput (c, true, false);
        const auto fresh = renderHeldInput (c, true, true);
        // The change must be audible, or the comparison below would prove nothing.
        EXPECT_NE (kept, renderHeldInput (c, false, false)) << "the change must be heard";
        int firstDifference = -1;
        // Index of the first sample where kept values and values worked out anew differ; -1 means
        // they agree to the bit everywhere.
        for (size_t i = 0; i < kept.size() && firstDifference < 0; ++i)
            if (kept[i] != fresh[i])
                firstDifference = static_cast<int> (i);
        EXPECT_EQ (firstDifference, -1);
    }
}
