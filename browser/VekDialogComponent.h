#pragma once
#include <functional>
#include <memory>

#include "panels/controls/VekButton.h"

// A message box drawn inside its parent: a veil over the whole parent, a dark box with the
// message and a row of answer buttons along the box's bottom edge. A press reports the
// button's index to `callback` and takes the dialog out of its parent; the owner keeps the
// dialog and replaces or deletes it later.
class VekDialogComponent : private juce::Component, private juce::Button::Listener
{
public:
    VekDialogComponent (juce::Component& parent, const juce::String& message, float scale,
                        const juce::StringArray& buttonTexts, float fontHeight);
    ~VekDialogComponent() override;

    // A notice with the single answer "OK" that stays above the parent's other children,
    // even those kept on top: how the editor tells the user that a file action failed. It
    // blocks nothing; the owner keeps it until the next notice replaces it.
    static std::unique_ptr<VekDialogComponent> showNotice (juce::Component& parent, const juce::String& message,
                                                           float scale, float fontHeight);

    // The component side, for the owner and for tests.
    juce::Component& asComponent() noexcept { return *this; }
    juce::Rectangle<int> getBoxBounds() const;

    juce::Component& parent;
    const juce::String message;
    const int boxWidth;
    const int boxHeight;
    juce::OwnedArray<VekButton> buttons;
    const float fontHeight;
    const int buttonHeight;
    std::function<void (int)> callback;

private:
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
};
