#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/ImageSlider.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The performance controls: pitch-bend range with its own 0..12 scale, and the three
// modulation-wheel amounts under the "MW" bracket.
class ControlComponent : public juce::Component
{
public:
    ControlComponent (VekCore&, VekDisplay&);
    ~ControlComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Header and text colour from the theme; the slider colour goes to all four faders.
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    std::unique_ptr<ImageSlider> benderRange;
    std::unique_ptr<ImageSlider> wheelVcf;
    std::unique_ptr<ImageSlider> wheelDcoLfo;
    std::unique_ptr<ImageSlider> wheelVcfLfo;

    std::unique_ptr<VekSliderAttachment> benderRangeAttachment;
    std::unique_ptr<VekSliderAttachment> wheelVcfAttachment;
    std::unique_ptr<VekSliderAttachment> wheelDcoLfoAttachment;
    std::unique_ptr<VekSliderAttachment> wheelVcfLfoAttachment;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    void drawPitchBendScale (juce::Graphics&);
    void drawWheelBracket (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlComponent)
};
