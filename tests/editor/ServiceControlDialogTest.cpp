/*
 * Tests the voice calibration dialog built on a VoiceTuningHandler: its six rows of six knobs, how
 * a knob's raw value reaches a voice's record with the offsets, factors and pans derived from it,
 * how values are shown as text, the RANDOM button's spread, and the highlighting of active rows.
 * The fixture installs the default look and feel and gives the dialog a fixed 1370 by 655 area
 * inside a parent, so every expected rectangle is in those coordinates. Knob changes write
 * straight into the handler's records, and refreshEntries reads the records back into the knobs.
 */
#include <gtest/gtest.h>

#include "editor/ServiceControlDialog.h"
#include "engine/VoiceTuningHandler.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"

namespace
{
class CalibrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        look.makeDefault();
        parent.setSize (1370, 940);
        dialog.setBounds (0, 41, 1370, 655);
    }

    VekLookAndFeel look;
    VoiceTuningHandler tunings;
    juce::Component parent;
    // Declared after parent and tunings, so both are built before the dialog that takes them.
    ServiceControlDialog dialog { parent, tunings };
};

struct FormulaCase
{
    float raw;
    float offset, factor, panLeft, panRight;
};
} // namespace

TEST_F (CalibrationTest, RowsAndKnobsLayout)
{
    ASSERT_EQ (dialog.getNumEntries(), 6);
    // Rows are 97 high and start 98 apart, leaving one pixel between them: 66, then 66 + 98 = 164,
    // and so on.
    const int rowY[] = { 66, 164, 262, 360, 458, 556 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (dialog.getEntry (i).getBounds(), juce::Rectangle<int> (0, rowY[i], 1370, 97)) << i;

    // Knob columns step by 185 from x = 200, in coordinates relative to the row.
    const int knobX[] = { 200, 385, 570, 755, 940, 1125 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (dialog.getEntry (2).getKnob (k).getBounds(), juce::Rectangle<int> (knobX[k], 24, 97, 48)) << k;

    EXPECT_EQ (dialog.getRandomButton().getBounds(), juce::Rectangle<int> (1266, 8, 80, 50));
    EXPECT_EQ (dialog.getAmountKnob().getBounds(), juce::Rectangle<int> (1206, 8, 50, 50));
    EXPECT_EQ (dialog.getTitle().getText(), "Voice Calibration\nPlay a chord to tune it by ear.");
}

TEST_F (CalibrationTest, KnobsWriteRawAndDerivedValues)
{
    // In these cases a raw 0.5 is neutral and the offset is not linear: 0.75 gives only 0.0625,
    // while 1.0 gives 0.5. Each factor is one plus the offset. The pans are one each at neutral,
    // and at either extreme one side drops to zero while the other reaches 4/3.
    const FormulaCase cases[] = {
        { 0.5f, 0.0f, 1.0f, 1.0f, 1.0f },
        { 1.0f, 0.5f, 1.5f, 0.0f, 1.3333334f },
        { 0.0f, -0.5f, 0.5f, 1.3333334f, 0.0f },
        { 0.75f, 0.0625f, 1.0625f, 0.5833334f, 1.25f },
    };
    auto& row = dialog.getEntry (3);
    auto& record = tunings.get (3);
    for (const auto& c : cases)
    {
        // All six knobs get the same raw value, so each derived field can be checked against one
        // expected number.
        for (int k = 0; k < 6; ++k)
            row.getKnob (k).setValue (c.raw, juce::sendNotificationSync);

        // cutoff keeps the raw knob value itself, while the other fields hold derived values.
        EXPECT_FLOAT_EQ (record.cutoff, c.raw);
        EXPECT_FLOAT_EQ (record.cutoffOffset, c.offset) << c.raw;
        EXPECT_FLOAT_EQ (record.detuneOffset, c.offset) << c.raw;
        EXPECT_FLOAT_EQ (record.attackFactor, c.factor) << c.raw;
        EXPECT_FLOAT_EQ (record.decayFactor, c.factor) << c.raw;
        EXPECT_FLOAT_EQ (record.releaseFactor, c.factor) << c.raw;
        EXPECT_NEAR (record.panLeft, c.panLeft, 1.0e-6f) << c.raw;
        EXPECT_NEAR (record.panRight, c.panRight, 1.0e-6f) << c.raw;
    }
    // Only the row's own record moves.
    EXPECT_FLOAT_EQ (tunings.get (2).cutoff, 0.5f);

    // Double click returns to neutral.
    EXPECT_DOUBLE_EQ (row.getKnob (0).getDoubleClickReturnValue(), 0.5);
}

TEST_F (CalibrationTest, ValueTextsAndVoiceNumbers)
{
    auto& record = tunings.get (0);
    // A fresh record shows neutral texts: zero offset, a 100 % factor and a centred pan.
    EXPECT_EQ (ServiceControlEntry::valueText (0, record), "0.0000");
    EXPECT_EQ (ServiceControlEntry::valueText (2, record), "100.00 %");
    EXPECT_EQ (ServiceControlEntry::valueText (5, record), "0.00");
    record.setPan (0.0f);
    record.setDetune (1.0f);
    // A pan of 0 shows as -1.00, and a detune of 1 shows as its offset 0.5000, so the texts show
    // derived values, not raw ones.
    EXPECT_EQ (ServiceControlEntry::valueText (5, record), "-1.00");
    EXPECT_EQ (ServiceControlEntry::valueText (1, record), "0.5000");
}

TEST_F (CalibrationTest, ValuesThatShowAsZeroCarryNoSign)
{
    // Raw values a hair from neutral, as RANDOM leaves them: tiny negative offsets and pans.
    struct Case
    {
        int knob;
        float raw;
        const char* text;
    };
    // A value whose rounded text is zero must print without a minus sign. A cutoff of 0.49 gives a
    // tiny negative offset that shows as 0.0000, while a detune of 0.4 is far enough from neutral
    // to show -0.0040.
    const Case cases[] = {
        { VoiceTuning::Cutoff, 0.49f, "0.0000" },   { VoiceTuning::Cutoff, 0.51f, "0.0000" },
        { VoiceTuning::Detune, 0.4801f, "0.0000" }, { VoiceTuning::Detune, 0.4f, "-0.0040" },
        { VoiceTuning::Cutoff, 0.0f, "-0.5000" },   { VoiceTuning::Pan, 0.4990f, "0.00" },
        { VoiceTuning::Pan, 0.49f, "-0.02" },       { VoiceTuning::Attack, 0.5f, "100.00 %" },
    };
    auto& record = tunings.get (4);
    for (const auto& c : cases)
    {
        // The record is reset before each case, so fields set by one case do not leak into the
        // next case's text.
        record.reset();
        record.setValue (c.knob, c.raw);
        EXPECT_EQ (ServiceControlEntry::valueText (c.knob, record), c.text) << c.knob << " " << c.raw;
    }
}

TEST_F (CalibrationTest, RandomSpreadsAroundNeutralAndKeepsPan)
{
    for (int i = 0; i < 6; ++i)
        tunings.get (i).setPan (0.3f);

    // With an amount of zero, every value from Cutoff to Release returns to exactly 0.5.
    dialog.randomise (0.0f);
    for (int i = 0; i < 6; ++i)
        for (int v = VoiceTuning::Cutoff; v <= VoiceTuning::Release; ++v)
            EXPECT_EQ (tunings.get (i).getValue (v), 0.5f);

    dialog.getAmountKnob().setValue (0.2);
    // The button acts only on the press. afterPress records the values so the checks below can
    // prove that the release changed nothing.
    dialog.getRandomButton().setToggleState (true, juce::sendNotification);  // press: acts
    std::vector<float> afterPress;
    for (int i = 0; i < 6; ++i)
        for (int v = VoiceTuning::Cutoff; v <= VoiceTuning::Release; ++v)
            afterPress.push_back (tunings.get (i).getValue (v));
    dialog.getRandomButton().setToggleState (false, juce::sendNotification); // release: nothing

    size_t n = 0;
    bool anyMoved = false;
    for (int i = 0; i < 6; ++i)
    {
        auto& r = tunings.get (i);
        for (int v = VoiceTuning::Cutoff; v <= VoiceTuning::Release; ++v)
        {
            EXPECT_EQ (r.getValue (v), afterPress[n++]);
            // With an amount of 0.2, each value stays between 0.4 and 0.6.
            EXPECT_GE (r.getValue (v), 0.4f);
            EXPECT_LE (r.getValue (v), 0.6f);
            anyMoved = anyMoved || r.getValue (v) != 0.5f;
        }
        // Pan keeps the 0.3 set above through both randomisations.
        EXPECT_FLOAT_EQ (r.pan, 0.3f);
        // Randomising also brings the derived offsets and the knobs up to date.
        EXPECT_FLOAT_EQ (r.cutoffOffset, VoiceTuning::offsetCurve (r.cutoff));
        // The knobs follow.
        EXPECT_FLOAT_EQ ((float) dialog.getEntry (i).getKnob (0).getValue(), r.cutoff);
    }
    // At least one value must move, or a randomise that did nothing would still pass the range
    // checks.
    EXPECT_TRUE (anyMoved);
}

TEST_F (CalibrationTest, RowsFollowTheRecordsAndLightUp)
{
    tunings.get (1).setAttack (0.8f);
    tunings.get (1).active = true;
    dialog.refreshEntries();
    // refreshEntries copies record values into the knobs, and knob 2 shows the attack.
    EXPECT_FLOAT_EQ ((float) dialog.getEntry (1).getKnob (2).getValue(), 0.8f);
    EXPECT_TRUE (dialog.getEntry (1).isActive());
    EXPECT_FALSE (dialog.getEntry (0).isActive());

    // Active rows are drawn lighter.
    auto image = paneltest::render (dialog);
    // Each row's top plus 90 samples a pixel near that row's bottom. Row 1 is active and row 0 is
    // not.
    EXPECT_EQ (image.getPixelAt (10, 164 + 90), juce::Colour (0xff323232));
    EXPECT_EQ (image.getPixelAt (10, 66 + 90), juce::Colour (0xff212121));
}
