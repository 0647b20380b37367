// The asynchronous save and open dialogs for preset files, used by the preset menu, the
// toolbar and the preset browser. Each dialog's completion is split into a handler that takes
// the chosen file, so the same path is followed whether the file comes from a dialog or not.
#pragma once

#include "core/IVekProcessorInterface.h"
#include "core/VekPropertiesBase.h"

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

class PresetAccessUtility
{
public:
    PresetAccessUtility (juce::String settingsKey,
                         IVekProcessorInterface* processor,
                         juce::Component* parentComponent,
                         VekPropertiesBase* settingsStore,
                         juce::String defaultDirectory,
                         juce::String extension);

    // Opens the save dialog in the current preset's folder (or the remembered one), proposing
    // the program name as file name. The choice arrives later on the message thread.
    void savePreset();

    // Opens the open dialog in startFolder.
    void presetLoad (juce::String startFolder);

    // What the save dialog does with the chosen file (empty = cancelled). A file without the
    // preset extension gets it appended; when that makes it name another file that exists, a
    // free name next to it is taken instead, so nothing the user did not choose is replaced.
    // Returns true when the preset was written; the remembered save folder changes only then.
    // A written preset is announced to onSaved, a failed write to onFailure with a message for
    // the user; a cancelled dialog to neither.
    bool handleSaveChoice (const juce::File& chosen);

    // What the open dialog does with the chosen file: a local file is loaded; an empty file
    // (cancelled) does nothing. A file that cannot be loaded (missing, over the preset size
    // limit, no preset) changes nothing; its message goes to showMessage and is returned.
    juce::Result handleLoadChoice (const juce::File& chosen);

    // Tells the user what failed; nothing is shown while it is empty.
    std::function<void (const juce::String& message)> showMessage;

    // The folder the save dialog starts in and the file it proposes.
    juce::File getProposedSaveFile();

    const juce::String settingsKey;

    // Set by the owner: what follows a written preset (the file) and how a failed save is told
    // to the user (the message).
    std::function<void (const juce::File& saved)> onSaved;
    std::function<void (const juce::String& message)> onFailure;

private:
    std::unique_ptr<juce::FileChooser> chooser;
    IVekProcessorInterface* processor;
    juce::Component* parentComponent;
    VekPropertiesBase* settingsStore;
    juce::String defaultDirectory;
    juce::String extension;

    JUCE_DECLARE_NON_COPYABLE (PresetAccessUtility)
};
