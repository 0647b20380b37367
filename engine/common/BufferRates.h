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
} // namespace vek
