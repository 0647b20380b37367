// System exclusive in and out for tone dumps and parameter messages with manufacturer ID 0x41
// and format byte 0x23.
//
// In: a tone message (0x35) sets the 36 tone parameters and the program name; a parameter
// message (0x36) sets individual parameters; a bulk message (0x37) carries four packed tones.
// Tones can be saved as preset files while they are imported.
//
// Out: parameter changes are sent as 10-byte parameter messages through `outgoingQueue`,
// which block processing drains into the host's MIDI output at sample 0 (and from there to the
// MIDI output device). The queue has a fixed number of slots of fixed size, made up front, and
// takes producers on several threads (engine listener, editor) without a lock, so the engine's
// listener may push from the audio thread: nothing there allocates or waits.
//
// Threads: messages from the MIDI input arrive on the audio thread. Their parameter changes
// happen there at once, with the listeners (engine, MPE, editor) and the host told. Everything
// that touches files or the message-thread-only catalogue entry is handed to the message
// thread: an import that saves preset files is carried out there as a whole, so each saved file
// holds exactly the tone it is named after. An import that saves nothing leaves only its
// program name (decoded into fixed storage) and the emptying of the catalogue entry behind; a
// message-thread timer picks them up, so the audio thread neither allocates nor posts a
// message (posting one takes the message queue's lock and may grow it).
#pragma once

#include <array>
#include <atomic>
#include <limits>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "core/FixedQueue.h"

class Params;
class VekMidiProcessorBase;
class IVekProcessorInterface;
class VekPropertiesBase;

class SysexHandler : private juce::Timer
{
public:
    static constexpr juce::uint8 manufacturerId = 0x41;
    static constexpr juce::uint8 formatId = 0x23;
    static constexpr juce::uint8 kindTone = 0x35;
    static constexpr juce::uint8 kindParameter = 0x36;
    static constexpr juce::uint8 kindBulk = 0x37;
    static constexpr int toneParameterCount = 36;
    static constexpr int bulkRecordSize = 32;
    static constexpr int bulkToneCount = 4;
    static constexpr int bulkMessageMinimumSize = 266;
    static constexpr int toneNameLength = 10;

    // Any pointer may be null: without a parameter set nothing is imported, without a
    // processor or preset folder nothing is saved.
    SysexHandler (Params* params, VekMidiProcessorBase* midiProcessor, IVekProcessorInterface* processor,
                  VekPropertiesBase* settingsStore);
    ~SysexHandler() override;

    //==============================================================================
    // Import.

    // Imports one message. On the message thread it is carried out at once. On any other
    // thread (the audio thread's MIDI dispatch) parameter changes happen at once and the
    // program name and the emptied catalogue entry follow on the message thread, unless
    // saveToFile is set, in which case the whole import is handed to the message thread.
    // folderName names the sub-folder of the preset folder that a bulk message's tones are saved
    // into (empty: a dated folder).
    void receiveSysex (const juce::MidiMessage& message, bool saveToFile, juce::String folderName);
    // The same for a message read in place (the audio thread's dispatch: nothing is copied
    // unless the import is handed to the message thread).
    void receiveSysex (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName);

    // Applies one received value byte to the parameter with this ID (widening the six
    // four-bit amounts). The parameter listeners always see the change.
    void setValue (const juce::String& parameterId, juce::uint8 value, bool notifyHost);

    // True for parameters that travel as 127 x normalised value (128 or more steps), false for
    // those that travel as their plain value (choices, switches, DcoSubLevel, Noise).
    static bool getIsFloatValue (juce::RangedAudioParameter* parameter);

    // Applies one 32-byte bulk tone record; a named tone renames the program "NNN name" (from
    // other threads than the message thread, once the message thread has taken the name over).
    // Returns the tone's name (empty when it has none).
    juce::String singleBulkPresetImport (const juce::uint8* record, int toneNumber, bool notifyHost);

    // Message thread: saves the current state as a preset file in folder. A non-blank name
    // saves under the program name, a blank one as "Preset NNN". The file name is always a
    // legal name inside folder and never replaces an existing file.
    void saveCurrentPresetToFile (juce::String name, juce::File folder);

    // Message thread: the sub-folder of the preset folder for imports, created when missing.
    // An empty name gives "<yyyy-mm-dd> sysex import". juce::File() without a preset folder.
    juce::File getDirectory (juce::String name);

    // Message thread: runs the message-thread part of imports handed over from other threads
    // now, if any (normally the timer does it).
    void deliverPendingWork();

    // How often the message thread looks for program names left by audio-thread imports.
    static constexpr int handOverIntervalMs = 20;

    //==============================================================================
    // Decoding, exposed for the editor's import and for tests.

    // The 128 data bytes of a bulk message (false when it is shorter than 266 bytes).
    static bool unpackBulkData (const juce::uint8* message, int size, std::array<juce::uint8, 128>& data);

    // The 36 value bytes (as a tone message would carry them, by sysex index) and the name of
    // one 32-byte bulk tone record.
    static void decodeBulkTone (const juce::uint8* record, std::array<juce::uint8, toneParameterCount>& values,
                                juce::String& name);

