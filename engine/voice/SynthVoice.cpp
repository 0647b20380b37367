#include "engine/voice/SynthVoice.h"
#include "engine/ParamHelper.h"
#include "engine/common/FastMath.h"
#include "engine/filters/FilterLanes.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "core/VekMpeProcessor.h"
#include "engine/modulators/LfoHandler.h"
#include "mts/MtsEspClient.h"

namespace
{
constexpr float twoToMinus31 = 4.656612873077393e-10f;

// Keeps a pitch sum finite and inside the range the oscillator's power of two handles; a NaN
// (a broken setting) plays as the lowest pitch instead of poisoning the caches and smoothers.
inline float saneSemitones (float x) noexcept
{
    if (! (x >= -256.0f))
        return -256.0f;
    return x > 256.0f ? 256.0f : x;
}

inline float resonanceCurve (float x) noexcept
{
    const float y = 1.0f - x;
    return 0.32f * x + 0.68f - 0.68f * y * y;
}

// Resonance boost: the filter's resonance, the pre-gain into the filter and the level that
// undoes it, for resonance setting R at the given cutoff.
inline void resonanceTerms (int boost, float R, float cutoff, float& q, float& preGain, float& level) noexcept
{
    q = 0.0f;
    preGain = 1.0f;
    level = 1.0f;
    switch (boost)
    {
        case 0:
        {
            const float scaledR = R * (cutoff > 0.25f ? 1.025f - 0.1f * cutoff : 1.0f);
            q = resonanceCurve (scaledR) * 0.2725968f;
            preGain = 0.5f;
            level = (1.0f - std::min (R, 0.85f)) * 0.5f;
            break;
        }
        case 1:
            q = resonanceCurve (R) * 0.32452002f;
            level = 1.0f - std::min (R, 0.8f);
            break;
        case 2:
            q = resonanceCurve (R) * 0.36863998f;
            preGain = 4.0f;
            level = (1.0f - std::min (R, 0.8f)) * 4.0f;
            break;
        default:
            break;
    }
}
} // namespace

SynthVoice::SynthVoice (ParamHelper& settingsBlock, int index, bool)
    : settings (settingsBlock),
      tuning (settingsBlock.voiceTunings->forVoice (index)),
      ampEnv (std::make_unique<Envelope>()),
      filterEnv (std::make_unique<Envelope>()),
      gateEnv (std::make_unique<Envelope>()),
      dco (settingsBlock, false),
      unisonDcos { Dco (settingsBlock, true), Dco (settingsBlock, true), Dco (settingsBlock, true), Dco (settingsBlock, true),
                   Dco (settingsBlock, true), Dco (settingsBlock, true), Dco (settingsBlock, true) }
{
    seed = vek::seedFromRand();
    oscillators[0] = &dco;
    for (int j = 0; j < unisonCount; ++j)
    {
        unisonDcos[j].useMixer (unisonMixers[j % 2]);
        oscillators[1 + j] = &unisonDcos[j];
    }
    // Every unison oscillator starts at its own random phase, the other sections aligned to it.
    for (auto& unison : unisonDcos)
    {
        vek::randomStep (seed);
        unison.subTwoOctaves.phase = static_cast<float> (seed & 0x7fffffff) * twoToMinus31;
        unison.alignPhases();
    }
    setSampleRate (44100.0f);
    keyScale = 0.999955f + static_cast<float> (std::rand()) * 4.1909516e-14f;
    notePitch = 0.0f;
    firstSample = false;
}

SynthVoice::~SynthVoice() = default;

void SynthVoice::setSampleRate (float fs)
{
    settleEnvelopes();
    control.steady = false;
    sampleRate = fs;
    dco.setSampleRate (fs);
    for (auto& unison : unisonDcos)
        unison.setSampleRate (fs);
    for (auto* smoother : { &cutoffSmoother, &vcaSmoother, &bendSmoother, &noteBendSmoother })
        smoother->setSampleRate (fs);
    filter.setSampleRate (fs);
    glide.sampleRateRatio = fs / 44100.0f;
    glide.time = -1.0f;
    for (auto* env : { ampEnv.get(), filterEnv.get(), gateEnv.get() })
        env->setSampleRate (fs);
    dcBlocker.setSampleRate (fs);
}

