/*
 * Builds the filter panel: eight sliders, a resonance-boost combo and the ALT toggle, all bound to
 * the host tree. updateColours recolours the sliders. The frame timer's callback shows or hides
 * ALT from the high-pass fader's value. resized places each control relative to ones already
 * placed, so the order of its steps matters.
 */
#include "panels/sections/VcfComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

VcfComponent::VcfComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, highPass, highPassAttachment, tree, vek::paramHpfCutoff, display);
    sections::addSlider (*this, cutoff, cutoffAttachment, tree, vek::paramVcfCutoff, display);
    sections::addSlider (*this, resonance, resonanceAttachment, tree, vek::paramVcfResonance, display);
    sections::addSlider (*this, envelopeMode, envelopeModeAttachment, tree, vek::paramVcfEnvMode, display);
    sections::addSlider (*this, envelopeAmount, envelopeAmountAttachment, tree, vek::paramVcfEnvMod, display);
    sections::addSlider (*this, lfoAmount, lfoAmountAttachment, tree, vek::paramVcfLfoMod, display);
    sections::addSlider (*this, keyFollow, keyFollowAttachment, tree, vek::paramVcfKeyFollow, display);
    sections::addSlider (*this, aftertouch, aftertouchAttachment, tree, vek::paramVcfAt, display);
    // Item IDs 1 to 3 follow this order, so Normal, Clean and Boost take the parameter's choices
    // in turn.
    sections::addCombo (*this, resonanceBoost, resonanceBoostAttachment, tree, vek::paramResonanceBoost,
                        { "Normal", "Clean", "Boost" });
    sections::addToggle (*this, alt, altAttachment, tree, vek::paramBassBoostFrequency, "ALT");
}

VcfComponent::~VcfComponent()
{
}

void VcfComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    // The chooser is cast so that the list has one element type.
    for (ImageSlider* s : { highPass.get(), cutoff.get(), resonance.get(), static_cast<ImageSlider*> (envelopeMode.get()),
                            envelopeAmount.get(), lfoAmount.get(), keyFollow.get(), aftertouch.get() })
    {
        s->markerColour = slider;
        s->repaint();
    }
    repaint();
}

void VcfComponent::timerCallback()
{
    // ALT picks the alternative bass-boost frequency, which only matters in the high-pass
    // fader's lowest (bass-boost) position.
    alt->setVisible (highPass->getValue() < 0.1);
}

void VcfComponent::resized()
{
    highPass->setBounds (0, 70, 48, 160);
    // Cutoff starts 8 pixels right of the high-pass fader and resonance 48 further on, at 56 and
    // 104 with the high-pass at x 0.
    cutoff->setBounds (highPass->getRight() + 8, highPass->getY(), 48, 160);
    resonance->setBounds (cutoff->getX() + 48, cutoff->getY(), cutoff->getWidth(), cutoff->getHeight());
    // The envelope chooser sits 22 pixels beyond resonance, 8 lower and shorter than the faders.
    envelopeMode->setBounds (resonance->getRight() + 22, 78, 48, 146);
    envelopeAmount->setBounds (envelopeMode->getRight() + 18, highPass->getY(), cutoff->getWidth(), cutoff->getHeight());
    lfoAmount->setBounds (envelopeAmount->getBounds().translated (48, 0));
    keyFollow->setBounds (lfoAmount->getBounds().translated (48, 0));
    aftertouch->setBounds (keyFollow->getBounds().translated (48, 0));
    // ALT and the boost combo share a row 18 pixels below the chooser; the combo starts 20 left of
    // resonance and is 68 wide.
    alt->setBounds (highPass->getX(), envelopeMode->getBottom() + 18, 48, 24);
    resonanceBoost->setBounds (resonance->getX() - 20, alt->getY(), 68, 24);
}

void VcfComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "VCF", headerColour, textColour);
    // One label for each of the high-pass fader's four positions.
    juce::String highPassLabels[] = { "0", "N", "2", "3" };
    GraphicHelper::drawScale4 (g, *highPass, *highPass, false, false, highPassLabels, textColour);
    GraphicHelper::drawTitleTop (g, *highPass, "HPF", textColour, 0, 0, 0);
    // One scale spans cutoff to resonance, and a second one spans envelope amount to aftertouch.
    GraphicHelper::drawScale (g, *cutoff, *resonance, "10", "5", "0", false, false, textColour);
    GraphicHelper::drawTitleTop (g, *cutoff, "CUTOFF", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *resonance, "RES", textColour, 0, 0, 0);
    GraphicHelper::drawConnectToTitle (g, *envelopeAmount, *envelopeMode, textColour, 0.0f);
    GraphicHelper::drawTitleTop (g, *envelopeAmount, "ENV", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *lfoAmount, "LFO", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *keyFollow, "KEY\nFOLLOW", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *aftertouch, "AT", textColour, 0, 0, 0);
    GraphicHelper::drawScale (g, *envelopeAmount, *aftertouch, "10", "5", "0", false, false, textColour);
}
