// The plug-in's settings store: the per-user settings file (~/.orvik/VEK-Vorn.xml on Linux),
// the resolution of the preset folder, plain key/value access for the other parts, the
// editor's scale, and the embedded factory bank that is unpacked into an empty preset folder.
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
    // "specialPresetsDirectory" (when it starts with "/" or "~", exists and is writable), and
    // "<application>/presets" beside the settings file, which is created.
    virtual juce::String getDefaultPresetDirectory();

    // Writes the factory bank into the preset folder when the constructor found that folder
    // missing or without any sub-folder. Existing files are never replaced.
    virtual void createFactoryPresets();

    // Collects every preset file of the preset folder into one bank document and writes it
    // to "factory_<application>.<extension>All" in exportFolder (a developer tool; nothing
    // calls it at run time).
    virtual void exportFactoryPresets();

    // Stores value under key and writes the settings file at once when it changed.
    virtual void setProperty (juce::String key, juce::String value);
    // The stored text of key, or defaultValue when the key is absent.
    virtual juce::String getProperty (juce::String key, juce::String defaultValue);

    // Clamps the editor scale to 0.1 .. 6, stores it under "scale" and writes at once.
    void setScale (float scale);
    // The stored editor scale, defaultScale while the key is absent (not clamped here).
    float getScale();

    // The user settings file itself, for the parts that read typed values (bools, doubles).
    juce::PropertiesFile* getUserSettings();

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
    juce::ApplicationProperties applicationProperties;
    const char* factoryBankData = nullptr;
    int factoryBankSize = 0;
    bool needsFactoryPresets = false;

public:
    const float defaultScale = 0.7f;

private:
    // The user's own folder from "specialPresetsDirectory", or an empty path.
    juce::String userPresetDirectory();

    JUCE_DECLARE_NON_COPYABLE (VekPropertiesBase)
};
