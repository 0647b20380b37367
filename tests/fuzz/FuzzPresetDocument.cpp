// Fuzz target: a preset document as text, loaded the way a preset file is loaded.
#include "FuzzSupport.h"

#include "core/VekCore.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    vekfuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& r = vekfuzz::rig();
    // The text as juce::File::loadFileAsString would give it: the bytes as they are.
    const auto text = juce::String::createStringFromData (data, (int) size);
    r.core->loadPresetByString (text, vekfuzz::home().getChildFile ("fuzz.vekvornex").getFullPathName(), "fuzz");
    vekfuzz::checkAfterLoad (r);
    return 0;
}
