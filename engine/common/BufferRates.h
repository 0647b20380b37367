// The sample rates that the engine's rate-sized buffers (delay, chorus and reverb lines) are
// allocated for.
//
// Buffers are allocated off the audio thread only: when a stage is built and when the host
// prepares the processor. At a rate change the audio thread re-tunes each stage inside the room
// it already has, so every rate up to `bufferRateReadyWithoutPrepare` plays in full even when a
// block brings a rate the host never prepared for. A prepared rate above it gets its own room,
// up to `largestBufferRate`, the highest rate whose full buffers are worth their memory.
#pragma once

namespace vek
{
constexpr float bufferRateReadyWithoutPrepare = 192000.0f;
constexpr float largestBufferRate = 768000.0f;

// The rates the plug-in plays at, fractional ones included. A CLAP host's activation at any
// other rate is refused; the VST3 and VST2 formats cannot refuse a rate, so their blocks stay
// silent at one. Below the lowest a host's rate cannot be a real audio rate; above the highest
// no buffer has the room. Every stage tuned to the rate holds its frequencies below the
// rate's Nyquist frequency, so the whole range plays.
constexpr float lowestPlayingRate = 100.0f;
constexpr float highestPlayingRate = largestBufferRate;
// False for a rate outside them, and for one that is not a number.
constexpr bool isPlayingRate (double rate) noexcept { return rate >= lowestPlayingRate && rate <= highestPlayingRate; }
} // namespace vek
