#pragma once
#include <string>

namespace vektest
{
// The process-wide temporary HOME that the tests run under (settings in ~/.orvik land there).
struct TempHome
{
    // Creates a fresh folder under the system's temporary folder and points HOME at it.
    // Must run before anything reads HOME (JUCE caches the user folders on first use). When
    // the environment variable sharedHomeVariable names a folder, that folder is HOME instead
    // (a test's second process) and is left in place at exit.
    static void installForProcess();
    static constexpr const char* sharedHomeVariable = "VEK_TEST_SHARED_HOME";

    // The folder HOME points at.
    static std::string path();

    // Removes everything inside HOME, so a test can start from a first start.
    static void wipe();

    // A new, empty folder under the system's temporary folder, made for the caller alone: tests
    // that run at the same time in other processes never get the same one. The caller removes it.
    static std::string makeFolder (const std::string& prefix);
};
} // namespace vektest
