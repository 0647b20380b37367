/*
 * Implements the MPE processor. The ramps and the bend smoother turn the sample rate into
 * per-sample coefficients. The instrument's callbacks write each MPE note's expression into the
 * record at its note number, start and stop the engine's notes, and copy each change into the
 * snapshot the editor reads. The switching methods pack requests from any thread into one atomic
 * word, which applyPendingChanges unpacks on the audio thread. The setters clamp every finite
 * value before it reaches a record.
 */
#include "core/VekMpeProcessor.h"

#include <algorithm>
#include <cmath>

#include "core/VekConstants.h"

namespace
{
constexpr float msPerSetting = 2000.0f;           // rise and fall settings 0..1 -> 0..2000 ms
constexpr float velocityPer14BitStep = 6.103888e-05f; // 1/16383
// Scales the smoother's time, given in samples at 44100 Hz, to the current rate.
constexpr float oneOver44100 = 2.2675737e-5f;
constexpr int maximumMasterRange = 96;

constexpr uint32_t requestModeChange = 1u;
constexpr uint32_t requestZoneMode = 2u;
constexpr uint32_t releaseAllBit = 4u;
// The range sits from bit 8 up, so it never overlaps the three flags.
constexpr int requestRangeShift = 8;
} // namespace

//==============================================================================
void MpeRamp::updateCoefficients() noexcept
{
    // Lengths in samples: rise 200 ms at 48000 Hz gives 9600, so riseStep = 1/9600 and fallCoef =
    // exp(-1/9600). A zero length gives a step of 1 and exp(-1) instead of dividing by zero.
    const float riseSamples = sampleRate * 0.001f * riseMs;
    const float fallSamples = sampleRate * 0.001f * fallMs;
    riseStep = riseSamples > 0.0f ? 1.0f / riseSamples : 1.0f;
    fallCoef = fallSamples > 0.0f ? std::exp (-1.0f / fallSamples) : std::exp (-1.0f);
}

void MpeRamp::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    updateCoefficients();
}

void MpeBendSmoother::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    output = 0.0f;
    // Time 200 at 48000 Hz gives feedback about 217.7 and gain about 1/218.7, so the smoothing
    // lasts as long in seconds at any rate.
    feedback = time * fs * oneOver44100;
    gain = 1.0f / (feedback + 1.0f);
}

void MpeNoteRecord::setSampleRate (float fs) noexcept
{
    timbreRamp.setSampleRate (fs);
    pressureRamp.setSampleRate (fs);
    bendSmoother.setSampleRate (fs);
}

//==============================================================================
VekMpeProcessor::VekMpeProcessor()
{
    instrument.setListener (this);
    for (auto& record : noteRecords)
    {
        // Each record reads the crossfades and the timbre mode through this pointer.
        record.settings = this;
        record.setSampleRate (placeholderSampleRate); // until the first block brings the host's rate
    }
    // The instrument starts outside legacy mode; switching it on here keeps isMpeOn false until a
    // zone is asked for and applied.
    instrument.enableLegacyMode();
}

VekMpeProcessor::~VekMpeProcessor()
{
    // Detaches before the members go, so the instrument, destroyed after this body, holds no
    // pointer here.
    instrument.setListener (nullptr);
    switchCallback = nullptr;
}

float VekMpeProcessor::skewPressure (float p, float b) noexcept
{
    // b = 0.5 gives p; b = 0 gives p squared, so p = 0.5 maps to 0.25. Both branches map 0 to 0
    // and 1 to 1.
    if (b <= 0.5f)
        return 2.0f * p * ((0.5f - b) * p + b);
    // Above 0.5 it blends p with 1-(1-p)^2: at b = 1, p = 0.5 maps to 0.75.
    const float q = 1.0f - p;
    return 2.0f * ((b - 0.5f) * (1.0f - q * q) + (1.0f - b) * p);
}

void VekMpeProcessor::setSampleRate (float fs) noexcept
{
    for (auto& record : noteRecords)
        record.setSampleRate (fs);
}

void VekMpeProcessor::resetSettings() noexcept
{
    bendRange = 1;
    crossfade1 = 1.0f;
    crossfade2 = 0.0f;
    rise = 0.1f;
    fall = 0.1f;
    bipolarTimbre = true;
    pressureScale = 1.0f;
}

