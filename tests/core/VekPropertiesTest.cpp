// The settings store under a temporary HOME: the settings file and its keys, the preset
// folder's resolution order, the scale clamp, unique and safe file names, and the unpacking
// of a small injected factory bank.
#include <gtest/gtest.h>

#include "core/VekProperties.h"
#include "core/VekUtf8.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
juce::File home() { return juce::File (vektest::TempHome::path()); }
juce::File settingsFile() { return home().getChildFile (".orvik/VEK-Vorn.xml"); }
// The preset folder beside the settings file, used whenever the special folder setting does not
// name a usable folder.
juce::File thirdPresetFolder() { return home().getChildFile (".orvik/VEK-Vorn/presets"); }

// The settings file as it is on disk (not what a store holds in memory).
std::unique_ptr<juce::PropertiesFile> readSettingsFromDisk()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    // doNotSave keeps this reader from ever writing the file back. ignoreCaseOfKeyNames matches
    // keys the way the store does.
    options.doNotSave = true;
    return std::make_unique<juce::PropertiesFile> (settingsFile(), options);
}

void writeSetting (const juce::String& key, const juce::String& value)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    // Creates the settings folder first, so the file can be saved before any store has made it.
    settingsFile().getParentDirectory().createDirectory();
    juce::PropertiesFile file (settingsFile(), options);
    file.setValue (key, value);
    ASSERT_TRUE (file.save());
}

class VekPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override { vektest::TempHome::wipe(); }
    void TearDown() override { vektest::TempHome::wipe(); }
};
} // namespace

TEST_F (VekPropertiesTest, FirstStartWritesHintAndCreatesPresetFolderBesideSettings)
{
    {
        VekProperties store (nullptr, 0);
        // The returned directory always ends with a slash.
        EXPECT_EQ (store.getDefaultPresetDirectory(), thirdPresetFolder().getFullPathName() + "/");
        EXPECT_TRUE (thirdPresetFolder().isDirectory());
        // Without a bank there is nothing to unpack, yet the empty new folder still reports the
        // need.
        EXPECT_TRUE (store.getNeedsFactoryPresets());
    }
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (readSettingsFromDisk()->getValue ("specialPresetsDirectory"),
               "enter presets directory path here (needs write permissions)!");
}

TEST_F (VekPropertiesTest, RelativeSpecialFolderIsReplacedByHintAbsoluteOneIsKept)
{
    writeSetting ("specialPresetsDirectory", "relative/presets");
    {
        // A relative path is discarded and the hint text is put back in its place.
        VekProperties store (nullptr, 0);
        EXPECT_EQ (store.getProperty ("specialPresetsDirectory", {}),
                   "enter presets directory path here (needs write permissions)!");
    }
    writeSetting ("specialPresetsDirectory", "~/Missing");
    VekProperties store (nullptr, 0);
    // A path starting with "~" counts as absolute and is kept even though the folder does not
    // exist.
    EXPECT_EQ (store.getProperty ("specialPresetsDirectory", {}), "~/Missing");
}

TEST_F (VekPropertiesTest, UserFolderWinsOverSettingsFolderOnlyWhenItExists)
{
    writeSetting ("specialPresetsDirectory", "~/MyPresets");
    {
        VekProperties store (nullptr, 0);
        // The special folder is used only once it exists. Until then the fallback folder beside
        // the settings file is returned.
        EXPECT_EQ (store.getDefaultPresetDirectory(), thirdPresetFolder().getFullPathName() + "/");
    }
    ASSERT_TRUE (home().getChildFile ("MyPresets").createDirectory());
    VekProperties store (nullptr, 0);
    EXPECT_EQ (store.getDefaultPresetDirectory(), home().getChildFile ("MyPresets").getFullPathName() + "/");

    // An absolute path works the same way.
    store.setProperty ("specialPresetsDirectory", home().getChildFile ("MyPresets").getFullPathName());
    EXPECT_EQ (store.getDefaultPresetDirectory(), home().getChildFile ("MyPresets").getFullPathName() + "/");
}

TEST_F (VekPropertiesTest, ReadOnlyUserFolderIsNotUsed)
{
    auto folder = home().getChildFile ("ReadOnly");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.setReadOnly (true));
    writeSetting ("specialPresetsDirectory", folder.getFullPathName());
    VekProperties store (nullptr, 0);
    // The expectation depends on whether the folder is really unwritable for this process.
    if (folder.hasWriteAccess()) // running as root: every folder is writable
        EXPECT_EQ (store.getDefaultPresetDirectory(), folder.getFullPathName() + "/");
    else
        EXPECT_EQ (store.getDefaultPresetDirectory(), thirdPresetFolder().getFullPathName() + "/");
    // Restores write access, so the wipe in TearDown can delete the folder.
    folder.setReadOnly (false);
}