// The small helpers below are inline: under -fPIC plain member definitions are not inlined into
// the per-sample code, and every call there costs its own prologue.
inline const Envelope& SynthVoice::levelEnvelope() const noexcept
{
    const int mode = settings.VcaEnvMode;
    return (mode == 1 || mode == 3) ? *gateEnv : *ampEnv;
}

bool SynthVoice::isSilent() const noexcept { return levelEnvelope().isSilent(); }

void SynthVoice::settleEnvelopes() noexcept
{
    if (envelopeCoasted > 0)
        for (auto* env : { ampEnv.get(), filterEnv.get(), gateEnv.get() })
            env->skipTicks (envelopeCoasted);
    envelopeCoasted = 0;
    envelopeRun = 0;
}

void SynthVoice::stepEnvelopes (const SettingsCopy& s, bool gateOn, bool usesGate, float& F, float& A, float& G) noexcept
{
    settleEnvelopes();
    const double timeFactor = envTimeFactor;
    F = filterEnv->tick (s.filterAttackRate, s.attackLevel, s.breakRate, s.breakLevel, s.decayRate, s.sustainLevel,
                         s.filterReleaseRate, gateOn, timeFactor)
            .smoothed;
    A = ampEnv->tick (s.ampAttackRate, s.attackLevel, s.breakRate, s.breakLevel, s.decayRate, s.sustainLevel,
                      s.ampReleaseRate, gateOn, timeFactor)
            .smoothed;
    G = gateEnv->tick (gateAttackRate, 1.0, 1.0, 1.0, 1.0, 1.0, gateReleaseRate, gateOn, 1.0).smoothed;
    // A smoother decaying towards an idle contour would reach subnormal values within a few
    // thousand samples; long before, it is let go to 0 (checked at every control step, at
    // least once in 200 samples).
    for (auto* env : { ampEnv.get(), filterEnv.get(), gateEnv.get() })
        if (std::abs (env->smoother.output) < 1.0e-20f)
            env->smoother.output = 0.0f;
    if (! usesGate)
    {
        // Unheard: kept at its contour, so that it is ready should the amplifier take it.
        gateEnv->smoother.output = G = static_cast<float> (gateEnv->level);
    }

    // How long the envelopes can coast. The level envelope (the amplifier envelope, and the gate
    // envelope when used) ticks every sample while idle: its idle count tells when the voice
    // falls silent.
    int run = std::min (filterEnv->ticksBeforeStep (gateOn), ampEnv->ticksBeforeStep (gateOn));
    run = std::min (run, gateEnv->ticksBeforeStep (gateOn));
    if (ampEnv->state == Envelope::idle || (usesGate && gateEnv->state == Envelope::idle))
        run = 0;
    envelopeRun = run;
    envelopesResting = false;
    envelopeRunGate = gateOn;
    envelopeRunUsesGate = usesGate;
}

void SynthVoice::retriggerEnvelopes() noexcept
{
    ampEnv->retrigger();
    filterEnv->retrigger();
    gateEnv->retrigger();
}

