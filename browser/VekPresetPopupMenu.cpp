/*
 * Builds the preset bar's options menu and carries out the item chosen from it. getPopupMenu
 * rebuilds the menu on each opening: check marks come from the engine's ParamHelper and the core's
 * atomics, and presetFiles is refilled with one id per preset file. optionsMenuCallback maps an id
 * back to an action, or to a path in presetFiles, so it depends on the most recent getPopupMenu
 * call. Tuning and sysex imports run through an async FileChooser, which hands its result to
 * importTuningLocation or importSysexFile; both cap what they read and remember the folder in the
 * properties store. Failures to load or save presets, from this class and from
 * PresetAccessUtility, go to showMessage, which by default shows one notice over the parent.
 */
#include "browser/VekPresetPopupMenu.h"

#include <iostream>

#include "browser/PopupMenuPresets.h"
#include "browser/VekDialogComponent.h"
#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekFiles.h"
#include "core/VekMicrotuning.h"
#include "core/VekProperties.h"
#include "editor/VekColourDialog.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"

namespace
{
// The standard MIDI system-exclusive start and end status bytes; splitSysexData puts them back
// around each message it rebuilds.
constexpr juce::uint8 sysexStart = 0xF0;
constexpr juce::uint8 sysexEnd = 0xF7;

// Gives the text after the last '/', used to name a tuning read from a URL: "scales/just.tun"
// gives "just.tun", text without a slash comes back whole, and a trailing slash gives an empty
// string.
juce::String nameAfterLastSlash (const juce::String& text)
{
    return text.containsChar ('/') ? text.fromLastOccurrenceOf ("/", false, false) : text;
}
} // namespace

VekPresetPopupMenu::VekPresetPopupMenu (VekCore& c, juce::Component& p) : core (c), parent (p)
{
    presetAccess = std::make_unique<PresetAccessUtility> (presetSavePathKey, &core, &parent, core.getProperties(),
                                                          core.getDefaultPresetDirectory(),
                                                          vek::presetFileNameExtension);
    // Both hooks call reportFailure, which looks up showMessage at call time, so replacing
    // showMessage later also redirects PresetAccessUtility's messages.
    presetAccess->onFailure = [this] (const juce::String& message) { reportFailure (message); };
    presetAccess->showMessage = [this] (const juce::String& message) { reportFailure (message); };
    showMessage = [this] (const juce::String& message) {
        // Drawn inside the editor, at the editor's scale; replaced by the next message.
        const auto scale = core.getProperties() != nullptr ? core.getProperties()->getScale() : 1.0f;
        // Removing the old notice before creating the new one means at most one notice from this
        // menu is on screen at a time.
        failureNotice.reset();
        failureNotice = VekDialogComponent::showNotice (parent, message, scale, 19.0f * scale);
    };
}

// A message is dropped silently when showMessage has been set to an empty function.
void VekPresetPopupMenu::reportFailure (const juce::String& message)
{
    if (showMessage)
        showMessage (message);
}

VekPresetPopupMenu::~VekPresetPopupMenu() = default;

// Null when the core has no synth engine; callers check for it and skip their engine-side step.
ParamHelper* VekPresetPopupMenu::engineSettings() const
{
    return core.synthEngine != nullptr ? core.synthEngine->getParamHelper() : nullptr;
}

// Reads the directory from the properties store, not from core.getDefaultPresetDirectory, which
// the menu tree and loading use; empty when there is no store.
juce::String VekPresetPopupMenu::presetFolder() const
{
    auto* settings = core.getProperties();
    return settings != nullptr ? settings->getDefaultPresetDirectory() : juce::String();
}

