#include "engine/voice/Dco.h"
#include "engine/ParamHelper.h"
#include "engine/common/FastMath.h"
#include "engine/voice/BlepCreator.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <xmmintrin.h>

namespace
{
constexpr float minIncrement = 0.000001f;
constexpr float maxIncrement = 0.5f;

// Oscillators built before the engine has computed its step table (a settings block used on
// its own) still get a valid table.
const BlepCreator& stepsOf (const ParamHelper& settings)
{
    if (settings.blepCreator != nullptr)
        return *settings.blepCreator;
    static const BlepCreator fallback;
    return fallback;
}

inline float fraction (float x) noexcept { return x - std::floor (x); }

// Limits an increment; NaN (from a broken pitch) falls to the lower limit.
inline float limitIncrement (float k) noexcept
{
    if (! (k >= minIncrement))
        return minIncrement;
    return k > maxIncrement ? maxIncrement : k;
}

const float notAPitch = std::numeric_limits<float>::quiet_NaN();

// The noise term: mostly +1 or -1.
inline float noiseValue (int32_t& seed) noexcept
{
    const float n = static_cast<float> (vek::randomStep (seed)) * 1.8626451e-8f;
    // Branch-free limits: n lies outside -1..1 about 97 % of the time, each way at random, so a
    // compare-and-jump here is mispredicted on every other call.
    return _mm_cvtss_f32 (_mm_min_ss (_mm_max_ss (_mm_set_ss (n), _mm_set_ss (-1.0f)), _mm_set_ss (1.0f)));
}
} // namespace

// The per-call code is inlined whole into both calls of processNaivePair: left to itself the
// compiler would call some sections out of line, which costs more than it saves.
#if defined(__GNUC__)
#define VEK_DCO_INLINE __attribute__ ((always_inline)) inline
#else
#define VEK_DCO_INLINE inline
#endif

Dco::Dco (ParamHelper& settingsBlock, bool unison)
    : settings (settingsBlock), isUnison (unison)
{
    useMixer (mixer);
    noiseSeed = vek::seedFromRand();
    setSampleRate (44100.0f);
}

void Dco::useMixer (BlepMixer& shared) noexcept
{
    const BlepCreator& steps = stepsOf (settings);
    ringOwner = &shared;
    for (BlepOsc* osc : { &saw, &sawPulse8, &sawPulse2, &pulse, &pulseRamp, &subOctave, &subPulse2, &subPulse4, &subTwoOctaves })
        osc->bind (steps, shared.ring, &ringPosition);
}

void Dco::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    for (BlepOsc* osc : { &saw, &sawPulse8, &sawPulse2, &pulse, &pulseRamp, &subOctave, &subPulse2, &subPulse4, &subTwoOctaves })
        osc->setSampleRate (fs);
    pwmLfo.setSampleRate (fs);
    incrementScale = 1.0f / (oversampling * fs);
    lfoRateScale = 1.0f / oversampling;
    // No pitch equals NaN, so both increments are recomputed at the next call.
    cachedPitch = notAPitch;
    cachedSpecialPitch = notAPitch;
    alignPhases();
}

void Dco::alignPhases() noexcept
{
    const float p = subTwoOctaves.phase;
    const float aligned = fraction (4.0f * p + 0.5f);
    for (BlepOsc* osc : { &saw, &sawPulse8, &sawPulse2, &subPulse2, &subPulse4 })
        osc->phase = aligned;
    const float specialOffset = settings.SpecialPulseDcoEnv + settings.SpecialPulseDcoLfo + settings.SpecialPulseTune
                                + settings.SpecialPulseFineTune;
    if (specialOffset < 0.0001f)
    {
        pulse.phase = aligned;
        pulseRamp.phase = aligned;
    }
    subOctave.phase = fraction (2.0f * p + 0.5f);
}

float Dco::incrementFor (float pitch) const noexcept
{
    return limitIncrement (vek::fastPow2 (pitch * 0.083333336f - 5.75f) * 440.0f * incrementScale);
}

Dco::Frame::Frame (const ParamHelper& s) noexcept
    : sawShape (s.DcoWaveSaw),
      pulseShape (s.DcoWavePulse),
      subShape (s.DcoWaveSub),
      sawVolume (s.SpecialSawVolume),
      subLevel (s.DcoSubLevel * 0.75f),
      pulseVolume (s.SpecialPulseVolume),
      pulseSync (s.SpecialPulseSync),
      pwmRate (s.DcoPwmRate),
      pwmDepth (s.DcoPwmDepth),
      mainPwmValue (s.pwmLfo.output),
      specialEnv (s.SpecialPulseDcoEnv),
      specialLfo (s.SpecialPulseDcoLfo),
      specialTune (s.SpecialPulseTune),
      specialFineTune (s.SpecialPulseFineTune),
      noiseGain (s.Noise * 0.65f + 0.002f)
{
}

