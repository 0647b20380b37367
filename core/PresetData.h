// The catalogue entry of one preset: where its file is, its name, bank, tags, author,
// description and favourite mark. A plain value type, copied freely, used on the message
// thread (the parameter set keeps one for the preset loaded last, the browser one per file).
#pragma once

#include <juce_core/juce_core.h>

struct PresetData
{
    int index = 0;               // position in the list that produced the entry
    juce::String fullPath;       // full path of the preset file
    juce::String relativePath;   // folder of the file relative to the preset root
    juce::String name;           // file name without extension
    juce::String soundbank;      // bank name
    juce::String folder;         // folder name used with the bank
    juce::StringArray tags;
    juce::String author;
    juce::String description;
    bool favourite = false;

    // Empties every text, leaves one empty tag and clears the favourite mark; keeps index.
    void reset();

    // soundbank + " " + first tag (empty without tags) + " " + name: the key under which
    // the browser remembers favourites.
    juce::String getUniqueString() const;
};