//==============================================================================
void SynthVoice::copySettings (uint32_t generation) noexcept
{
    auto& c = copied;
    const auto& s = settings;
    c.generation = generation;
    c.valid = true;
    c.vcaMode = s.VcaEnvMode;
    const double attackFactor = tuning.attackFactor;
    const double decayFactor = tuning.decayFactor;
    const double releaseFactor = tuning.releaseFactor;
    c.attackLevel = s.EnvAttackLevel;
    c.breakRate = s.EnvBreakRate;
    c.breakLevel = s.EnvBreakLevel;
    c.decayRate = s.EnvDecayRate * decayFactor;
    c.sustainLevel = s.EnvSustainLevel;
    c.filterAttackRate = s.EnvFilterAttackRate * attackFactor;
    c.ampAttackRate = s.EnvAttackRate * attackFactor;
    c.filterReleaseRate = s.EnvFilterReleaseRate * releaseFactor;
    c.ampReleaseRate = s.EnvReleaseRate * releaseFactor;
    c.portamentoTime = s.PortamentoTime;
    c.portamentoMode = s.PortamentoMode;
    c.octave = s.Octave;
    c.fineTune = s.FineTune;
    c.benderRange = s.BenderRange;
    c.pitchWheel = s.PitchWheel;
    c.wheel = s.ModulationWheel;
    c.detuneOffset = tuning.detuneOffset;
    c.dcoRange = s.DcoRange;
    c.dcoLfoMod = s.DcoLfoMod;
    c.modWheelDcoLfo = s.ModWheelDcoLfo;
    c.dcoAtMod = s.DcoAtMod;
    c.dcoEnvMod = s.DcoEnvMod;
    c.dcoEnvMode = s.DcoEnvMode;
    c.unison = std::min (s.UnisonoVoices.get(), unisonCount);
    c.unisonSpread = s.UnisonoSpread;
    c.unisonDetune = s.UnisonoDetune;
    c.vcfCutoff = s.VcfCutoff;
    c.modWheelVcfRange = s.ModWheelVcfRange;
    c.vcfAt = s.VcfAt;
    c.vcfEnvMod = s.VcfEnvMod;
    c.vcfEnvMode = s.VcfEnvMode;
    c.cutoffOffset = tuning.cutoffOffset;
    c.modWheelVcfLfo = s.ModWheelVcfLfo;
    c.vcfLfoMod = s.VcfLfoMod;
    c.vcfKeyFollow = s.VcfKeyFollow;
    c.resonanceBoost = s.ResonanceBoost;
    c.resonance = s.VcfResonance;
    resonanceTerms (c.resonanceBoost, c.resonance, 0.0f, c.q, c.preGain, c.level);
    c.vcaLevel = s.VcaLevel;
    c.vcaAt = s.VcaAt;
    c.mpe = s.MpeEnabled;
    // The amplifier smoother is slower with MPE pressure; its output restarts from 0 when the
    // time changes.
    if (const float vcaTime = c.mpe ? 800.0f : 4.0f; vcaSmoother.timeSamples != vcaTime)
        vcaSmoother.setTimeSamples (vcaTime);
    c.panLeft = tuning.panLeft;
    c.panRight = tuning.panRight;
    c.dcoFrame = Dco::Frame (s);
    frameSerial = frameSerial == UINT32_MAX ? 1 : frameSerial + 1;
    c.dcoFrame.serial = frameSerial;
    // Sums of settings only, in the order the per-sample expressions add them.
    c.octaveSemitones = c.octave * 12.0f;
    c.wheelBend = c.benderRange * c.pitchWheel;
    c.dcoLfoDepth = c.dcoLfoMod + c.wheel * c.modWheelDcoLfo * 4.0f;
    c.cutoffBase = c.vcfCutoff * 1.08f - 0.0756f;
    c.vcfLfoDepth = c.modWheelVcfLfo * c.wheel + c.vcfLfoMod;
    // A finite LFO value or envelope output times a depth of 0 adds a (signed) 0 whatever it
    // is; a pressure that is not finite makes the pitch NaN whatever the LFO.
    c.lfoUnheard = c.dcoLfoDepth == 0.0f && c.dcoAtMod == 0.0f && c.vcfLfoDepth == 0.0f;
    const bool pitchWithoutEnvelope = c.dcoEnvMod == 0.0f || c.dcoEnvMode < 0 || c.dcoEnvMode > 3;
    const bool cutoffWithoutEnvelope = c.vcfEnvMod == 0.0f || c.vcfEnvMode < 0 || c.vcfEnvMode > 2;
    c.envelopesUnheard = pitchWithoutEnvelope && cutoffWithoutEnvelope;
    highCutoff.cutoff = std::numeric_limits<float>::quiet_NaN();
    control.steady = false;
}

inline const SynthVoice::SettingsCopy& SynthVoice::currentSettings() noexcept
{
    const uint32_t generation = engineSettingsGeneration.load (std::memory_order_acquire);
    if (! copied.valid || generation != copied.generation)
        copySettings (generation);
    // Not a setting: the pulse-width LFO moves every sample.
    copied.dcoFrame.mainPwmValue = settings.pwmLfo.output;
    return copied;
}

inline float SynthVoice::tuningTableEntry (int note) const noexcept
{
    return settings.microtuning.tuningTable[note];
}

inline bool SynthVoice::mtsEnabled() const noexcept
{
    return settings.microtuning.MtsEnabled;
}

inline float SynthVoice::mtsRetuning ([[maybe_unused]] int note) const noexcept
{
    const auto& holder = settings.microtuning.mtsClient;
    if (holder && holder->client)
        return static_cast<float> (holder->client->retuningInSemitones (((note % 128) + 128) % 128));
    return 0.0f;
}

