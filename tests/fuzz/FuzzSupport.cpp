/*
 * Implements the shared fuzz rig and its checks. startProcess sets up once per process: it uses a
 * memory-backed TMPDIR when one exists, installs the temporary HOME and starts a JUCE runtime that
 * is never torn down. rig() then builds one VekCore on first use, prepared at 44100 Hz with
 * 512-sample blocks, and every input reuses it, so engine state carries from input to input. The
 * check functions read parameters, tuning and a short render, and any broken invariant goes
 * through fail, which prints and aborts so libFuzzer keeps the input.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekCore.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "support/TempHome.h"

namespace juce
{
// Declared here so pumpMessages can dispatch one queued message at a time; the loop there stops at
// the first false return.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vekfuzz
{
// Flushes stderr before aborting so the condition and formatted detail are written even though
// abort skips normal shutdown.
void fail (const char* file, int line, const char* condition, const char* format, ...)
{
    std::fprintf (stderr, "\n==== invariant broken at %s:%d: %s\n     ", file, line, condition);
    va_list args;
    va_start (args, format);
    std::vfprintf (stderr, format, args);
    va_end (args);
    std::fprintf (stderr, "\n");
    std::fflush (stderr);
    std::abort();
}

void startProcess()
{
    // The static flag turns every later call into a no-op, so each target can call this from its
    // initialiser without building a second runtime.
    static bool started = false;
    if (started)
        return;
    started = true;

    // HOME in memory when the machine offers it: the settings store and the preset writer
    // sync every file they write, which on a disk would dominate each run.
    if (juce::File ("/dev/shm").isDirectory() && std::getenv ("VEK_FUZZ_KEEP_TMPDIR") == nullptr)
        setenv ("TMPDIR", "/dev/shm", 1);
    vektest::TempHome::installForProcess();
    // Never torn down: the fuzzer ends the process with exit(), and JUCE's singletons must
    // outlive every static rig object.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRuntime);
}

juce::File home() { return juce::File (juce::String (vektest::TempHome::path())); }

SynthEngine& Rig::engine() { return *core->synthEngine; }
SysexHandler& Rig::sysex() { return *core->sysexHandler; }

Rig& rig()
{
    // A heap object behind a function-local static: built once and never deleted, so no exit-time
    // destructor runs on it. The rate and buffer details are set before prepareToPlay, and the
    // engine's own rate is set as well.
    static Rig* instance = [] {
        auto* r = new Rig();
        r->core = std::make_unique<VekCore>();
        auto& core = *r->core;
        VEK_FUZZ_CHECK (core.synthEngine != nullptr && core.sysexHandler != nullptr, "processor without its services");
        core.setRateAndBufferSizeDetails (44100.0, 512);
        core.prepareToPlay (44100.0, 512);
        core.synthEngine->setSampleRate (44100.0f);
        return r;
    }();
    return *instance;
}

void pumpMessages (int maximum)
{
    // Runs at most maximum queued messages (16 by default); anything still queued waits for the
    // next input.
    for (int i = 0; i < maximum; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void checkParameters (Params& params)
{
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (params.parameterMap); it.next();)
    {
        const auto id = it.getKey();
        auto* parameter = it.getValue();
        const float normalised = parameter->getValue();
        VEK_FUZZ_CHECK (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                        "parameter %s normalised value %g", id.toRawUTF8(), (double) normalised);

        // The host tree is tried first, then the non-host tree; an id found in neither fails.
        std::atomic<float>* raw = params.hostTree->getRawParameterValue (id);
        if (raw == nullptr)
            raw = params.nonHostTree->getRawParameterValue (id);
        VEK_FUZZ_CHECK (raw != nullptr, "parameter %s has no value in either tree", id.toRawUTF8());

        const auto range = parameter->getNormalisableRange();
        const float plain = raw->load();
        // The slack scales with the range width but never drops below 1e-4. A 20..20000 range
        // allows about 2.0 past either end, while a 0..1 range allows 1e-4, so only rounding at
        // the ends is tolerated.
        const float slack = 1.0e-4f * std::max (1.0f, range.end - range.start);
        VEK_FUZZ_CHECK (std::isfinite (plain) && plain >= range.start - slack && plain <= range.end + slack,
                        "parameter %s plain value %g outside %g..%g", id.toRawUTF8(), (double) plain,
                        (double) range.start, (double) range.end);
    }
}

void checkTuning (SynthEngine& engine)
{
    auto* helper = engine.getParamHelper();
    VEK_FUZZ_CHECK (helper != nullptr, "engine without settings block");
    for (int note = 0; note < 128; ++note)
    {
        const float pitch = helper->microtuning.tuningTable[note].load();
        VEK_FUZZ_CHECK (std::isfinite (pitch) && pitch >= 0.0f, "tuning entry %d = %g", note, (double) pitch);
    }
    for (int slot = 0; slot < ParamHelper::chordSize; ++slot)
    {
        // A slot may be -1 or any MIDI note 0..127.
        const int note = helper->chordNotes[slot];
        VEK_FUZZ_CHECK (note >= -1 && note <= 127, "chord slot %d = %d", slot, note);
    }
}

void checkEngineRenders (SynthEngine& engine, std::initializer_list<int> extraKeys)
{
    // Short on purpose (every fuzz input renders): a broken setting shows within a few
    // samples of a note as NaN or infinity in the filter, oscillator or effect state, and the
    // engine keeps its state from input to input, so slow blow-ups still surface.
    constexpr int keys[] = { 48, 67 };
    for (int key : keys)
        engine.setNoteOn (1, key, 0.8f);
    // Extra keys are masked into 0..127 (200 becomes 72), and the note-offs below apply the same
    // mask so each held note is released.
    for (int key : extraKeys)
        engine.setNoteOn (1, key & 127, 0.9f);

    // One stereo sample per process call, written into these two floats: 96 samples are held, then
    // 32 more follow the release.
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 96; ++i)
    {
        engine.process (&left, &right);
        VEK_FUZZ_CHECK (std::isfinite (left) && std::isfinite (right), "sample %d not finite (%g, %g)", i,
                        (double) left, (double) right);
    }

    for (int key : keys)
        engine.setNoteOff (key);
    for (int key : extraKeys)
        engine.setNoteOff (key & 127);

    for (int i = 0; i < 32; ++i)
    {
        engine.process (&left, &right);
        VEK_FUZZ_CHECK (std::isfinite (left) && std::isfinite (right), "release sample %d not finite (%g, %g)",
                        i, (double) left, (double) right);
    }
}

void checkAfterLoad (Rig& r)
{
    // Messages run first so updates queued by the load are applied before parameters, tuning and
    // audio are checked.
    pumpMessages();
    checkParameters (r.core->getParams());
    checkTuning (r.engine());
    checkEngineRenders (r.engine());
}
} // namespace vekfuzz
