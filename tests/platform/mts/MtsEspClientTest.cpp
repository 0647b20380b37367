/*
 * Tests MtsEspClient against fake master entry points. The fake entry points are free functions
 * that read the shared masterTable and masterConnected, so a test changes what the client sees by
 * writing those variables, with no need to rebuild the client.
 */
#include "mts/MtsEspClient.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
double masterTable[128];
bool masterConnected = true;
bool hasMasterEntry() { return masterConnected; }
const double* tableEntry() { return masterTable; }
const char* nameEntry() { return "Just 7-limit"; }
} // namespace

TEST (MtsEspClient, WithoutAMasterEveryNoteIsEqualTempered)
{
    MtsEspClient client;
    EXPECT_FALSE (client.hasMaster());
    for (int note : { 0, 60, 69, 127, 128, -1 })
        EXPECT_EQ (client.retuningInSemitones (note), 0.0);
    EXPECT_STREQ (client.scaleName(), "");
}

TEST (MtsEspClient, RetuningIsTheMastersDeviationInSemitones)
{
    for (int n = 0; n < 128; ++n)
        masterTable[n] = 440.0 * std::exp2 ((n - 69) / 12.0);
    masterTable[60] *= std::exp2 (0.25 / 12.0);  // a quarter tone up
    masterTable[64] *= std::exp2 (-0.137 / 12.0); // 13.7 cents down

    MtsEspClient::MasterEntryPoints entries;
    entries.hasMaster = hasMasterEntry;
    entries.tuningTable = tableEntry;
    entries.scaleName = nameEntry;
    MtsEspClient client (entries);

    masterConnected = true;
    EXPECT_TRUE (client.hasMaster());
    EXPECT_NEAR (client.retuningInSemitones (60), 0.25, 1e-9);
    EXPECT_NEAR (client.retuningInSemitones (64), -0.137, 1e-9);
    // A note 128 above 64 gets the same retuning as note 64.
    EXPECT_NEAR (client.retuningInSemitones (64 + 128), -0.137, 1e-9);
    EXPECT_NEAR (client.retuningInSemitones (69), 0.0, 1e-12);
    EXPECT_STREQ (client.scaleName(), "Just 7-limit");

    // Clearing the shared flag takes effect on the existing client, and its retuning drops back to
    // zero.
    masterConnected = false;
    EXPECT_FALSE (client.hasMaster());
    EXPECT_EQ (client.retuningInSemitones (60), 0.0);
}