inline float SynthVoice::lfoValue() const noexcept
{
    // A settings block without the global LFO (a voice used on its own) plays it at rest.
    if (const auto* lfo = settings.lfoHandler.get())
        return lfo->output * lfo->delayGain;
    return 0.0f;
}

inline SynthVoice::Expression SynthVoice::expression (bool advance, bool& hasRecord) noexcept
{
    Expression e;
    auto* mpe = settings.mpeProcessor.load (std::memory_order_relaxed);
    hasRecord = mpe != nullptr;
    if (mpe == nullptr)
        return e;
    auto& record = mpe->noteRecords[std::clamp (key, 0, 127)];
    if (advance)
    {
        auto ramp = [] (auto& r, float target) {
            if (r.value < target)
                r.value = std::min (r.value + r.riseStep, target);
            else
                r.value = target + (r.value - target) * r.fallCoef;
        };
        ramp (record.pressureRamp, record.pressureTarget);
        ramp (record.timbreRamp, record.timbreTarget);
        record.bendSmoother.output = (record.bendSmoother.output * record.bendSmoother.feedback + record.noteBendTarget)
                                     * record.bendSmoother.gain;
    }
    e.pressure = record.pressureRamp.value;
    e.timbre = record.timbreRamp.value;
    e.bend = record.bendSmoother.output;
    e.masterBend = record.masterBend;
    e.crossfade1 = mpe->crossfade1;
    e.crossfade2 = mpe->crossfade2;
    return e;
}

float SynthVoice::baseCutoff (const Expression& e) const noexcept
{
    const float pressure = e.pressure + (e.timbre - e.pressure) * e.crossfade1 + aftertouch;
    return settings.VcfCutoff * 1.08f - 0.0756f + (settings.ModulationWheel + e.masterBend) * settings.ModWheelVcfRange
           + pressure * settings.VcfAt;
}

inline bool SynthVoice::slowControlHolds (const Expression& e, bool hasRecord) const noexcept
{
    const ControlValues& c = control;
    if (! c.steady || aftertouch != c.aftertouch)
        return false;
    // Without an MPE record the expression is all 0, as it was then.
    if (hasRecord || c.hadRecord)
    {
        const Expression& x = c.expression;
        if (! (e.pressure == x.pressure && e.timbre == x.timbre && e.bend == x.bend && e.masterBend == x.masterBend
               && e.crossfade1 == x.crossfade1 && e.crossfade2 == x.crossfade2))
            return false;
    }
    // The MTS-ESP retuning may move at any sample.
    return ! mtsEnabled();
}

inline bool SynthVoice::controlValuesHold (const SettingsCopy& s, float F, float A, float L) const noexcept
{
    const ControlValues& c = control;
    // Inputs that do not reach the values may move while they stay finite.
    constexpr float largest = std::numeric_limits<float>::max();
    if (! (s.lfoUnheard ? std::abs (L) <= largest : L == c.L))
        return false;
    return s.envelopesUnheard ? std::abs (F) <= largest && std::abs (A) <= largest : F == c.F && A == c.A;
}

// Out of line: most samples take the slow part as it is.
__attribute__ ((noinline)) void SynthVoice::computeSlowControl (const SettingsCopy& s, const Expression& e,
                                                                bool hasRecord) noexcept
{
    ControlValues& c = control;
    // Whether the smoothers and the glide stand still: a smoother whose step left its output
    // where it was takes the same step again while its input holds.
    bool still = true;

    // 5-7. Retuning, per-note bend and portamento.
    const bool mts = mtsEnabled();
    const float retuning = mts ? mtsRetuning (playedNote) : 0.0f;
    const float lastB = noteBendSmoother.output;
    const float B = noteBendSmoother.step (retuning + e.bend);
    still &= B == lastB;
    const float target = B + notePitch;
    float pitch = target;
    if (s.portamentoTime > 0.0001f)
    {
        if (s.portamentoMode > 0)
        {
            if (glide.current < target)
                glide.current = std::min (glide.current + glide.step, target);
            else if (glide.current > target)
                glide.current = std::max (glide.current - glide.step, target);
        }
        else
        {
            glide.current = target;
        }
        pitch = glide.current;
        // At its target the glide stays there.
        still &= s.portamentoMode <= 0 || glide.current == target;
    }

    // 8-10. Oscillator pitch before the LFO and the envelope.
    const float P = s.octaveSemitones + pitch * keyScale + s.fineTune;
    const float lastW = bendSmoother.output;
    const float W = bendSmoother.step (s.wheelBend);
    still &= W == lastW;
    const float pressureDco = e.pressure + aftertouch + (e.timbre - e.pressure) * e.crossfade2;
    c.pitchBase = W + P + s.detuneOffset + s.dcoRange;
    c.pitchLfoDepth = s.dcoLfoDepth + pressureDco * s.dcoAtMod * 2.4f;

    // 13. Cutoff before the LFO, and the key follow.
    const float pressureVcf = e.pressure + (e.timbre - e.pressure) * e.crossfade1 + aftertouch;
    const float lastC1 = cutoffSmoother.output;
    const float C1 = cutoffSmoother.step (s.cutoffBase + (s.wheel + e.masterBend) * s.modWheelVcfRange
                                          + pressureVcf * s.vcfAt);
    still &= C1 == lastC1;
    c.cutoffHead = s.cutoffOffset + C1;
    c.keyFollow = s.vcfKeyFollow * (P - 60.0f) * keyFollowScale;

    c.steady = still & ! mts;
    c.hadRecord = hasRecord;
    c.expression = e;
    c.aftertouch = aftertouch;
}

