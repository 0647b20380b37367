// The preset and options menu that opens on a press on the preset bar: saving, loading and
// resetting presets, making the current sound the default, microtuning (tuning files, MTS-ESP,
// reset, lock), system-exclusive import and switches, the MIDI channel of the direct MIDI
// output, the colour theme dialog, the preset folder, and a tree of every preset file.
//
// The menu is built anew on every opening (getPopupMenu) and the chosen id is carried out by
// optionsMenuCallback. Items that open a file dialog hand the chosen file to a public handler
// (importTuningLocation, importTuningFile, importSysexFile), so the same road is followed
// whether the file comes from a dialog or from elsewhere. Message thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/IVekPresetPopupMenu.h"
#include "browser/VekDialogComponent.h"
#include "core/PresetAccessUtility.h"

class VekCore;
class VekColourDialog;
class VekDialogComponent;
class ParamHelper;

class VekPresetPopupMenu : public IVekPresetPopupMenu
{
public:
    // Item ids.
    enum ItemId
    {
        savePresetItem = 1,
        loadPresetItem = 2,
        sysexToPresetFilesItem = 3,
        showPresetsFolderItem = 4,
        importSysexItem = 5,
        lockSendSysexItem = 6,
        showColourDialogItem = 7,
        loadTuningItem = 10,
        mtsItem = 11,
        resetTuningItem = 12,
        lockTuningItem = 13,
        lockSendSysexSecondItem = 14,
        setDefaultPresetItem = 20,
        resetParametersItem = 21,
        firstMidiChannelItem = 51, // channel = id - 50
        lastMidiChannelItem = 66,
        firstPresetItem = 100
    };

    static constexpr const char* tuningDirectoryKey = "tuningDirectory";
    static constexpr const char* sysexDirectoryKey = "sysexDirectory";
    static constexpr const char* presetSavePathKey = "PreviousSampleSavePathKey";

    // Limits on what an import reads. Tuning files are a few kilobytes and tone dumps a few
    // hundred; anything far larger is not one of them and is left alone rather than read.
    static constexpr int maximumTuningFileBytes = 1 << 20;
    static constexpr juce::int64 maximumSysexFileBytes = 4 << 20;
    // The longest message handed to the system-exclusive handler; the bulk dump, the largest
    // message it understands, is 266 bytes.
    static constexpr int maximumSysexMessageBytes = 4096;

    VekPresetPopupMenu (VekCore& core, juce::Component& parent);
    ~VekPresetPopupMenu() override;

    juce::PopupMenu getPopupMenu() override;
    void optionsMenuCallback (int itemId) override;

    //==============================================================================
    // What the file dialogs do with their result; callable directly.

    // Reads the tuning at location (a local file, or a network location through JUCE's web
    // streams) and imports it. A location that cannot be read, or whose text holds no tuning
    // section, changes nothing. A local file is remembered under "tuningDirectory".
    void importTuningLocation (const juce::URL& location);
    void importTuningFile (const juce::File& file) { importTuningLocation (file == juce::File() ? juce::URL() : juce::URL (file)); }

    // Imports every system-exclusive message of a .syx file through the system-exclusive
    // handler with preset files written. A file that cannot be opened prints
    // "Error opening file!"; a file without a message for this instrument changes nothing.
    // The file's folder is remembered under "sysexDirectory".
    void importSysexFile (const juce::File& file);

    // The messages of a .syx file's bytes: each 0xF7 ends one, made of 0xF0, the bytes since the
    // last 0xF0 (or the start) and 0xF7; the collected bytes are kept after a 0xF7, so a 0xF7
    // without a new 0xF0 yields the earlier bytes again with what followed. Collections longer
    // than maximumSysexMessageBytes yield nothing until the next 0xF0.
    static juce::Array<juce::MidiMessage> splitSysexData (const void* data, size_t size);

    // True when text holds a tuning section that the tuning import reads.
    static bool looksLikeTuningText (const juce::String& text);

    //==============================================================================
    // Owned: the open dialog of the tuning and system-exclusive imports; a new one replaces it.
    std::unique_ptr<juce::FileChooser> fileChooser;
    // Owned: the save and load dialogs of presets.
    std::unique_ptr<PresetAccessUtility> presetAccess;
    // Owned: the colour theme dialog, handed over by the main view right after construction.
    std::unique_ptr<VekColourDialog> colourDialog;
    // Item id -> full path of each preset file in the most recently built menu.
    std::map<int, juce::String> presetFiles;
    // The processor's preset path when the menu was last built.
    juce::String currentPresetPath;
    // The last failure message of a file action (save, "Set as Default Preset"), shown over
    // the parent until the next one replaces it.
    std::unique_ptr<VekDialogComponent> failureNotice;

    // Hands a failure message to showMessage.
    void reportFailure (const juce::String& message);

    // Opens a folder in the desktop's file manager ("Show Presets Folder..."); replaceable so
    // tests do not start a file manager.
    std::function<void (const juce::File& folder)> openFolder = [] (const juce::File& folder) {
        juce::Process::openDocument (folder.getFullPathName(), {});
    };

    // Tells the user what failed (a preset that could not be loaded or saved, a default preset
    // that could not be written): a notice inside the editor (failureNotice) unless replaced.
    std::function<void (const juce::String& message)> showMessage;

private:
    ParamHelper* engineSettings() const;
    juce::String presetFolder() const;
    void launchTuningChooser();
    void launchSysexChooser();
    void writeDefaultPreset();
    void resetParameters();
    void toggleMts();
    void showColourDialog();
    void showPresetsFolder();
    void rememberFolder (const char* key, const juce::String& path);

    VekCore& core;
    juce::Component& parent;

    JUCE_DECLARE_NON_COPYABLE (VekPresetPopupMenu)
};
