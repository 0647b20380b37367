// Named texts shared by the processor and the editor: parameter IDs (also the attribute
// names of the preset document), catalogue attribute names, settings keys and the preset
// file extension. IDs are case-sensitive and some are irregular on purpose: stored presets
// and host projects carry them as they are.
#pragma once

namespace vek
{
// Catalogue attributes of the preset document's root element.
inline constexpr const char* AuthorXmlName = "author";
// Renaming any of these attribute strings leaves the text already stored in existing preset files
// under the old name, where the new one would not find it.
inline constexpr const char* SoundbankXmlName = "soundbank";
inline constexpr const char* TagsXmlName = "tags";
inline constexpr const char* DescriptionXmlName = "description";

// Settings keys.
inline constexpr const char* midiProgramChangeDisabledProperty = "midiprogramchangedisabled";
inline constexpr const char* midiOutputDisabledProperty = "midioutputdisabled";
// This key and the two above are all lower case, while the directory and device keys below use
// camel case, so each key has to be copied exactly as written.
inline constexpr const char* keyboardVisibleProperty = "keyboardvisible";
inline constexpr const char* tuningDirectoryProperty = "tuningDirectory";
inline constexpr const char* sysexDirectoryProperty = "sysexDirectory";
inline constexpr const char* midiDeviceNameProperty = "midiDeviceName";
// This is the only settings key that starts with a capital letter; since keys are case-sensitive
// text, "browserScale" would be a different key.
inline constexpr const char* browserScaleProperty = "BrowserScale";

// Preset files end in "." plus this extension.
inline constexpr const char* presetFileNameExtension = "vekvornex";

// The largest preset document any reader takes (preset files, the browser's catalogue scan, the
// state a host restores). Ours are a few kilobytes; anything this large is not one of them,
// and reading it would stall the editor and every later state save.
inline constexpr int maxPresetDocumentBytes = 4 * 1024 * 1024;

// IDs of the 85 host parameters, in host order.
inline constexpr const char* paramVolume = "Volume";
inline constexpr const char* paramDcoEnvMode = "DcoEnvMode";
inline constexpr const char* paramVcfEnvMode = "VcfEnvMode";
inline constexpr const char* paramVcaEnvMode = "VcaEnvMode";
inline constexpr const char* paramDcoWavePulse = "DcoWavePulse";
inline constexpr const char* paramDcoWaveSaw = "DcoWaveSaw";
inline constexpr const char* paramDcoWaveSub = "DcoWaveSub";
inline constexpr const char* paramDcoRange = "DcoRange";
// Together with paramNoise below, this is one of the named exceptions that SysexHandler sends and
// receives as its plain value rather than as 127 x normalised value.
inline constexpr const char* paramDcoSubLevel = "DcoSubLevel";
inline constexpr const char* paramNoise = "Noise";
inline constexpr const char* paramHpfCutoff = "HpfCutoff";
inline constexpr const char* paramDcoChorusSwitch = "DcoChorusSwitch";
inline constexpr const char* paramDcoLfoMod = "DcoLfoMod";
inline constexpr const char* paramDcoEnvMod = "DcoEnvMod";
inline constexpr const char* paramDcoAtMod = "DcoAtMod";
inline constexpr const char* paramDcoPwmDepth = "DcoPwmDepth";
inline constexpr const char* paramDcoPwmRate = "DcoPwmRate";
inline constexpr const char* paramVcfCutoff = "VcfCutoff";
inline constexpr const char* paramVcfResonance = "VcfResonance";
inline constexpr const char* paramVcfLfoMod = "VcfLfoMod";
inline constexpr const char* paramVcfEnvMod = "VcfEnvMod";
inline constexpr const char* paramVcfKeyFollow = "VcfKeyFollow";
// The constant's name shortens the ID: code uses paramVcfAt, while stored presets and host
// projects carry "VcfAftertouch".
inline constexpr const char* paramVcfAt = "VcfAftertouch";
inline constexpr const char* paramVcaLevel = "VcaLevel";
// This follows the same pattern as paramVcfAt, with the ID spelling out Aftertouch.
inline constexpr const char* paramVcaAt = "VcaAftertouch";
inline constexpr const char* paramLfoRate = "LfoRate";
inline constexpr const char* paramLfoDelay = "LfoDelay";
inline constexpr const char* paramEnvAttackTime = "EnvAttackTime";
inline constexpr const char* paramEnvAttackLevel = "EnvAttackLevel";
inline constexpr const char* paramEnvBreakTime = "EnvBreakTime";
inline constexpr const char* paramEnvBreakLevel = "EnvBreakLevel";
inline constexpr const char* paramEnvDecayTime = "EnvDecayTime";
inline constexpr const char* paramEnvSustainLevel = "EnvSustainLevel";
inline constexpr const char* paramEnvReleaseTime = "EnvReleaseTime";
inline constexpr const char* paramEnvKeyFollow = "EnvKeyFollow";
inline constexpr const char* paramChorusRate = "ChorusRate";
inline constexpr const char* paramBenderRange = "BenderRange";
// The ID carries a "Master" prefix that the constant name drops.
inline constexpr const char* paramFineTune = "MasterFineTune";
inline constexpr const char* paramModWheelVcfRange = "ModWheelVcfRange";
inline constexpr const char* paramModWheelDcoLfo = "ModWheelDcoLfo";
inline constexpr const char* paramModWheelVcfLfo = "ModWheelVcfLfo";
inline constexpr const char* paramNumberOfVoices = "NumberOfVoices";
inline constexpr const char* paramPortamentoMode = "PortamentoMode";
inline constexpr const char* paramPortamentoTime = "PortamentoTime";
inline constexpr const char* paramLfoWaveform = "LfoWaveform";
inline constexpr const char* paramLfoSync = "LfoSync";
inline constexpr const char* paramLfoTrigger = "LfoTrigger";
// The ID spells out "Invert" where the constant name has "Inv".
inline constexpr const char* paramLfoInv = "LfoInvert";
// The constant name and the ID text differ here ("Mts" against "mps"); the ID text is what gets
// stored, so it stays as written.
inline constexpr const char* paramMtsEnabled = "mpsEnabled";
inline constexpr const char* paramMpeEnabled = "mpeEnabled";
inline constexpr const char* paramSysexEnabled = "sysexEnabled";
inline constexpr const char* paramResonanceBoost = "resonanceBoost";
// This is named paramBassBoostFrequency in code, but its ID text is resonanceBoostFrequency, next
// to the resonanceBoost ID above.
inline constexpr const char* paramBassBoostFrequency = "resonanceBoostFrequency";
inline constexpr const char* paramSpecialSawVolume = "specialSawVolume";
inline constexpr const char* paramSpecialPulseVolume = "specialPulseVolume";
inline constexpr const char* paramSpecialPulseSync = "specialPulseSync";
inline constexpr const char* paramSpecialPulseTune = "specialPulseTune";
inline constexpr const char* paramSpecialPulseFineTune = "specialPulseFineTune";
inline constexpr const char* paramSpecialPulseDcoEnv = "specialPulseDcoEnv";
inline constexpr const char* paramSpecialPulseDcoLfo = "specialPulseDcoLfo";
inline constexpr const char* paramUnisonoVoices = "UnisonoVoices";
inline constexpr const char* paramUnisonoDetune = "UnisonoDetune";
inline constexpr const char* paramUnisonoSpread = "UnisonoSpread";
// The ID drops the "Mode" that the constant name carries.
inline constexpr const char* paramRoundRobinMode = "RoundRobin";
inline constexpr const char* paramOctave = "Octave";
inline constexpr const char* paramNoDcOffset = "NoDcOffset";
// The four arp IDs are all lower case, unlike most host IDs, and stay that way because stored
// presets and host projects carry them as they are.
inline constexpr const char* paramArpRate = "arprate";
inline constexpr const char* paramArpRange = "arprange";
inline constexpr const char* paramArpMode = "arpmode";
inline constexpr const char* paramArpSyncMode = "arpsyncmode";
inline constexpr const char* paramReverbDryWet = "reverbDryWet";
inline constexpr const char* paramReverbSize = "reverbSize";
inline constexpr const char* paramReverbDelay = "reverbDelay";
inline constexpr const char* paramReverbTone = "reverbTone";
inline constexpr const char* paramDelayDryWet = "delayDryWet";
inline constexpr const char* paramDelayTime = "delayTime";
inline constexpr const char* paramDelaySync = "delaySync";
inline constexpr const char* paramDelaySpread = "delaySpread";
inline constexpr const char* paramDelayTone = "delayTone";
inline constexpr const char* paramDelayFeedback = "delayFeedback";
inline constexpr const char* paramEqBellFreq = "eqBellFreq";
inline constexpr const char* paramEqBellQ = "eqBellQ";
inline constexpr const char* paramEqBellGain = "eqBellGain";
// Unlike the other host IDs, the ID text itself starts with "param"; changing it would part it
// from the text already stored.
inline constexpr const char* paramPortamentoTimeMode = "paramPortamentoTimeMode";
// This is the last host ID: the list from paramVolume to here holds the 85 entries that
// numHostParameters counts.
inline constexpr const char* paramPortamentoChordOriginalMode = "portamentoChordOriginalMode";

// IDs of the nine parameters the host never sees.
inline constexpr const char* paramPitchWheel = "pitchwheel";
inline constexpr const char* paramModulationWheel = "modulationwheel";
inline constexpr const char* paramHold = "hold";
inline constexpr const char* paramPresetUp = "presetup";
inline constexpr const char* paramPresetDown = "presetdown";
// The ID text adds a "param" prefix, like paramPortamentoTimeMode among the host IDs.
inline constexpr const char* paramFxLock = "paramfxlock";
inline constexpr const char* paramMidiLearn = "midilearn";
inline constexpr const char* paramMidiClear = "midiclear";
inline constexpr const char* paramMidiLock = "midilock";

// Named for the modulation-wheel sensitivity; no parameter bears this ID.
inline constexpr const char* paramModWheelSensibility = "ModSense";

// This must match the number of host IDs listed above (Volume through portamentoChordOriginalMode,
// 85 lines); adding or removing one there means changing this count too.
inline constexpr int numHostParameters = 85;
// It counts pitchwheel through midilock; ModSense is not a parameter ID, so it is left out of the
// nine.
inline constexpr int numNonHostParameters = 9;
} // namespace vek