//==============================================================================
juce::PopupMenu VekPresetPopupMenu::getPopupMenu()
{
    // Cleared before rebuilding, so ids from an earlier menu no longer resolve in the callback.
    presetFiles.clear();
    currentPresetPath = core.getProgramFullPath();

    auto* settings = engineSettings();
    // Check marks are read once here; a state change while the menu is open shows only at the next
    // opening.
    const bool mtsOn = settings != nullptr && settings->microtuning.MtsEnabled.load();
    const bool tuningLocked = settings != nullptr && settings->microtuning.tuningLock.load();
    const bool sendSysexLocked = settings != nullptr && settings->sysexLock.get();

    juce::PopupMenu menu;
    menu.addItem (savePresetItem, "Save Preset...");
    menu.addItem (loadPresetItem, "Load Preset...");
    menu.addItem (setDefaultPresetItem, "Set as Default Preset");
    menu.addItem (resetParametersItem, "Reset Parameters");

    juce::PopupMenu tuning;
    tuning.addItem (loadTuningItem, "Load *.tun file...");
    tuning.addItem (mtsItem, "MTS", true, mtsOn);
    tuning.addItem (resetTuningItem, "Reset tuning");
    tuning.addItem (lockTuningItem, "Lock tuning", true, tuningLocked);
    menu.addSubMenu ("MicroTuning", tuning);

    menu.addSeparator();
    menu.addItem (importSysexItem, "Import Sysex to Presets...");
    menu.addItem (sysexToPresetFilesItem, "Sysex to Preset Files", true, core.sysexToPresetFiles.load());
    menu.addItem (lockSendSysexItem, "Lock send Sysex", true, sendSysexLocked);

    juce::PopupMenu channels;
    const int channel = core.sysexMidiChannel.load();
    // Ids 51 to 66 stand for channels 1 to 16: id 53 is shown as "3" and ticked when
    // sysexMidiChannel is 3.
    for (int id = firstMidiChannelItem; id <= lastMidiChannelItem; ++id)
        channels.addItem (id, juce::String (id - 50), true, channel == id - 50);
    menu.addSubMenu ("Direct MIDI Out-Channel", channels);

    // The same sysexLock flag under a second id; the callback toggles it for either id.
    menu.addItem (lockSendSysexSecondItem, "Lock send Sysex", true, sendSysexLocked);
    menu.addSeparator();
    menu.addItem (showColourDialogItem, "Show Colour Dialog...");
    menu.addSeparator();
    menu.addItem (showPresetsFolderItem, "Show Presets Folder...");
    menu.addSeparator();

    int nextIndex = 0;
    int visits = 0;
    // Appends the preset file tree after the last separator and records each file's id and path in
    // presetFiles; the callback only looks up ids from firstPresetItem up.
    PopupMenuPresets::addFilesToMenu (&menu, presetFiles, core.getDefaultPresetDirectory(),
                                      vek::presetFileNameExtension, currentPresetPath, nextIndex, visits);
    return menu;
}

void VekPresetPopupMenu::optionsMenuCallback (int itemId)
{
    // Fetched once; when it is null, resetting or locking the tuning and the sysex lock do
    // nothing.
    auto* settings = engineSettings();

    switch (itemId)
    {
        case savePresetItem: presetAccess->savePreset(); return;
        case loadPresetItem: presetAccess->presetLoad (core.getDefaultPresetDirectory()); return;
        case setDefaultPresetItem: writeDefaultPreset(); return;
        case resetParametersItem: resetParameters(); return;
        case loadTuningItem: launchTuningChooser(); return;
        case mtsItem: toggleMts(); return;
        case resetTuningItem:
            if (settings != nullptr)
                settings->microtuning.resetTuning();
            return;
        case lockTuningItem:
            if (settings != nullptr)
                settings->microtuning.toggleLock();
            return;
        case importSysexItem: launchSysexChooser(); return;
        // Flips the core's atomic flag with a separate load and store.
        case sysexToPresetFilesItem: core.sysexToPresetFiles = ! core.sysexToPresetFiles.load(); return;
        case lockSendSysexItem:
        case lockSendSysexSecondItem:
            if (settings != nullptr)
                settings->sysexLock = ! settings->sysexLock.get();
            return;
        case showColourDialogItem: showColourDialog(); return;
        case showPresetsFolderItem: showPresetsFolder(); return;
        default: break;
    }

    // Channel ids are a range, so they are handled after the switch: id 66 sets channel 16.
    if (itemId >= firstMidiChannelItem && itemId <= lastMidiChannelItem)
    {
        core.sysexMidiChannel = itemId - 50;
        return;
    }

    // Any id from 100 up is looked up in the map from the last build; an unknown or stale id is
    // ignored, and a failed load shows the core's error text.
    if (itemId >= firstPresetItem)
    {
        const auto found = presetFiles.find (itemId);
        if (found == presetFiles.end())
            return;
        const auto loaded = core.loadPreset (found->second);
        if (loaded.failed())
            reportFailure (loaded.getErrorMessage());
    }
}

//==============================================================================
void VekPresetPopupMenu::writeDefaultPreset()
{
    // Writes nothing and reports nothing when the folder is empty or not absolute.
    const auto folder = presetFolder();
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;

    const auto document = core.getCurrentProgramStateInformationAsXml ({});
    // The target is "default." plus the preset extension, inside the preset folder.
    const juce::File target (juce::File::addTrailingSeparator (folder) + "default." + vek::presetFileNameExtension);
    // Replaces an existing default without asking, whole or not at all.
    const auto written = VekFiles::replaceWithText (target, document.toString());
    // The message names the full target path and the write error.
    if (written.failed())
        reportFailure ("The default preset was not saved.\n" + target.getFullPathName() + "\n"
                       + written.getErrorMessage());
}

