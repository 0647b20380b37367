// The tree of preset files at the end of the preset and options menu: every preset file under
// the preset folder, one sub-menu per folder, each level's files before its sub-folders.
#pragma once

#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/VekFiles.h"

struct PopupMenuPresets
{
    // Folders read per menu build, the preset folder included; deeper or further folders are
    // added as empty entries so a pathological tree cannot stall the menu.
    static constexpr int maximumVisits = 1001;
    static constexpr int firstPresetItemId = 100;

    // Fills menu with the preset files ("*." + extension) lying directly in folder, then one
    // sub-menu per sub-folder, both in natural order of full paths. Each file gets the id
    // firstPresetItemId + nextIndex (nextIndex counts up across the whole recursion) and its
    // full path is recorded in presetFiles under that id. The file whose path equals
    // currentPath (ignoring case) is ticked, and so is every folder on its path. visits counts
    // the folders read. An empty folder adds nothing. Links to a folder already in the menu or
    // above folder are left out, and folders more than VekFiles::maximumWalkDepth levels down
    // are not read.
    static void addFilesToMenu (juce::PopupMenu* menu, std::map<int, juce::String>& presetFiles, juce::String folder,
                                juce::String extension, juce::String currentPath, int& nextIndex, int& visits);

private:
    static void addFolder (juce::PopupMenu* menu, std::map<int, juce::String>& presetFiles, juce::String folder,
                           const juce::String& extension, const juce::String& currentPath, int& nextIndex, int& visits,
                           int depth, VekFiles::VisitedFolders& walked);
};
