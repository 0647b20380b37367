// The preset document: exact round trips, the seven locks, old versions, hostile documents,
// and preset files on disk.
#include <gtest/gtest.h>

#include "core/PresetDocument.h"
#include "support/PresetTestState.h"
#include "support/TempHome.h"

#include <cmath>
#include <cstring>
#include <functional>

using vektest::PresetTestState;

namespace
{
// Keeps only the processor's parameters that are RangedAudioParameter, since the tests need their
// plain ranges; any other parameter is skipped.
juce::Array<juce::RangedAudioParameter*> hostParameters (PresetTestState& state)
{
    juce::Array<juce::RangedAudioParameter*> list;
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            list.add (ranged);
    return list;
}

// Moves every part of the state away from its defaults, differently for each seed.
void scramble (PresetTestState& state, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : hostParameters (state))
        parameter->setValueNotifyingHost (random.nextFloat());
    // Entry i gets i plus a random part below one, so the table almost never matches the
    // equal-tempered default.
    for (int i = 0; i < 128; ++i)
        state.tuning[(size_t) i] = (float) i + random.nextFloat() * 0.987654f;
    state.tuningName = "Scale " + juce::String (seed);
    for (int s = 0; s < 6; ++s)
        state.chord[(size_t) s] = s < 4 ? random.nextInt (128) : -1;
    for (auto& voice : state.voices)
        voice = { random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat(), 0.3f };
    state.mpe = { random.nextFloat(), random.nextFloat(), 0.3f, 0.7f, (seed & 1) != 0, random.nextFloat() };
    state.params.midiMap.clearSlots();
    // One slot is drawn from 0 to 63 and the other from 64 to 127, so the two mappings never share
    // a controller and the map always holds exactly two.
    state.params.midiMap.setSlot (random.nextInt (64), vek::paramVcfCutoff);
    state.params.midiMap.setSlot (64 + random.nextInt (64), vek::paramVolume);
    // The channel is always between 1 and 16.
    state.sysexMidiChannel = 1 + random.nextInt (16);
}

// Writes the state and returns only the program element as single-line text with no header, so two
// states compare by all parameter attributes and child parts at once. Writing also stores cleaned
// tags back into the state.
juce::String parameterText (PresetTestState& state)
{
    auto document = PresetDocument::write (state, {});
    return document.getChildByName ("programs")->getChildByName ("program")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // Returns null when the text does not parse; the read tests rely on read accepting that null.
    return juce::XmlDocument::parse (text);
}

class PresetDocumentTest : public ::testing::Test
{
protected:
    // A fresh state for each test.
    PresetTestState state;
};
} // namespace