inline void SynthVoice::computeControlValues (const SettingsCopy& s, float F, float A, float L) noexcept
{
    ControlValues& c = control;
    c.F = F;
    c.A = A;
    c.L = L;

    // 8-10. Oscillator pitch.
    float X = c.pitchBase + L * c.pitchLfoDepth;
    const float envelopePitch = s.dcoEnvMod * A;
    switch (s.dcoEnvMode)
    {
        case 0: X += envelopePitch; break;
        case 1: X -= envelopePitch; break;
        case 2: X += envelopePitch * velocity; break;
        case 3: X -= envelopePitch * velocity; break;
        default: break;
    }
    c.X = saneSemitones (X);

    // 13. Cutoff.
    const float M = s.vcfEnvMod;
    float envelopeCutoff = 0.0f;
    switch (s.vcfEnvMode)
    {
        case 0: envelopeCutoff = M * F; break;
        case 1: envelopeCutoff = -F * M; break;
        case 2: envelopeCutoff = M * F * velocity; break;
        case 3: envelopeCutoff = M * 0.5f * velocity; break;
        default: break;
    }
    const float cutoff = c.cutoffHead + s.vcfLfoDepth * L + c.keyFollow + envelopeCutoff;

    // 14. Resonance boost: resonance, pre-gain into the filter and the level that undoes it,
    // taken with the settings; only boost 0 above cutoff 0.25 computes its resonance here.
    float q = s.q;
    if (s.resonanceBoost == 0 && cutoff > 0.25f)
    {
        // The cutoff mostly holds from one sample to the next: the resonance of the last one is
        // kept (the settings copy forgets it).
        if (cutoff != highCutoff.cutoff)
        {
            float unusedPreGain, unusedLevel;
            resonanceTerms (0, s.resonance, cutoff, highCutoff.q, unusedPreGain, unusedLevel);
            highCutoff.cutoff = cutoff;
        }
        q = highCutoff.q;
    }
    c.cutoff = cutoff;
    c.resonance = q + 0.8f;
}

