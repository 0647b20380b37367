#include "core/ParamTexts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/VekConstants.h"
#include "engine/AudioUtils.h"
#include "engine/arp/ArpeggiatorPhase.h"
#include "engine/modulators/LfoHandler.h"

namespace ParamTexts
{
namespace
{
// Fixed-point text of a value computed in single precision.
juce::String fixed (float v, int decimals)
{
    return juce::String (static_cast<double> (v), decimals);
}

struct ChoiceTexts
{
    const char* parameterId;
    int firstStep;                          // step of texts[0]
    std::initializer_list<const char*> texts;
    const char* otherText;                  // any step without a text of its own
};

// Some lists start at step 1: their step 0 reads as the other-value text.
const ChoiceTexts choiceTable[] = {
    { vek::paramDcoEnvMode, 1, { "Inverted", "Normal-Dynamic", "Inverted-Dyn" }, "Normal" },
    { vek::paramVcfEnvMode, 1, { "Inverted", "Normal-Dynamic", "Dynamic" }, "Normal" },
    { vek::paramVcaEnvMode, 1, { "Gate", "Normal-Dynamic", "Gate-Dynamic" }, "Normal" },
    { vek::paramDcoWavePulse, 1, { "PULSE", "PULSE 25%", "PULSE PW", "SAW" }, "OFF" },
    { vek::paramDcoWaveSaw, 1, { "SAW", "SAW 2", "SAW PW", "SAW 3", "SAW 4" }, "OFF" },
    { vek::paramDcoWaveSub, 1, { "PULSE -1", "PULSE 25% -1", "PULSE 3 -1", "PULSE -2", "PULSE 25% -2" }, "OFF" },
    { vek::paramDcoRange, 1, { "8'", "16'", "32'" }, "4'" },
    { vek::paramHpfCutoff, 1, { "OFF", "HP 1", "HP 2" }, "BASS BOOST" },
    { vek::paramPortamentoMode, 0, { "OFF", "ON", "ALWAYS" }, "Unknown" },
    { vek::paramLfoWaveform, 0, { "TRIANGLE", "SINE", "SAW", "REC", "S&H" }, "Noise" },
    { vek::paramResonanceBoost, 0, { "Gentle", "Clean", "Max" }, "Unknown" },
    { vek::paramArpRange, 0, { "1 Octave", "2 Octave", "3 Octave" }, "4 Octave" },
    { vek::paramArpMode, 0, { "OFF", "UP", "DOWN", "U&D", "RANDOM" }, "U&D II" },
    { vek::paramArpSyncMode, 0, { "NO SYNC", "SYNC" }, "SYNC HOST" },
};

const ChoiceTexts* findChoice (const juce::String& parameterId)
{
    for (const auto& entry : choiceTable)
        if (parameterId == entry.parameterId)
            return &entry;

    return nullptr;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of `text` (sign, digits, point, exponent), 0 for none.
size_t numberLength (const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    size_t digits = 0;
    for (; i < text.size() && isDigit (text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit (text[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t exponentDigits = 0;
        for (; j < text.size() && isDigit (text[j]); ++j)
            ++exponentDigits;
        if (exponentDigits > 0)
            i = j;
    }
    return i;
}

// The value of a number found by numberLength, read the same way whatever the C locale is;
// nothing when it overflows.
std::optional<double> numberValue (const std::string& text, size_t length)
{
    const char* first = text.data();
    if (*first == '+')
        ++first;

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, text.data() + length, value);
    if (error != std::errc() || end != text.data() + length || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// A typed "-0.00" names the values just below zero that show it, not zero, which shows
// "0.00"; the offset stays well inside the last shown decimal.
double keepNegativeZero (double x)
{
    return (x == 0.0 && std::signbit (x)) ? -1.0e-4 : x;
}

// A plain value in single precision; values far outside every range are cut before the
// conversion, so that the parameter's clamp sees a finite number.
Reading plainValue (double v)
{
    if (std::isnan (v))
        return std::nullopt;
    return static_cast<float> (juce::jlimit (-1.0e9, 1.0e9, v));
}

// The position 0..count-1 of a list of note values whose text is `text`, read as the
// setting position / (count - 1) that shows it.
template <typename TextOfPosition>
Reading readListed (const juce::String& text, int count, TextOfPosition textOf)
{
    const auto wanted = text.trim();
    for (int position = 0; position < count; ++position)
        if (wanted.equalsIgnoreCase (textOf (position)))
            return static_cast<float> (position) / static_cast<float> (count - 1);
    return std::nullopt;
}

// The setting of a clock (the LFO or the arpeggiator) whose synced note value is named `text`.
template <typename Clock>
Reading readSyncedName (const juce::String& text)
{
    return readListed (text, Clock::syncedValueCount, [] (int position) {
        const char* name = "";
        double factor = 0.0;
        Clock::syncedValue (position, &name, &factor);
        return juce::String (name);
    });
}

// Rates in Hz, as the LFO and the arpeggiator write them.
juce::String hertzText (float hz)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f Hz", static_cast<double> (hz));
    return text;
}
} // namespace

std::optional<double> readNumber (const juce::String& text, const char* unit)
{
    auto rest = text.trim();
    if (unit != nullptr)
    {
        const juce::String unitText (unit);
        if (rest.length() > unitText.length() && rest.endsWithIgnoreCase (unitText))
            rest = rest.dropLastCharacters (unitText.length()).trimEnd();
    }

    const auto utf8 = rest.toStdString();
    const auto length = numberLength (utf8);
    if (length == 0 || length != utf8.size())
        return std::nullopt;
    return numberValue (utf8, length);
}

std::optional<double> leadingNumber (const juce::String& text, juce::String* rest)
{
    const auto utf8 = text.trim().toStdString();
    const auto length = numberLength (utf8);
    if (length == 0)
        return std::nullopt;
    if (rest != nullptr)
        *rest = juce::String (utf8.substr (length)).trim();
    return numberValue (utf8, length);
}

juce::String tenths (float v) { return fixed (10.0f * v, 2); }
juce::String twoDecimals (float v) { return fixed (v, 2); }
juce::String bipolar (float v) { return fixed (2.0f * v - 1.0f, 2); }
juce::String centred (float v) { return fixed (10.0f * v - 5.0f, 2); }
juce::String wheelOffset (float v) { return fixed (v - 0.5f, 2); }
juce::String onOff (float v) { return v < 0.5f ? "OFF" : "ON"; }
juce::String integer (float v) { return juce::String (static_cast<int> (v)); }

bool isChoiceParameter (const juce::String& parameterId)
{
    return findChoice (parameterId) != nullptr;
}

juce::String choice (const juce::String& parameterId, float step)
{
    const auto* entry = findChoice (parameterId);

    if (entry == nullptr)
        return {};

    // Only exact whole steps have texts of their own.
    const float index = step - static_cast<float> (entry->firstStep);

    if (index >= 0.0f && index < static_cast<float> (entry->texts.size()) && index == std::floor (index))
        return entry->texts.begin()[static_cast<size_t> (index)];

    return entry->otherText;
}

juce::String dcoEnvMod (float v)
{
    return juce::String (static_cast<int> (std::floor (127.0f * v + 0.5f)));
}

juce::String benderRange (float v)
{
    return juce::String (static_cast<int> (v)) + " Semitones";
}

juce::String numberOfVoices (float v)
{
    // The parameter stores the step 0..11; hosts show the count of voices it gives.
    return juce::String (static_cast<int> (v) + 1);
}

juce::String unisonoVoices (float v)
{
    if (v <= 0.001f)
        return "OFF";

    const int count = static_cast<int> (std::floor (4.0f * v + 3.5f));
    return count == 1 ? juce::String ("OFF") : juce::String (count);
}

juce::String dryWet (float v)
{
    return v == 0.0f ? juce::String ("OFF") : bipolar (v);
}

juce::String reverbDelay (float v)
{
    return juce::String (static_cast<int> (std::floor (1000.0f * v * v))) + " ms";
}

juce::String delayTime (float v, bool synced)
{
    if (synced)
    {
        float setting = v;
        return AudioUtils::getDelaySyncTimeAndText (&setting);
    }

    const float seconds = std::exp (2.9957323f * v) * 0.20842105f - 0.16842106f;
    return fixed (seconds, 2) + " s";
}

juce::String eqBellFreq (float v)
{
    const float hertz = 19980.0f * v * v * v * v + 20.0f;
    return juce::String (static_cast<int> (hertz)) + " Hz";
}

juce::String eqBellQ (float v)
{
    return fixed (std::exp (7.37776f * v) * 0.025f, 3);
}

juce::String eqBellGain (float v)
{
    return fixed (v, 2) + " dB";
}

// The next three make the texts the engine makes for its display (LfoHandler::setRate,
// ArpeggiatorPhase::setRate and setSyncedValue, the engine's LFO delay), from the value
// asked rather than the engine's current state.
juce::String lfoRate (float v, bool synced)
{
    if (! synced)
        return hertzText (std::exp2 (12.0f * v - 12.0f) * 61.0f);

    const char* text = "";
    double factor = 0.0;
    LfoHandler::syncedValue (static_cast<int> (std::floor (31.0 * static_cast<double> (v) + 0.5)), &text, &factor);
    return text;
}

juce::String lfoDelay (float v)
{
    const float delayTime = std::exp2 (12.8f * v - 12.8f);
    return juce::String (34.0f * delayTime, 2) + " s";
}

juce::String arpRate (float v, bool synced)
{
    if (! synced)
        return hertzText (v * v * v * (25.0f - 0.5f) + 0.5f);

    const char* text = "Invalid";
    double factor = 0.0;
    if (! ArpeggiatorPhase::syncedValue (static_cast<int> (std::floor (17.0f * v + 0.5f)), &text, &factor))
        text = "Invalid";
    return text;
}

//==============================================================================
Reading readTenths (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue (*x / 10.0) : std::nullopt;
}

Reading readTwoDecimals (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue (keepNegativeZero (*x)) : std::nullopt;
}

Reading readBipolar (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue ((keepNegativeZero (*x) + 1.0) / 2.0) : std::nullopt;
}

Reading readCentred (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue ((keepNegativeZero (*x) + 5.0) / 10.0) : std::nullopt;
}

Reading readWheelOffset (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue (keepNegativeZero (*x) + 0.5) : std::nullopt;
}

Reading readDcoEnvMod (const juce::String& text)
{
    const auto x = readNumber (text);
    return x ? plainValue (std::round (*x) / 127.0) : std::nullopt;
}

Reading readUnisonoVoices (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("OFF"))
        return 0.0f;

    const auto x = readNumber (text);
    if (! x)
        return std::nullopt;

    // One voice is unison off; 2 is nearer to 3 than to off, as the scale jumps from off to 3.
    const double count = juce::jlimit (1.0, 7.0, std::round (*x));
    if (count < 2.0)
        return 0.0f;
    // The middle of the settings that show the count: 4v + 3.5 in [count, count + 1), and
    // above 0.001 for 3.
    return count < 4.0 ? 0.0625f : static_cast<float> ((count - 3.0) / 4.0);
}

Reading readDryWet (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("OFF"))
        return 0.0f;

    const auto x = readNumber (text);
    if (! x)
        return std::nullopt;

    // Only exactly 0 reads "OFF": -1.00 is the smallest mix above it, which shows -1.00.
    const double mix = (keepNegativeZero (*x) + 1.0) / 2.0;
    return plainValue (juce::jmax (0.001, mix));
}

Reading readReverbDelay (const juce::String& text)
{
    const auto x = readNumber (text, "ms");
    if (! x)
        return std::nullopt;

    // The text cuts 1000 v^2 to whole milliseconds: aim at the middle of the millisecond.
    const double milliseconds = std::round (*x);
    return milliseconds <= 0.0 ? 0.0f : plainValue (std::sqrt ((milliseconds + 0.5) / 1000.0));
}

Reading readDelayTime (const juce::String& text, bool synced)
{
    if (synced)
        return readListed (text, 21, [] (int position) {
            float setting = static_cast<float> (position) / 20.0f;
            return juce::String (AudioUtils::getDelaySyncTimeAndText (&setting));
        });

    const auto seconds = readNumber (text, "s");
    if (! seconds)
        return std::nullopt;

    const double scaled = (*seconds + 0.16842106) / 0.20842105;
    return scaled <= 0.0 ? 0.0f : plainValue (std::log (scaled) / 2.9957323);
}

Reading readEqBellFreq (const juce::String& text)
{
    const auto x = readNumber (text, "Hz");
    if (! x)
        return std::nullopt;

    // The text cuts 19980 v^4 + 20 to whole hertz: aim at the middle of the hertz.
    const double hertz = std::round (*x);
    return hertz <= 20.0 ? 0.0f : plainValue (std::pow ((hertz + 0.5 - 20.0) / 19980.0, 0.25));
}

Reading readEqBellQ (const juce::String& text)
{
    const auto q = readNumber (text);
    if (! q)
        return std::nullopt;
    return *q <= 0.0 ? 0.0f : plainValue (std::log (*q / 0.025) / 7.37776);
}

Reading readEqBellGain (const juce::String& text)
{
    const auto x = readNumber (text, "dB");
    return x ? plainValue (keepNegativeZero (*x)) : std::nullopt;
}

Reading readLfoRate (const juce::String& text, bool synced)
{
    if (synced)
        return readSyncedName<LfoHandler> (text);

    const auto hertz = readNumber (text, "Hz");
    if (! hertz)
        return std::nullopt;
    return *hertz <= 0.0 ? 0.0f : plainValue ((std::log2 (*hertz / 61.0) + 12.0) / 12.0);
}

Reading readLfoDelay (const juce::String& text)
{
    const auto seconds = readNumber (text, "s");
    if (! seconds)
        return std::nullopt;
    return *seconds <= 0.0 ? 0.0f : plainValue ((std::log2 (*seconds / 34.0) + 12.8) / 12.8);
}

Reading readArpRate (const juce::String& text, bool synced)
{
    if (synced)
        return readSyncedName<ArpeggiatorPhase> (text);

    const auto hertz = readNumber (text, "Hz");
    if (! hertz)
        return std::nullopt;
    return *hertz <= 0.5 ? 0.0f : plainValue (std::cbrt ((*hertz - 0.5) / 24.5));
}
} // namespace ParamTexts