TEST_F (PresetDocumentTest, RoundTripRestoresEveryPartExactly)
{
    scramble (state, 1);
    state.params.presetData.update ([] (PresetData& d) { d.author = "Me"; });
    state.params.presetData.update ([] (PresetData& d) { d.description = "Warm & \"wide\""; });
    state.params.presetData.update ([] (PresetData& d) { d.soundbank = "Vorn Classics"; });
    state.params.presetData.update ([] (PresetData& d) { d.tags = juce::StringArray ("Pad", "Warm"); });
    state.params.programName = "Original";
    // The document is written before the second scramble and later parsed back from its text, so
    // the restore goes through serialisation and not through the in-memory element.
    const auto written = PresetDocument::write (state, {});
    const auto before = parameterText (state);
    const auto tuningBefore = state.tuning;
    const auto chordBefore = state.chord;
    const auto voicesBefore = state.voices;
    const auto mpeBefore = state.mpe;
    const auto channelBefore = state.sysexMidiChannel;

    scramble (state, 2);
    // The reader adds to the map, so clearing here means the count at the end shows only what the
    // document holds.
    state.params.midiMap.clearSlots();
    state.params.programPath = "";
    state.params.presetData.reset();
    auto reparsed = parse (written.toString());
    // An empty name is passed, so the program name must come from the document.
    PresetDocument::read (state, reparsed.get(), {});

    EXPECT_EQ (parameterText (state), before);
    EXPECT_EQ (state.tuning, tuningBefore);
    EXPECT_EQ (state.tuningName, "Scale 1");
    EXPECT_EQ (state.chord, chordBefore);
    for (size_t i = 0; i < state.voices.size(); ++i)
    {
        EXPECT_EQ (state.voices[i].cutoff, voicesBefore[i].cutoff);
        EXPECT_EQ (state.voices[i].release, voicesBefore[i].release);
        // Pan, rise and fall hold the same values after both scrambles, so these checks only show
        // they were not disturbed.
        EXPECT_EQ (state.voices[i].pan, 0.3f);
    }
    EXPECT_EQ (state.mpe.crossfade1, mpeBefore.crossfade1);
    EXPECT_EQ (state.mpe.pressureScale, mpeBefore.pressureScale);
    EXPECT_EQ (state.mpe.rise, 0.3f);
    EXPECT_EQ (state.mpe.fall, 0.7f);
    EXPECT_EQ (state.mpe.bipolarTimbre, mpeBefore.bipolarTimbre);
    EXPECT_EQ (state.sysexMidiChannel, channelBefore);
    EXPECT_EQ (state.params.programName.get(), "Original");
    EXPECT_EQ (state.params.presetData.get().description, "Warm & \"wide\"");
    EXPECT_EQ (state.params.presetData.get().tags, juce::StringArray ("Pad", "Warm"));
    int mapped = 0;
    for (int c = 0; c < 128; ++c)
        mapped += state.params.midiMap.getSlot (c).isNotEmpty() ? 1 : 0;
    // Exactly the two slots from seed 1; those from seed 2 were cleared before the read.
    EXPECT_EQ (mapped, 2);
}

TEST_F (PresetDocumentTest, WriterLayoutNamesAndTags)
{
    state.setValue (vek::paramDcoRange, 3.0f);
    // Writing drops the empty and blank tags and any later duplicate that differs only in case,
    // keeping the first spelling. It also stores the cleaned list back into the preset data.
    state.params.presetData.update ([] (PresetData& d) { d.tags = juce::StringArray ("Pad", "pad", "", "  ", "Warm"); });
    auto document = PresetDocument::write (state, "Pad");
    EXPECT_EQ (document.getTagName(), "vek");
    EXPECT_EQ (document.getStringAttribute ("curprogram"), "0");
    // The version written here is the one the resonance boost test treats as current.
    EXPECT_EQ (document.getStringAttribute ("version"), "9");
    EXPECT_EQ (document.getStringAttribute ("tags"), "Pad Warm");
    EXPECT_EQ (state.params.presetData.get().tags, juce::StringArray ("Pad", "Warm"));
    // An empty author is left out rather than written as an empty attribute.
    EXPECT_FALSE (document.hasAttribute ("author"));
    // A name passed to write becomes the program name.
    EXPECT_EQ (state.params.programName.get(), "Pad");

    auto* program = document.getChildByName ("programs")->getChildByName ("program");
    EXPECT_EQ (program->getStringAttribute ("programname"), "Pad");
    EXPECT_EQ (program->getStringAttribute ("DcoRange"), "3.0");
    EXPECT_EQ (program->getStringAttribute ("Volume"), "0.5");
    EXPECT_EQ (program->getNumAttributes(), 3 + 85);
    EXPECT_EQ (program->getChildByName ("tuningtable")->getNumChildElements(), 128);
    // An empty chord slot is written as -1.
    EXPECT_EQ (program->getChildByName ("Chord")->getStringAttribute ("midiNote0"), "-1");
    EXPECT_EQ (program->getChildByName ("voicetunings")->getNumChildElements(), 6);
    EXPECT_NE (program->getChildByName ("MpeSettings"), nullptr);

    // Writing with an empty name leaves the program name as it was.
    PresetDocument::write (state, {});
    EXPECT_EQ (state.params.programName.get(), "Pad");

    state.params.presetData.update ([] (PresetData& d) { d.tags = juce::StringArray (juce::String()); });
    // A list holding only an empty tag still writes an empty tags attribute, then cleans the list
    // to nothing. The next write, which starts from that empty list, writes no tags attribute at
    // all.
    auto onlyEmpty = PresetDocument::write (state, {});
    EXPECT_TRUE (onlyEmpty.hasAttribute ("tags"));
    EXPECT_EQ (onlyEmpty.getStringAttribute ("tags"), "");
    EXPECT_TRUE (state.params.presetData.get().tags.isEmpty());
    EXPECT_FALSE (PresetDocument::write (state, {}).hasAttribute ("tags"));
}