    // The character of a name code, or 0 for codes that give none (63 and above).
    static juce::juce_wchar nameCharacter (int code) noexcept;

    //==============================================================================
    // Outgoing.

    // One waiting outgoing message, stored in place.
    struct OutgoingMessage
    {
        static constexpr int maximumSize = 96; // the whole-tone message is 80 bytes
        juce::uint8 bytes[maximumSize];
        int size = 0;
    };
    static constexpr size_t outgoingQueueSize = 1024;

    // Any thread: appends one message to the outgoing queue; false (the message dropped) when
    // it is longer than OutgoingMessage::maximumSize or the queue is full.
    bool pushOutgoing (const juce::MidiMessage& message);
    // The same for a parameter message, without making a message object (audio thread).
    bool pushParameterMessage (int index, int valueByte) noexcept;
    // The next waiting message, false when none.
    bool popOutgoing (juce::MidiMessage& message);
    // Block processing: moves the waiting messages into block at samplePosition, after the
    // events there, without walking the block and without taking it past capacityBytes (what
    // does not fit waits for the next block, in order).
    void addOutgoingTo (juce::MidiBuffer& block, int samplePosition, int capacityBytes = std::numeric_limits<int>::max());

    // F0 41 36 00 23 20 01 index value F7.
    static juce::MidiMessage makeParameterMessage (int index, int valueByte);
    // The value byte of a parameter: floor(127 x normalised + 0.5) for 0..127 parameters,
    // the truncated plain value for the others.
    static int encodeValue (juce::RangedAudioParameter* parameter);
    // Pushes the parameter message for one change; nothing for parameters outside the 36 tone
    // parameters.
    void sendParameterChange (const juce::String& parameterId);
    // The whole tone as one parameter message (36 pairs in index order, 80 bytes): the
    // editor's SEND.
    static juce::MidiMessage makeToneParameterMessage (Params& params);

    //==============================================================================
    Params* params;
    VekMidiProcessorBase* midiProcessor;
    FixedQueue<OutgoingMessage> outgoingQueue { outgoingQueueSize };
    // Taken from the queue by addOutgoingTo but not yet in a block (it did not fit); first out
    // next time. Audio thread only.
    OutgoingMessage heldOutgoing;
    bool holdingOutgoing = false;
    IVekProcessorInterface* processor;
    VekPropertiesBase* settingsStore;
    int unnamedPresetCounter = 0;

private:
    // A name in place: a tone's ten characters, or "NNN " and those of a bulk tone.
    struct FixedName
    {
        static constexpr int capacity = 16;
        char text[capacity] {};
        int length = 0;

        void append (char c) noexcept;
        void append (const FixedName& other) noexcept;
        // Without leading and trailing spaces (the only blank a name code gives).
        FixedName trimmed() const noexcept;
        juce::String toString() const;
    };

    void timerCallback() override;

    // True on the message thread (or where there is none), false on the audio thread and any
    // other: the render thread is recognised without asking JUCE, whose answer takes a lock.
    static bool isOnMessageThread();

    void importNow (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName,
                    bool onMessageThread);
    void importTone (const juce::uint8* data, int size, bool saveToFile, bool onMessageThread);
    void importParameters (const juce::uint8* data, int size);
    void importBulk (const juce::uint8* data, int size, bool saveToFile, const juce::String& folderName,
                     bool onMessageThread);
    // Every parameter back to its default, the catalogue entry emptied (on the message thread:
    // from another thread it is left to the timer).
    void resetForImport (bool onMessageThread);
    // Applies one bulk tone record; true when it is named, with its name and the program name
    // "NNN name" it gives. Allocates nothing.
    bool applyBulkTone (const juce::uint8* record, int toneNumber, bool notifyHost, FixedName& name,
                        FixedName& programName);
    static void decodeBulkValues (const juce::uint8* record, std::array<juce::uint8, toneParameterCount>& values) noexcept;
    static FixedName decodeBulkName (const juce::uint8* record) noexcept;
    // Sets the program name now on the message thread, else leaves it to the timer.
    void setProgramName (const FixedName& name, bool onMessageThread);
    // Message thread: carries out what audio-thread imports left behind, in order.
    void deliverHandedOver();
    juce::String presetFolderPath();

    // An import that saves files, handed from the audio thread to the message thread in a slot
    // made up front. A bank message is 266 bytes; longer messages are not taken while saving.
    struct ImportMessage
    {
        static constexpr int maximumSize = 1024;
        juce::uint8 bytes[maximumSize];
        int size = 0;
    };
    FixedQueue<ImportMessage> importQueue { 64 };
    // What imports that save nothing leave for the message thread: the catalogue entry to empty
    // and their program names in order of arrival (only the newest counts; a full queue gives
    // up its oldest name for the newest).
    std::atomic<bool> catalogueResetPending { false };
    FixedQueue<FixedName> nameQueue { 16 };

    JUCE_DECLARE_NON_COPYABLE (SysexHandler)
};
