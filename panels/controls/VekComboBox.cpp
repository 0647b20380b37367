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
    const int textWidth = (int) ((float) w - 2.0f * (float) h / 3.0f);
    g.drawText (getSelectedId() != 0 ? getText() : juce::String(), 4, 0, textWidth, h, juce::Justification::centred,
                false);

    const float fh = (float) h;
    const float fw = (float) w;
    juce::Path arrow;
    arrow.addTriangle (fw - fh / 2.0f, fh / 3.0f, fw - fh / 6.0f, fh / 3.0f, fw - fh / 3.0f, 2.0f * fh / 3.0f);
    g.fillPath (arrow);
}
