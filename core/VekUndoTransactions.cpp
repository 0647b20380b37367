#include "core/VekUndoTransactions.h"

VekUndoTransactions::VekUndoTransactions (juce::AudioProcessorValueTreeState& treeToWatch,
                                          juce::UndoManager& manager,
                                          const juce::Array<juce::AudioProcessorParameter*>& watched)
    : tree (treeToWatch), undoManager (manager), parameters (watched)
{
    for (auto* parameter : parameters)
        numGestureFlags = juce::jmax (numGestureFlags, parameter->getParameterIndex() + 1);

    gestureFlags.reset (new std::atomic<bool>[(size_t) juce::jmax (1, numGestureFlags)]);

    for (int i = 0; i < numGestureFlags; ++i)
        gestureFlags[(size_t) i] = false;

    for (auto* parameter : parameters)
        parameter->addListener (this);

    tree.state.addListener (this);
}

VekUndoTransactions::~VekUndoTransactions()
{
    tree.state.removeListener (this);

    for (auto* parameter : parameters)
        parameter->removeListener (this);

    cancelPendingUpdate();
}

void VekUndoTransactions::closeBatchNow()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void VekUndoTransactions::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Called while the undo manager performs the tree's action, before the action is stored:
    // a transaction begun here receives this very change.
    if (undoManager.isPerformingUndoRedo())
        return;

    // The tree writes its state from its timer on the message thread; the undo manager and
    // the batch flag belong to that thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    const bool firstOfGesture = gestureStartPending.exchange (false);
    const bool insideGesture = activeGestures.load() > 0 || gestureTailPending.load();

    if (firstOfGesture || (! batchOpen && ! insideGesture))
        undoManager.beginNewTransaction();

    if (! batchOpen)
    {
        batchOpen = true;
        triggerAsyncUpdate();
    }
}

void VekUndoTransactions::parameterValueChanged (int, float)
{
    // Values are followed through the tree's state, on the message thread.
}

void VekUndoTransactions::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (parameterIndex < 0 || parameterIndex >= numGestureFlags)
        return;

    auto& flag = gestureFlags[(size_t) parameterIndex];

    if (gestureIsStarting)
    {
        if (! flag.exchange (true))
            activeGestures.fetch_add (1);

        gestureStartPending = true;
    }
    else if (flag.exchange (false))
    {
        activeGestures.fetch_sub (1);
        // The tree writes the gesture's last values a little later; they still belong to it.
        gestureTailPending = true;
        triggerAsyncUpdate();
    }
}

void VekUndoTransactions::handleAsyncUpdate()
{
    if (gestureTailPending.load())
    {
        // Write out the values that the finished gesture left pending, while they still
        // count as part of it.
        tree.copyState();
        gestureTailPending = false;
    }

    batchOpen = false;
}
