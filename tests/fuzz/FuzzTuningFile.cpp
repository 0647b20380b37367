// Fuzz target: the text of an AnaMark tuning file (.tun), imported into the engine's tuning
// and then played across the keyboard.
#include "FuzzSupport.h"

#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    vekfuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& r = vekfuzz::rig();
    auto& tuning = r.engine().getParamHelper()->microtuning;
    // The text as juce::File::loadFileAsString would give it: the bytes as they are.
    tuning.importScalaFile (juce::String::createStringFromData (data, (int) size), "fuzz.tun");
    vekfuzz::checkTuning (r.engine());
    vekfuzz::checkEngineRenders (r.engine(), { 0, 21, 127, 108 });
    return 0;
}
