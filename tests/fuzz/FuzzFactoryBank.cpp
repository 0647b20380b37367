// Fuzz target: the factory bank document, unpacked into an empty preset folder on a first
// start. Every file it writes must land below the preset folder.
#include "FuzzSupport.h"

#include "core/VekProperties.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    return 0;
}

namespace
{
// Every file below root, as full paths.
juce::StringArray filesBelow (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getFullPathName());
    return paths;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto home = vekfuzz::home();
    juce::File presetFolder;
    {
        VekProperties properties (reinterpret_cast<const char*> (data), (int) size);
        presetFolder = juce::File (properties.getDefaultPresetDirectory());
        VEK_FUZZ_CHECK (presetFolder.isAChildOf (home), "preset folder %s outside HOME",
                        presetFolder.getFullPathName().toRawUTF8());
        properties.createFactoryPresets();
    }

    // Nothing besides the settings file is written outside the preset folder.
    const auto settingsFile = home.getChildFile (".orvik").getChildFile ("VEK-Vorn.xml");
    for (const auto& path : filesBelow (home))
        VEK_FUZZ_CHECK (juce::File (path) == settingsFile || juce::File (path).isAChildOf (presetFolder),
                        "bank wrote %s", path.toRawUTF8());

    presetFolder.deleteRecursively();
    return 0;
}