// The sections are inline: under -fPIC a plain member definition would not be inlined into
// process().
VEK_DCO_INLINE float Dco::sawSection (float k, const Frame& f) noexcept
{
    const float s = f.sawVolume;
    const int shape = f.sawShape;

    saw.wrapped = false;
    saw.lastIncrement = k;
    saw.phase += k;
    if (saw.phase >= 1.0f)
    {
        saw.phase -= std::floor (saw.phase);
        saw.wrapped = true;
        if (shape >= 1 && shape <= 5 && s != 0.0f)
            saw.addStep (saw.phase / k, -s);
    }

    const float r = saw.phase;
    auto section = [this, k] (BlepOsc& osc, float mult, float width, float amp) {
        if (saw.wrapped)
            return osc.getPulseHardSync (mult * k, width, saw.phase, saw.lastIncrement, amp);
        return osc.getPulse (mult * k, width, amp);
    };

    switch (shape)
    {
        case 1:
            return s * r;
        case 2:
        {
            const float a = s * r;
            return (section (sawPulse2, 2.0f, 0.5f, a) + 0.5f) * a;
        }
        case 3:
        {
            const float a = s * r;
            return (section (sawPulse2, 2.0f, 0.9924f * pulseWidth, a) + 0.5f) * a;
        }
        case 4:
        {
            const float a = s * r;
            return (section (sawPulse8, 8.0f, 0.5f, a) + 0.5f) * a;
        }
        case 5:
        {
            const float a = s * r;
            const float a2 = (section (sawPulse2, 2.0f, 0.5f, a) + 0.5f) * a;
            return (section (sawPulse8, 8.0f, 0.5f, a2) + 0.5f) * a2;
        }
        default:
            return 0.0f; // shape 0: the master only advances
    }
}

VEK_DCO_INLINE void Dco::updatePulseWidth (float k, const Frame& f) noexcept
{
    const bool sawShape3 = f.sawShape == 3;
    const BlepOsc& reference = sawShape3 ? sawPulse2 : pulse;
    if (! reference.wrapped)
        return;

    const float rate = f.pwmRate;
    float v;
    if (! isUnison)
    {
        v = f.mainPwmValue;
    }
    else
    {
        // Stepped once per reference cycle: an increment of x / fs per cycle makes the LFO run
        // at about rate * 20 Hz whatever the note.
        float x = rate * 20.0f * lfoRateScale / k;
        if (sawShape3)
            pwmLfo.process (0.5f * x);
        else if (saw.wrapped)
            pwmLfo.process (x);
        lfoValue = pwmLfo.output;
        v = lfoValue;
    }
    const float depth = f.pwmDepth;
    pulseWidth = rate == 0.0f ? depth : (v * 0.5f + 0.5f) * depth;
}

VEK_DCO_INLINE float Dco::subSection (float k, const Frame& f) noexcept
{
    const float u = f.subLevel;
    const int shape = f.subShape;

    auto synced = [this, k] (BlepOsc& osc, float mult, float width, float amp) {
        if (subOctave.wrapped)
            return osc.getPulseHardSync (mult * k, width, subOctave.phase, subOctave.lastIncrement, amp);
        return osc.getPulse (mult * k, width, amp);
    };

    switch (shape)
    {
        case 0:
        case 1:
        {
            const float value = (subOctave.getPulse (0.5f * k, shape == 0 ? 0.5f : 0.75f, u) + 0.5f) * u;
            subTwoOctaves.getPulse (0.25f * k, 0.5f, 0.0f);
            return value;
        }
        case 2:
        {
            const float octave = (subOctave.getPulse (0.5f * k, 0.5f, u) + 0.5f) * u;
            const float gate = synced (subPulse2, 2.0f, 0.5f, u) + 0.5f;
            subTwoOctaves.getPulse (0.25f * k, 0.5f, 0.0f);
            return octave * gate;
        }
        case 3:
        {
            const float u2 = (subOctave.getPulse (0.5f * k, 0.5f, u) + 0.5f) * u;
            const float value = (synced (subPulse4, 4.0f, 0.5f, u2) + 0.5f) * u2;
            subTwoOctaves.getPulse (0.25f * k, 0.5f, 0.0f);
            return value;
        }
        case 4:
        case 5:
        {
            const float value = (0.5f - subTwoOctaves.getPulse (0.25f * k, shape == 4 ? 0.5f : 0.25f, -u)) * u;
            subOctave.getPulse (0.5f * k, 0.5f, 0.0f);
            return value;
        }
        default:
            return 0.0f; // neither sub advances
    }
}

