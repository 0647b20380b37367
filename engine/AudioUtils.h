// Small conversions shared by the delay and the parameter texts.
#pragma once

struct AudioUtils
{
    // Tempo-synced delay times. *value holds the time setting 0..1 and picks one of 21 note
    // values (index floor(20 * value + 0.5)): 1/16, 1/16T, 1/16., 1/8 ... 4/1T, 4/1.
    // *value is replaced by 60 times the note length in whole notes (triplets 2/3, dotted
    // 1.5), so that dividing it by the tempo in BPM gives the delay as a fraction of four
    // seconds, and the note value's text is returned. A setting whose index falls outside
    // 0..20 (or is not a number) leaves *value unchanged and gives an empty text.
    // Returns a static text, so it allocates nothing and may run on the audio thread.
    static const char* getDelaySyncTimeAndText (float* value);
};
