#include "core/VekXmlText.h"

#include <cstring>
#include <string>

#include "core/VekUtf8.h"

juce::String VekXmlText::makeSafe (const juce::String& text)
{
    const auto valid = VekUtf8::repair (text);
    const char* raw = valid.toRawUTF8();
    const std::string bytes (raw, std::strlen (raw));

    // The declaration (and anything else) before the first element stays: the parser reads
    // that part on its own and handles instructions there.
    size_t start = 0;
    for (;;)
    {
        const auto open = bytes.find ('<', start);
        if (open == std::string::npos)
            return valid;
        if (bytes.compare (open, 2, "<?") != 0 && bytes.compare (open, 4, "<!--") != 0)
        {
            start = open;
            break;
        }
        const auto close = bytes.find (bytes.compare (open, 2, "<?") == 0 ? "?>" : "-->", open + 2);
        if (close == std::string::npos)
            return valid;
        start = close + 2;
    }

    auto instruction = bytes.find ("<?", start);
    if (instruction == std::string::npos)
        return valid;

    std::string safe (bytes, 0, instruction);
    while (instruction != std::string::npos)
    {
        const auto close = bytes.find ("?>", instruction + 2);
        if (close == std::string::npos)
        {
            // Unterminated: the parser runs out of data there, which it handles.
            safe.append (bytes, instruction, std::string::npos);
            break;
        }
        const auto next = bytes.find ("<?", close + 2);
        safe.append (bytes, close + 2, next == std::string::npos ? std::string::npos : next - (close + 2));
        instruction = next;
    }
    return juce::String::fromUTF8 (safe.data(), (int) safe.size());
}
