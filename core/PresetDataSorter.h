// Orders preset catalogue entries by one of the preset browser's columns, for
// juce::Array::sort (through juce's SortFunctionConverter).
#pragma once

#include "core/PresetData.h"

struct PresetDataSorter
{
    // The browser's column ids.
    enum Column
    {
        favouriteColumn = 1,
        nameColumn = 2,
        tagsColumn = 3,
        soundbankColumn = 4
    };

    PresetDataSorter (int columnToSortBy, bool forwards)
        : columnId (columnToSortBy), direction (forwards ? 1 : -1)
    {
    }

    // Below 0 when first goes before second. Favourites come first in either direction (that
    // column ignores the direction); names, first tags and banks compare naturally without
    // case (digit runs by value), multiplied by the direction.
    int compareElements (const PresetData& first, const PresetData& second) const;

    int columnId;
    int direction;
};
