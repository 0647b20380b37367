/*
 * Clears a catalogue entry and builds its text key.
 */
#include "core/PresetData.h"

void PresetData::reset()
{
    fullPath.clear();
    relativePath.clear();
    name.clear();
    soundbank.clear();
    author.clear();
    description.clear();
    folder.clear();
    tags.clear();
    // After a reset the list holds one empty tag rather than none.
    tags.add (juce::String());
    favourite = false;
}

juce::String PresetData::getUniqueString() const
{
    const juce::String firstTag = tags.isEmpty() ? juce::String() : tags[0];
    // For example, "Factory", "Pad" and "Glass" give "Factory Pad Glass".
    return soundbank + " " + firstTag + " " + name;
}
