// Reading a preset document's catalogue attributes (author, soundbank, tags, description)
// into a PresetData entry. The preset reader uses it for the loaded preset; the preset
// browser's catalogue scan (VekPresetListBox::loadXmlData) forwards to it for every file.
#pragma once

#include "core/PresetData.h"

#include <juce_core/juce_core.h>

namespace PresetCatalogue
{
// Copies the catalogue attributes of a document's root element into data. A null element
// changes nothing; a missing attribute leaves its field alone; an empty "soundbank" is
// ignored; "tags" replaces the tag list with its space-separated tokens (consecutive spaces
// give empty entries).
void loadXmlData (juce::XmlElement* element, PresetData& data);

// Parses the file named by data.fullPath and applies loadXmlData to its root element;
// nothing changes when the file is missing, a folder, larger than vek::maxPresetDocumentBytes
// or holds no document.
void loadXmlData (PresetData& data);
} // namespace PresetCatalogue
