#pragma once
#include <array>
#include <initializer_list>

#include "panels/GraphicHelper.h"
#include "panels/controls/ImageSlider.h"

// A vertical strip of six cells, each showing one choice; the value is the selected cell's
// index. Clicking a cell selects it (limited to the parameter's range) and then drags like a
// fader. This class holds the mechanics and draws the saw-wave choices; subclasses replace
// only the faces.
class SawChooserSlider : public ImageSlider
{
public:
    static constexpr int numCells = 6;

    SawChooserSlider();
    ~SawChooserSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The colour of cell i: `markerColour` when selected, the dim text colour otherwise. Sets
    // it on g and remembers it for the strokes and texts that follow.
    virtual juce::Colour setColourForRectangle (juce::Graphics&, int cell);

    juce::Rectangle<int> getCellBounds (int cell) const { return cellBounds[(size_t) cell]; }
    int getSelectedCell() const { return (int) getValue(); }

protected:
    // Shades the six cells; the selected one lighter.
    void fillCells (juce::Graphics&);
    // The box faces are drawn in: the cell less 6 pixels on every side.
    static juce::Rectangle<float> innerBox (juce::Rectangle<float> cell);
    juce::Rectangle<float> cellF (int cell) const { return cellBounds[(size_t) cell].toFloat(); }
    // An open path through face points (u right, v up, both 0..1) of the cell's inner box.
    static juce::Path facePath (juce::Rectangle<float> cell, std::initializer_list<juce::Point<float>> points);
    // Turns the path into 2-on-3-off dashes and strokes them in cell 3's colour, dimmed.
    void drawDashed (juce::Graphics&, juce::Path path);

    // Strokes a symbol in the current cell colour; the selected symbol also glows.
    void strokePath (juce::Graphics&, juce::Path&);
    void drawOff (juce::Graphics&, juce::Rectangle<float> cell);
    // Always centred; the justification is accepted for symmetry with JUCE's drawText.
    void drawText (juce::Graphics&, juce::String const& text, juce::Rectangle<int> box, juce::Justification);

    GraphicHelper graphicHelper;
    std::array<juce::Rectangle<int>, numCells> cellBounds {};
    juce::Colour currentColour { 0x00000000 };
};