//==============================================================================
void VekMpeProcessor::noteAdded (juce::MPENote note)
{
    if (instrument.isLegacyModeEnabled())
        return;

    // Records are indexed by the initial note number, so a bend never moves a note to another
    // record.
    const int n = note.initialNote;
    if (! isValidNote (n))
        return;

    auto& record = noteRecords[(size_t) n];
    // While starting is set, the three calls below make the setters jump the smoothed values to
    // the note's first expression instead of ramping from these zeros. The ramps take the rise and
    // fall settings as they are now: setting 0.1 gives 200 ms.
    record.starting = true;
    for (auto* ramp : { &record.pressureRamp, &record.timbreRamp })
    {
        ramp->riseMs = rise.load() * msPerSetting;
        ramp->fallMs = fall.load() * msPerSetting;
        ramp->updateCoefficients();
        ramp->value = 0.0f;
    }
    record.bendSmoother.output = 0.0f;
    record.pressureTarget = 0.0f;
    record.timbreTarget = 0.0f;
    record.masterBend = 0.0f;
    record.noteBendTarget = 0.0f;

    notePitchbendChanged (note);
    noteTimbreChanged (note);
    notePressureChanged (note);
    record.starting = false;
    publish (note);

    // 14 bits to 0..1: 16383 gives 1.0, 8192 about 0.5. The engine hears of the note only once its
    // record holds the first expression.
    if (auto* target = noteTarget.load())
        target->setNoteOn (note.midiChannel, n, (float) note.noteOnVelocity.as14BitInt() * velocityPer14BitStep);
}

void VekMpeProcessor::notePressureChanged (juce::MPENote note)
{
    if (instrument.isLegacyModeEnabled())
        return;
    // Taken at 14-bit precision, then skewed and clamped in setMpePressure.
    setMpePressure (note.initialNote, (float) note.pressure.as14BitInt() * velocityPer14BitStep);
    publish (note);
}

void VekMpeProcessor::noteTimbreChanged (juce::MPENote note)
{
    if (instrument.isLegacyModeEnabled())
        return;
    setMpeTimbre (note.initialNote, note.timbre.asSignedFloat());
    publish (note);
}

void VekMpeProcessor::notePitchbendChanged (juce::MPENote note)
{
    if (instrument.isLegacyModeEnabled())
        return;

    // Only the lower zone is read, the one zone applyZone sets up.
    const auto zone = instrument.getZoneLayout().getLowerZone();
    const int members = zone.numMemberChannels;
    const int perNoteRange = zone.perNotePitchbendRange;
    const int masterRange = zone.masterPitchbendRange;

    float perNote = 0.0f;
    // Member channels are 2..members+1. A note on the master channel keeps perNote at 0, so all of
    // its bend counts as master.
    if (note.midiChannel >= 2 && note.midiChannel <= members + 1)
    {
        // A signed bend of 0.5 with range 48 gives 24 semitones.
        perNote = note.pitchbend.asSignedFloat() * (float) perNoteRange;
        setMpeNotePitchbend (note.initialNote, perNote);
    }

    // The master part is the total beyond the note's own, as a fraction of the master range: total
    // 26, perNote 24, range 2 give 1.0. Range 0 divides by 1. masterPitchbend maps -1..1 to 0..1
    // and holds the last note's value.
    const float master = ((float) note.totalPitchbendInSemitones - perNote) / (float) std::max (masterRange, 1);
    masterPitchbend = master * 0.5f + 0.5f;
    setMpeMasterPitchbend (note.initialNote, master);
    publish (note);
}

void VekMpeProcessor::noteKeyStateChanged (juce::MPENote) {}

void VekMpeProcessor::noteReleased (juce::MPENote note)
{
    if (instrument.isLegacyModeEnabled())
        return;

    const int n = note.initialNote;
    if (! isValidNote (n))
        return;

    auto& record = noteRecords[(size_t) n];
    // Targets drop to 0 so the ramps fall from where they are; the bend is left alone.
    record.pressureTarget = 0.0f;
    record.timbreTarget = 0.0f;
    soundingNotes.clear (n);
    if (auto* target = noteTarget.load())
        target->setNoteOff (n);
}

void VekMpeProcessor::publish (const juce::MPENote& note) noexcept
{
    // Velocity, pressure and timbre go at 7 bits; the bend goes as the note's own and the master's
    // together.
    soundingNotes.set (note.initialNote, note.midiChannel, note.noteOnVelocity.as7BitInt(), note.pressure.as7BitInt(),
                       note.timbre.as7BitInt(), (float) note.totalPitchbendInSemitones);
}

//==============================================================================
// The setters are the door through which host and MIDI values reach the voices: a value that is
// not a finite number is refused, and every other one is held to its expression's range, so that
// no note record, and no voice reading it, can be driven to infinity or NaN.
void VekMpeProcessor::setMpePressure (int note, float value)
{
    if (! isValidNote (note) || ! isMpeOn() || ! std::isfinite (value))
        return;
    auto& record = noteRecords[(size_t) note];
    // Clamped before the skew so the curve sees 0..1, and again after: value 0.5 with scale 0
    // stores 0.25.
    const float c = juce::jlimit (0.0f, 1.0f, skewPressure (juce::jlimit (0.0f, 1.0f, value), pressureScale.load()));
    record.pressureTarget = c;
    // Only during noteAdded, so a new note does not swell up from 0.
    if (record.starting)
        record.pressureRamp.value = c;
}