VEK_DCO_INLINE float Dco::rampSection (float k2, bool sync, float amplitude) noexcept
{
    BlepOsc& ramp = pulseRamp;
    ramp.wrapped = false;
    ramp.lastIncrement = k2;
    ramp.phase += k2;

    bool syncDue = sync;
    const float sinceSync = sync ? subOctave.phase / subOctave.lastIncrement : 0.0f;
    for (;;)
    {
        const bool wrapDue = ramp.phase >= 1.0f;
        const float sinceWrap = wrapDue ? (ramp.phase - 1.0f) / k2 : 0.0f;
        if (syncDue && (! wrapDue || sinceWrap < sinceSync))
        {
            // The ramp restarts from its sync phase; the jump is band-limited like any edge.
            const float valueThen = ramp.phase - sinceSync * k2;
            const float jump = ramp.syncPhase - valueThen;
            ramp.addStep (sinceSync, jump * amplitude);
            ramp.phase += jump;
            syncDue = false;
            continue;
        }
        if (wrapDue)
        {
            ramp.phase -= std::floor (ramp.phase);
            ramp.wrapped = true;
            ramp.addStep (ramp.phase / k2, -amplitude);
            continue;
        }
        break;
    }
    return (ramp.phase - 1.0f) * amplitude;
}

VEK_DCO_INLINE float Dco::pulseSection (float k2, const Frame& f) noexcept
{
    const float q = f.pulseVolume;
    const bool sync = f.pulseSync && subOctave.wrapped;

    auto P = [this, k2, sync] (float width, float amp) {
        if (sync)
            return pulse.getPulseHardSync (k2, width, subOctave.phase, subOctave.lastIncrement, amp);
        return pulse.getPulse (k2, width, amp);
    };

    switch (f.pulseShape)
    {
        case 0:
            P (0.49995f, 0.0f);
            return 0.0f;
        case 1:
            return (P (0.49995f, q) - 0.5f) * q;
        case 2:
            return (P (0.749925f, q) - 0.5f) * q;
        case 3:
            return (P (0.4962f * pulseWidth + 0.49995f, q) - 0.5f) * q;
        case 4:
            return rampSection (k2, sync, q);
        default:
            return 0.0f;
    }
}

void Dco::process (float* out, float pitch, float env, float lfo) noexcept
{
    process (out, pitch, env, lfo, Frame (settings));
}

void Dco::process (float* out, float pitch, float env, float lfo, const Frame& f) noexcept
{
    *out += mixer.mix (processNaive (pitch, env, lfo, f));
}

// An increment recomputed only when its pitch changed since the last call with that cache.
inline float Dco::cachedIncrementFor (float pitch, float& lastPitch, float& lastIncrement) const noexcept
{
    if (pitch != lastPitch)
    {
        lastIncrement = incrementFor (pitch);
        lastPitch = pitch;
    }
    return lastIncrement;
}

// 1. Increment.
inline float Dco::increment (float pitch) noexcept
{
    return cachedIncrementFor (pitch, cachedPitch, cachedIncrement);
}

// 5. Special pulse increment, with its own cache.
inline float Dco::specialOffset (float env, float lfo, const Frame& f) noexcept
{
    return env * f.specialEnv + lfo * f.specialLfo + f.specialTune + f.specialFineTune;
}

inline float Dco::specialIncrementAt (float pitch, float k, float m) noexcept
{
    if (! (std::abs (m) > 0.00001f))
        return k;
    return cachedIncrementFor (pitch + m, cachedSpecialPitch, cachedSpecialIncrement);
}

inline float Dco::specialIncrement (float pitch, float k, float env, float lfo, const Frame& f) noexcept
{
    return specialIncrementAt (pitch, k, specialOffset (env, lfo, f));
}

// Steps 2-4 and 6-8 of one call.
VEK_DCO_INLINE float Dco::naiveValue (float k, float k2, const Frame& f) noexcept
{
    // 2-4. Sawtooth section, pulse width (once per cycle of its reference), sub section.
    const float w = sawSection (k, f);
    updatePulseWidth (k, f);
    const float b = subSection (k, f);

    // 6. Pulse section.
    const float c = pulseSection (k2, f);

    // 7. Noise.
    const float n = noiseValue (noiseSeed);

    // 8. Naive sum (the mixer adds the corrections and delays it).
    return b - 0.5f + (f.sawShape != 0 ? w - 0.5f : w) + (f.pulseShape != 0 ? c + 0.5f : c) + f.noiseGain * n;
}

