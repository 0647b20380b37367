/*
 * Builds the arpeggiator panel from the host parameter tree, lays its four controls out at fixed
 * pixel positions, and paints the header, the titles and the tempo scale.
 */
#include "panels/sections/ArpComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

ArpComponent::ArpComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    // The listed labels become the combo's items, in this order.
    sections::addCombo (*this, mode, modeAttachment, tree, vek::paramArpMode, { "OFF", "UP", "DOWN", "U&D", "RND", "U&D 2" });
    sections::addCombo (*this, range, rangeAttachment, tree, vek::paramArpRange, { "1", "2", "3", "4" });
    sections::addCombo (*this, syncMode, syncModeAttachment, tree, vek::paramArpSyncMode, { "NO SYNC", "SYNC", "SYNC HOST" });
    sections::addSlider (*this, tempo, tempoAttachment, tree, vek::paramArpRate, display);
}

ArpComponent::~ArpComponent() = default;

void ArpComponent::resized()
{
    mode->setBounds (12, 68, 55, 24);
    // Range copies mode's size and row; sync mode is wider to fit its longer labels.
    range->setBounds (mode->getRight() + 4, mode->getY(), mode->getWidth(), mode->getHeight());
    syncMode->setBounds (range->getRight() + 4, 68, 95, 24);
    // The 55-pixel knob starts 14 pixels higher than the 24-pixel combos, so their centres roughly
    // line up.
    tempo->setBounds (syncMode->getRight() + 4, 54, 55, 55);
}

void ArpComponent::paint (juce::Graphics& g)
{
    const auto c = graphicHelper.textColour;
    graphicHelper.drawHeaderFx (g, *this, "ARPEGGIATOR");
    GraphicHelper::drawTitleTop (g, *tempo, "TEMPO", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *mode, "MODE", c, 8, 0, 0);
    GraphicHelper::drawTitleTop (g, *range, "RANGE", c, 8, 0, 0);
    GraphicHelper::drawScale (g, *tempo, c, 10, " 0", "10", 0.0f);
}
