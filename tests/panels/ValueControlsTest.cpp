/*
 * Tests drive the panel's value controls through their setters, simulated mouse gestures and
 * off-screen rendering. They check pointer angles, drag scaling, thumb geometry, painted pixels
 * and how often a control reports itself to the display. A counting callback takes the display's
 * place and records each report and the slider it came from. Controls live on the stack in each
 * test, and tests that paint install a VekLookAndFeel as the default first.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/SimpleSlider.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/controls/VekModulationSlider.h"
#include "panels/controls/VekMpeSliderComponent.h"
#include "panels/controls/VekSkewKnobComponent.h"

namespace
{
// Takes the display's place, so a test can assert both how many reports arrived and which slider
// sent the last one.
class CountingCallback : public VekShowOnDisplayCallback
{
public:
    void showSliderValue (juce::Slider* s) override
    {
        ++calls;
        last = s;
    }
    int calls = 0;
    juce::Slider* last = nullptr;
};
} // namespace

TEST (VekKnob, SweepDependsOnRangeMaximum)
{
    struct Case
    {
        double maximum;
        float sweep;
    };
    // Each maximum pairs with the sweep in radians expected at the range ends; maxima 2 and 3
    // expect the narrower sweep, the others the wider one.
    const Case cases[] = { { 1.0, 2.6166668f }, { 2.0, 2.0933332f }, { 3.0, 2.0933332f }, { 10.0, 2.6166668f }, { 127.0, 2.6166668f } };
    for (const auto& c : cases)
    {
        VekKnobComponent knob;
        knob.setRange (0.0, c.maximum, 0.0);
        knob.setValue (0.0);
        // The angle is symmetric about the middle: the minimum gives minus the sweep, the maximum
        // plus it, and half the maximum (1.5 for a range of 0 to 3) gives zero.
        EXPECT_NEAR (knob.getPointerAngle(), -c.sweep, 1e-5f) << c.maximum;
        knob.setValue (c.maximum);
        EXPECT_NEAR (knob.getPointerAngle(), c.sweep, 1e-5f) << c.maximum;
        knob.setValue (c.maximum / 2.0);
        EXPECT_NEAR (knob.getPointerAngle(), 0.0f, 1e-5f) << c.maximum;
    }
}

TEST (VekKnob, DragDistanceCoversTheRange)
{
    VekKnobComponent knob;
    // After setDefaultRange a full drag spans 200 pixels, so the 100-pixel drag below moves the
    // value by half the range.
    knob.setDefaultRange();
    knob.setBounds (0, 0, 60, 60);
    knob.setValue (0.0);
    paneltest::Mouse mouse (knob);
    mouse.move ({ 30, 150 - 120 });
    mouse.down ({ 30, 30 });
    mouse.drag ({ 30, 30 - 100 }); // half of 200 pixels, upwards
    mouse.up ({ 30, -70 });
    EXPECT_NEAR (knob.getValue(), 0.5, 1e-9);

    VekKnobComponent defaultKnob; // JUCE's 250 pixels until setDefaultRange
    defaultKnob.setRange (0.0, 1.0, 0.0);
    defaultKnob.setBounds (0, 0, 60, 60);
    defaultKnob.setValue (0.0);
    paneltest::Mouse mouse2 (defaultKnob);
    mouse2.move ({ 30, 30 });
    mouse2.down ({ 30, 30 });
    // From y 30 to -95 is 125 pixels, half of JUCE's 250-pixel default, so this knob also ends at
    // 0.5.
    mouse2.drag ({ 30, -95 });
    mouse2.up ({ 30, -95 });
    EXPECT_NEAR (defaultKnob.getValue(), 0.5, 1e-9);
}

TEST (VekKnob, HoverReportsOnlyWhenACallbackIsSet)
{
    VekKnobComponent knob;
    knob.setBounds (0, 0, 60, 60);
    {
        paneltest::Mouse mouse (knob); // no callback: hovering must not crash
        mouse.move ({ 30, 30 });
    }
    CountingCallback callback;
    knob.setOnDisplay (&callback);
    paneltest::Mouse mouse (knob);
    mouse.move ({ 30, 30 });
    EXPECT_EQ (callback.calls, 1);
    EXPECT_EQ (callback.last, &knob);
}

TEST (Fader, ThumbTravelAndRelativeDrag)
{
    ImageSlider fader;
    fader.setRange (0.0, 1.0, 0.0);
    fader.setBounds (0, 0, 48, 160);
    fader.setValue (0.0);
    // The thumb top is the offset plus 8 and the thumb is 28 pixels tall, so it runs from y 124 at
    // the minimum up to y 8 at the maximum.
    EXPECT_DOUBLE_EQ (fader.getThumbOffset() + 8.0, 160.0 - 36.0);
    fader.setValue (1.0);
    EXPECT_DOUBLE_EQ (fader.getThumbOffset() + 8.0, 8.0);

    // Clicking the track does not jump; 70 pixels down is half the range.
    paneltest::Mouse mouse (fader);
    mouse.move ({ 24, 140 });
    mouse.down ({ 24, 140 });
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0);
    // A 70-pixel drag moves half the range, so the whole range spans 140 pixels of drag; 1.0 less
    // 0.5 gives 0.5.
    mouse.drag ({ 24, 210 });
    mouse.up ({ 24, 210 });
    EXPECT_NEAR (fader.getValue(), 0.5, 1e-9);

    // The 3-pixel marker stripe sits in the middle of the thumb: at 0.5 the thumb spans 66 .. 94.
    VekLookAndFeel look;
    look.makeDefault();
    auto image = paneltest::render (fader);
    // At 0.5 the thumb top is 66, midway between 124 and 8, and y 80 is the middle of the 66 to 94
    // span, where the marker is drawn.
    EXPECT_EQ (image.getPixelAt (24, 80), fader.markerColour);
}

TEST (SimpleSliderBehaviour, BipolarBarAndDragReports)
{
    VekLookAndFeel look;
    look.makeDefault();
    SimpleSlider slider;
    slider.bipolar = true;
    slider.setBounds (0, 0, 100, 20);
    slider.setValue (0.5);
    slider.barColour = juce::Colours::red;
    auto middle = paneltest::render (slider);
    // A bipolar bar grows from the centre, so at 0.5 it has no width and no bar pixel shows in the
    // bottom rows 16 to 19.
    EXPECT_EQ (paneltest::countPixels (middle, { 0, 16, 100, 4 }, juce::Colours::red), 0);

    slider.setValue (0.75);
    auto right = paneltest::render (slider);
    EXPECT_EQ (right.getPixelAt (60, 18), juce::Colours::red);
    // At 0.75 the bar runs from x 50 to 75, so x 60 is bar colour and x 40 keeps the track colour.
    EXPECT_EQ (right.getPixelAt (40, 18), juce::Colour (0xff282828));

    CountingCallback callback;
    slider.setOnDisplay (&callback);
    paneltest::Mouse mouse (slider);
    mouse.move ({ 50, 10 });
    mouse.down ({ 50, 10 });
    mouse.drag ({ 80, 10 }); // 30 of 300 pixels to the right
    mouse.drag ({ 80, -20 }); // and 30 up
    mouse.up ({ 80, -20 });
    // Sideways and upward motion both count: 30 pixels right adds 0.1 and 30 pixels up adds
    // another 0.1, taking 0.75 to 0.95.
    EXPECT_NEAR (slider.getValue(), 0.95, 1e-6);
    EXPECT_EQ (callback.calls, 3); // hover and two drag steps
}

TEST (Wheels, PitchSpringsBackModulationStays)
{
    paneltest::TestProcessor processor;
    VekModulationSlider pitch, modulation;
    pitch.springBack = true;
    pitch.setBounds (0, 0, 30, 120);
    modulation.setBounds (0, 0, 30, 120);
    juce::String pitchId ("pitchwheel"), modulationId ("modulationwheel");
    // Both attachments pass no display, so only the processor's tree sees the wheel values.
    VekSliderAttachment pitchAttachment (processor.state, pitchId, pitch, nullptr);
    VekSliderAttachment modulationAttachment (processor.state, modulationId, modulation, nullptr);

    {
        paneltest::Mouse mouse (pitch);
        mouse.move ({ 15, 60 });
        mouse.down ({ 15, 60 });
        mouse.drag ({ 15, 30 }); // a quarter of 120 pixels up
        // 30 pixels up on a 120-pixel wheel adds a quarter, from 0.5 to 0.75, while the button is
        // still held.
        EXPECT_NEAR (pitch.getValue(), 0.75, 1e-6);
        mouse.up ({ 15, 30 });
    }
    // The spring-back lands only after pending messages run, and it reaches the parameter as well
    // as the slider.
    paneltest::dispatchPendingMessages();
    EXPECT_DOUBLE_EQ (pitch.getValue(), 0.5);
    EXPECT_NEAR (processor.plain ("pitchwheel"), 0.5f, 1e-6f);

    {
        paneltest::Mouse mouse (modulation);
        mouse.move ({ 15, 60 });
        mouse.down ({ 15, 60 });
        // 60 pixels up is half the 120-pixel extent; without springBack the wheel keeps 0.5 after
        // release.
        mouse.drag ({ 15, 0 });
        mouse.up ({ 15, 0 });
    }
    paneltest::dispatchPendingMessages();
    EXPECT_NEAR (modulation.getValue(), 0.5, 1e-6);
    EXPECT_NEAR (processor.plain ("modulationwheel"), 0.5f, 1e-5f);

    // Values set from code never spring back.
    pitch.setValue (0.9, juce::sendNotificationSync);
    paneltest::dispatchPendingMessages();
    EXPECT_NEAR (pitch.getValue(), 0.9, 1e-6);
}

TEST (Wheels, DragExtentFollowsHeight)
{
    VekModulationSlider wheel;
    wheel.setBounds (0, 0, 30, 0);
    // The drag extent follows the height, and a zero height falls back to 100 pixels.
    EXPECT_EQ (wheel.getMouseDragSensitivity(), 100);
    wheel.setBounds (0, 0, 30, 120);
    EXPECT_EQ (wheel.getMouseDragSensitivity(), 120);
}

TEST (Wheels, MpeLookIsAnOutline)
{
    VekModulationSlider wheel;
    wheel.setBounds (0, 0, 30, 120);
    wheel.setValue (0.5);
    auto normal = paneltest::render (wheel);
    // The normal thumb is filled, so its centre pixel is thumbColour; with mpeActive only its
    // outline is drawn.
    EXPECT_EQ (normal.getPixelAt (15, 60), wheel.thumbColour);
    wheel.mpeActive = true;
    auto mpe = paneltest::render (wheel);
    EXPECT_NE (mpe.getPixelAt (15, 60), wheel.thumbColour); // the thumb is hollow
}

TEST (MpeSliders, WheelEventsAwayFromTheSliderAreDropped)
{
    VekMpeSliderComponent slider ("Rise");
    slider.setBounds (0, 0, 100, 140);
    slider.setValue (0.5);
    const juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    // The event position lies inside the bounds, yet the test expects the value unchanged because
    // the real pointer is elsewhere.
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 50, 50 }, {}, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time::getCurrentTime(), { 50, 50 },
                                         juce::Time::getCurrentTime(), 0, false);
    slider.mouseWheelMove (event, wheel); // the pointer is not over it
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);

    // A first argument of 0.5 leaves the second unchanged; with a second argument of 0.5, a first
    // of 0 pulls the result down to 0.25 and a first of 1 lifts it to 0.75.
    EXPECT_FLOAT_EQ (VekSkewKnobComponent::curve (0.5f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (VekSkewKnobComponent::curve (0.0f, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ (VekSkewKnobComponent::curve (1.0f, 0.5f), 0.75f);

    VekLookAndFeel look;
    look.makeDefault();
    VekSkewKnobComponent skew ("Pressure");
    skew.setBounds (0, 0, 120, 160);
    // A skew knob of this size must paint a valid image with the look-and-feel installed.
    EXPECT_TRUE (paneltest::render (skew).isValid());
}
