#include "core/VekPropertiesBase.h"

#include <cmath>
#include <cstring>
#include "core/VekConstants.h"
#include "core/VekFiles.h"
#include "core/VekUtf8.h"
#include "core/VekXmlText.h"

namespace
{
// Stored under "specialPresetsDirectory" whenever it does not hold a usable folder, so a
// user who opens the settings file sees where to put one.
const char* const presetsDirectoryHint = "enter presets directory path here (needs write permissions)!";
const char* const presetsDirectoryDefault = "enter presets directory path here!";

// Lies in the preset folder from before the first factory file is written until after the
// last one: a start that finds it knows the unpacking was cut short and completes it.
const char* const factoryBankMarkerName = ".factory-bank-unpacking";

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
        VekFiles::replaceWithText (file, safe);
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

bool makeStoredValuesSafe (juce::PropertiesFile& settings)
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
        return false;

    all.clear();
    for (int i = 0; i < safeKeys.size(); ++i)
        if (safeKeys[i].isNotEmpty())
            all.set (safeKeys[i], safeValues[i]);
    return true;
}

// The settings file's text as JUCE's settings writer lays it out (a value that is XML is
// stored as an element), so the file stays what JUCE and earlier versions read.
juce::String settingsFileText (const juce::StringPairArray& all)
{
    juce::XmlElement document ("PROPERTIES");
    const auto& keys = all.getAllKeys();
    const auto& values = all.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", keys[i]);
        if (auto element = juce::parseXML (values[i]))
            entry->addChildElement (element.release());
        else
            entry->setAttribute ("val", values[i]);
    }
    return document.toString();
}

juce::PropertiesFile::Options readOnlyOptions (juce::PropertiesFile::Options options)
{
    // JUCE's own save would write the whole file from this instance's copy (wiping what other
    // instances wrote since) and through a writer that can truncate it; the store writes
    // every change itself, key by key.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// The settings file as it is on disk now, repaired as at opening.
std::unique_ptr<juce::PropertiesFile> readSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    repairSettingsFile (file);
    auto settings = std::make_unique<juce::PropertiesFile> (file, readOnlyOptions (options));
    makeStoredValuesSafe (*settings);
    return settings;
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
    settingsFile = options.getDefaultFile();
    {
        // A damaged file is repaired once, under the lock other instances take to write.
        const VekFiles::ScopedUpdateLock lock;
        repairSettingsFile (settingsFile);
        userSettings = std::make_unique<juce::PropertiesFile> (settingsFile, readOnlyOptions (options));
        if (makeStoredValuesSafe (*userSettings) && lock.isLocked())
            VekFiles::replaceWithText (settingsFile, settingsFileText (userSettings->getAllProperties()));
    }

    // A relative or empty folder text would be resolved against whatever the host's working
    // folder is; only absolute and home-relative paths are ever used.
    const auto special = getProperty (specialPresetsDirectoryKey, presetsDirectoryDefault);
    if (! startsLikeAbsolutePath (special))
        setProperty (specialPresetsDirectoryKey, presetsDirectoryHint);

    // Unpack the factory bank only into a preset folder that has no sub-folder at all: a
    // user's own folder layout is never touched. Plain files at the top do not count. A
    // folder that holds the marker of an unpacking cut short gets the rest of the bank.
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
    needsFactoryPresets = ! hasSubFolder || presetFolder.getChildFile (factoryBankMarkerName).existsAsFile();
    VekPropertiesBase::createFactoryPresets();
}

VekPropertiesBase::~VekPropertiesBase() = default;

juce::PropertiesFile* VekPropertiesBase::getUserSettings()
{
    return userSettings.get();
}

juce::String VekPropertiesBase::getFactoryBankMarkerName()
{
    return factoryBankMarkerName;
}

juce::String VekPropertiesBase::userPresetDirectory()
{
    const auto text = getProperty (specialPresetsDirectoryKey, {});
    if (! startsLikeAbsolutePath (text))
        return {};

    // juce::File expands a leading "~" to the home folder.
    // Only a folder: a file of that name is treated as a missing folder.
    const juce::File folder (text);
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory() && folder.hasWriteAccess())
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
    const auto settingsFolder = settingsFile.getParentDirectory();
    const auto besideSettings = addPresetSubFolder (juce::File::addTrailingSeparator (settingsFolder.getFullPathName())
                                                    + juce::File::addTrailingSeparator (applicationName));
    juce::File (besideSettings).createDirectory();
    return besideSettings;
}

