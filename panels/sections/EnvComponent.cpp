/*
 * Builds the shared envelope panel from one table of parameter IDs and titles, creating one fader
 * and attachment per entry in table order. Indices 0 to 6 form the envelope row and index 7 is the
 * key follow, and both resized and paint rely on that split. updateColours pushes theme colours
 * into every fader and then repaints the panel.
 */
#include "panels/sections/EnvComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

namespace
{
struct EnvFader
{
    const char* parameterId;
    const char* title;
};

// The order of this table fixes each fader's index. Reordering it moves a parameter to a different
// position, title and scale group.
const EnvFader envFaders[EnvComponent::numFaders] = {
    { vek::paramEnvAttackTime, "T1\nA" },   { vek::paramEnvAttackLevel, "L1\nA" },
    { vek::paramEnvBreakTime, "T2\nB" },    { vek::paramEnvBreakLevel, "L2\nB" },
    { vek::paramEnvDecayTime, "T3\nD" },    { vek::paramEnvSustainLevel, "L3\nS" },
    { vek::paramEnvReleaseTime, "T4\nR" },  { vek::paramEnvKeyFollow, "KEY\nFOLLOW" },
};
} // namespace

EnvComponent::EnvComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    // Fader i is bound to the parameter in table entry i.
    for (int i = 0; i < numFaders; ++i)
        sections::addSlider (*this, faders[(size_t) i], attachments[(size_t) i], tree, envFaders[i].parameterId, display);
}

EnvComponent::~EnvComponent() = default;

void EnvComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    for (auto& f : faders)
    {
        f->markerColour = slider;
        f->repaint();
    }
    repaint();
}

void EnvComponent::resized()
{
    // Faders sit 48 pixels apart starting at x = 0, so fader 6 lands at 288. The key follow's
    // 70-pixel step then puts it at 358.
    faders[0]->setBounds (0, 70, 48, 160);
    for (size_t i = 1; i < 7; ++i)
        faders[i]->setBounds (faders[i - 1]->getBounds().translated (48, 0));
    // A 22-pixel gap sets the key follow apart from the envelope's seven faders.
    faders[7]->setBounds (faders[6]->getBounds().translated (70, 0));
}

void EnvComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "ENV", headerColour, textColour);
    // One scale spans faders 0 to 6 as a group, and the key follow gets a scale of its own.
    GraphicHelper::drawScale (g, *faders[0], *faders[6], "10", "5", "0", false, false, textColour);
    GraphicHelper::drawScale (g, *faders[7], *faders[7], "10", "5", "0", false, false, textColour);
    for (int i = 0; i < numFaders; ++i)
        GraphicHelper::drawTitleTop (g, *faders[(size_t) i], envFaders[i].title, textColour, 0, 0, 0);
}
