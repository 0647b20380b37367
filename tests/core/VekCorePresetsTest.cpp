// Host state and preset files through the processor itself.
#include <gtest/gtest.h>

#include "core/Params.h"
#include "core/PresetCatalogue.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekProperties.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

namespace
{
// The id must name an existing parameter, because the pointer is used without a check. The plain
// value is converted to the parameter's 0..1 range and set through the notifying call, the same
// path a host or editor change takes.
void setPlain (VekCore& core, const char* id, float plain)
{
    auto* parameter = core.getParams().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

// A state block made by one core and loaded into another carries the parameter values, the MIDI
// map slot and the program name. The program path is never carried over: loading clears it,
// whatever either core held.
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
    // The target is given a path of its own first, so the empty path checked at the end shows that
    // loading cleared it rather than leaving it at its default.
    target.setProgramFullPath ("/somewhere/else.vekvornex");
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (target.getParams().getValue (vek::paramVcfCutoff), 0.3f);
    EXPECT_FLOAT_EQ (target.getParams().getValue (vek::paramEqBellGain), -7.5f);
    // Controller 74 reads back as the parameter's id string, the form the MIDI map keeps.
    EXPECT_EQ (target.getParams().midiMap.getSlot (74), "VcfCutoff");
    EXPECT_EQ (target.getProgramNameInternal(), "Warm Pad");
    EXPECT_EQ (target.getProgramFullPath(), "");
}

// Both an empty block (size 0) and a short block of arbitrary bytes are refused as state.
// Parameters and the program name stay as they were, and only the program path is cleared.
TEST (VekCorePresets, ForeignStateChangesOnlyThePath)
{
    VekCore core;
    setPlain (core, vek::paramNoise, 2.0f);
    core.setProgramNameInternal ("Keep");
    const char random[] = "\x13\x77 definitely not a state block";
    for (int size : { 0, (int) sizeof (random) })
    {
        // The path is set again on each pass, so each of the two sizes is shown to clear it.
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
    // The length field counts the document plus the two bytes written after it. The declared text
    // therefore ends inside the two trailing bytes instead of on the closing tag.
    block.writeInt ((int) document.getNumBytesAsUTF8() + 2);
    block.write (document.toRawUTF8(), document.getNumBytesAsUTF8());
    block.writeByte ((char) 0xE2);
    block.writeByte ((char) 0x82);
    core.setStateInformation (block.getData(), (int) block.getDataSize());
    // The Noise attribute of the program element still reaches the parameter, so the part of the
    // text before the processing instruction is read and applied.
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 1.0f);
}

// After a successful save the program name comes from the file name without its extension ("Bass
// 1.vekvornex" gives "Bass 1").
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

    // A path ending in "/" names a folder, so the save fails. The program path from the earlier
    // successful save stays in place.
    EXPECT_FALSE (core.savePreset (folder.getChildFile ("missing/..").getFullPathName() + "/"));
    EXPECT_EQ (core.getProgramFullPath(), file.getFullPathName());

    setPlain (core, vek::paramDcoRange, 0.0f);
    // While MIDI learn is on, loadPreset leaves the parameters untouched: DcoRange keeps the 0 set
    // just before.
    core.getParams().midiMap.midiLearn = true;
    core.loadPreset (file.getFullPathName());
    EXPECT_EQ (core.getParams().getValue (vek::paramDcoRange), 0.0f);

    core.getParams().midiMap.midiLearn = false;
    // The path is emptied first, so the check at the end shows that a load with MIDI learn off
    // sets the path to the loaded file.
    core.setProgramFullPath ({});
    core.loadPreset (file.getFullPathName());
    EXPECT_EQ (core.getParams().getValue (vek::paramDcoRange), 2.0f);
    EXPECT_EQ (core.getProgramFullPath(), file.getFullPathName());
    vektest::TempHome::wipe();
}

namespace
{
// A preset document whose description alone is `bytes` long.
juce::String presetWithDescription (int bytes)
{
    // Only the description's length depends on `bytes`; the markup around it is fixed. So `bytes`
    // equal to the size limit always gives a document over the limit, and limit - 200 gives one
    // under it as long as the markup stays under 200 bytes.
    return "<vek version=\"9\" description=\"" + juce::String::repeatedString ("x", bytes)
           + "\"><programs><program programname=\"Huge\" Noise=\"0.5\"/></programs></vek>";
}
} // namespace

// A save cut short by a full disk returns false. It leaves the old file's text and no second file
// in the folder, and changes neither the program path nor the name. A successful save, by
// contrast, renames the program.
TEST (VekCorePresets, FullDiskKeepsTheOldPresetAndReportsFailure)
{
    vektest::TempHome::wipe();
    const auto folder = juce::File (vektest::TempHome::path()).getChildFile ("p");
    ASSERT_TRUE (folder.createDirectory());
    VekCore core;
    const auto file = folder.getChildFile ("Pad.vekvornex");
    ASSERT_TRUE (core.savePreset (file.getFullPathName()));
    const auto before = file.loadFileAsString();
    // The saved preset must be over 4096 bytes, so that the second save of the same core is cut
    // off by the 4096-byte limit.
    ASSERT_GT (before.length(), 4096);

    // Path and name are moved away from the target, so the checks afterwards show that the failed
    // save took on neither.
    core.setProgramFullPath ("/elsewhere.vekvornex");
    core.setProgramNameInternal ("Elsewhere");
    bool saved = true;
    {
        // The kernel stops the new file at 4096 bytes, as a full disk did.
        const vektest::ScopedFileSizeLimit limit (4096);
        // Without an active limit the save would simply succeed and the checks that follow would
        // prove nothing.
        ASSERT_TRUE (limit.isActive());
        saved = core.savePreset (file.getFullPathName());
    }
    EXPECT_FALSE (saved);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_EQ (core.getProgramFullPath(), "/elsewhere.vekvornex");
    EXPECT_EQ (core.getProgramNameInternal(), "Elsewhere");
    vektest::TempHome::wipe();
}