namespace
{
// One entry per lock: how to engage it on a state, and the part of the state it guards.
struct Lock
{
    // Used only in failure messages.
    const char* name;
    // The chord entry also sets a record count and the recording flag, so the chord lock is shown
    // to keep those too.
    std::function<void (PresetTestState&)> engage;
    // Renders the guarded part as text, so before and after can be compared as strings.
    std::function<juce::String (PresetTestState&)> part;
};

// Built once and kept static. The order matters: the test reads index 2 as the tuning lock and
// index 6 as the MPE lock.
const std::vector<Lock>& sevenLocks()
{
    static const std::vector<Lock> locks {
        { "fx", [] (auto& s) { s.fxLock = true; },
          [] (auto& s) { return juce::String (s.value (vek::paramReverbSize)) + juce::String (s.value (vek::paramDelayFeedback)); } },
        { "sysex", [] (auto& s) { s.sysexLock = true; }, [] (auto& s) { return juce::String (s.value (vek::paramSysexEnabled)); } },
        { "tuning", [] (auto& s) { s.tuningLock = true; },
          [] (auto& s) { return s.tuningName + juce::String (s.tuning[60]); } },
        { "chord", [] (auto& s) { s.chordLock = true; s.chordRecordCount = 3; s.chordRecording = true; },
          [] (auto& s) { return juce::String (s.chord[0]) + juce::String (s.chordRecordCount) + (s.chordRecording ? "r" : ""); } },
        { "midi", [] (auto& s) { s.params.midiMap.midiLock = true; },
          [] (auto& s) { juce::String all; for (int c = 0; c < 128; ++c) all << s.params.midiMap.getSlot (c); return all; } },
        { "voice", [] (auto& s) { s.voiceLock = true; }, [] (auto& s) { return juce::String (s.voices[2].detune); } },
        { "mpe", [] (auto& s) { s.mpeLock = true; }, [] (auto& s) { return juce::String (s.mpe.crossfade2) + juce::String (s.mpe.rise); } },
    };
    return locks;
}

// A document that differs from every target below in every guarded part, with the MTS-ESP
// and sysex switches on.
juce::XmlElement lockTestSource (PresetTestState& state)
{
    // Seed 7 differs from every target seed, 99 to 106.
    scramble (state, 7);
    state.setValue (vek::paramMtsEnabled, 1.0f);
    state.setValue (vek::paramSysexEnabled, 1.0f);
    return PresetDocument::write (state, {});
}

// A target unlike the source, with one lock engaged (none for -1).
void prepareLockTarget (PresetTestState& target, int engaged)
{
    // The seed depends on the engaged lock; with -1 it is 99.
    scramble (target, 100 + engaged);
    // Both switches are turned off here while the source has them on, so taking them from the
    // document shows up as a change.
    target.setValue (vek::paramSysexEnabled, 0.0f);
    target.setValue (vek::paramMtsEnabled, 0.0f);
    // The source's map never has Noise on controller 3, so the midi part reads differently once
    // the document is loaded.
    target.params.midiMap.setSlot (3, vek::paramNoise);
    if (engaged >= 0)
        sevenLocks()[(size_t) engaged].engage (target);
}
} // namespace

