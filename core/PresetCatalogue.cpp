/*
 * Reads a preset file's catalogue attributes into a PresetData, either from a parsed root element
 * or by reading and parsing the file named by its fullPath.
 */
#include "core/PresetCatalogue.h"

#include "core/VekConstants.h"
#include "core/VekFiles.h"
#include "core/VekXmlText.h"

namespace PresetCatalogue
{
void loadXmlData (juce::XmlElement* element, PresetData& data)
{
    if (element == nullptr)
        return;

    if (element->hasAttribute (vek::AuthorXmlName))
        data.author = element->getStringAttribute (vek::AuthorXmlName);

    if (element->hasAttribute (vek::SoundbankXmlName))
    {
        const auto bank = element->getStringAttribute (vek::SoundbankXmlName);
        // A blank soundbank is skipped so it keeps the current bank. A non-blank one also becomes
        // the folder entry.
        if (bank.isNotEmpty())
        {
            data.soundbank = bank;
            data.folder = bank;
        }
    }

    if (element->hasAttribute (vek::TagsXmlName))
    {
        const auto text = element->getStringAttribute (vek::TagsXmlName);
        // The old tags are cleared even when the attribute is empty. For example, "pad warm" gives
        // ["pad", "warm"].
        data.tags.clear();
        if (text.isNotEmpty())
            data.tags.addTokens (text, " ", "");
    }

    if (element->hasAttribute (vek::DescriptionXmlName))
        data.description = element->getStringAttribute (vek::DescriptionXmlName);
}

void loadXmlData (PresetData& data)
{
    if (data.fullPath.isEmpty())
        return;
    juce::String text;
    if (VekFiles::readText (juce::File (data.fullPath), text, vek::maxPresetDocumentBytes).failed())
        return;
    // The text is passed through VekXmlText::makeSafe before parsing, and a parse failure leaves
    // data unchanged.
    if (auto root = juce::XmlDocument::parse (VekXmlText::makeSafe (text)))
        loadXmlData (root.get(), data);
}
} // namespace PresetCatalogue
