// A guard for calls that must return: the call runs on a thread of its own while the test waits
// a generous while for it. A call still running then would hang the test program for ever, so
// the program ends at once, with a message naming the call, and the test counts as failed. The
// limit only catches a call that never returns; it is no measure of speed.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace vektest
{
constexpr std::chrono::seconds hangLimit { 20 };

template <typename Call>
void mustReturn (const std::string& what, Call&& call)
{
    std::promise<void> finished;
    auto returned = finished.get_future();
    std::thread worker ([&] {
        call();
        finished.set_value();
    });

    if (returned.wait_for (hangLimit) != std::future_status::ready)
    {
        std::fprintf (stderr, "\nFAILED: %s did not return within %lld s: it hangs; ending the test program\n",
                      what.c_str(), (long long) hangLimit.count());
        std::fflush (stderr);
        std::fflush (stdout);
        std::_Exit (EXIT_FAILURE);
    }

    worker.join();
}
} // namespace vektest
