#include "panels/controls/VekComboBox.h"

#include "panels/VekLookAndFeelBase.h"

VekComboBox::VekComboBox()
    : juce::ComboBox (juce::String())
{
    setEditableText (false);
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
}

VekComboBox::~VekComboBox() = default;

juce::Rectangle<int> VekComboBox::getTextArea (int w, int h)
{
    // From 4 pixels in to a clear gap before the arrow, whose left corner is at w - h/2. A text
    // wider than this is narrowed rather than run into the arrow.
    const int arrowLeft = (int) ((float) w - (float) h / 2.0f);
    return { 4, 0, juce::jmax (0, arrowLeft - arrowGap - 4), h };
}

void VekComboBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour background (0xff282828);
    g.setColour (background);
    g.fillRect (getLocalBounds());
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.5f);

    const juce::Colour foreground (0xffaaaaaa);
    g.setColour (foreground);
    g.setFont (VekLookAndFeelBase::getFont (12.0f, juce::Font::bold, VekLookAndFeelBase::VekDefaultFontName));
    const auto textArea = getTextArea (w, h);
    g.drawFittedText (getSelectedId() != 0 ? getText() : juce::String(), textArea, juce::Justification::centred, 1,
                      minimumTextScale);

    const float fh = (float) h;
    const float fw = (float) w;
    juce::Path arrow;
    arrow.addTriangle (fw - fh / 2.0f, fh / 3.0f, fw - fh / 6.0f, fh / 3.0f, fw - fh / 3.0f, 2.0f * fh / 3.0f);
    g.fillPath (arrow);
}