TEST_F (VekPropertiesTest, SpecialFolderThatIsAFileCountsAsMissing)
{
    const auto file = home().getChildFile ("NotAFolder");
    ASSERT_TRUE (file.replaceWithText ("x"));
    writeSetting ("specialPresetsDirectory", file.getFullPathName());
    VekProperties store (nullptr, 0);
    // A path naming a regular file is treated like a missing folder. The fallback folder is
    // created and the file is left untouched.
    EXPECT_EQ (store.getDefaultPresetDirectory(), thirdPresetFolder().getFullPathName() + "/");
    EXPECT_TRUE (thirdPresetFolder().isDirectory());
    // The setting itself stays, as for a missing folder.
    EXPECT_EQ (store.getProperty ("specialPresetsDirectory", {}), file.getFullPathName());
    EXPECT_EQ (file.loadFileAsString(), "x");
}

TEST_F (VekPropertiesTest, TwoStoresInOneProcessKeepEachOthersKeys)
{
    // Both instances open the file before either changes anything.
    VekProperties first (nullptr, 0);
    VekProperties second (nullptr, 0);
    // Each save merges with the file as it is on disk rather than writing this store's stale copy.
    // Otherwise second's writes would lose "Colors", and first's later saves would lose "scale".
    ASSERT_TRUE (first.setProperty ("Colors", "ff000000;"));
    ASSERT_TRUE (second.setScale (1.5f));
    ASSERT_TRUE (second.setProperty ("midiDeviceName", "Synth Out"));
    // A key removed by one store stays removed, even though the other store added it after this
    // one had loaded.
    ASSERT_TRUE (first.removeProperty ("midiDeviceName"));
    ASSERT_TRUE (first.setProperty ("BrowserScale", "1.1"));

    auto disk = readSettingsFromDisk();
    EXPECT_EQ (disk->getValue ("Colors"), "ff000000;");
    EXPECT_DOUBLE_EQ (disk->getDoubleValue ("scale"), 1.5);
    EXPECT_FALSE (disk->containsKey ("midiDeviceName"));
    EXPECT_EQ (disk->getValue ("BrowserScale"), "1.1");
    EXPECT_EQ (disk->getValue ("specialPresetsDirectory"), "enter presets directory path here (needs write permissions)!");
}

// The second process of TwoProcessesKeepEachOthersKeys (started by it, never on its own).
TEST (VekPropertiesSecondProcess, DISABLED_WritesItsKeys)
{
    // The key prefix comes from the environment. The DISABLED_ prefix keeps this test from running
    // unless the parent starts it with --gtest_also_run_disabled_tests.
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("VEK_SETTINGS_WRITER", {});
    ASSERT_TRUE (prefix.isNotEmpty());
    VekProperties store (nullptr, 0);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (store.setProperty (prefix + juce::String (i), juce::String (i)));
}

TEST_F (VekPropertiesTest, TwoProcessesKeepEachOthersKeys)
{
    // This process's store opens the file before the other process writes anything.
    VekProperties store (nullptr, 0);

    // The child inherits the environment at start, so both variables are set just before it starts
    // and removed right after. The shared-home variable hands the child this test's temporary
    // HOME.
    setenv (vektest::TempHome::sharedHomeVariable, vektest::TempHome::path().c_str(), 1);
    setenv ("VEK_SETTINGS_WRITER", "other", 1);
    juce::ChildProcess other;
    const bool started = other.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=VekPropertiesSecondProcess.DISABLED_WritesItsKeys" });
    unsetenv (vektest::TempHome::sharedHomeVariable);
    unsetenv ("VEK_SETTINGS_WRITER");
    ASSERT_TRUE (started);

    // Half of this process's keys while the other one writes, half after it finished.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE (store.setProperty ("this" + juce::String (i), juce::String (i)));
    // Reading all output waits for the child to finish. The output is attached to a failing
    // exit-code check.
    const auto output = other.readAllProcessOutput();
    ASSERT_EQ (other.getExitCode(), 0u) << output;
    for (int i = 15; i < 30; ++i)
        ASSERT_TRUE (store.setProperty ("this" + juce::String (i), juce::String (i)));

    // Sixty keys from two processes, with no key lost to either process's saves.
    auto disk = readSettingsFromDisk();
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ (disk->getValue ("this" + juce::String (i)), juce::String (i));
        EXPECT_EQ (disk->getValue ("other" + juce::String (i)), juce::String (i));
    }
}

