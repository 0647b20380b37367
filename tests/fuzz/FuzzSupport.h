// Shared rig of the fuzz targets: one processor with its engine and system-exclusive handler,
// built once per fuzzing process under a throw-away HOME, and the invariants every target
// checks after feeding it an input.
//
// A failed invariant prints what broke and aborts, which libFuzzer reports as a crash and
// keeps the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

class VekCore;
class SynthEngine;
class SysexHandler;
class Params;

namespace vekfuzz
{
#define VEK_FUZZ_CHECK(condition, ...)                                      \
    do                                                                      \
    {                                                                       \
        if (! (condition))                                                  \
            ::vekfuzz::fail (__FILE__, __LINE__, #condition, __VA_ARGS__);  \
    } while (false)

[[noreturn]] void fail (const char* file, int line, const char* condition, const char* format, ...);

// Points HOME at a fresh temporary folder and starts JUCE (message manager on this thread).
// Call first thing in LLVMFuzzerInitialize.
void startProcess();

// The temporary HOME of this process.
juce::File home();

// The processor (with its engine and system-exclusive handler), prepared at 44100 Hz.
struct Rig
{
    std::unique_ptr<VekCore> core;

    SynthEngine& engine();
    SysexHandler& sysex();
};

// Built on first use.
Rig& rig();

// Runs a few waiting message-thread callbacks (timers, asynchronous updates).
void pumpMessages (int maximum = 16);

// Every parameter of both trees finite and inside its range, as the host sees it
// (normalised) and as the engine reads it (plain value).
void checkParameters (Params& params);

// The engine's tuning table finite and non-negative.
void checkTuning (SynthEngine& engine);

// Plays a short chord (and the given keys) and checks every rendered sample is finite.
void checkEngineRenders (SynthEngine& engine, std::initializer_list<int> extraKeys = {});

// What every loader target checks after a load: parameters, tuning and finite audio.
void checkAfterLoad (Rig& r);
} // namespace vekfuzz
