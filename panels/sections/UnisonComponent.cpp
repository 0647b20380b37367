/*
 * Builds the unison panel. Three knobs for voice count, detune and spread are bound to the host
 * tree, placed in a row and labelled with titles and scales.
 */
#include "panels/sections/UnisonComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "panels/sections/SectionPanelSupport.h"

UnisonComponent::UnisonComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, voices, voicesAttachment, tree, vek::paramUnisonoVoices, display);
    sections::addSlider (*this, detune, detuneAttachment, tree, vek::paramUnisonoDetune, display);
    sections::addSlider (*this, spread, spreadAttachment, tree, vek::paramUnisonoSpread, display);
}

UnisonComponent::~UnisonComponent() = default;

void UnisonComponent::resized()
{
    voices->setBounds (12, 54, 55, 55);
    // Voices is placed first, and detune and spread then follow at x 71 and 130 with the same y
    // and size.
    sections::placeKnobRow ({ voices.get(), detune.get(), spread.get() });
}

void UnisonComponent::paint (juce::Graphics& g)
{
    const auto c = graphicHelper.textColour;
    graphicHelper.drawHeaderFx (g, *this, "UNISON");
    GraphicHelper::drawTitleTop (g, *voices, "VOICES", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *detune, "DETUNE", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *spread, "SPREAD", c, -6, 0, 0);
    // The voice-count scale reads 1 to 7; detune and spread read 0 to 10.
    GraphicHelper::drawScale (g, *voices, c, 10, " 1", "7 ", 0.0f);
    GraphicHelper::drawScale (g, *detune, c, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *spread, c, 10, " 0", "10", 0.0f);
}
