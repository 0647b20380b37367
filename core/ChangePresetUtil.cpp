#include "core/ChangePresetUtil.h"

#include "core/VekConstants.h"
#include "core/VekFiles.h"

juce::Array<juce::File> ChangePresetUtil::getAllPresets (IVekProcessorInterface& processor, bool recursive)
{
    const auto folderPath = processor.getDefaultPresetDirectory();
    if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (folderPath))
        return {};

    const juce::File folder (folderPath);
    if (! folder.isDirectory())
        return {};

    // A walk that cannot loop through links back up the tree and stops at a fixed depth.
    auto files = VekFiles::findFiles (folder, juce::String ("*.") + vek::presetFileNameExtension, recursive);
    // juce::File::NaturalFileComparator would compare with case on Linux; the list is ordered
    // without case on every system, so "a2, a10, B1" stays in that order.
    struct NaturalPathOrder
    {
        static int compareElements (const juce::File& first, const juce::File& second)
        {
            return first.getFullPathName().compareNatural (second.getFullPathName(), false);
        }
    } comparator;
    files.sort (comparator);
    return files;
}

void ChangePresetUtil::selectPresetByNumber (int number, IVekProcessorInterface& processor)
{
    const auto files = getAllPresets (processor, true);
    if (number >= 0 && number < files.size())
        processor.loadPreset (files.getReference (number).getFullPathName());
}

void ChangePresetUtil::nextPreset (IVekProcessorInterface& processor, bool recursive, int step)
{
    const auto files = getAllPresets (processor, recursive);
    const auto current = processor.getProgramFullPath();

    int position = -1;
    for (int i = 0; i < files.size(); ++i)
    {
        if (files.getReference (i).getFullPathName().equalsIgnoreCase (current))
        {
            position = i;
            break;
        }
    }

    // 64-bit sum: a huge step must not wrap around into the list.
    const auto target = static_cast<juce::int64> (position) + step;
    if (target >= 0 && target < files.size())
        processor.loadPreset (files.getReference (static_cast<int> (target)).getFullPathName());
}
