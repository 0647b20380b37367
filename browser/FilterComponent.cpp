/*
 * Builds, sizes and paints one filter chip. The label is shortened once, in the constructor, and
 * the font and size are derived from the scale both there and in applyScale. A mouse-up flips the
 * selection, repaints and notifies the chip's listeners.
 */
#include "browser/FilterComponent.h"

#include "panels/VekLookAndFeelBase.h"

FilterComponent::FilterComponent (const juce::String& key, const juce::String& label, float scale)
    : chipKey (key),
      chipLabel (shortenLabel (label)),
      font (VekLookAndFeelBase::getFont (19.0f * scale, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName))
{
    // Width is 40 px of padding per unit of scale plus the label's width in the scaled font;
    // height is 32 px per unit, so scale 1.5 gives a height of 48.
    setSize ((int) (40.0f * scale + font.getStringWidthFloat (chipLabel)), (int) (32.0f * scale));
}

FilterComponent::~FilterComponent() = default;

juce::String FilterComponent::shortenLabel (const juce::String& label)
{
    if (label.length() <= maxLabelLength)
        return label;
    // A 30-character label keeps its last 28 characters behind "..."; trim only drops trailing
    // whitespace here, since the string starts with dots.
    return ("..." + label.getLastCharacters (maxLabelLength)).trim();
}

void FilterComponent::applyScale (float scale)
{
    // Only the font and size change; chipLabel keeps the form shortened at construction.
    font = VekLookAndFeelBase::getFont (19.0f * scale, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);
    setSize ((int) (font.getStringWidthFloat (chipLabel) + 40.0f * scale), (int) (32.0f * scale));
    repaint();
}

void FilterComponent::mouseUp (const juce::MouseEvent&)
{
    selected = ! selected;
    repaint();
    sendChangeMessage();
}

void FilterComponent::paint (juce::Graphics& g)
{
    const auto textColour = findColour (juce::Label::textColourId);
    if (selected)
    {
        // A selected chip swaps colours: the label colour fills the chip and the text is drawn
        // dark.
        g.fillAll (textColour);
        g.setColour (juce::Colour (0xff121212));
    }
    else
    {
        g.fillAll (juce::Colour (0x33aaaaaa));
        g.setColour (textColour);
    }
    g.setFont (font);
    g.drawText (chipLabel, getLocalBounds(), juce::Justification::centred, true);
}
