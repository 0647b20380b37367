/*
 * Tests the MPE settings dialog against a real VekMpeProcessor. The dialog sits in a plain parent
 * of design size and is drawn at a 0.8 scale. The tests cover its centring, its controls writing
 * processor fields, the on switch reaching the switch callback and an audio-side pending change,
 * reloading after a "StateChanged" message, the close button and where knob labels are drawn.
 * show() adds the dialog to the parent and calls updateSettings; tests that work the controls call
 * it first.
 */
#include "EditorTestSupport.h"
#include "core/VekMpeProcessor.h"
#include "editor/VekMpeSettingsComponent.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"
#include "panels/controls/VekMpeSliderComponent.h"

using editortest::EditorTest;

namespace
{
class MpeSettingsTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since the dialog is built from settings().
        EditorTest::SetUp();
        parent.setSize (1370, 940);
        dialog = std::make_unique<VekMpeSettingsComponent> (settings(), mpe, parent, 590, 400);
        dialog->setTransform (juce::AffineTransform::scale (0.8f));
        // Records every value passed to the processor's switch callback, in order, for the
        // on-switch test to compare.
        mpe.switchCallback = [this] (bool on) { switched.add (on); };
    }

    void show()
    {
        parent.addAndMakeVisible (*dialog);
        dialog->updateSettings();
    }

    VekMpeProcessor mpe;
    juce::Component parent;
    std::unique_ptr<VekMpeSettingsComponent> dialog;
    juce::Array<bool> switched;
};
} // namespace

TEST_F (MpeSettingsTest, CentredOnTheFrontPanelThroughItsScale)
{
    // Before any layout: centred for the default-scale window.
    auto fresh = std::make_unique<VekMpeSettingsComponent> (settings(), mpe, parent, 590, 400);
    // Placed before any layout as if centred in the default 0.7 window of 959 x 658: x = 479.5 -
    // 295, rounded to 184, and y = 329 - 200 = 129.
    EXPECT_EQ (fresh->getBounds(), juce::Rectangle<int> (184, 129, 590, 400));

    dialog->resized();
    // Bounds are in the dialog's unscaled space: 0.8 * (x + 295) = 685 gives x = 561.25, and 0.8 *
    // (y + 200) = 470 gives y = 387.5, both truncated.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (561, 387, 590, 400));
    const auto drawn = dialog->getBoundsInParent().toFloat();
    EXPECT_NEAR (drawn.getCentreX(), 685.0f, 1.0f);
    EXPECT_NEAR (drawn.getCentreY(), 470.0f, 1.0f);

    parent.setSize (1370, 770);
    dialog->resized();
    // In the keyboardless 770-high parent, 0.8 * (y + 200) = 385 gives y = 281.25, so 281.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (561, 281, 590, 400));
    EXPECT_NEAR (dialog->getBoundsInParent().toFloat().getCentreY(), 385.0f, 1.0f);

    EXPECT_EQ (dialog->getOnButton().getBounds(), juce::Rectangle<int> (50, 100, 100, 80));
    EXPECT_EQ (dialog->getBipolarButton().getBounds(), juce::Rectangle<int> (50, 260, 100, 80));
    EXPECT_EQ (dialog->getMpe1Slider().getBounds(), juce::Rectangle<int> (170, 70, 120, 160));
    EXPECT_EQ (dialog->getFallSlider().getBounds(), juce::Rectangle<int> (310, 230, 120, 160));
    EXPECT_EQ (dialog->getSkewKnob().getBounds(), juce::Rectangle<int> (450, 70, 120, 160));
    EXPECT_EQ (dialog->getCloseButton().getBounds(), juce::Rectangle<int> (500, 20, 50, 50));
    EXPECT_EQ (dialog->getLockButton().getBounds(), juce::Rectangle<int> (386, 20, 110, 50));
    EXPECT_DOUBLE_EQ (dialog->getSkewKnob().getDoubleClickReturnValue(), 0.5);
}

TEST_F (MpeSettingsTest, ControlsWriteTheProcessorSettings)
{
    show();
    // Synchronous notification runs the slider listeners before the processor fields are checked.
    dialog->getMpe1Slider().setValue (0.25, juce::sendNotificationSync);
    dialog->getMpe2Slider().setValue (0.75, juce::sendNotificationSync);
    dialog->getRiseSlider().setValue (0.5, juce::sendNotificationSync);
    dialog->getFallSlider().setValue (0.3, juce::sendNotificationSync);
    dialog->getSkewKnob().setValue (0.6, juce::sendNotificationSync);
    dialog->getBipolarButton().setToggleState (false, juce::sendNotification);
    dialog->getLockButton().setToggleState (true, juce::sendNotification);

    EXPECT_FLOAT_EQ (mpe.crossfade1, 0.25f);
    EXPECT_FLOAT_EQ (mpe.crossfade2, 0.75f);
    EXPECT_FLOAT_EQ (mpe.rise, 0.5f);
    EXPECT_FLOAT_EQ (mpe.fall, 0.3f);
    EXPECT_FLOAT_EQ (mpe.pressureScale, 0.6f);
    EXPECT_FALSE (mpe.bipolarTimbre);
    EXPECT_TRUE (mpe.mpeLock);
}

