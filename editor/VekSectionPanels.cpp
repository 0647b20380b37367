/*
 * Builds, places and colours the front panel's twelve section panels and its keyboard strip.
 * createPanels and createKeyboardStrip store each object in a slot typed only as juce::Component,
 * with each concrete class at the index of its Panel value. applyPanelTheme and
 * applyKeyboardColours cast back to those classes without a check, so that pairing must hold.
 * Placement is fixed arithmetic in getBounds and getKeyboardBounds and does not depend on what is
 * built. reset, which the destructor also runs, frees the panels from last to first and then the
 * strip.
 */
#include "editor/VekSectionPanels.h"

#include "core/Params.h"
#include "core/VekCore.h"
#include "core/VekMpeProcessor.h"
#include "panels/VekDisplay.h"
#include "panels/sections/ArpComponent.h"
#include "panels/sections/ControlComponent.h"
#include "panels/sections/DcoComponent.h"
#include "panels/sections/DelayComponent.h"
#include "panels/sections/EnvComponent.h"
#include "panels/sections/EqComponent.h"
#include "panels/sections/LfoComponent.h"
#include "panels/sections/MasterComponent.h"
#include "panels/sections/ReverbComponent.h"
#include "panels/sections/UnisonComponent.h"
#include "panels/sections/VcaComponent.h"
#include "panels/sections/VcfComponent.h"
#include "panels/sections/VekKeyboardComponent.h"

namespace
{
// Indexed by Panel, so the order here must match the enum; getName hands out these static texts.
constexpr const char* panelNames[VekSectionPanels::numPanels] = { "LFO",    "DCO",   "VCF", "ENV", "VCA", "CONTROL",
                                                                  "MASTER", "REVERB", "DELAY", "ARP", "EQ",  "UNISON" };
} // namespace

const char* VekSectionPanels::getName (Panel p)
{
    // Precondition: p lies in lfo..unison, because the table has no entry for numPanels.
    return panelNames[(size_t) p];
}

juce::Rectangle<int> VekSectionPanels::getBounds (Panel p, int width)
{
    // The layout is fixed, so the width argument changes nothing.
    juce::ignoreUnused (width);
    // Each panel starts where the one before it in its row ends; the lower rows start at the
    // LFO panel's x under the row above, and MASTER reaches the right edge of VCF.
    const juce::Rectangle<int> lfoBounds (20, 48, 180, 290);
    // Worked through: LFO spans x 20..200, DCO 200..914 and VCF 914..1354, so the top row is 290
    // high, from y 48 to 338.
    const auto dcoBounds = juce::Rectangle<int> (lfoBounds.getRight(), lfoBounds.getY(), 714, lfoBounds.getHeight());
    const auto vcfBounds = juce::Rectangle<int> (dcoBounds.getRight(), dcoBounds.getY(), 440, dcoBounds.getHeight());
    const auto envBounds = juce::Rectangle<int> (lfoBounds.getX(), vcfBounds.getBottom(), 424, 240);
    const auto vcaBounds = juce::Rectangle<int> (envBounds.getRight(), envBounds.getY(), 180, envBounds.getHeight());
    const auto controlBounds = juce::Rectangle<int> (vcaBounds.getRight(), vcaBounds.getY(), 224, vcaBounds.getHeight());
    // MASTER takes what is left of the second row (y 338..578): ENV covers 20..444, VCA 444..624
    // and CONTROL 624..848, so MASTER is 1354 - 848 = 506 wide.
    const auto masterBounds = juce::Rectangle<int> (controlBounds.getRight(), controlBounds.getY(),
                                                    vcfBounds.getRight() - controlBounds.getRight(), controlBounds.getHeight());
    // The effect row spans y 578..696: REVERB 20..280, DELAY 280..656, EQ 656..852, ARP 852..1152
    // and UNISON 1152..1350. Its right end comes from these widths, not from VCF.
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
    // numPanels, or any value outside the enum, gets an empty rectangle.
    return {};
}

juce::Rectangle<int> VekSectionPanels::getKeyboardBounds (int width)
{
    // There is a 20-pixel margin on each side. At width 1370 the strip spans x 20..1350 and y
    // 780..930, below the effect row, which ends at y 696.
    return { 20, 780, width - 40, 150 };
}

