// The settings store of this instrument: the common store with the application's name, the
// preset extension and the embedded factory bank, plus the remembered file-chooser folders.
#pragma once

#include "core/VekPropertiesBase.h"

class VekProperties : public VekPropertiesBase
{
public:
    // The store of the plug-in, with the factory bank compiled into it.
    VekProperties();

    // A store with another bank (null for none); used where the embedded one is not wanted.
    VekProperties (const char* bankData, int bankSize);

    // A remembered folder (for example "tuningDirectory" or "sysexDirectory") with a trailing
    // separator, or the preset folder when the key is absent or the folder is gone.
    juce::String readFileProperty (juce::String key);

    // The switches of the settings file that the processor reads when it is built.
    bool isMidiProgramChangeDisabled();
    bool isMidiOutputDisabled();
};
