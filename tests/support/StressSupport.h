// Pieces the host stress runs share: the audio thread they start is always stopped and joined,
// whatever ends the test (a failed assertion too), and a bounded wait for what that thread does.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/Patience.h"

namespace vektest
{
struct JoinOnExit
{
    std::atomic<bool>& stop;
    std::thread& thread;

    ~JoinOnExit()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

// Polls the condition until it holds or the patience runs out; true as soon as it holds.
inline bool waitFor (const std::function<bool()>& condition)
{
    return keepTrying (condition, [] { std::this_thread::sleep_for (std::chrono::milliseconds (1)); });
}
} // namespace vektest
