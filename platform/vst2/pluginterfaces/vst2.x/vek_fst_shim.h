// VST 2.4 declarations for JUCE's VST2 client and host, taken from Debian's fst headers.
//
// fst declares the speaker arrangement with a flexible array of speakers, but JUCE sizes
// every arrangement it allocates as sizeof(VstSpeakerArrangement) plus room for channels
// beyond eight, as the original interface reserves eight speakers inside the struct.
// Left as it is, a stereo arrangement is allocated too small and writing its speakers
// corrupts the heap. So fst's type is renamed while its header is read and the
// arrangement is declared here with its eight built-in speaker slots.
//
// fst also leaves the three pin-property flags at 0, which it marks as unknown. A plug-in
// then reports every output pin as inactive mono without a speaker arrangement, and a host
// sees two mono outputs instead of one stereo pair. Their names are renamed in the same way
// while fst is read, and the flags are declared here with the values of the VST 2.4
// interface (the bits that JUCE's VST2 client sets and its host tests by name).
//
// fst's pin properties stop after the short label, where the VST 2.4 interface reserves 48
// more bytes. JUCE's client writes a terminated short label of up to nine bytes into the
// eight-byte field, which lands in that reserve; with fst's shorter struct it lands past the
// end of the host's object. The struct is declared here with its reserve, like the arrangement.
#pragma once

#define VstSpeakerArrangement VekFstSpeakerArrangementFlexible
#define kVstPinIsActive VekFstPinIsActiveUnknown
#define kVstPinUseSpeaker VekFstPinUseSpeakerUnknown
#define kVstPinIsStereo VekFstPinIsStereoUnknown
#define VstPinProperties VekFstPinPropertiesShort
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef kVstPinIsActive
#undef kVstPinUseSpeaker
#undef kVstPinIsStereo
#undef VstPinProperties

enum VekVstPinFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};

static_assert (sizeof (VstPinProperties) == 128, "pin properties must match the VST 2.4 layout");
static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties must match the VST 2.4 layout");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112, "speaker arrangement must hold eight speakers");
