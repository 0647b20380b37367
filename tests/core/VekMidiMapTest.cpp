/*
 * Checks VekMidiMap's controller slots: all numSlots start empty with both flags off, and setSlot
 * stores a parameter id per controller number while ignoring -1 and 128. clearSlots then empties
 * every slot.
 */
#include <gtest/gtest.h>

#include "core/VekMidiMap.h"

TEST (VekMidiMap, StartsEmptyAndUnflagged)
{
    VekMidiMap map;
    for (int c = 0; c < VekMidiMap::numSlots; ++c)
        EXPECT_TRUE (map.getSlot (c).isEmpty());
    EXPECT_FALSE (map.midiLearn.load());
    EXPECT_FALSE (map.midiLock.load());
    EXPECT_TRUE (map.getLearnTarget().isEmpty());
}

TEST (VekMidiMap, SlotsHoldIdsAndIgnoreControllersOutOfRange)
{
    VekMidiMap map;
    // Two controllers may name the same parameter; setting the second does not clear the first.
    map.setSlot (21, "VcfCutoff");
    map.setSlot (22, "VcfCutoff");
    map.setSlot (127, "Volume");
    map.setSlot (-1, "Volume");
    map.setSlot (128, "Volume");

    EXPECT_EQ (map.getSlot (21), "VcfCutoff");
    EXPECT_EQ (map.getSlot (22), "VcfCutoff");
    EXPECT_EQ (map.getSlot (127), "Volume");
    EXPECT_TRUE (map.getSlot (-1).isEmpty());
    EXPECT_TRUE (map.getSlot (128).isEmpty());

    map.midiLearn = true;
    map.midiLock = true;
    map.setLearnTarget ("midiclear");
    map.clearSlots();

    for (int c = 0; c < VekMidiMap::numSlots; ++c)
        EXPECT_TRUE (map.getSlot (c).isEmpty());
    // Clearing the table leaves the flags and the target alone.
    EXPECT_TRUE (map.midiLearn.load());
    EXPECT_TRUE (map.midiLock.load());
    EXPECT_EQ (map.getLearnTarget(), "midiclear");
}