TEST_F (VekPropertiesTest, FullDiskKeepsTheSettingsFileAndSaysSo)
{
    VekProperties store (nullptr, 0);
    ASSERT_TRUE (store.setProperty ("Colors", "ff000000;"));
    const auto before = settingsFile().loadFileAsString();

    bool written = true;
    {
        // Limits file size to the current file's length, so any save that grows the file fails
        // part-way through.
        const vektest::ScopedFileSizeLimit limit ((rlim_t) before.getNumBytesAsUTF8());
        ASSERT_TRUE (limit.isActive());
        written = store.setProperty ("midiDeviceName", juce::String::repeatedString ("long name ", 100));
    }
    EXPECT_FALSE (written);
    // A failed save leaves the previous file byte for byte. setProperty returning false is how the
    // failure is reported.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    // This instance goes on with the value.
    EXPECT_TRUE (store.getProperty ("midiDeviceName", {}).startsWith ("long name"));
    // Only the settings file remains in its folder, so the failed save leaves no partial or
    // temporary file behind.
    EXPECT_EQ (settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (VekPropertiesTest, PropertiesAreSavedAtOnceAndKeysIgnoreCase)
{
    VekProperties store (nullptr, 0);
    EXPECT_EQ (store.getProperty ("midiDeviceName", "none"), "none");

    store.setProperty ("midiDeviceName", "Synth Out");
    store.setProperty ("BrowserScale", "120");
    store.setProperty ("PreviousSampleSavePathKey", "/tmp");
    // Keys ignore case on lookup as well as on disk.
    EXPECT_EQ (store.getProperty ("MIDIDEVICENAME", {}), "Synth Out");

    // Every setProperty saves at once; no explicit flush is needed before reading the disk.
    auto disk = readSettingsFromDisk();
    EXPECT_EQ (disk->getValue ("midiDeviceName"), "Synth Out");
    EXPECT_EQ (disk->getValue ("BrowserScale"), "120");
    EXPECT_EQ (disk->getValue ("PreviousSampleSavePathKey"), "/tmp");
}

TEST_F (VekPropertiesTest, ScaleDefaultsAndClamps)
{
    VekProperties store (nullptr, 0);
    // 0.7 is the scale when the file has no "scale" key.
    EXPECT_FLOAT_EQ (store.getScale(), 0.7f);
    EXPECT_EQ (store.scaleKey, "scale");

    struct Case { float given; double stored; };
    // The stored value is clamped to the range 0.1 to 6.0. Infinity is clamped to 6.0, and NaN
    // falls back to the 0.7 default. The 0.1f and 0.7f expectations are float values widened to
    // double, so the store keeps a float, not the double 0.1.
    const Case cases[] = { { 10.0f, 6.0 }, { 0.05f, 0.1f }, { 1.25f, 1.25 }, { -3.0f, 0.1f },
                           { std::numeric_limits<float>::infinity(), 6.0 },
                           { std::numeric_limits<float>::quiet_NaN(), 0.7f } };
    for (const auto& c : cases)
    {
        store.setScale (c.given);
        EXPECT_DOUBLE_EQ (readSettingsFromDisk()->getDoubleValue ("scale"), c.stored) << c.given;
    }
}

TEST_F (VekPropertiesTest, DamagedSettingsFileIsRepairedBeforeItIsRead)
{
    // Damaged or hand-edited in another encoding: the file loses the instruction that would
    // hang JUCE's parser, every key keeps its value (Latin-1 text read as JUCE reads it), and
    // the file is valid UTF-8 afterwards.
    settingsFile().getParentDirectory().createDirectory();
    // The file holds a processing instruction after an element, a value byte that is not UTF-8,
    // and an unfinished multi-byte sequence at the very end.
    const char bytes[] = "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"scale\" val=\"1.25\"/><?x?>+\n"
                         "  <VALUE name=\"midiDeviceName\" val=\"Ger\xE4t\"/>\n</PROPERTIES>\n\xE2\x82";
    ASSERT_TRUE (settingsFile().replaceWithData (bytes, sizeof (bytes) - 1));

    VekProperties store (nullptr, 0);
    EXPECT_FLOAT_EQ (store.getScale(), 1.25f);
    // The expected value is the same text, written in UTF-8.
    EXPECT_EQ (store.getProperty ("midiDeviceName", {}), juce::String::fromUTF8 ("Ger\xC3\xA4t"));

    juce::MemoryBlock onDisk;
    // The raw bytes are checked, not JUCE's reading of them, so the repaired file itself must be
    // valid UTF-8.
    ASSERT_TRUE (settingsFile().loadFileAsData (onDisk));
    EXPECT_TRUE (VekUtf8::isValid (static_cast<const char*> (onDisk.getData()), onDisk.getSize()));
}

TEST_F (VekPropertiesTest, SettingsFileWithStrayBytesIsReadSafely)
{
    // Found by fuzzing: bytes that are not UTF-8 in an otherwise harmless file made JUCE's
    // parser read past the end of its buffer. Each case must load without fault and leave a
    // valid UTF-8 file behind.
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "broken attribute, 0xFF at the end",
          std::string ("<?xml version=\"1.0\"?<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"sCal><PROPERTIES>"
                       "<VALUE nae\" val=\"n\xFF\xFFme=\"\xFF") },
        { "lead byte without its continuation", std::string ("<PROPERTIES><VALUE name=\"scale\" val=\"1.5\"/>\xC3</PROPERTIES>") },
        { "only stray bytes", std::string ("\xFE\xFF\xFF") },
        // Found by fuzzing: JUCE's binary layout with a key that is not UTF-8.
        { "binary layout, key with stray bytes", std::string ("PROP\000 \000\021\377\377\377\377\377\377\001\323\360\360\360\360\360\360\360\360\360\360\360\360A\000\323", 31) },
        // Found by fuzzing: not XML, so JUCE reads it in its binary layout, and one value holds
        // an instruction inside an element, on which the next save's XML check looped for ever.
        { "binary layout, value with an instruction inside an element",
          std::string ("PROPERTIES>\000< S><V\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302\302<eval=\042na\377<V21<\077xml \077xml versiok=ion=\0422.0\042\077>\300O\257RPERTI<!-->=\0422.0\042\077>\300\257ROPERTI<!-->\300\257ROPERTSALUE name=\042I<!-->\300\257ROPERTS>0VAL nalROPE.0&\077hPERTIES>RTI<!-->\300PERIES>", 245) },
    };
    for (const auto& c : cases)
    {
        settingsFile().getParentDirectory().createDirectory();
        // Each case starts from exactly these bytes, replacing the file the previous case left
        // behind.
        ASSERT_TRUE (settingsFile().replaceWithData (c.bytes.data(), c.bytes.size())) << c.name;
        {
            VekProperties store (nullptr, 0);
            const float scale = store.getScale();
            // Any case must still yield a usable scale, finite and above zero.
            EXPECT_TRUE (std::isfinite (scale) && scale > 0.0f) << c.name;
        }
        // The store has been destroyed by now, so whatever it last saved is what gets checked.
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (settingsFile().loadFileAsData (onDisk)) << c.name;
        EXPECT_TRUE (VekUtf8::isValid (static_cast<const char*> (onDisk.getData()), onDisk.getSize())) << c.name;
    }
}

