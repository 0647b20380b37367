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

void VekMidiProcessorBase::setParameterNotifyingHost (const juce::String& id, float value)
{
    if (auto* parameter = parameters->getParameter (id))
        parameter->setValueNotifyingHost (value);
}

void VekMidiProcessorBase::notifyHostAboutParameterChange (const juce::String& id, float value, bool deferred)
{
    if (deferred)
        parameterQueue.produce ({ id, value });
    else
        setParameterNotifyingHost (id, value);
}

void VekMidiProcessorBase::notifyProgramChange (int program, bool deferred)
{
    if (programSelector == nullptr)
        return;

    if (deferred)
        programQueue.produce (program);
    else
        programSelector->selectPresetByNumber (program);
}

void VekMidiProcessorBase::timerCallback()
{
    ParamAndValue change;
    while (parameterQueue.consume (change))
        setParameterNotifyingHost (change.id, change.value);

    int program = 0;
    while (programQueue.consume (program))
        if (programSelector != nullptr)
            programSelector->selectPresetByNumber (program);
}

void VekMidiProcessorBase::takeMessage (const juce::MidiMessage& message)
{
    // Copy-assigned on purpose: JUCE 7.0.5's move assignment of MidiMessage drops the heap
    // storage of a long (system-exclusive) message it replaces without freeing it, which would
    // leak on the audio thread with every such message.
    nextMessage = message;
}

void VekMidiProcessorBase::startBlock (const juce::MidiBuffer& midi)
{
    eventIterator = midi.cbegin();
    eventEnd = midi.cend();
    hasNextEvent = eventIterator != eventEnd;
    if (hasNextEvent)
    {
        const auto metadata = *eventIterator;
        takeMessage (metadata.getMessage());
        nextSamplePosition = metadata.samplePosition;
    }
}

void VekMidiProcessorBase::advance()
{
    if (! hasNextEvent)
        return;

    ++eventIterator;
    hasNextEvent = eventIterator != eventEnd;
    if (hasNextEvent)
    {
        const auto metadata = *eventIterator;
        takeMessage (metadata.getMessage());
        nextSamplePosition = metadata.samplePosition;
    }
}
