// A full disk for the code under test, without root rights or a file system of its own: the
// process's file size limit (RLIMIT_FSIZE) makes the kernel refuse every write past the given
// size (EFBIG), with a short write first, as a full disk does. The limit applies to every file
// the process writes while it is in place; it is lifted again at the end of the scope.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vektest
{
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // The kernel would otherwise end the process with SIGXFSZ.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const noexcept { return active; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
    bool active = false;
};
} // namespace vektest
