// The plug-in's settings store: the per-user settings file (~/.orvik/VEK-Vorn.xml on Linux),
// the resolution of the preset folder, plain key/value access for the other parts, the
// editor's scale, and the embedded factory bank that is unpacked into an empty preset folder.
//
// Several plug-in instances share the settings file. Each keeps a copy of the values in
// memory, but a change is written key by key: under an inter-process lock the file is read
// again, only the changed key is set, and the file goes back through the safe writer (see
// VekFiles). So one instance never wipes what another stored, and a full disk leaves the old
// file whole.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class VekPropertiesBase
{
public:
    // bankData may be null: no factory bank is unpacked then. bankSize is the byte size of
    // the bank text.
    VekPropertiesBase (const juce::String& applicationName,
                       const juce::String& presetExtension,
                       const char* bankData,
                       int bankSize);
    virtual ~VekPropertiesBase();

    // The preset folder as a full path that ends with a separator. Tries, in this order: a
    // folder "<application>/presets" beside the plug-in's shared library, the folder named by
    // "specialPresetsDirectory" (when it starts with "/" or "~", is a folder and is writable;
    // a file of that name counts as missing), and "<application>/presets" beside the settings
    // file, which is created.
    virtual juce::String getDefaultPresetDirectory();

    // Writes the factory bank into the preset folder when the constructor found that folder
    // missing or without any sub-folder, or holding the marker of an unpacking that was cut
    // short (getFactoryBankMarkerName). The marker is written first and removed after the last
    // file; only missing files are written, each through the safe writer, and an existing
    // file is never replaced. False when a file could not be written (the marker then stays,
    // so the next start completes the bank).
    virtual bool createFactoryPresets();

    // Collects every preset file of the preset folder into one bank document and writes it
    // to "factory_<application>.<extension>All" in exportFolder (a developer tool; nothing
    // calls it at run time). False when the file could not be written.
    virtual bool exportFactoryPresets();

    // Stores value under key, in memory and in the settings file (key by key, see above); the
    // file is written only when its value differs. False when the file could not be written:
    // it is then as it was, and this instance goes on with the new value.
    virtual bool setProperty (juce::String key, juce::String value);
    // Removes key the same way.
    bool removeProperty (juce::String key);
    // The stored text of key, or defaultValue when the key is absent.
    virtual juce::String getProperty (juce::String key, juce::String defaultValue);

    // Clamps the editor scale to 0.1 .. 6 and stores it under "scale" (as setProperty).
    bool setScale (float scale);
    // The stored editor scale, defaultScale while the key is absent (not clamped here).
    float getScale();

    // This instance's copy of the settings, for the parts that read typed values (bools,
    // doubles). It never writes the file: changes go through setProperty and removeProperty.
    juce::PropertiesFile* getUserSettings();

    // The file name of the marker an unpacking of the factory bank leaves while it runs.
    static juce::String getFactoryBankMarkerName();

    bool getNeedsFactoryPresets() const noexcept { return needsFactoryPresets; }

    // path + "presets" + separator.
    static juce::String addPresetSubFolder (juce::String path);

    // A file of the same folder at which nothing exists yet: the file itself when free, else
    // "<name>_000<ext>", "<name>_001<ext>", ... At most 1000 paths are tried; when every one of
    // them is taken the result is juce::File() (an empty path), which callers must treat as
    // failure. Never returns a path at which something exists.
    static juce::File getUniqueFilename (juce::File file);

    // A file name (without extension) made from free text (a program name, a tone name, user
    // input) that stays inside its folder: path separators, control characters and characters
    // that file systems refuse become "_", surrounding blanks and leading dots are dropped,
    // and an empty result becomes "Untitled". Never "." or "..".
    static juce::String makeSafePresetName (const juce::String& text);

    // A free preset file in folder for the free text name: makeSafePresetName + "." +
    // extension, through getUniqueFilename so no existing file is ever chosen. juce::File()
    // when no free name is left.
    static juce::File makeFreePresetFile (const juce::File& folder, const juce::String& name,
                                          const juce::String& extension);

    const juce::String scaleKey { "scale" };
    const juce::String specialPresetsDirectoryKey { "specialPresetsDirectory" };
    const juce::String applicationName;
    const juce::String presetExtension;

    // Folder that exportFactoryPresets writes into; the user's home folder unless set.
    juce::File exportFolder;

protected:
    juce::PropertiesFile::Options options;
    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> userSettings;
    const char* factoryBankData = nullptr;
    int factoryBankSize = 0;
    bool needsFactoryPresets = false;

public:
    const float defaultScale = 0.7f;

private:
    // The user's own folder from "specialPresetsDirectory", or an empty path.
    juce::String userPresetDirectory();
    // Sets (value not null) or removes key in the settings file on disk, key by key.
    bool updateSettingsFile (const juce::String& key, const juce::String* value);

    JUCE_DECLARE_NON_COPYABLE (VekPropertiesBase)
};
