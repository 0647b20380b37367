#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Drawing routines that give the section panels their common look: header bars, titles above
// controls, tick scales around knobs and beside faders, connector lines and group brackets,
// all in one colour at fixed opacities. Component bounds are taken in the coordinates of the
// panel being painted. Also holds a few default colours and the noise texture.
class GraphicHelper
{
public:
    GraphicHelper();

    // Header bar of the classic section panels: bar across the top, title centred in it.
    static void drawHeader (juce::Graphics&, juce::Component& panel, juce::String title, juce::Colour barColour,
                            juce::Colour textColour);
    // Header of the effect panels: a faint veil over the panel and the title on top.
    void drawHeaderFx (juce::Graphics&, juce::Component& panel, juce::String title);
    // Title above a control, `offset` pixels higher than the default 22.
    static void drawTitleTop (juce::Graphics&, juce::Component& control, juce::String text, juce::Colour const& colour,
                              int offset, int, int);
    // Tick scale around a knob. kind 10: eleven ticks with left and right labels; 5: five
    // ticks; 2: a tuning scale with "b" and "#" and an arc; anything else: eleven ticks.
    static void drawScale (juce::Graphics&, juce::Component& knob, juce::Colour const& colour, int kind,
                           juce::String leftLabel, juce::String rightLabel, float);
    // Eleven-line scale across faders from `first` to the right edge of `last`.
    static void drawScale (juce::Graphics&, juce::Component& first, juce::Component& last, juce::String topLabel,
                           juce::String middleLabel, juce::String bottomLabel, bool, bool, juce::Colour colour);
    // Four-line scale across faders; labels[3] at the top, labels[0] at the bottom.
    static void drawScale4 (juce::Graphics&, juce::Component& first, juce::Component& last, bool, bool,
                            juce::String* labels, juce::Colour colour);
    static void strokePath (juce::Graphics&, juce::Path&, juce::Colour);
    static void drawConnectToTitle (juce::Graphics&, juce::Component& control, juce::Component& target,
                                    juce::Colour const& colour, float offset);
    static void drawTitleKnobGroupBottom (juce::Graphics&, juce::Component& first, juce::Component& last,
                                          float gapWidth, juce::String title, juce::Colour colour, int, float);

    // Replaces the opacity byte, keeping red, green and blue.
    static juce::Colour atOpacity (juce::Colour c, int opacity) { return c.withAlpha ((juce::uint8) opacity); }
    // Channel-wise brighten (255 - (255 - c) / (1 + a)) and darken (c / (1 + a)), truncated,
    // opacity kept.
    static juce::Colour brighten (juce::Colour c, float amount);
    static juce::Colour darken (juce::Colour c, float amount);

    juce::Colour colour1 { 0xff303030 };
    juce::Colour colour2 { 0xffbbbbbb };
    juce::Colour colour3 { 0xffbbbbbb };
    juce::Colour textColour { 0xffcccccc };
    juce::Colour colour5 { 0xff989898 };
    juce::Colour colour6 { 0xff944128 };
    juce::Image noise;
};
