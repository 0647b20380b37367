#include <gtest/gtest.h>

#include "core/VekXmlText.h"

namespace
{
struct Case
{
    const char* name;
    const char* text;
    const char* safe;
};

const Case cases[] = {
    { "our own document", "<?xml version=\"1.0\"?>\n<vek a=\"1\"><programs/></vek>",
      "<?xml version=\"1.0\"?>\n<vek a=\"1\"><programs/></vek>" },
    { "instruction followed by text inside an element", "<vek><?pi x?>text</vek>", "<vek>text</vek>" },
    { "several instructions", "<?xml?><a><?b?>c<?d?>e</a><?f?>", "<?xml?><a>ce</a>" },
    { "comment before the root stays", "<!-- c --><?xml?><a/>", "<!-- c --><?xml?><a/>" },
    { "unterminated instruction stays for the parser", "<a><?b c</a>", "<a><?b c</a>" },
    { "no markup at all", "plain text", "plain text" },
    { "empty", "", "" },
};
} // namespace

TEST (VekXmlText, InstructionsAfterTheStartAreRemoved)
{
    for (const auto& c : cases)
        EXPECT_EQ (VekXmlText::makeSafe (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.safe)) << c.name;
}

TEST (VekXmlText, ParserFinishesOnTextThatMadeItLoop)
{
    // Inside an element, an instruction followed by text: JUCE 7's parser loops on this as it
    // stands. Made safe, it parses and keeps the element's attributes.
    const auto safe = VekXmlText::makeSafe ("<PROPERTIES><VALUE name=\"scale\" val=\"1\"/><?x?>+text</PROPERTIES>");
    const auto document = juce::XmlDocument::parse (safe);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName ("VALUE")->getStringAttribute ("val"), "1");
}
