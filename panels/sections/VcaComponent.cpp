/*
 * Builds the amplifier panel: an envelope-mode chooser and level and aftertouch faders, all bound
 * to the host tree. updateColours recolours the sliders. paint draws a header, one scale shared by
 * the two faders and a line linking level to the chooser.
 */
#include "panels/sections/VcaComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

VcaComponent::VcaComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, envelopeMode, envelopeModeAttachment, tree, vek::paramVcaEnvMode, display);
    sections::addSlider (*this, level, levelAttachment, tree, vek::paramVcaLevel, display);
    sections::addSlider (*this, aftertouch, aftertouchAttachment, tree, vek::paramVcaAt, display);
}

VcaComponent::~VcaComponent() = default;

void VcaComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    // The cast gives the initializer list the single element type ImageSlider* for the chooser and
    // both faders.
    for (ImageSlider* s : { static_cast<ImageSlider*> (envelopeMode.get()), level.get(), aftertouch.get() })
    {
        s->markerColour = slider;
        s->repaint();
    }
    repaint();
}

void VcaComponent::resized()
{
    envelopeMode->setBounds (0, 78, 48, 146);
    // Level sits 18 pixels right of the chooser and 8 higher, at 160 pixels tall against the
    // chooser's 146; aftertouch follows 48 pixels to its right.
    level->setBounds (envelopeMode->getRight() + 18, 70, 48, 160);
    aftertouch->setBounds (level->getBounds().translated (48, 0));
}

void VcaComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "VCA", headerColour, textColour);
    GraphicHelper::drawScale (g, *level, *aftertouch, "10", "5", "0", false, false, textColour);
    GraphicHelper::drawTitleTop (g, *level, "LEVEL", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *aftertouch, "AT", textColour, 0, 0, 0);
    GraphicHelper::drawConnectToTitle (g, *level, *envelopeMode, textColour, 0.0f);
}
