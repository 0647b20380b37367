// VST 2.4 declarations for JUCE's VST2 client and host, taken from Debian's fst headers.
//
// fst declares the speaker arrangement with a flexible array of speakers, but JUCE sizes
// every arrangement it allocates as sizeof(VstSpeakerArrangement) plus room for channels
// beyond eight, as the original interface reserves eight speakers inside the struct.
// Left as it is, a stereo arrangement is allocated too small and writing its speakers
// corrupts the heap. So fst's type is renamed while its header is read and the
// arrangement is declared here with its eight built-in speaker slots.
#pragma once

#define VstSpeakerArrangement VekFstSpeakerArrangementFlexible
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties must match the VST 2.4 layout");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "speaker arrangement must hold eight speakers");