void VekPresetPopupMenu::resetParameters()
{
    // Every non-null parameter is set to its default through setValueNotifyingHost, so the host
    // sees each change; the order follows the hash map's iteration.
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (core.getParams().parameterMap); it.next();)
        if (auto* parameter = it.getValue())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void VekPresetPopupMenu::toggleMts()
{
    auto* settings = engineSettings();
    // MTS is flipped through the host-visible parameter, not through the engine state; without
    // that parameter nothing happens.
    auto* parameter = core.getParams().getParameter (vek::paramMtsEnabled);
    if (parameter == nullptr)
        return;
    // The engine's state wins when there is an engine; otherwise 0.5 is the threshold, so a
    // parameter value of 0.7 counts as on and is set to 0.
    const bool mtsOn = settings != nullptr ? settings->microtuning.MtsEnabled.load() : parameter->getValue() >= 0.5f;
    parameter->setValueNotifyingHost (mtsOn ? 0.0f : 1.0f);
}

void VekPresetPopupMenu::showColourDialog()
{
    // Does nothing until the dialog has been handed over; re-adding it puts it in front of the
    // parent's other children.
    if (colourDialog == nullptr)
        return;
    colourDialog->setVisible (true);
    parent.addAndMakeVisible (*colourDialog);
}

void VekPresetPopupMenu::showPresetsFolder()
{
    const auto path = presetFolder();
    // Only an absolute path to an existing directory reaches openFolder, and an empty openFolder
    // does nothing.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    const juce::File folder (path);
    if (folder.isDirectory() && openFolder)
        openFolder (folder);
}

void VekPresetPopupMenu::rememberFolder (const char* key, const juce::String& path)
{
    // Skipped silently when there is no properties store.
    if (auto* store = core.getProperties())
        store->setProperty (key, path);
}

//==============================================================================
// Tuning files.

void VekPresetPopupMenu::launchTuningChooser()
{
    juce::File start;
    if (auto* store = dynamic_cast<VekProperties*> (core.getProperties()))
    {
        const auto location = store->readFileProperty (tuningDirectoryKey);
        // The dialog starts at the remembered location only when that is an absolute path;
        // otherwise it gets an empty File.
        if (juce::File::isAbsolutePath (location))
            start = juce::File (location);
    }

    // Kept in fileChooser so the dialog lives until its async callback runs; the callback captures
    // this, so the menu must outlive the dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Please choose a tun file.", start, "*.tun", true, true, &parent);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) {
                                  const auto& results = chooser.getURLResults();
                                  // A cancelled dialog gives no results, and the empty URL makes
                                  // the import return at once.
                                  importTuningLocation (results.isEmpty() ? juce::URL() : results.getReference (0));
                              });
}

bool VekPresetPopupMenu::looksLikeTuningText (const juce::String& text)
{
    // The search ignores case and looks anywhere in the text, so a section name inside a comment
    // line also passes.
    return text.containsIgnoreCase ("[Exact Tuning]") || text.containsIgnoreCase ("[Tuning]");
}

void VekPresetPopupMenu::importTuningLocation (const juce::URL& location)
{
    if (location.isEmpty())
        return;

    std::unique_ptr<juce::InputStream> stream;
    if (location.isLocalFile())
    {
        // A folder or a missing file has no stream; neither has a file too large to be a tuning.
        const auto file = location.getLocalFile();
        // The size is checked before opening, so an oversized local file is never streamed.
        if (file.existsAsFile() && file.getSize() <= maximumTuningFileBytes)
            stream = file.createInputStream();
    }
    else
    {
        // A non-local location is opened with its parameters kept in the address; its size is
        // unknown, so the capped read below limits it.
        stream = location.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));
    }
    if (stream == nullptr)
        return;

    juce::MemoryBlock bytes;
    // Reading one byte past the limit tells the two cases apart: with the limit at 1,048,576, a
    // longer stream yields 1,048,577 bytes and is rejected, while one exactly at the limit is
    // kept.
    stream->readIntoMemoryBlock (bytes, maximumTuningFileBytes + 1);
    if (bytes.getSize() > (size_t) maximumTuningFileBytes)
        return;
    // The bytes are taken as UTF-8 text.
    const auto text = bytes.toString();

    // Text without a tuning section is no tuning file; the current tuning is kept.
    if (! looksLikeTuningText (text))
        return;

    auto* settings = engineSettings();

    if (location.isLocalFile())
    {
        const auto file = location.getLocalFile();
        if (settings != nullptr)
            settings->microtuning.importScalaFile (text, file.getFileName());
        // The file itself, so the next dialog opens at it.
        rememberFolder (tuningDirectoryKey, file.getFullPathName() + juce::File::getSeparatorString());
        return;
    }

    if (settings != nullptr)
        settings->microtuning.importScalaFile (text, nameAfterLastSlash (location.toString (false)));
}

