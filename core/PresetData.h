// The catalogue entry of one preset: where its file is, its name, bank, tags, author,
// description and favourite mark. A plain value type, copied freely, used on the message
// thread (the parameter set keeps one for the preset loaded last, the browser one per file).
#pragma once

#include <mutex>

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

// The catalogue entry of the preset loaded last, as the parameter set keeps it. Preset loads
// and imports replace it on the message thread while hosts may save their state, which reads
// it, from any thread of their own. Every access copies in or out under a short lock; the
// audio thread never touches it.
class SharedPresetData
{
public:
    PresetData get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return data;
    }

    void set (const PresetData& newData)
    {
        PresetData copy (newData); // the copy is made outside the lock, the swap inside
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (data, copy);
    }

    void reset()
    {
        PresetData empty;
        empty.reset();
        const std::lock_guard<std::mutex> guard (lock);
        empty.index = data.index;
        std::swap (data, empty);
    }

    // Changes the entry in place; edit must be short and must not call back into this object.
    template <typename Edit>
    void update (Edit&& edit)
    {
        const std::lock_guard<std::mutex> guard (lock);
        edit (data);
    }

private:
    mutable std::mutex lock;
    PresetData data;
};