namespace
{
// Where a pulse section's next edge falls: at its width while it has not passed it, else at the
// wrap. The same test as getPulse's, as one threshold; a width that is not a number never
// triggers the width edge there, and does not here.
inline float nextEdge (const BlepOsc& osc) noexcept
{
    return osc.pastWidth == 0 && osc.width < 1.0f ? osc.width : 1.0f;
}

// The value a pulse section's call returns while it takes no edge.
inline float restLevel (const BlepOsc& osc) noexcept { return osc.level * 0.5f; }

// Moves a section on as getPulse does when no edge is due. Its last increment is not kept:
// every call that reads a section's last increment sets it first.
inline void advance (BlepOsc& osc, float phase) noexcept
{
    osc.wrapped = false;
    osc.phase = phase;
}
} // namespace

// The terms of the naive sum as the section code computes them, for calls that take no edge:
// the levels hold, so everything but the saw's phase and the noise is fixed until the next edge.
void Dco::planRest (const Frame& f) noexcept
{
    RestPlan& r = rest;
    r.frameSerial = 0;
    // Shapes outside their ranges, the ramp (its value moves with its phase) and a frame of its
    // own always take the full call; so does the call after the pulse wrapped, which sets the
    // pulse width (the width reference is read before the pulse section moves).
    if (f.serial == 0 || f.sawShape < 0 || f.sawShape > 5 || f.subShape < 0 || f.subShape > 5 || f.pulseShape < 0
        || f.pulseShape > 3 || (f.sawShape != 3 && pulse.wrapped))
        return;

    r.sawSounds = f.sawShape != 0;
    r.sawOffset = r.sawSounds ? -0.5f : -0.0f;
    r.sawPulse2Runs = f.sawShape == 2 || f.sawShape == 3 || f.sawShape == 5;
    r.sawPulse8Runs = f.sawShape == 4 || f.sawShape == 5;
    r.sawFactor2 = r.sawPulse2Runs ? restLevel (sawPulse2) + 0.5f : (r.sawSounds ? 1.0f : 0.0f);
    r.sawFactor8 = r.sawPulse8Runs ? restLevel (sawPulse8) + 0.5f : 1.0f;

    const float u = f.subLevel;
    r.subPulse2Runs = f.subShape == 2;
    r.subPulse4Runs = f.subShape == 3;
    r.extraSections = r.sawPulse2Runs || r.sawPulse8Runs || r.subPulse2Runs || r.subPulse4Runs;
    float b = 0.0f;
    switch (f.subShape)
    {
        case 0:
        case 1: b = (restLevel (subOctave) + 0.5f) * u; break;
        case 2: b = ((restLevel (subOctave) + 0.5f) * u) * (restLevel (subPulse2) + 0.5f); break;
        case 3: b = (restLevel (subPulse4) + 0.5f) * ((restLevel (subOctave) + 0.5f) * u); break;
        default: b = (0.5f - restLevel (subTwoOctaves)) * u; break;
    }
    r.subTerm = b - 0.5f;
    r.pulseTerm = f.pulseShape != 0 ? (restLevel (pulse) - 0.5f) * f.pulseVolume + 0.5f : 0.0f;

    r.subOctaveEdge = nextEdge (subOctave);
    r.subTwoOctavesEdge = nextEdge (subTwoOctaves);
    r.pulseEdge = nextEdge (pulse);
    r.sawPulse2Edge = nextEdge (sawPulse2);
    r.sawPulse8Edge = nextEdge (sawPulse8);
    r.subPulse2Edge = nextEdge (subPulse2);
    r.subPulse4Edge = nextEdge (subPulse4);
    r.frameSerial = f.serial;
}

