#include "browser/PopupMenuPresets.h"

namespace
{
juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
{
    auto children = folder.findChildFiles (whatToFind, false, pattern);
    // Natural order of the full paths, case-sensitive, folders not put first.
    juce::File::NaturalFileComparator comparator (false);
    children.sort (comparator);
    return children;
}
} // namespace

void PopupMenuPresets::addFilesToMenu (juce::PopupMenu* menu, std::map<int, juce::String>& presetFiles,
                                       juce::String folder, juce::String extension, juce::String currentPath,
                                       int& nextIndex, int& visits)
{
    if (menu == nullptr || folder.isEmpty())
        return;
    folder = juce::File::addTrailingSeparator (folder);

    if (visits > maximumVisits - 1)
    {
        ++visits;
        return;
    }
    ++visits;

    // A relative path would be resolved against whatever the working folder happens to be.
    if (! juce::File::isAbsolutePath (folder))
        return;
    const juce::File directory (folder);

    for (const auto& file : sortedChildren (directory, juce::File::findFiles, "*." + extension))
    {
        const int id = firstPresetItemId + nextIndex;
        ++nextIndex;
        const auto path = file.getFullPathName();
        const bool ticked = currentPath.isNotEmpty() && currentPath.equalsIgnoreCase (path);
        menu->addItem (id, file.getFileNameWithoutExtension(), true, ticked);
        presetFiles[id] = path;
    }

    for (const auto& sub : sortedChildren (directory, juce::File::findDirectories, "*"))
    {
        juce::PopupMenu subMenu;
        addFilesToMenu (&subMenu, presetFiles, sub.getFullPathName(), extension, currentPath, nextIndex, visits);
        const bool onCurrentPath = currentPath.isNotEmpty()
                                   && currentPath.startsWith (juce::File::addTrailingSeparator (sub.getFullPathName()));
        menu->addSubMenu (sub.getFileName(), subMenu, true, nullptr, onCurrentPath);
    }
}
