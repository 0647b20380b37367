/*
 * Sets the browser's colour scheme in the constructor and overrides how several parts are drawn.
 * Button backgrounds and editor outlines draw nothing, and popup menus fill with the popup
 * background colour. Table header columns paint the background, an optional sort arrow at the
 * right and the column name. Both getActual colour methods return fixed colours, whatever
 * component is passed.
 */
#include "browser/VekBrowserLookAndFeel.h"

VekBrowserLookAndFeel::VekBrowserLookAndFeel()
{
    setColour (juce::TableHeaderComponent::highlightColourId, juce::Colour (0xff242424));
    setColour (juce::TableHeaderComponent::textColourId, juce::Colour (0xffcccccc));
    // Colours with a top alpha byte of 00 are fully transparent, as for this outline, the list
    // outline and background, and the editor background.
    setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff181818));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ff1212));
    setColour (juce::ListBox::textColourId, juce::Colour (0xffcccccc));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00aaaaaa));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff465e6d));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffcccccc));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff181818));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff434343));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff242424));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff121212));
    setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffcccccc));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff303030));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffcccccc));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x22aaaaaa));
}

VekBrowserLookAndFeel::~VekBrowserLookAndFeel() = default;

void VekBrowserLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
    // The browser's buttons paint their own faces.
}

void VekBrowserLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
    // Flat editors: the panels behind them give the framing.
}

void VekBrowserLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Falls back to black when no popup background colour is specified.
    g.fillAll (isColourSpecified (juce::PopupMenu::backgroundColourId)
                   ? findColour (juce::PopupMenu::backgroundColourId)
                   : juce::Colours::black);
}

juce::Font VekBrowserLookAndFeel::getPopupMenuFont()
{
    return getFont (15.0f, juce::Font::bold, juce::Font::getDefaultSansSerifFontName());
}

void VekBrowserLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                                   const juce::String& columnName, int, int width, int height,
                                                   bool, bool, int columnFlags)
{
    g.fillAll (header.findColour (juce::TableHeaderComponent::backgroundColourId));
    const auto textColour = header.findColour (juce::TableHeaderComponent::textColourId);
    g.setColour (textColour);

    // The text area leaves 20 px at each side, and widths under 40 give an empty area rather than
    // a negative width; e.g. width 200 gives x 20 and width 160.
    juce::Rectangle<int> area (20, 0, juce::jmax (width, 40) - 40, juce::jmax (height, 0));

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        juce::Path arrow;
        // This is a unit triangle whose apex lies above the base line for forward sorting and
        // below it for backward. It is scaled into the strip below, so only its shape matters.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // The arrow takes a strip of half the header height, capped at the area's width, from the
        // text area's right end, so the name is fitted beside it. At height 24 the strip is 12 px
        // wide, reduced to an 8 × 20 box.
        auto strip = area.removeFromRight (juce::jmin (area.getWidth(), height / 2));
        auto inner = strip.reduced (2);
        // On a tiny header reduced can give negative sizes; these are clamped to zero, and the
        // empty test then skips the arrow.
        inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
        if (! inner.isEmpty())
            g.fillPath (arrow, arrow.getTransformToScaleToFit (inner.toFloat(), true));
    }

    // The name's height follows the header at 0.46 of it, e.g. 11.04 for a 24 px header, and is
    // fitted on one line.
    g.setFont (getFont ((float) height * 0.46f, juce::Font::plain, VekDefaultFontName));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

juce::Colour VekBrowserLookAndFeel::getActualTextColour (juce::Component&)
{
    return juce::Colour (0xffaaaaaa);
}

juce::Colour VekBrowserLookAndFeel::getActualBackgroundColour (juce::Component&)
{
    return juce::Colour (0xff424141);
}