TEST_F (PresetDocumentTest, SevenLocksKeepTheirParts)
{
    const auto source = lockTestSource (state);
    const auto& locks = sevenLocks();

    for (size_t engaged = 0; engaged < locks.size(); ++engaged)
    {
        PresetTestState target;
        prepareLockTarget (target, (int) engaged);

        juce::StringArray before;
        for (const auto& lock : locks)
            before.add (lock.part (target));
        const auto mpsBefore = target.value (vek::paramMtsEnabled);
        // Compared after the read to count how often it rose.
        const auto messagesBefore = target.mpeLoadedMessages;

        auto copy = parse (source.toString());
        // No Source is given, unlike the host-state test, so the locks apply.
        PresetDocument::read (target, copy.get(), {});

        for (size_t other = 0; other < locks.size(); ++other)
        {
            // The engaged lock must keep its part exactly, and every other part must change; a
            // part that kept its old value would show that a lock leaked onto it.
            if (other == engaged)
                EXPECT_EQ (locks[other].part (target), before[(int) other]) << locks[engaged].name << " lock must keep its part";
            else
                EXPECT_NE (locks[other].part (target), before[(int) other]) << locks[other].name << " loads with the " << locks[engaged].name << " lock";
        }

        // The tuning lock also decides over the MTS-ESP switch: taken only while locked.
        if (engaged == 2)
            EXPECT_EQ (target.value (vek::paramMtsEnabled), 1.0f);
        else
            EXPECT_EQ (target.value (vek::paramMtsEnabled), mpsBefore);
        // The count rises by one on each read except under the MPE lock, index 6.
        EXPECT_EQ (target.mpeLoadedMessages, messagesBefore + (engaged == 6 ? 0 : 1));
        // Other parameters load under every lock.
        EXPECT_EQ (target.value (vek::paramVcfCutoff), state.value (vek::paramVcfCutoff));
    }
}

TEST_F (PresetDocumentTest, HostStateRestoresEverythingWhateverIsLocked)
{
    const auto source = lockTestSource (state);
    const auto& locks = sevenLocks();
    // The parts as the document holds them, since the source was written from this state.
    juce::StringArray saved;
    for (const auto& lock : locks)
        saved.add (lock.part (state));

    // No lock, then each lock on its own: the host's project comes back as it was saved.
    for (int engaged = -1; engaged < (int) locks.size(); ++engaged)
    {
        PresetTestState target;
        prepareLockTarget (target, engaged);
        // The map is emptied so it can come out equal to the saved one.
        target.params.midiMap.clearSlots(); // the reader adds to the map; it does not clear it first
        const juce::String with = juce::String ("with the ") + (engaged < 0 ? "no" : locks[(size_t) engaged].name) + " lock";
        const auto messagesBefore = target.mpeLoadedMessages;

        auto copy = parse (source.toString());
        // hostState makes the read ignore every lock, including the MTS-ESP switch that the tuning
        // lock otherwise holds.
        PresetDocument::read (target, copy.get(), {}, PresetDocument::Source::hostState);

        EXPECT_EQ (parameterText (target), parameterText (state)) << with;
        EXPECT_EQ (target.value (vek::paramMtsEnabled), 1.0f) << with;
        for (size_t part = 0; part < locks.size(); ++part)
            EXPECT_EQ (locks[part].part (target), saved[(int) part]) << locks[part].name << " part " << with;
        // Here the count rises even under the MPE lock.
        EXPECT_EQ (target.mpeLoadedMessages, messagesBefore + 1) << with;
    }
}

