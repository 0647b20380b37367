/*
 * Opens the master's shared library, resolves its entry points and registers as a client.
 * MtsMasterLibrary owns the handle and deregisters and closes it on destruction. MtsClientWrapper
 * pairs the library with an MtsEspClient built from its entry points. When open returns null, the
 * wrapper holds an offline client instead.
 */
#include "mts/MtsMasterLibrary.h"

#include <dlfcn.h>

namespace
{
template <typename Function>
Function lookUp (void* handle, const char* symbol)
{
    // dlsym gives null for a symbol the library lacks, and open checks the required symbols for
    // that.
    return reinterpret_cast<Function> (dlsym (handle, symbol));
}
} // namespace

std::unique_ptr<MtsMasterLibrary> MtsMasterLibrary::openSystemLibrary()
{
    return open (systemLibraryPath);
}

std::unique_ptr<MtsMasterLibrary> MtsMasterLibrary::openForTesting (const char* libraryPath)
{
    return open (libraryPath);
}

std::unique_ptr<MtsMasterLibrary> MtsMasterLibrary::open (const char* libraryPath)
{
    // Only an absolute path is ever opened: a bare name would make the dynamic linker search
    // the library path, which the environment controls.
    if (libraryPath == nullptr || libraryPath[0] != '/')
        return nullptr;

    // RTLD_NOW resolves every symbol of the library when it is opened, so unresolved dependencies
    // fail here. RTLD_LOCAL keeps its symbols from being used to resolve libraries loaded later.
    void* handle = dlopen (libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;

    std::unique_ptr<MtsMasterLibrary> library (new MtsMasterLibrary());
    library->handle = handle;
    library->registerClient = lookUp<void (*)()> (handle, "MTS_RegisterClient");
    library->deregisterClient = lookUp<void (*)()> (handle, "MTS_DeregisterClient");
    library->hasMaster = lookUp<bool (*)()> (handle, "MTS_HasMaster");
    library->tuningTable = lookUp<const double* (*)()> (handle, "MTS_GetTuningTable");
    library->scaleName = lookUp<const char* (*)()> (handle, "MTS_GetScaleName");
    library->shouldFilterNote = lookUp<bool (*) (char, signed char)> (handle, "MTS_ShouldFilterNote");
    library->getVersionNumber = lookUp<int (*)()> (handle, "MTS_GetVersionNumber");

    // Without these four the client cannot register, deregister or read a tuning: such a
    // library is treated as absent. The scale name, note filter and version are optional.
    if (library->registerClient == nullptr || library->deregisterClient == nullptr
        || library->hasMaster == nullptr || library->tuningTable == nullptr)
        return nullptr; // the destructor closes the handle without deregistering

    library->registerClient();
    // Set only after registering, so the destructor deregisters only a client that actually
    // registered.
    library->registered = true;
    return library;
}

MtsMasterLibrary::~MtsMasterLibrary()
{
    if (handle == nullptr)
        return;
    if (registered)
        deregisterClient();
    dlclose (handle);
}

MtsEspClient::MasterEntryPoints MtsMasterLibrary::entryPoints() const noexcept
{
    // The copied pointers point into the library and stay usable only while it stays open.
    MtsEspClient::MasterEntryPoints entries;
    entries.hasMaster = hasMaster;
    entries.tuningTable = tuningTable;
    entries.scaleName = scaleName;
    return entries;
}

int MtsMasterLibrary::versionNumber() const noexcept
{
    return getVersionNumber != nullptr ? getVersionNumber() : -1;
}

//==============================================================================
std::unique_ptr<MtsClientWrapper> MtsClientWrapper::createForSystem()
{
    return createFrom (MtsMasterLibrary::openSystemLibrary());
}

std::unique_ptr<MtsClientWrapper> MtsClientWrapper::createForTesting (const char* libraryPath)
{
    return createFrom (MtsMasterLibrary::openForTesting (libraryPath));
}

std::unique_ptr<MtsClientWrapper> MtsClientWrapper::createFrom (std::unique_ptr<MtsMasterLibrary> library)
{
    auto wrapper = std::make_unique<MtsClientWrapper>();
    wrapper->library = std::move (library);
    // The library is moved in first so that the client can read its entry points; a null library
    // gives a client with an empty table.
    wrapper->client = wrapper->library != nullptr ? std::make_unique<MtsEspClient> (wrapper->library->entryPoints())
                                                   : std::make_unique<MtsEspClient>();
    return wrapper;
}