bool VekPropertiesBase::createFactoryPresets()
{
    if (factoryBankData == nullptr)
        return true;

    const juce::File presetFolder (getDefaultPresetDirectory());
    if (! needsFactoryPresets)
        return true;

    const auto text = juce::String::createStringFromData (factoryBankData, juce::jmax (0, factoryBankSize));
    juce::XmlDocument document (VekXmlText::makeSafe (text));
    const auto bank = document.getDocumentElement();
    if (bank == nullptr || ! bank->getTagName().equalsIgnoreCase ("programs"))
        return true;

    // The marker first: a start killed or failing half-way leaves it behind, and the next start
    // completes the bank. Without it nothing is unpacked, since that could not be completed.
    const auto marker = presetFolder.getChildFile (factoryBankMarkerName);
    if (! marker.existsAsFile() && VekFiles::replaceWithText (marker, "unpacking\n").failed())
        return false;

    const auto folderPath = juce::File::addTrailingSeparator (presetFolder.getFullPathName());
    for (auto* preset : bank->getChildIterator())
    {
        const auto relativePath = preset->getStringAttribute ("path", "Not Saved");
        const juce::File target (juce::File::addTrailingSeparator (folderPath + relativePath));

        // A bank entry may only write below the preset folder ("../" or an absolute path
        // would escape it).
        if (! target.isAChildOf (presetFolder) || target.exists())
            continue;

        // Never over a file that exists, not even one made while this one was written.
        const auto presetText = preset->toString();
        const auto bytes = presetText.toUTF8();
        const auto written = VekFiles::createWithData (target, bytes.getAddress(), bytes.sizeInBytes() - 1);
        if (written.failed() && ! target.exists())
            return false;
    }

    return marker.deleteFile();
}

bool VekPropertiesBase::exportFactoryPresets()
{
    const juce::File presetFolder (getDefaultPresetDirectory());
    auto files = VekFiles::findFiles (presetFolder, "*." + presetExtension, true);
    juce::File::NaturalFileComparator comparator (false);
    files.sort (comparator);

    juce::XmlElement bank ("programs");
    for (const auto& file : files)
    {
        juce::String text;
        if (VekFiles::readText (file, text, vek::maxPresetDocumentBytes).failed())
            continue;
        auto preset = juce::XmlDocument::parse (VekXmlText::makeSafe (text));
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
    return VekFiles::replaceWithText (bankFile, bank.toString()).wasOk();
}

bool VekPropertiesBase::updateSettingsFile (const juce::String& key, const juce::String* value)
{
    // Another instance may have changed other keys since this one read the file: the file is
    // read again under the lock and only this key changes.
    const VekFiles::ScopedUpdateLock lock;
    if (! lock.isLocked())
        return false;

    const auto onDisk = readSettingsFile (settingsFile, options);
    auto& all = onDisk->getAllProperties();
    const bool present = all.containsKey (key);
    if (value != nullptr ? (present && sameBytes (all[key], *value)) : ! present)
        return settingsFile.existsAsFile();
    if (value != nullptr)
        all.set (key, *value);
    else
        all.remove (juce::StringRef (key));
    return VekFiles::replaceWithText (settingsFile, settingsFileText (all)).wasOk();
}

bool VekPropertiesBase::setProperty (juce::String key, juce::String value)
{
    // This instance goes on with the value even when the file could not be written.
    const auto safe = VekXmlText::makeSafe (value);
    userSettings->getAllProperties().set (key, safe);
    return updateSettingsFile (key, &safe);
}

bool VekPropertiesBase::removeProperty (juce::String key)
{
    userSettings->getAllProperties().remove (juce::StringRef (key));
    return updateSettingsFile (key, nullptr);
}

juce::String VekPropertiesBase::getProperty (juce::String key, juce::String defaultValue)
{
    return userSettings->getValue (key, defaultValue);
}

bool VekPropertiesBase::setScale (float scale)
{
    // A NaN would pass both limits unchanged; the default scale stands in for it.
    if (std::isnan (scale))
        scale = defaultScale;
    scale = juce::jmax (0.1f, juce::jmin (6.0f, scale));
    // Stored as JUCE stores a double.
    return setProperty (scaleKey, juce::var (static_cast<double> (scale)).toString());
}

float VekPropertiesBase::getScale()
{
    return static_cast<float> (userSettings->getDoubleValue (scaleKey, defaultScale));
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
