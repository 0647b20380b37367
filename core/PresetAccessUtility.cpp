/*
 * Shows the asynchronous save and open dialogs for preset files and passes each chosen file to
 * handleSaveChoice or handleLoadChoice, which call the processor to write or load the preset. The
 * dialog lives in the chooser member until its callback runs. The callbacks capture this, so the
 * object must outlive any open dialog. The settings store, when present, remembers the last save
 * folder under settingsKey.
 */
#include "core/PresetAccessUtility.h"

PresetAccessUtility::PresetAccessUtility (juce::String key,
                                          IVekProcessorInterface* processorToUse,
                                          juce::Component* parent,
                                          VekPropertiesBase* store,
                                          juce::String folder,
                                          juce::String fileExtension)
    : settingsKey (std::move (key)),
      processor (processorToUse),
      parentComponent (parent),
      settingsStore (store),
      defaultDirectory (std::move (folder)),
      extension (std::move (fileExtension))
{
}

juce::File PresetAccessUtility::getProposedSaveFile()
{
    juce::String startFolder;
    const auto currentPath = processor->getProgramFullPath();
    // The current preset's folder is used only when its path is absolute and still exists.
    // Otherwise the remembered folder is used, or defaultDirectory when there is no settings
    // store.
    if (currentPath.isNotEmpty() && juce::File::isAbsolutePath (currentPath) && juce::File (currentPath).exists())
        startFolder = juce::File::addTrailingSeparator (juce::File (currentPath).getParentDirectory().getFullPathName());
    else
        startFolder = settingsStore != nullptr ? settingsStore->getProperty (settingsKey, defaultDirectory) : defaultDirectory;

    // A remembered value that is not absolute falls back to defaultDirectory. If that is not
    // absolute either, an empty file is returned and the dialog proposes nothing.
    if (! juce::File::isAbsolutePath (startFolder))
        startFolder = defaultDirectory;
    if (! juce::File::isAbsolutePath (startFolder))
        return {};

    // The program name may hold separators or be "..": it only proposes a name inside the
    // start folder.
    const auto name = VekPropertiesBase::makeSafePresetName (processor->getProgramNameInternal());
    return juce::File (startFolder).getChildFile (name + "." + extension);
}

void PresetAccessUtility::savePreset()
{
    // Assigning a new chooser replaces any earlier one. The chooser must stay owned here until
    // launchAsync's callback has run.
    chooser = std::make_unique<juce::FileChooser> ("Save preset.", getProposedSaveFile(), "*." + extension,
                                                   true, true, parentComponent);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this] (const juce::FileChooser& finished) { handleSaveChoice (finished.getResult()); });
}

bool PresetAccessUtility::handleSaveChoice (const juce::File& chosen)
{
    // An empty path is how a cancelled dialog arrives, and nothing is reported.
    if (chosen.getFullPathName().isEmpty())
        return false;

    auto fail = [this, &chosen] {
        if (onFailure)
            onFailure ("The preset could not be saved as\n" + chosen.getFullPathName()
                       + "\nCheck that the folder exists and can be written to.");
        return false;
    };

    auto target = chosen;
    // The extension check ignores case, so "Pad.VEK" counts as a match for "vek". For "Pad" the
    // target becomes "Pad.vek", or a free name next to it when that file already exists.
    if (! chosen.getFileExtension().equalsIgnoreCase ("." + extension))
    {
        // The dialog confirmed overwriting `chosen`, not this other name.
        target = VekPropertiesBase::getUniqueFilename (juce::File (chosen.getFullPathName() + "." + extension));
        if (target.getFullPathName().isEmpty())
            return fail();
    }

    // The save folder is remembered only after the processor reports a successful write.
    if (! processor->savePreset (target.getFullPathName()))
        return fail();

    if (settingsStore != nullptr)
        settingsStore->setProperty (settingsKey, target.getParentDirectory().getFullPathName());
    if (onSaved)
        onSaved (target);
    return true;
}

void PresetAccessUtility::presetLoad (juce::String startFolder)
{
    const juce::File folder (juce::File::isAbsolutePath (startFolder) ? startFolder : defaultDirectory);
    chooser = std::make_unique<juce::FileChooser> ("Please choose a valid preset.", folder, "*." + extension,
                                                   true, true, parentComponent);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& finished)
                          {
                              // Only the first URL result is used. A result that is not a local
                              // file becomes an empty file and is handled like a cancel.
                              const auto url = finished.getURLResults().isEmpty() ? juce::URL()
                                                                                   : finished.getURLResults().getReference (0);
                              handleLoadChoice (url.isLocalFile() ? url.getLocalFile() : juce::File());
                          });
}

juce::Result PresetAccessUtility::handleLoadChoice (const juce::File& chosen)
{
    // A cancel returns ok, so callers show no error.
    if (chosen.getFullPathName().isEmpty())
        return juce::Result::ok();
    const auto loaded = processor->loadPreset (chosen.getFullPathName());
    // The error goes to showMessage only when one is set, but the failed result is returned either
    // way.
    if (loaded.failed() && showMessage)
        showMessage (loaded.getErrorMessage());
    return loaded;
}
