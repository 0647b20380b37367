/*
 * Tests exercise the display screen, which takes its texts from a source whose parameters come
 * from the test processor's tree and whose preview is a fixed step. A fixture hosts a knob and a
 * fader bound to Cutoff and Resonance through attachments that report to the display. Tests hover
 * or set these controls, call timerCallback by hand as the tick, and read back the texts, painted
 * pixels and repaint requests. Hovered and changed parameters appear on the next tick, while fixed
 * texts appear at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PanelTestSupport.h"
#include "panels/VekDisplay.h"
#include "panels/VekLookAndFeel.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/ImageSlider.h"
#include "panels/controls/VekKnobComponent.h"
#include "support/RepaintCounter.h"

namespace
{
// Answers the display from the test processor's tree; the preview is a fixed ramp.
class TreeSource : public IVekDisplaySource
{
public:
    explicit TreeSource (paneltest::TestProcessor& p) : processor (p) {}

    juce::RangedAudioParameter* getParameter (const juce::String& id) override
    {
        return processor.state.getParameter (id);
    }
    juce::String getProgramName() override { return programName; }
    // Columns before previewGateOffColumn get the current level and later ones zero, and each run
    // is counted so tests can tell when painting asked for a preview.
    void runEnvelopePreview (std::array<float, previewColumns>& sums) override
    {
        ++previews;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] = i < (size_t) previewGateOffColumn ? level : 0.0f;
    }

    paneltest::TestProcessor& processor;
    juce::String programName { "Init" };
    int previews = 0;
    // Changing the level changes the preview, which the repaint test uses to force a redraw.
    float level = 20.0f;
};

class VekDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        look.makeDefault();
        knob.setBounds (0, 0, 60, 60);
        fader.setBounds (0, 0, 48, 160);
        host.setBounds (0, 0, 200, 200);
        host.addAndMakeVisible (knob);
        host.addAndMakeVisible (fader);
        // With the fader moved to x 100 the two controls no longer overlap, so hovering either
        // centre reaches only that control.
        fader.setTopLeftPosition (100, 0);
    }

    void hover (juce::Component& c)
    {
        // The mouse moves over the host, so the child's bounds are already in host coordinates and
        // the move lands on its centre.
        paneltest::Mouse mouse (host);
        mouse.move (c.getBounds().getCentre().toFloat());
    }

    VekLookAndFeel look;
    paneltest::TestProcessor processor;
    TreeSource source { processor };
    VekDisplay display { source };
    juce::Component host;
    VekKnobComponent knob;
    ImageSlider fader;
    juce::String cutoffId { "Cutoff" }, resonanceId { "Resonance" };
    // Members are built in declaration order, so the attachments come after the display and both
    // controls, and they are destroyed before them.
    VekSliderAttachment knobAttachment { processor.state, cutoffId, knob, &display };
    VekSliderAttachment faderAttachment { processor.state, resonanceId, fader, &display };
};
} // namespace

TEST_F (VekDisplayTest, HoveredParameterAppearsAfterTheTick)
{
    hover (knob);
    EXPECT_EQ (display.getActiveParameterId(), "Cutoff");
    // The hovered id is taken at once, but the name and value texts wait for the tick.
    EXPECT_TRUE (display.getNameText().isEmpty()); // nothing until the tick

    display.timerCallback();
    EXPECT_EQ (display.getNameText(), "Cutoff Frequency:");
    // A slider value of 0.25 shows as the parameter's own formatted text.
    EXPECT_EQ (display.getValueText(), "25 %"); // the parameter's own text, not the slider's number
    EXPECT_EQ (display.getProgramName(), "Init");
}

TEST_F (VekDisplayTest, OtherParametersDoNotTakeOverUntilTouched)
{
    hover (knob);
    display.timerCallback();

    // A value change on a parameter that is not shown leaves the name text on Cutoff, but a change
    // to Cutoff itself updates its value; only hovering the fader moves the display to Resonance.
    fader.setValue (0.8, juce::sendNotificationSync);
    display.timerCallback();
    EXPECT_EQ (display.getNameText(), "Cutoff Frequency:");

    knob.setValue (0.5, juce::sendNotificationSync);
    display.timerCallback();
    EXPECT_EQ (display.getValueText(), "50 %");

    hover (fader);
    display.timerCallback();
    EXPECT_EQ (display.getNameText(), "Resonance:");
}

TEST_F (VekDisplayTest, UnknownIdsAndFixedTexts)
{
    hover (knob);
    display.timerCallback();
    // An id the tree does not hold is dropped, so Cutoff stays on screen.
    display.showParameterValue (juce::String ("NoSuchParameter"), 0.3f);
    display.timerCallback();
    EXPECT_EQ (display.getNameText(), "Cutoff Frequency:");

    // A fixed text clears the active id and shows without waiting for a tick.
    display.showParameterValue (juce::String ("Tuning"), juce::String ("12-TET"));
    EXPECT_TRUE (display.getActiveParameterId().isEmpty());
    EXPECT_EQ (display.getNameText(), "Tuning:");
    EXPECT_EQ (display.getValueText(), "12-TET");

    source.programName = "Brass 2";
    display.timerCallback();
    EXPECT_EQ (display.getProgramName(), "Brass 2");
}

TEST_F (VekDisplayTest, PaintsScreenPreviewAndGrid)
{
    display.setSize (600, 60);
    auto image = paneltest::render (display);
    // A single paint asks the source for one preview.
    EXPECT_EQ (source.previews, 1);
    // The preview fills its column area up to the top line at full level (y = 10 .. 50).
    const auto front = image.getPixelAt (60, 30);
    // At level 20 the preview reaches the top line and fills the column area with dark pixels.
    EXPECT_LT (front.getBrightness(), 0.3f);
    // The screen colour right of the preview is much lighter.
    EXPECT_GT (image.getPixelAt (400, 52).getBrightness(), 0.3f);

    VekDisplay narrow { source };
    // At 15 by 15 there is no room for a grid, and the paint must still give a valid image.
    narrow.setSize (15, 15);
    auto small = paneltest::render (narrow);
    EXPECT_TRUE (small.isValid()); // too small for a grid; paints without trouble
}

TEST_F (VekDisplayTest, TicksRepaintOnlyWhatChanged)
{
    display.setSize (600, 60);
    display.timerCallback();
    // The counter is installed after the first tick, so repaints for the starting state are not
    // counted.
    auto& counter = vektest::RepaintCounter::installOn (display);

    for (int i = 0; i < 5; ++i)
        display.timerCallback();
    EXPECT_EQ (counter.requests, 0) << "an idle screen repaints nothing";

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "program name", [this] { source.programName = "Brass 2"; } },
        { "envelope preview", [this] { source.level = 10.0f; } },
        { "touched parameter", [this] { display.showParameterValue (cutoffId, 0.5f); } },
    };
    for (const auto& c : cases)
    {
        counter.requests = 0;
        c.change();
        display.timerCallback();
        // Each change must cause a repaint on the next tick and none on the tick after, because
        // nothing has changed since.
        EXPECT_GT (counter.requests, 0) << c.what;
        counter.requests = 0;
        display.timerCallback();
        EXPECT_EQ (counter.requests, 0) << c.what << " repaints once";
    }
}