TEST_F (PresetDocumentTest, OldVersionsShiftResonanceBoost)
{
    struct Case { const char* version; const char* boost; float expected; };
    // A document with no version or with version 7 gets one added to the boost, so 0.0 becomes 1.0
    // and 1.0 becomes 2.0, while 2.0 stays 2.0. From version 8 on, the written value is taken as
    // it stands.
    const Case cases[] = { { nullptr, "0.0", 1.0f }, { nullptr, nullptr, 1.0f }, { "7", "1.0", 2.0f },
                           { "7", "2.0", 2.0f }, { "8", "1.0", 1.0f }, { "9", "2.0", 2.0f } };
    for (const auto& c : cases)
    {
        juce::XmlElement root ("vek");
        if (c.version != nullptr)
            root.setAttribute ("version", c.version);
        auto* program = root.createNewChildElement ("programs")->createNewChildElement ("program");
        if (c.boost != nullptr)
            program->setAttribute ("resonanceBoost", c.boost);
        // The same state is reused for every case, so each expectation holds whatever the case
        // before it left.
        PresetDocument::read (state, &root, {});
        EXPECT_EQ (state.value (vek::paramResonanceBoost), c.expected) << (c.version ? c.version : "none") << " " << (c.boost ? c.boost : "none");
    }
}

TEST_F (PresetDocumentTest, MissingValuesTakeFixedDefaults)
{
    scramble (state, 3);
    state.params.programPath = "";
    // Upper-case tag names are still read. curprogram 1 selects the second program, which has a
    // path but no name, so the name passed to read and the document's path are both used.
    auto document = parse ("<VEK curprogram=\"1\"><Programs><program programname=\"first\"/>"
                           "<program path=\"/x/y.vekvornex\"/></Programs></VEK>");
    PresetDocument::read (state, document.get(), "Given");
    EXPECT_EQ (state.params.programName.get(), "Given");
    EXPECT_EQ (state.params.programPath.get(), "/x/y.vekvornex");
    // Each missing value resets to a fixed default instead of keeping the scrambled value.
    EXPECT_EQ (state.value (vek::paramVcfCutoff), 1.0f);
    EXPECT_EQ (state.value (vek::paramNumberOfVoices), 5.0f);
    EXPECT_EQ (state.value (vek::paramEqBellGain), 0.0f);
    EXPECT_EQ (state.tuning[61], 61.0f);
    EXPECT_EQ (state.tuningName, "");
    EXPECT_EQ (state.chord[0], -1);
    EXPECT_EQ (state.voices[5].cutoff, 0.5f);
    EXPECT_EQ (state.mpe.rise, 0.1f);
    EXPECT_TRUE (state.mpe.bipolarTimbre);
    EXPECT_EQ (state.sysexMidiChannel, 1);

    auto unnamed = parse ("<vek><programs><program/></programs></vek>");
    PresetDocument::read (state, unnamed.get(), {});
    // With no name in the document and none passed, the program name becomes "Not Saved".
    EXPECT_EQ (state.params.programName.get(), "Not Saved");
}

TEST_F (PresetDocumentTest, HostileDocumentsChangeNothingTheyShouldNot)
{
    scramble (state, 5);
    const auto before = parameterText (state);
    const auto tuningBefore = state.tuning;

    // Documents that must not change anything at all.
    for (const char* text : { "", "garbage \x01\x02\xff", "<programs><vek/></programs>", "<vek><programs>",
                              "<other><programs><program Volume=\"0.1\"/></programs></other>" })
    {
        auto document = juce::XmlDocument::parse (juce::String (text));
        PresetDocument::read (state, document.get(), {});
        EXPECT_EQ (parameterText (state), before) << text;
        EXPECT_EQ (state.tuning, tuningBefore) << text;
    }

    juce::Random random (11);
    for (int round = 0; round < 20; ++round)
    {
        juce::MemoryBlock bytes;
        for (int i = 0; i < 300; ++i)
            bytes.append (juce::String::charToString ((juce::juce_wchar) (random.nextInt (255) + 1)).toRawUTF8(), 1);
        auto document = juce::XmlDocument::parse (bytes.toString());
        PresetDocument::read (state, document.get(), {});
    }
    // Checked once after all twenty rounds: no round may have changed a parameter.
    EXPECT_EQ (parameterText (state), before);
}

