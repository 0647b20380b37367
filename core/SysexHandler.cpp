/*
 * Imports and sends the synth's system-exclusive messages. receiveSysex checks the header and
 * either imports at once or, when files must be written from a thread that is not the message
 * thread, copies the message into importQueue. importNow then dispatches on the kind byte to
 * single-tone, parameter-pair or bulk imports, which reset the parameters, set values through
 * setValue and name the program. Work owned by the message thread (the catalogue reset, program
 * names set elsewhere, queued imports) is handed over through catalogueResetPending, nameQueue and
 * importQueue. deliverHandedOver applies it, run by the timer, by deliverPendingWork and first by
 * every import on the message thread. Outgoing parameter changes go through outgoingQueue into
 * MIDI blocks via addOutgoingTo or popOutgoing.
 */
#include "core/SysexHandler.h"

#include <cmath>

#include "core/IVekProcessorInterface.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekMidiBlock.h"
#include "core/VekMidiProcessorBase.h"
#include "core/VekPropertiesBase.h"

namespace
{
// 63 name characters, indexed by their code; codes 63 and 64 give none.
constexpr const char* nameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
constexpr int nameCharacterCount = 63;
constexpr int highestNameCode = 64;

// 1/127, so a received 127 maps to normalised 1.0 and 64 to about 0.504; jlimit in setValue trims
// any rounding excess.
constexpr float oneOver127 = 0.007874016f;

// Header of every message sent: F0 41 36 00 23 20 01.
constexpr juce::uint8 parameterHeader[] = { 0xF0, SysexHandler::manufacturerId, SysexHandler::kindParameter, 0x00,
                                            SysexHandler::formatId, 0x20, 0x01 };

// The six amounts that bulk records carry as four-bit numbers; a received byte v stands for
// 8v + 7 (so 0..15 spans 7..127).
bool isWidenedOnInput (const juce::String& id)
{
    return id == vek::paramDcoAtMod || id == vek::paramVcfKeyFollow || id == vek::paramVcfAt
           || id == vek::paramVcaAt || id == vek::paramEnvKeyFollow || id == vek::paramBenderRange;
}

// bit7 reads the top bit, which bulk records use to carry switch and mode bits alongside the 7-bit
// values in the same bytes.
inline int bit7 (juce::uint8 byte) noexcept { return (byte >> 7) & 1; }
inline juce::uint8 low7 (juce::uint8 byte) noexcept { return (juce::uint8) (byte & 0x7F); }
// top2 reads bits 6 and 7 together, as used for the chorus rate spread over name bytes.
inline int top2 (juce::uint8 byte) noexcept { return (byte >> 6) & 3; }

// An unnamed import never takes more than this many tries to find a free "Preset NNN".
constexpr int maximumUnnamedTries = 10000;
} // namespace

//==============================================================================
SysexHandler::SysexHandler (Params* p, VekMidiProcessorBase* midi, IVekProcessorInterface* proc, VekPropertiesBase* store)
    : params (p), midiProcessor (midi), processor (proc), settingsStore (store)
{
    // Without a message manager there is no other thread to hand work to (see isOnMessageThread).
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (handOverIntervalMs);
}

// Stopped before destruction so the timer can no longer call deliverHandedOver on this object.
SysexHandler::~SysexHandler()
{
    stopTimer();
}

//==============================================================================
void SysexHandler::FixedName::append (char c) noexcept
{
    // Characters beyond capacity are dropped, so a long name is cut short and text is never
    // written past its end.
    if (length < capacity)
        text[length++] = c;
}

void SysexHandler::FixedName::append (const FixedName& other) noexcept
{
    for (int i = 0; i < other.length; ++i)
        append (other.text[i]);
}

// Strips only leading and trailing spaces; e.g. "  PAD 1  " gives "PAD 1", and an all-space name
// gives length 0.
SysexHandler::FixedName SysexHandler::FixedName::trimmed() const noexcept
{
    int first = 0;
    int end = length;
    while (first < end && text[first] == ' ')
        ++first;
    while (end > first && text[end - 1] == ' ')
        --end;
    FixedName result;
    for (int i = first; i < end; ++i)
        result.append (text[i]);
    return result;
}

