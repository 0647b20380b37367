// Ordering of catalogue entries by the browser's columns, and the catalogue reader.
#include <gtest/gtest.h>

#include "core/PresetCatalogue.h"
#include "core/PresetDataSorter.h"

namespace
{
// Builds an entry with exactly one tag. The default "" gives a list holding one empty string, not
// an empty list, so the no-tags case has to clear it.
PresetData entry (const char* name, bool favourite, const char* tag = "", const char* bank = "")
{
    PresetData data;
    data.name = name;
    data.favourite = favourite;
    data.tags = juce::StringArray (tag);
    data.soundbank = bank;
    return data;
}

// Sorts a copy using the sorter as the comparator (juce::Array::sort calls compareElements) and
// returns the names in their new order.
juce::StringArray sortedNames (juce::Array<PresetData> list, int column, bool forwards)
{
    PresetDataSorter sorter (column, forwards);
    list.sort (sorter);
    juce::StringArray names;
    for (const auto& data : list)
        names.add (data.name);
    return names;
}
} // namespace

TEST (PresetDataSorter, FavouritesFirstInBothDirections)
{
    const juce::Array<PresetData> list { entry ("a", false), entry ("b", true), entry ("c", false), entry ("d", true) };
    for (bool forwards : { true, false })
    {
        // Only grouping is checked here: in either direction both favourites take the first two
        // places, and the order within each group is not tested.
        const auto names = sortedNames (list, PresetDataSorter::favouriteColumn, forwards);
        EXPECT_TRUE (names.indexOf ("b") < 2 && names.indexOf ("d") < 2) << names.joinIntoString (",");
    }
}

TEST (PresetDataSorter, NaturalOrderPerColumnAndDirection)
{
    const juce::Array<PresetData> list { entry ("Pad 10", false, "warm", "Bank 2"), entry ("pad 2", false, "Airy", "bank 10"),
                                         entry ("Bass", false, "", "A") };
    // The comparison ignores case and compares runs of digits as numbers, so "pad 2" comes before
    // "Pad 10"; backwards reverses the whole list.
    EXPECT_EQ (sortedNames (list, PresetDataSorter::nameColumn, true), juce::StringArray ("Bass", "pad 2", "Pad 10"));
    EXPECT_EQ (sortedNames (list, PresetDataSorter::nameColumn, false), juce::StringArray ("Pad 10", "pad 2", "Bass"));
    // Sorting by tags gives "" (Bass), then "Airy", then "warm", so an empty tag sorts first.
    EXPECT_EQ (sortedNames (list, PresetDataSorter::tagsColumn, true), juce::StringArray ("Bass", "pad 2", "Pad 10"));
    // Soundbanks sort as "A", "Bank 2", "bank 10": again case-blind, with numbers compared by
    // value.
    EXPECT_EQ (sortedNames (list, PresetDataSorter::soundbankColumn, true), juce::StringArray ("Bass", "Pad 10", "pad 2"));

    PresetDataSorter unknown (9, true);
    // A column number the sorter does not know makes every pair compare equal.
    EXPECT_EQ (unknown.compareElements (list[0], list[1]), 0);
    PresetDataSorter byName (PresetDataSorter::nameColumn, true);
    // Names differing only in case compare equal, and the favourite flag plays no part outside the
    // favourite column.
    EXPECT_EQ (byName.compareElements (entry ("X", false), entry ("x", true)), 0);
    PresetData noTags = entry ("n", false);
    noTags.tags.clear();
    PresetDataSorter byTag (PresetDataSorter::tagsColumn, true);
    // An entry with no tags at all sorts before an entry that has a tag.
    EXPECT_LT (byTag.compareElements (noTags, entry ("m", false, "a")), 0);
}

TEST (PresetCatalogue, ReadsRootAttributes)
{
    PresetData data;
    data.reset();
    data.author = "keep";
    data.soundbank = "Old";
    data.folder = "Old";

    juce::XmlElement root ("vek");
    root.setAttribute ("soundbank", "");
    root.setAttribute ("tags", "Pad  Warm");
    root.setAttribute ("description", "Soft");
    // An empty soundbank attribute keeps the old soundbank, and a missing author attribute keeps
    // the old author. The tags text is split on single spaces, so the double space yields an empty
    // middle tag.
    PresetCatalogue::loadXmlData (&root, data);
    EXPECT_EQ (data.author, "keep");
    EXPECT_EQ (data.soundbank, "Old");
    EXPECT_EQ (data.tags, juce::StringArray ("Pad", "", "Warm"));
    EXPECT_EQ (data.description, "Soft");

    root.setAttribute ("soundbank", "Vorn Motion");
    root.setAttribute ("tags", "");
    root.setAttribute ("author", "Me");
    PresetCatalogue::loadXmlData (&root, data);
    // A non-empty soundbank sets both soundbank and folder.
    EXPECT_EQ (data.soundbank, "Vorn Motion");
    EXPECT_EQ (data.folder, "Vorn Motion");
    // An empty tags attribute gives an empty list, unlike the one-empty-tag list that reset
    // leaves.
    EXPECT_TRUE (data.tags.isEmpty());
    EXPECT_EQ (data.author, "Me");

    // A null root changes nothing.
    PresetCatalogue::loadXmlData (nullptr, data);
    EXPECT_EQ (data.author, "Me");
}
