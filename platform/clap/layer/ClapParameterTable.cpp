#include "ClapParameterTable.h"

#include "core/ParamTexts.h"

#include <algorithm>
#include <cmath>

namespace vek::clap
{
namespace
{
bool isWholeNumber (double value) noexcept
{
    return std::isfinite (value) && std::floor (value) == value;
}

juce::String moduleTextFor (juce::AudioProcessor& processor, juce::AudioProcessorParameter* parameter)
{
    juce::StringArray names;

    for (auto* group : processor.getParameterTree().getGroupsForParameter (parameter))
        if (group->getName().isNotEmpty())
            names.add (group->getName());

    return names.joinIntoString ("/");
}

void copyText (const juce::String& text, char* destination, size_t capacity)
{
    if (capacity == 0)
        return;

    text.copyToUTF8 (destination, capacity); // always terminates and never splits a character
}
} // namespace

clap_id ClapParameterTable::idForParameter (const juce::AudioProcessorParameter& parameter)
{
    juce::String paramId;

    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        paramId = withId->paramID;
    else
        paramId = juce::String (parameter.getParameterIndex());

    auto id = static_cast<clap_id> (paramId.hashCode());
    id &= ~(clap_id (1) << 31);
    return id;
}

void ClapParameterTable::build (juce::AudioProcessor& processor)
{
    entries.clear();
    byId.clear();

    const auto& parameters = processor.getParameters();
    positionByParameterIndex.assign ((size_t) parameters.size(), -1);
    entries.reserve ((size_t) parameters.size());

    for (auto* parameter : parameters)
    {
        Entry entry;
        entry.parameter = parameter;
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        entry.index = parameter->getParameterIndex();
        entry.id = idForParameter (*parameter);
        entry.module = moduleTextFor (processor, parameter);

        if (entry.ranged != nullptr)
        {
            const auto& range = entry.ranged->getNormalisableRange();
            entry.minValue = range.start;
            entry.maxValue = range.end;

            // Choices, switches and whole-number settings step through integers; CLAP wants
            // those flagged so hosts draw and automate them as steps.
            if (parameter->isDiscrete() && isWholeNumber (range.start) && isWholeNumber (range.end)
                && (range.interval == 1.0f || parameter->isBoolean()))
            {
                entry.flags |= CLAP_PARAM_IS_STEPPED;

                if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr
                    || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                    entry.flags |= CLAP_PARAM_IS_ENUM;
            }
        }

        if (parameter->isAutomatable())
            entry.flags |= CLAP_PARAM_IS_AUTOMATABLE;

        // The processor has loaded its start-up sound by now: that is where a new instance
        // starts and what a host's reset to the defaults should give back, so CLAP hosts get it
        // as the default rather than the parameter's own (which the other formats declare).
        entry.defaultValue = toPlain (entry, parameter->getValue());

        if (entry.index >= 0 && entry.index < (int) positionByParameterIndex.size())
            positionByParameterIndex[(size_t) entry.index] = (int) entries.size();

        entries.push_back (entry);
    }

    for (size_t i = 0; i < entries.size(); ++i)
        byId.emplace_back (entries[i].id, i);

    // Two IDs that hash alike would make one of them unreachable; keep the first in list order.
    std::stable_sort (byId.begin(), byId.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    byId.erase (std::unique (byId.begin(), byId.end(), [] (const auto& a, const auto& b) { return a.first == b.first; }),
                byId.end());
    jassert (byId.size() == entries.size());
}

const ClapParameterTable::Entry* ClapParameterTable::entryForParameterIndex (int parameterIndex) const noexcept
{
    if (parameterIndex < 0 || parameterIndex >= (int) positionByParameterIndex.size())
        return nullptr;

    const auto position = positionByParameterIndex[(size_t) parameterIndex];
    return position < 0 ? nullptr : &entries[(size_t) position];
}

const ClapParameterTable::Entry* ClapParameterTable::find (clap_id id, const void* cookie) const noexcept
{
    if (cookie != nullptr && ! entries.empty())
    {
        const auto* candidate = static_cast<const Entry*> (cookie);

        if (candidate >= entries.data() && candidate < entries.data() + entries.size() && candidate->id == id)
            return candidate;
    }

    const auto it = std::lower_bound (byId.begin(), byId.end(), id, [] (const auto& pair, clap_id value) { return pair.first < value; });

    if (it == byId.end() || it->first != id)
        return nullptr;

    return &entries[it->second];
}

void ClapParameterTable::fillInfo (const Entry& entry, clap_param_info& info) const
{
    info = {};
    info.id = entry.id;
    info.flags = entry.flags;
    info.cookie = const_cast<Entry*> (&entry);
    copyText (entry.parameter->getName ((int) sizeof (info.name) - 1), info.name, sizeof (info.name));

    copyText (entry.module, info.module, sizeof (info.module));
    info.min_value = entry.minValue;
    info.max_value = entry.maxValue;
    info.default_value = entry.defaultValue;
}

double ClapParameterTable::toNormalised (const Entry& entry, double plainValue) noexcept
{
    if (! std::isfinite (plainValue))
        plainValue = entry.defaultValue;

    plainValue = juce::jlimit (entry.minValue, entry.maxValue, plainValue);

    if (entry.ranged != nullptr)
        return (double) entry.ranged->convertTo0to1 ((float) plainValue);

    return plainValue;
}

double ClapParameterTable::toPlain (const Entry& entry, double normalisedValue) noexcept
{
    normalisedValue = std::isfinite (normalisedValue) ? juce::jlimit (0.0, 1.0, normalisedValue) : 0.0;

    if (entry.ranged != nullptr)
        return (double) entry.ranged->convertFrom0to1 ((float) normalisedValue);

    return normalisedValue;
}

juce::String ClapParameterTable::valueToText (const Entry& entry, double plainValue)
{
    auto text = entry.parameter->getText ((float) toNormalised (entry, plainValue), 0);
    const auto label = entry.parameter->getLabel();

    if (label.isNotEmpty() && ! text.endsWith (label))
        text << " " << label;

    return text;
}

bool ClapParameterTable::textToValue (const Entry& entry, const juce::String& text, double& plainValue)
{
    auto trimmed = text.trim();
    const auto label = entry.parameter->getLabel();

    if (trimmed.isEmpty())
        return false;

    // Our own value_to_text appends the unit; take it off again before the parameter parses.
    if (label.isNotEmpty() && trimmed.endsWith (label) && trimmed.length() > label.length())
        trimmed = trimmed.dropLastCharacters (label.length()).trimEnd();

    double normalised = 0.0;

    // The processor's parameters read their own texts and say when a text names no value,
    // which CLAP lets us refuse; JUCE's own reading takes any text for a number.
    if (const auto* reader = dynamic_cast<const ParamTexts::TextReader*> (entry.parameter))
    {
        const auto value = reader->normalisedValueForText (trimmed);

        if (! value)
            return false;

        normalised = (double) *value;
    }
    else
    {
        normalised = (double) entry.parameter->getValueForText (trimmed);
    }

    if (! std::isfinite (normalised))
        return false;

    plainValue = toPlain (entry, normalised);
    return true;
}
} // namespace vek::clap
