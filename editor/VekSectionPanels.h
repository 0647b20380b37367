#pragma once
#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class VekCore;
class VekDisplay;

// The twelve section panels and the keyboard strip of the front panel, as the main view builds,
// places and colours them. The panels themselves are separate components (LFO, DCO, VCF, ENV,
// VCA, CONTROL, MASTER and the effect panels); this is the one place where the main view meets
// their classes: construction, the theme colours each panel takes, and the keyboard strip's
// colours. The keyboard strip needs the processor's MPE processor; without one it is not built
// and its place stays empty.
class VekSectionPanels
{
public:
    // In the order in which the main view adds them (which is also their z-order).
    enum Panel { lfo, dco, vcf, env, vca, control, master, reverb, delay, arp, eq, unison, numPanels };

    // Panels that take part in the colour theme, with the index k of their header colour 2k.
    static constexpr int numThemedFaderPanels = 6; // lfo .. control

    static const char* getName (Panel);
    // Design-pixel bounds in a main view of width `width` (always 1370 in practice).
    static juce::Rectangle<int> getBounds (Panel, int width = 1370);
    // The keyboard strip's bounds.
    static juce::Rectangle<int> getKeyboardBounds (int width = 1370);

    VekSectionPanels() = default;
    ~VekSectionPanels();

    // Builds the keyboard strip (before the panels, so it lies under everything added later).
    void createKeyboardStrip (VekCore&, VekDisplay&);
    // Builds every panel, in panel order.
    void createPanels (VekCore&, VekDisplay&);

    juce::Component* get (Panel p) const noexcept { return panels[(size_t) p].get(); }
    juce::Component* getKeyboardStrip() const noexcept { return keyboardStrip.get(); }
    int getNumBuilt() const noexcept;

    // Theme of a fader panel (lfo .. control) or of the master panel (no slider colour).
    void applyPanelTheme (Panel, juce::Colour header, juce::Colour text, juce::Colour slider);
    // The keyboard strip's light and dark colour, also used by its two wheels.
    void applyKeyboardColours (juce::Colour light, juce::Colour dark);

    // Destroys the panels (before the strip, then the strip): they hold attachments that
    // refer to the display, which must outlive them.
    void reset();

private:
    std::unique_ptr<juce::Component> keyboardStrip;
    std::array<std::unique_ptr<juce::Component>, numPanels> panels;
};