//==============================================================================
// System-exclusive files.

void VekPresetPopupMenu::launchSysexChooser()
{
    juce::File start;
    if (auto* store = dynamic_cast<VekProperties*> (core.getProperties()))
    {
        const auto location = store->readFileProperty (sysexDirectoryKey);
        if (juce::File::isAbsolutePath (location))
            start = juce::File (location);
    }

    // Both letter cases are listed for systems whose matching is case-sensitive.
    fileChooser = std::make_unique<juce::FileChooser> ("Please choose a sysex file.", start, "*.syx;*.SYX", true,
                                                       true, &parent);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { importSysexFile (chooser.getResult()); });
}

juce::Array<juce::MidiMessage> VekPresetPopupMenu::splitSysexData (const void* data, size_t size)
{
    juce::Array<juce::MidiMessage> messages;
    if (data == nullptr)
        return messages;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::MemoryBlock buffer;
    bool overflowed = false;

    // Bytes before the first 0xF0 are collected too, since the buffer starts empty.
    for (size_t i = 0; i < size; ++i)
    {
        const auto b = bytes[i];
        if (b == sysexStart)
        {
            buffer.reset();
            overflowed = false;
        }
        else if (b == sysexEnd)
        {
            // An end byte after an overflow yields nothing; the bytes that follow are dropped
            // until the next start byte.
            if (overflowed)
                continue;
            juce::MemoryBlock message;
            message.append (&sysexStart, 1);
            message.append (buffer.getData(), buffer.getSize());
            message.append (&sysexEnd, 1);
            messages.add (juce::MidiMessage (message.getData(), (int) message.getSize()));
        }
        else if (! overflowed)
        {
            // Two bytes are left for the framing: with the limit at 4096, 4094 payload bytes make
            // a message of 4096 bytes, and a 4095th payload byte drops the whole collection.
            if (buffer.getSize() >= (size_t) maximumSysexMessageBytes - 2)
            {
                // Too long to be a message this instrument reads: drop it and wait for the next start.
                buffer.reset();
                overflowed = true;
                continue;
            }
            buffer.append (&b, 1);
        }
    }
    return messages;
}

void VekPresetPopupMenu::importSysexFile (const juce::File& file)
{
    std::unique_ptr<juce::FileInputStream> stream;
    // A default File or a missing file leaves stream null and ends in the error print.
    if (file != juce::File() && file.existsAsFile())
        stream = file.createInputStream();
    if (stream == nullptr || ! stream->openedOk())
    {
        std::cout << "Error opening file!" << std::endl;
        return;
    }

    // Tone dumps are small; a huge file is not one and is not read into memory.
    if (stream->getTotalLength() > maximumSysexFileBytes)
        return;

    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes, maximumSysexFileBytes);
    const auto messages = splitSysexData (bytes.getData(), bytes.getSize());

    // A file with nothing addressed to this instrument (manufacturer and format bytes) is no tone
    // dump for it: the chord memory and the settings stay as they are.
    const bool hasToneData = std::any_of (messages.begin(), messages.end(), [] (const juce::MidiMessage& m) {
        const auto* d = m.getRawData();
        return m.getRawDataSize() >= 8 && d[1] == SysexHandler::manufacturerId && d[4] == SysexHandler::formatId;
    });
    if (! hasToneData)
        return;

    // The chord memory is cleared before the messages arrive, and only for files that hold tone
    // data.
    if (auto* settings = engineSettings())
        settings->resetChord();

    const auto name = file.getFileNameWithoutExtension();
    if (core.sysexHandler != nullptr)
        for (const auto& message : messages)
            core.sysexHandler->receiveSysex (message, true, name);

    // The parent folder, with a trailing separator, is stored only after an import that held tone
    // data.
    rememberFolder (sysexDirectoryKey, juce::File::addTrailingSeparator (file.getParentDirectory().getFullPathName()));
}
