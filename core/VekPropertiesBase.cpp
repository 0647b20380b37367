#include "core/VekPropertiesBase.h"

#include <cmath>
#include <cstring>
#include "core/VekUtf8.h"
#include "core/VekXmlText.h"

namespace
{
// Stored under "specialPresetsDirectory" whenever it does not hold a usable folder, so a
// user who opens the settings file sees where to put one.
const char* const presetsDirectoryHint = "enter presets directory path here (needs write permissions)!";
const char* const presetsDirectoryDefault = "enter presets directory path here!";

// JUCE reads the settings file as it stands, and two kinds of damage make its XML parser
// misbehave: bytes that are not UTF-8 (it parses the file's bytes directly and reads past their
// end) and a processing instruction followed by text inside an element (it loops for ever, see
// VekXmlText). Such a file (damaged, hand-edited or saved in another encoding) is repaired in
// place before anything reads it, as UTF-8 text in which every key keeps its value.
void repairSettingsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return;
    const bool validUtf8 = VekUtf8::isValid (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Decoded as juce::File decodes text: bytes that are not UTF-8 are read as Windows-1252.
    const auto text = file.loadFileAsString();
    const auto safe = VekXmlText::makeSafe (text);
    if (! validUtf8 || safe != text)
        file.replaceWithText (safe, false, false, nullptr);
}

// JUCE's settings writer parses every value as XML (a value that is XML is stored as an
// element), so a value holding a processing instruction inside an element would make each save
// loop for ever (see VekXmlText). And a file that is not XML is read in JUCE's binary layout, whose
// keys and values keep whatever bytes they had, so they may not be UTF-8 (see VekUtf8). Both are
// mended once when the store opens: the entries are rebuilt from their repaired bytes, without any
// character-wise look at the damaged texts. setProperty makes every new value safe. Files of ours
// pass through unchanged.
bool sameBytes (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
}

void makeStoredValuesSafe (juce::PropertiesFile& settings)
{
    auto& all = settings.getAllProperties();
    const auto keys = all.getAllKeys();
    const auto values = all.getAllValues();

    juce::StringArray safeKeys, safeValues;
    bool changed = false;
    for (int i = 0; i < keys.size(); ++i)
    {
        safeKeys.add (VekUtf8::repair (keys[i]));
        safeValues.add (VekXmlText::makeSafe (values[i]));
        changed = changed || ! sameBytes (safeKeys[i], keys[i]) || ! sameBytes (safeValues[i], values[i]);
    }
    if (! changed)
        return;

    all.clear();
    for (int i = 0; i < safeKeys.size(); ++i)
        if (safeKeys[i].isNotEmpty())
            all.set (safeKeys[i], safeValues[i]);
    settings.setNeedsToBeSaved (true);
}

bool startsLikeAbsolutePath (const juce::String& text)
{
    return text.startsWith ("/") || text.startsWith ("~");
}
} // namespace

VekPropertiesBase::VekPropertiesBase (const juce::String& appName,
                                      const juce::String& extension,
                                      const char* bankData,
                                      int bankSize)
    : applicationName (appName),
      presetExtension (extension),
      exportFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)),
      factoryBankData (bankData),
      factoryBankSize (bankSize)
{
    options.applicationName = applicationName;
    options.filenameSuffix = "xml";
    options.folderName = ".orvik";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    applicationProperties.setStorageParameters (options);
    repairSettingsFile (options.getDefaultFile());
    if (auto* settings = applicationProperties.getUserSettings())
        makeStoredValuesSafe (*settings);

    // A relative or empty folder text would be resolved against whatever the host's working
    // folder is; only absolute and home-relative paths are ever used.
    const auto special = getProperty (specialPresetsDirectoryKey, presetsDirectoryDefault);
    if (! startsLikeAbsolutePath (special))
        setProperty (specialPresetsDirectoryKey, presetsDirectoryHint);

    // Unpack the factory bank only into a preset folder that has no sub-folder at all: a
    // user's own folder layout is never touched. Plain files at the top do not count.
    const juce::File presetFolder (VekPropertiesBase::getDefaultPresetDirectory());
    bool hasSubFolder = false;
    if (presetFolder.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (presetFolder, false, "*",
                                                                juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::yes))
        {
            juce::ignoreUnused (entry);
            hasSubFolder = true;
            break;
        }
    }
    needsFactoryPresets = ! hasSubFolder;
    VekPropertiesBase::createFactoryPresets();
}

VekPropertiesBase::~VekPropertiesBase()
{
    // Writes pending changes of the user settings before the rest goes.
    applicationProperties.closeFiles();
}

juce::PropertiesFile* VekPropertiesBase::getUserSettings()
{
    return applicationProperties.getUserSettings();
}

juce::String VekPropertiesBase::userPresetDirectory()
{
    const auto text = getProperty (specialPresetsDirectoryKey, {});
    if (! startsLikeAbsolutePath (text))
        return {};

    // juce::File expands a leading "~" to the home folder.
    const juce::File folder (text);
    if (folder.getFullPathName().isNotEmpty() && folder.exists() && folder.hasWriteAccess())
        return juce::File::addTrailingSeparator (folder.getFullPathName());
    return {};
}

