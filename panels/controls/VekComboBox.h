#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The flat selector of the panels. JUCE's built-in label is made invisible; this class paints
// the selected item's text and a small down arrow itself, and leaves key presses to the parent.
class VekComboBox : public juce::ComboBox
{
public:
    VekComboBox();
    ~VekComboBox() override;

    // Clear pixels between the text and the arrow, and how far a long text may be narrowed.
    static constexpr int arrowGap = 3;
    static constexpr float minimumTextScale = 0.7f;

    void paint (juce::Graphics&) override;
    // Where the selected item's text is centred in a box of this size.
    static juce::Rectangle<int> getTextArea (int width, int height);
    bool keyPressed (const juce::KeyPress&) override { return false; }
};
