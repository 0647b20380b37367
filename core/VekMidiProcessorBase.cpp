/*
 * Carries MIDI-caused parameter and program changes to the host, either at once or through two
 * fixed queues that a 20 ms message-thread timer empties, and walks each block's MIDI buffer with
 * an iterator pair. Two thread-local flags mark a thread that is delivering a change the engine
 * already has and a thread that is rendering a block. Both are saved and restored, so nesting
 * keeps the outer value.
 */
#include "core/VekMidiProcessorBase.h"

namespace
{
constexpr int queueDrainPeriodMs = 20;
}

VekMidiProcessorBase::VekMidiProcessorBase (ITreeStateWrapper& params)
    : parameters (&params)
{
    startTimer (queueDrainPeriodMs);
}

VekMidiProcessorBase::~VekMidiProcessorBase()
{
    stopTimer();
}

namespace
{
thread_local bool deliveringAppliedChange = false;
}

bool VekMidiProcessorBase::isDeliveringAppliedChange() noexcept
{
    return deliveringAppliedChange;
}

namespace
{
thread_local bool rendering = false;
}

// Keeps the thread's previous flag so a nested scope restores it instead of clearing it.
VekMidiProcessorBase::RenderScope::RenderScope() noexcept : outer (rendering)
{
    rendering = true;
}

VekMidiProcessorBase::RenderScope::~RenderScope()
{
    rendering = outer;
}

bool VekMidiProcessorBase::isRendering() noexcept
{
    return rendering;
}

void VekMidiProcessorBase::setParameterNotifyingHost (juce::RangedAudioParameter* parameter, float value,
                                                      bool appliedByAudioThread)
{
    if (parameter == nullptr)
        return;
    // setValueNotifyingHost runs the parameter's listeners on this thread; restoring the outer
    // value keeps an enclosing delivery marked if a listener sets another parameter.
    const bool outer = deliveringAppliedChange;
    deliveringAppliedChange = appliedByAudioThread;
    parameter->setValueNotifyingHost (value);
    deliveringAppliedChange = outer;
}

void VekMidiProcessorBase::notifyHostAboutParameterChange (const juce::String& id, float value, bool deferred)
{
    notifyHostAboutParameterChange (parameters->getParameter (id), value, deferred);
}

void VekMidiProcessorBase::notifyHostAboutParameterChange (juce::RangedAudioParameter* parameter, float value,
                                                           bool deferred, bool appliedByAudioThread)
{
    if (parameter == nullptr)
        return;
    // The result of push is not checked: a change that meets a full queue is lost.
    if (deferred)
        parameterQueue.push ({ parameter, value, appliedByAudioThread });
    else
        setParameterNotifyingHost (parameter, value, appliedByAudioThread);
}

void VekMidiProcessorBase::notifyProgramChange (int program, bool deferred)
{
    if (programSelector == nullptr)
        return;

    if (deferred)
        programQueue.push (program);
    else
        programSelector->selectPresetByNumber (program);
}

void VekMidiProcessorBase::timerCallback()
{
    ParamAndValue change;
    // Every parameter change of a tick reaches the host before any queued program change selects
    // its preset.
    while (parameterQueue.pop (change))
        setParameterNotifyingHost (change.parameter, change.value, change.appliedByAudioThread);

    int program = 0;
    while (programQueue.pop (program))
        if (programSelector != nullptr)
            programSelector->selectPresetByNumber (program);
}

void VekMidiProcessorBase::takeEvent()
{
    const auto metadata = *eventIterator;
    nextData = metadata.data;
    nextSize = metadata.numBytes;
    nextSamplePosition = metadata.samplePosition;
}

juce::MidiMessage VekMidiProcessorBase::nextMessage() const
{
    if (! hasNextEvent || nextData == nullptr || nextSize <= 0)
        return {};
    return juce::MidiMessage (nextData, nextSize, 0.0);
}

void VekMidiProcessorBase::startBlock (const juce::MidiBuffer& midi)
{
    // These point into midi's storage; the buffer must stay unchanged until dispatch ends.
    eventIterator = midi.cbegin();
    eventEnd = midi.cend();
    hasNextEvent = eventIterator != eventEnd;
    if (hasNextEvent)
        takeEvent();
}

void VekMidiProcessorBase::advance()
{
    if (! hasNextEvent)
        return;

    ++eventIterator;
    hasNextEvent = eventIterator != eventEnd;
    if (hasNextEvent)
        takeEvent();
}
