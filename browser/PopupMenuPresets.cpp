/*
 * Builds the preset tree of the menu by a depth-first walk. addFilesToMenu sets up the record of
 * walked folders; addFolder adds one folder's files, then recurses into each sub-folder with a
 * sub-menu of its own. nextIndex, visits and walked are shared by reference across the whole
 * recursion, so item ids never repeat and the visit limit holds for the whole tree, not per level.
 */
#include "browser/PopupMenuPresets.h"

#include "core/VekFiles.h"

namespace
{
// Natural order of the full paths, case-sensitive, folders not put first.
void sortNaturally (juce::Array<juce::File>& files)
{
    juce::File::NaturalFileComparator comparator (false);
    files.sort (comparator);
}
} // namespace

void PopupMenuPresets::addFilesToMenu (juce::PopupMenu* menu, std::map<int, juce::String>& presetFiles,
                                       juce::String folder, juce::String extension, juce::String currentPath,
                                       int& nextIndex, int& visits)
{
    // Links back to a folder already in the menu or above the preset folder are not followed.
    VekFiles::VisitedFolders walked;
    // For a null menu or a relative folder, walked stays empty; addFolder returns early in both
    // cases anyway.
    if (menu != nullptr && juce::File::isAbsolutePath (folder))
        walked = VekFiles::startWalk (juce::File (folder));
    addFolder (menu, presetFiles, folder, extension, currentPath, nextIndex, visits, 0, walked);
}

void PopupMenuPresets::addFolder (juce::PopupMenu* menu, std::map<int, juce::String>& presetFiles, juce::String folder,
                                  const juce::String& extension, const juce::String& currentPath, int& nextIndex,
                                  int& visits, int depth, VekFiles::VisitedFolders& walked)
{
    if (menu == nullptr || folder.isEmpty())
        return;
    folder = juce::File::addTrailingSeparator (folder);

    // Past the limit the folder adds no items, so its sub-menu stays empty, but visits still
    // counts up. With maximumVisits 1001, the 1002nd folder returns here.
    if (visits > maximumVisits - 1)
    {
        ++visits;
        return;
    }
    // Counted before the absolute-path check, so a relative folder also uses up a visit.
    ++visits;

    // A relative path would be resolved against whatever the working folder happens to be.
    if (! juce::File::isAbsolutePath (folder))
        return;
    const juce::File directory (folder);

    auto files = directory.findChildFiles (juce::File::findFiles, false, "*." + extension);
    sortNaturally (files);
    for (const auto& file : files)
    {
        // Ids start at 100 and run on through sub-menus: the third file found anywhere in the tree
        // gets 102.
        const int id = firstPresetItemId + nextIndex;
        ++nextIndex;
        const auto path = file.getFullPathName();
        const bool ticked = currentPath.isNotEmpty() && currentPath.equalsIgnoreCase (path);
        menu->addItem (id, file.getFileNameWithoutExtension(), true, ticked);
        presetFiles[id] = path;
    }

    // Files at this depth are still listed; only the walk into sub-folders stops.
    if (depth >= VekFiles::maximumWalkDepth)
        return;
    auto folders = VekFiles::subFoldersToWalk (directory, walked);
    sortNaturally (folders);
    for (const auto& sub : folders)
    {
        juce::PopupMenu subMenu;
        addFolder (&subMenu, presetFiles, sub.getFullPathName(), extension, currentPath, nextIndex, visits, depth + 1,
                   walked);
        // The trailing separator keeps a folder "Bass" from matching a current path under "Bass2".
        const bool onCurrentPath = currentPath.isNotEmpty()
                                   && currentPath.startsWith (juce::File::addTrailingSeparator (sub.getFullPathName()));
        // Added even when the sub-menu has no items.
        menu->addSubMenu (sub.getFileName(), subMenu, true, nullptr, onCurrentPath);
    }
}