TEST_F (MpeSettingsTest, OnSwitchesThroughTheProcessorAndTellsTheHost)
{
    show();
    EXPECT_FALSE (dialog->getOnButton().getToggleState());

    dialog->getOnButton().setToggleState (true, juce::sendNotification);
    // The request flips straight away, while the switch itself only takes effect on the audio
    // side.
    EXPECT_TRUE (mpe.isMpeRequested());
    dialog->getOnButton().setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (mpe.isMpeRequested());
    EXPECT_EQ (switched, juce::Array<bool> ({ true, false }));

    // The switch and the note sweep are carried out where the audio runs.
    struct Notes : VekMpeInterface
    {
        // Records each note-off, so the sweep done when MPE is switched on can be counted.
        void setNoteOn (int, int, float) override {}
        void setNoteOff (int note) override { offs.add (note); }
        bool isMono() override { return false; }
        juce::Array<int> offs;
    } notes;
    mpe.noteTarget = &notes;
    dialog->getOnButton().setToggleState (true, juce::sendNotification);
    // Nothing happens until applyPendingChanges runs; it then turns MPE on and sends note-offs for
    // all 128 notes, 0 to 127 in order.
    EXPECT_TRUE (notes.offs.isEmpty());
    mpe.applyPendingChanges();
    EXPECT_TRUE (mpe.isMpeOn());
    ASSERT_EQ (notes.offs.size(), 128);
    EXPECT_EQ (notes.offs.getFirst(), 0);
    EXPECT_EQ (notes.offs.getLast(), 127);
}

TEST_F (MpeSettingsTest, PresetChangesReloadTheControls)
{
    show();
    // Clears the messages that show() queued, so only the "StateChanged" message drives the reload
    // below.
    paneltest::dispatchPendingMessages();
    mpe.crossfade1 = 0.1f;
    mpe.pressureScale = 0.9f;
    mpe.bipolarTimbre = false;
    mpe.setZone (2);
    mpe.sendActionMessage ("StateChanged");
    paneltest::dispatchPendingMessages();

    // Zone 2 set on the processor shows up as the on button being on after the reload.
    EXPECT_TRUE (dialog->getOnButton().getToggleState());
    EXPECT_NEAR (dialog->getMpe1Slider().getValue(), 0.1, 1.0e-6);
    EXPECT_NEAR (dialog->getSkewKnob().getValue(), 0.9, 1.0e-6);
    EXPECT_FALSE (dialog->getBipolarButton().getToggleState());

    // Reloading never writes back: a preset that arrives right after the dialog was shown
    // keeps its values.
    show();
    // The value is changed after a second show(); dispatching the queued messages must leave it as
    // it is, because reloading only reads the processor.
    mpe.crossfade2 = 0.4f;
    paneltest::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (mpe.crossfade2, 0.4f);
}

TEST_F (MpeSettingsTest, CloseHidesAtPress)
{
    show();
    // A close acts on the press itself: the dialog leaves its parent and the button resets to off.
    dialog->getCloseButton().setToggleState (true, juce::sendNotification);
    EXPECT_EQ (dialog->getParentComponent(), nullptr);
    EXPECT_FALSE (dialog->getCloseButton().getToggleState());
}

TEST_F (MpeSettingsTest, EveryLabelLineIsDrawnInsideItsKnob)
{
    // Each knob painted without clipping onto a canvas that reaches 40 pixels below it: no
    // label ink may fall below the knob's bottom edge.
    VekLookAndFeel look; // the editor's fonts
    look.makeDefault();
    dialog->resized();
    for (juce::Slider* knob : { &dialog->getMpe1Slider(), &dialog->getMpe2Slider(), &dialog->getRiseSlider(),
                                &dialog->getFallSlider(), &dialog->getSkewKnob() })
    {
        const int w = knob->getWidth(), h = knob->getHeight();
        // The extra 40 rows start cleared, so any ink found there was drawn by the knob's paint.
        juce::Image canvas (juce::Image::ARGB, w, h + 40, true);
        {
            juce::Graphics g (canvas);
            knob->paint (g);
        }
        // Counts pixels whose alpha and red channels are both above 0x40 in rows from top up to,
        // but not including, bottom.
        auto inkIn = [&canvas] (int top, int bottom) {
            int count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < canvas.getWidth(); ++x)
                    if (canvas.getPixelAt (x, y).getAlpha() > 0x40 && canvas.getPixelAt (x, y).getRed() > 0x40)
                        ++count;
            return count;
        };
        EXPECT_EQ (inkIn (h, h + 40), 0) << knob->getBounds().toString();
        // "TIMBRE MIX", the third line of MPE 1 and MPE 2, ends in the knob's last pixels.
        if (knob == &dialog->getMpe1Slider() || knob == &dialog->getMpe2Slider())
            EXPECT_GT (inkIn (h - 20, h), 0) << knob->getBounds().toString();
    }

    // The label's box itself lies within the knob.
    const auto font = VekLookAndFeelBase::getFont (18.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);
    // The three-line label must fit inside the 120 x 160 knob and be at least three font heights
    // tall.
    const auto area = VekMpeSliderComponent::getLabelArea ("MPE 1\nPRESSURE\nTIMBRE MIX", font, 120, 160);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 120, 160).contains (area)) << area.toString();
    EXPECT_GE ((float) area.getHeight(), 3.0f * font.getHeight());
    // A two-line label's box starts at y = 100.
    EXPECT_EQ (VekMpeSliderComponent::getLabelArea ("RISE\nSPEED", font, 120, 160).getY(), 100);
}
