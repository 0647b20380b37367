// Host state and preset files through the processor itself.
#include <gtest/gtest.h>

#include "core/Params.h"
#include "core/VekCore.h"
#include "support/TempHome.h"

namespace
{
void setPlain (VekCore& core, const char* id, float plain)
{
    auto* parameter = core.getParams().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

TEST (VekCorePresets, HostStateRoundTripKeepsNameAndClearsPath)
{
    VekCore source;
    setPlain (source, vek::paramVcfCutoff, 0.3f);
    setPlain (source, vek::paramEqBellGain, -7.5f);
    source.getParams().midiMap.setSlot (74, vek::paramVcfCutoff);
    source.setProgramNameInternal ("Warm Pad");
    source.setProgramFullPath ("/presets/Warm Pad.vekvornex");
    juce::MemoryBlock block;
    source.getStateInformation (block);

    VekCore target;
    target.setProgramFullPath ("/somewhere/else.vekvornex");
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (target.getParams().getValue (vek::paramVcfCutoff), 0.3f);
    EXPECT_FLOAT_EQ (target.getParams().getValue (vek::paramEqBellGain), -7.5f);
    EXPECT_EQ (target.getParams().midiMap.getSlot (74), "VcfCutoff");
    EXPECT_EQ (target.getProgramNameInternal(), "Warm Pad");
    EXPECT_EQ (target.getProgramFullPath(), "");
}

TEST (VekCorePresets, ForeignStateChangesOnlyThePath)
{
    VekCore core;
    setPlain (core, vek::paramNoise, 2.0f);
    core.setProgramNameInternal ("Keep");
    const char random[] = "\x13\x77 definitely not a state block";
    for (int size : { 0, (int) sizeof (random) })
    {
        core.setProgramFullPath ("/p.vekvornex");
        core.setStateInformation (random, size);
        EXPECT_EQ (core.getProgramFullPath(), "");
        EXPECT_EQ (core.getProgramNameInternal(), "Keep");
        EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 2.0f);
    }
}

TEST (VekCorePresets, DamagedStateTextStillLoads)
{
    // A host state block (magic number, text length, text) whose text holds a processing
    // instruction followed by text (which hangs JUCE's parser as it stands) and ends in a
    // cut-off UTF-8 sequence (read past the end of the block as it stands).
    VekCore core;
    const juce::String document ("<vek><programs><program programname=\"S\" Noise=\"1\"/><?x?>t</programs></vek>");
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) document.getNumBytesAsUTF8() + 2);
    block.write (document.toRawUTF8(), document.getNumBytesAsUTF8());
    block.writeByte ((char) 0xE2);
    block.writeByte ((char) 0x82);
    core.setStateInformation (block.getData(), (int) block.getDataSize());
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 1.0f);
}

TEST (VekCorePresets, SaveAndLoadPresetFiles)
{
    vektest::TempHome::wipe();
    const auto folder = juce::File (vektest::TempHome::path()).getChildFile ("p");
    ASSERT_TRUE (folder.createDirectory());

    VekCore core;
    setPlain (core, vek::paramDcoRange, 2.0f);
    const auto file = folder.getChildFile ("Bass 1.vekvornex");
    EXPECT_TRUE (core.savePreset (file.getFullPathName()));
    EXPECT_EQ (core.getProgramNameInternal(), "Bass 1");

    EXPECT_FALSE (core.savePreset (folder.getChildFile ("missing/..").getFullPathName() + "/"));
    EXPECT_EQ (core.getProgramFullPath(), file.getFullPathName());

    setPlain (core, vek::paramDcoRange, 0.0f);
    core.getParams().midiMap.midiLearn = true;
    core.loadPreset (file.getFullPathName());
    EXPECT_EQ (core.getParams().getValue (vek::paramDcoRange), 0.0f);

    core.getParams().midiMap.midiLearn = false;
    core.setProgramFullPath ({});
    core.loadPreset (file.getFullPathName());
    EXPECT_EQ (core.getParams().getValue (vek::paramDcoRange), 2.0f);
    EXPECT_EQ (core.getProgramFullPath(), file.getFullPathName());
    vektest::TempHome::wipe();
}
