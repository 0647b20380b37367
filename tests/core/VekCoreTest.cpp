/*
 * Covers what VekCore reports to a host: fixed answers, the bus layouts it accepts, where the
 * program name and path are kept, the MPE switch, the note events it takes directly and the
 * editor's size limits. It also checks the settings file written on destruction inside the
 * temporary home, CLAP note-expression decoding, and undo and redo with no history. Two helpers
 * build the inputs: one turns lists of channel sets into a bus layout, the other lays out a raw
 * note-expression event byte by byte. Every test builds its own VekCore, and each construction
 * loads the default preset from the preset folder.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Params.h"
#include "core/VekCore.h"
#include "support/TempHome.h"

namespace
{
using Bus = juce::AudioChannelSet;

// Channel sets are added in the order given, so the first entry of `outputs` becomes the main
// output bus.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<Bus> inputs, std::vector<Bus> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto& b : inputs)
        layout.inputBuses.add (b);
    for (auto& b : outputs)
        layout.outputBuses.add (b);
    return layout;
}

// A CLAP 1.2 note-expression event as the format layer hands it over.
std::vector<unsigned char> noteExpression (uint16_t space, uint16_t type, int32_t expressionId, int16_t key, double value)
{
    // The buffer starts zeroed, and only the fields passed in are copied to fixed byte offsets;
    // every other byte of the event stays zero.
    std::vector<unsigned char> bytes (40, 0);
    // The header's size field is set to 40, matching the buffer handed to the decoder.
    const uint32_t size = 40;
    std::memcpy (&bytes[0], &size, 4);
    std::memcpy (&bytes[8], &space, 2);
    std::memcpy (&bytes[10], &type, 2);
    std::memcpy (&bytes[16], &expressionId, 4);
    std::memcpy (&bytes[28], &key, 2);
    std::memcpy (&bytes[32], &value, 8);
    return bytes;
}
} // namespace

TEST (VekCore, HostFacingFixedValues)
{
    VekCore core;
    EXPECT_EQ (core.getName(), "VEK-Vorn");
    EXPECT_EQ (core.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (core.acceptsMidi());
    EXPECT_TRUE (core.producesMidi());
    EXPECT_TRUE (core.supportsMPE());
    EXPECT_FALSE (core.isMidiEffect());
    EXPECT_TRUE (core.hasEditor());
    EXPECT_FALSE (core.silenceInProducesSilenceOut());
    EXPECT_EQ (core.getNumPrograms(), 1);
    // Out-of-range indices are accepted without error: selecting program 3 leaves program 0
    // current, and index 5 still returns a name.
    core.setCurrentProgram (3);
    EXPECT_EQ (core.getCurrentProgram(), 0);
    EXPECT_EQ (core.getProgramName (5), "default");
    EXPECT_EQ (core.getInputChannelName (0), "1");
    EXPECT_EQ (core.getOutputChannelName (0), "1");
    EXPECT_EQ (core.getOutputChannelName (1), "2");
    EXPECT_TRUE (core.isInputChannelStereoPair (0));
    EXPECT_TRUE (core.isOutputChannelStereoPair (1));
    // No bypass parameter is offered to the host.
    EXPECT_EQ (core.getBypassParameter(), nullptr);
}

TEST (VekCore, StartsWithOneStereoOutputAndTheHostParameters)
{
    VekCore core;
    EXPECT_EQ (core.getBusCount (true), 0);
    ASSERT_EQ (core.getBusCount (false), 1);
    EXPECT_EQ (core.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (core.getBus (false, 0)->getNumberOfChannels(), 2);
    // The host sees exactly vek::numHostParameters parameters.
    EXPECT_EQ (core.getParameters().size(), vek::numHostParameters);
    // The factory bank's "default.vekvornex" at the top of the preset folder is loaded last.
    EXPECT_EQ (core.getProgramNameInternal(), "default");
    EXPECT_TRUE (core.getProgramFullPath().endsWith ("/default.vekvornex")) << core.getProgramFullPath();
    EXPECT_TRUE (core.getProgramFullPath().startsWith (core.getDefaultPresetDirectory()));
    // Before any sample rate or host tempo reaches the core, both read -1.
    EXPECT_EQ (core.getCurrentSampleRate(), -1.0f);
    EXPECT_EQ (core.getHostBpm(), -1.0f);
}

TEST (VekCore, BusLayoutsNeedAStereoMainOutput)
{
    struct Case
    {
        std::vector<Bus> inputs, outputs;
        bool supported;
    };
    // A layout is supported exactly when output bus 0 exists and is stereo. Input buses and any
    // further output buses do not change the result, and a layout with no output bus is refused.
    const Case cases[] = {
        { {}, { Bus::stereo() }, true },
        { { Bus::mono() }, { Bus::stereo() }, true }, // inputs are not looked at
        { { Bus::create5point1() }, { Bus::stereo(), Bus::mono() }, true },
        { {}, { Bus::mono() }, false },
        { {}, { Bus::create5point1() }, false },
        { { Bus::stereo() }, {}, false },
        { {}, {}, false },
    };
    VekCore core;
    for (const auto& c : cases)
        EXPECT_EQ (core.isBusesLayoutSupported (layoutOf (c.inputs, c.outputs)), c.supported);
}

TEST (VekCore, ProgramNameAndPathLiveInTheParameterSet)
{
    VekCore core;
    // The index 7 has no effect on where the name goes: the one name stored in Params changes.
    core.changeProgramName (7, "Brass");
    EXPECT_EQ (core.getProgramNameInternal(), "Brass");
    EXPECT_EQ (core.getParams().programName.get(), "Brass");
    core.setProgramFullPath ("/presets/Brass.vekvornex");
    EXPECT_EQ (core.getParams().programPath.get(), "/presets/Brass.vekvornex");
    EXPECT_EQ (core.getProgramFullPath(), "/presets/Brass.vekvornex");
}

TEST (VekCore, ConstructionAndDestructionStayInTheTemporaryHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (home.getFullPathName().toStdString(), vektest::TempHome::path());
    for (int i = 0; i < 2; ++i)
    {
        // Each pass builds a core, sets 44100 Hz with 32-sample blocks, processes one silent block
        // and destroys it, so construction and destruction run twice in the same home.
        auto core = std::make_unique<VekCore>();
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        core->setRateAndBufferSizeDetails (44100.0, 32);
        core->processBlock (buffer, midi);
        // Resetting the pointer runs the destructor here, so the settings file checked below is
        // already written.
        core.reset();
    }
    // The destructor stores the MIDI output device's name; without a device "Plug-in Out".
    const auto settingsFile = juce::File (vektest::TempHome::path()).getChildFile (".orvik/VEK-Vorn.xml");
    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("Plug-in Out"));
}

TEST (VekCore, MpeSwitchSetsTheHostParameter)
{
    VekCore core;
    auto* mpe = core.getParams().getParameter (vek::paramMpeEnabled);
    ASSERT_NE (mpe, nullptr);
    // The switch writes the host parameter's normalised value: 1 for on, 0 for off.
    core.setMpeEnabledFromSwitch (true);
    EXPECT_EQ (mpe->getValue(), 1.0f);
    core.setMpeEnabledFromSwitch (false);
    EXPECT_EQ (mpe->getValue(), 0.0f);
}

TEST (VekCore, TakesOnlyClapNoteExpressionsDirectly)
{
    VekCore core;
    // The first argument is the event space and the second the event type. Only space 0 with type
    // 4, the type the event helper is given below, is taken directly.
    EXPECT_TRUE (core.supportsDirectEvent (0, 4));
    EXPECT_FALSE (core.supportsDirectEvent (1, 4));
    EXPECT_FALSE (core.supportsDirectEvent (0, 10)); // MIDI goes through the buffer
    EXPECT_FALSE (core.supportsDirectEvent (0, 5));
}

TEST (VekCore, DecodesClapNoteExpressions)
{
    using Target = VekCore::MpeExpression::Target;
    struct Case
    {
        uint16_t space;
        int32_t id;
        int16_t key;
        double value;
        Target target;
        float expected;
    };
    // Only ids 2, 5 and 6 map to a target, and only for keys 0 to 127. Pitch bend and pressure
    // pass their value through unchanged. Timbre is shifted down by 0.5: 0.5 gives 0 and 1.0 gives
    // 0.5. Every other id, key or space gives Target::none.
    const Case cases[] = {
        { 0, 2, 60, -3.5, Target::notePitchbend, -3.5f },
        { 0, 5, 61, 0.5, Target::timbre, 0.0f },
        { 0, 5, 61, 1.0, Target::timbre, 0.5f },
        { 0, 6, 127, 0.25, Target::pressure, 0.25f },
        { 0, 6, -1, 0.25, Target::none, 0.0f },  // wildcard key
        { 0, 6, 128, 0.25, Target::none, 0.0f },
        { 0, 0, 60, 2.0, Target::none, 0.0f },   // volume
        { 0, 1, 60, 0.5, Target::none, 0.0f },   // pan
        { 0, 3, 60, 0.5, Target::none, 0.0f },   // vibrato
        { 0, 4, 60, 0.5, Target::none, 0.0f },   // expression
        { 1, 6, 60, 0.5, Target::none, 0.0f },   // not the core event space
    };
    for (const auto& c : cases)
    {
        const auto bytes = noteExpression (c.space, 4, c.id, c.key, c.value);
        const auto decoded = VekCore::decodeNoteExpression (reinterpret_cast<const clap_event_header*> (bytes.data()));
        EXPECT_EQ (decoded.target, c.target) << "id " << c.id << " key " << c.key;
        // Key and value are only compared for recognised events; for the others only the target is
        // compared.
        if (c.target != Target::none)
        {
            EXPECT_EQ (decoded.key, c.key);
            EXPECT_FLOAT_EQ (decoded.value, c.expected);
        }
    }
    // A null header decodes to Target::none.
    EXPECT_EQ (VekCore::decodeNoteExpression (nullptr).target, Target::none);
}

TEST (VekCore, UndoAndRedoWithoutHistoryChangeNothing)
{
    VekCore core;
    auto* cutoff = core.getParams().getParameter (vek::paramVcfCutoff);
    ASSERT_NE (cutoff, nullptr);
    const float original = cutoff->getValue();
    core.undo();
    core.redo();
    EXPECT_EQ (cutoff->getValue(), original);
}

TEST (VekCore, EditorOpensAtTheDefaultScale)
{
    VekCore core;
    std::unique_ptr<juce::AudioProcessorEditor> editor (core.createEditor());
    ASSERT_NE (editor, nullptr);
    // The minimum size of 342 x 235 equals a quarter of the 1370 x 940 base, truncated. The fixed
    // aspect ratio keeps the base proportions at every size.
    EXPECT_EQ (editor->getWidth(), 959); // 1370 x 0.7, truncated
    EXPECT_EQ (editor->getHeight(), 658); // 940 x 0.7, truncated
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 342);
    EXPECT_EQ (constrainer->getMinimumHeight(), 235);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2000);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1370.0 / 940.0);
}
