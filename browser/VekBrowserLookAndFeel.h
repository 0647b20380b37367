#pragma once
#include "panels/VekLookAndFeelBase.h"

// The preset browser's look-and-feel: dark table header, list, popup menu, scroll bar and
// text editor colours, a bold popup-menu font and a table header that draws its own sort
// arrow. The browser window installs one on itself before it creates any child, so every
// part of the browser draws through it.
class VekBrowserLookAndFeel : public VekLookAndFeelBase
{
public:
    VekBrowserLookAndFeel();
    ~VekBrowserLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    juce::Colour getActualTextColour (juce::Component&) override;
    juce::Colour getActualBackgroundColour (juce::Component&) override;
};
