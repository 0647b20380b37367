// XML text from outside (preset files, host state, the settings file, the factory bank) made
// safe for juce::XmlDocument before it is parsed.
//
// Two things make JUCE 7's parser misbehave on damaged or hostile text: bytes that are not
// UTF-8 (it reads past the end of the text, see VekUtf8) and a processing instruction
// ("<?...?>") inside an element that is followed by text: the parser skips the instruction,
// finds text, rolls back to before the instruction to read that text, stops at its "<" and
// starts over, for ever. Our documents never hold processing instructions besides the XML
// declaration at the start, so every later one is removed; a well-formed document of ours
// passes through unchanged.
#pragma once

#include <juce_core/juce_core.h>

struct VekXmlText
{
    static juce::String makeSafe (const juce::String& text);
};