//==============================================================================
void SynthVoice::setNoteOn (int noteChannel, int note, bool, float noteVelocity, int noteKey)
{
    // The envelopes' countdowns are brought up to date before they are started again; pitch,
    // glide, velocity and smoothers change, so the next sample works out its control values.
    settleEnvelopes();
    control.steady = false;

    // 1. The MPE record follows the key.
    channel = noteChannel;
    key = noteKey;
    bool hasRecord = false;
    const Expression e = expression (false, hasRecord);

    // 2. Key follow of the envelope speeds: about 2^(keyFollow * (note - 60) / 12).
    envTimeFactor = vek::fastPow2 ((static_cast<float> (note) * 0.083333336f - 5.0f) * settings.EnvKeyFollow - 0.75f)
                    * 1.681855f;

    // 3. A fresh start.
    const bool wasSilent = isSilent();
    if (wasSilent)
    {
        cutoffSmoother.output = baseCutoff (e);
        dco.alignPhases();
        for (auto& unison : unisonDcos)
            unison.alignPhases();
        velocity = noteVelocity;
        bendSmoother.output = settings.BenderRange * settings.PitchWheel;
        firstSample = true;
        ampEnv->trigger();
        filterEnv->trigger();
        gateEnv->trigger();
    }

    // 4. Pitch from the tuning table, or equal temperament plus the MTS-ESP retuning.
    const bool mts = mtsEnabled();
    float retuning = 0.0f;
    if (note >= 0 && note <= 127)
    {
        notePitch = mts ? static_cast<float> (note) : tuningTableEntry (note);
        if (mts)
            retuning = mtsRetuning (note);
    }
    else
    {
        notePitch = 60.0f;
        if (mts)
            retuning = mtsRetuning (note);
    }

    // 5. Per-note retuning starts where it belongs.
    noteBendSmoother.output = retuning + e.bend;

    // 6. Portamento.
    const int mode = settings.PortamentoMode;
    const bool held = gate || sustain;
    if (mode == 0)
    {
        retriggerEnvelopes();
        glide.current = notePitch + retuning;
        velocity = noteVelocity;
        cutoffSmoother.output = baseCutoff (e);
    }
    else if (mode == 1 || mode == 2)
    {
        if (mode == 1 && (wasSilent || ! held))
            glide.current = notePitch + retuning; // no glide from a released voice
        if (! held || settings.arpOn)
        {
            retriggerEnvelopes();
            velocity = noteVelocity;
        }
        const float target = retuning + notePitch;
        glide.distance = settings.PortamentoTimeMode ? std::abs (glide.current - target) * 0.05f : 1.0f;
        const float t = settings.PortamentoTime;
        glide.time = t;
        const float a = (0.11f - 0.1f * t) * (0.11f - 0.1f * t);
        glide.step = (10000.0f * a * a * a + 0.0001f) * glide.distance / glide.sampleRateRatio;
    }

    // 7.
    gate = true;
    playedNote = note;
    tuning.active = true;
}

//==============================================================================
bool SynthVoice::process (float* left, float* right, bool) noexcept
{
    if (! prepareSample())
        return false;
    FilterHandler* handler = &filter;
    FilterHandler::processBatch (&handler, 1);
    finishSample (left, right);
    return true;
}

bool SynthVoice::processVoices (SynthVoice* const voices[], int count, float* left, float* right,
                                FilterLanes* lanes) noexcept
{
    // The same work as process() on each voice in turn, with the filters of all sounding voices
    // run side by side in between. The outputs are added in voice order, so the sum is the same.
    constexpr int chunk = 16;
    bool anyActive = false;
    for (int first = 0; first < count; first += chunk)
    {
        const int n = std::min (chunk, count - first);
        SynthVoice* sounding[chunk];
        FilterHandler* handlers[chunk];
        int m = 0;
        for (int i = 0; i < n; ++i)
        {
            SynthVoice* voice = voices[first + i];
            // prepareSample() makes the same test first; doing it here as well spares an idle
            // voice the call.
            if (! voice->ampEnv->isSilent() && voice->prepareSample())
            {
                sounding[m] = voice;
                handlers[m] = &voice->filter;
                ++m;
            }
        }
        if (lanes != nullptr && count <= chunk)
        {
            // With none sounding, gives the held states back (nothing to do once given).
            if (m > 0 || lanes->heldHandlers() > 0)
                lanes->process (handlers, m);
        }
        else if (m > 0)
            FilterHandler::processBatch (handlers, m);
        if (m == 0)
            continue;
        for (int i = 0; i < m; ++i)
            sounding[i]->finishSample (left, right);
        anyActive = anyActive || m > 0;
    }
    return anyActive;
}

