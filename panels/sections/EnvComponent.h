#pragma once
#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/ImageSlider.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The shared envelope: four times, three levels and the key follow, one fader each.
class EnvComponent : public juce::Component
{
public:
    static constexpr int numFaders = 8;

    EnvComponent (VekCore&, VekDisplay&);
    ~EnvComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Header and text colour from the theme; the slider colour goes to all eight faders.
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    // Attack time, attack level, break time, break level, decay time, sustain level, release
    // time, key follow.
    std::array<std::unique_ptr<ImageSlider>, numFaders> faders;
    std::array<std::unique_ptr<VekSliderAttachment>, numFaders> attachments;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvComponent)
};
