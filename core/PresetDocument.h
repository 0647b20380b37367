// The preset document: one XML document that carries a whole sound. It is a preset file, the
// host's saved state and (as a list of them) the factory bank.
//
//   <vek curprogram="0" version="9" author=".." description=".." soundbank=".." tags="..">
//     <programs>
//       <program sysexMidiChannel=".." path=".." programname=".." Volume=".." ...85 parameters>
//         <tuningtable name=".."> 128 x <entry tuning=".."/> </tuningtable>
//         <Chord midiNote0=".." ... midiNote5=".."/>
//         <midimap> <map param=".." controllernumber=".."/> ... </midimap>
//         <voicetunings> 6 x <voicetuning cutoff detune attack decay release pan/> </voicetunings>
//         <MpeSettings crossfade1 crossfade2 rise fall bipolarTimbre pressureScale/>
//
// The writer always writes every part. The reader is lenient (missing values take fixed
// defaults, unknown elements and attributes are ignored, element names match without case).
// A preset the user loads never overwrites what the user has locked: FX, sysex, tuning,
// chord, MIDI map, voice calibration and MPE settings. The host's saved state is the one
// exception: it is the project as it was saved, so it comes back whole whatever is locked. Numbers that are not finite are treated as missing, and
// values that side tables cannot hold are skipped or limited, never written out of bounds.
//
// The processor reaches its parts through PresetDocumentState, so the format lives in one
// place and can be exercised without a whole processor.
#pragma once

#include "core/Params.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The six MPE settings that presets carry.
struct PresetMpeSettings
{
    float crossfade1 = 1.0f;
    float crossfade2 = 0.0f;
    float rise = 0.1f;
    float fall = 0.1f;
    bool bipolarTimbre = true;
    float pressureScale = 1.0f;
};

// The six raw calibration values of one voice-calibration record, each 0..1, 0.5 neutral.
struct PresetVoiceCalibration
{
    float cutoff = 0.5f;
    float detune = 0.5f;
    float attack = 0.5f;
    float decay = 0.5f;
    float release = 0.5f;
    float pan = 0.5f;
};

// Everything the document reads and writes besides the parameter set. A part whose owner is
// not present answers has...() == false: the writer then leaves its element out and the
// reader leaves it alone.
class PresetDocumentState
{
public:
    virtual ~PresetDocumentState() = default;

    virtual Params& getParams() = 0;

    virtual int getSysexMidiChannel() = 0;
    virtual void setSysexMidiChannel (int channel) = 0;

    // Arms the preset-change fade when a voice is sounding; called on the message thread only.
    virtual void armPresetFade() = 0;

    // Locks (the MIDI lock lives in the parameter set's MIDI map).
    virtual bool isFxLocked() = 0;
    virtual bool isSysexLocked() = 0;
    virtual bool isTuningLocked() = 0;
    virtual bool isChordLocked() = 0;
    virtual bool isVoiceCalibrationLocked() = 0;
    virtual bool isMpeLocked() = 0;

    // Tuning table: 128 pitches in semitones and the tuning's name.
    virtual bool hasTuning() = 0;
    virtual float getTuningEntry (int note) = 0;
    virtual void setTuningEntry (int note, float semitones) = 0;
    virtual juce::String getTuningName() = 0;
    virtual void setTuningName (const juce::String& name) = 0;
    virtual void resetTuning() = 0; // equal temperament, empty name

    // Chord memory: six slots, -1 empty.
    virtual bool hasChordMemory() = 0;
    virtual int getChordNote (int slot) = 0;
    virtual void setChordNote (int slot, int note) = 0;
    virtual void resetChord() = 0; // all slots empty, count 0, recording off

    // Voice calibration records.
    virtual int getVoiceCalibrationCount() = 0;
    virtual PresetVoiceCalibration getVoiceCalibration (int record) = 0;
    virtual void setVoiceCalibration (int record, const PresetVoiceCalibration& values) = 0;
    virtual void resetVoiceCalibration() = 0;

    // MPE settings; mpeSettingsLoaded tells an open MPE dialog to reload ("StateChanged").
    virtual bool hasMpeSettings() = 0;
    virtual PresetMpeSettings getMpeSettings() = 0;
    virtual void resetMpeSettings() = 0; // start values, bend range 1
    virtual void setMpeSettings (const PresetMpeSettings& settings) = 0;
    virtual void mpeSettingsLoaded() = 0;
};

namespace PresetDocument
{
inline constexpr int formatVersion = 9;
inline constexpr int tuningTableSize = 128;
inline constexpr int chordSlots = 6;

// Where a document comes from. The locks guard the current sound against presets; a host
// restoring its project wants everything back as it was saved.
enum class Source
{
    preset,
    hostState
};

// A new document of the current state. A non-empty name first becomes the program name.
juce::XmlElement write (PresetDocumentState& state, const juce::String& name);

// Restores the state from a document; null or a foreign root changes nothing. A non-empty
// name becomes the program name after the parameters are set. A preset honours the locks;
// host state restores every part as saved, whatever is locked.
void read (PresetDocumentState& state, juce::XmlElement* xml, const juce::String& name,
           Source source = Source::preset);

// Parses text, sets the program path and restores from the document with name. Refused
// (nothing changes, not even the path) while MIDI learn is on and for text larger than
// vek::maxPresetDocumentBytes; text that is no XML document only sets the path. The result
// says why nothing was loaded.
juce::Result loadFromText (PresetDocumentState& state, const juce::String& text, const juce::String& path,
                           const juce::String& name);

// Loads the preset file at path (an absolute path to an existing file of at most
// vek::maxPresetDocumentBytes, not a folder); anything else changes nothing and the result
// says why, in words for the user. The program name becomes the file's name.
juce::Result loadFromFile (PresetDocumentState& state, const juce::String& path);

// The document as preset-file text: XML declaration, 60-column wrapping, CR LF line ends.
juce::String toFileText (const juce::XmlElement& document);

// Writes the current state as the preset file at path, named after the file, through the safe
// writer (an existing file is replaced whole or not at all). The program name and path change
// only when the file was written; false otherwise.
bool saveToFile (PresetDocumentState& state, const juce::String& path);
} // namespace PresetDocument