// Inline into processVoices(), which calls it (and finishSample) for every voice at every sample.
__attribute__ ((always_inline)) inline bool SynthVoice::prepareSample() noexcept
{
    // 1. A voice whose amplifier envelope has run out costs nothing more.
    if (ampEnv->isSilent())
        return false;

    // The settings of this sample, read once.
    const SettingsCopy& s = currentSettings();

    // 2. Per-note expression.
    bool hasRecord = false;
    const Expression e = expression (true, hasRecord);

    // 3. Whether the output is added (the level envelope, before this sample's step).
    const int vcaMode = s.vcaMode;
    const bool active = ! ((vcaMode == 1 || vcaMode == 3) ? *gateEnv : *ampEnv).isSilent();

    // 4. Envelopes: between control steps only their smoothers move.
    const bool gateOn = gate || sustain;
    const bool usesGate = vcaMode == 1 || vcaMode == 3;
    float F, A, G;
    if (envelopeRun > 0 && gateOn == envelopeRunGate && usesGate == envelopeRunUsesGate)
    {
        --envelopeRun;
        ++envelopeCoasted;
        const float lastF = filterEnv->smoother.output;
        const float lastA = ampEnv->smoother.output;
        const float lastG = gateEnv->smoother.output;
        if (envelopesResting)
        {
            F = lastF;
            A = lastA;
            G = lastG;
        }
        else
        {
            F = filterEnv->coast();
            A = ampEnv->coast();
            G = usesGate ? gateEnv->coast() : lastG;
            // A smoother step that left the output where it was does the same at every later
            // step of this run.
            envelopesResting = F == lastF && A == lastA && G == lastG;
        }
    }
    else
    {
        stepEnvelopes (s, gateOn, usesGate, F, A, G);
    }

    // 5-10, 13-14. Pitch, cutoff and resonance: the last sample's while nothing they depend on
    // has moved.
    const float L = lfoValue();
    if (! slowControlHolds (e, hasRecord))
    {
        computeSlowControl (s, e, hasRecord);
        computeControlValues (s, F, A, L);
    }
    else if (! controlValuesHold (s, F, A, L))
    {
        computeControlValues (s, F, A, L);
    }
    const float X = control.X;

    // 11. Main oscillator: two sub-samples at twice the sample rate.
    // The oscillators' settings are read once for the main and all unison oscillators.
    // 12. Unison: even oscillators sound near on the left and far on the right, odd ones the
    // other way round; each group is summed before its shared mixer. The main and the unison
    // oscillators are called in one go (oscillators[0] is the main one).
    const Dco::Frame& frame = s.dcoFrame;
    const int unison = s.unison;
    const bool stereo = unison >= 2;
    float pitches[1 + unisonCount], first[1 + unisonCount], second[1 + unisonCount];
    pitches[0] = X;
    if (stereo)
    {
        const float detune = s.unisonDetune;
        for (int j = 0; j < unison; ++j)
            pitches[1 + j] = X + ((j % 2) == 0 ? static_cast<float> (j + 1) * detune : -static_cast<float> (j) * detune);
        Dco::processNaivePairs (oscillators, 1 + unison, pitches, A, L, frame, first, second);
    }
    else
    {
        dco.processNaivePair (X, A, L, frame, first[0], second[0]);
    }
    float a, b;
    dco.mixer.mixPair (first[0], second[0], a, b);

    float aLeft = a, bLeft = b, aRight = a, bRight = b;
    if (stereo)
    {
        const float spread = s.unisonSpread;
        float naive[2][2] = {}; // [sub-sample][group]
        for (int j = 0; j < unison; ++j)
        {
            naive[0][j % 2] += first[1 + j];
            naive[1][j % 2] += second[1 + j];
        }
        float u[2][2];
        for (int half = 0; half < 2; ++half)
            for (int group = 0; group < 2; ++group)
                u[half][group] = unisonMixers[group].mix (naive[half][group]);
        const float mainGain = 1.0f - spread * spread;
        const float nearGain = 1.0f - spread;
        const float farGain = 1.0f + 0.5f * spread;
        aLeft = 0.5f * (mainGain * a + nearGain * u[0][0] + farGain * u[0][1]);
        bLeft = 0.5f * (mainGain * b + nearGain * u[1][0] + farGain * u[1][1]);
        aRight = 0.5f * (mainGain * a + farGain * u[0][0] + nearGain * u[0][1]);
        bRight = 0.5f * (mainGain * b + farGain * u[1][0] + nearGain * u[1][1]);
    }

    // The filter takes its cutoff and resonance every sample (its jitter draws every sample).
    filter.setParams (control.cutoff, control.resonance, s.resonanceBoost == 0);

    // 15. The filter's inputs; it runs in processBatch, alone or beside other voices.
    auto& job = filter.job;
    job.stereo = stereo;
    const float level = s.level;
    job.aLeft = aLeft * level;
    job.bLeft = bLeft * level;
    job.aRight = aRight * level;
    job.bRight = bRight * level;
    job.preGain = s.preGain;

    pending.active = active;
    pending.A = A;
    pending.G = G;
    // Only the MPE amplifier reads the expression.
    if (s.mpe)
        pending.expression = e;
    return true;
}

