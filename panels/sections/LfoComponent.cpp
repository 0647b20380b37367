/*
 * Builds the global LFO panel. The constructor binds three sliders and three toggles to LFO
 * parameters in the host tree. resized stacks the toggles under the waveform chooser and puts the
 * rate and delay faders to its right. paint draws one scale over rate and delay and a line linking
 * rate to the chooser.
 */
#include "panels/sections/LfoComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

LfoComponent::LfoComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, rate, rateAttachment, tree, vek::paramLfoRate, display);
    sections::addSlider (*this, delay, delayAttachment, tree, vek::paramLfoDelay, display);
    sections::addSlider (*this, waveform, waveformAttachment, tree, vek::paramLfoWaveform, display);
    sections::addToggle (*this, sync, syncAttachment, tree, vek::paramLfoSync, "SYNC");
    sections::addToggle (*this, trigger, triggerAttachment, tree, vek::paramLfoTrigger, "TRIG");
    sections::addToggle (*this, invert, invertAttachment, tree, vek::paramLfoInv, "INV");
}

LfoComponent::~LfoComponent() = default;

void LfoComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    // The cast gives the braced list a single element type, ImageSlider*, so one loop can recolour
    // all three sliders while the toggles stay untouched.
    for (ImageSlider* s : { rate.get(), delay.get(), static_cast<ImageSlider*> (waveform.get()) })
    {
        s->markerColour = slider;
        s->repaint();
    }
    repaint();
}

void LfoComponent::resized()
{
    // Every position traces from the waveform chooser, which spans x 0 to 48 and y 78 to 224. Rate
    // lands at x 66 and delay at 114, and the toggle row sits at y 242 with x 0, 52 and 104.
    waveform->setBounds (0, 78, 48, 146);
    rate->setBounds (waveform->getRight() + 18, 70, 48, 160);
    delay->setBounds (rate->getX() + 48, rate->getY(), rate->getWidth(), rate->getHeight());
    sync->setBounds (0, waveform->getBottom() + 18, waveform->getWidth(), 24);
    trigger->setBounds (sync->getRight() + 4, sync->getY(), sync->getWidth(), sync->getHeight());
    invert->setBounds (trigger->getX() + sync->getWidth() + 4, trigger->getY(), trigger->getWidth(), trigger->getHeight());
}

void LfoComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "LFO", headerColour, textColour);
    // A single scale spans both faders, since they share one row and height.
    GraphicHelper::drawScale (g, *rate, *delay, "10", "5", "0", false, false, textColour);
    GraphicHelper::drawTitleTop (g, *rate, "RATE", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *delay, "DELAY", textColour, 0, 0, 0);
    GraphicHelper::drawConnectToTitle (g, *rate, *waveform, textColour, 0.0f);
}
