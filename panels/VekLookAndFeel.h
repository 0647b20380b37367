#pragma once
#include "panels/VekLookAndFeelBase.h"

// The editor's look-and-feel. Installed as JUCE's default by the editor window, it decides
// the typeface of every font in the plug-in's windows: Roboto Black for the name
// "RobotoBlack" or any bold style, Roboto Medium for everything else.
//
// Several editors may be open at once (one per plug-in instance), each owning one of these.
// JUCE has only one default look-and-feel per process and caches typefaces process-wide, so
// makeDefault() and the destructor hand the default role on to another live instance when
// the current default goes away, and flush the typeface cache whenever the default changes.
class VekLookAndFeel : public VekLookAndFeelBase
{
public:
    VekLookAndFeel();
    ~VekLookAndFeel() override;

    // Installs this look-and-feel as JUCE's default and drops cached typefaces, so fonts
    // made before (resolved by another look-and-feel) are looked up again.
    void makeDefault();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Colour getActualTextColour (juce::Component&) override { return juce::Colour (0xffaaaaaa); }
    juce::Colour getActualBackgroundColour (juce::Component&) override { return juce::Colour (0xff212121); }

    // The two embedded faces, made from the binary resources in memory.
    static juce::Typeface::Ptr createRobotoBlack();
    static juce::Typeface::Ptr createRobotoMedium();

    // True when the font would be drawn in Roboto Black.
    static bool usesBlackFace (const juce::Font&);
};
