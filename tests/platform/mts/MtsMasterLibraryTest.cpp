/*
 * Tests how the MTS master library is opened and used: which paths are accepted, the offline
 * client that remains when loading fails, registering and deregistering with the master, reading
 * its tuning table live, and VekMicrotuning holding the client. FakeMaster opens a second handle
 * on the fake library and resolves its control functions, through which the tests change the
 * master state that the wrapper under test reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

#include "core/VekMicrotuning.h"
#include "mts/MtsMasterLibrary.h"

namespace
{
// The stand-in master's test switches, reached through a second handle on the same library.
struct FakeMaster
{
    // Opened in the member initializer, so the handle exists before the constructor body looks up
    // the symbols.
    void* handle = dlopen (VEK_FAKE_MTS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void (*setFrequency) (int, double) = nullptr;
    void (*reset)() = nullptr;
    void (*setConnected) (bool) = nullptr;
    int (*clientCount)() = nullptr;

    FakeMaster()
    {
        if (handle == nullptr)
            return;
        setFrequency = reinterpret_cast<void (*) (int, double)> (dlsym (handle, "vekFakeMtsSetFrequency"));
        reset = reinterpret_cast<void (*)()> (dlsym (handle, "vekFakeMtsReset"));
        setConnected = reinterpret_cast<void (*) (bool)> (dlsym (handle, "vekFakeMtsSetConnected"));
        clientCount = reinterpret_cast<int (*)()> (dlsym (handle, "vekFakeMtsClientCount"));
        // Restores the fake master's default state, so each test starts from the same table and
        // connection.
        reset();
    }
    ~FakeMaster()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    // True only when all four control functions were resolved; the tests assert this before
    // calling any of them.
    bool ready() const { return setFrequency && reset && setConnected && clientCount; }
};

// Equal temperament at A4 = 440 Hz; for example, note 60 gives 440 · 2^(-9/12) ≈ 261.63 Hz.
double equalTempered (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }
} // namespace

TEST (MtsMasterLibrary, OnlyAbsolutePathsOfCompleteLibrariesAreUsed)
{
    EXPECT_STREQ (MtsMasterLibrary::systemLibraryPath, "/usr/local/lib/libMTS.so");
    EXPECT_EQ (MtsMasterLibrary::openForTesting ("/nonexistent/libMTS.so"), nullptr);
    EXPECT_EQ (MtsMasterLibrary::openForTesting ("libMTS.so"), nullptr); // never a library-path search
    EXPECT_EQ (MtsMasterLibrary::openForTesting (nullptr), nullptr);
    // A library that loads but lacks required entry points is rejected like a missing one.
    EXPECT_EQ (MtsMasterLibrary::openForTesting (VEK_FAKE_MTS_INCOMPLETE_LIBRARY), nullptr);

    // An unusable library still gives an offline client: no master, no retuning.
    auto wrapper = MtsClientWrapper::createForTesting (VEK_FAKE_MTS_INCOMPLETE_LIBRARY);
    ASSERT_NE (wrapper->client, nullptr);
    EXPECT_EQ (wrapper->library, nullptr);
    EXPECT_FALSE (wrapper->client->hasMaster());
    EXPECT_EQ (wrapper->client->retuningInSemitones (60), 0.0);
}

TEST (MtsMasterLibrary, RegistersWhileOpenAndRetunesFromTheMastersTable)
{
    FakeMaster master;
    ASSERT_TRUE (master.ready());
    // The count is taken as a baseline, so the test checks only the one registration this wrapper
    // adds.
    const int before = master.clientCount();
    {
        // The inner scope destroys the wrapper at its closing brace, which the final check relies
        // on.
        auto wrapper = MtsClientWrapper::createForTesting (VEK_FAKE_MTS_LIBRARY);
        ASSERT_NE (wrapper->library, nullptr);
        EXPECT_EQ (master.clientCount(), before + 1);
        EXPECT_EQ (wrapper->library->versionNumber(), 7);

        auto& client = *wrapper->client;
        EXPECT_TRUE (client.hasMaster());
        EXPECT_STREQ (client.scaleName(), "Fake 19-EDO");
        EXPECT_NEAR (client.retuningInSemitones (69), 0.0, 1e-12);

        // The table is live: a change in the master shows at once.
        master.setFrequency (69, 450.0);
        master.setFrequency (60, equalTempered (60) * std::exp2 (-0.3 / 12.0));
        // 450 Hz against 440 Hz is 12 · log2(450 / 440) ≈ 0.389 semitones sharp.
        EXPECT_NEAR (client.retuningInSemitones (69), 12.0 * std::log2 (450.0 / 440.0), 1e-9);
        EXPECT_NEAR (client.retuningInSemitones (60), -0.3, 1e-9);

        // After disconnecting, the client reports no master and zero retuning, even though the
        // table was changed.
        master.setConnected (false);
        EXPECT_FALSE (client.hasMaster());
        EXPECT_EQ (client.retuningInSemitones (69), 0.0);
    }
    EXPECT_EQ (master.clientCount(), before); // deregistered on the way out
}

TEST (MtsMasterLibrary, MicrotuningHoldsTheClientAndReportsTheMaster)
{
    FakeMaster master;
    ASSERT_TRUE (master.ready());
    VekMicrotuning tuning (MtsClientWrapper::createForTesting (VEK_FAKE_MTS_LIBRARY));
    EXPECT_TRUE (tuning.hasMtsMaster());
    EXPECT_EQ (tuning.getMtsScaleName(), "Fake 19-EDO");

    master.setConnected (false);
    EXPECT_FALSE (tuning.hasMtsMaster());
    EXPECT_TRUE (tuning.getMtsScaleName().isEmpty());

    // Replacing the client deregisters the old one.
    master.setConnected (true);
    // The count is taken while the client is still held, so the drop after replacing the client
    // can be checked.
    const int withClient = master.clientCount();
    tuning.setMtsClient (nullptr);
    EXPECT_EQ (master.clientCount(), withClient - 1);
    EXPECT_FALSE (tuning.hasMtsMaster());
}
