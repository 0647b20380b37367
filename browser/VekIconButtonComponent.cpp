/*
 * Draws an SVG icon as a button in three colourings. The constructor parses the SVG once and
 * builds an off, an on and a hover drawable from it, each with black recoloured. updateVisibility
 * picks which of them is visible from the toggle state, the enabled state and the mouseOver flag.
 * The mouse overrides keep that flag current and call it again. resized scales every drawable into
 * the button by transform only, and paintButton fills an optional background behind them,
 * lightened while hovered.
 */
#include "browser/VekIconButtonComponent.h"

namespace
{
// Returns null when there is no parsed SVG or the drawable cannot be built from it. Only pure
// opaque black in the artwork takes the new colour.
std::unique_ptr<juce::Drawable> makeIcon (const juce::XmlElement* svg, juce::Colour colour)
{
    if (svg == nullptr)
        return nullptr;
    auto drawable = juce::Drawable::createFromSVG (*svg);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colour (0xff000000), colour);
    return drawable;
}

// A negative amount moves the channel that share of the way to white. With amount -0.714 and c =
// 170: (255 - 170) * -0.714 + 255 = 194.3, which becomes 194. Any channel from 0 to 255 stays
// within 72 to 255.
juce::uint8 towardWhite (juce::uint8 c, float amount)
{
    return (juce::uint8) (int) ((255.0f - (float) c) * amount + 255.0f);
}
} // namespace

VekIconButtonComponent::VekIconButtonComponent (const juce::String& svgText, juce::Colour onColour,
                                                juce::Colour offColour, bool isMomentary)
    : VekButton (juce::String(), isMomentary)
{
    // A fully transparent background makes paintButton draw nothing, so only the icon shows.
    backgroundColour = juce::Colour (0x00ffffff);

    const auto svg = juce::XmlDocument::parse (svgText);
    offIcon = makeIcon (svg.get(), offColour);
    // Each state gets its own drawable built from the same parsed document, because a drawable can
    // have only one colouring.
    onIcon = makeIcon (svg.get(), onColour);
    hoverIcon = makeIcon (svg.get(), hoverColourFor (onColour));
    // The hover icon is added last, so it is drawn in front of the off icon that stays visible
    // beneath it.
    for (auto* icon : { offIcon.get(), onIcon.get(), hoverIcon.get() })
        if (icon != nullptr)
            addAndMakeVisible (icon);

    updateVisibility();
}

VekIconButtonComponent::~VekIconButtonComponent() = default;

juce::Colour VekIconButtonComponent::hoverColourFor (juce::Colour onColour)
{
    const float amount = -0.71428573f;
    return juce::Colour (towardWhite (onColour.getRed(), amount), towardWhite (onColour.getGreen(), amount),
                         towardWhite (onColour.getBlue(), amount), onColour.getAlpha());
}

void VekIconButtonComponent::updateVisibility()
{
    for (auto* icon : { offIcon.get(), onIcon.get(), hoverIcon.get() })
        if (icon != nullptr)
            icon->setVisible (false);

    const bool on = getToggleState();
    // isEnabled() is false when this button or any of its parents is disabled.
    if (mouseOver && isEnabled() && ! on && hoverIcon != nullptr)
        hoverIcon->setVisible (true);

    if (auto* shown = on ? onIcon.get() : offIcon.get())
        shown->setVisible (true);

    repaint();
}

void VekIconButtonComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    updateVisibility();
}

void VekIconButtonComponent::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    updateVisibility();
}

void VekIconButtonComponent::mouseDown (const juce::MouseEvent& e)
{
    // Pressing drops the hover look until the pointer enters again.
    mouseOver = false;
    updateVisibility();
    VekButton::mouseDown (e);
}

void VekIconButtonComponent::mouseUp (const juce::MouseEvent& e)
{
    updateVisibility();
    VekButton::mouseUp (e);
}

void VekIconButtonComponent::enablementChanged()
{
}

void VekIconButtonComponent::resized()
{
    const auto area = getLocalBounds().toFloat();
    for (auto* icon : { offIcon.get(), onIcon.get(), hoverIcon.get() })
    {
        // A drawable keeps the bounds that enclose its artwork (moving them would shift the
        // drawing); the transform alone fits it into the button.
        if (icon != nullptr && getWidth() > 0 && getHeight() > 0)
            icon->setTransformToFit (area, juce::RectanglePlacement::centred);
    }
}

void VekIconButtonComponent::paintButton (juce::Graphics& g, bool, bool)
{
    if (backgroundColour.getAlpha() == 0)
        return;

    auto colour = backgroundColour;
    if (mouseOver && isEnabled())
    {
        // This moves each channel 1/11 of the way to white. For example, 0x20 (32) becomes 255 -
        // 223 * 0.909 = 52.3, which is 52.
        const float amount = -0.9090909f;
        colour = juce::Colour (towardWhite (colour.getRed(), amount), towardWhite (colour.getGreen(), amount),
                               towardWhite (colour.getBlue(), amount), colour.getAlpha());
    }
    g.setColour (colour);
    g.fillRect (getLocalBounds());
}

void VekIconButtonComponent::buttonStateChanged()
{
    updateVisibility();
}

void VekIconButtonComponent::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
}
