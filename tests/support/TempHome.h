#pragma once
#include <string>

namespace vektest
{
// The process-wide temporary HOME that the tests run under (settings in ~/.orvik land there).
struct TempHome
{
    // Creates a fresh folder under the system's temporary folder and points HOME at it.
    // Must run before anything reads HOME (JUCE caches the user folders on first use).
    static void installForProcess();

    // The folder HOME points at.
    static std::string path();

    // Removes everything inside HOME, so a test can start from a first start.
    static void wipe();
};
} // namespace vektest