__attribute__ ((always_inline)) inline void SynthVoice::finishSample (float* left, float* right) noexcept
{
    // 16. The 8 Hz DC high-pass.
    const auto& job = filter.job;
    const bool stereo = job.stereo;
    float outLeft = dcBlocker.highPass8Left (job.outLeft);
    float outRight = stereo ? dcBlocker.highPass8Right (job.outRight) : 0.0f;

    const SettingsCopy& s = copied; // taken by prepareSample() for this sample
    const int vcaMode = s.vcaMode;
    const float A = pending.A;
    const float G = pending.G;
    const Expression& e = pending.expression; // (written when s.mpe)
    const bool active = pending.active;

    // 17. Amplifier with velocity and pressure.
    switch (vcaMode)
    {
        case 0:
        case 2:
            outLeft *= A * s.vcaLevel;
            outRight *= A * s.vcaLevel;
            break;
        case 1:
        case 3:
            outLeft *= G * s.vcaLevel;
            outRight *= G * s.vcaLevel;
            break;
        default:
            break;
    }
    const float velocityTerm = (vcaMode == 2 || vcaMode == 3) ? 0.9f * velocity + 0.1f : 1.0f;
    float vcaInput;
    // (The smoother's time follows the MPE setting: see copySettings.)
    if (s.mpe)
        vcaInput = (e.pressure + (e.timbre - e.pressure) * e.crossfade2) * s.vcaAt + velocityTerm;
    else
        vcaInput = s.vcaAt * aftertouch + velocityTerm;
    if (firstSample)
    {
        firstSample = false;
        vcaSmoother.output = vcaInput;
    }
    const float y = vcaSmoother.step (vcaInput);

    // 18. Output.
    if (active)
    {
        *left += y * 0.25f * outLeft * s.panLeft;
        *right += y * 0.25f * (stereo ? outRight : outLeft) * s.panRight;
    }
}

//==============================================================================
bool SynthVoice::hasFiniteState() const noexcept
{
    const auto finite = [] (std::initializer_list<double> values) {
        for (const double v : values)
            if (! std::isfinite (v))
                return false;
        return true;
    };
    if (! finite ({ cutoffSmoother.output, vcaSmoother.output, bendSmoother.output, noteBendSmoother.output, glide.current,
                    glide.step, notePitch, velocity, aftertouch, filter.job.outLeft, filter.job.outRight }))
        return false;
    for (const auto* env : { ampEnv.get(), filterEnv.get(), gateEnv.get() })
        if (! finite ({ env->level, env->smoother.output }))
            return false;
    if (const auto* mpe = settings.mpeProcessor.load (std::memory_order_relaxed))
    {
        const auto& record = mpe->noteRecords[(size_t) std::clamp (key, 0, 127)];
        return finite ({ record.pressureRamp.value, record.timbreRamp.value, record.bendSmoother.output,
                         record.pressureTarget, record.timbreTarget, record.noteBendTarget, record.masterBend });
    }
    return true;
}

void SynthVoice::restartClean() noexcept
{
    // At the same rate, setSampleRate clears the oscillators, smoothers and filter chain; the
    // DC blocker starts anew and the envelopes are put to rest so that the voice is silent.
    setSampleRate (sampleRate);
    envelopeRun = envelopeCoasted = 0;
    dcBlocker = DcOffsetCalculator();
    dcBlocker.setSampleRate (sampleRate);
    for (auto* env : { ampEnv.get(), filterEnv.get(), gateEnv.get() })
    {
        env->state = Envelope::idle;
        env->level = 0.0;
        env->stepCountdown = 0.0;
        env->idleSamples = 10000000;
        env->smoother.output = 0.0f;
    }
    filter.job = FilterHandler::Job();
    gate = false;
    tuning.active = false;
    firstSample = false;
    aftertouch = 0.0f;
    glide.current = std::isfinite (notePitch) ? notePitch : 60.0f;
    glide.step = 0.0f;
    if (auto* mpe = settings.mpeProcessor.load (std::memory_order_relaxed))
    {
        auto& record = mpe->noteRecords[(size_t) std::clamp (key, 0, 127)];
        record.pressureRamp.value = record.timbreRamp.value = record.bendSmoother.output = 0.0f;
        record.pressureTarget = record.timbreTarget = record.noteBendTarget = record.masterBend = 0.0f;
    }
}
