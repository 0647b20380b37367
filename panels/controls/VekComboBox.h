#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The flat selector of the panels. JUCE's built-in label is made invisible; this class paints
// the selected item's text and a small down arrow itself, and leaves key presses to the parent.
class VekComboBox : public juce::ComboBox
{
public:
    VekComboBox();
    ~VekComboBox() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
};
