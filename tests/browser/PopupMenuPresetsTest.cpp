/*
 * Tests PopupMenuPresets::addFilesToMenu against real folders under the temporary home. The
 * fixture builds each menu with an empty id map, the id counter at zero and a chosen starting
 * visit count. It then flattens the menu depth-first into Entry rows with their nesting depth, so
 * one comparison checks order, ids, ticks and nesting together. The cases cover ordering and ids,
 * ticks along the current preset's path, the folder visit limit, empty or missing roots, and
 * symbolic links that lead back up the tree.
 */
#include <gtest/gtest.h>

#include "browser/PopupMenuPresets.h"
#include "support/TempHome.h"

namespace
{
struct Entry
{
    int id;
    juce::String text;
    bool ticked;
    bool enabled;
    int depth;
};

// Each sub-menu is walked right after its own entry, so a folder's row is followed by its contents
// one level deeper.
void collect (const juce::PopupMenu& menu, std::vector<Entry>& out, int depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, depth });
        if (item.subMenu != nullptr)
            collect (*item.subMenu, out, depth + 1);
    }
}

class PopupMenuPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File (vektest::TempHome::makeFolder ("vek-tree"));
        ASSERT_TRUE (root.isDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File touch (const juce::String& relative)
    {
        auto f = root.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        // The files hold a minimal XML element; these tests look only at names, paths, ids and
        // ticks.
        f.replaceWithText ("<x/>");
        return f;
    }

    std::vector<Entry> build (const juce::String& currentPath, int visitsBefore = 0)
    {
        juce::PopupMenu menu;
        // The map, counter and visit count are reset on each call, so one test can build several
        // menus from the same tree.
        presetFiles.clear();
        nextIndex = 0;
        visits = visitsBefore;
        // nextIndex starts at 0, yet the expected ids start at 100.
        PopupMenuPresets::addFilesToMenu (&menu, presetFiles, root.getFullPathName(), "vekvornex", currentPath,
                                          nextIndex, visits);
        std::vector<Entry> entries;
        collect (menu, entries);
        return entries;
    }

    juce::File root;
    std::map<int, juce::String> presetFiles;
    int nextIndex = 0;
    int visits = 0;
};
} // namespace

TEST_F (PopupMenuPresetsTest, FilesBeforeFoldersInNaturalOrderWithIdsDepthFirst)
{
    touch ("p10.vekvornex");
    touch ("p2.vekvornex");
    touch ("notes.txt");
    touch ("Bank B/b1.vekvornex");
    touch ("Bank A/Sub/deep.vekvornex");
    touch ("Bank A/a1.vekvornex");
    root.getChildFile ("Empty").createDirectory();

    // Only files with the preset extension are listed, so notes.txt is left out. Files come before
    // folders, and p2 comes before p10 in natural order. Ids follow the display order depth-first:
    // p2 is 100, p10 is 101, a1 is 102, deep is 103 and b1 is 104. Folders get id 0.
    const auto entries = build ({});
    // text, id (0 for a folder), depth
    const std::vector<std::tuple<const char*, int, int>> expected {
        { "p2", 100, 0 }, { "p10", 101, 0 },
        { "Bank A", 0, 0 }, { "a1", 102, 1 }, { "Sub", 0, 1 }, { "deep", 103, 2 },
        { "Bank B", 0, 0 }, { "b1", 104, 1 },
        { "Empty", 0, 0 },
    };
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i].text, std::get<0> (expected[i]));
        EXPECT_EQ (entries[i].id, std::get<1> (expected[i]));
        EXPECT_EQ (entries[i].depth, std::get<2> (expected[i]));
        // JUCE shows a sub-menu without entries disabled.
        EXPECT_EQ (entries[i].enabled, entries[i].text != "Empty");
        EXPECT_FALSE (entries[i].ticked);
    }
    EXPECT_EQ (presetFiles.size(), 5u);
    EXPECT_EQ (presetFiles[103], root.getChildFile ("Bank A/Sub/deep.vekvornex").getFullPathName());
    EXPECT_EQ (visits, 5); // root, Bank A, Sub, Bank B, Empty
}

