// Fuzz target: the text of a colour theme (a .vekvornexcolor file or the settings' "Colors"
// value). Any text gives a whole theme, and a theme survives its own text.
#include "FuzzSupport.h"

#include "editor/IColourChanged.h"
#include "editor/VekColourDialog.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The text as juce::File::loadFileAsString would give it: the bytes as they are.
    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto colours = VekColourDialog::parseThemeText (text);
    VEK_FUZZ_CHECK (colours.size() == IColourChanged::numThemeColours, "%d colours", colours.size());

    const auto again = VekColourDialog::parseThemeText (VekColourDialog::toThemeText (colours));
    VEK_FUZZ_CHECK (again == colours, "theme text does not give the same theme back");
    return 0;
}