TEST_F (VekPropertiesTest, ValuesThatWouldHangTheSettingsWriterAreStoredSafely)
{
    // JUCE's writer parses every value as XML; an instruction followed by text inside an element
    // made it loop for ever. Such a value is stored without the instruction, and saving ends.
    VekProperties store (nullptr, 0);
    store.setProperty ("tuningDirectory", "<A><?x?>text</A>");
    // The instruction is removed only where it sits inside an element. The stored value and the
    // value in memory agree.
    EXPECT_EQ (store.getProperty ("tuningDirectory", {}), "<A>text</A>");
    EXPECT_EQ (readSettingsFromDisk()->getValue ("tuningDirectory"), "<A>text</A>");
    store.setProperty ("tuningDirectory", "plain <?text?> outside any element");
    // The same instruction outside any element is kept as written.
    EXPECT_EQ (store.getProperty ("tuningDirectory", {}), "plain <?text?> outside any element");
}

TEST_F (VekPropertiesTest, ReadFilePropertyFallsBackToPresetFolder)
{
    VekProperties store (nullptr, 0);
    const auto presets = store.getDefaultPresetDirectory();
    // With no setting, the preset folder is returned.
    EXPECT_EQ (store.readFileProperty ("tuningDirectory"), presets);

    auto tunings = home().getChildFile ("Tunings");
    ASSERT_TRUE (tunings.createDirectory());
    store.setProperty ("tuningDirectory", tunings.getFullPathName() + "/");
    // The key is looked up ignoring case, like every other property.
    EXPECT_EQ (store.readFileProperty ("TUNINGDIRECTORY"), tunings.getFullPathName() + "/");

    ASSERT_TRUE (tunings.deleteRecursively());
    // A folder that no longer exists falls back to the preset folder, even though the setting is
    // still stored.
    EXPECT_EQ (store.readFileProperty ("tuningDirectory"), presets);

    store.setProperty ("sysexDirectory", "not/absolute");
    // A relative path falls back as well.
    EXPECT_EQ (store.readFileProperty ("sysexDirectory"), presets);
}

