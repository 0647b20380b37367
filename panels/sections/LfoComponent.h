#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/LfoWaveChooserSlider.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/VekTextButtonComponent.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The global LFO section: waveform chooser, rate and delay faders, and the SYNC, TRIG and INV
// toggles.
class LfoComponent : public juce::Component
{
public:
    LfoComponent (VekCore&, VekDisplay&);
    ~LfoComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Header and text colour from the theme; the slider colour goes to the rate and delay
    // faders and the waveform chooser (the toggles keep their own colours).
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    std::unique_ptr<ImageSlider> rate;
    std::unique_ptr<ImageSlider> delay;
    std::unique_ptr<LfoWaveChooserSlider> waveform;
    std::unique_ptr<VekTextButtonComponent> sync;
    std::unique_ptr<VekTextButtonComponent> trigger;
    std::unique_ptr<VekTextButtonComponent> invert;

    std::unique_ptr<VekSliderAttachment> rateAttachment;
    std::unique_ptr<VekSliderAttachment> delayAttachment;
    std::unique_ptr<VekSliderAttachment> waveformAttachment;
    std::unique_ptr<sections::ButtonAttachment> syncAttachment;
    std::unique_ptr<sections::ButtonAttachment> triggerAttachment;
    std::unique_ptr<sections::ButtonAttachment> invertAttachment;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoComponent)
};
