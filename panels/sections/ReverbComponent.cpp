/*
 * Builds the reverb panel. Four knobs are bound to the host parameter tree and laid out in one row
 * from the wet knob's fixed position. The panel is painted with a header, a title above each knob
 * and a scale under it.
 */
#include "panels/sections/ReverbComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "panels/sections/SectionPanelSupport.h"

ReverbComponent::ReverbComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, wet, wetAttachment, tree, vek::paramReverbDryWet, display);
    sections::addSlider (*this, size, sizeAttachment, tree, vek::paramReverbSize, display);
    sections::addSlider (*this, preDelay, preDelayAttachment, tree, vek::paramReverbDelay, display);
    sections::addSlider (*this, tone, toneAttachment, tree, vek::paramReverbTone, display);
}

ReverbComponent::~ReverbComponent() = default;

void ReverbComponent::resized()
{
    wet->setBounds (12, 54, 55, 55);
    // placeKnobRow only moves the knobs after the first, so wet must be placed before it; the
    // others follow in 59-pixel steps (55 wide plus 4).
    sections::placeKnobRow ({ wet.get(), size.get(), preDelay.get(), tone.get() });
}

void ReverbComponent::paint (juce::Graphics& g)
{
    const auto c = graphicHelper.textColour;
    graphicHelper.drawHeaderFx (g, *this, "REVERB");
    GraphicHelper::drawTitleTop (g, *wet, "WET", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *size, "SIZE", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *preDelay, "DELAY", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *tone, "TONE", c, -6, 0, 0);
    GraphicHelper::drawScale (g, *wet, c, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *size, c, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *preDelay, c, 10, " 0", "10", 0.0f);
    // Tone's scale reads -5 to 5, while the other three read 0 to 10.
    GraphicHelper::drawScale (g, *tone, c, 10, "-5", "5 ", 0.0f);
}
