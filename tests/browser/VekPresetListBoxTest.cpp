/*
 * Tests for the preset list box: a scan turns a folder tree into the catalogue `allPresets`, and
 * search, filters and sorting turn it into the shown rows `visiblePresets`. Bank, folder and tags
 * are derived from each file's relative path, and a document's attributes can override them. Star
 * clicks toggle favourites and write them to "favorite.txt" in the preset root; the next scan
 * reads that file back, and other lists or processes sharing it keep their lines. The scan runs on
 * a worker, and its results reach the list only through the message thread. Most tests share the
 * `ScannedTree` fixture, which scans once in `SetUp` before the test body changes the list.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "BrowserTestSupport.h"
#include "browser/VekPresetListBox.h"
#include "panels/PanelTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/Patience.h"

using namespace browsertest;

namespace
{
// Returns a pointer into `entries` to the first entry whose name matches exactly, or nullptr. The
// pointer stays valid only while the array is not changed.
const PresetData* findByName (const juce::Array<PresetData>& entries, const juce::String& name)
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// A tree with banks in folders, a preset in the root, meta attributes that override the
// folders, a broken file and a file that is not a preset.
struct ScannedTree : ::testing::Test
{
    // Eight files are created, seven of them with the preset extension. "notes.txt" must not
    // become an entry. The assert aborts the test before its body runs if the scan does not
    // finish.
    void SetUp() override
    {
        tree.add ("Factory/Bass/Lead.vekvornex");
        tree.add ("Factory/Bass/Deep/Sub.vekvornex");
        // The description keeps its line break, which is checked later.
        tree.add ("Factory/Solo.vekvornex", attributes ({ { "author", "Ann" }, { "description", "bright\nlead" } }));
        // The soundbank attribute replaces the bank taken from the path. The double space in the
        // tags attribute yields an empty tag between "Pad" and "Warm".
        tree.add ("Factory/Pads/Warm Pad.vekvornex", attributes ({ { "soundbank", "Keys" }, { "tags", "Pad  Warm" } }));
        tree.add ("Top.vekvornex");
        // The XML is unreadable, but the entry must still exist with its path-derived values.
        tree.addRaw ("Factory/Bass/Broken.vekvornex", "<VEK-Vornex author=\"x\" <<< not a document");
        tree.addRaw ("Factory/Bass/Empty.vekvornex", "");
        tree.addRaw ("Factory/notes.txt", "not a preset");
        ASSERT_TRUE (scanAll (list, tree.root));
    }

    PresetTree tree;
    // Declared after `tree`, so the temporary root already exists when the list is built from its
    // path.
    VekPresetListBox list { tree.root.getFullPathName(), 1.0f };
};
} // namespace

TEST_F (ScannedTree, EveryPresetFileBecomesAnEntryInNaturalPathOrderAndBrokenFilesKeepTheirPathValues)
{
    // The expected order follows the relative paths compared as text, without grouping folders
    // first. "Factory/Bass/Deep/Sub" falls between "Broken" and "Empty", and "Top" in the root
    // comes last.
    EXPECT_EQ (visibleNames (list),
               juce::StringArray ({ "Broken", "Sub", "Empty", "Lead", "Warm Pad", "Solo", "Top" }));
    ASSERT_EQ (list.allPresets.size(), 7);
    // Each entry's index must equal its position in the catalogue.
    for (int i = 0; i < list.allPresets.size(); ++i)
        EXPECT_EQ (list.allPresets[i].index, i);

    const auto* broken = findByName (list.allPresets, "Broken");
    ASSERT_NE (broken, nullptr);
    // From the path "Factory/Bass", the bank is "Factory" and the only tag is "Bass". The author
    // stays empty because the document could not be read.
    EXPECT_EQ (broken->soundbank, "Factory");
    EXPECT_EQ (broken->tags, juce::StringArray ({ "Bass" }));
    EXPECT_TRUE (broken->author.isEmpty());
    EXPECT_NE (findByName (list.allPresets, "Empty"), nullptr);
}

TEST_F (ScannedTree, BankFolderAndTagComeFromThePathUnlessTheDocumentSaysOtherwise)
{
    struct Case
    {
        const char* name;
        const char* relativePath;
        const char* soundbank;
        const char* folder;
        juce::StringArray tags;
    };
    // With one folder level ("Factory") that folder is both bank and folder, and the tag list
    // holds one empty string rather than being empty. A root file has relative path "." and empty
    // bank and folder. With three levels, "Factory/Bass/Deep" gives bank "Factory Bass", folder
    // "Bass" and tag "Deep". A soundbank attribute sets both bank and folder.
    const Case cases[] = {
        { "Lead", "Factory/Bass", "Factory", "Factory", { "Bass" } },
        { "Solo", "Factory", "Factory", "Factory", { "" } },
        { "Top", ".", "", "", { "" } },
        { "Sub", "Factory/Bass/Deep", "Factory Bass", "Bass", { "Deep" } },
        { "Warm Pad", "Factory/Pads", "Keys", "Keys", { "Pad", "", "Warm" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* entry = findByName (list.allPresets, c.name);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->relativePath, c.relativePath);
        EXPECT_EQ (entry->soundbank, c.soundbank);
        EXPECT_EQ (entry->folder, c.folder);
        EXPECT_EQ (entry->tags, c.tags);
    }
    const auto* solo = findByName (list.allPresets, "Solo");
    EXPECT_EQ (solo->author, "Ann");
    EXPECT_EQ (solo->description, "bright\nlead");
}

TEST (VekPresetListBoxMeta, AuthorPresentButEmptyClearsAndAbsentKeeps)
{
    PresetData entry;
    entry.author = "derived";
    entry.soundbank = "Bank";
    entry.folder = "Folder";

    // An empty soundbank attribute changes neither bank nor folder, and an absent author keeps the
    // derived one.
    juce::XmlElement keep ("anything");
    keep.setAttribute ("soundbank", "");
    VekPresetListBox::loadXmlData (&keep, entry);
    EXPECT_EQ (entry.author, "derived");
    EXPECT_EQ (entry.soundbank, "Bank");
    EXPECT_EQ (entry.folder, "Folder");

    // Unlike soundbank, an author or tags attribute that is present but empty clears the value.
    juce::XmlElement clear ("anything");
    clear.setAttribute ("author", "");
    clear.setAttribute ("tags", "");
    VekPresetListBox::loadXmlData (&clear, entry);
    EXPECT_TRUE (entry.author.isEmpty());
    EXPECT_TRUE (entry.tags.isEmpty());

    // With a null element the entry is left as it was.
    VekPresetListBox::loadXmlData (nullptr, entry); // no crash, no change
    EXPECT_EQ (entry.folder, "Folder");
}

TEST (VekPresetListBoxFiles, OversizedAndMissingFilesAreNotParsed)
{
    PresetTree tree;
    auto big = tree.root.getChildFile ("Big.vekvornex");
    {
        juce::FileOutputStream out (big);
        out.writeText ("<VEK-Vornex author=\"big\"/>", false, false, nullptr);
        // The text plus this many spaces is longer than `maxPresetFileBytes`, so the file is
        // rejected before it is parsed.
        out.writeRepeatedByte (' ', (size_t) VekPresetListBox::maxPresetFileBytes);
    }
    EXPECT_EQ (VekPresetListBox::parsePresetFile (big), nullptr);
    EXPECT_EQ (VekPresetListBox::parsePresetFile (tree.root.getChildFile ("missing.vekvornex")), nullptr);
    // A missing file and a directory both give nullptr, just as an oversized file does.
    EXPECT_EQ (VekPresetListBox::parsePresetFile (tree.root), nullptr);

    // A document that names an external file in its DTD is read without opening that file.
    auto outside = tree.root.getChildFile ("outside.txt");
    outside.replaceWithText ("secret");
    // The document's only attribute refers to an entity whose text would come from "outside.txt"
    // next to it. The check below fails if that file's text reaches the author.
    auto withEntity = tree.addRaw ("Entity.vekvornex", "<!DOCTYPE x [<!ENTITY e SYSTEM \"outside.txt\">]>"
                                                       "<VEK-Vornex author=\"&e;\"/>");
    PresetData entry;
    // Parsing may return nullptr here, which leaves the entry empty and still passes.
    if (auto element = VekPresetListBox::parsePresetFile (withEntity))
        VekPresetListBox::loadXmlData (element.get(), entry);
    EXPECT_FALSE (entry.author.contains ("secret"));
}

TEST_F (ScannedTree, SearchAndFiltersSelectTheRows)
{
    // A second Keys bank spelled otherwise, and a favourite.
    list.allPresets.getReference (3).favourite = true; // Lead

    struct Case
    {
        const char* label;
        juce::String text;
        juce::StringArray banks;
        juce::StringArray tags;
        bool favouritesOnly;
        juce::StringArray expected;
    };
    // Text is matched case-insensitively against names only: "o" does not pick "Lead", even though
    // its bank "Factory" contains an o. A bank filter matches the whole soundbank ignoring case,
    // so "factory" leaves out "Sub" with bank "Factory Bass". Several banks or tags combine with
    // OR, and bank and tag combine with AND, so "Factory" plus "Deep" matches nothing.
    const Case cases[] = {
        { "all", "", {}, {}, false, { "Broken", "Sub", "Empty", "Lead", "Warm Pad", "Solo", "Top" } },
        { "text ignores case", "PAD", {}, {}, false, { "Warm Pad" } },
        { "text inside a name", "o", {}, {}, false, { "Broken", "Solo", "Top" } },
        { "bank ignoring case", "", { "factory" }, {}, false, { "Broken", "Empty", "Lead", "Solo" } },
        { "either of two banks", "", { "KEYS", "Factory Bass" }, {}, false, { "Sub", "Warm Pad" } },
        { "tag", "", {}, { "bass" }, false, { "Broken", "Empty", "Lead" } },
        { "any tag of an entry", "", {}, { "warm" }, false, { "Warm Pad" } },
        { "bank and tag together", "", { "Factory" }, { "Deep" }, false, {} },
        { "favourites only", "", {}, {}, true, { "Lead" } },
        { "favourites and text", "x", {}, {}, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Filters are plain fields; they take effect only when `searchFor` rebuilds the shown
        // rows.
        list.selectedBanks = c.banks;
        list.selectedTags = c.tags;
        list.showFavoritesOnly = c.favouritesOnly;
        list.searchFor (c.text);
        EXPECT_EQ (visibleNames (list), c.expected);
        // The table's row count must follow the filtered rows.
        EXPECT_EQ (list.getNumRows(), c.expected.size());
    }
}

TEST_F (ScannedTree, SortingReordersTheRowsAndASearchGoesBackToCatalogueOrder)
{
    // Only the shown rows are marked, so the sort by column 1 below has two favourites to move.
    list.visiblePresets.getReference (6).favourite = true; // Top
    list.visiblePresets.getReference (1).favourite = true; // Sub

    // Column 2 sorts by name, ascending and then descending.
    list.sortOrderChanged (2, true);
    EXPECT_EQ (visibleNames (list), juce::StringArray ({ "Broken", "Empty", "Lead", "Solo", "Sub", "Top", "Warm Pad" }));
    list.sortOrderChanged (2, false);
    EXPECT_EQ (visibleNames (list), juce::StringArray ({ "Warm Pad", "Top", "Sub", "Solo", "Lead", "Empty", "Broken" }));

    // Sorting by the star column puts the two favourites first in both directions.
    for (bool forwards : { true, false })
    {
        list.sortOrderChanged (1, forwards);
        EXPECT_TRUE (list.visiblePresets[0].favourite && list.visiblePresets[1].favourite);
        EXPECT_FALSE (list.visiblePresets[2].favourite);
    }

    // The soundbank sort uses the bank, so "Top" with an empty bank is first and "Warm Pad" with
    // "Keys" is last. Sorting reorders only the shown rows.
    list.sortOrderChanged (4, true); // by soundbank key, not by the folder shown
    EXPECT_EQ (list.visiblePresets[0].name, "Top");
    EXPECT_EQ (list.visiblePresets[6].name, "Warm Pad");
    EXPECT_EQ (list.allPresets[0].name, "Broken"); // the catalogue keeps its order

    list.table.selectRow (2);
    // A new search clears the selection and restores catalogue order, dropping the sort.
    list.searchFor ("");
    EXPECT_EQ (list.table.getNumSelectedRows(), 0);
    EXPECT_EQ (visibleNames (list), juce::StringArray ({ "Broken", "Sub", "Empty", "Lead", "Warm Pad", "Solo", "Top" }));
}

TEST_F (ScannedTree, SelectedEntryIsACopyOfTheLastSelectedRowOrEmpty)
{
    EXPECT_TRUE (list.getSelectedPresetData().fullPath.isEmpty());
    list.table.selectRow (3);
    EXPECT_EQ (list.getSelectedPresetData().name, "Lead");
    // The extra selection adds row 5 without deselecting row 3, and the last selected row wins.
    list.table.selectRow (5, true, false);
    EXPECT_EQ (list.getSelectedPresetData().name, "Solo");
    list.table.deselectAllRows();
    // With no selection a default entry comes back: empty path and not a favourite.
    const auto none = list.getSelectedPresetData();
    EXPECT_TRUE (none.fullPath.isEmpty());
    EXPECT_FALSE (none.favourite);
}

TEST_F (ScannedTree, StarClickWritesTheFavouritesFileAndTheNextScanReadsIt)
{
    const auto favourites = tree.root.getChildFile ("favorite.txt");
    // Column 1 toggles the star, and the change is written to the file at once. A click in another
    // column leaves marks and file alone.
    list.cellClicked (3, 1, mouseEvent()); // Lead
    list.cellClicked (4, 1, mouseEvent()); // Warm Pad
    list.cellClicked (2, 2, mouseEvent()); // another column: nothing
    EXPECT_TRUE (list.visiblePresets[3].favourite);
    EXPECT_TRUE (list.allPresets[3].favourite);
    // Lines are joined by CR LF with no trailing line end, in the order they were marked. Each
    // line reads as bank, tag and name, as in "Factory Bass Lead".
    EXPECT_EQ (favourites.loadFileAsString(), "Factory Bass Lead\r\nKeys Pad Warm Pad");

    // A second click removes only that preset's line.
    list.cellClicked (4, 1, mouseEvent());
    EXPECT_EQ (favourites.loadFileAsString(), "Factory Bass Lead");

    // Case is ignored and CR LF and a trailing line end read like LF. Lines this list does not
    // know (another instance's marks, presets elsewhere) stay at the next write; only the
    // changed mark is touched.
    favourites.replaceWithText ("factory bass lead\r\nnobody here\r\nFACTORY  SOLO\r\n");
    ASSERT_TRUE (scanAll (list, tree.root));
    juce::StringArray marked;
    for (const auto& entry : list.allPresets)
        if (entry.favourite)
            marked.add (entry.name);
    EXPECT_EQ (marked, juce::StringArray ({ "Lead", "Solo" }));
    // When nothing changed, saving leaves the file byte for byte as it was, including the unknown
    // line and the trailing CR LF.
    EXPECT_TRUE (list.saveRelativeFavoritePresetPaths());
    EXPECT_EQ (favourites.loadFileAsString(), "factory bass lead\r\nnobody here\r\nFACTORY  SOLO\r\n");
    list.cellClicked (5, 1, mouseEvent()); // Solo off
    // Turning Solo off removes only its line; "nobody here" stays, and the rewritten file has no
    // trailing line end.
    EXPECT_EQ (favourites.loadFileAsString(), "factory bass lead\r\nnobody here");
}

TEST (VekPresetListBoxFavourites, TwoListsOnOneFolderKeepEachOthersMarks)
{
    // Two plug-in instances with their browsers open on the same preset folder, both scanned
    // before either marks anything.
    PresetTree tree;
    tree.add ("Bank/Tag/One.vekvornex");
    tree.add ("Bank/Tag/Two.vekvornex");
    tree.add ("Bank/Tag/Three.vekvornex");
    // Both lists read the still-missing favourites file before any mark exists.
    VekPresetListBox first (tree.root.getFullPathName(), 1.0f);
    VekPresetListBox second (tree.root.getFullPathName(), 1.0f);
    ASSERT_TRUE (scanAll (first, tree.root));
    ASSERT_TRUE (scanAll (second, tree.root));
    const auto favourites = tree.root.getChildFile ("favorite.txt");

    // Rows follow path order: One, Three, Two. Each write must keep lines added meanwhile by the
    // other list, so `first` unmarking One leaves the marks `second` made.
    first.cellClicked (0, 1, mouseEvent());  // One
    second.cellClicked (2, 1, mouseEvent()); // Two
    second.cellClicked (1, 1, mouseEvent()); // Three
    first.cellClicked (0, 1, mouseEvent());  // One off again
    EXPECT_EQ (favourites.loadFileAsString(), "Bank Tag Two\r\nBank Tag Three");

    // A renamed preset moves its own mark only.
    auto& renamed = second.allPresets.getReference (2);
    ASSERT_EQ (renamed.name, "Two");
    renamed.name = "Deux";
    // The save removes the line under the old name and appends one under the new name, leaving
    // "Three" untouched.
    EXPECT_TRUE (second.saveRelativeFavoritePresetPaths());
    EXPECT_EQ (favourites.loadFileAsString(), "Bank Tag Three\r\nBank Tag Deux");
}

// The second process of TwoProcessesKeepEachOthersMarks (started by it, never on its own).
TEST (VekPresetListBoxSecondProcess, DISABLED_MarksItsPreset)
{
    // Both values come from the parent test's environment; the assert fails if either is missing.
    const auto root = juce::SystemStats::getEnvironmentVariable ("VEK_FAVOURITES_ROOT", {});
    const auto name = juce::SystemStats::getEnvironmentVariable ("VEK_FAVOURITE_NAME", {});
    ASSERT_TRUE (root.isNotEmpty() && name.isNotEmpty());
    VekPresetListBox list (root, 1.0f);
    ASSERT_TRUE (scanAll (list, juce::File (root)));
    // Marks every row with the given name through the star column, which writes the shared file
    // before this process exits.
    for (int row = 0; row < list.visiblePresets.size(); ++row)
        if (list.visiblePresets[row].name == name)
            list.cellClicked (row, 1, mouseEvent());
}

TEST (VekPresetListBoxFavourites, TwoProcessesKeepEachOthersMarks)
{
    PresetTree tree;
    tree.add ("Bank/Tag/One.vekvornex");
    tree.add ("Bank/Tag/Two.vekvornex");
    // This list reads the favourites file before the other process writes to it.
    VekPresetListBox list (tree.root.getFullPathName(), 1.0f);
    ASSERT_TRUE (scanAll (list, tree.root));

    // Another instance, in a process of its own, marks "Two" after this list read the file.
    setenv ("VEK_FAVOURITES_ROOT", tree.root.getFullPathName().toRawUTF8(), 1);
    setenv ("VEK_FAVOURITE_NAME", "Two", 1);
    juce::ChildProcess other;
    // Runs this same test binary, limited to the disabled second-process test and with disabled
    // tests allowed.
    const bool started = other.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=VekPresetListBoxSecondProcess.DISABLED_MarksItsPreset" });
    unsetenv ("VEK_FAVOURITES_ROOT");
    unsetenv ("VEK_FAVOURITE_NAME");
    ASSERT_TRUE (started);
    // Reading all output waits for the child to finish; the output is shown if the exit code is
    // not zero.
    const auto output = other.readAllProcessOutput();
    ASSERT_EQ (other.getExitCode(), 0u) << output;

    // This list did not know about "Two", yet its write keeps that line ahead of its own new one.
    list.cellClicked (0, 1, mouseEvent()); // One
    EXPECT_EQ (tree.root.getChildFile ("favorite.txt").loadFileAsString(), "Bank Tag Two\r\nBank Tag One");
}

TEST (VekPresetListBoxFavourites, ADirectoryAsFavouritesFileMeansNoFavouritesAndNoMarkThatCannotBeKept)
{
    PresetTree tree;
    tree.add ("A/B/One.vekvornex");
    // A directory in place of the file refuses the write even to a root user.
    const auto favourites = tree.root.getChildFile ("favorite.txt");
    // The directory gets a child file so that a replacing write cannot just remove it as an empty
    // folder.
    ASSERT_TRUE (favourites.createDirectory());
    ASSERT_TRUE (favourites.getChildFile ("keep").replaceWithText ("x"));
    VekPresetListBox list (tree.root.getFullPathName(), 0.75f);
    juce::StringArray reports;
    // Failure messages are collected here so the test can count them.
    list.reportFailure = [&reports] (const juce::String& message) { reports.add (message); };
    ASSERT_TRUE (scanAll (list, tree.root));
    ASSERT_EQ (list.allPresets.size(), 1);
    // A directory where the file should be reads as no favourites at all.
    EXPECT_FALSE (list.allPresets[0].favourite);

    // The write fails: the mark is taken back (the next scan would lose it) and the user told.
    list.cellClicked (0, 1, mouseEvent());
    // The failed write takes the mark back in both the catalogue and the shown rows.
    EXPECT_FALSE (list.allPresets[0].favourite);
    EXPECT_FALSE (list.visiblePresets[0].favourite);
    ASSERT_EQ (reports.size(), 1);
    // Exactly one report, naming the favourites path, and the directory is left in place.
    EXPECT_TRUE (reports[0].contains (favourites.getFullPathName())) << reports[0];
    EXPECT_TRUE (favourites.isDirectory());
}

TEST (VekPresetListBoxFavourites, FullDiskKeepsTheFavouritesFile)
{
    PresetTree tree;
    tree.add ("Bank/Tag/One.vekvornex");
    tree.add ("Bank/Tag/Two.vekvornex");
    const auto favourites = tree.root.getChildFile ("favorite.txt");
    ASSERT_TRUE (favourites.replaceWithText ("Bank Tag One"));
    VekPresetListBox list (tree.root.getFullPathName(), 1.0f);
    ASSERT_TRUE (scanAll (list, tree.root));
    {
        // While the limit holds, writing the new content, which is longer than 5 bytes, fails. If
        // the limit cannot be set, the test stops.
        const vektest::ScopedFileSizeLimit limit (5);
        ASSERT_TRUE (limit.isActive());
        list.cellClicked (1, 1, mouseEvent()); // Two
    }
    // The old file keeps its content, so the failed write did not truncate it. The new mark is
    // taken back and the old one stays.
    EXPECT_EQ (favourites.loadFileAsString(), "Bank Tag One");
    EXPECT_FALSE (list.allPresets[1].favourite);
    EXPECT_TRUE (list.allPresets[0].favourite);
}

TEST (VekPresetListBoxScan, TheWorkerFillsTheCatalogueOnlyThroughTheMessageThread)
{
    PresetTree tree;
    for (int i = 0; i < 20; ++i)
        tree.add ("Bank/Tag/P" + juce::String (i) + ".vekvornex");
    VekPresetListBox list (tree.root.getFullPathName(), 1.0f);

    auto files = tree.root.findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    // Starts a worker scan of the given files.
    list.loadList (files);
    // Let the worker finish without running the message loop: nothing may change yet.
    ASSERT_TRUE (vektest::keepTrying ([&] { return ! list.isScanRunning(); }, [] { juce::Thread::sleep (2); }));
    EXPECT_TRUE (list.allPresets.isEmpty());
    EXPECT_FALSE (list.loadFinished);

    // `waitForScan` lets the queued results reach the list.
    ASSERT_TRUE (waitForScan (list));
    EXPECT_EQ (list.allPresets.size(), 20);
    EXPECT_EQ (list.visiblePresets.size(), 20);
}

TEST (VekPresetListBoxScan, TwoScansInARowDeliverOnlyTheSecondComplete)
{
    PresetTree tree;
    for (int i = 0; i < 50; ++i)
        tree.add ("Bank/Tag/P" + juce::String (i) + ".vekvornex");
    VekPresetListBox list (tree.root.getFullPathName(), 1.0f);

    auto files = tree.root.findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    list.loadList (files);
    auto second = files;
    // Drops 40 of the 50 files from index 10, leaving 10 for the second scan.
    second.removeRange (10, 40);
    list.loadList (second);

    ASSERT_TRUE (waitForScan (list));
    EXPECT_EQ (list.allPresets.size(), 10);
    // Resetting the flag shows whether any later delivery, such as from the first scan, still
    // arrives.
    list.loadFinished = false;
    // No late delivery of the first scan follows.
    for (int i = 0; i < 20; ++i)
    {
        paneltest::dispatchPendingMessages();
        juce::Thread::sleep (2);
    }
    EXPECT_FALSE (list.loadFinished);
    EXPECT_EQ (list.allPresets.size(), 10);
}

TEST (VekPresetListBoxScan, DestroyingTheListDuringAScanIsSafe)
{
    PresetTree tree;
    for (int i = 0; i < 100; ++i)
        tree.add ("Bank/Tag/P" + juce::String (i) + ".vekvornex");
    auto files = tree.root.findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    {
        VekPresetListBox list (tree.root.getFullPathName(), 1.0f);
        // The list is destroyed while its worker may still be running.
        list.loadList (files);
    }
    // Runs any delivery queued by the destroyed list's scan; the test passes if nothing crashes.
    paneltest::dispatchPendingMessages();
    SUCCEED();
}

TEST (VekPresetListBoxLayout, ColumnWidthsFollowTheWidthAndScale)
{
    VekPresetListBox list ({}, 1.0f);
    auto& header = list.table.getHeader();
    // At scale 1 the star column is 40 wide. The other three widths are fixed by these checks for
    // widths 718 and 500.
    list.setSize (718, 400);
    EXPECT_EQ (header.getColumnWidth (1), 40);
    EXPECT_EQ (header.getColumnWidth (2), 319);
    EXPECT_EQ (header.getColumnWidth (3), 179);
    EXPECT_EQ (header.getColumnWidth (4), 359);
    list.setSize (500, 400);
    EXPECT_EQ (header.getColumnWidth (2), 260);
    EXPECT_EQ (header.getColumnWidth (3), 150);
    EXPECT_EQ (header.getColumnWidth (4), 300);

    // Setting `scale` alone changes nothing; `scaleTable` applies it. At 0.5 that gives row height
    // 16 and header height 25, with all four columns and their names kept.
    list.scale = 0.5f;
    list.scaleTable();
    EXPECT_EQ (list.table.getRowHeight(), 16);
    EXPECT_EQ (list.table.getHeaderHeight(), 25);
    EXPECT_EQ (header.getNumColumns (true), 4);
    EXPECT_EQ (header.getColumnName (4), "SOUNDBANK");
}

TEST_F (ScannedTree, BanksAreUniqueIgnoringCaseAndSortedByFolder)
{
    PresetData extra;
    // "Keys" from "Warm Pad" is met first, so this spelling adds no bank.
    extra.soundbank = "KEYS"; // the same bank spelled otherwise: the first one met wins
    extra.folder = "Other";
    list.allPresets.add (extra);
    PresetData shortBank;
    shortBank.soundbank = "X";
    shortBank.folder = "X";
    list.allPresets.add (shortBank);

    juce::StringArray banks, folders;
    // The two arrays run in parallel, each bank beside its folder, sorted by folder: "Bass",
    // "Factory", "Keys".
    list.getBanks (banks, folders);
    EXPECT_EQ (banks, juce::StringArray ({ "Factory Bass", "Factory", "Keys" }));
    EXPECT_EQ (folders, juce::StringArray ({ "Bass", "Factory", "Keys" }));
}

TEST_F (ScannedTree, CellsPaintTheStarColoursAndRowBackgrounds)
{
    list.setSize (700, 400);
    list.visiblePresets.getReference (0).favourite = true;
    juce::Image image (juce::Image::ARGB, 40, 32, true);
    {
        juce::Graphics g (image);
        // A starred row paints more than 50 pixels in the star colour.
        list.paintCell (g, 0, 1, 40, 32, false);
    }
    EXPECT_GT (paneltest::countPixels (image, image.getBounds(), juce::Colour (0xff0ba9e3)), 50);

    juce::Image plain (juce::Image::ARGB, 40, 32, true);
    {
        juce::Graphics g (plain);
        list.paintCell (g, 1, 1, 40, 32, false);
        // A row past the end is painted as an empty entry without a crash.
        list.paintCell (g, 99, 2, 40, 32, false); // out of range: an empty entry, no crash
    }
    EXPECT_EQ (paneltest::countPixels (plain, plain.getBounds(), juce::Colour (0xff0ba9e3)), 0);

    juce::Image rows (juce::Image::RGB, 10, 3, true);
    {
        juce::Graphics g (rows);
        for (int row = 0; row < 3; ++row)
        {
            // The clip and origin limit each call to a one-pixel strip for its row, so each pixel
            // below shows one row's background.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (0, row, 10, 1);
            g.setOrigin (0, row);
            list.paintRowBackground (g, row, 10, 1, row == 2);
        }
    }
    // Row 0 and row 1 get different colours, and the selected row 2 gets a third.
    EXPECT_EQ (rows.getPixelAt (0, 0), juce::Colour (0xff1f1f1f));
    EXPECT_EQ (rows.getPixelAt (0, 1), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (rows.getPixelAt (0, 2), juce::Colour (0xff3b3f40));
}