// Each of the three readers refuses a document of vek::maxPresetDocumentBytes: the preset loader,
// the catalogue reader and the host state reader. A document 200 bytes shorter is read by the
// loader and the catalogue reader.
TEST (VekCorePresets, DocumentsOverTheSizeLimitAreRefusedByEveryReader)
{
    vektest::TempHome::wipe();
    const auto folder = juce::File (vektest::TempHome::path()).getChildFile ("p");
    ASSERT_TRUE (folder.createDirectory());
    VekCore core;
    setPlain (core, vek::paramNoise, 2.0f);
    core.setProgramFullPath ("/kept.vekvornex");

    const auto limit = vek::maxPresetDocumentBytes;
    const auto fits = folder.getChildFile ("Fits.vekvornex");
    const auto huge = folder.getChildFile ("Huge.vekvornex");
    ASSERT_TRUE (fits.replaceWithText (presetWithDescription (limit - 200)));
    ASSERT_TRUE (huge.replaceWithText (presetWithDescription (limit)));

    // The loader: refused, with a message, nothing changes.
    const auto refused = core.loadPreset (huge.getFullPathName());
    EXPECT_TRUE (refused.failed());
    // The refusal message names the file and gives the limit in readable form.
    EXPECT_TRUE (refused.getErrorMessage().contains ("Huge.vekvornex") && refused.getErrorMessage().contains ("4 MB"))
        << refused.getErrorMessage();
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 2.0f);
    EXPECT_EQ (core.getProgramFullPath(), "/kept.vekvornex");

    // The catalogue reader.
    PresetData entry;
    entry.fullPath = huge.getFullPathName();
    // The catalogue reader gives no error value here; a refused file shows as an entry whose
    // description stays empty.
    PresetCatalogue::loadXmlData (entry);
    EXPECT_TRUE (entry.description.isEmpty());
    entry.fullPath = fits.getFullPathName();
    PresetCatalogue::loadXmlData (entry);
    // For the fitting file the full description is read, with its length equal to the `bytes`
    // passed in.
    EXPECT_EQ (entry.description.length(), limit - 200);

    // A document just under the limit still loads.
    EXPECT_TRUE (core.loadPreset (fits.getFullPathName()).wasOk());
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 0.5f);

    // The host state: a block with a larger document is refused like a damaged one.
    setPlain (core, vek::paramNoise, 2.0f);
    const auto text = presetWithDescription (limit);
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    // The length field matches the text exactly, so the block is well formed and only its size can
    // cause the refusal.
    block.writeInt ((int) text.getNumBytesAsUTF8());
    block.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    core.setStateInformation (block.getData(), (int) block.getDataSize());
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 2.0f);
    vektest::TempHome::wipe();
}

TEST (VekCorePresets, LoopingLinksInThePresetFolderDoNotStallConstruction)
{
    // Two links back to ancestors and a Wine-like drive link to "/": the start-up search walked
    // such a tree for ever (or through the whole file system).
    vektest::TempHome::wipe();
    const auto folder = juce::File (vektest::TempHome::path()).getChildFile ("My Presets");
    ASSERT_TRUE (folder.getChildFile ("Bank/Tag").createDirectory());
    // createSymbolicLink is called on the target, so this makes Bank/Tag/loop point back at the
    // preset folder itself.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Bank/Tag/loop"), true));
    ASSERT_TRUE (folder.getChildFile ("Bank").createSymbolicLink (folder.getChildFile ("Bank/Tag/back"), true));
    ASSERT_TRUE (folder.getChildFile ("Wine/dosdevices").createDirectory());
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (folder.getChildFile ("Wine/dosdevices/z:"), true));
    {
        // The store sits in its own scope, so it is destroyed before either core is built.
        VekProperties store (nullptr, 0);
        ASSERT_TRUE (store.setProperty (store.specialPresetsDirectoryKey, folder.getFullPathName()));
    }
    {
        VekCore writer;
        setPlain (writer, vek::paramNoise, 1.5f);
        // The writer saves Noise 1.5, so the loaded value checked at the end shows that this exact
        // file was loaded and not some default.
        ASSERT_TRUE (writer.savePreset (folder.getChildFile ("Bank/Tag/default.vekvornex").getFullPathName()));
    }

    VekCore core;
    EXPECT_EQ (core.getProgramFullPath(), folder.getChildFile ("Bank/Tag/default.vekvornex").getFullPathName());
    EXPECT_FLOAT_EQ (core.getParams().getValue (vek::paramNoise), 1.5f);
    vektest::TempHome::wipe();
}