void VekMpeProcessor::setMpeNotePitchbend (int note, float semitones)
{
    if (! isValidNote (note) || ! isMpeOn() || ! std::isfinite (semitones))
        return;
    auto& record = noteRecords[(size_t) note];
    const float bend = juce::jlimit (-largestNoteBend, largestNoteBend, semitones);
    record.noteBendTarget = bend;
    if (record.starting)
        record.bendSmoother.output = bend;
}

void VekMpeProcessor::setMpeMasterPitchbend (int note, float value)
{
    if (! isValidNote (note) || ! std::isfinite (value))
        return;
    noteRecords[(size_t) note].masterBend = juce::jlimit (-1.0f, 1.0f, value);
}

void VekMpeProcessor::setMpeTimbre (int note, float value)
{
    if (! isValidNote (note) || ! isMpeOn() || ! std::isfinite (value))
        return;
    auto& record = noteRecords[(size_t) note];
    const float bipolar = juce::jlimit (-1.0f, 1.0f, value);
    // Unipolar maps -1, 0 and 1 to 0, 0.5 and 1.
    const float t = bipolarTimbre.load() ? bipolar : bipolar * 0.5f + 0.5f;
    record.timbreTarget = t;
    if (record.starting)
        record.timbreRamp.value = t;
}

//==============================================================================
void VekMpeProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any ID containing "mpe" in any case is the switch; every other ID is taken as the bend
    // range.
    if (parameterID.containsIgnoreCase ("mpe"))
    {
        if (newValue >= 0.5f)
            setZone (bendRange.load());
        else
            enableLegacyMode();
        requestReleaseAll();
        return;
    }

    // Rounded to nearest: 2.4 gives 2, 2.5 gives 3. While MPE is asked for, a new range becomes a
    // fresh zone request.
    bendRange = (int) std::floor (newValue + 0.5f);
    if (mpeRequested.load())
        setZone (bendRange.load());
}

void VekMpeProcessor::setZone (int range)
{
    const auto clampedRange = (uint32_t) juce::jlimit (0, maximumMasterRange, range);
    // Set before the word, so the editor's view can lead the instrument's mode until the request
    // is carried out.
    mpeRequested = true;
    auto expected = pendingRequest.load();
    // Replaces any earlier mode request and keeps only a pending release bit, so the last request
    // wins. The loop retries if another thread changed the word. Range 12 with a release pending
    // gives 0xC07.
    while (! pendingRequest.compare_exchange_weak (
        expected, (expected & releaseAllBit) | requestModeChange | requestZoneMode | (clampedRange << requestRangeShift)))
    {
    }
}

void VekMpeProcessor::enableLegacyMode()
{
    mpeRequested = false;
    auto expected = pendingRequest.load();
    // As setZone, with the mode bit and the range left at 0.
    while (! pendingRequest.compare_exchange_weak (expected, (expected & releaseAllBit) | requestModeChange))
    {
    }
}

void VekMpeProcessor::requestReleaseAll()
{
    // OR-ed in, so a mode change that follows keeps it.
    pendingRequest.fetch_or (releaseAllBit);
}

void VekMpeProcessor::applyPendingChanges()
{
    // A relaxed read keeps the idle case to one load.
    if (pendingRequest.load (std::memory_order_relaxed) == 0)
        return;

    // Takes and clears the word in one step; later requests wait for the next call.
    const uint32_t request = pendingRequest.exchange (0);
    if ((request & requestModeChange) != 0)
    {
        if ((request & requestZoneMode) != 0)
            applyZone ((int) (request >> requestRangeShift));
        else
            instrument.enableLegacyMode(); // releases every active note; nothing when already legacy
        // The switch ended every note of the old mode.
        soundingNotes.clearAll();
    }
    // Runs after the mode change, so it also ends engine notes still on once the switch is done.
    if ((request & releaseAllBit) != 0)
        releaseAllEngineNotes();
}

void VekMpeProcessor::applyZone (int range)
{
    juce::MPEZoneLayout layout;
    layout.setLowerZone (memberChannels, perNoteBendRange, juce::jlimit (0, maximumMasterRange, range));
    instrument.setZoneLayout (layout); // releases every active note and leaves legacy mode
}

void VekMpeProcessor::releaseAllEngineNotes()
{
    // Sends a note-off for every number, held or not; without a target nothing happens.
    if (auto* target = noteTarget.load())
        for (int k = 0; k < numNotes; ++k)
            target->setNoteOff (k);
}
