/*
 * Checks the parameter set that Params builds on a test processor. 94 parameters are split between
 * a host tree, whose parameters form the processor's list, and a non-host tree held by a dummy
 * processor. The checks cover each parameter's id, name, type, range, default, display texts and
 * system-exclusive index, the reading of typed texts back into values, listener removal, how host
 * changes group into undo transactions, and the hand-over of display texts between threads. Each
 * test gets a fresh processor and Params, and the fixture destroys Params before the processor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/ParamTexts.h"
#include "core/Params.h"
#include "core/ParamsTestProcessor.h"

using namespace vek;

namespace
{
// Chooses whether a row expects a float or an int parameter, which decides the range and step
// checks.
enum class Kind { Float, Int };

// One plain (unnormalised) value and the exact text the parameter must show for it.
struct TextCase
{
    float plain;
    const char* text;
};

// The meta and automatable flags default to false and true; only the non-host rows spell them out,
// and paramfxlock keeps the default pair.
struct ParamRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, defaultValue;
    std::vector<TextCase> texts;
    bool meta = false;
    bool automatable = true;
};

// Short aliases keep each table row on one line.
constexpr auto F = Kind::Float;
constexpr auto I = Kind::Int;

// All 94 parameters in registration order: the 85 host parameters, then the 9 others.
const std::vector<ParamRow>& allParameters()
{
    // Built once and shared by every test. The position of a row matters: it must match the
    // parameter's index in the host list (or in the dummy list, offset by the host count), and its
    // system-exclusive index is the row minus one. For example, DcoEnvMode at row 1 has index 0
    // and BenderRange at row 36 has index 35.
    static const std::vector<ParamRow> rows = {
        { "Volume", "Volume", F, 0, 1, 0.5f, { { 0.5f, "5.00" }, { 0.0f, "0.00" }, { 1.0f, "10.00" } } },
        { "DcoEnvMode", "DCO Env. Mode", I, 0, 3, 0, { { 0, "Normal" }, { 1, "Inverted" }, { 2, "Normal-Dynamic" }, { 3, "Inverted-Dyn" } } },
        { "VcfEnvMode", "VCF Env. Mode", I, 0, 3, 0, { { 0, "Normal" }, { 1, "Inverted" }, { 2, "Normal-Dynamic" }, { 3, "Dynamic" } } },
        { "VcaEnvMode", "VCA Env. Mode", I, 0, 3, 0, { { 0, "Normal" }, { 1, "Gate" }, { 2, "Normal-Dynamic" }, { 3, "Gate-Dynamic" } } },
        { "DcoWavePulse", "DCO Wave Pulse", I, 0, 4, 0, { { 0, "OFF" }, { 1, "PULSE" }, { 2, "PULSE 25%" }, { 3, "PULSE PW" }, { 4, "SAW" } } },
        { "DcoWaveSaw", "DCO Wave Saw", I, 0, 5, 1, { { 0, "OFF" }, { 1, "SAW" }, { 2, "SAW 2" }, { 3, "SAW PW" }, { 4, "SAW 3" }, { 5, "SAW 4" } } },
        { "DcoWaveSub", "DCO Wave Sub", I, 0, 5, 0, { { 0, "OFF" }, { 1, "PULSE -1" }, { 2, "PULSE 25% -1" }, { 3, "PULSE 3 -1" }, { 4, "PULSE -2" }, { 5, "PULSE 25% -2" } } },
        { "DcoRange", "DCO Range", I, 0, 3, 1, { { 0, "4'" }, { 1, "8'" }, { 2, "16'" }, { 3, "32'" } } },
        { "DcoSubLevel", "DCO Sub Level", F, 0, 3, 0, { { 0.0f, "0.00" }, { 1.5f, "1.50" }, { 3.0f, "3.00" } } },
        { "Noise", "DCO Noise", F, 0, 3, 0, { { 3.0f, "3.00" } } },
        { "HpfCutoff", "HPF Cutoff", I, 0, 3, 1, { { 0, "BASS BOOST" }, { 1, "OFF" }, { 2, "HP 1" }, { 3, "HP 2" } } },
        { "DcoChorusSwitch", "Chorus Switch", I, 0, 1, 0, { { 0, "OFF" }, { 1, "ON" } } },
        { "DcoLfoMod", "DCO LFO Mod", F, 0, 1, 0, { { 0.25f, "2.50" } } },
        { "DcoEnvMod", "DCO ENV Mod", F, 0, 1, 0, { { 0.0f, "0" }, { 0.25f, "32" }, { 1.0f, "127" } } },
        { "DcoAtMod", "DCO After Mod", F, 0, 1, 0, { { 1.0f, "10.00" } } },
        { "DcoPwmDepth", "DCO PWM Dept", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "DcoPwmRate", "DCO PWM Rate", F, 0, 1, 0.5f, { { 0.5f, "5.00" } } },
        { "VcfCutoff", "VCF Cutoff", F, 0, 1, 1, { { 1.0f, "10.00" } } },
        { "VcfResonance", "VCF Resonance", F, 0, 1, 0, { { 0.75f, "7.50" } } },
        { "VcfLfoMod", "VCF LFO Mod", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "VcfEnvMod", "VCF ENV Mod", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "VcfKeyFollow", "VCF Key Follow", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "VcfAftertouch", "VCF Aftertouch", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "VcaLevel", "VCA Level", F, 0, 1, 1, { { 1.0f, "10.00" } } },
        { "VcaAftertouch", "VCA Aftertouch", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "LfoRate", "LFO Rate", F, 0, 1, 0.5f, { { 0.0f, "0.01 Hz" }, { 0.5f, "0.95 Hz" }, { 1.0f, "61.00 Hz" } } },
        { "LfoDelay", "LFO Delay", F, 0, 1, 0, { { 0.0f, "0.00 s" }, { 0.5f, "0.40 s" }, { 1.0f, "34.00 s" } } },
        { "EnvAttackTime", "Attack Time", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "EnvAttackLevel", "Attack Level", F, 0, 1, 1, { { 0.5f, "5.00" } } },
        { "EnvBreakTime", "Break Time", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "EnvBreakLevel", "Break Level", F, 0, 1, 1, { { 0.5f, "5.00" } } },
        { "EnvDecayTime", "Decay Time", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "EnvSustainLevel", "Sustain Level", F, 0, 1, 1, { { 0.5f, "5.00" } } },
        { "EnvReleaseTime", "Release Time", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "EnvKeyFollow", "ENV Key Follow", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "ChorusRate", "Chorus Rate", F, 0, 1, 0.5f, { { 0.5f, "5.00" } } },
        { "BenderRange", "Bender Range", I, 0, 12, 2, { { 2, "2 Semitones" }, { 0, "0 Semitones" }, { 12, "12 Semitones" } } },
        { "MasterFineTune", "Master Fine Tune", F, 0, 1, 0.5f, { { 0.0f, "-1.00" }, { 0.5f, "0.00" }, { 1.0f, "1.00" } } },
        { "ModWheelVcfRange", "MOD VCF", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "ModWheelDcoLfo", "MW DCO LFO", F, 0, 1, 0.1f, { { 0.1f, "1.00" } } },
        { "ModWheelVcfLfo", "MW VCO LFO", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "NumberOfVoices", "Number of Voices", I, 0, 11, 5, { { 5, "6" }, { 0, "1" }, { 11, "12" } } },
        { "PortamentoMode", "Portamento Mode", I, 0, 2, 0, { { 0, "OFF" }, { 1, "ON" }, { 2, "ALWAYS" } } },
        { "PortamentoTime", "Portamento Time", F, 0, 1, 0, { { 0.5f, "5.00" } } },
        { "LfoWaveform", "Lfo Waveform", I, 0, 5, 0, { { 0, "TRIANGLE" }, { 1, "SINE" }, { 2, "SAW" }, { 3, "REC" }, { 4, "S&H" }, { 5, "Noise" } } },
        { "LfoSync", "Lfo Sync", I, 0, 1, 0, { { 0, "OFF" }, { 1, "ON" } } },
        { "LfoTrigger", "Lfo Trigger", I, 0, 1, 0, { { 1, "ON" } } },
        { "LfoInvert", "Lfo Invert", I, 0, 1, 0, { { 1, "ON" } } },
        { "mpsEnabled", "Mts Enabled", I, 0, 1, 0, { { 0, "OFF" } } },
        { "mpeEnabled", "Mpe Enabled", I, 0, 1, 0, { { 1, "ON" } } },
        { "sysexEnabled", "Sysex Enabled", I, 0, 1, 0, { { 1, "ON" } } },
        { "resonanceBoost", "Resonance Boost", I, 0, 2, 0, { { 0, "Gentle" }, { 1, "Clean" }, { 2, "Max" } } },
        { "resonanceBoostFrequency", "Bass Boost Frequency", I, 0, 1, 0, { { 1, "ON" } } },
        { "specialSawVolume", "Saw Volume", F, 0, 1, 1, { { 1.0f, "10.00" } } },
        { "specialPulseVolume", "Pulse Volume", F, 0, 1, 1, { { 0.5f, "5.00" } } },
        { "specialPulseSync", "Pulse Sync", I, 0, 1, 0, { { 0, "0" }, { 1, "1" } } },
        { "specialPulseTune", "Pulse Tune", I, -24, 24, 0, { { -24, "-24" }, { 0, "0" }, { 24, "24" } } },
        { "specialPulseFineTune", "Pulse FineTune", F, -1, 1, 0, { { -1.0f, "-1.00" }, { 0.0f, "0.00" }, { 0.5f, "0.50" } } },
        { "specialPulseDcoEnv", "Pulse Dco Env", F, -1, 1, 0, { { -0.5f, "-0.50" } } },
        { "specialPulseDcoLfo", "Pulse Dco Lfo", F, -1, 1, 0, { { 1.0f, "1.00" } } },
        { "UnisonoVoices", "Unison Voices", F, 0, 1, 0, { { 0.0f, "OFF" }, { 0.001f, "OFF" }, { 0.0011f, "3" }, { 0.5f, "5" }, { 1.0f, "7" } } },
        { "UnisonoDetune", "Unison Detune", F, 0, 1, 0.2f, { { 0.2f, "0.20" } } },
        { "UnisonoSpread", "Unison Spread", F, 0, 1, 1, { { 1.0f, "1.00" } } },
        { "RoundRobin", "Round Robin", I, 0, 1, 0, { { 1, "ON" } } },
        { "Octave", "Octave", I, -2, 2, 0, { { -2, "-2" }, { 0, "0" }, { 2, "2" } } },
        { "NoDcOffset", "No DC-Offset", I, 0, 1, 0, { { 1, "1" } } },
        { "arprate", "Arp Rate", F, 0, 1, 0.5f, { { 0.0f, "0.50 Hz" }, { 0.5f, "3.56 Hz" }, { 1.0f, "25.00 Hz" } } },
        { "arprange", "Arp Range", I, 0, 3, 1, { { 0, "1 Octave" }, { 1, "2 Octave" }, { 2, "3 Octave" }, { 3, "4 Octave" } } },
        { "arpmode", "Arp Mode", I, 0, 5, 0, { { 0, "OFF" }, { 1, "UP" }, { 2, "DOWN" }, { 3, "U&D" }, { 4, "RANDOM" }, { 5, "U&D II" } } },
        { "arpsyncmode", "Arp Sync Mode", I, 0, 2, 0, { { 0, "NO SYNC" }, { 1, "SYNC" }, { 2, "SYNC HOST" } } },
        { "reverbDryWet", "FX Reverb Dry / Wet", F, 0, 1, 0, { { 0.0f, "OFF" }, { 0.25f, "-0.50" }, { 0.5f, "0.00" }, { 1.0f, "1.00" } } },
        { "reverbSize", "FX Reverb Size", F, 0, 1, 0.8f, { { 0.8f, "8.00" } } },
        { "reverbDelay", "FX Reverb Delay", F, 0, 1, 0, { { 0.0f, "0 ms" }, { 0.5f, "250 ms" }, { 1.0f, "1000 ms" } } },
        { "reverbTone", "FX Reverb Tone", F, 0, 1, 0.3f, { { 0.3f, "-2.00" }, { 0.5f, "0.00" }, { 1.0f, "5.00" } } },
        { "delayDryWet", "FX Delay Dry / Wet", F, 0, 1, 0, { { 0.0f, "OFF" }, { 0.25f, "-0.50" }, { 1.0f, "1.00" } } },
        // The sync switch is on by default, so the time reads as a note value.
        { "delayTime", "FX Delay Time", F, 0, 1, 0.3f, { { 0.3f, "1/4" }, { 0.0f, "1/16" }, { 1.0f, "4/1." } } },
        { "delaySync", "FX Delay Sync", I, 0, 1, 1, { { 0, "OFF" }, { 1, "ON" } } },
        { "delaySpread", "FX Delay Spread", F, 0, 1, 0.5f, { { 0.0f, "-5.00" }, { 0.5f, "0.00" } } },
        { "delayTone", "FX Delay Tone", F, 0, 1, 0.5f, { { 1.0f, "5.00" } } },
        { "delayFeedback", "FX Delay Feedback", F, 0, 1, 0.2f, { { 0.2f, "2.00" } } },
        { "eqBellFreq", "EQ Freq", F, 0, 1, 0.5f, { { 0.0f, "20 Hz" }, { 0.25f, "98 Hz" }, { 0.5f, "1268 Hz" }, { 1.0f, "20000 Hz" } } },
        { "eqBellQ", "EQ Q", F, 0, 1, 0.5f, { { 0.0f, "0.025" }, { 0.5f, "1.000" }, { 1.0f, "40.000" } } },
        { "eqBellGain", "EQ Gain", F, -24, 24, 0, { { -24.0f, "-24.00 dB" }, { 0.0f, "0.00 dB" }, { 24.0f, "24.00 dB" } } },
        { "paramPortamentoTimeMode", "Portamento Time Mode", I, 0, 1, 0, { { 1, "ON" } } },
        { "portamentoChordOriginalMode", "Chord Original Mono Mode", I, 0, 1, 0, { { 0, "OFF" } } },
        // Parameters the host never sees.
        { "pitchwheel", "pitch wheel", F, 0, 1, 0.5f, { { 0.0f, "-0.50" }, { 0.5f, "0.00" }, { 1.0f, "0.50" } }, true, false },
        { "modulationwheel", "modulation wheel", F, 0, 1, 0, { { 0.25f, "0.25" } }, true, false },
        { "hold", "hold", I, 0, 1, 0, { { 0, "0" }, { 1, "1" } }, true, false },
        { "presetup", "preset up", F, 0, 1, 0, { { 0.0f, "0.0000000" }, { 1.0f, "1.0000000" } }, true, false },
        { "presetdown", "preset down", F, 0, 1, 0, { { 0.0f, "0.0000000" } }, true, false },
        { "paramfxlock", "FX Lock", I, 0, 1, 0, { { 0, "OFF" }, { 1, "ON" } }, false, true },
        { "midilearn", "Midi Learn", I, 0, 1, 0, { { 1, "1" } }, true, false },
        { "midiclear", "Midi Clear", I, 0, 1, 0, { { 0, "0" } }, true, false },
        { "midilock", "Midi Lock", I, 0, 1, 0, { { 1, "1" } }, true, false },
    };
    return rows;
}

class ParamsTest : public ::testing::Test
{
protected:
    // Params is built over the processor; its host parameters become that processor's parameter
    // list.
    void SetUp() override
    {
        processor = std::make_unique<ParamsTestProcessor>();
        params = std::make_unique<Params> (*processor);
    }

    void TearDown() override
    {
        params.reset(); // before the processor that owns the host parameters
        processor.reset();
    }

    // getText takes a normalised value, so the plain value is converted first. For example,
    // Volume's plain 0.5 in 0..1 stays 0.5, while eqBellGain's plain 0 in -24..24 becomes 0.5. A
    // length of 0 is passed as the text-length argument.
    juce::String textAt (const juce::String& id, float plain)
    {
        auto* parameter = params->getParameter (id);
        return parameter->getText (parameter->convertTo0to1 (plain), 0);
    }

    // Writes the value through setValueNotifyingHost, as a host or editor would, so listeners and
    // the undo history see the change.
    void setPlain (const juce::String& id, float plain)
    {
        auto* parameter = params->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Lets the host tree write its pending values into its state (as its timer would) and
    // ends the message-loop turn, so the next change counts as a separate one.
    void commitHostChanges()
    {
        // The state copy comes first, so that the pending values are already in the tree when the
        // batch is closed.
        params->hostTree->copyState();
        params->undoTransactions->closeBatchNow();
    }

    std::unique_ptr<ParamsTestProcessor> processor;
    std::unique_ptr<Params> params;
};
} // namespace

TEST_F (ParamsTest, EveryParameterHasItsIdNameKindRangeDefaultAndTexts)
{
    const auto& rows = allParameters();
    // The table, the registration count and the lookup map must all agree on 94 parameters.
    ASSERT_EQ (rows.size(), 94u);
    ASSERT_EQ (params->registrationCount, 94);
    ASSERT_EQ (params->parameterMap.size(), 94);

    const auto& hostList = processor->getParameters();
    ASSERT_EQ (hostList.size(), numHostParameters);
    ASSERT_EQ (params->dummyProcessor->getParameters().size(), numNonHostParameters);

    for (size_t row = 0; row < rows.size(); ++row)
    {
        const auto& expected = rows[row];
        SCOPED_TRACE (expected.id);
        // Rows below numHostParameters are host parameters; the remaining rows belong to the dummy
        // processor.
        const bool isHost = row < (size_t) numHostParameters;

        auto* parameter = params->getParameter (expected.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, juce::String (expected.id));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), juce::String (expected.name));
        EXPECT_EQ (parameter->isMetaParameter(), expected.meta);
        EXPECT_EQ (parameter->isAutomatable(), expected.automatable);
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_FALSE (parameter->isOrientationInverted());

        // Host order and tree membership.
        if (isHost)
        {
            EXPECT_EQ (hostList[(int) row], parameter);
            EXPECT_EQ (params->hostTree->getParameter (expected.id), parameter);
            EXPECT_EQ (params->nonHostTree->getParameter (expected.id), nullptr);
        }
        else
        {
            // Non-host parameters are indexed in the dummy list from zero, so row 85 is at index 0
            // there.
            EXPECT_EQ (params->dummyProcessor->getParameters()[(int) row - numHostParameters], parameter);
            EXPECT_EQ (params->nonHostTree->getParameter (expected.id), parameter);
            EXPECT_EQ (params->hostTree->getParameter (expected.id), nullptr);
        }

        const auto& range = parameter->getNormalisableRange();
        if (expected.kind == Kind::Float)
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            // Float parameters are continuous (no interval) and linear (skew 1), so normalised
            // values map to plain ones in proportion.
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (parameter->isDiscrete());
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
            // Hosts see whole-number steps: JUCE's wrappers report steps of discrete parameters only.
            EXPECT_TRUE (parameter->isDiscrete());
            // Steps count both ends. For example, DcoWaveSaw (0..5) has 6 steps and
            // specialPulseTune (-24..24) has 49.
            EXPECT_EQ (parameter->getNumSteps(), (int) (expected.maximum - expected.minimum) + 1);
            // Every step's text, typed into a host, reads back as that step.
            const juce::AudioProcessorParameter& asHostSees = *parameter;
            // The loop adds 1.0f, which stays exact for these small whole numbers, so every step
            // from minimum to maximum is visited.
            for (auto step = expected.minimum; step <= expected.maximum; step += 1.0f)
            {
                const auto value = parameter->convertTo0to1 (step);
                // The comparison is exact: a step's own text must read back as exactly that step's
                // normalised value.
                EXPECT_EQ (asHostSees.getValueForText (asHostSees.getText (value, 64)), value) << asHostSees.getText (value, 64);
            }
        }

        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);

        // Defaults, plain and as the host sees them.
        EXPECT_FLOAT_EQ (params->getValue (expected.id), expected.defaultValue);
        // The default as the host sees it is (default - minimum) / (maximum - minimum). For
        // example, NumberOfVoices gives 5 / 11, and eqBellGain gives (0 + 24) / 48 = 0.5.
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(),
                         (expected.defaultValue - expected.minimum) / (expected.maximum - expected.minimum));
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());

        // System-exclusive index: registration position minus one, both ways.
        EXPECT_EQ (params->sysexIndexById[expected.id], (int) row - 1);
        EXPECT_EQ (params->idBySysexIndex[(int) row - 1], juce::String (expected.id));

        // A parameter's text can depend on other parameters (the sync switches), so these
        // expectations hold only at their defaults, as set up here.
        for (const auto& textCase : expected.texts)
            EXPECT_EQ (textAt (expected.id, textCase.plain), juce::String (textCase.text)) << "at " << textCase.plain;
    }
}

// getValue returns plain values, so NumberOfVoices reads 5 (the table shows it as "6"), while the
// normalised values of centred ranges read 0.5. An unknown id reads 0. A fresh set is named
// "Startup" and has no program path.
TEST_F (ParamsTest, SpecialDefaultsReadAsPlainValues)
{
    EXPECT_EQ (params->getValue (paramNumberOfVoices), 5.0f);
    EXPECT_EQ (params->getValue (paramEqBellGain), 0.0f);
    EXPECT_EQ (params->getParameter (paramEqBellGain)->getValue(), 0.5f);
    EXPECT_EQ (params->getParameter (paramSpecialPulseTune)->getValue(), 0.5f);
    EXPECT_EQ (params->getParameter (paramOctave)->getValue(), 0.5f);
    EXPECT_EQ (params->getValue (paramDcoSubLevel), 0.0f);
    // Converting the top normalised value gives the top of DcoSubLevel's range, 0..3.
    EXPECT_EQ (params->getParameter (paramDcoSubLevel)->convertFrom0to1 (1.0f), 3.0f);
    EXPECT_EQ (params->getValue ("NoSuchParameter"), 0.0f);
    EXPECT_EQ (params->programName.get(), juce::String ("Startup"));
    EXPECT_TRUE (params->programPath.isEmpty());
}

// getParameter searches both trees, and ids must match exactly. "Hold" and "volume" differ from
// real ids only in case, and they find nothing.
TEST_F (ParamsTest, LookupCoversBothTreesAndIsCaseSensitive)
{
    EXPECT_EQ (params->getParameter (paramHold), params->nonHostTree->getParameter (paramHold));
    EXPECT_NE (params->getParameter (paramHold), nullptr);
    EXPECT_EQ (params->getParameter (paramVolume), params->hostTree->getParameter (paramVolume));

    for (const char* absent : { "", "Hold", "ModSense", "MpeEnabled", "MPEENABLED", "ReverbDryWet", "volume" })
        EXPECT_EQ (params->getParameter (absent), nullptr) << absent;

    // This id constant names no registered parameter.
    EXPECT_EQ (params->getParameter (paramModWheelSensibility), nullptr);

    // The MIDI side only sees the lookup interface.
    ITreeStateWrapper& wrapper = *params;
    EXPECT_EQ (wrapper.getParameter (paramMpeEnabled), params->getParameter ("mpeEnabled"));
}

// The non-host parameters continue the numbering after the host ones: the last host row is 83,
// pitchwheel follows at 84, and midilock is last at 92. So 93 is one past the end and "ModSense"
// was never registered.
TEST_F (ParamsTest, SysexIndicesOfLandmarks)
{
    EXPECT_EQ (params->sysexIndexById[paramVolume], -1);
    EXPECT_EQ (params->sysexIndexById[paramDcoEnvMode], 0);
    EXPECT_EQ (params->sysexIndexById[paramBenderRange], 35);
    EXPECT_EQ (params->sysexIndexById[paramPortamentoChordOriginalMode], 83);
    EXPECT_EQ (params->sysexIndexById[paramPitchWheel], 84);
    EXPECT_EQ (params->sysexIndexById[paramMidiLock], 92);
    EXPECT_EQ (params->idBySysexIndex[-1], juce::String ("Volume"));
    EXPECT_EQ (params->idBySysexIndex[0], juce::String ("DcoEnvMode"));
    EXPECT_EQ (params->idBySysexIndex[35], juce::String ("BenderRange"));
    EXPECT_FALSE (params->sysexIndexById.contains ("ModSense"));
    EXPECT_FALSE (params->idBySysexIndex.contains (93));
}

// delayTime's text follows delaySync's current value. With sync off, the same plain values read as
// seconds (0.3 shows "0.34 s", 0 shows "0.04 s", 1 shows "4.00 s"). With sync back on, 0.2 reads
// as "1/8T".
TEST_F (ParamsTest, DelayTimeTextFollowsTheSyncSwitch)
{
    EXPECT_EQ (textAt (paramDelayTime, 0.3f), "1/4");
    setPlain (paramDelaySync, 0.0f);
    EXPECT_EQ (textAt (paramDelayTime, 0.3f), "0.34 s");
    EXPECT_EQ (textAt (paramDelayTime, 0.0f), "0.04 s");
    EXPECT_EQ (textAt (paramDelayTime, 1.0f), "4.00 s");
    setPlain (paramDelaySync, 1.0f);
    EXPECT_EQ (textAt (paramDelayTime, 0.2f), "1/8T");
}

// LfoSync switches LfoRate from Hertz to note values, and the arp's sync modes 1 and 2 both give
// note values. LfoDelay is unaffected by either switch and stays in seconds.
TEST_F (ParamsTest, RateTextsFollowTheValueAskedAndTheSyncSwitch)
{
    EXPECT_EQ (textAt (paramLfoRate, 0.0f), "0.01 Hz");
    EXPECT_EQ (textAt (paramLfoRate, 1.0f), "61.00 Hz");
    setPlain (paramLfoSync, 1.0f);
    EXPECT_EQ (textAt (paramLfoRate, 0.0f), "16/1");
    EXPECT_EQ (textAt (paramLfoRate, 0.5f), "2/1T");
    EXPECT_EQ (textAt (paramLfoRate, 1.0f), "1/16T");

    EXPECT_EQ (textAt (paramArpRate, 0.0f), "0.50 Hz");
    EXPECT_EQ (textAt (paramArpRate, 1.0f), "25.00 Hz");
    for (const float syncMode : { 1.0f, 2.0f })
    {
        setPlain (paramArpSyncMode, syncMode);
        EXPECT_EQ (textAt (paramArpRate, 0.0f), "1/2");
        EXPECT_EQ (textAt (paramArpRate, 1.0f), "1/64T");
    }

    EXPECT_EQ (textAt (paramLfoDelay, 0.0f), "0.00 s");
    EXPECT_EQ (textAt (paramLfoDelay, 1.0f), "34.00 s");
}

//==============================================================================
// Typed texts: each text reads back as a value that shows it again.

namespace
{
// Plain values for the three switches that choose whether rate and time texts use Hertz, seconds
// or note values.
struct SyncState
{
    float lfoSync, arpSyncMode, delaySync;
};

// All off, all on, and the arp's mode 2 with the LFO sync off, so each switch is tried in both
// positions.
const SyncState syncStates[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 0, 2, 1 } };
} // namespace

// The round trip is text to value to text, because distinct values may share one text. Each
// combination of sync switches is swept, and only the first three mismatches per parameter are
// reported, to keep failures readable.
TEST_F (ParamsTest, EveryTextReadsBackAsAValueShowingTheSameText)
{
    // A sweep of every value a host may hold: the evenly spaced points, and random ones, as a
    // conformance checker draws them.
    std::vector<float> values;
    for (int n = 0; n <= 1000; ++n)
        values.push_back ((float) n / 1000.0f);
    // A fixed seed makes the random values the same on every run.
    juce::Random random (4711);
    for (int n = 0; n < 2000; ++n)
        values.push_back (random.nextFloat());

    for (const auto& sync : syncStates)
    {
        setPlain (paramLfoSync, sync.lfoSync);
        setPlain (paramArpSyncMode, sync.arpSyncMode);
        setPlain (paramDelaySync, sync.delaySync);

        // Only host parameters are swept, since hosts never type into the others.
        for (int index = 0; index < numHostParameters; ++index)
        {
            const auto& row = allParameters()[(size_t) index];
            const juce::AudioProcessorParameter& parameter = *params->getParameter (row.id);
            int mismatches = 0;
            for (const float v : values)
            {
                const auto text = parameter.getText (v, 0);
                const auto again = parameter.getText (parameter.getValueForText (text), 0);
                if (again != text && ++mismatches <= 3)
                    ADD_FAILURE() << row.id << " at " << v << ": '" << text << "' reads back as '" << again << "'";
            }
        }
    }
}

// Reading typed text tolerates surrounding spaces, a missing unit and any letter case in units and
// names, and it clamps out-of-range numbers to the nearest end. For example, Volume "11" shows
// "10.00", eqBellFreq "99999" shows "20000 Hz", and NumberOfVoices "0" shows "1".
TEST_F (ParamsTest, TypedTextsReadOnTheShownScale)
{
    struct Typed
    {
        const char* id;
        const char* typed;
        const char* shown; // the text of the value it reads as
    };

    // These are read with every sync switch on, so rates and the delay time parse as note values.
    const Typed synced[] = {
        { "LfoRate", "1/4", "1/4" },
        { "LfoRate", " 1/16t ", "1/16T" },
        { "arprate", "1/32T", "1/32T" },
        { "arprate", "1/64", "1/64" },
        { "delayTime", "1/16", "1/16" },
        { "delayTime", "1/8t", "1/8T" },
        { "delayTime", "4/1.", "4/1." },
    };
    // These are read with every sync switch off, so the same parameters parse as Hertz or seconds.
    const Typed free[] = {
        { "Volume", "1.00", "1.00" },
        { "Volume", "5", "5.00" },
        { "Volume", " 7.5 ", "7.50" },
        { "Volume", "11", "10.00" },
        { "Volume", "-3", "0.00" },
        { "VcfResonance", "0.21", "0.21" },
        { "DcoSubLevel", "2.5", "2.50" },
        { "DcoEnvMod", "64", "64" },
        { "MasterFineTune", "0.00", "0.00" },
        { "MasterFineTune", "-1", "-1.00" },
        { "MasterFineTune", "-0.00", "-0.00" },
        { "reverbTone", "-2", "-2.00" },
        { "UnisonoVoices", "off", "OFF" },
        { "UnisonoVoices", "3", "3" },
        { "UnisonoVoices", "5", "5" },
        { "UnisonoVoices", "9", "7" },
        { "delayDryWet", "0.00", "0.00" },
        { "delayDryWet", "OFF", "OFF" },
        { "delayDryWet", "off", "OFF" },
        { "delayDryWet", "-1", "-1.00" },
        { "reverbDryWet", "1", "1.00" },
        { "reverbDelay", "10 ms", "10 ms" },
        { "reverbDelay", "10", "10 ms" },
        { "reverbDelay", "999MS", "999 ms" },
        { "delayTime", "0.5 s", "0.50 s" },
        { "delayTime", "2", "2.00 s" },
        { "eqBellFreq", "20 Hz", "20 Hz" },
        { "eqBellFreq", "440 hz", "440 Hz" },
        { "eqBellFreq", "440", "440 Hz" },
        { "eqBellFreq", "99999", "20000 Hz" },
        { "eqBellQ", "1.000", "1.000" },
        { "eqBellQ", "1", "1.000" },
        { "eqBellQ", "0", "0.025" },
        { "eqBellGain", "-12 dB", "-12.00 dB" },
        { "eqBellGain", "3.5db", "3.50 dB" },
        { "eqBellGain", "+6", "6.00 dB" },
        { "LfoRate", "2.5 Hz", "2.50 Hz" },
        { "LfoRate", "0", "0.01 Hz" },
        { "LfoDelay", "1 s", "1.00 s" },
        { "LfoDelay", "0", "0.00 s" },
        { "arprate", "10 HZ", "10.00 Hz" },
        { "arprate", "1e1", "10.00 Hz" },
        // Whole-number and choice parameters.
        { "NumberOfVoices", "12", "12" },
        { "NumberOfVoices", " 6 ", "6" },
        { "NumberOfVoices", "0", "1" },
        { "NumberOfVoices", "99", "12" },
        { "DcoRange", "16'", "16'" },
        { "DcoRange", "16", "16'" },
        { "arprange", "2", "2 Octave" },
        { "arprange", "3 octave", "3 Octave" },
        { "BenderRange", "7", "7 Semitones" },
        { "BenderRange", "7 semitones", "7 Semitones" },
        { "LfoWaveform", "sine", "SINE" },
        { "arpmode", "2", "DOWN" },
        { "DcoChorusSwitch", "on", "ON" },
        { "DcoChorusSwitch", "0", "OFF" },
        { "Octave", "-1", "-1" },
        { "specialPulseTune", "30", "24" },
    };

    // Reads the typed text into a normalised value and compares the text that value shows.
    auto check = [this] (const Typed& typed) {
        const juce::AudioProcessorParameter& parameter = *params->getParameter (typed.id);
        EXPECT_EQ (parameter.getText (parameter.getValueForText (typed.typed), 0), juce::String (typed.shown))
            << typed.id << " typed '" << typed.typed << "'";
    };

    setPlain (paramLfoSync, 1.0f);
    setPlain (paramArpSyncMode, 1.0f);
    setPlain (paramDelaySync, 1.0f);
    for (const auto& typed : synced)
        check (typed);

    setPlain (paramLfoSync, 0.0f);
    setPlain (paramArpSyncMode, 0.0f);
    setPlain (paramDelaySync, 0.0f);
    for (const auto& typed : free)
        check (typed);
}

// Text naming no value must leave the parameter unchanged. The text reader gives an empty
// optional, and getValueForText returns the current normalised value instead of either end of the
// range.
TEST_F (ParamsTest, TextsThatNameNoValueLeaveTheParameterWhereItIs)
{
    const char* const nonsense[] = { "", "   ", "abc", "nan", "inf", "-inf", "1e999", "5 apples", "1/3", "Hz", "--1", "0x10", "1,5" };

    for (int index = 0; index < numHostParameters; ++index)
    {
        auto* parameter = processor->getParameters()[index];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        SCOPED_TRACE (ranged->paramID);

        // Somewhere between the ends, so that a reading as either end would show.
        parameter->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (0.37f)));
        const auto current = parameter->getValue();

        // Every host parameter must provide the text-reader interface that the checks below call
        // directly.
        auto* reader = dynamic_cast<const ParamTexts::TextReader*> (parameter);
        ASSERT_NE (reader, nullptr);

        for (const char* text : nonsense)
        {
            EXPECT_FALSE (reader->normalisedValueForText (text).has_value()) << "'" << text << "'";
            EXPECT_EQ (parameter->getValueForText (text), current) << "'" << text << "'";
        }
    }
}

//==============================================================================
namespace
{
// Counts every change it is told about, whichever parameter it comes from.
struct CountingListener : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++calls; }
    std::atomic<int> calls { 0 };
};
} // namespace

TEST_F (ParamsTest, RemoveListenersDetachesFromEveryParameterOfBothTrees)
{
    CountingListener listener;

    // The listener is attached to all 94 ids, covering both trees.
    for (const auto& row : allParameters())
        params->addListener (row.id, &listener);

    setPlain (paramHold, 1.0f);
    setPlain (paramVolume, 0.9f);
    // One change in each tree gives exactly two calls.
    EXPECT_EQ (listener.calls.load(), 2);

    // One call must detach the listener from every parameter of both trees; later changes in
    // either tree add no calls.
    params->removeListeners (&listener);

    setPlain (paramHold, 0.0f);
    setPlain (paramPitchWheel, 0.9f);
    setPlain (paramVolume, 0.1f);
    setPlain (paramMidiLock, 1.0f);
    EXPECT_EQ (listener.calls.load(), 2);
}

//==============================================================================
TEST_F (ParamsTest, SeparateChangesUndoSeparately)
{
    // The first commit settles anything left pending from setup, so the history starts empty.
    commitHostChanges();
    EXPECT_FALSE (params->undoManager.canUndo());

    setPlain (paramVolume, 0.8f);
    // Each commit ends a turn of the message loop, so the volume and cutoff changes become two
    // transactions, and one undo restores only the cutoff default of 1.
    commitHostChanges();
    setPlain (paramVcfCutoff, 0.3f);
    commitHostChanges();

    ASSERT_TRUE (params->undoManager.undo());
    EXPECT_FLOAT_EQ (params->getValue (paramVcfCutoff), 1.0f);
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.8f);

    // The second undo returns Volume to its default of 0.5 and empties the history.
    ASSERT_TRUE (params->undoManager.undo());
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.5f);
    EXPECT_FALSE (params->undoManager.canUndo());

    // The redo reapplies only the volume change; the cutoff stays at its default.
    ASSERT_TRUE (params->undoManager.redo());
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.8f);
    EXPECT_FLOAT_EQ (params->getValue (paramVcfCutoff), 1.0f);
}

TEST_F (ParamsTest, ChangesWrittenTogetherUndoTogether)
{
    // Like a preset load: many values written in one turn of the message loop.
    setPlain (paramVolume, 0.8f);
    setPlain (paramVcfCutoff, 0.3f);
    setPlain (paramNumberOfVoices, 2.0f);
    commitHostChanges();

    // A single undo reverts all three values to their defaults (0.5, 1 and 5) and leaves nothing
    // more to undo.
    ASSERT_TRUE (params->undoManager.undo());
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.5f);
    EXPECT_FLOAT_EQ (params->getValue (paramVcfCutoff), 1.0f);
    EXPECT_FLOAT_EQ (params->getValue (paramNumberOfVoices), 5.0f);
    EXPECT_FALSE (params->undoManager.canUndo());
}

TEST_F (ParamsTest, AGestureIsOneTransactionIncludingItsLastValue)
{
    // The resonance change is committed as its own transaction before the gesture, so undoing the
    // gesture must keep it at 0.4.
    setPlain (paramVcfResonance, 0.4f);
    commitHostChanges();

    auto* volume = params->getParameter (paramVolume);
    volume->beginChangeGesture();
    setPlain (paramVolume, 0.6f);
    // The commits inside the gesture end turns of the loop but do not close the gesture's
    // transaction.
    commitHostChanges();
    setPlain (paramVolume, 0.7f);
    commitHostChanges();
    setPlain (paramVolume, 0.75f); // not yet written into the tree when the gesture ends
    volume->endChangeGesture();
    EXPECT_EQ (params->undoTransactions->getNumActiveGestures(), 0);
    // Ending the turn writes the gesture's last value into the tree as part of the gesture.
    params->undoTransactions->closeBatchNow();
    // After the batch closes, the tree state holds the gesture's last value, 0.75.
    EXPECT_FLOAT_EQ ((float) params->hostTree->state.getChildWithProperty ("id", paramVolume)["value"], 0.75f);

    // One undo reverts the whole gesture to the default of 0.5, and the redo restores its final
    // value, 0.75.
    ASSERT_TRUE (params->undoManager.undo());
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.5f);
    EXPECT_FLOAT_EQ (params->getValue (paramVcfResonance), 0.4f);
    ASSERT_TRUE (params->undoManager.redo());
    EXPECT_FLOAT_EQ (params->getValue (paramVolume), 0.75f);
    // This undo leaves only the resonance change in the history before a new change is made.
    ASSERT_TRUE (params->undoManager.undo());

    // The next change is a transaction of its own again.
    setPlain (paramVcaLevel, 0.2f);
    commitHostChanges();
    ASSERT_TRUE (params->undoManager.undo());
    // This undo reverts only the VcaLevel change, so it was not merged into the earlier
    // transactions.
    EXPECT_FLOAT_EQ (params->getValue (paramVcaLevel), 1.0f);
    EXPECT_FLOAT_EQ (params->getValue (paramVcfResonance), 0.4f);
}

// The gesture's last value reaches the tree through copyState before the batch is closed; it must
// still belong to the gesture. One undo goes back to the default of 1, and nothing else is left to
// undo.
TEST_F (ParamsTest, AGestureTailWrittenByTheTreeFirstStaysInTheGesture)
{
    auto* cutoff = params->getParameter (paramVcfCutoff);
    cutoff->beginChangeGesture();
    setPlain (paramVcfCutoff, 0.9f);
    commitHostChanges();
    setPlain (paramVcfCutoff, 0.8f);
    cutoff->endChangeGesture();
    params->hostTree->copyState(); // the tree's own timer comes first
    params->undoTransactions->closeBatchNow();

    ASSERT_TRUE (params->undoManager.undo());
    EXPECT_FLOAT_EQ (params->getValue (paramVcfCutoff), 1.0f);
    EXPECT_FALSE (params->undoManager.canUndo());
}

TEST_F (ParamsTest, NonHostChangesKeepNoHistory)
{
    commitHostChanges();
    setPlain (paramHold, 1.0f);
    setPlain (paramPitchWheel, 0.2f);
    // The non-host tree is copied and the batch closed, just as for host changes, yet no undo
    // entry may appear.
    params->nonHostTree->copyState();
    params->undoTransactions->closeBatchNow();
    EXPECT_FALSE (params->undoManager.canUndo());
}

// 150 laps make 300 transactions, but only the most recent 100 can be undone.
TEST_F (ParamsTest, HistoryKeepsTheLast100Transactions)
{
    for (int n = 0; n < 150; ++n)
    {
        // Each write differs from the value before it: Volume alternates 0.25 and 0.75, and cutoff
        // cycles 0, 0.1 and 0.2 after its default of 1.
        setPlain (paramVolume, (float) (n % 2) * 0.5f + 0.25f);
        commitHostChanges();
        setPlain (paramVcfCutoff, (float) (n % 3) * 0.1f);
        commitHostChanges();
    }

    int undos = 0;
    while (params->undoManager.undo())
        ++undos;

    EXPECT_EQ (undos, 100);
}

//==============================================================================
TEST_F (ParamsTest, DisplayTextsHandOverWhileWrittenFromAnotherThread)
{
    // Every text written is one of two complete values; a reader must only ever see those
    // (or the empty start), never a torn or freed one.
    const juce::String a = juce::String::repeatedString ("a", 64);
    // The two strings differ in length and letters, so a mix of the two would fail both
    // comparisons.
    const juce::String b = juce::String::repeatedString ("b", 48);
    std::atomic<bool> writing { true };
    constexpr int writes = 20000;

    // The writer writes a and b to the two texts in opposite order, then ends with distinct final
    // values before clearing writing.
    std::thread writer ([&] {
        for (int n = 0; n < writes; ++n)
        {
            params->lfoRateText = (n % 2 == 0) ? a : b;
            params->programName = (n % 2 == 0) ? b : a;
        }
        params->lfoRateText = juce::String ("final");
        params->programName = juce::String ("Imported");
        writing = false;
    });

    int badReads = 0;
    int reads = 0;
    // The reader keeps reading while the writer runs, and reads at least 1000 times even if the
    // writer finishes first.
    while (writing.load() || reads < 1000)
    {
        const auto rate = params->lfoRateText.get();
        const auto name = params->programName.get();
        // lfoRateText starts empty and programName starts as "Startup", so those start values
        // count as good reads too.
        badReads += (rate != a && rate != b && rate.isNotEmpty() && rate != "final") ? 1 : 0;
        badReads += (name != a && name != b && name != "Startup" && name != "Imported") ? 1 : 0;
        ++reads;
    }

    writer.join();
    EXPECT_EQ (badReads, 0);
    // After the join, the last write must be what both texts hold.
    EXPECT_EQ (params->lfoRateText.get(), "final");
    EXPECT_EQ (params->programName.get(), "Imported");
}

// The dummy processor only holds the non-host parameters. It has an empty name, one disabled
// stereo bus in each direction, no MIDI in or out, no editor and no programs.
TEST_F (ParamsTest, DummyProcessorIsSilentAndHidden)
{
    auto& dummy = *params->dummyProcessor;
    EXPECT_EQ (dummy.getName(), juce::String());
    EXPECT_EQ (dummy.getBusCount (true), 1);
    EXPECT_EQ (dummy.getBusCount (false), 1);
    EXPECT_EQ (dummy.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (dummy.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (dummy.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (dummy.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (dummy.getBus (false, 0)->isEnabled());
    EXPECT_FALSE (dummy.acceptsMidi());
    EXPECT_FALSE (dummy.producesMidi());
    EXPECT_FALSE (dummy.hasEditor());
    EXPECT_EQ (dummy.createEditor(), nullptr);
    EXPECT_EQ (dummy.getNumPrograms(), 0);
}