TEST_F (PresetDocumentTest, HostileNumbersAreSkippedOrLimited)
{
    juce::String text = "<vek version=\"nan\" curprogram=\"99999999999999999999999\"><programs>"
                        "<program sysexMidiChannel=\"99\" Volume=\"nan\" VcfCutoff=\"inf\" VcfResonance=\"-inf\""
                        " DcoSubLevel=\"1e400\" Noise=\"1e30\" eqBellGain=\"-1e30\" NumberOfVoices=\"3.6\" Octave=\"banana\">"
                        "<tuningtable name=\"evil\">";
    for (int i = 0; i < 300; ++i)
        text << "<entry tuning=\"" << (i == 1 ? "nan" : i == 2 ? "1e38" : i == 3 ? "-5" : juce::String (i + 0.5)) << "\"/>";
    text << "</tuningtable><Chord midiNote0=\"300\" midiNote1=\"-5\" midiNote2=\"64\" midiNote3=\"99999999999999999999\"/>"
            "<midimap><map param=\"Volume\" controllernumber=\"200\"/><map param=\"Noise\" controllernumber=\"-1\"/>";
    for (int i = 0; i < 300; ++i)
        text << "<map param=\"VcfCutoff\" controllernumber=\"" << i << "\"/>";
    text << "<map controllernumber=\"5\"/><map param=\"\" controllernumber=\"6\"/></midimap>"
            "<voicetunings><voicetuning cutoff=\"nan\" detune=\"7\" pan=\"-3\"/></voicetunings>"
            "<MpeSettings crossfade1=\"inf\" rise=\"nan\" fall=\"12\" bipolarTimbre=\"no\" pressureScale=\"-1\"/>"
            "</program></programs></vek>";

    auto document = parse (text);
    ASSERT_NE (document, nullptr);
    PresetDocument::read (state, document.get(), {});

    // Every parameter must end up finite in plain units and between 0 and 1 normalised, whatever
    // the document held.
    for (auto* parameter : hostParameters (state))
    {
        const auto plain = parameter->convertFrom0to1 (parameter->getValue());
        EXPECT_TRUE (std::isfinite (plain)) << parameter->paramID;
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }
    EXPECT_EQ (state.value (vek::paramVolume), 0.5f);       // NaN: default stands
    EXPECT_EQ (state.value (vek::paramVcfCutoff), 1.0f);    // inf: default stands
    // -inf also leaves the default.
    EXPECT_EQ (state.value (vek::paramVcfResonance), 0.0f);
    EXPECT_EQ (state.value (vek::paramDcoSubLevel), 0.0f);  // beyond double: default
    EXPECT_EQ (state.value (vek::paramNoise), 3.0f);        // huge but finite: range limit
    // -1e30 is finite, so it is limited to the bottom of the range.
    EXPECT_EQ (state.value (vek::paramEqBellGain), -24.0f);
    // 3.6 rounds to 4.
    EXPECT_EQ (state.value (vek::paramNumberOfVoices), 4.0f);
    EXPECT_EQ (state.value (vek::paramOctave), 0.0f);       // no number reads as 0
    // 99 is limited to the highest channel, 16.
    EXPECT_EQ (state.sysexMidiChannel, 16);

    EXPECT_EQ (state.tuningName, "evil");
    EXPECT_EQ (state.tuning[0], 0.5f);
    EXPECT_EQ (state.tuning[1], 1.0f);    // NaN: the equal-tempered pitch
    EXPECT_EQ (state.tuning[2], 144.0f);  // limited
    // -5 is limited to 0.
    EXPECT_EQ (state.tuning[3], 0.0f);
    // Only the first 128 of the 300 entries are used.
    EXPECT_EQ (state.tuning[127], 127.5f);
    for (float pitch : state.tuning)
        EXPECT_TRUE (std::isfinite (pitch));

    // 300, -5 and the overflowing number all give -1; 64 is the only note kept.
    EXPECT_EQ (state.chord, (std::array<int, 6> { -1, -1, 64, -1, -1, -1 }));

    // Controllers 200 and -1 are rejected. The 300 VcfCutoff maps fill slots 0 to 127 and the rest
    // are dropped. Maps with a missing or empty param do not replace what slots 5 and 6 already
    // hold.
    EXPECT_EQ (state.params.midiMap.getSlot (127), "VcfCutoff");
    EXPECT_EQ (state.params.midiMap.getSlot (5), "VcfCutoff");
    EXPECT_EQ (state.params.midiMap.getSlot (0), "VcfCutoff");

    // The NaN cutoff keeps its default, the detune of 7 is limited to 1, and the pan of -3 to 0.
    EXPECT_EQ (state.voices[0].cutoff, 0.5f);
    EXPECT_EQ (state.voices[0].detune, 1.0f);
    EXPECT_EQ (state.voices[0].pan, 0.0f);
    EXPECT_EQ (state.mpe.crossfade1, 1.0f);
    EXPECT_EQ (state.mpe.rise, 0.1f);
    EXPECT_EQ (state.mpe.fall, 1.0f);
    // "no" reads as false.
    EXPECT_FALSE (state.mpe.bipolarTimbre);
    // -1 is limited to 0.
    EXPECT_EQ (state.mpe.pressureScale, 0.0f);
}

