/*
 * Parameter changes made off the message thread are flagged in one atomic per parameter, and the
 * 20 ms timer on the message thread clears each flag and resends that parameter's current value to
 * the processor's listeners. A thread-local flag set by HostStateRestore stops any flagging while
 * its thread restores host state.
 */
#include "core/VekHostParameterEcho.h"

namespace
{
constexpr int echoPeriodMs = 20;

// Set on a thread while it restores the host's state (HostStateRestore).
thread_local bool restoringHostState = false;
}

VekHostParameterEcho::HostStateRestore::HostStateRestore() noexcept : outer (! restoringHostState)
{
    restoringHostState = true;
}

VekHostParameterEcho::HostStateRestore::~HostStateRestore()
{
    if (outer)
        restoringHostState = false;
}

VekHostParameterEcho::VekHostParameterEcho (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch),
      parameterCount (processorToWatch.getParameters().size()),
      pending (std::make_unique<std::atomic<bool>[]> ((size_t) juce::jmax (1, parameterCount)))
{
    for (int i = 0; i < parameterCount; ++i)
        pending[(size_t) i] = false;
    processor.addListener (this);
    startTimer (echoPeriodMs);
}

VekHostParameterEcho::~VekHostParameterEcho()
{
    stopTimer();
    processor.removeListener (this);
}

void VekHostParameterEcho::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // Changes on the message thread (the echo's own among them) reach the host as they are made.
    if (parameterIndex < 0 || parameterIndex >= parameterCount || restoringHostState
        || juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The parameter's flag is set before anyPending is released, so the acquire exchange in
    // echoPendingChanges sees it.
    pending[(size_t) parameterIndex].store (true, std::memory_order_relaxed);
    anyPending.store (true, std::memory_order_release);
}

void VekHostParameterEcho::echoPendingChanges()
{
    if (! anyPending.exchange (false, std::memory_order_acquire))
        return;

    const auto& parameters = processor.getParameters();
    // The current value is sent, so several changes within one period give a single message.
    for (int i = 0; i < parameterCount && i < parameters.size(); ++i)
        if (pending[(size_t) i].exchange (false, std::memory_order_relaxed))
            if (auto* parameter = parameters[i])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
