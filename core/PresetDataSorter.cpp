/*
 * Orders catalogue entries for the browser's columns. compareElements picks the field by columnId
 * and compares it naturally without case, scaled by direction. firstTag makes an entry without
 * tags compare as empty text, so e.g. an untagged entry goes before one tagged "Bass" when sorting
 * forwards.
 */
#include "core/PresetDataSorter.h"

namespace
{
juce::String firstTag (const PresetData& data)
{
    return data.tags.isEmpty() ? juce::String() : data.tags[0];
}
} // namespace

int PresetDataSorter::compareElements (const PresetData& first, const PresetData& second) const
{
    switch (columnId)
    {
        case favouriteColumn:
            return (first.favourite && ! second.favourite) ? -1 : 1;
        case nameColumn:
            return first.name.compareNatural (second.name, false) * direction;
        case tagsColumn:
            return firstTag (first).compareNatural (firstTag (second), false) * direction;
        case soundbankColumn:
            return first.soundbank.compareNatural (second.soundbank, false) * direction;
        default:
            return 0;
    }
}
