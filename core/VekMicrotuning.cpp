#include "core/VekMicrotuning.h"

#include <cmath>

namespace
{
// A leading base-10 integer as strtol reads it (blanks, optional sign, digits); 0 without
// digits. Saturates far outside the note range instead of overflowing.
int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    int value = 0;
    while (p.isDigit())
    {
        value = juce::jmin (value * 10 + (int) (*p - '0'), 1000000);
        ++p;
    }
    return negative ? -value : value;
}

// One note line's two pieces: "<index> = <cents>" with "note" already removed.
bool parseNoteLine (const juce::String& u, int& index, float& semitones)
{
    const int firstEquals = u.indexOfChar ('=');
    if (firstEquals < 0)
        return false;

    const juce::String first = u.substring (0, firstEquals);
    const juce::String second = u.substring (firstEquals + 1).upToFirstOccurrenceOf ("=", false, false);

    index = readLeadingInteger (first);
    auto p = second.getCharPointer();
    const float cents = (float) juce::CharacterFunctions::readDoubleValue (p);
    semitones = cents * 0.01f;
    return true;
}
} // namespace

VekMicrotuning::VekMicrotuning()
    : VekMicrotuning (MtsClientWrapper::createForSystem())
{
}

VekMicrotuning::VekMicrotuning (std::unique_ptr<MtsClientWrapper> client)
{
    fillIdentity();
    setMtsClient (std::move (client));
}

VekMicrotuning::~VekMicrotuning() = default;

void VekMicrotuning::fillIdentity() noexcept
{
    for (int n = 0; n < tableSize; ++n)
        tuningTable[n].store ((float) n, std::memory_order_relaxed);
}

void VekMicrotuning::setMtsClient (std::unique_ptr<MtsClientWrapper> client)
{
    if (client == nullptr || client->client == nullptr)
        client = MtsClientWrapper::createFrom (nullptr);
    mtsClient = std::move (client);
}

bool VekMicrotuning::hasMtsMaster() const noexcept
{
    return mtsClient != nullptr && mtsClient->client != nullptr && mtsClient->client->hasMaster();
}

juce::String VekMicrotuning::getMtsScaleName() const
{
    if (! hasMtsMaster())
        return {};
    return juce::String::fromUTF8 (mtsClient->client->scaleName());
}

void VekMicrotuning::resetTuning()
{
    fillIdentity();
    tuningName.set ({});
}

void VekMicrotuning::importScalaFile (juce::String text, juce::String fileName)
{
    tuningLock = false;
    fillIdentity();
    tuningName.set (fileName);

    juce::String section;
    if (text.containsIgnoreCase ("[Exact Tuning]"))
        section = text.fromFirstOccurrenceOf ("[Exact Tuning]", false, true);
    else if (text.containsIgnoreCase ("[Tuning]"))
        section = text.fromFirstOccurrenceOf ("[Tuning]", false, true);
    else
        return;

    // The next section starts at the next "[" (a comment's included).
    section = section.upToFirstOccurrenceOf ("[", false, false);

    int lineStart = 0;
    while (lineStart <= section.length())
    {
        int lineEnd = section.indexOfChar (lineStart, '\n');
        if (lineEnd < 0)
            lineEnd = section.length();

        // Trimming also drops the "\r" of a "\r\n" line end.
        const juce::String t = section.substring (lineStart, lineEnd).trim();
        lineStart = lineEnd + 1;

        if (t.startsWithChar (';') || t.startsWithIgnoreCase ("basefreq") || ! t.startsWith ("note"))
            continue;

        int index = 0;
        float value = 0.0f;
        if (! parseNoteLine (t.replace ("note", "").trim(), index, value))
            continue;

        // Negative and non-finite pitches ("inf", "nan", overflowing exponents) are no
        // playable tuning: such lines are skipped like notes outside the table.
        if (index < 0 || index >= tableSize || ! std::isfinite (value) || value < 0.0f)
            continue;

        tuningTable[index].store (value, std::memory_order_relaxed);
    }
}
