#pragma once

// Run-time connection to an installed MTS-ESP tuning master.
//
// The master ships a shared library at one fixed system location. When it is present we open
// it, look up the entry points we need, register as a client (the library counts its clients)
// and hand the entry points to MtsEspClient. When it is missing, or lacks one of the entry
// points we depend on, nothing is registered and the client's table stays empty: the client
// then answers "no master" and every note plays equal-tempered.
//
// Release builds only ever open the fixed system path; nothing from settings, presets or the
// environment can point the plug-in at another library. Tests reach a stand-in master through
// openForTesting, which nothing else calls.
//
// The library's exports carry its own names (MTS_...); ours deliberately do not, so the two can
// never clash in one process.

#include <memory>

#include "mts/MtsEspClient.h"

class MtsMasterLibrary
{
public:
    // Where an installed master puts its library.
    static constexpr const char* systemLibraryPath = "/usr/local/lib/libMTS.so";

    // Opens the master's library at the system location and registers a client; null when it
    // is absent or incomplete.
    static std::unique_ptr<MtsMasterLibrary> openSystemLibrary();

    // Test hook: the same as openSystemLibrary for a library at another path.
    static std::unique_ptr<MtsMasterLibrary> openForTesting (const char* libraryPath);

    // Deregisters the client, then closes the library. Every MtsEspClient built from
    // entryPoints() must be gone by then.
    ~MtsMasterLibrary();

    MtsMasterLibrary (const MtsMasterLibrary&) = delete;
    MtsMasterLibrary& operator= (const MtsMasterLibrary&) = delete;

    // The entry points the client reads (master state, live tuning table, scale name).
    MtsEspClient::MasterEntryPoints entryPoints() const noexcept;

    // The library's version number, or -1 when it does not report one.
    int versionNumber() const noexcept;

private:
    MtsMasterLibrary() = default;
    static std::unique_ptr<MtsMasterLibrary> open (const char* libraryPath);

    void* handle = nullptr;
    bool registered = false;
    void (*registerClient)() = nullptr;
    void (*deregisterClient)() = nullptr;
    bool (*hasMaster)() = nullptr;
    const double* (*tuningTable)() = nullptr;
    const char* (*scaleName)() = nullptr;
    bool (*shouldFilterNote) (char, signed char) = nullptr;
    int (*getVersionNumber)() = nullptr;
};

// The engine's one MTS-ESP client together with the library it reads from. Members are
// destroyed in reverse order: the client first, then the library, which deregisters and closes.
struct MtsClientWrapper
{
    // Connects to the installed master when there is one; an offline client otherwise.
    static std::unique_ptr<MtsClientWrapper> createForSystem();
    // Test hook: connects through the library at libraryPath (offline client when unusable).
    static std::unique_ptr<MtsClientWrapper> createForTesting (const char* libraryPath);
    static std::unique_ptr<MtsClientWrapper> createFrom (std::unique_ptr<MtsMasterLibrary> library);

    std::unique_ptr<MtsMasterLibrary> library; // null when no master library is in use
    std::unique_ptr<MtsEspClient> client;      // always set
};