juce::String SysexHandler::FixedName::toString() const
{
    // Built from the counted length, so text does not need a terminating zero.
    return juce::String (text, (size_t) length);
}

bool SysexHandler::isOnMessageThread()
{
    // While VekMidiProcessorBase reports rendering, the call counts as off the message thread, so
    // imports then hand file and catalogue work over instead of doing it.
    if (VekMidiProcessorBase::isRendering())
        return false;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager the caller is taken as the message thread, since no timer exists
    // to pick up handed-over work.
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

//==============================================================================
bool SysexHandler::getIsFloatValue (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return false;
    const auto id = parameter->getParameterID();
    // Parameters with at least 128 steps scale linearly through 1/127. Sub level and noise are
    // excluded and go through their plain range, like stepped parameters.
    return parameter->getNumSteps() >= 128 && id != vek::paramDcoSubLevel && id != vek::paramNoise;
}

juce::juce_wchar SysexHandler::nameCharacter (int code) noexcept
{
    // e.g. 0 gives 'A', 26 gives 'a', 52 gives '0', 62 gives a space; 63, 64 and anything negative
    // give 0, meaning no character.
    return (code >= 0 && code < nameCharacterCount) ? (juce::juce_wchar) nameCharacters[code] : 0;
}

void SysexHandler::setValue (const juce::String& parameterId, juce::uint8 value, bool notifyHost)
{
    if (params == nullptr)
        return;
    auto* parameter = params->getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // Widening keeps the result within a byte; e.g. a received 15 becomes 127 and 0 becomes 7.
    int v = value;
    if (isWidenedOnInput (parameterId))
        v = (8 * v + 7) % 256;

    // Float parameters take v/127; others take v as a plain value converted through their range.
    // Both end in 0..1 after the limit.
    float normalised = getIsFloatValue (parameter) ? (float) v * oneOver127 : parameter->convertTo0to1 ((float) v);
    normalised = juce::jlimit (0.0f, 1.0f, normalised);

    // Plain setValue would change the value behind the tree-state listeners' backs: the engine,
    // the MPE processor and the editor would never hear of it. JUCE offers no path that reaches
    // them without also telling the host, so both cases take the notifying one.
    juce::ignoreUnused (notifyHost);
    parameter->setValueNotifyingHost (normalised);
}

//==============================================================================
void SysexHandler::receiveSysex (const juce::MidiMessage& message, bool saveToFile, juce::String folderName)
{
    // Forwards the raw bytes and size; the folder name passes on unchanged.
    receiveSysex (message.getRawData(), message.getRawDataSize(), saveToFile, folderName);
}

void SysexHandler::receiveSysex (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName)
{
    if (data == nullptr || size <= 0)
        return;
    // Decided once per message, so the same thread answer governs both the hand-over test and the
    // import.
    const bool onMessageThread = isOnMessageThread();
    if (saveToFile && ! onMessageThread)
    {
        // File work and the catalogue entry belong to the message thread; doing the whole
        // import there keeps each tone and the file saved for it together.
        // Copied into a slot made up front: nothing is allocated or posted here, the timer
        // picks the message up.
        if (size >= 8 && size <= ImportMessage::maximumSize && data[0] == 0xF0 && data[1] == manufacturerId
            && data[4] == formatId)
        {
            // Only messages of 8 to ImportMessage::maximumSize bytes with the expected header are
            // queued; others are dropped here.
            ImportMessage message;
            std::copy (data, data + size, message.bytes);
            message.size = size;
            importQueue.push (message);
        }
        // Returns at once in either case; the queued import runs later on the message thread
        // through deliverHandedOver.
        return;
    }
    importNow (data, size, saveToFile, folderName, onMessageThread);
}

void SysexHandler::importNow (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName,
                              bool onMessageThread)
{
    // Eight bytes is the least a message can be: the seven-byte header plus the final byte. Bytes
    // 1 and 4 must match manufacturerId and formatId.
    if (params == nullptr || data == nullptr || size < 8 || data[0] != 0xF0 || data[1] != manufacturerId
        || data[4] != formatId)
        return;

    // What earlier imports on the audio thread left behind comes first: their name must not
    // replace this one's later.
    if (onMessageThread)
        deliverHandedOver();

    // Byte 2 selects the kind; any other value is ignored after the hand-over has run.
    switch (data[2])
    {
        case kindTone: importTone (data, size, saveToFile, onMessageThread); break;
        case kindParameter: importParameters (data, size); break;
        case kindBulk: importBulk (data, size, saveToFile, folderName, onMessageThread); break;
        default: break;
    }
}

void SysexHandler::resetForImport (bool onMessageThread)
{
    // Every parameter returns to its default before a tone is applied, so values a message does
    // not carry never linger from the previous sound.
    for (auto it = params->parameterMap.begin(); it != params->parameterMap.end(); ++it)
    {
        auto* parameter = it.getValue();
        // The sysex switch is left alone: resetting it would stop the reception of the
        // messages that follow in the same dump.
        if (parameter == nullptr || it.getKey() == vek::paramSysexEnabled)
            continue;
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // Off the message thread only the flag is set; deliverHandedOver performs the reset there
    // later.
    if (onMessageThread)
        params->presetData.reset();
    else
        catalogueResetPending = true; // the catalogue entry is the message thread's
}

void SysexHandler::setProgramName (const FixedName& name, bool onMessageThread)
{
    if (onMessageThread)
    {
        params->programName.set (name.toString());
        return;
    }
    // Only the newest name counts: a full queue gives up its oldest for it.
    FixedName dropped;
    // With the queue full, one pop frees a slot and the push is tried again; the oldest name is
    // discarded.
    while (! nameQueue.push (name))
        nameQueue.pop (dropped);
}

void SysexHandler::importTone (const juce::uint8* data, int size, bool saveToFile, bool onMessageThread)
{
    resetForImport (onMessageThread);

    FixedName name;
    // The data bytes between the seven-byte header and the final byte; e.g. a 54-byte message
    // gives 46.
    const int count = (size - 8) % 256;
    for (int k = 0; k < count; ++k)
    {
        const juce::uint8 byte = data[7 + k];
        // The first toneParameterCount bytes are values by sysex index and the next toneNameLength
        // are name codes; any further bytes are ignored.
        if (k < toneParameterCount)
        {
            if (params->idBySysexIndex.contains (k))
                setValue (params->idBySysexIndex[k], byte, true);
        }
        else if (k < toneParameterCount + toneNameLength)
        {
            // Codes above highestNameCode are skipped, as are 63 and 64, which give no character.
            if (byte <= highestNameCode)
                if (const auto c = nameCharacter (byte))
                    name.append ((char) c);
        }
    }

    // A tone with no name characters keeps the current program name; an all-space name is set as
    // empty after trimming.
    if (name.length > 0)
        setProgramName (name.trimmed(), onMessageThread);

    // getDirectory with an empty name makes a folder named after the current date. The untrimmed
    // name is passed on, and saveCurrentPresetToFile numbers the file when it is blank.
    if (saveToFile)
        saveCurrentPresetToFile (name.toString(), getDirectory ({}));
}

void SysexHandler::importParameters (const juce::uint8* data, int size)
{
    // Nine bytes hold one index byte plus header and final byte; shorter messages change nothing.
    if (size < 9)
        return;
    // Pairs follow the header, index at 7 + 2j and value at 8 + 2j. e.g. size 12 gives j = 0 and
    // 1, reading bytes 7, 8, 9 and 10, and stops when 2j reaches size - 8 = 4.
    for (int j = 0; 2 * j < size - 8; ++j)
    {
        const int index = data[7 + 2 * j];
        // Indices beyond the tone parameters or without a mapped id are skipped, so stray pairs
        // cannot reach other parameters.
        if (index < toneParameterCount && params->idBySysexIndex.contains (index))
            setValue (params->idBySysexIndex[index], data[8 + 2 * j], true);
    }
}

void SysexHandler::importBulk (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName,
                               bool onMessageThread)
{
    resetForImport (onMessageThread);

    std::array<juce::uint8, 128> unpacked {};
    // Unpacking fails for messages shorter than bulkMessageMinimumSize, and byte 5 must be 0x20;
    // either failure ends the import after the reset.
    if (! unpackBulkData (data, size, unpacked) || data[5] != 0x20)
        return;

    // Byte 8 is the first tone's number; tone i is numbered firstTone + i in its program name.
    const int firstTone = data[8];
    juce::File folder;
    if (saveToFile)
        folder = getDirectory (folderName);

    // Every tone of the dump is kept: while saving to files each one is saved right after it
    // is applied (otherwise only the last tone would survive the import). The name left is the
    // last named tone's.
    bool anyNamed = false;
    FixedName lastProgramName;
    for (int i = 0; i < bulkToneCount; ++i)
    {
        FixedName toneName, programName;
        // Records lie bulkRecordSize bytes apart in the unpacked data, and each one is applied
        // over the values the previous tone left.
        if (applyBulkTone (unpacked.data() + i * bulkRecordSize, firstTone + i, i == bulkToneCount - 1, toneName,
                           programName))
        {
            anyNamed = true;
            lastProgramName = programName;
            // On the message thread each named tone's name is set at once, so the file saved next
            // carries it; off it, only the last name is queued after the loop.
            if (onMessageThread)
                setProgramName (programName, true);
        }
        if (saveToFile)
            saveCurrentPresetToFile (toneName.trimmed().length > 0 ? params->programName.get() : juce::String(), folder);
    }
    if (anyNamed && ! onMessageThread)
        setProgramName (lastProgramName, false);
}

bool SysexHandler::unpackBulkData (const juce::uint8* message, int size, std::array<juce::uint8, 128>& data)
{
    if (message == nullptr || size < bulkMessageMinimumSize)
        return false;
    for (int k = 0; k < 128; ++k)
        data[(size_t) k] = (juce::uint8) (message[9 + 2 * k] | ((message[10 + 2 * k] & 0x0F) << 4));
    return true;
}

void SysexHandler::decodeBulkTone (const juce::uint8* record, std::array<juce::uint8, toneParameterCount>& values,
                                   juce::String& name)
{
    decodeBulkValues (record, values);
    name = decodeBulkName (record).toString();
}

SysexHandler::FixedName SysexHandler::decodeBulkName (const juce::uint8* record) noexcept
{
    FixedName name;
    for (int k = 21; k <= 30; ++k)
        if (const auto c = nameCharacter (record[k] & 0x3F))
            name.append ((char) c);
    return name;
}

void SysexHandler::decodeBulkValues (const juce::uint8* r, std::array<juce::uint8, toneParameterCount>& v) noexcept
{
    // bits2 joins the top bits of two bytes, the first one high; e.g. r[5] = 0x80 and r[6] = 0x00
    // give 2. bits3 does the same for three bytes.
    auto bits2 = [r] (int high, int low) { return (juce::uint8) ((bit7 (r[high]) << 1) | bit7 (r[low])); };
    auto bits3 = [r] (int high, int mid, int low) {
        return (juce::uint8) ((bit7 (r[high]) << 2) | (bit7 (r[mid]) << 1) | bit7 (r[low]));
    };

    v[0] = bits2 (5, 6);       // DcoEnvMode
    v[1] = bits2 (7, 8);       // VcfEnvMode
    v[2] = bits2 (9, 10);      // VcaEnvMode
    v[3] = bits2 (17, 18);     // DcoWavePulse
    v[4] = bits3 (14, 15, 16); // DcoWaveSaw
    v[5] = bits3 (11, 12, 13); // DcoWaveSub
    v[6] = bits2 (21, 22);     // DcoRange
    v[7] = bits2 (23, 24);     // DcoSubLevel
    v[8] = bits2 (25, 26);     // Noise
    v[9] = bits2 (19, 20);     // HpfCutoff
    v[10] = (juce::uint8) bit7 (r[4]); // DcoChorusSwitch
    v[11] = low7 (r[3]);       // DcoLfoMod
    v[12] = low7 (r[4]);       // DcoEnvMod
    // Bytes 0 to 2 each hold two four-bit amounts. setValue widens these from 0..15 to 7..127
    // through isWidenedOnInput.
    v[13] = (juce::uint8) (r[0] >> 4);   // DcoAtMod
    v[14] = low7 (r[5]);       // DcoPwmDepth
    v[15] = low7 (r[6]);       // DcoPwmRate
    v[16] = low7 (r[7]);       // VcfCutoff
    v[17] = low7 (r[8]);       // VcfResonance
    v[18] = low7 (r[10]);      // VcfLfoMod
    v[19] = low7 (r[9]);       // VcfEnvMod
    v[20] = (juce::uint8) (r[0] & 0x0F); // VcfKeyFollow
    // Byte 1 holds both aftertouch amounts; like bytes 0 and 2 it carries the first one (by
    // index) in its high half.
    v[21] = (juce::uint8) (r[1] >> 4);   // VcfAftertouch
    v[22] = low7 (r[11]);      // VcaLevel
    v[23] = (juce::uint8) (r[1] & 0x0F); // VcaAftertouch
    v[24] = low7 (r[12]);      // LfoRate
    v[25] = low7 (r[13]);      // LfoDelay
    v[26] = low7 (r[14]);      // EnvAttackTime
    v[27] = low7 (r[15]);      // EnvAttackLevel
    v[28] = low7 (r[16]);      // EnvBreakTime
    v[29] = low7 (r[17]);      // EnvBreakLevel
    v[30] = low7 (r[18]);      // EnvDecayTime
    v[31] = low7 (r[19]);      // EnvSustainLevel
    v[32] = low7 (r[20]);      // EnvReleaseTime
    v[33] = (juce::uint8) (r[2] >> 4);   // EnvKeyFollow
    // Seven bits: bit 6 of byte 30 as bit 6, then bits 6 and 7 of bytes 29, 28 and 27 as bits 5-4,
    // 3-2 and 1-0; e.g. all of them set give 127.
    v[34] = (juce::uint8) ((((r[30] >> 6) & 1) << 6) | (top2 (r[29]) << 4) | (top2 (r[28]) << 2) | top2 (r[27])); // ChorusRate
    v[35] = (juce::uint8) (r[2] & 0x0F); // BenderRange
}

bool SysexHandler::applyBulkTone (const juce::uint8* record, int toneNumber, bool notifyHost, FixedName& name,
                                  FixedName& programName)
{
    std::array<juce::uint8, toneParameterCount> values {};
    decodeBulkValues (record, values);
    name = decodeBulkName (record);

    // Indices without a mapped id are skipped, leaving those parameters at the values the reset
    // gave them.
    for (int index = 0; index < toneParameterCount; ++index)
        if (params->idBySysexIndex.contains (index))
            setValue (params->idBySysexIndex[index], values[(size_t) index], notifyHost);

    // A nameless tone leaves programName untouched and returns false, so callers keep the current
    // name.
    if (name.length == 0)
        return false;
    // "NNN name": the tone number with at least three digits.
    char digits[12];
    int count = 0;
    // Digits are collected least significant first, and count == 0 forces one pass so that 0 gives
    // "0". Negative tone numbers count as 0.
    for (unsigned int n = (unsigned int) juce::jmax (0, toneNumber); count == 0 || n > 0; n /= 10)
        digits[count++] = (char) ('0' + n % 10);
    programName = {};
    // Padded to three digits; e.g. tone 7 named "  Brass " gives "007 Brass", while 1234 keeps all
    // four digits.
    for (int i = count; i < 3; ++i)
        programName.append ('0');
    while (count > 0)
        programName.append (digits[--count]);
    programName.append (' ');
    programName.append (name.trimmed());
    return true;
}

juce::String SysexHandler::singleBulkPresetImport (const juce::uint8* record, int toneNumber, bool notifyHost)
{
    if (params == nullptr || record == nullptr)
        return {};
    FixedName name, programName;
    // The name goes to the message thread directly, or through the queue when called from
    // elsewhere.
    if (applyBulkTone (record, toneNumber, notifyHost, name, programName))
        setProgramName (programName, isOnMessageThread());
    // Returns the untrimmed tone name, empty when the record has none.
    return name.toString();
}

//==============================================================================
juce::String SysexHandler::presetFolderPath()
{
    // The settings store comes before the processor; with neither the path is empty and
    // getDirectory returns no folder.
    if (settingsStore != nullptr)
        return settingsStore->getDefaultPresetDirectory();
    if (processor != nullptr)
        return processor->getDefaultPresetDirectory();
    return {};
}

juce::File SysexHandler::getDirectory (juce::String name)
{
    const juce::String base = presetFolderPath();
    if (base.isEmpty() || ! juce::File::isAbsolutePath (base))
        return {};

    // A blank or all-space name gives a dated folder ending in " sysex import"; any other name is
    // made safe through makeSafePresetName first.
    const juce::String folderName = name.trim().isEmpty()
                                        ? juce::Time::getCurrentTime().formatted ("%Y-%m-%d") + " sysex import"
                                        : VekPropertiesBase::makeSafePresetName (name);
    const juce::File folder = juce::File (base).getChildFile (folderName);
    // saveCurrentPresetToFile checks isDirectory, so a folder that could not be made only stops
    // the save.
    folder.createDirectory();
    return folder;
}

void SysexHandler::saveCurrentPresetToFile (juce::String name, juce::File folder)
{
    if (processor == nullptr || params == nullptr || folder == juce::File() || ! folder.isDirectory())
        return;

    const juce::String extension = vek::presetFileNameExtension;
    juce::File target;
    const juce::String programName = params->programName.get().trim();
    // Numbered when either the given name or the current program name is blank. Otherwise the file
    // is named after the program name, not after the name passed in.
    if (name.trim().isEmpty() || programName.isEmpty())
    {
        // Unnamed tones are numbered; numbers already taken in the folder are skipped, so an
        // earlier import is never replaced.
        for (int tries = 0; tries < maximumUnnamedTries && target == juce::File(); ++tries)
        {
            // unnamedPresetCounter keeps counting across calls and imports; e.g. "Preset 007" then
            // "Preset 008". paddedLeft gives at least three digits, and a taken number is passed
            // over.
            const juce::File candidate =
                folder.getChildFile ("Preset " + juce::String (unnamedPresetCounter++).paddedLeft ('0', 3) + "." + extension);
            if (! candidate.exists())
                target = candidate;
        }
    }
    else
    {
        target = VekPropertiesBase::makeFreePresetFile (folder, programName, extension);
    }

    // Checked once more just before saving: no target found, a file that exists by now, or a
    // target outside folder stops the save.
    if (target == juce::File() || target.exists() || ! target.isAChildOf (folder))
        return;
    processor->savePreset (target.getFullPathName());
}

//==============================================================================
void SysexHandler::deliverPendingWork()
{
    // Runs the same hand-over as the timer, on demand.
    deliverHandedOver();
}

void SysexHandler::deliverHandedOver()
{
    if (params == nullptr)
        return;
    // exchange (false) clears the flag as it reads it, so a reset requested once is done once.
    if (catalogueResetPending.exchange (false))
        params->presetData.reset();

    bool any = false;
    FixedName name, newest;
    // Drains the whole queue but keeps only the newest name; older ones are overtaken.
    while (nameQueue.pop (name))
    {
        newest = name;
        any = true;
    }
    if (any)
        params->programName.set (newest.toString());

    // Imports that save files, in the order they arrived; each one sets its own name.
    ImportMessage message;
    // Queued file imports run after the name, in arrival order, so their own names replace it;
    // each runs as a message-thread import with saving on.
    while (importQueue.pop (message))
        importNow (message.bytes, message.size, true, {}, true);
}

void SysexHandler::timerCallback()
{
    deliverHandedOver();
}

//==============================================================================
bool SysexHandler::pushOutgoing (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    // Messages larger than one slot are refused with false; copying into a fixed slot needs no
    // allocation.
    if (size <= 0 || size > OutgoingMessage::maximumSize)
        return false;
    OutgoingMessage outgoing;
    std::copy (message.getRawData(), message.getRawData() + size, outgoing.bytes);
    outgoing.size = size;
    return outgoingQueue.push (outgoing);
}

bool SysexHandler::pushParameterMessage (int index, int valueByte) noexcept
{
    OutgoingMessage outgoing;
    std::copy (std::begin (parameterHeader), std::end (parameterHeader), outgoing.bytes);
    // Index and value are masked to seven bits, as sysex data bytes must be; e.g. 200 becomes 72.
    outgoing.bytes[7] = (juce::uint8) (index & 0x7F);
    outgoing.bytes[8] = (juce::uint8) (valueByte & 0x7F);
    outgoing.bytes[9] = 0xF7;
    // Seven header bytes, index, value and the end byte.
    outgoing.size = 10;
    return outgoingQueue.push (outgoing);
}

bool SysexHandler::popOutgoing (juce::MidiMessage& message)
{
    OutgoingMessage outgoing;
    if (! outgoingQueue.pop (outgoing))
        return false;
    // Copy-assigned: JUCE 7.0.5's move assignment leaks a long message it replaces.
    const juce::MidiMessage taken (outgoing.bytes, outgoing.size, 0.0);
    message = taken;
    return true;
}

void SysexHandler::addOutgoingTo (juce::MidiBuffer& block, int samplePosition, int capacityBytes)
{
    int offset = VekMidiBlock::offsetAfter (block, samplePosition);
    // A message that did not fit stays in heldOutgoing with holdingOutgoing set, so the next block
    // tries it first and the order is kept.
    while (holdingOutgoing || outgoingQueue.pop (heldOutgoing))
    {
        holdingOutgoing = true;
        if (! VekMidiBlock::insertAt (block, offset, heldOutgoing.bytes, heldOutgoing.size, samplePosition, capacityBytes))
            return;
        // The offset moves past the inserted message so the next one follows it at the same sample
        // position.
        offset += VekMidiBlock::storedBytes (heldOutgoing.size);
        holdingOutgoing = false;
    }
}

juce::MidiMessage SysexHandler::makeParameterMessage (int index, int valueByte)
{
    // The same ten-byte layout as pushParameterMessage, built as a MidiMessage instead of a queue
    // slot.
    juce::uint8 bytes[10];
    std::copy (std::begin (parameterHeader), std::end (parameterHeader), bytes);
    bytes[7] = (juce::uint8) (index & 0x7F);
    bytes[8] = (juce::uint8) (valueByte & 0x7F);
    bytes[9] = 0xF7;
    return juce::MidiMessage (bytes, (int) sizeof (bytes), 0.0);
}

int SysexHandler::encodeValue (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 0;
    const float normalised = parameter->getValue();
    if (getIsFloatValue (parameter))
        return juce::jlimit (0, 127, (int) std::floor (127.0f * normalised + 0.5f));
    return juce::jlimit (0, 127, (int) parameter->convertFrom0to1 (normalised));
}

void SysexHandler::sendParameterChange (const juce::String& parameterId)
{
    if (params == nullptr || ! params->sysexIndexById.contains (parameterId))
        return;
    const int index = params->sysexIndexById[parameterId];
    // The unsigned cast also rejects negative indices, not only ones past the tone parameters.
    if ((unsigned int) index >= (unsigned int) toneParameterCount)
        return;
    if (auto* parameter = params->getParameter (parameterId))
        pushOutgoing (makeParameterMessage (index, encodeValue (parameter)));
}

juce::MidiMessage SysexHandler::makeToneParameterMessage (Params& p)
{
    // Header, then one index and value pair per mapped parameter in index order, the layout
    // importParameters reads back.
    juce::MemoryBlock bytes (parameterHeader, sizeof (parameterHeader));
    for (int index = 0; index < toneParameterCount; ++index)
    {
        if (! p.idBySysexIndex.contains (index))
            continue;
        auto* parameter = p.getParameter (p.idBySysexIndex[index]);
        if (parameter == nullptr)
            continue;
        const juce::uint8 pair[] = { (juce::uint8) index, (juce::uint8) encodeValue (parameter) };
        bytes.append (pair, sizeof (pair));
    }
    const juce::uint8 end = 0xF7;
    // The final byte closes the message after the last pair.
    bytes.append (&end, 1);
    return juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), 0.0);
}
