#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/VcaEnvChooserSlider.h"
#include "panels/controls/ImageSlider.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The amplifier section: envelope-mode chooser, level and aftertouch amount.
class VcaComponent : public juce::Component
{
public:
    VcaComponent (VekCore&, VekDisplay&);
    ~VcaComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Header and text colour from the theme; the slider colour goes to all three sliders.
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    std::unique_ptr<VcaEnvChooserSlider> envelopeMode;
    std::unique_ptr<ImageSlider> level;
    std::unique_ptr<ImageSlider> aftertouch;

    std::unique_ptr<VekSliderAttachment> envelopeModeAttachment;
    std::unique_ptr<VekSliderAttachment> levelAttachment;
    std::unique_ptr<VekSliderAttachment> aftertouchAttachment;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaComponent)
};
