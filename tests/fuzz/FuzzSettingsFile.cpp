// Fuzz target: the settings file (~/.orvik/VEK-Vorn.xml) as it is found on disk, read by the
// settings store and by the parts that read typed values from it when the plug-in starts.
#include "FuzzSupport.h"

#include "core/VekConstants.h"
#include "core/VekProperties.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto home = vekfuzz::home();
    const auto settingsFile = home.getChildFile (".orvik").getChildFile ("VEK-Vorn.xml");
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithData (data, size);

    {
        // No factory bank: what a settings file may point at is only resolved, never written
        // into (this process may run with rights to the whole machine).
        VekProperties properties (nullptr, 0);

        const float scale = properties.getScale();
        properties.setScale (scale);
        const float clamped = properties.getScale();
        VEK_FUZZ_CHECK (std::isfinite (clamped) && clamped >= 0.1f && clamped <= 6.0f, "stored scale %g",
                        (double) clamped);

        const auto presets = properties.getDefaultPresetDirectory();
        VEK_FUZZ_CHECK (presets.isEmpty() || juce::File::isAbsolutePath (presets), "preset folder %s",
                        presets.toRawUTF8());

        juce::ignoreUnused (properties.readFileProperty (vek::sysexDirectoryProperty),
                            properties.readFileProperty ("tuningDirectory"),
                            properties.isMidiProgramChangeDisabled(), properties.isMidiOutputDisabled(),
                            properties.getProperty ("Colors", {}), properties.getProperty ("keyboardvisible", {}),
                            properties.getProperty ("BrowserScale", {}));
    }

    home.getChildFile (".orvik").deleteRecursively();
    return 0;
}
