/*
 * Builds the instrument's settings store on the common base and reads a few user settings, each
 * with a fallback when its key is absent.
 */
#include "core/VekProperties.h"

#include "core/VekConstants.h"

#include <BinaryData.h>

VekProperties::VekProperties()
    : VekProperties (BinaryData::factory_VEKVorn_vekvornexAll, BinaryData::factory_VEKVorn_vekvornexAllSize)
{
}

VekProperties::VekProperties (const char* bankData, int bankSize)
    : VekPropertiesBase ("VEK-Vorn", vek::presetFileNameExtension, bankData, bankSize)
{
}

juce::String VekProperties::readFileProperty (juce::String key)
{
    auto* settings = getUserSettings();
    if (settings->containsKey (key))
    {
        auto path = settings->getValue (key);
        // Strips trailing slashes but keeps a lone "/"; "/a/b//" becomes "/a/b". Only an absolute
        // path to an existing folder is returned, with one separator added.
        while (path.length() > 1 && path.endsWithChar ('/'))
            path = path.dropLastCharacters (1);
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        {
            const juce::File folder (path);
            if (folder.exists())
                return juce::File::addTrailingSeparator (folder.getFullPathName());
        }
    }
    return getDefaultPresetDirectory();
}

bool VekProperties::isMidiProgramChangeDisabled()
{
    // False when the key is absent; the same holds for the next switch.
    return getUserSettings()->getBoolValue (vek::midiProgramChangeDisabledProperty, false);
}

bool VekProperties::isMidiOutputDisabled()
{
    return getUserSettings()->getBoolValue (vek::midiOutputDisabledProperty, false);
}
