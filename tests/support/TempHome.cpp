/*
 * Points the process's HOME at a fresh mkdtemp folder, or at the folder named by the shared-home
 * variable, and keeps that path in one static string that path(), wipe() and the exit handler all
 * read. installForProcess must run first.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace vektest
{
namespace
{
std::string& homePath()
{
    static std::string home;
    return home;
}
} // namespace

void TempHome::installForProcess()
{
    namespace fs = std::filesystem;
    // A second process that a test starts works in the first one's HOME, which it leaves as
    // it is at exit.
    if (const char* shared = std::getenv (sharedHomeVariable); shared != nullptr && *shared != 0)
    {
        homePath() = shared;
        setenv ("HOME", shared, 1);
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "vek-home-XXXXXX").string();
    // mkdtemp fills in the six X's inside the string's own buffer, so pattern then holds the
    // created path.
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary HOME");
    homePath() = pattern;
    setenv ("HOME", pattern.c_str(), 1);
    // Only a process that created its own folder removes it at exit; the shared branch returned
    // earlier.
    std::atexit ([] {
        std::error_code ignored;
        std::filesystem::remove_all (homePath(), ignored);
    });
}

std::string TempHome::path() { return homePath(); }

std::string TempHome::makeFolder (const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder");
    return pattern;
}

void TempHome::wipe()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Errors are swallowed; HOME itself stays, only its entries go.
    for (const auto& entry : fs::directory_iterator (homePath(), ignored))
        fs::remove_all (entry.path(), ignored);
}
} // namespace vektest