juce::String VekPropertiesBase::getDefaultPresetDirectory()
{
    // 1. Beside the plug-in's shared library: a read-only folder shipped with an installation
    //    wins over everything else.
    const auto library = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto libraryFolder = library.upToLastOccurrenceOf ("/", false, false);
    if (libraryFolder.isNotEmpty())
    {
        const auto besidePlugin = addPresetSubFolder (juce::File::addTrailingSeparator (libraryFolder)
                                                      + juce::File::addTrailingSeparator (applicationName));
        if (juce::File (besidePlugin).exists())
            return besidePlugin;
    }

    // 2. The user's own folder from the settings file.
    const auto user = userPresetDirectory();
    if (user.isNotEmpty())
        return user;

    // 3. Beside the settings file, created on demand.
    const auto settingsFolder = applicationProperties.getUserSettings()->getFile().getParentDirectory();
    const auto besideSettings = addPresetSubFolder (juce::File::addTrailingSeparator (settingsFolder.getFullPathName())
                                                    + juce::File::addTrailingSeparator (applicationName));
    juce::File (besideSettings).createDirectory();
    return besideSettings;
}

void VekPropertiesBase::createFactoryPresets()
{
    if (factoryBankData == nullptr)
        return;

    const juce::File presetFolder (getDefaultPresetDirectory());
    if (! needsFactoryPresets)
        return;

    const auto text = juce::String::createStringFromData (factoryBankData, juce::jmax (0, factoryBankSize));
    juce::XmlDocument document (VekXmlText::makeSafe (text));
    const auto bank = document.getDocumentElement();
    if (bank == nullptr || ! bank->getTagName().equalsIgnoreCase ("programs"))
        return;

    const auto folderPath = juce::File::addTrailingSeparator (presetFolder.getFullPathName());
    for (auto* preset : bank->getChildIterator())
    {
        const auto relativePath = preset->getStringAttribute ("path", "Not Saved");
        const juce::File target (juce::File::addTrailingSeparator (folderPath + relativePath));

        // A bank entry may only write below the preset folder ("../" or an absolute path
        // would escape it).
        if (! target.isAChildOf (presetFolder))
            continue;

        target.getParentDirectory().createDirectory();
        if (! target.exists())
            preset->writeTo (target);
    }
}

void VekPropertiesBase::exportFactoryPresets()
{
    const juce::File presetFolder (getDefaultPresetDirectory());
    const auto files = presetFolder.findChildFiles (juce::File::findFiles, true, "*." + presetExtension);

    juce::XmlElement bank ("programs");
    for (const auto& file : files)
    {
        auto preset = juce::XmlDocument::parse (VekXmlText::makeSafe (file.loadFileAsString()));
        if (preset == nullptr)
            continue;

        preset->setAttribute ("presetName", file.getFileNameWithoutExtension());
        preset->setAttribute ("path", file.getRelativePathFrom (presetFolder).replaceCharacter ('\\', '/'));
        for (auto* child : preset->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase ("midimap"))
            {
                preset->removeChildElement (child, true);
                break;
            }
        }
        bank.addChildElement (new juce::XmlElement (*preset));
    }

    const auto bankFile = exportFolder.getChildFile ("factory_" + applicationName + "." + presetExtension + "All");
    bankFile.replaceWithText (bank.toString(), false, false, "\r\n");
}

void VekPropertiesBase::setProperty (juce::String key, juce::String value)
{
    auto* settings = applicationProperties.getUserSettings();
    settings->setValue (key, VekXmlText::makeSafe (value));
    settings->saveIfNeeded();
}

juce::String VekPropertiesBase::getProperty (juce::String key, juce::String defaultValue)
{
    return applicationProperties.getUserSettings()->getValue (key, defaultValue);
}

void VekPropertiesBase::setScale (float scale)
{
    // A NaN would pass both limits unchanged; the default scale stands in for it.
    if (std::isnan (scale))
        scale = defaultScale;
    scale = juce::jmax (0.1f, juce::jmin (6.0f, scale));
    auto* settings = applicationProperties.getUserSettings();
    settings->setValue (scaleKey, static_cast<double> (scale));
    settings->saveIfNeeded();
}

float VekPropertiesBase::getScale()
{
    return static_cast<float> (applicationProperties.getUserSettings()->getDoubleValue (scaleKey, defaultScale));
}

juce::String VekPropertiesBase::addPresetSubFolder (juce::String path)
{
    return juce::File::addTrailingSeparator (path + "presets");
}

juce::File VekPropertiesBase::getUniqueFilename (juce::File file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return file;

    const auto folder = file.getParentDirectory();
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    // The given file was the first of 1000 checks; candidates _000 to _998 are the rest.
    for (int n = 0; n < 999; ++n)
    {
        const auto candidate = folder.getChildFile (stem + "_" + juce::String (n).paddedLeft ('0', 3) + extension);
        if (! candidate.exists())
            return candidate;
    }
    return {};
}

juce::String VekPropertiesBase::makeSafePresetName (const juce::String& text)
{
    juce::String name;
    for (auto character : text)
    {
        const bool refused = character < 32 || character == 127
                             || juce::String ("/\\:*?\"<>|").containsChar (character);
        name << (refused ? juce::juce_wchar ('_') : character);
    }
    name = name.trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();
    // File systems cap a name at 255 bytes; leave room for the extension and a counter.
    while (name.toUTF8().sizeInBytes() > 200)
        name = name.dropLastCharacters (1);
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

juce::File VekPropertiesBase::makeFreePresetFile (const juce::File& folder, const juce::String& name,
                                                  const juce::String& extension)
{
    if (folder.getFullPathName().isEmpty())
        return {};
    return getUniqueFilename (folder.getChildFile (makeSafePresetName (name) + "." + extension));
}
