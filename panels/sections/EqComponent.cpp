/*
 * Builds the bell equaliser panel. Three knobs are bound to the bell's frequency, Q and gain
 * parameters, laid out in one row, and given titles and end-labelled scales by paint.
 */
#include "panels/sections/EqComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "panels/sections/SectionPanelSupport.h"

EqComponent::EqComponent (VekCore& core, VekDisplay& display)
{
    // The host parameter tree is fetched once and shared by all three bindings.
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, frequency, frequencyAttachment, tree, vek::paramEqBellFreq, display);
    sections::addSlider (*this, q, qAttachment, tree, vek::paramEqBellQ, display);
    sections::addSlider (*this, gain, gainAttachment, tree, vek::paramEqBellGain, display);
}

EqComponent::~EqComponent() = default;

void EqComponent::resized()
{
    frequency->setBounds (12, 54, 55, 55);
    // Only the first knob gets fixed bounds here. The row helper receives all three knobs, first
    // knob first.
    sections::placeKnobRow ({ frequency.get(), q.get(), gain.get() });
}

void EqComponent::paint (juce::Graphics& g)
{
    // Titles and scales first; the header's veil is laid over them last.
    const auto c = graphicHelper.textColour;
    GraphicHelper::drawTitleTop (g, *frequency, "FREQ", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *q, "Q", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *gain, "GAIN", c, -6, 0, 0);
    GraphicHelper::drawScale (g, *frequency, c, 10, " 20", "20K", 0.0f);
    GraphicHelper::drawScale (g, *q, c, 10, "0.025", "40", 0.0f);
    GraphicHelper::drawScale (g, *gain, c, 10, "-24", "24 ", 0.0f);
    graphicHelper.drawHeaderFx (g, *this, "EQ");
}
