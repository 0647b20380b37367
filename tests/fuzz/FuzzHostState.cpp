// Fuzz target: the binary state a host hands back to the plug-in when a project opens.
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
    r.core->setStateInformation (size > 0 ? data : nullptr, (int) size);
    vekfuzz::checkAfterLoad (r);

    // What was restored must survive a save and a restore of its own.
    juce::MemoryBlock saved;
    r.core->getStateInformation (saved);
    r.core->setStateInformation (saved.getData(), (int) saved.getSize());
    vekfuzz::checkParameters (r.core->getParams());
    return 0;
}