TEST_F (VekPropertiesTest, MidiSwitchesReadFromSettings)
{
    VekProperties store (nullptr, 0);
    EXPECT_FALSE (store.isMidiProgramChangeDisabled());
    EXPECT_FALSE (store.isMidiOutputDisabled());
    // The switches are read from the settings on each call, and key case does not matter.
    store.setProperty ("midiprogramchangedisabled", "1");
    store.setProperty ("MidiOutputDisabled", "1");
    EXPECT_TRUE (store.isMidiProgramChangeDisabled());
    EXPECT_TRUE (store.isMidiOutputDisabled());
}

TEST (VekPropertiesStatics, AddPresetSubFolder)
{
    // Appends "presets/" to a path that already ends with a slash.
    EXPECT_EQ (VekPropertiesBase::addPresetSubFolder ("/a/VEK-Vorn/"), "/a/VEK-Vorn/presets/");
}

TEST_F (VekPropertiesTest, UniqueFilenameNeverReturnsAnExistingFile)
{
    auto folder = home().getChildFile ("unique");
    ASSERT_TRUE (folder.createDirectory());
    const auto a = folder.getChildFile ("A.vekvornex");
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (a), a);

    ASSERT_TRUE (a.create());
    // A taken name gets "_" plus a three-digit counter before the extension, starting at 000. The
    // first free number is used.
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (a), folder.getChildFile ("A_000.vekvornex"));
    ASSERT_TRUE (folder.getChildFile ("A_000.vekvornex").create());
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (a), folder.getChildFile ("A_001.vekvornex"));

    const auto plain = folder.getChildFile ("Patch");
    // A folder of the same name counts as taken, and a name without an extension gets the bare
    // suffix.
    ASSERT_TRUE (plain.createDirectory()); // a folder counts as taken too
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (plain), folder.getChildFile ("Patch_000"));

    // Creates A_000 through A_998. With A and every numbered name taken, both calls return an
    // empty File instead of an existing one.
    for (int n = 0; n < 999; ++n)
        ASSERT_TRUE (folder.getChildFile ("A_" + juce::String (n).paddedLeft ('0', 3) + ".vekvornex").create());
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (a), juce::File());
    EXPECT_EQ (VekPropertiesBase::makeFreePresetFile (folder, "A", "vekvornex"), juce::File());

    // An empty File in gives an empty File out.
    EXPECT_EQ (VekPropertiesBase::getUniqueFilename (juce::File()), juce::File());
}

TEST (VekPropertiesStatics, SafePresetNamesStayInsideTheirFolder)
{
    struct Case { const char* text; const char* name; };
    // Separators, tabs, ':' and '?' become '_', and leading dots are dropped. Empty or blank
    // results become "Untitled". For "../../etc/passwd", the slashes give ".._.._etc_passwd", and
    // dropping the two leading dots leaves "_.._etc_passwd".
    const Case cases[] = {
        { "Warm Pad", "Warm Pad" },
        { "../../etc/passwd", "_.._etc_passwd" },
        { "..", "Untitled" },
        { ".", "Untitled" },
        { "", "Untitled" },
        { "   ", "Untitled" },
        { ".hidden", "hidden" },
        { "a/b\\c", "a_b_c" },
        { "tab\there", "tab_here" },
        { "Bass: 1?", "Bass_ 1_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VekPropertiesBase::makeSafePresetName (c.text), juce::String (c.name)) << c.text;

    // The folder need not exist, since only the returned file's parent is compared.
    const juce::File folder ("/tmp/presets");
    for (const auto& c : cases)
    {
        const auto file = VekPropertiesBase::makeFreePresetFile (folder, c.text, "vekvornex");
        // Whatever the text, the new file's parent is the given folder itself.
        EXPECT_EQ (file.getParentDirectory(), folder) << c.text;
    }
}
