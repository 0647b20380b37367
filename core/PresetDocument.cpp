/*
 * Turns the processor's state into one preset document and back. write builds the vek root with
 * the catalogue attributes and a single program element, which holds every ranged host parameter
 * as its plain value, then adds the side tables through writeSideData. read checks the root and
 * swaps in a fresh catalogue entry. It then picks the program that curprogram names, reads the
 * locks once, and restores parameters, tuning, chord, MIDI map, voice calibration and MPE settings
 * in that order. The small read helpers turn missing, non-finite or out-of-range attributes into
 * fallbacks or limits. loadFromText, loadFromFile and saveToFile wrap read and write with size,
 * path and MIDI-learn checks, and saveToFile rolls back name and path when writing fails.
 */
#include "core/PresetDocument.h"

#include "core/PresetCatalogue.h"

#include <cmath>
#include "core/VekConstants.h"
#include "core/VekFiles.h"
#include "core/VekXmlText.h"

namespace
{
// Tuning pitches are kept within a range the oscillators can render: MIDI note 0 up to
// twelve octaves above it. A document with anything else is not a tuning we can play.
constexpr float lowestTuning = 0.0f;
constexpr float highestTuning = 144.0f;

// Linear scan of the direct children only, matching names without case. The first match wins, so a
// second element of the same name later in the document is never read; e.g. "CHORD" finds the
// chord element.
juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

// A number attribute, or fallback when it is missing or not a finite number.
double readNumber (const juce::XmlElement& element, const juce::String& attribute, double fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    const auto value = element.getDoubleAttribute (attribute, fallback);
    // A value that is NaN or infinite becomes the fallback here instead of reaching a parameter or
    // a table.
    return std::isfinite (value) ? value : fallback;
}

// A float attribute narrowed from the document's double; values beyond float's range are
// not finite after narrowing and take the fallback too.
float readFloat (const juce::XmlElement& element, const juce::String& attribute, float fallback)
{
    // e.g. 1e300 is finite as a double but becomes infinity as a float, so this second test is
    // what catches it.
    const auto value = static_cast<float> (readNumber (element, attribute, fallback));
    return std::isfinite (value) ? value : fallback;
}

// A leading base-10 integer as strtol reads it (optional blanks and sign, then digits; 0 when
// there are none), saturated far beyond any value a document may hold so a long digit run
// cannot overflow; fallback when the attribute is missing.
juce::int64 readInteger (const juce::XmlElement& element, const juce::String& attribute, juce::int64 fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;

    // Capping each step at this value keeps value * 10 + 9 far below the int64 limit, however many
    // digits follow.
    constexpr juce::int64 saturation = 1000000000000LL;
    // trimStart drops leading blanks, and reading stops at the first non-digit: " 42abc" yields
    // 42, "abc" yields 0 and an empty attribute yields 0, not the fallback.
    auto text = element.getStringAttribute (attribute).trimStart().getCharPointer();
    bool negative = false;
    // Only one sign is taken, so "--5" stops at the second '-' with no digits read and yields 0.
    if (*text == '-' || *text == '+')
        negative = (text.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (text.isDigit())
    {
        // e.g. "99999999999999" climbs to 1000000000000 and stays there for every further digit.
        value = juce::jmin (saturation, value * 10 + (text.getAndAdvance() - '0'));
    }
    return negative ? -value : value;
}

float readUnit (const juce::XmlElement& element, const juce::String& attribute, float fallback)
{
    // Limited after the finite check, so a finite but out-of-range value such as 3.5 becomes 1.0
    // rather than the fallback, and -2 becomes 0.
    return juce::jlimit (0.0f, 1.0f, readFloat (element, attribute, fallback));
}

bool readBool (const juce::XmlElement& element, const juce::String& attribute, bool fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    // Only the first non-blank character counts: "yes", "True", "1" and "Y" read true; "0", "no"
    // and "false" read false. An empty or all-blank attribute gives character 0, which the second
    // test turns into false.
    const auto first = element.getStringAttribute (attribute).trimStart()[0];
    return juce::String ("1tTyY").containsChar (first) && first != 0;
}

// Collects every processor parameter that is a RangedAudioParameter, in the processor's order.
// Others are left out because plain values can only be converted through a range.
juce::Array<juce::RangedAudioParameter*> hostParameters (Params& params)
{
    juce::Array<juce::RangedAudioParameter*> list;
    for (auto* parameter : params.hostTree->processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            list.add (ranged);
    return list;
}

void setPlainValue (juce::RangedAudioParameter& parameter, float plain)
{
    // The plain value goes through the parameter's own range to its normalised form. It is set
    // with notification, so the host and the tree-state listeners hear of every value a document
    // sets.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

void writeCatalogue (SharedPresetData& shared, juce::XmlElement& root)
{
    // The stored tags are tidied as they are written; a copy taken under the entry's lock is
    // what the document gets, so a preset load on another thread cannot change it meanwhile.
    PresetData data;
    // hadTags is taken before tidying, so an entry whose tags were all empty strings still writes
    // a tags attribute, then an empty one.
    bool hadTags = false;
    shared.update ([&] (PresetData& stored) {
        hadTags = stored.tags.size() > 0;
        if (hadTags)
        {
            // removeDuplicates (true) ignores case, so "Pad" and "pad" keep only the first. The
            // tidying changes the stored entry itself, not only the written copy.
            stored.tags.removeDuplicates (true);
            stored.tags.removeEmptyStrings (true);
        }
        data = stored;
    });

    if (data.author.isNotEmpty())
        root.setAttribute (vek::AuthorXmlName, data.author);
    if (data.description.isNotEmpty())
        root.setAttribute (vek::DescriptionXmlName, data.description);
    if (data.soundbank.isNotEmpty())
        root.setAttribute (vek::SoundbankXmlName, data.soundbank);
    if (hadTags)
        root.setAttribute (vek::TagsXmlName, data.tags.joinIntoString (" "));
}

// Writes each side table only when the state reports its owner. The midimap element is written in
// every case, even with no slots filled, and it holds only the filled slots, each with its
// controller number.
void writeSideData (PresetDocumentState& state, juce::XmlElement& program)
{
    if (state.hasTuning())
    {
        auto* table = program.createNewChildElement ("tuningtable");
        table->setAttribute ("name", state.getTuningName());
        // All tuningTableSize entries are written in note order; the reader assigns entries by
        // position, so this order is what ties a pitch to its note.
        for (int note = 0; note < PresetDocument::tuningTableSize; ++note)
            table->createNewChildElement ("entry")->setAttribute ("tuning", static_cast<double> (state.getTuningEntry (note)));
    }

    if (state.hasChordMemory())
    {
        auto* chord = program.createNewChildElement ("Chord");
        for (int slot = 0; slot < PresetDocument::chordSlots; ++slot)
            chord->setAttribute ("midiNote" + juce::String (slot), state.getChordNote (slot));
    }

    auto& map = state.getParams().midiMap;
    auto* midimap = program.createNewChildElement ("midimap");
    for (int controller = 0; controller < VekMidiMap::numSlots; ++controller)
    {
        const auto id = map.getSlot (controller);
        if (id.isEmpty())
            continue;
        auto* entry = midimap->createNewChildElement ("map");
        entry->setAttribute ("param", id);
        entry->setAttribute ("controllernumber", controller);
    }

    // The number of voicetuning elements follows the state's record count. A reader with fewer
    // records stops at its own count and ignores the rest.
    const auto records = state.getVoiceCalibrationCount();
    if (records > 0)
    {
        auto* tunings = program.createNewChildElement ("voicetunings");
        for (int record = 0; record < records; ++record)
        {
            const auto values = state.getVoiceCalibration (record);
            auto* element = tunings->createNewChildElement ("voicetuning");
            element->setAttribute ("cutoff", static_cast<double> (values.cutoff));
            element->setAttribute ("detune", static_cast<double> (values.detune));
            element->setAttribute ("attack", static_cast<double> (values.attack));
            element->setAttribute ("decay", static_cast<double> (values.decay));
            element->setAttribute ("release", static_cast<double> (values.release));
            element->setAttribute ("pan", static_cast<double> (values.pan));
        }
    }

    if (state.hasMpeSettings())
    {
        const auto mpe = state.getMpeSettings();
        auto* element = program.createNewChildElement ("MpeSettings");
        element->setAttribute ("crossfade1", static_cast<double> (mpe.crossfade1));
        element->setAttribute ("crossfade2", static_cast<double> (mpe.crossfade2));
        element->setAttribute ("rise", static_cast<double> (mpe.rise));
        element->setAttribute ("fall", static_cast<double> (mpe.fall));
        // Written as 1 or 0 so that readBool reads it back through its '1' case.
        element->setAttribute ("bipolarTimbre", mpe.bipolarTimbre ? 1 : 0);
        element->setAttribute ("pressureScale", static_cast<double> (mpe.pressureScale));
    }
}

// The locks as the reader honours them: all of them for a preset, none for host state.
struct Locks
{
    // Every lock starts false, which is what host state keeps: nothing is held back when the
    // project is restored.
    bool fx = false, sysex = false, tuning = false, chord = false, midi = false, voiceCalibration = false, mpe = false;

    // Read once at the start, so they hold for the whole pass whatever the parameters below
    // do to them.
    static Locks read (PresetDocumentState& state, PresetDocument::Source source)
    {
        Locks locks;
        if (source == PresetDocument::Source::hostState)
            return locks;
        locks.fx = state.isFxLocked();
        locks.sysex = state.isSysexLocked();
        locks.tuning = state.isTuningLocked();
        locks.chord = state.isChordLocked();
        // The MIDI lock is an atomic in the parameter set's MIDI map, loaded directly rather than
        // asked of the state.
        locks.midi = state.getParams().midiMap.midiLock.load();
        locks.voiceCalibration = state.isVoiceCalibrationLocked();
        locks.mpe = state.isMpeLocked();
        return locks;
    }
};

void readParameters (PresetDocumentState& state, const juce::XmlElement& program, float version,
                     const Locks& locks, PresetDocument::Source source)
{
    auto& params = state.getParams();
    // A program without a name gets "Not Saved". The stored path is taken only when none is set
    // yet, so the path loadFromText sets before calling read wins over the one inside the
    // document.
    params.programName = program.getStringAttribute ("programname", "Not Saved");
    if (params.programPath.isEmpty() && program.hasAttribute ("path"))
        params.programPath = program.getStringAttribute ("path");

    // A preset takes the MTS-ESP switch only together with a locked tuning: it keeps the
    // user's choice of tuning source unless the preset's own tuning is kept out anyway.
    const bool presetKeepsMts = source == PresetDocument::Source::preset && ! locks.tuning;

    for (auto* parameter : hostParameters (params))
    {
        const auto id = parameter->paramID;
        // The FX lock matches by id prefix without case, so every parameter whose id begins with
        // reverb or delay keeps its current value.
        if (locks.fx && (id.startsWithIgnoreCase ("reverb") || id.startsWithIgnoreCase ("delay")))
            continue;
        if (locks.sysex && id.equalsIgnoreCase (vek::paramSysexEnabled))
            continue;
        if (presetKeepsMts && id == vek::paramMtsEnabled)
            continue;

        // A missing or unreadable attribute takes the parameter's default in plain units. A
        // document that lacks a parameter therefore resets it rather than keeping the previous
        // sound's value.
        const auto fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        auto value = readFloat (program, id, fallback);
        // e.g. a version 7 document storing -1 for the boost sets 0, and one storing 1 sets 2;
        // version 8 and later are taken as written.
        if (version < 8.0f && id == vek::paramResonanceBoost)
            value += 1.0f; // older documents counted the boost modes from -1
        setPlainValue (*parameter, value);
    }
}

void readTuning (PresetDocumentState& state, const juce::XmlElement& program, const Locks& locks)
{
    // Nothing changes when the tuning has no owner or, for a preset, is locked. Otherwise the
    // table is reset first, so a document without a tuningtable leaves equal temperament and an
    // empty name.
    if (! state.hasTuning() || locks.tuning)
        return;

    state.resetTuning();
    auto* table = firstChildNamed (program, "tuningtable");
    if (table == nullptr)
        return;

    state.setTuningName (table->getStringAttribute ("name"));
    int note = 0;
    for (auto* entry : table->getChildIterator())
    {
        // Entries past the 128th are ignored, and a shorter table leaves its remaining notes at
        // their reset pitches.
        if (note >= PresetDocument::tuningTableSize)
            break;
        // A missing or unreadable pitch falls back to the note number itself, which is that note's
        // equal-tempered pitch. The limit turns e.g. 200 into 144 and -5 into 0.
        const auto pitch = readFloat (*entry, "tuning", static_cast<float> (note));
        state.setTuningEntry (note, juce::jlimit (lowestTuning, highestTuning, pitch));
        ++note;
    }
}

void readChord (PresetDocumentState& state, const juce::XmlElement& program, const Locks& locks)
{
    if (! state.hasChordMemory() || locks.chord)
        return;

    // Reset before reading, so a document without a Chord element leaves all six slots empty.
    state.resetChord();
    auto* chord = firstChildNamed (program, "Chord");
    if (chord == nullptr)
        return;

    for (int slot = 0; slot < PresetDocument::chordSlots; ++slot)
    {
        // Reads midiNote0 to midiNote5. A missing slot gives -1, and anything outside 0..127, such
        // as 128 or -3, becomes the empty marker -1.
        const auto note = readInteger (*chord, "midiNote" + juce::String (slot), -1);
        state.setChordNote (slot, (note >= 0 && note <= 127) ? static_cast<int> (note) : -1);
    }
}

void readMidiMap (PresetDocumentState& state, const juce::XmlElement& program, const Locks& locks)
{
    auto& map = state.getParams().midiMap;
    // Unlike the other tables, the map is not reset first: slots the document does not mention
    // keep their current assignment.
    if (locks.midi)
        return;

    auto* midimap = firstChildNamed (program, "midimap");
    if (midimap == nullptr)
        return;

    for (auto* entry : midimap->getChildIterator())
    {
        const auto id = entry->getStringAttribute ("param");
        if (id.isEmpty())
            continue;
        // A missing controller number reads as 0. Numbers outside the map's slots are dropped
        // rather than written, and a later entry for the same controller replaces an earlier one.
        const auto controller = readInteger (*entry, "controllernumber", 0);
        if (controller < 0 || controller >= VekMidiMap::numSlots)
            continue;
        map.setSlot (static_cast<int> (controller), id);
    }
}

void readVoiceCalibration (PresetDocumentState& state, const juce::XmlElement& program, const Locks& locks)
{
    const auto records = state.getVoiceCalibrationCount();
    // Skipped when there are no records to fill or, for a preset, when calibration is locked;
    // otherwise every record is reset before reading.
    if (records <= 0 || locks.voiceCalibration)
        return;

    state.resetVoiceCalibration();
    auto* tunings = firstChildNamed (program, "voicetunings");
    if (tunings == nullptr)
        return;

    int record = 0;
    for (auto* element : tunings->getChildIterator())
    {
        // Extra voicetuning elements beyond the state's record count are ignored; missing ones
        // leave their records reset.
        if (record >= records)
            break;
        PresetVoiceCalibration values;
        // Each value that is missing falls back to neutral 0.5, and every value is limited to
        // 0..1.
        values.cutoff = readUnit (*element, "cutoff", 0.5f);
        values.detune = readUnit (*element, "detune", 0.5f);
        values.attack = readUnit (*element, "attack", 0.5f);
        values.decay = readUnit (*element, "decay", 0.5f);
        values.release = readUnit (*element, "release", 0.5f);
        values.pan = readUnit (*element, "pan", 0.5f);
        state.setVoiceCalibration (record++, values);
    }
}

void readMpeSettings (PresetDocumentState& state, const juce::XmlElement& program, const Locks& locks)
{
    if (! state.hasMpeSettings() || locks.mpe)
        return;

    state.resetMpeSettings();
    // start holds the struct's defaults and serves as the fallback for each attribute. With no
    // MpeSettings element these defaults themselves are set.
    const PresetMpeSettings start;
    PresetMpeSettings mpe = start;
    if (auto* element = firstChildNamed (program, "MpeSettings"))
    {
        mpe.crossfade1 = readUnit (*element, "crossfade1", start.crossfade1);
        mpe.crossfade2 = readUnit (*element, "crossfade2", start.crossfade2);
        mpe.rise = readUnit (*element, "rise", start.rise);
        mpe.fall = readUnit (*element, "fall", start.fall);
        mpe.bipolarTimbre = readBool (*element, "bipolarTimbre", start.bipolarTimbre);
        mpe.pressureScale = readUnit (*element, "pressureScale", start.pressureScale);
    }
    state.setMpeSettings (mpe);
    // Called even when the element was missing, so an open MPE dialog reloads after every read
    // that reaches this point.
    state.mpeSettingsLoaded();
}
} // namespace

namespace PresetDocument
{
juce::XmlElement write (PresetDocumentState& state, const juce::String& name)
{
    auto& params = state.getParams();

    // Always 0, since the writer produces exactly one program.
    juce::XmlElement root ("vek");
    root.setAttribute ("curprogram", "0");
    root.setAttribute ("version", juce::String (formatVersion));

    // write changes the state here, not only the document: a non-empty name stays as the program
    // name afterwards.
    if (name.isNotEmpty())
        params.programName = name;

    // Both children are owned by unique_ptrs while they are filled and are released into their
    // parents only at the end, so the returned root owns the whole tree.
    auto programs = std::make_unique<juce::XmlElement> ("programs");
    auto program = std::make_unique<juce::XmlElement> ("program");

    writeCatalogue (params.presetData, root);

    program->setAttribute ("sysexMidiChannel", state.getSysexMidiChannel());
    program->setAttribute ("path", params.programPath.get());
    program->setAttribute ("programname", params.programName.get());
    // Plain values, converted from the normalised value through each range; e.g. a 0..127
    // parameter at 0.5 writes 63.5.
    for (auto* parameter : hostParameters (params))
        program->setAttribute (parameter->paramID,
                               static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())));

    writeSideData (state, *program);

    programs->addChildElement (program.release());
    root.addChildElement (programs.release());
    return root;
}

void read (PresetDocumentState& state, juce::XmlElement* xml, const juce::String& name, Source source)
{
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("vek"))
        return;

    auto& params = state.getParams();
    // A document without a version counts as 1, older than 8, so the resonance boost shift applies
    // to it.
    const auto version = readFloat (*xml, "version", 1.0f);

    // Read into a copy, then swapped in whole: a state save on another thread sees either the
    // old entry or the new one.
    auto catalogue = params.presetData.get();
    // reset empties the copy but keeps its index, so the entry keeps its list position while every
    // text comes from this document alone.
    catalogue.reset();
    PresetCatalogue::loadXmlData (xml, catalogue);
    params.presetData.set (catalogue);

    // The catalogue entry is already replaced at this point, even when the document then has no
    // programs to restore.
    auto* programs = firstChildNamed (*xml, "programs");
    if (programs == nullptr || programs->getNumChildElements() == 0)
        return;

    // The fade is armed only on the message thread, as the state requires; reads on any other
    // thread go ahead without it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        state.armPresetFade();

    // The processor sends on channels 1..16; anything else in a document is limited to them.
    const auto channel = readInteger (*programs->getFirstChildElement(), "sysexMidiChannel", 1);
    state.setSysexMidiChannel (static_cast<int> (juce::jlimit<juce::int64> (1, 16, channel)));

    // Index 0, negative indices and indices past the last program all take the first child; e.g.
    // curprogram 3 with two programs reads the first.
    const auto wanted = readInteger (*xml, "curprogram", 0);
    auto* program = (wanted > 0 && wanted < programs->getNumChildElements())
                        ? programs->getChildElement (static_cast<int> (wanted))
                        : programs->getFirstChildElement();

    // Read after the catalogue swap and before any parameter is set, so lock values carried in the
    // document cannot change which parts this read skips.
    const auto locks = Locks::read (state, source);
    // A selected child not named program skips the parameters, but the side tables below are still
    // read from it.
    if (program->getTagName().equalsIgnoreCase ("program"))
        readParameters (state, *program, version, locks, source);

    // Set after readParameters, which would otherwise replace it with the document's programname.
    if (name.isNotEmpty())
        params.programName = name;

    readTuning (state, *program, locks);
    readChord (state, *program, locks);
    readMidiMap (state, *program, locks);
    readVoiceCalibration (state, *program, locks);
    readMpeSettings (state, *program, locks);
}

juce::Result loadFromText (PresetDocumentState& state, const juce::String& text, const juce::String& path,
                           const juce::String& name)
{
    auto& params = state.getParams();
    // Both refusals come before anything is touched, so the state, including the program path,
    // stays as it was.
    if (params.midiMap.midiLearn.load())
        return juce::Result::fail ("Presets cannot be loaded while MIDI learn is on.");
    if (text.getNumBytesAsUTF8() > (size_t) vek::maxPresetDocumentBytes)
        return juce::Result::fail ("The preset is larger than " + VekFiles::describeSize (vek::maxPresetDocumentBytes)
                                   + " and was not loaded.");

    juce::XmlDocument parser (VekXmlText::makeSafe (text));
    auto document = parser.getDocumentElement();
    // The path is set before the parse result is checked, so text that is no XML document still
    // changes programPath.
    params.programPath = path;
    if (document == nullptr)
        return juce::Result::fail ("The preset is not a preset document.");
    // read itself returns nothing, so a parsed document with a foreign root or no programs still
    // yields ok.
    read (state, document.get(), name);
    return juce::Result::ok();
}

juce::Result loadFromFile (PresetDocumentState& state, const juce::String& path)
{
    // Empty and relative paths are refused before a File is built from them.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("No preset file was given.");
    const juce::File file (path);
    juce::String text;
    // The same byte limit applies while reading, so an oversize file fails here, and the reader's
    // message follows "The preset ".
    const auto readResult = VekFiles::readText (file, text, vek::maxPresetDocumentBytes);
    if (readResult.failed())
        return juce::Result::fail ("The preset " + readResult.getErrorMessage());
    // The file name without its extension becomes the program name; e.g. a file "Bass 01" with any
    // extension gives "Bass 01".
    return loadFromText (state, text, file.getFullPathName(), file.getFileNameWithoutExtension());
}

juce::String toFileText (const juce::XmlElement& document)
{
    return document.toString();
}

bool saveToFile (PresetDocumentState& state, const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    // A folder at the path is refused before any state changes.
    if (file.isDirectory())
        return false;

    auto& params = state.getParams();
    // Kept so that a failed write can restore the name and path the state had before.
    const auto previousName = params.programName.get();
    const auto previousPath = params.programPath.get();

    // The file carries its own name and location, so both are set before the document is made.
    params.programName = file.getFileNameWithoutExtension();
    params.programPath = file.getFullPathName();
    // write sees the file's name as non-empty and sets it again as the program name, so the
    // document and the state agree.
    const auto document = write (state, params.programName.get());

    // Through the safe writer: on a full disk or in a read-only folder the old file stays whole.
    if (VekFiles::replaceWithText (file, toFileText (document)).wasOk())
        return true;

    // Restored only on failure; after a successful write the state keeps the file's name and path.
    params.programName = previousName;
    params.programPath = previousPath;
    return false;
}
} // namespace PresetDocument