VekSectionPanels::~VekSectionPanels()
{
    reset();
}

void VekSectionPanels::reset()
{
    // Panels are freed in reverse panel order, unison first, and the strip last. A second call
    // finds only null pointers and does nothing.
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

namespace
{
template <typename Panel>
Panel* as (const std::unique_ptr<juce::Component>& c)
{
    // The cast is unchecked; it is right only because createPanels stores each class at its own
    // Panel index.
    return static_cast<Panel*> (c.get());
}
} // namespace

void VekSectionPanels::createKeyboardStrip (VekCore& core, VekDisplay& display)
{
    // The strip plays the MPE processor's instrument while MPE is on; without one it is not built.
    if (core.mpeProcessor == nullptr)
        return;
    auto strip = std::make_unique<VekKeyboardComponent> (core.getKeyboardState(), core.getOnScreenMidi(), *core.mpeProcessor,
                                                         *core.getParams().nonHostTree, display);
    strip->modulationWheel.setVisible (true);
    // The strip is stored as a plain juce::Component; applyKeyboardColours casts it back to
    // VekKeyboardComponent.
    keyboardStrip = std::move (strip);
}

void VekSectionPanels::createPanels (VekCore& core, VekDisplay& display)
{
    // Each assignment builds the new panel before the slot's previous panel is freed, so a second
    // call replaces every panel.
    panels[lfo] = std::make_unique<LfoComponent> (core, display);
    panels[dco] = std::make_unique<DcoComponent> (core, display);
    panels[vcf] = std::make_unique<VcfComponent> (core, display);
    panels[env] = std::make_unique<EnvComponent> (core, display);
    panels[vca] = std::make_unique<VcaComponent> (core, display);
    panels[control] = std::make_unique<ControlComponent> (core, display);
    panels[master] = std::make_unique<MasterComponent> (core, display);
    panels[reverb] = std::make_unique<ReverbComponent> (core, display);
    panels[delay] = std::make_unique<DelayComponent> (core, display);
    panels[arp] = std::make_unique<ArpComponent> (core, display);
    panels[eq] = std::make_unique<EqComponent> (core, display);
    panels[unison] = std::make_unique<UnisonComponent> (core, display);
}

void VekSectionPanels::applyPanelTheme (Panel p, juce::Colour header, juce::Colour text, juce::Colour slider)
{
    // Unbuilt panels are skipped, so theming before createPanels does nothing.
    if (panels[(size_t) p] == nullptr)
        return;
    switch (p)
    {
        // The panels' updateColours takes slider before text, the reverse of this method's
        // parameter order.
        case lfo: as<LfoComponent> (panels[lfo])->updateColours (header, slider, text); break;
        case dco: as<DcoComponent> (panels[dco])->updateColours (header, slider, text); break;
        case vcf: as<VcfComponent> (panels[vcf])->updateColours (header, slider, text); break;
        case env: as<EnvComponent> (panels[env])->updateColours (header, slider, text); break;
        case vca: as<VcaComponent> (panels[vca])->updateColours (header, slider, text); break;
        case control: as<ControlComponent> (panels[control])->updateColours (header, slider, text); break;
        // MASTER has no slider colour, so slider is dropped.
        case master: as<MasterComponent> (panels[master])->updateColours (header, text); break;
        // The effect panels keep their own colours.
        case reverb:
        case delay:
        case arp:
        case eq:
        case unison:
        case numPanels: break;
    }
}

void VekSectionPanels::applyKeyboardColours (juce::Colour light, juce::Colour dark)
{
    auto* strip = static_cast<VekKeyboardComponent*> (keyboardStrip.get());
    // There is no strip when the processor had no MPE processor. The colours are then not stored
    // anywhere.
    if (strip == nullptr)
        return;
    strip->lightColour = light;
    strip->darkColour = dark;
    // Both wheels take light as thumb and dark as track, matching the keys.
    for (auto* wheel : { &strip->modulationWheel, &strip->pitchWheel })
    {
        wheel->thumbColour = light;
        wheel->trackColour = dark;
        wheel->repaint();
    }
    // refreshColours runs after the new colours are stored; then the whole strip repaints.
    strip->refreshColours();
    strip->repaint();
}