TEST_F (PresetDocumentTest, LoadFromTextRespectsMidiLearnAndSetsPath)
{
    state.params.programPath = "/old.vekvornex";
    // While MIDI learn is on, loading changes neither the path nor any parameter.
    state.params.midiMap.midiLearn = true;
    PresetDocument::loadFromText (state, "<vek><programs><program Volume=\"0.1\"/></programs></vek>", "/new.vekvornex", "New");
    EXPECT_EQ (state.params.programPath.get(), "/old.vekvornex");
    EXPECT_EQ (state.value (vek::paramVolume), 0.5f);

    state.params.midiMap.midiLearn = false;
    // Text that does not parse still sets the given path, but the name becomes "Startup" instead
    // of the given "New".
    PresetDocument::loadFromText (state, "not a document", "/new.vekvornex", "New");
    EXPECT_EQ (state.params.programPath.get(), "/new.vekvornex");
    EXPECT_EQ (state.params.programName.get(), "Startup");

    PresetDocument::loadFromText (state, "<vek><programs><program Volume=\"0.1\" path=\"/inside.vekvornex\"/></programs></vek>",
                                  "/file.vekvornex", "File");
    // The given path wins over the path stored in the document.
    EXPECT_EQ (state.params.programPath.get(), "/file.vekvornex");
    EXPECT_EQ (state.params.programName.get(), "File");
    // FLOAT_EQ because 0.1 passes through the parameter's normalised conversion and may not come
    // back bit for bit.
    EXPECT_FLOAT_EQ (state.value (vek::paramVolume), 0.1f);
}

TEST_F (PresetDocumentTest, LoadFromTextTakesDamagedText)
{
    // Preset files come from anywhere: bytes that are not UTF-8 (a cut-off sequence at the very
    // end included) are read as replacement characters, a processing instruction inside an
    // element is dropped instead of hanging the parser, and the rest of the document loads.
    struct Case { const char* name; const char* bytes; float volume; };
    // Each case carries a different volume, so a load that silently failed would leave the
    // previous case's value and the check would catch it.
    const Case cases[] = {
        { "cut-off sequence at the end", "<vek><programs><program Volume=\"0.25\"/></programs></vek>\xE2\x82", 0.25f },
        { "latin-1 program name", "<vek><programs><program programname=\"Caf\xE9\" Volume=\"0.3\"/></programs></vek>", 0.3f },
        { "lead bytes in a name", "<vek><programs><program Volume=\"0.35\" programname=\"\xFF\xF8\"/></programs></vek>", 0.35f },
        { "instruction followed by text", "<vek><programs><program Volume=\"0.4\"/><?x?>text</programs></vek>", 0.4f },
    };
    for (const auto& c : cases)
    {
        // The bytes as a caller may pass them (String::fromUTF8 keeps them as they are).
        const auto text = juce::String::fromUTF8 (c.bytes, (int) std::strlen (c.bytes));
        PresetDocument::loadFromText (state, text, "/file.vekvornex", "File");
        EXPECT_FLOAT_EQ (state.value (vek::paramVolume), c.volume) << c.name;
    }
}

