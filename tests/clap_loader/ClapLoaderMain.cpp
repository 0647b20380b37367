// Entry point of the CLAP loader tests: a temporary HOME (the plug-in writes its settings and
// preset folder there), the built module opened and initialised once, as a host would.
#include <gtest/gtest.h>

#include <cstdio>

#include "ClapTestHost.h"
#include "support/HostXErrors.h"
#include "support/TempHome.h"

int main (int argc, char** argv)
{
    vektest::installHostXErrorHandling();
    vektest::TempHome::installForProcess();
    testing::InitGoogleTest (&argc, argv);

    auto& module = vekclap::ClapModule::get();

    if (! module.open (VEK_CLAP_PLUGIN_PATH))
    {
        std::fprintf (stderr, "cannot load %s: %s\n", VEK_CLAP_PLUGIN_PATH, module.error.c_str());
        return 1;
    }

    if (! module.entry->init (VEK_CLAP_PLUGIN_PATH))
    {
        std::fprintf (stderr, "clap_entry.init failed\n");
        return 1;
    }

    const int result = RUN_ALL_TESTS();
    module.entry->deinit();
    return result;
}
