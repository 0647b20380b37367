#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PresetData.h"
#include "core/VekConstants.h"

// The preset table of the browser and the owner of the preset catalogue: one PresetData
// entry per preset file under the preset root, built on one worker thread, shown in a
// four-column table (favourite star, name, tags, sound bank) filtered by the search text,
// the bank and tag chips and the favourites switch, sortable by column, with favourites kept
// in "favorite.txt" in the preset root.
//
// Threads: everything runs on the message thread except the scan job. The job builds its
// entries in arrays of its own and hands them over whole, under stagingLock, into the staging
// arrays just before it posts the completion notice; handleAsyncUpdate takes them over on the
// message thread. Every loadList starts a new scan generation, and a job of an older
// generation neither publishes nor is taken over, so after two scans in a row only the second
// one's complete result arrives.
class VekPresetListBox : public juce::Component,
                         public juce::TableListBoxModel,
                         public juce::ChangeBroadcaster,
                         public juce::AsyncUpdater
{
public:
    // A bank chip's key (the sound bank the filter compares with) and label (the folder).
    struct BankDescription
    {
        juce::String soundbank;
        juce::String folder;
    };

    VekPresetListBox (const juce::String& rootPath, float scale);
    ~VekPresetListBox() override;

    void resized() override;

    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    int getNumRows() override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    // Rebuilds the columns, row height, header height and scroll bars for `scale`.
    void scaleTable();
    // Rebuilds visiblePresets from allPresets with the favourites switch, the selected banks
    // and tags and the name text (ignoring case); deselects all rows first.
    void searchFor (const juce::String& text);
    // The entry of the last selected row, or an empty entry (empty fullPath) when none.
    PresetData getSelectedPresetData();
    // Empties the catalogue and queues a scan of these files (already sorted).
    void loadList (const juce::Array<juce::File>& files);

    // Copies a preset document's meta attributes into an entry (the core's catalogue reader).
    static void loadXmlData (juce::XmlElement* element, PresetData& entry);
    // Parses the entry's file and copies its root element's meta attributes into the entry.
    static void loadXmlData (PresetData& entry);

    // fullPath, relativePath (parent folder relative to the root, "." for the root itself)
    // and name (without extension) from a file.
    void updatePresetFileInfo (PresetData& entry, const juce::File& file) const;
    // Builds a whole catalogue entry for the file at position index of a scan: path-derived
    // bank, folder and tag, then the document's meta attributes, then the favourite mark.
    PresetData makeEntry (int index, const juce::File& file, const juce::StringArray& favoriteLines) const;
    // Stores in the favourites file what changed in allPresets' marks since the file was last
    // read or written here: under the file's update lock it is read again, and only the keys
    // of marks set, taken away or moved (a renamed or re-tagged preset) change, so marks that
    // another instance stored stay. Written through the safe writer; false when the file could
    // not be written (it is then as it was).
    bool saveRelativeFavoritePresetPaths();
    // The bank chips' keys and labels, sorted by label.
    void getBanks (juce::StringArray& soundbanks, juce::StringArray& folders);

    // The favourites file of the root folder and its lines (empty when missing or unreadable).
    juce::File getFavoritesFile() const;
    juce::StringArray readFavoriteLines() const;
    // Parses a preset file without following external references and without reading more
    // than maxPresetFileBytes; null for a missing, oversized or malformed file.
    static std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file);
    // True while a scan job is queued or running.
    bool isScanRunning() const;

    // Preset documents are a few kilobytes; anything far larger is not one of ours.
    static constexpr juce::int64 maxPresetFileBytes = vek::maxPresetDocumentBytes;
    static constexpr juce::int64 maxFavoritesFileBytes = 4 * 1024 * 1024;

    juce::Array<PresetData> allPresets;
    juce::Array<PresetData> visiblePresets;
    juce::Array<PresetData> stagingAll;
    juce::Array<PresetData> stagingVisible;
    juce::TableListBox table;
    juce::StringArray selectedBanks;
    juce::StringArray selectedTags;
    juce::Font font;
    bool doubleClicked = false;
    float scale;
    std::unique_ptr<juce::Drawable> favoriteStar;
    std::unique_ptr<juce::Drawable> plainStar;
    const juce::String rootPath;
    const juce::String favoritesFileName { "favorite.txt" };
    std::unique_ptr<juce::ThreadPool> threadPool;
    bool loadFinished = false;
    bool showFavoritesOnly = false;
    // How the list tells the user that a file action of its own failed (the favourite star);
    // set by the browser.
    std::function<void (const juce::String& message)> reportFailure;

private:
    class ScanJob;

    // Called by a job when it has built every entry: publishes them when the job still
    // belongs to the current scan.
    void publishScan (int generation, juce::Array<PresetData>&& all, juce::Array<PresetData>&& visible);

    // The key under which each marked entry (by index) is in the favourites file.
    std::map<int, juce::String> storedFavoriteKeys;

    juce::CriticalSection stagingLock;
    bool stagingReady = false;          // guarded by stagingLock
    std::atomic<int> scanGeneration { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekPresetListBox)
};
