// Cuts the host tree's undo history into transactions.
//
// The tree records every parameter change that it writes into its state into the undo
// manager, but nothing ever starts a new transaction by itself, so without this all history
// would pile into one transaction that a single undo reverts at once. The rules:
//  - a change made while no gesture is in progress starts a new transaction; all changes
//    that the tree writes in the same message-loop turn (one flush of its values, such as a
//    whole preset load) stay in it;
//  - the first change after a control begins a gesture (a knob drag) starts a new
//    transaction, and everything up to the gesture's end, including the values the tree
//    writes just after it, stays in that one;
//  - undo and redo themselves never start one.
// The tree writes its state on the message thread (its own timer); gestures may begin and
// end on any thread and are only counted there, the undo manager is touched on the message
// thread only.
#pragma once

#include <atomic>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class VekUndoTransactions : private juce::ValueTree::Listener,
                            private juce::AudioProcessorParameter::Listener,
                            private juce::AsyncUpdater
{
public:
    // Listens to the tree's state and to the gestures of the given parameters (the tree's).
    VekUndoTransactions (juce::AudioProcessorValueTreeState& tree,
                         juce::UndoManager& undoManager,
                         const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~VekUndoTransactions() override;

    // Message thread: ends the current message-loop turn's batch at once (writing out a
    // finished gesture's last values first) instead of waiting for the posted update.
    void closeBatchNow();

    // Number of gestures in progress.
    int getNumActiveGestures() const noexcept { return activeGestures.load(); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    // One flag per parameter index, so that an unpaired end of a gesture cannot make the
    // count negative.
    std::unique_ptr<std::atomic<bool>[]> gestureFlags;
    int numGestureFlags = 0;
    std::atomic<int> activeGestures { 0 };
    std::atomic<bool> gestureStartPending { false };
    std::atomic<bool> gestureTailPending { false };

    // Message thread only.
    bool batchOpen = false;

    JUCE_DECLARE_NON_COPYABLE (VekUndoTransactions)
};
