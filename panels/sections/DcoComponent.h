#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/DcoEnvChooserSlider.h"
#include "panels/choosers/PulseChooserSlider.h"
#include "panels/choosers/SawChooserSlider.h"
#include "panels/choosers/SubOscChooserSlider.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/SimpleSlider.h"
#include "panels/controls/VekTextButtonComponent.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The oscillator section. Upper row: range with its footage scale, saw and pulse choosers,
// PWM rate and depth, sub chooser with sub level and noise, envelope-mode chooser and the
// three pitch-modulation amounts. Lower row: the special oscillator's bar sliders and hard
// sync under a bracket that leads up to the pulse chooser, and the clean-DCO toggle.
class DcoComponent : public juce::Component
{
public:
    DcoComponent (VekCore&, VekDisplay&);
    ~DcoComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Header and text colour from the theme; the slider colour goes to the twelve sliders of
    // the upper row (the bar sliders keep their grey).
    void updateColours (juce::Colour header, juce::Colour slider, juce::Colour text);

    std::unique_ptr<ImageSlider> range;
    std::unique_ptr<ImageSlider> pwmRate;
    std::unique_ptr<ImageSlider> pwmDepth;
    std::unique_ptr<SawChooserSlider> sawWave;
    std::unique_ptr<PulseChooserSlider> pulseWave;
    std::unique_ptr<SubOscChooserSlider> subWave;
    std::unique_ptr<DcoEnvChooserSlider> envelopeMode;
    std::unique_ptr<ImageSlider> subLevel;
    std::unique_ptr<ImageSlider> noise;
    std::unique_ptr<ImageSlider> envelopeAmount;
    std::unique_ptr<ImageSlider> lfoAmount;
    std::unique_ptr<ImageSlider> aftertouchAmount;

    std::unique_ptr<VekSliderAttachment> rangeAttachment;
    std::unique_ptr<VekSliderAttachment> pwmRateAttachment;
    std::unique_ptr<VekSliderAttachment> pwmDepthAttachment;
    std::unique_ptr<VekSliderAttachment> sawWaveAttachment;
    std::unique_ptr<VekSliderAttachment> pulseWaveAttachment;
    std::unique_ptr<VekSliderAttachment> subWaveAttachment;
    std::unique_ptr<VekSliderAttachment> envelopeModeAttachment;
    std::unique_ptr<VekSliderAttachment> subLevelAttachment;
    std::unique_ptr<VekSliderAttachment> noiseAttachment;
    std::unique_ptr<VekSliderAttachment> envelopeAmountAttachment;
    std::unique_ptr<VekSliderAttachment> lfoAmountAttachment;
    std::unique_ptr<VekSliderAttachment> aftertouchAmountAttachment;

    std::unique_ptr<SimpleSlider> specialSawVolume;
    std::unique_ptr<SimpleSlider> specialPulseVolume;
    std::unique_ptr<SimpleSlider> specialPulseEnv;
    std::unique_ptr<SimpleSlider> specialPulseLfo;
    std::unique_ptr<SimpleSlider> specialPulseTune;
    std::unique_ptr<SimpleSlider> specialPulseFineTune;
    std::unique_ptr<VekTextButtonComponent> hardSync;
    std::unique_ptr<VekTextButtonComponent> cleanDcoMode;

    std::unique_ptr<VekSliderAttachment> specialSawVolumeAttachment;
    std::unique_ptr<VekSliderAttachment> specialPulseVolumeAttachment;
    std::unique_ptr<VekSliderAttachment> specialPulseEnvAttachment;
    std::unique_ptr<VekSliderAttachment> specialPulseLfoAttachment;
    std::unique_ptr<VekSliderAttachment> specialPulseTuneAttachment;
    std::unique_ptr<VekSliderAttachment> specialPulseFineTuneAttachment;
    std::unique_ptr<sections::ButtonAttachment> hardSyncAttachment;
    std::unique_ptr<sections::ButtonAttachment> cleanDcoModeAttachment;

    GraphicHelper graphicHelper;
    juce::Colour headerColour = sections::initialHeaderColour;
    juce::Colour textColour = sections::initialTextColour;

private:
    void drawSpecialBracket (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcoComponent)
};
