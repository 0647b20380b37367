// Listing the preset files of the processor's preset folder in a fixed order, loading the
// n-th one (MIDI program changes) and stepping from the current one (preset up/down).
// Stateless: every call scans the folder again.
#pragma once

#include "core/IVekProcessorInterface.h"

#include <juce_core/juce_core.h>

struct ChangePresetUtil
{
    // The preset files ("*.vekvornex") of the preset folder, with or without its sub-folders,
    // ordered by natural comparison of full paths without case (a2, a10, B1). Empty when the
    // folder is missing. Links back into the walked tree are not followed and the walk stops
    // at VekFiles::maximumWalkDepth levels.
    static juce::Array<juce::File> getAllPresets (IVekProcessorInterface& processor, bool recursive);

    // Loads preset number `number` (from 0) of the recursive list; numbers outside the list
    // do nothing.
    static void selectPresetByNumber (int number, IVekProcessorInterface& processor);

    // Loads the file `step` places after the current preset (before it for a negative step).
    // When the current preset is not in the list, counting starts at -1, so +1 loads the first
    // file. Targets outside the list do nothing; there is no wrap-around.
    static void nextPreset (IVekProcessorInterface& processor, bool recursive, int step);
};
