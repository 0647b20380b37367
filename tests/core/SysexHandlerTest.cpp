/*
 * Exercises SysexHandler by feeding it hand-built sysex byte streams and checking the resulting
 * parameter values, program name, catalogue author and saved files. Helpers build the three
 * incoming kinds used here: parameter messages of (index, value) pairs, single tone messages with
 * name codes, and four-tone bulk dumps whose 32-byte records pack fields at bit level as
 * bulkLayout describes and travel as nibble pairs. The fixture wires a real Params to a
 * SavingProcessor that snapshots each save, inside a fresh temporary preset folder. Several tests
 * call receiveSysex from a separate thread and then deliverPendingWork on the test thread, to
 * check what is deferred and in which order. Two tests drive the outgoing queue through
 * sendParameterChange, pushOutgoing and popOutgoing.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/ParamsTestProcessor.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"

namespace
{
using Bytes = std::vector<juce::uint8>;
// Number of tone parameters addressed by sysex index; the SEND check expects 36 pairs, matching
// the 36 entries of the bulk layout.
constexpr int toneCount = SysexHandler::toneParameterCount;

// Records every save with the tone it holds at that moment, and writes a small file so that
// later saves see the name as taken.
struct SavingProcessor final : IVekProcessorInterface
{
    // One captured save: the target file, the program name at save time and every tone value, so a
    // later import cannot change what was recorded.
    struct Saved
    {
        juce::File file;
        juce::String programName;
        std::array<float, toneCount> values; // normalised, by sysex index
    };

    // SetUp assigns this before any import runs, since savePreset and getProgramNameInternal both
    // read through it.
    Params* params = nullptr;
    // Returned as the default preset directory; an empty File here makes the handler skip saving,
    // as the end of the file-name test shows.
    juce::File presetFolder;
    std::vector<Saved> saved;

    juce::Result loadPreset (juce::String) override { return juce::Result::ok(); }
    // Reads values through idBySysexIndex so each entry of Saved::values lines up with the sysex
    // index order the expectations use, and always reports success.
    bool savePreset (juce::String path) override
    {
        Saved s { juce::File (path), params->programName.get(), {} };
        for (int i = 0; i < toneCount; ++i)
            s.values[(size_t) i] = params->getParameter (params->idBySysexIndex[i])->getValue();
        // Because the file exists before the next save is chosen, a second unnamed save moves from
        // Preset 001 on to Preset 002.
        s.file.replaceWithText ("preset");
        saved.push_back (s);
        return true;
    }
    juce::String getProgramFullPath() override { return {}; }
    juce::String getProgramNameInternal() override { return params->programName.get(); }
    void setProgramFullPath (juce::String) override {}
    void setProgramNameInternal (juce::String) override {}
    juce::String getDefaultPresetDirectory() override { return presetFolder.getFullPathName(); }
    void undo() override {}
    void redo() override {}
};

// Counts parameterChanged calls per id, to show a sysex change reaches the tree-state listeners
// and not only the stored value.
struct CountingListener final : juce::AudioProcessorValueTreeState::Listener
{
    std::map<juce::String, int> calls;
    void parameterChanged (const juce::String& id, float) override { ++calls[id]; }
};

// Wraps the bytes, F0 and F7 framing included, as a MidiMessage with timestamp 0.
juce::MidiMessage messageOf (const Bytes& bytes) { return juce::MidiMessage (bytes.data(), (int) bytes.size(), 0.0); }

// Copies the raw bytes back out so outgoing messages can be compared with expected vectors.
Bytes bytesOf (const juce::MidiMessage& m) { return { m.getRawData(), m.getRawData() + m.getRawDataSize() }; }

// Name codes: A-Z 0..25, a-z 26..51, 0-9 52..61, space 62.
juce::uint8 codeOf (char c)
{
    if (c >= 'A' && c <= 'Z') return (juce::uint8) (c - 'A');
    if (c >= 'a' && c <= 'z') return (juce::uint8) (26 + c - 'a');
    if (c >= '0' && c <= '9') return (juce::uint8) (52 + c - '0');
    // Any other character, such as '-', falls back to the space code 62; codes 63 and up are never
    // produced here, so tests write them into messages by hand.
    return 62;
}

// A tone name as its ten characters, padded with spaces.
std::string paddedName (const char* name)
{
    std::string text (name);
    // resize also cuts longer names, so at most toneNameLength characters reach a message; "Brass"
    // becomes "Brass" plus five spaces.
    text.resize ((size_t) SysexHandler::toneNameLength, ' ');
    return text;
}

// A full tone message: seven header bytes with kind byte 0x35, one byte per tone value, the padded
// name as codes, then F7; with 36 values the name starts at byte 43 and the message is 54 bytes
// long.
Bytes toneMessage (const std::array<juce::uint8, toneCount>& values, const char* name)
{
    Bytes m { 0xF0, 0x41, 0x35, 0x00, 0x23, 0x00, 0x00 };
    // Values are copied as they are, so each must stay below 128 to be a valid sysex data byte;
    // toneValues keeps them inside their field widths.
    m.insert (m.end(), values.begin(), values.end());
    const auto padded = paddedName (name);
    for (char c : padded)
        m.push_back (codeOf (c));
    m.push_back (0xF7);
    return m;
}

// Where each value of a bulk tone record lives: (byte, bit) pairs from the value's highest bit down.
using BitPlaces = std::vector<std::pair<int, int>>;
// A seven-bit field in bits 6..0 of one byte; bit 7 of the same byte can belong to another field,
// e.g. byte 5 bit 7 starts DcoEnvMode while bits 6..0 hold index 14.
BitPlaces low7Of (int byte) { return { { byte, 6 }, { byte, 5 }, { byte, 4 }, { byte, 3 }, { byte, 2 }, { byte, 1 }, { byte, 0 } }; }
// Four bits from highBit down in one byte, so nibble (0, 7) and nibble (0, 3) share byte 0 without
// overlapping.
BitPlaces nibble (int byte, int highBit) { return { { byte, highBit }, { byte, highBit - 1 }, { byte, highBit - 2 }, { byte, highBit - 3 } }; }

// Entry i lists the bit places of sysex index i in a 32-byte record, and its length is the field's
// width, so DcoWaveSaw at bit 7 of bytes 14, 15 and 16 is three bits wide. ChorusRate alone mixes
// bits 6 and 7 across bytes 27 to 30, and the low six bits of bytes 21 to 30 are left for the name
// codes. The decode test relies on no two entries sharing a bit.
const std::array<BitPlaces, toneCount>& bulkLayout()
{
    // A function-local static built once and handed out by reference, so the per-index lookups do
    // not rebuild it.
    static const std::array<BitPlaces, toneCount> layout {
        BitPlaces { { 5, 7 }, { 6, 7 } },             // 0 DcoEnvMode
        BitPlaces { { 7, 7 }, { 8, 7 } },             // 1 VcfEnvMode
        BitPlaces { { 9, 7 }, { 10, 7 } },            // 2 VcaEnvMode
        BitPlaces { { 17, 7 }, { 18, 7 } },           // 3 DcoWavePulse
        BitPlaces { { 14, 7 }, { 15, 7 }, { 16, 7 } }, // 4 DcoWaveSaw
        BitPlaces { { 11, 7 }, { 12, 7 }, { 13, 7 } }, // 5 DcoWaveSub
        BitPlaces { { 21, 7 }, { 22, 7 } },           // 6 DcoRange
        BitPlaces { { 23, 7 }, { 24, 7 } },           // 7 DcoSubLevel
        BitPlaces { { 25, 7 }, { 26, 7 } },           // 8 Noise
        BitPlaces { { 19, 7 }, { 20, 7 } },           // 9 HpfCutoff
        BitPlaces { { 4, 7 } },                       // 10 DcoChorusSwitch
        low7Of (3), low7Of (4),                       // 11 DcoLfoMod, 12 DcoEnvMod
        nibble (0, 7),                                // 13 DcoAtMod
        low7Of (5), low7Of (6), low7Of (7), low7Of (8), low7Of (10), low7Of (9), // 14..19
        nibble (0, 3),                                // 20 VcfKeyFollow
        nibble (1, 7),                                // 21 VcfAftertouch
        low7Of (11),                                  // 22 VcaLevel
        nibble (1, 3),                                // 23 VcaAftertouch
        low7Of (12), low7Of (13), low7Of (14), low7Of (15), low7Of (16), low7Of (17), low7Of (18), low7Of (19),
        low7Of (20),                                  // 24..32
        nibble (2, 7),                                // 33 EnvKeyFollow
        BitPlaces { { 30, 6 }, { 29, 7 }, { 29, 6 }, { 28, 7 }, { 28, 6 }, { 27, 7 }, { 27, 6 } }, // 34 ChorusRate
        nibble (2, 3),                                // 35 BenderRange
    };
    return layout;
}

// Place b of a field takes value bit width-1-b, so DcoWaveSaw = 5 (binary 101) sets bit 7 of bytes
// 14 and 16 and leaves byte 15 clear; name codes are then ORed into the low six bits of bytes 21
// to 30.
std::array<juce::uint8, 32> encodeRecord (const std::array<juce::uint8, toneCount>& values, const char* name)
{
    // Zero-initialised because every write below is an OR.
    std::array<juce::uint8, 32> record {};
    for (int index = 0; index < toneCount; ++index)
    {
        const auto& places = bulkLayout()[(size_t) index];
        const int width = (int) places.size();
        for (int b = 0; b < width; ++b)
            if ((values[(size_t) index] >> (width - 1 - b)) & 1)
                record[(size_t) places[(size_t) b].first] |= (juce::uint8) (1 << places[(size_t) b].second);
    }
    const auto padded = paddedName (name);
    for (int i = 0; i < SysexHandler::toneNameLength; ++i)
        record[(size_t) (21 + i)] |= codeOf (padded[(size_t) i]);
    return record;
}

// A bulk dump: nine header bytes with kind byte 0x37 and the first tone number in byte 8, two data
// bytes per record byte, then F7; four records give 9 + 256 + 1 = 266 bytes. With byte 5 at 0x20
// the tests expect an import with saves, with 0x21 only a reset.
Bytes bulkMessage (int firstTone, const std::vector<std::array<juce::uint8, 32>>& records, juce::uint8 byte5 = 0x20)
{
    Bytes m { 0xF0, 0x41, 0x37, 0x00, 0x23, byte5, 0x00, 0x00, (juce::uint8) firstTone };
    // Splitting each byte keeps every data byte below 0x80 even when bit 7 of the record byte is
    // set.
    for (const auto& record : records)
        for (auto data : record)
        {
            m.push_back ((juce::uint8) (data & 0x0F)); // low four bits first
            m.push_back ((juce::uint8) (data >> 4));
        }
    m.push_back (0xF7);
    return m;
}

// A tone whose every value uses the full width of its field, differently per seed.
std::array<juce::uint8, toneCount> toneValues (int seed)
{
    std::array<juce::uint8, toneCount> values {};
    for (int index = 0; index < toneCount; ++index)
    {
        const int width = (int) bulkLayout()[(size_t) index].size();
        // Reduced modulo 2^width, so seed 1 at index 0 (width 2) gives (37 + 0 + 5) % 4 = 2 and
        // every value fits its field.
        values[(size_t) index] = (juce::uint8) ((seed * 37 + index * 11 + 5) % (1 << width));
    }
    return values;
}

// Each test gets a fresh Params over the test processor and a handler wired to it and to
// SavingProcessor; host and params are declared before the members that take their addresses.
struct SysexHandlerTest : ::testing::Test
{
    ParamsTestProcessor host;
    Params params { host };
    SavingProcessor processor;
    SysexHandler handler { &params, nullptr, &processor, nullptr };
    // Supplies only a unique unused path; SetUp makes that path a directory and TearDown removes
    // it with its contents.
    juce::TemporaryFile folderHolder;
    juce::File presetFolder;

    void SetUp() override
    {
        presetFolder = folderHolder.getFile();
        presetFolder.createDirectory();
        // Saves land below this directory, so every test starts with an empty preset folder.
        processor.params = &params;
        processor.presetFolder = presetFolder;
    }
    void TearDown() override { presetFolder.deleteRecursively(); }

    juce::RangedAudioParameter& p (const juce::String& id) { return *params.getParameter (id); }
    // Normalised value of the parameter at a sysex index, in the same order as Saved::values.
    float normalised (int index) { return p (params.idBySysexIndex[index]).getValue(); }

    // Every parameter's normalised value by id, so a test can check that an import changed exactly
    // the ids it lists and nothing else.
    std::map<juce::String, float> snapshot()
    {
        std::map<juce::String, float> values;
        for (auto it = params.parameterMap.begin(); it != params.parameterMap.end(); ++it)
            values[it.getKey()] = it.getValue()->getValue();
        return values;
    }

    // Reference for bulk imports: the same values imported as a tone message with a blank name,
    // without saving, then read back by sysex index. It changes the current parameters and the
    // blank name can rename the program, so callers reset what they rely on afterwards.
    std::array<float, toneCount> importedAsToneMessage (const std::array<juce::uint8, toneCount>& values)
    {
        handler.receiveSysex (messageOf (toneMessage (values, "")), false, {});
        std::array<float, toneCount> result {};
        for (int i = 0; i < toneCount; ++i)
            result[(size_t) i] = normalised (i);
        return result;
    }
};
} // namespace

// Each case compares full snapshots before and after, so ids a case does not list must keep their
// value.
TEST_F (SysexHandlerTest, ParameterMessagesSetValuesWithTheListenersTold)
{
    struct Case
    {
        const char* what;
        Bytes message;
        std::map<juce::String, float> changed; // normalised values
    };
    // Plain 12 is converted to the parameter's normalised scale, since all expectations here are
    // normalised.
    const float benderTwelve = p (vek::paramBenderRange).convertTo0to1 (12.0f);
    // Index 0x10 is 16, VcfCutoff, and 0x40 gives 64/127. Indices 48 and 64 lie past the tone
    // parameters and change nothing. Four-bit fields are widened: value 3 at index 20 lands on
    // 31/127. In the two-pair case 0x11 (17) sets resonance to 1, 0x40 (64) is skipped and 0x19
    // (25) zeroes LfoDelay. The last four cases alter byte 1, byte 4, the length or byte 2 and are
    // ignored.
    const Case cases[] = {
        { "VcfCutoff 64", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 }, { { vek::paramVcfCutoff, 64.0f / 127.0f } } },
        { "index 48", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x30, 0x40, 0xF7 }, {} },
        { "VcfKeyFollow widened", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x14, 0x03, 0xF7 }, { { vek::paramVcfKeyFollow, 31.0f / 127.0f } } },
        { "BenderRange widened and clamped", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x23, 0x01, 0xF7 }, { { vek::paramBenderRange, benderTwelve } } },
        { "DcoEnvMode plain", { 0xF0, 0x41, 0x36, 0x7F, 0x23, 0x00, 0x00, 0x00, 0x02, 0xF7 }, { { vek::paramDcoEnvMode, p (vek::paramDcoEnvMode).convertTo0to1 (2.0f) } } },
        { "two pairs, one skipped", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x11, 0x7F, 0x40, 0x10, 0x19, 0x00, 0xF7 },
          { { vek::paramVcfResonance, 1.0f }, { vek::paramLfoDelay, 0.0f } } },
        { "other manufacturer", { 0xF0, 0x42, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 }, {} },
        { "other format", { 0xF0, 0x41, 0x36, 0x00, 0x24, 0x20, 0x01, 0x10, 0x40, 0xF7 }, {} },
        { "too short", { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0xF7 }, {} },
        { "other kind", { 0xF0, 0x41, 0x38, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 }, {} },
    };

    // Registered only on VcfCutoff, the id the first case changes.
    CountingListener listener;
    params.addListener (vek::paramVcfCutoff, &listener);
    // Moved off its value so the two-pair case's write of 0 to LfoDelay shows up as a change.
    p (vek::paramLfoDelay).setValueNotifyingHost (0.5f);

    for (const auto& c : cases)
    {
        const auto before = snapshot();
        handler.receiveSysex (messageOf (c.message), false, {});
        const auto after = snapshot();
        for (const auto& [id, value] : after)
        {
            // Unlisted ids must keep their previous value, which also covers every case expected
            // to be ignored.
            const auto expected = c.changed.count (id) != 0 ? c.changed.at (id) : before.at (id);
            EXPECT_NEAR (value, expected, 1e-6f) << c.what << ": " << id;
        }
    }
    // The change reached the tree-state listeners (the engine among them), not only the value.
    EXPECT_EQ (listener.calls[vek::paramVcfCutoff], 1);
    // Detaches the listener from every id before the local object goes out of scope.
    params.removeListeners (&listener);
}

TEST_F (SysexHandlerTest, ToneMessageResetsThenSetsValuesAndName)
{
    // Filled beforehand so the check below can show that a tone import empties the catalogue
    // author.
    params.presetData.update ([] (PresetData& d) { d.author = "Someone"; });
    p (vek::paramLfoDelay).setValueNotifyingHost (0.9f);   // index 25
    p (vek::paramReverbSize).setValueNotifyingHost (0.9f); // not a tone parameter
    // Turned on so the test can show that the reset spares sysex reception.
    p (vek::paramSysexEnabled).setValueNotifyingHost (1.0f);

    // 28 bytes: indices 0..19 only.
    Bytes shortTone { 0xF0, 0x41, 0x35, 0x00, 0x23, 0x00, 0x00 };
    // Only 20 values follow the header, so indices 20 and up are absent; index 16 (VcfCutoff) gets
    // 0x7F and the rest 0x01.
    for (int k = 0; k < 20; ++k)
        shortTone.push_back (k == 16 ? 0x7F : 0x01);
    shortTone.push_back (0xF7);
    ASSERT_EQ (shortTone.size(), 28u);
    handler.receiveSysex (messageOf (shortTone), false, {});

    EXPECT_FLOAT_EQ (p (vek::paramVcfCutoff).getValue(), 1.0f);
    // The reset reaches LfoDelay at index 25, which the short message never addresses, and
    // ReverbSize, which no tone message addresses.
    EXPECT_FLOAT_EQ (p (vek::paramLfoDelay).getValue(), p (vek::paramLfoDelay).getDefaultValue());
    EXPECT_FLOAT_EQ (p (vek::paramReverbSize).getValue(), p (vek::paramReverbSize).getDefaultValue());
    EXPECT_FLOAT_EQ (p (vek::paramSysexEnabled).getValue(), 1.0f); // reception stays on
    EXPECT_TRUE (params.presetData.get().author.isEmpty());
    // Startup is the fixture's initial program name, untouched because the short message has no
    // name bytes.
    EXPECT_EQ (params.programName.get(), "Startup"); // no name bytes

    // Full tone with a name; codes 63 and 64 add nothing, codes above 64 are skipped.
    auto message = toneMessage (toneValues (1), "Brass");
    // Name bytes start at 43 (7 + 36); offsets 1 to 3 replace 'r', 'a' and the first 's' of "Brass
    // ", leaving B, the second s and spaces, and the shown name is "Bs" with the padding trimmed.
    message[43 + 1] = 63;
    message[43 + 2] = 64;
    message[43 + 3] = 65;
    handler.receiveSysex (messageOf (message), false, {});
    EXPECT_EQ (params.programName.get(), "Bs");
}

// The record is built with the test's own layout and read by decodeBulkTone, so both must agree
// bit for bit.
TEST (SysexHandler, BulkRecordDecodedBitByBit)
{
    // Each field alone, at its full width and at an alternating pattern: exactly that value
    // comes back and every other field stays 0.
    for (int index = 0; index < toneCount; ++index)
    {
        const int width = (int) bulkLayout()[(size_t) index].size();
        // For a two-bit field the three values are 3, 1 and 1; for a seven-bit field 127, 85 and
        // 1.
        for (int value : { (1 << width) - 1, 0x55 & ((1 << width) - 1), 1 })
        {
            std::array<juce::uint8, toneCount> values {};
            values[(size_t) index] = (juce::uint8) value;
            auto record = encodeRecord (values, "");
            for (int k = 21; k <= 30; ++k)
                record[(size_t) k] &= 0xC0; // no name characters: code 0 would be "A"
            // Code 63 in all ten name bytes yields an empty name, so only the fields are compared.
            for (int k = 21; k <= 30; ++k)
                record[(size_t) k] |= 63;

            std::array<juce::uint8, toneCount> decoded {};
            juce::String name;
            // A static call, so this test needs no fixture.
            SysexHandler::decodeBulkTone (record.data(), decoded, name);
            EXPECT_EQ (decoded, values) << "index " << index << " value " << value;
            EXPECT_TRUE (name.isEmpty());
        }
    }

    std::array<juce::uint8, toneCount> decoded {};
    juce::String name;
    const auto record = encodeRecord (toneValues (3), "Strings 9");
    SysexHandler::decodeBulkTone (record.data(), decoded, name);
    EXPECT_EQ (decoded, toneValues (3));
    // The decoded name keeps its space padding: "Strings 9" comes back ten characters long with
    // one trailing space.
    EXPECT_EQ (name, "Strings 9 ");
}

// Four records from seeds 10 to 13, each paired with the values a tone-message import gives, so
// bulk and single-tone imports must agree.
TEST_F (SysexHandlerTest, BulkDumpImportsAndSavesAllFourTones)
{
    const char* names[] = { "Alpha", "", "Gamma 3", "Delta" };
    std::vector<std::array<juce::uint8, 32>> records;
    std::vector<std::array<float, toneCount>> expected;
    for (int i = 0; i < 4; ++i)
    {
        records.push_back (encodeRecord (toneValues (i + 10), names[i]));
        expected.push_back (importedAsToneMessage (toneValues (i + 10)));
    }

    processor.saved.clear();
    // With saving on and the first tone at 5, the records are tones 5 to 8, saved into a subfolder
    // named after the bank name.
    handler.receiveSysex (messageOf (bulkMessage (5, records)), true, "My Bank");

    const auto folder = presetFolder.getChildFile ("My Bank");
    ASSERT_EQ (processor.saved.size(), 4u);
    // Named tones are saved as the three-digit tone number plus name; the unnamed second tone
    // (number 6) gets the first free unnamed file name instead.
    const char* files[] = { "005 Alpha.vekvornex", "Preset 000.vekvornex", "007 Gamma 3.vekvornex", "008 Delta.vekvornex" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (processor.saved[i].file, folder.getChildFile (files[i])) << i;
        for (int index = 0; index < toneCount; ++index)
            EXPECT_FLOAT_EQ (processor.saved[i].values[(size_t) index], expected[i][(size_t) index]) << "tone " << i << " index " << index;
    }
    // Absolute values of the last tone, now the current sound.
    EXPECT_EQ (params.programName.get(), "008 Delta");
    for (int index = 0; index < toneCount; ++index)
        EXPECT_FLOAT_EQ (normalised (index), expected[3][(size_t) index]) << index;

    // A dump with another byte 5 only resets.
    p (vek::paramVcfCutoff).setValueNotifyingHost (0.3f);
    processor.saved.clear();
    // Same records with byte 5 at 0x21: nothing is saved and parameters return to their defaults.
    handler.receiveSysex (messageOf (bulkMessage (5, records, 0x21)), true, "My Bank");
    EXPECT_TRUE (processor.saved.empty());
    EXPECT_FLOAT_EQ (p (vek::paramVcfCutoff).getValue(), p (vek::paramVcfCutoff).getDefaultValue());
}

// The four-bit amounts fit value * 8 + 7 (15 to 127, 0 to 7, 3 to 31), BenderRange 1 ends at plain
// 12, and the seven-bit ChorusRate scattered over bytes 27 to 30 arrives unchanged as 85/127.
TEST_F (SysexHandlerTest, WidenedBulkAmounts)
{
    std::array<juce::uint8, toneCount> values {};
    values[13] = 15; // DcoAtMod
    values[21] = 0;  // VcfAftertouch
    values[23] = 3;  // VcaAftertouch
    values[35] = 1;  // BenderRange
    values[34] = 0x55; // ChorusRate
    // Imported straight from the record bytes rather than through a dump message.
    handler.singleBulkPresetImport (encodeRecord (values, "").data(), 0, true);
    EXPECT_FLOAT_EQ (p (vek::paramDcoAtMod).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (p (vek::paramVcfAt).getValue(), 7.0f / 127.0f);
    EXPECT_FLOAT_EQ (p (vek::paramVcaAt).getValue(), 31.0f / 127.0f);
    EXPECT_FLOAT_EQ (params.getValue (vek::paramBenderRange), 12.0f);
    EXPECT_FLOAT_EQ (p (vek::paramChorusRate).getValue(), 85.0f / 127.0f);
}

TEST_F (SysexHandlerTest, SavedFileNamesStayInTheFolderAndNeverReplaceAFile)
{
    // Imports given no folder name go to a subfolder named by today's date plus " sysex import",
    // so the test builds that name.
    const auto dated = juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + " sysex import";
    const auto tone = [] (const char* name) { return messageOf (toneMessage (toneValues (2), name)); };

    // Unnamed tones are numbered past files that already exist.
    presetFolder.getChildFile (dated).createDirectory();
    // A file already present; the unnamed saves must skip to 001 and 002 and leave it untouched.
    presetFolder.getChildFile (dated).getChildFile ("Preset 000.vekvornex").replaceWithText ("mine");
    handler.receiveSysex (messageOf (toneMessage (toneValues (2), "")), true, {});
    handler.receiveSysex (messageOf (toneMessage (toneValues (2), "")), true, {});
    ASSERT_EQ (processor.saved.size(), 2u);
    EXPECT_EQ (processor.saved[0].file.getFileName(), "Preset 001.vekvornex");
    EXPECT_EQ (processor.saved[1].file.getFileName(), "Preset 002.vekvornex");
    EXPECT_EQ (presetFolder.getChildFile (dated).getChildFile ("Preset 000.vekvornex").loadFileAsString(), "mine");

    // A named tone whose file exists gets the next free name.
    handler.receiveSysex (tone ("Brass"), true, {});
    handler.receiveSysex (tone ("Brass"), true, {});
    ASSERT_EQ (processor.saved.size(), 4u);
    EXPECT_EQ (processor.saved[2].file.getFileName(), "Brass.vekvornex");
    EXPECT_EQ (processor.saved[3].file.getFileName(), "Brass_000.vekvornex");

    // Folder names from .syx files are made safe and stay below the preset folder.
    std::array<juce::uint8, 32> record = encodeRecord (toneValues (1), "");
    // Four unnamed records per dump, so each path-like folder name is checked on four saves, each
    // of which must sit exactly one folder below the preset folder.
    for (const char* folderName : { "../../escape", ".", "..", "a/b" })
    {
        processor.saved.clear();
        handler.receiveSysex (messageOf (bulkMessage (0, { record, record, record, record })), true, folderName);
        ASSERT_EQ (processor.saved.size(), 4u) << folderName;
        for (const auto& s : processor.saved)
        {
            EXPECT_TRUE (s.file.isAChildOf (presetFolder)) << folderName << " -> " << s.file.getFullPathName();
            EXPECT_EQ (s.file.getParentDirectory().getParentDirectory(), presetFolder) << folderName;
        }
    }

    // No preset folder: nothing is saved, the tone is still imported.
    processor.presetFolder = juce::File();
    processor.saved.clear();
    handler.receiveSysex (tone ("Organ"), true, {});
    EXPECT_TRUE (processor.saved.empty());
    EXPECT_EQ (params.programName.get(), "Organ");
}

TEST_F (SysexHandlerTest, ImportsFromTheAudioThreadLeaveFileWorkToTheMessageThread)
{
    // Kept so the cutoff can be put back after the reference import, making at least that value
    // visibly change when the threaded import runs.
    const auto cutoffBefore = p (vek::paramVcfCutoff).getValue();
    const auto expected = importedAsToneMessage (toneValues (4));
    p (vek::paramVcfCutoff).setValueNotifyingHost (cutoffBefore);
    // The reference import can rename the program and empties the author, so both are set back
    // first.
    params.programName.set ("Startup");
    params.presetData.update ([] (PresetData& d) { d.author = "Someone"; });

    // Without saving: the values change at once; the name and the emptied catalogue entry
    // follow on the message thread.
    std::thread ([this] { handler.receiveSysex (messageOf (toneMessage (toneValues (4), "Lead")), false, {}); }).join();
    // The import ran on a separate thread and join waited for it, so these values are what that
    // thread set directly.
    for (int index = 0; index < toneCount; ++index)
        EXPECT_FLOAT_EQ (normalised (index), expected[(size_t) index]) << index;
    EXPECT_EQ (params.programName.get(), "Startup");
    EXPECT_EQ (params.presetData.get().author, "Someone");
    // Runs on the test thread and applies the deferred name and author change.
    handler.deliverPendingWork();
    EXPECT_EQ (params.programName.get(), "Lead");
    EXPECT_TRUE (params.presetData.get().author.isEmpty());

    // With saving: the whole import waits for the message thread, which applies and saves it.
    p (vek::paramVcfCutoff).setValueNotifyingHost (cutoffBefore);
    // With saving requested the whole import is deferred: neither a file nor the name appears
    // until deliverPendingWork.
    std::thread ([this] { handler.receiveSysex (messageOf (toneMessage (toneValues (5), "Pad")), true, {}); }).join();
    EXPECT_TRUE (processor.saved.empty());
    EXPECT_EQ (params.programName.get(), "Lead");
    handler.deliverPendingWork();
    ASSERT_EQ (processor.saved.size(), 1u);
    // Given no folder name, the file goes to the dated folder; only its file name is checked.
    EXPECT_EQ (processor.saved[0].file.getFileName(), "Pad.vekvornex");
    EXPECT_EQ (params.programName.get(), "Pad");
}

TEST_F (SysexHandlerTest, NamesFromTheAudioThreadArriveInOrder)
{
    // Sends the messages in order from one separate thread and waits for it, leaving any name
    // hand-over pending.
    const auto fromAudioThread = [this] (const std::vector<Bytes>& messages) {
        std::thread ([this, &messages] {
            for (const auto& m : messages)
                handler.receiveSysex (messageOf (m), false, {});
        }).join();
    };
    // Code 63 gives no character: a name of spaces is still a name (it renames the program),
    // one of code 63 none.
    const auto record = [] (int seed, const char* name) {
        // Empty names get code 63 in all ten name bytes, since the spaces encodeRecord writes for
        // "" would count as a name.
        auto r = encodeRecord (toneValues (seed), name);
        if (name[0] == 0)
            for (int k = 21; k <= 30; ++k)
                r[(size_t) k] |= 63;
        return r;
    };
    // The same for a tone message: every byte from 43 up to the F7 becomes code 63.
    const auto unnamedTone = [] (int seed) {
        auto m = toneMessage (toneValues (seed), "");
        std::fill (m.begin() + 7 + toneCount, m.end() - 1, (juce::uint8) 63);
        return m;
    };

    struct Case
    {
        const char* what;
        std::vector<Bytes> messages;
        const char* name; // after the message thread's turn
    };
    // A bank's tone number is first tone plus position, so the second record of a dump at 120 is
    // "121"; unnamed tones never supply the name, and a reset between tones leaves the later
    // tone's name.
    const Case cases[] = {
        { "a bulk dump leaves its last tone's name",
          { bulkMessage (5, { record (1, "Alpha"), record (2, ""), record (3, "Gamma 3"), record (4, "Delta") }) },
          "008 Delta" },
        { "or its last named tone's",
          { bulkMessage (120, { record (1, "Alpha"), record (2, "Beta"), record (3, ""), record (4, "") }) },
          "121 Beta" },
        { "the newest of several names", { toneMessage (toneValues (1), "First"), toneMessage (toneValues (2), "Second") },
          "Second" },
        { "a tone after a reset keeps its own name",
          { toneMessage (toneValues (1), "Lead"), bulkMessage (5, { record (1, "X"), record (1, "X"), record (1, "X"), record (1, "X") }, 0x21),
            toneMessage (toneValues (2), "Pad") },
          "Pad" },
        { "an unnamed tone keeps the name before it", { toneMessage (toneValues (1), "Keep"), unnamedTone (2) },
          "Keep" },
        { "a bank then a tone", { bulkMessage (0, { record (1, "Alpha"), record (2, "B"), record (3, "C"), record (4, "D") }),
                                  toneMessage (toneValues (2), "Solo") },
          "Solo" },
    };
    for (const auto& c : cases)
    {
        params.programName.set ("Before");
        fromAudioThread (c.messages);
        // Until the test thread delivers, the name set here must survive all the threaded imports.
        EXPECT_EQ (params.programName.get(), "Before") << c.what;
        handler.deliverPendingWork();
        EXPECT_EQ (params.programName.get(), c.name) << c.what;
    }

    // More names than the hand-over holds: the newest still wins.
    std::vector<Bytes> many;
    // Names Tone 0 to Tone 99; after one delivery only the last sent must show.
    for (int i = 0; i < 100; ++i)
        many.push_back (toneMessage (toneValues (i), ("Tone " + std::to_string (i)).c_str()));
    fromAudioThread (many);
    handler.deliverPendingWork();
    EXPECT_EQ (params.programName.get(), "Tone 99");

    // An import on the message thread comes after what the audio thread left: an older name
    // waiting there never replaces it.
    fromAudioThread ({ toneMessage (toneValues (1), "Older") });
    // On the test thread the import applies its name at once; the delivery after it must not bring
    // back the pending older name.
    handler.receiveSysex (messageOf (toneMessage (toneValues (2), "Newer")), false, {});
    EXPECT_EQ (params.programName.get(), "Newer");
    handler.deliverPendingWork();
    EXPECT_EQ (params.programName.get(), "Newer");
}

TEST_F (SysexHandlerTest, MalformedMessagesFromTheAudioThreadDoNothing)
{
    params.presetData.update ([] (PresetData& d) { d.author = "Someone"; });
    params.programName.set ("Before");
    p (vek::paramVcfCutoff).setValueNotifyingHost (0.3f);
    const auto named = toneMessage (toneValues (1), "Lead");
    // Keeps only the first size bytes, so cuts at 1, 5 or 7 leave at most the header and no F7.
    const auto cut = [] (const Bytes& m, size_t size) { return Bytes (m.begin(), m.begin() + (std::ptrdiff_t) size); };
    auto otherMaker = named;
    otherMaker[1] = 0x42;
    auto otherFormat = named;
    otherFormat[4] = 0x24;
    auto otherKind = named;
    otherKind[2] = 0x38;
    // Each copy of a valid named tone breaks one thing: length, byte 1, byte 4 or byte 2; F0 F7
    // alone carries nothing.
    const std::vector<Bytes> messages { cut (named, 1), cut (named, 5), cut (named, 7), otherMaker, otherFormat, otherKind,
                                        Bytes { 0xF0, 0xF7 } };

    const auto before = snapshot();
    // Uses the pointer-and-length overload, so cut messages reach the handler exactly as built.
    std::thread ([this, &messages] {
        for (const auto& m : messages)
            handler.receiveSysex (m.data(), (int) m.size(), false, {});
    }).join();
    handler.deliverPendingWork();
    // Full equality: no parameter moved, the name stayed and the author was not emptied, even
    // after pending work is delivered.
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (params.programName.get(), "Before");
    EXPECT_EQ (params.presetData.get().author, "Someone");
}

TEST_F (SysexHandlerTest, NamesHandedOverWhileTheMessageThreadTakesThem)
{
    // The audio thread imports named tones while the message thread takes the names over; at
    // the end the newest is shown.
    std::atomic<bool> done { false };
    // Two hundred named tones N0 to N199 are built first, then imported back to back while the
    // test thread keeps delivering.
    std::thread audio ([this, &done] {
        std::vector<Bytes> tones;
        for (int i = 0; i < 200; ++i)
            tones.push_back (toneMessage (toneValues (i), ("N" + std::to_string (i)).c_str()));
        for (const auto& tone : tones)
            handler.receiveSysex (tone.data(), (int) tone.size(), false, {});
        done = true;
    });
    // A delivery may land between any two imports; the name seen must be the initial Startup or
    // one starting with N.
    while (! done.load())
    {
        handler.deliverPendingWork();
        const auto name = params.programName.get();
        EXPECT_TRUE (name == "Startup" || name.startsWith ("N")) << name;
    }
    audio.join();
    // A final delivery after join takes what was left, and the last name sent must win.
    handler.deliverPendingWork();
    EXPECT_EQ (params.programName.get(), "N199");
}

TEST_F (SysexHandlerTest, OutgoingEncodings)
{
    struct Case
    {
        const char* id;
        float plain;
        Bytes expected; // empty: nothing is sent
    };
    // Each outgoing message holds one pair: DcoEnvMode plain 2 sends 0x02, DcoSubLevel at 2.7 goes
    // out as 2, VcfCutoff at 0.5 sends 64, BenderRange 12 sends 12. Volume has sysex index -1 and
    // ReverbSize lies past the tone parameters, so both send nothing.
    const Case cases[] = {
        { vek::paramDcoEnvMode, 2.0f, { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x00, 0x02, 0xF7 } },
        { vek::paramDcoSubLevel, 2.7f, { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x07, 0x02, 0xF7 } },
        { vek::paramVcfCutoff, 0.5f, { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 } },
        { vek::paramBenderRange, 12.0f, { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x23, 0x0C, 0xF7 } },
        { vek::paramVolume, 0.5f, {} },      // index -1
        { vek::paramReverbSize, 0.5f, {} },  // beyond the tone parameters
    };
    for (const auto& c : cases)
    {
        auto& parameter = p (c.id);
        // Set on the normalised scale, as a host would, before asking the handler to send.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.plain));
        handler.sendParameterChange (c.id);
        juce::MidiMessage out;
        if (c.expected.empty())
        {
            // Nothing may be queued, so a message left over from an earlier case would also fail
            // here.
            EXPECT_FALSE (handler.popOutgoing (out)) << c.id;
            continue;
        }
        ASSERT_TRUE (handler.popOutgoing (out)) << c.id;
        EXPECT_EQ (bytesOf (out), c.expected) << c.id;
        EXPECT_EQ (out.getTimeStamp(), 0.0);
    }

    // Of these four only VcfCutoff is reported as a float value.
    EXPECT_TRUE (SysexHandler::getIsFloatValue (&p (vek::paramVcfCutoff)));
    EXPECT_FALSE (SysexHandler::getIsFloatValue (&p (vek::paramDcoSubLevel)));
    EXPECT_FALSE (SysexHandler::getIsFloatValue (&p (vek::paramNoise)));
    EXPECT_FALSE (SysexHandler::getIsFloatValue (&p (vek::paramDcoWaveSaw)));

    // SEND: the whole tone in one message of 36 pairs, read back as the same tone.
    const auto send = SysexHandler::makeToneParameterMessage (params);
    ASSERT_EQ (send.getRawDataSize(), 80);
    const auto before = snapshot();
    // Read back without saving over the unchanged parameters; each value must land within half a
    // step of 127 of where it was.
    handler.receiveSysex (send, false, {});
    for (int index = 0; index < toneCount; ++index)
    {
        const auto id = params.idBySysexIndex[index];
        // The widened four-bit amounts cannot round-trip; the others do.
        if (id == vek::paramDcoAtMod || id == vek::paramVcfKeyFollow || id == vek::paramVcfAt || id == vek::paramVcaAt
            || id == vek::paramEnvKeyFollow || id == vek::paramBenderRange || id == vek::paramDcoSubLevel
            || id == vek::paramNoise)
            continue;
        EXPECT_NEAR (normalised (index), before.at (id), 0.5f / 127.0f) << id;
    }
}

TEST_F (SysexHandlerTest, OutgoingQueueTakesSeveralProducers)
{
    // Engine listener and editor push from different threads while block processing drains.
    // The queue has a fixed size: a producer that finds it full is refused (here it retries).
    constexpr int producers = 4;
    constexpr int perProducer = 500;
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < producers; ++t)
        threads.emplace_back ([this, t, &finished] {
            // makeParameterMessage (t, value) puts the producer number in byte 7 and the value in
            // byte 8, which is how the consumer below tells producers apart.
            for (int i = 0; i < perProducer; ++i)
                while (! handler.pushOutgoing (SysexHandler::makeParameterMessage (t, i & 0x7F)))
                    std::this_thread::yield();
            ++finished;
        });

    // Starts at -1 so each producer's first value must be 0; values count modulo 128, so 127 is
    // followed by 0 at message 128.
    std::array<int, producers> lastValue { -1, -1, -1, -1 };
    std::array<int, producers> received {};
    // A single consumer on the test thread, popping until the queue is empty.
    auto drain = [&] {
        juce::MidiMessage m;
        while (handler.popOutgoing (m))
        {
            ASSERT_EQ (m.getRawDataSize(), 10);
            const int producer = m.getRawData()[7];
            const int value = m.getRawData()[8];
            // Each producer's messages arrive complete and in order.
            EXPECT_EQ (value, (lastValue[(size_t) producer] + 1) & 0x7F);
            lastValue[(size_t) producer] = value;
            ++received[(size_t) producer];
        }
    };
    // Draining while producers run gives room back to those that found the queue full.
    while (finished.load() < producers)
        drain();
    for (auto& thread : threads)
        thread.join();
    // One last drain after every push finished; each producer must then have delivered all 500.
    drain();
    for (int count : received)
        EXPECT_EQ (count, perProducer);
}
