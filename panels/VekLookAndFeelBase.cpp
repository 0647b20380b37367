/*
 * Builds the shared look-and-feel. The constructor installs colour defaults for JUCE's tables,
 * lists, popup menus and scroll bars, and getFont is the font factory that drawing code such as
 * the display calls. The overrides fill popup menus, pick caret colours and set up combo-box
 * menus, while rotary sliders are left to LookAndFeel_V4.
 */
#include "panels/VekLookAndFeelBase.h"

VekLookAndFeelBase::VekLookAndFeelBase()
{
    // Set in the constructor, so each instance has these colours before any widget asks for them.
    setDefaultColours();
}

VekLookAndFeelBase::~VekLookAndFeelBase() = default;

juce::Font VekLookAndFeelBase::getFont (float height, juce::Font::FontStyleFlags style, juce::String typefaceName)
{
    // The constructor derives the style name ("Bold Italic", "Bold", "Italic" or "Regular")
    // and the underline from the flags. Heights are point heights throughout the editor.
    juce::Font font (typefaceName, height, (int) style);
    // Height is applied again as a point height, so 16 means 16 pt rather than a 16-px line; the
    // style flags are then set again on the result.
    font = font.withPointHeight (height);
    font.setStyleFlags ((int) style);
    return font;
}

void VekLookAndFeelBase::setDefaultColours()
{
    // Alpha-zero outlines hide the borders of tables and lists, and the list background is
    // transparent too, so what lies behind shows through.
    setColour (juce::TableHeaderComponent::highlightColourId, juce::Colour (0xff262323));
    setColour (juce::TableHeaderComponent::textColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ff1212));
    setColour (juce::ListBox::textColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff465e6d));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffd5dada));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff454545));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff434343));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff242424));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff121212));
}

juce::CaretComponent* VekLookAndFeelBase::createCaretComponent (juce::Component* keyFocusOwner)
{
    // Light, for the dark fields of the editor; a field on a light background sets its own
    // caret colour, which the caret then takes.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    const auto id = juce::CaretComponent::caretColourId;
    // A null focus owner, or one with no caret colour of its own, gets the light default.
    const bool ownColour = keyFocusOwner != nullptr && keyFocusOwner->isColourSpecified (id);
    caret->setColour (id, ownColour ? keyFocusOwner->findColour (id) : juce::Colour (0xffaaaaaa));
    return caret;
}

void VekLookAndFeelBase::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Fills the whole menu with the colour set in setDefaultColours.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font VekLookAndFeelBase::getPopupMenuFont()
{
    // Default sans-serif at 15 pt; VekLookAndFeel overrides this with its own 18-pt font.
    return getFont (15.0f, juce::Font::plain, juce::Font::getDefaultSansSerifFontName());
}

juce::Component* VekLookAndFeelBase::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Menus go into the parent component named in their options, which is null when none is named.
    return options.getParentComponent();
}

juce::PopupMenu::Options VekLookAndFeelBase::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The menu is at least as wide as the box, in one column, with the current item selected;
    // items are as tall as the label, so a 24-px label gives 24-px items.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

void VekLookAndFeelBase::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Draws LookAndFeel_V4's knob unchanged.
    juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}