namespace
{
// Adds a fresh "presets" folder inside the wiped temporary home around each file test.
class PresetFileTest : public PresetDocumentTest
{
protected:
    void SetUp() override
    {
        vektest::TempHome::wipe();
        folder = juce::File (vektest::TempHome::path()).getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { vektest::TempHome::wipe(); }
    juce::File folder;
};
} // namespace

TEST_F (PresetFileTest, SaveWritesNamedFileInFixedFormat)
{
    state.setValue (vek::paramVcfCutoff, 0.25f);
    const auto file = folder.getChildFile ("Bass 1.vekvornex");
    // The program name is taken from the file name without its extension, and the path becomes the
    // full path.
    ASSERT_TRUE (PresetDocument::saveToFile (state, file.getFullPathName()));
    EXPECT_EQ (state.params.programName.get(), "Bass 1");
    EXPECT_EQ (state.params.programPath.get(), file.getFullPathName());

    const auto text = file.loadFileAsString();
    // The header is fixed, and every line break in the file is CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    auto document = parse (text);
    auto* program = document->getChildByName ("programs")->getChildByName ("program");
    EXPECT_EQ (program->getStringAttribute ("programname"), "Bass 1");
    EXPECT_EQ (program->getStringAttribute ("path"), file.getFullPathName());
    // No line exceeds 200 characters, which the test takes to mean long attribute lists wrap.
    for (const auto& line : juce::StringArray::fromLines (text))
        EXPECT_LE (line.length(), 200) << "attributes wrap onto further lines";
}

TEST_F (PresetFileTest, FailedSaveKeepsNameAndPathAndReportsFailure)
{
    state.params.programName = "Keep";
    state.params.programPath = "/keep.vekvornex";
    const auto blocker = folder.getChildFile ("file");
    ASSERT_TRUE (blocker.create());
    // A path under a regular file, an existing directory, an empty path and a relative path each
    // fail, and none may touch the name or path.
    for (const auto& path : { blocker.getChildFile ("X.vekvornex").getFullPathName(), folder.getFullPathName(),
                              juce::String(), juce::String ("relative.vekvornex") })
    {
        EXPECT_FALSE (PresetDocument::saveToFile (state, path)) << path;
        EXPECT_EQ (state.params.programName.get(), "Keep");
        EXPECT_EQ (state.params.programPath.get(), "/keep.vekvornex");
    }
}

TEST_F (PresetFileTest, LoadTakesFileNameAndLocation)
{
    const auto original = folder.getChildFile ("Original.vekvornex");
    state.setValue (vek::paramNoise, 1.5f);
    ASSERT_TRUE (PresetDocument::saveToFile (state, original.getFullPathName()));
    const auto copy = folder.getChildFile ("Copy.vekvornex");
    ASSERT_TRUE (original.copyFileTo (copy));

    state.setValue (vek::paramNoise, 0.0f);
    // The copy still stores the original's path inside, yet the name and path come from the file
    // that was actually opened.
    PresetDocument::loadFromFile (state, copy.getFullPathName());
    EXPECT_EQ (state.params.programName.get(), "Copy");
    EXPECT_EQ (state.params.programPath.get(), copy.getFullPathName());
    EXPECT_EQ (state.value (vek::paramNoise), 1.5f);

    // A directory, an empty path and a missing file each leave the path from the last good load.
    for (const auto& path : { folder.getFullPathName(), juce::String(), folder.getChildFile ("missing.vekvornex").getFullPathName() })
    {
        PresetDocument::loadFromFile (state, path);
        EXPECT_EQ (state.params.programPath.get(), copy.getFullPathName()) << path;
    }
}
