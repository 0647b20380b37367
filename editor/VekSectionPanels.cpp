#include "editor/VekSectionPanels.h"

#include "core/VekCore.h"
#include "panels/VekDisplay.h"

namespace
{
constexpr const char* panelNames[VekSectionPanels::numPanels] = { "LFO",    "DCO",   "VCF", "ENV", "VCA", "CONTROL",
                                                                  "MASTER", "REVERB", "DELAY", "ARP", "EQ",  "UNISON" };
} // namespace

const char* VekSectionPanels::getName (Panel p)
{
    return panelNames[(size_t) p];
}

juce::Rectangle<int> VekSectionPanels::getBounds (Panel p, int width)
{
    juce::ignoreUnused (width);
    // Each panel starts where the one before it in its row ends; the lower rows start at the
    // LFO panel's x under the row above, and MASTER reaches the right edge of VCF.
    const juce::Rectangle<int> lfoBounds (20, 48, 180, 290);
    const auto dcoBounds = juce::Rectangle<int> (lfoBounds.getRight(), lfoBounds.getY(), 714, lfoBounds.getHeight());
    const auto vcfBounds = juce::Rectangle<int> (dcoBounds.getRight(), dcoBounds.getY(), 440, dcoBounds.getHeight());
    const auto envBounds = juce::Rectangle<int> (lfoBounds.getX(), vcfBounds.getBottom(), 424, 240);
    const auto vcaBounds = juce::Rectangle<int> (envBounds.getRight(), envBounds.getY(), 180, envBounds.getHeight());
    const auto controlBounds = juce::Rectangle<int> (vcaBounds.getRight(), vcaBounds.getY(), 224, vcaBounds.getHeight());
    const auto masterBounds = juce::Rectangle<int> (controlBounds.getRight(), controlBounds.getY(),
                                                    vcfBounds.getRight() - controlBounds.getRight(), controlBounds.getHeight());
    const auto reverbBounds = juce::Rectangle<int> (envBounds.getX(), envBounds.getBottom(), 260, 118);
    const auto delayBounds = juce::Rectangle<int> (reverbBounds.getRight(), reverbBounds.getY(), 376, 118);
    const auto eqBounds = juce::Rectangle<int> (delayBounds.getRight(), delayBounds.getY(), 196, 118);
    const auto arpBounds = juce::Rectangle<int> (eqBounds.getRight(), eqBounds.getY(), 300, 118);
    const auto unisonBounds = juce::Rectangle<int> (arpBounds.getRight(), arpBounds.getY(), 198, 118);

    switch (p)
    {
        case lfo: return lfoBounds;
        case dco: return dcoBounds;
        case vcf: return vcfBounds;
        case env: return envBounds;
        case vca: return vcaBounds;
        case control: return controlBounds;
        case master: return masterBounds;
        case reverb: return reverbBounds;
        case delay: return delayBounds;
        case eq: return eqBounds;
        case arp: return arpBounds;
        case unison: return unisonBounds;
        case numPanels: break;
    }
    return {};
}

juce::Rectangle<int> VekSectionPanels::getKeyboardBounds (int width)
{
    return { 20, 780, width - 40, 150 };
}

VekSectionPanels::~VekSectionPanels()
{
    reset();
}

void VekSectionPanels::reset()
{
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        it->reset();
    keyboardStrip.reset();
}

int VekSectionPanels::getNumBuilt() const noexcept
{
    int n = 0;
    for (auto& p : panels)
        n += p != nullptr ? 1 : 0;
    return n;
}

// The section panel classes and the keyboard strip are built on their own branch of work and
// are not part of this build yet: nothing is created, their places stay empty, and the theme
// has nothing to colour. Construction, theme and keyboard colours are filled in here once the
// classes exist.
void VekSectionPanels::createKeyboardStrip (VekCore&, VekDisplay&)
{
}

void VekSectionPanels::createPanels (VekCore&, VekDisplay&)
{
}

void VekSectionPanels::applyPanelTheme (Panel, juce::Colour, juce::Colour, juce::Colour)
{
}

void VekSectionPanels::applyKeyboardColours (juce::Colour, juce::Colour)
{
}