TEST_F (PopupMenuPresetsTest, CurrentPresetTickedWithEveryFolderOnItsPath)
{
    const auto deep = touch ("Bank A/Sub/deep.vekvornex");
    touch ("Bank A/a1.vekvornex");
    touch ("Bank AB/x.vekvornex");

    struct Case { juce::String current; std::vector<juce::String> ticked; };
    const std::vector<Case> cases {
        // The file compares without case; the folders only with their exact spelling.
        { deep.getFullPathName(), { "Bank A", "Sub", "deep" } },
        { deep.getFullPathName().toUpperCase(), { "deep" } },
        // "Bank A" is a prefix of "Bank AB" but not a folder on its path.
        { root.getChildFile ("Bank AB/x.vekvornex").getFullPathName(), { "Bank AB", "x" } },
        { {}, {} },
    };
    // Each case rebuilds the menu and collects the text of every ticked entry, whether it is a
    // folder or a file.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        std::vector<juce::String> ticked;
        for (const auto& e : build (c.current))
            if (e.ticked)
                ticked.push_back (e.text);
        EXPECT_EQ (ticked, c.ticked);
    }
}

TEST_F (PopupMenuPresetsTest, TwoHundredFiftyFilesTakeIds100To349InDisplayOrder)
{
    for (int i = 0; i < 250; ++i)
        touch ("f" + juce::String (i).paddedLeft ('0', 3) + ".vekvornex");
    const auto entries = build ({});
    ASSERT_EQ (entries.size(), 250u);
    for (int i = 0; i < 250; ++i)
    {
        EXPECT_EQ (entries[(size_t) i].id, 100 + i);
        EXPECT_EQ (entries[(size_t) i].text, "f" + juce::String (i).paddedLeft ('0', 3));
    }
}

TEST_F (PopupMenuPresetsTest, FoldersBeyondTheVisitLimitStayEmpty)
{
    touch ("top.vekvornex");
    touch ("A/a.vekvornex");
    touch ("A/B/b.vekvornex");

    // Two reads left before the limit: the root and "A" are read, "B" is added empty.
    auto entries = build ({}, PopupMenuPresets::maximumVisits - 2);
    std::vector<juce::String> texts;
    for (const auto& e : entries)
        texts.push_back (e.text);
    EXPECT_EQ (texts, (std::vector<juce::String> { "top", "A", "a", "B" }));
    // Starting two below the limit, reading the root and "A" reaches the limit. The refused read
    // of "B" still adds one, giving maximumVisits + 1.
    EXPECT_EQ (visits, PopupMenuPresets::maximumVisits + 1);

    // Nothing left: nothing is read at all, but the visit still counts.
    EXPECT_TRUE (build ({}, PopupMenuPresets::maximumVisits).empty());
    EXPECT_EQ (visits, PopupMenuPresets::maximumVisits + 1);
}

TEST_F (PopupMenuPresetsTest, EmptyOrMissingFolderAddsNothing)
{
    juce::PopupMenu menu;
    int next = 0, count = 0;
    // Neither an empty path nor a folder that does not exist adds menu items or ids.
    PopupMenuPresets::addFilesToMenu (&menu, presetFiles, {}, "vekvornex", {}, next, count);
    PopupMenuPresets::addFilesToMenu (&menu, presetFiles, root.getChildFile ("missing").getFullPathName(), "vekvornex",
                                      {}, next, count);
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_TRUE (presetFiles.empty());
}

TEST_F (PopupMenuPresetsTest, LinksBackUpTheTreeAreLeftOut)
{
    touch ("Bank/Tag/a.vekvornex");
    const auto shared = root.getSiblingFile (root.getFileName() + "-shared");
    ASSERT_TRUE (shared.getChildFile ("s.vekvornex").create());
    // Links to the root and its parent, a Wine-like drive link to "/", and one outside folder
    // linked twice: before, each made the tree run on to the visit limit.
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Bank/loop"), true));
    ASSERT_TRUE (root.getParentDirectory().createSymbolicLink (root.getChildFile ("Bank/Tag/up"), true));
    ASSERT_TRUE (root.getChildFile ("wine/dosdevices").createDirectory());
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (root.getChildFile ("wine/dosdevices/z:"), true));
    ASSERT_TRUE (shared.createSymbolicLink (root.getChildFile ("One"), true));
    ASSERT_TRUE (shared.createSymbolicLink (root.getChildFile ("Two"), true));

    std::vector<juce::String> texts;
    for (const auto& e : build ({}))
        texts.push_back (e.text);
    // The links back to the root, to its parent and to "/" are left out, along with their folders.
    // Of the two links to the shared folder, only "One" is listed, with its file "s". This makes
    // six folders read in all.
    EXPECT_EQ (texts, (std::vector<juce::String> { "Bank", "Tag", "a", "One", "s", "wine", "dosdevices" }));
    EXPECT_EQ (visits, 6); // root, Bank, Tag, One, wine, dosdevices
    // The shared folder is a sibling of the root, so deleting the root in TearDown does not remove
    // it.
    shared.deleteRecursively();
}