template <int calls>
VEK_DCO_INLINE bool Dco::restingCalls (float k, float k2, const Frame& f, float* naive) noexcept
{
    const RestPlan& r = rest;
    if (r.frameSerial != f.serial || r.frameSerial == 0)
        return false;

    // The phases after each call. Phases only grow between edges, so the last call's phases
    // tell whether any call would reach an edge (non-short-circuit ors: one well-predicted
    // branch instead of four).
    const float subIncrement = 0.5f * k, twoOctavesIncrement = 0.25f * k;
    float sawPhase[calls];
    float subPhase = subOctave.phase, twoOctavesPhase = subTwoOctaves.phase, pulsePhase = pulse.phase;
    float phase = saw.phase;
    for (int i = 0; i < calls; ++i)
    {
        sawPhase[i] = phase = phase + k;
        subPhase += subIncrement;
        twoOctavesPhase += twoOctavesIncrement;
        pulsePhase += k2;
    }
    const bool edge = (phase >= 1.0f) | (subPhase >= r.subOctaveEdge) | (twoOctavesPhase >= r.subTwoOctavesEdge)
                      | (pulsePhase >= r.pulseEdge);
    if (edge)
        return false;

    // The sections only some shapes run: rarer, kept out of the common path.
    if (r.extraSections)
    {
        const float saw2Increment = 2.0f * k, saw8Increment = 8.0f * k, sub2Increment = 2.0f * k, sub4Increment = 4.0f * k;
        float saw2Phase = sawPulse2.phase, saw8Phase = sawPulse8.phase, sub2Phase = subPulse2.phase,
              sub4Phase = subPulse4.phase;
        for (int i = 0; i < calls; ++i)
        {
            saw2Phase += saw2Increment;
            saw8Phase += saw8Increment;
            sub2Phase += sub2Increment;
            sub4Phase += sub4Increment;
        }
        if ((r.sawPulse2Runs && saw2Phase >= r.sawPulse2Edge) || (r.sawPulse8Runs && saw8Phase >= r.sawPulse8Edge)
            || (r.subPulse2Runs && sub2Phase >= r.subPulse2Edge) || (r.subPulse4Runs && sub4Phase >= r.subPulse4Edge))
            return false;
        if (r.sawPulse2Runs)
            advance (sawPulse2, saw2Phase);
        if (r.sawPulse8Runs)
            advance (sawPulse8, saw8Phase);
        if (r.subPulse2Runs)
            advance (subPulse2, sub2Phase);
        if (r.subPulse4Runs)
            advance (subPulse4, sub4Phase);
    }

    advance (saw, phase);
    advance (subOctave, subPhase);
    advance (subTwoOctaves, twoOctavesPhase);
    advance (pulse, pulsePhase);

    for (int i = 0; i < calls; ++i)
    {
        const float w = r.sawFactor8 * (r.sawFactor2 * (f.sawVolume * sawPhase[i]));
        const float n = noiseValue (noiseSeed);
        naive[i] = r.subTerm + (w + r.sawOffset) + r.pulseTerm + f.noiseGain * n;
    }
    return true;
}

VEK_DCO_INLINE float Dco::call (float k, float k2, const Frame& f) noexcept
{
    float naive;
    if (restingCalls<1> (k, k2, f, &naive))
        return naive;
    naive = naiveValue (k, k2, f);
    planRest (f);
    return naive;
}

float Dco::processNaive (float pitch, float env, float lfo, const Frame& f) noexcept
{
    ringPosition = ringOwner->ringIndex;
    const float k = increment (pitch);
    return call (k, specialIncrement (pitch, k, env, lfo, f), f);
}

void Dco::processNaivePair (float pitch, float env, float lfo, const Frame& f, float& first, float& second) noexcept
{
    // The increments of the second call are the first's: the same pitch hits both caches.
    const float k = increment (pitch);
    const float k2 = specialIncrement (pitch, k, env, lfo, f);
    float both[2];
    if (restingCalls<2> (k, k2, f, both))
    {
        first = both[0];
        second = both[1];
        return;
    }
    fullPair (k, k2, f, first, second);
}

// Out of line, so that the common pair of resting calls does not pay for its registers.
__attribute__ ((noinline)) void Dco::fullPair (float k, float k2, const Frame& f, float& first, float& second) noexcept
{
    ringPosition = ringOwner->ringIndex;
    first = call (k, k2, f);
    ringPosition = ringOwner->ringIndex + 1;
    second = call (k, k2, f);
}

void Dco::processNaivePairs (Dco* const* dcos, int count, const float* pitches, float env, float lfo, const Frame& f,
                             float* first, float* second) noexcept
{
    const float offset = specialOffset (env, lfo, f);
    for (int j = 0; j < count; ++j)
    {
        Dco& d = *dcos[j];
        const float k = d.increment (pitches[j]);
        const float k2 = d.specialIncrementAt (pitches[j], k, offset);
        float both[2];
        if (d.restingCalls<2> (k, k2, f, both))
        {
            first[j] = both[0];
            second[j] = both[1];
        }
        else
        {
            d.fullPair (k, k2, f, first[j], second[j]);
        }
    }
}
