#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/PresetInfoComponent.h"
#include "browser/VekBrowserLookAndFeel.h"
#include "browser/VekDialogComponent.h"
#include "browser/VekFileBrowserTextButtonComponent.h"
#include "browser/VekFilterView.h"
#include "browser/VekIconButtonComponent.h"
#include "browser/VekPresetListBox.h"
#include "core/IVekProcessorInterface.h"
#include "panels/VekFrameTimer.h"
#include "core/PresetAccessUtility.h"
#include "core/VekPropertiesBase.h"

// The preset browser window. The toolbar creates it once, owns it, shows it by adding it as a
// child over the editor and hides it by removing it; the window always covers its whole
// parent. The preset table lies on the right; on the left are the editable name, the info
// panel with the copy, delete and save icons, the search box with the favourites star and the
// sound-bank and tag chips; a bottom bar carries "-", "+", "RELOAD", "OPEN FOLDER..." and
// "CLOSE". The window keeps its own scale ("BrowserScale"), polls the list's background scan
// every 200 ms while it shows (on its window's frames) and turns a selection in the table
// into a preset load.
//
// For the toolbar: on the first opening, while needsInitialLoad is set, call resized() and
// readAllPresets (false) and clear the flag; presetAccess holds the save dialog utility.
class VekPresetBrowserComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ChangeListener,
                                  public juce::TextEditor::Listener
{
public:
    VekPresetBrowserComponent (juce::Component& parent, IVekLoadPresetBrowser& loader, VekPropertiesBase& settings,
                               const juce::String& rootFolder);
    ~VekPresetBrowserComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    // Applies a browser scale, limited to minScale .. maxScale, and stores it.
    void setScaling (float requestedScale);
    // Starts a rescan of the preset root; keepFilters keeps the chips, their selections and
    // the favourites switch.
    void readAllPresets (bool keepFilters);
    // Hands favourites switch, chip selections and search text to the list and reselects the
    // current preset's row.
    void filterChanged();

    // The timer's work once the window is showing: takes over a finished scan (chips, table,
    // current row) and ends the load-in-progress state. False when no scan had finished.
    bool takeOverFinishedScan();

    // What the toolbar does on every opening after the first: takes over a finished scan; or
    // rescans (keeping the filters) after a save through presetAccess, or when the current
    // preset is a file of the preset root that the list does not hold (saved from elsewhere
    // since the last scan); otherwise selects the current preset's row alone and shows it in
    // the name field and the info panel.
    void showCurrentPreset();

    // The preset actions behind the save, delete and copy icons. The save renames and writes
    // the meta attributes of the preset the info panel shows, and of the other selected rows
    // only when the user selected several rows including it. Every action that fails tells the
    // user (failureNotice), changes neither the view nor the loaded sound, and keeps unsaved
    // edits; the save returns false then.
    bool saveSelectedPresets();
    void confirmDelete();
    void deleteSelectedPreset();
    void copySelectedPreset();

    // Shows a failure message over the window, or over the toolbar while the window is hidden.
    void reportFailure (const juce::String& message);

    // The file operations behind the preset actions, each reporting success. Replaceable so
    // tests can make an action fail where the file system would not (a root user writes into
    // a read-only folder).
    struct FileOperations
    {
        std::function<bool (const juce::File& source, const juce::File& target)> move;
        std::function<bool (const juce::File& source, const juce::File& target)> copy;
        std::function<bool (const juce::XmlElement& document, const juce::File& target)> writeDocument;
    };
    FileOperations fileOperations;

    // The tags editor's text as stored: "," and ";" become spaces, pieces are trimmed, empty
    // pieces and case-insensitive repeats dropped, the rest joined with single spaces.
    static juce::String normaliseTags (const juce::String& text);
    // The requested scale that a stored "BrowserScale" text stands for.
    static float requestedScaleFromSetting (const juce::String& text);

    // Every preset file under the root, in natural order of full paths.
    juce::Array<juce::File> findPresetFiles() const;
    // True for a file strictly inside the preset root: the only files the browser renames,
    // writes, copies or moves.
    bool isInsidePresetRoot (const juce::File&) const;

    bool isLoadInProgress() const noexcept { return loadInProgress.load(); }
    float getScale() const noexcept { return scale; }

    static constexpr float minScale = 0.41f;
    static constexpr float maxScale = 1.5f;
    static constexpr float defaultScale = 0.75f;
    inline static const juce::String scaleSettingKey { "BrowserScale" };

private:
    VekBrowserLookAndFeel lookAndFeel;

public:
    int margin = 20;
    int bankFilterTop = 200;
    int tagFilterTop = 440;
    bool needsInitialLoad = true;

private:
    IVekLoadPresetBrowser& loader;
    juce::Component& parent;
    VekPropertiesBase& settings;

public:
    std::unique_ptr<VekPresetListBox> presetList;
    std::unique_ptr<juce::TextEditor> searchEditor;
    std::unique_ptr<VekIconButtonComponent> favoritesButton;
    std::unique_ptr<VekFileBrowserTextButtonComponent> closeButton, openFolderButton, reloadButton, zoomInButton,
        zoomOutButton;
    const juce::String root;
    const juce::String extension;
    std::unique_ptr<VekFilterView> bankFilter, tagFilter;
    std::unique_ptr<PresetInfoComponent> infoPanel;
    std::unique_ptr<juce::Drawable> searchIcon;
    std::unique_ptr<VekIconButtonComponent> copyButton, deleteButton, saveButton;
    std::unique_ptr<VekDialogComponent> confirmDialog;
    // The last failure message shown, kept until the next one replaces it.
    std::unique_ptr<VekDialogComponent> failureNotice;
    // Null only when the loader is not a full processor interface (the toolbar always passes
    // the processor, which is).
    std::unique_ptr<PresetAccessUtility> presetAccess;
    juce::TextEditor nameEditor;
    juce::Font browserFont;

private:
    float scale = defaultScale;
    bool favoritesOnly = false;
    int leftWidth = 0;
    bool keepFilters = false;
    std::atomic<bool> loadInProgress { false };
    // Set by a save through presetAccess: the file on disk changed behind the list.
    bool rescanAtNextOpening = false;

    // Selects the current preset's row alone; false (selection untouched) when it is not listed.
    bool selectCurrentPresetRow();
    // The selected row's preset in the name field and the info panel, with the action icons.
    void showSelectedPreset();
    // The catalogue entries of a file (the visible one, the catalogued one; either may be null).
    PresetData* findVisible (const juce::String& fullPath);
    PresetData* findCatalogued (const juce::String& fullPath);
    bool writeMetaAttributes (const juce::File& file);
    bool renameShownPreset (const juce::String& newName);
    void rebuildChips();
    void setUpTextButton (VekFileBrowserTextButtonComponent&, const juce::String& text);
    int headerHeight() const;

    VekFrameTimer frameTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekPresetBrowserComponent)
};
