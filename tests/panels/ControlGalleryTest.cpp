// One of each control on a dark panel, painted offscreen. Set VEK_GALLERY_PNG to a file path
// to keep the picture for a visual check.
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "PanelTestSupport.h"
#include "panels/GraphicHelper.h"
#include "panels/VekDisplay.h"
#include "panels/VekDrawables.h"
#include "panels/VekLookAndFeel.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/DcoEnvChooserSlider.h"
#include "panels/choosers/LfoWaveChooserSlider.h"
#include "panels/choosers/PulseChooserSlider.h"
#include "panels/choosers/SubOscChooserSlider.h"
#include "panels/choosers/VcaEnvChooserSlider.h"
#include "panels/choosers/VcfEnvChooserSlider.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/SimpleSlider.h"
#include "panels/controls/VekButton.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/controls/VekMeterComponent.h"
#include "panels/controls/VekModulationSlider.h"
#include "panels/controls/VekSkewKnobComponent.h"
#include "panels/controls/VekTextButtonComponent.h"

namespace
{
class GallerySource : public IVekDisplaySource
{
public:
    explicit GallerySource (paneltest::TestProcessor& p) : processor (p) {}
    juce::RangedAudioParameter* getParameter (const juce::String& id) override { return processor.state.getParameter (id); }
    juce::String getProgramName() override { return "Warm Strings"; }
    void runEnvelopePreview (std::array<float, previewColumns>& sums) override
    {
        for (int i = 0; i < previewColumns; ++i)
        {
            const float t = (float) i;
            const float level = i < 15 ? t / 15.0f : (i < 40 ? 1.0f - 0.4f * (t - 15.0f) / 25.0f : (i < 105 ? 0.6f : 0.6f * std::exp (-(t - 105.0f) / 8.0f)));
            sums[(size_t) i] = 20.0f * level;
        }
    }
    paneltest::TestProcessor& processor;
};

class Gallery : public juce::Component
{
public:
    explicit Gallery (paneltest::TestProcessor& processor)
        : source (processor), display (source)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &stepKnob, &fader, &simple, &pitch, &modulation,
                                                                 &mpeWheel, &skew, &saw, &pulse, &sub, &dcoEnv, &lfo,
                                                                 &vcfEnv, &vcaEnv, &buttonOff, &buttonOn, &textOff,
                                                                 &textOn, &combo, &meter, &display })
            addAndMakeVisible (c);

        knob.setBounds (30, 60, 70, 70);
        stepKnob.setBounds (120, 60, 70, 70);
        fader.setBounds (210, 44, 48, 160);
        simple.setBounds (30, 170, 80, 18);
        pitch.setBounds (290, 60, 26, 120);
        modulation.setBounds (326, 60, 26, 120);
        mpeWheel.setBounds (362, 60, 26, 120);
        skew.setBounds (410, 50, 120, 160);
        const int chooserX = 30;
        juce::Slider* choosers[] = { &saw, &pulse, &sub, &dcoEnv, &lfo, &vcfEnv, &vcaEnv };
        for (int i = 0; i < 7; ++i)
            choosers[i]->setBounds (chooserX + i * 62, 260, 48, 146);
        buttonOff.setBounds (30, 430, 80, 26);
        buttonOn.setBounds (120, 430, 80, 26);
        textOff.setBounds (210, 430, 60, 22);
        textOn.setBounds (280, 430, 60, 22);
        combo.setBounds (350, 430, 100, 24);
        meter.setBounds (470, 432, 100, 21);
        display.setBounds (30, 480, 540, 60);

        knobAttachment = std::make_unique<VekSliderAttachment> (processor.state, cutoffId, knob, &display);
        stepKnob.setRange (0.0, 3.0, 1.0);
        stepKnob.setValue (2.0);
        fader.setRange (0.0, 1.0, 0.0);
        fader.setValue (0.7);
        simple.bipolar = true;
        simple.setValue (0.7);
        pitch.springBack = true;
        pitch.setValue (0.5);
        modulation.setValue (0.3);
        mpeWheel.mpeActive = true;
        mpeWheel.setValue (0.5);
        skew.setValue (0.2);
        const int values[] = { 1, 3, 4, 2, 4, 3, 1 };
        for (int i = 0; i < 7; ++i)
        {
            choosers[i]->setRange (0.0, 5.0, 1.0);
            choosers[i]->setValue (values[i]);
        }
        buttonOn.setToggleState (true, juce::dontSendNotification);
        textOn.setToggleState (true, juce::dontSendNotification);
        combo.addItem ("POLY", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        meter.leftLevel = 0.8f;
        meter.rightLevel = 0.55f;
        display.showParameterValue (juce::String ("Cutoff"), 0.0f);
        display.timerCallback();

        const void* iconData[] = { BinaryData::star_filled_24dp_svg, BinaryData::search24px_svg,
                                   BinaryData::file_copy_24dp__svg, BinaryData::delete_24dp__svg,
                                   BinaryData::save24px_svg, BinaryData::insert_drive_file24px_svg,
                                   BinaryData::undo24px_svg, BinaryData::redo24px_svg };
        const int iconSizes[] = { BinaryData::star_filled_24dp_svgSize, BinaryData::search24px_svgSize,
                                  BinaryData::file_copy_24dp__svgSize, BinaryData::delete_24dp__svgSize,
                                  BinaryData::save24px_svgSize, BinaryData::insert_drive_file24px_svgSize,
                                  BinaryData::undo24px_svgSize, BinaryData::redo24px_svgSize };
        for (int i = 0; i < 8; ++i)
            icons.push_back (VekDrawables::fromSvg (iconData[i], (size_t) iconSizes[i], juce::Colour (0xffaaaaaa)));
        wordmark = VekDrawables::fromSvg (BinaryData::name_svg, (size_t) BinaryData::name_svgSize, juce::Colour (0xffaaaaaa));
        setSize (600, 620);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff212121));
        GraphicHelper::drawHeader (g, *this, "CONTROLS", juce::Colour (0xff4a6b8a), juce::Colour (0xffeeeeee));
        GraphicHelper::drawScale (g, knob, helper.textColour, 10, "0", "10", 0.0f);
        GraphicHelper::drawScale (g, stepKnob, helper.textColour, 5, "", "", 0.0f);
        GraphicHelper::drawTitleTop (g, knob, "CUTOFF", helper.textColour, 0, 0, 0);
        GraphicHelper::drawScale (g, fader, fader, "10", "5", "0", false, false, helper.textColour);
        GraphicHelper::drawTitleKnobGroupBottom (g, saw, vcaEnv, 80.0f, "CHOOSERS", helper.textColour, 0, 0.0f);
        for (size_t i = 0; i < icons.size(); ++i)
            VekDrawables::drawFitted (g, icons[i].get(), { 30.0f + 34.0f * (float) i, 560.0f, 24.0f, 24.0f });
        VekDrawables::drawFitted (g, wordmark.get(), { 320.0f, 555.0f, 250.0f, 40.0f });
    }

    bool allArtworkParsed() const
    {
        for (auto& icon : icons)
            if (icon == nullptr)
                return false;
        return wordmark != nullptr;
    }

    GraphicHelper helper;
    GallerySource source;
    VekDisplay display;
    VekKnobComponent knob, stepKnob;
    ImageSlider fader;
    SimpleSlider simple;
    VekModulationSlider pitch, modulation, mpeWheel;
    VekSkewKnobComponent skew { "Skew" };
    SawChooserSlider saw;
    PulseChooserSlider pulse;
    SubOscChooserSlider sub;
    DcoEnvChooserSlider dcoEnv;
    LfoWaveChooserSlider lfo;
    VcfEnvChooserSlider vcfEnv;
    VcaEnvChooserSlider vcaEnv;
    VekButton buttonOff { "MIDI LEARN", false }, buttonOn { "HOLD", true };
    VekTextButtonComponent textOff { "ALT", false }, textOn { "CHORD", false };
    VekComboBox combo;
    VekMeterComponent meter;
    std::vector<std::unique_ptr<juce::Drawable>> icons;
    std::unique_ptr<juce::Drawable> wordmark;
    juce::String cutoffId { "Cutoff" };
    std::unique_ptr<VekSliderAttachment> knobAttachment;
};
} // namespace

TEST (ControlGallery, RendersOneOfEachControlWithOurArtwork)
{
    VekLookAndFeel look;
    look.makeDefault();
    paneltest::TestProcessor processor;
    {
        Gallery gallery (processor);
        EXPECT_TRUE (gallery.allArtworkParsed());
        auto image = paneltest::render (gallery);
        ASSERT_TRUE (image.isValid());

        if (auto* path = std::getenv ("VEK_GALLERY_PNG"))
        {
            juce::File file (path);
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    // Artwork that fails to parse gives no drawable, and drawing that draws nothing.
    const char broken[] = "<svg><path d=";
    auto none = VekDrawables::fromSvg (broken, sizeof (broken), juce::Colours::red);
    juce::Image scratch (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (scratch);
    VekDrawables::drawFitted (g, none.get(), { 0, 0, 10, 10 });
    EXPECT_EQ (scratch.getPixelAt (5, 5).getAlpha(), 0);
}
