/*
 * Builds and lays out the delay effect panel. The constructor binds five knobs and one toggle to
 * delay parameters in the host's parameter tree. resized places them in one row, and paint labels
 * them. resized and paint both dereference the control pointers, so the constructor must run
 * before either.
 */
#include "panels/sections/DelayComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

DelayComponent::DelayComponent (VekCore& core, VekDisplay& display)
{
    // The host parameter tree is fetched once and shared by every binding below.
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, wet, wetAttachment, tree, vek::paramDelayDryWet, display);
    sections::addSlider (*this, time, timeAttachment, tree, vek::paramDelayTime, display);
    sections::addToggle (*this, sync, syncAttachment, tree, vek::paramDelaySync, "SYNC");
    sections::addSlider (*this, spread, spreadAttachment, tree, vek::paramDelaySpread, display);
    sections::addSlider (*this, tone, toneAttachment, tree, vek::paramDelayTone, display);
    sections::addSlider (*this, feedback, feedbackAttachment, tree, vek::paramDelayFeedback, display);
}

DelayComponent::~DelayComponent() = default;

void DelayComponent::resized()
{
    // wet anchors the row. The other knobs copy its size and y, and each sits one knob width plus
    // 4 pixels right of the one before, giving x = 12 for wet and 71 for time.
    wet->setBounds (12, 54, 55, 55);
    time->setBounds (wet->getX() + wet->getWidth() + 4, wet->getY(), wet->getWidth(), wet->getHeight());
    // The toggle takes one knob slot right after the time knob.
    sync->setBounds (time->getRight(), 68, wet->getWidth(), 24);
    // This skips two knob widths past time so the sync toggle (x 126 to 181) fits in between. 71 +
    // 110 + 4 puts spread at 185, which puts tone at 244 and feedback at 303.
    spread->setBounds (time->getX() + 2 * wet->getWidth() + 4, wet->getY(), wet->getWidth(), wet->getHeight());
    tone->setBounds (spread->getX() + wet->getWidth() + 4, wet->getY(), wet->getWidth(), wet->getHeight());
    feedback->setBounds (tone->getX() + wet->getWidth() + 4, wet->getY(), wet->getWidth(), wet->getHeight());
}

void DelayComponent::paint (juce::Graphics& g)
{
    const auto c = graphicHelper.textColour;
    // The header is drawn first, so the titles and scales below paint over it.
    graphicHelper.drawHeaderFx (g, *this, "DELAY");
    GraphicHelper::drawTitleTop (g, *wet, "WET", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *time, "TIME", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *spread, "SPREAD", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *tone, "TONE", c, -6, 0, 0);
    GraphicHelper::drawTitleTop (g, *feedback, "FDB", c, -6, 0, 0);
    GraphicHelper::drawScale (g, *wet, c, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *time, c, 10, " 0", "10", 0.0f);
    GraphicHelper::drawScale (g, *spread, c, 10, "-5", "5 ", 0.0f);
    GraphicHelper::drawScale (g, *tone, c, 10, "-5", "5 ", 0.0f);
    GraphicHelper::drawScale (g, *feedback, c, 10, " 0", "10", 0.0f);
}
