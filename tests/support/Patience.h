#pragma once
#include <chrono>
#include <functional>

namespace vektest
{
// How long a test waits for something to happen before it gives up: room for a loaded 2-core
// machine running sanitizer builds side by side. A passing test never waits it out.
constexpr std::chrono::seconds patience { 30 };

// Takes steps (running a message loop, sleeping a little) until the condition holds or the
// patience runs out; true as soon as it holds.
inline bool keepTrying (const std::function<bool()>& condition, const std::function<void()>& step)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        step();
    }
    return true;
}
} // namespace vektest
