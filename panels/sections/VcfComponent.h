#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekFrameTimer.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/VcfEnvChooserSlider.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekTextButtonComponent.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The filter section: high-pass, cutoff, resonance, envelope mode and the modulation
// amounts, the resonance-boost selector and the ALT toggle of the bass-boost frequency, which
// a 500 ms timer shows only while the high-pass fader sits in its bass-boost position.
class VcfComponent : public juce::Component
{
public:
    VcfComponent (VekCore&, VekDisplay&);
    ~VcfComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback();

    // Header and text colour from the theme; the slider colour goes to all eight sliders.
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    std::unique_ptr<ImageSlider> highPass;
    std::unique_ptr<ImageSlider> cutoff;
    std::unique_ptr<ImageSlider> resonance;
    std::unique_ptr<VcfEnvChooserSlider> envelopeMode;
    std::unique_ptr<ImageSlider> envelopeAmount;
    std::unique_ptr<ImageSlider> lfoAmount;
    std::unique_ptr<ImageSlider> keyFollow;
    std::unique_ptr<ImageSlider> aftertouch;
    std::unique_ptr<VekComboBox> resonanceBoost;
    std::unique_ptr<VekTextButtonComponent> alt;

    std::unique_ptr<VekSliderAttachment> highPassAttachment;
    std::unique_ptr<VekSliderAttachment> cutoffAttachment;
    std::unique_ptr<VekSliderAttachment> resonanceAttachment;
    std::unique_ptr<VekSliderAttachment> envelopeModeAttachment;
    std::unique_ptr<VekSliderAttachment> envelopeAmountAttachment;
    std::unique_ptr<VekSliderAttachment> lfoAmountAttachment;
    std::unique_ptr<VekSliderAttachment> keyFollowAttachment;
    std::unique_ptr<VekSliderAttachment> aftertouchAttachment;
    std::unique_ptr<sections::ComboAttachment> resonanceBoostAttachment;
    std::unique_ptr<sections::ButtonAttachment> altAttachment;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    VekFrameTimer frameTimer { *this, 500, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcfComponent)
};
