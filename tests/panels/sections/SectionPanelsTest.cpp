// Every section panel against its layout and parameter table: each control sits at its design
// bounds, moving it sets its parameter and setting the parameter moves it, and the theme reaches
// exactly the controls it should.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../PanelTestSupport.h"
#include "core/Params.h"
#include "core/VekCore.h"
#include "panels/VekDisplay.h"
#include "panels/VekLookAndFeel.h"
#include "panels/controls/ImageSlider.h"
#include "panels/sections/ArpComponent.h"
#include "panels/sections/ControlComponent.h"
#include "panels/sections/DcoComponent.h"
#include "panels/sections/DelayComponent.h"
#include "panels/sections/EnvComponent.h"
#include "panels/sections/EqComponent.h"
#include "panels/sections/LfoComponent.h"
#include "panels/sections/MasterComponent.h"
#include "panels/sections/ReverbComponent.h"
#include "panels/sections/UnisonComponent.h"
#include "panels/sections/VcaComponent.h"
#include "panels/sections/VcfComponent.h"
#include "SectionTestSupport.h"

namespace
{
// Selects how a row's control is cast and driven: as a juce::Slider, a juce::ComboBox, or a
// juce::Button toggle. A control of another type fails its row.
enum class Kind
{
    slider,
    combo,
    toggle
};

// The id serves both as the child's component ID, found with findChildWithID, and as the parameter
// ID the control must drive.
struct ControlRow
{
    const char* id;
    Kind kind;
    // These are panel-relative bounds, compared exactly with getBounds once the panel has been
    // given its mainViewBounds.
    juce::Rectangle<int> bounds;
    bool themed; // takes the panel's slider colour
};

// The controls list must name every child whose component ID is a parameter ID, because the
// binding test compares that child count with the number of rows found.
struct PanelRow
{
    const char* name;
    // Some layouts follow the panel width, so the panel is given its real front-panel size. For
    // example, DCO's NoDcOffset sits at x 552 here and at 638 when the panel is 800 wide.
    juce::Rectangle<int> mainViewBounds;
    std::function<std::unique_ptr<juce::Component> (VekCore&, VekDisplay&)> make;
    // Applies header, slider and text colour; empty for the effect panels, which take no theme.
    std::function<void (juce::Component&, juce::Colour, juce::Colour, juce::Colour)> theme;
    std::vector<ControlRow> controls;
};

// Wraps construction of P from the core and display in a uniform factory, so table rows need no
// per-type code.
template <typename P>
std::function<std::unique_ptr<juce::Component> (VekCore&, VekDisplay&)> maker()
{
    return [] (VekCore& c, VekDisplay& d) { return std::make_unique<P> (c, d); };
}

// The static_cast back to P is only valid when the component passed in was built by the same row's
// maker<P>.
template <typename P>
std::function<void (juce::Component&, juce::Colour, juce::Colour, juce::Colour)> themer()
{
    return [] (juce::Component& p, juce::Colour h, juce::Colour s, juce::Colour t)
    { static_cast<P&> (p).updateColours (h, s, t); };
}

// These one-letter aliases keep each table row short.
const Kind S = Kind::slider;
const Kind C = Kind::combo;
const Kind T = Kind::toggle;

// A fresh table is built on each call. Each test walks its own copy and makes a new panel per row.
std::vector<PanelRow> panelTable()
{
    // Effect panels pass {} as their theme, leaving an empty std::function that the theme test
    // checks with !panelRow.theme. MASTER's lambda drops the slider colour because its
    // updateColours takes only header and text.
    return {
        { "LFO", { 20, 48, 180, 290 }, maker<LfoComponent>(), themer<LfoComponent>(),
          { { "LfoRate", S, { 66, 70, 48, 160 }, true },
            { "LfoDelay", S, { 114, 70, 48, 160 }, true },
            { "LfoWaveform", S, { 0, 78, 48, 146 }, true },
            { "LfoSync", T, { 0, 242, 48, 24 }, false },
            { "LfoTrigger", T, { 52, 242, 48, 24 }, false },
            { "LfoInvert", T, { 104, 242, 48, 24 }, false } } },
        { "DCO", { 200, 48, 714, 290 }, maker<DcoComponent>(), themer<DcoComponent>(),
          { { "DcoRange", S, { 0, 70, 48, 160 }, true },
            { "DcoPwmRate", S, { 184, 70, 48, 160 }, true },
            { "DcoPwmDepth", S, { 232, 70, 48, 160 }, true },
            { "DcoWaveSaw", S, { 66, 78, 48, 146 }, true },
            { "DcoWavePulse", S, { 118, 78, 48, 146 }, true },
            { "DcoWaveSub", S, { 302, 78, 48, 146 }, true },
            { "DcoEnvMode", S, { 486, 78, 48, 146 }, true },
            { "DcoSubLevel", S, { 368, 70, 48, 160 }, true },
            { "Noise", S, { 416, 70, 48, 160 }, true },
            { "DcoEnvMod", S, { 552, 70, 48, 160 }, true },
            { "DcoLfoMod", S, { 600, 70, 48, 160 }, true },
            { "DcoAtMod", S, { 648, 70, 48, 160 }, true },
            { "specialSawVolume", S, { 66, 242, 48, 24 }, false },
            { "specialPulseVolume", S, { 118, 242, 48, 24 }, false },
            { "specialPulseDcoEnv", S, { 344, 242, 48, 24 }, false },
            { "specialPulseDcoLfo", S, { 396, 242, 48, 24 }, false },
            { "specialPulseTune", S, { 236, 242, 48, 24 }, false },
            { "specialPulseFineTune", S, { 288, 242, 48, 24 }, false },
            { "specialPulseSync", T, { 184, 242, 48, 24 }, false },
            { "NoDcOffset", T, { 552, 242, 144, 24 }, false } } },
        { "VCF", { 914, 48, 440, 290 }, maker<VcfComponent>(), themer<VcfComponent>(),
          { { "HpfCutoff", S, { 0, 70, 48, 160 }, true },
            { "VcfCutoff", S, { 56, 70, 48, 160 }, true },
            { "VcfResonance", S, { 104, 70, 48, 160 }, true },
            { "VcfEnvMode", S, { 174, 78, 48, 146 }, true },
            { "VcfEnvMod", S, { 240, 70, 48, 160 }, true },
            { "VcfLfoMod", S, { 288, 70, 48, 160 }, true },
            { "VcfKeyFollow", S, { 336, 70, 48, 160 }, true },
            { "VcfAftertouch", S, { 384, 70, 48, 160 }, true },
            { "resonanceBoost", C, { 84, 242, 68, 24 }, false },
            { "resonanceBoostFrequency", T, { 0, 242, 48, 24 }, false } } },
        { "ENV", { 20, 338, 424, 240 }, maker<EnvComponent>(), themer<EnvComponent>(),
          { { "EnvAttackTime", S, { 0, 70, 48, 160 }, true },
            { "EnvAttackLevel", S, { 48, 70, 48, 160 }, true },
            { "EnvBreakTime", S, { 96, 70, 48, 160 }, true },
            { "EnvBreakLevel", S, { 144, 70, 48, 160 }, true },
            { "EnvDecayTime", S, { 192, 70, 48, 160 }, true },
            { "EnvSustainLevel", S, { 240, 70, 48, 160 }, true },
            { "EnvReleaseTime", S, { 288, 70, 48, 160 }, true },
            { "EnvKeyFollow", S, { 358, 70, 48, 160 }, true } } },
        { "VCA", { 444, 338, 180, 240 }, maker<VcaComponent>(), themer<VcaComponent>(),
          { { "VcaEnvMode", S, { 0, 78, 48, 146 }, true },
            { "VcaLevel", S, { 66, 70, 48, 160 }, true },
            { "VcaAftertouch", S, { 114, 70, 48, 160 }, true } } },
        { "CONTROL", { 624, 338, 224, 240 }, maker<ControlComponent>(), themer<ControlComponent>(),
          { { "BenderRange", S, { 0, 70, 48, 160 }, true },
            { "ModWheelVcfRange", S, { 66, 70, 48, 160 }, true },
            { "ModWheelDcoLfo", S, { 114, 70, 48, 160 }, true },
            { "ModWheelVcfLfo", S, { 162, 70, 48, 160 }, true } } },
        { "MASTER", { 848, 338, 506, 240 }, maker<MasterComponent>(),
          [] (juce::Component& p, juce::Colour h, juce::Colour, juce::Colour t)
          { static_cast<MasterComponent&> (p).updateColours (h, t); },
          { { "MasterFineTune", S, { 314, 140, 72, 72 }, false },
            { "Octave", S, { 314, 78, 72, 72 }, false },
            { "PortamentoTime", S, { 116, 140, 72, 72 }, false },
            { "PortamentoMode", C, { 116, 88, 46, 26 }, false },
            { "Volume", S, { 412, 140, 72, 72 }, false },
            { "NumberOfVoices", C, { 412, 88, 40, 26 }, false },
            { "DcoChorusSwitch", T, { 18, 88, 72, 26 }, false },
            { "RoundRobin", T, { 452, 88, 32, 26 }, false },
            { "paramPortamentoTimeMode", T, { 162, 88, 26, 26 }, false },
            { "portamentoChordOriginalMode", T, { 214, 88, 72, 26 }, false },
            { "ChorusRate", S, { 18, 140, 72, 72 }, false } } },
        { "REVERB", { 20, 578, 260, 118 }, maker<ReverbComponent>(), {},
          { { "reverbDryWet", S, { 12, 54, 55, 55 }, false },
            { "reverbSize", S, { 71, 54, 55, 55 }, false },
            { "reverbDelay", S, { 130, 54, 55, 55 }, false },
            { "reverbTone", S, { 189, 54, 55, 55 }, false } } },
        { "DELAY", { 280, 578, 376, 118 }, maker<DelayComponent>(), {},
          { { "delayDryWet", S, { 12, 54, 55, 55 }, false },
            { "delayTime", S, { 71, 54, 55, 55 }, false },
            { "delaySync", T, { 126, 68, 55, 24 }, false },
            { "delaySpread", S, { 185, 54, 55, 55 }, false },
            { "delayTone", S, { 244, 54, 55, 55 }, false },
            { "delayFeedback", S, { 303, 54, 55, 55 }, false } } },
        { "EQ", { 656, 578, 196, 118 }, maker<EqComponent>(), {},
          { { "eqBellFreq", S, { 12, 54, 55, 55 }, false },
            { "eqBellQ", S, { 71, 54, 55, 55 }, false },
            { "eqBellGain", S, { 130, 54, 55, 55 }, false } } },
        { "ARPEGGIATOR", { 852, 578, 300, 118 }, maker<ArpComponent>(), {},
          { { "arpmode", C, { 12, 68, 55, 24 }, false },
            { "arprange", C, { 71, 68, 55, 24 }, false },
            { "arpsyncmode", C, { 130, 68, 95, 24 }, false },
            { "arprate", S, { 229, 54, 55, 55 }, false } } },
        { "UNISON", { 1152, 578, 198, 118 }, maker<UnisonComponent>(), {},
          { { "UnisonoVoices", S, { 12, 54, 55, 55 }, false },
            { "UnisonoDetune", S, { 71, 54, 55, 55 }, false },
            { "UnisonoSpread", S, { 130, 54, 55, 55 }, false } } },
    };
}

class SectionPanels : public sectiontest::CoreFixture
{
};

// Normalised value of the parameter.
float normalised (VekCore& core, const char* id)
{
    // getValue is the normalised 0 to 1 value, so slider and combo ends are compared against 0 and
    // 1.
    return core.getParams().getParameter (id)->getValue();
}

// The tests pump pending messages after each call to this before reading the control back.
void setNormalised (VekCore& core, const char* id, float v)
{
    // The id must name an existing parameter, since the returned pointer is used unchecked.
    auto* p = core.getParams().getParameter (id);
    p->setValueNotifyingHost (v);
}
} // namespace

TEST_F (SectionPanels, EveryControlSitsAtItsBoundsAndDrivesItsParameterBothWays)
{
    // For every panel, each row checks bounds, visibility, presence in the host tree, and a
    // two-way binding suited to its kind. A final count then proves the table is complete.
    for (auto& panelRow : panelTable())
    {
        SCOPED_TRACE (panelRow.name);
        // A new panel per row, owned by this iteration and destroyed before the next panel is
        // built.
        auto panel = panelRow.make (*core, *display);
        // Setting the bounds runs the panel's layout, which places the children that are compared
        // below.
        panel->setBounds (panelRow.mainViewBounds);

        int boundControls = 0;
        for (auto& row : panelRow.controls)
        {
            SCOPED_TRACE (row.id);
            // findChildWithID looks only at direct children, so every listed control must be a
            // direct child of its panel.
            auto* control = panel->findChildWithID (row.id);
            // A failed ASSERT returns from the whole test body, so one missing control also skips
            // every later panel.
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getBounds(), row.bounds);
            EXPECT_TRUE (control->isVisible());
            ++boundControls;

            // The fixture's parameter lookup may find ids outside the host tree. The next check
            // therefore asks the host tree on its own.
            auto* parameter = core->getParams().getParameter (row.id);
            ASSERT_NE (parameter, nullptr);
            // Is the parameter in the host tree, as every panel control's must be?
            EXPECT_NE (core->getParams().hostTree->getParameter (row.id), nullptr);

            if (row.kind == Kind::slider)
            {
                auto* slider = dynamic_cast<juce::Slider*> (control);
                ASSERT_NE (slider, nullptr);
                // Control -> parameter: the slider's top end is the parameter's top end.
                slider->setValue (slider->getMaximum(), juce::sendNotificationSync);
                EXPECT_NEAR (normalised (*core, row.id), 1.0f, 1.0e-4f);
                slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
                EXPECT_NEAR (normalised (*core, row.id), 0.0f, 1.0e-4f);
                // Parameter -> control.
                setNormalised (*core, row.id, 1.0f);
                paneltest::dispatchPendingMessages();
                EXPECT_NEAR (slider->getValue(), slider->getMaximum(), 1.0e-4);
                // The slider's maximum must equal the parameter's denormalised top. For a range of
                // 0 to 10, the slider maximum is 10, not 1.
                EXPECT_NEAR (slider->getMaximum(), parameter->convertFrom0to1 (1.0f), 1.0e-4);
            }
            else if (row.kind == Kind::combo)
            {
                auto* combo = dynamic_cast<juce::ComboBox*> (control);
                ASSERT_NE (combo, nullptr);
                // Item IDs start at 1 because JUCE reserves 0 for no selection, so item index i
                // carries ID i + 1.
                EXPECT_EQ (combo->getItemId (0), 1);
                // Selecting the last item must give normalised 1. A parameter ranging from 0 to 3,
                // for example, needs exactly 4 items (3 - 0 + 1) for the count check below.
                combo->setSelectedItemIndex (combo->getNumItems() - 1, juce::sendNotificationSync);
                EXPECT_NEAR (normalised (*core, row.id), 1.0f, 1.0e-4f);
                setNormalised (*core, row.id, 0.0f);
                paneltest::dispatchPendingMessages();
                // Normalised 0 must select index 0, the first step of the parameter.
                EXPECT_EQ (combo->getSelectedItemIndex(), 0);
                // One item per step of the parameter.
                EXPECT_NEAR (parameter->convertFrom0to1 (1.0f) - parameter->convertFrom0to1 (0.0f) + 1.0f,
                             (float) combo->getNumItems(), 1.0e-4f);
            }
            else
            {
                // The later isMomentary check treats every toggle row as a VekTextButtonComponent.
                auto* button = dynamic_cast<juce::Button*> (control);
                ASSERT_NE (button, nullptr);
                // Starting from off means the first read proves that parameter-to-button works for
                // the off state.
                setNormalised (*core, row.id, 0.0f);
                paneltest::dispatchPendingMessages();
                EXPECT_FALSE (button->getToggleState());
                button->setToggleState (true, juce::sendNotificationSync);
                // Any normalised value at or above 0.5 counts as on, so the check does not depend
                // on the exact value the parameter stores for on.
                EXPECT_GE (normalised (*core, row.id), 0.5f);
                // Turning the parameter off again after the button set it on checks that the
                // button follows in both directions.
                setNormalised (*core, row.id, 0.0f);
                paneltest::dispatchPendingMessages();
                EXPECT_FALSE (button->getToggleState());
                // A latching toggle, not a momentary one.
                EXPECT_FALSE (dynamic_cast<VekTextButtonComponent*> (button)->isMomentary());
            }
        }

        // No bound control is missing from the table.
        int childrenWithParameters = 0;
        // Only children whose component ID names a parameter are counted; all other children are
        // ignored.
        for (auto* child : panel->getChildren())
            if (core->getParams().getParameter (child->getComponentID()) != nullptr)
                ++childrenWithParameters;
        // All rows were found, so equal counts mean no bound child is left out of the table,
        // provided no id is listed twice.
        EXPECT_EQ (childrenWithParameters, boundControls);
    }
}

TEST_F (SectionPanels, ThemeReachesHeaderTextAndExactlyTheListedSliders)
{
    // Three distinct colours, so each check below can tell which of the header, slider or text
    // colours reached a pixel or marker.
    const juce::Colour header (0xff10a020), slider (0xff2030c0), text (0xffe0d0c0);
    // The marker colour an ImageSlider keeps when the theme leaves it alone. Rows marked unthemed
    // must still show it after the theme call.
    const juce::Colour untouchedMarker (0xffbb4444);

    for (auto& panelRow : panelTable())
    {
        SCOPED_TRACE (panelRow.name);
        auto panel = panelRow.make (*core, *display);
        panel->setBounds (panelRow.mainViewBounds);

        // An empty std::function tests false, which selects the effect-panel branch.
        if (! panelRow.theme)
        {
            // Effect panels: never themed; their drawing colour is the helper's fixed grey.
            auto image = paneltest::render (*panel);
            // The check only needs at least one pixel of that exact grey anywhere in the rendered
            // panel.
            EXPECT_GT (paneltest::countPixels (image, image.getBounds(), juce::Colour (0xffcccccc)), 0);
            continue;
        }

        // The theme is applied before any render, because until the first theme the panel text is
        // fully transparent.
        panelRow.theme (*panel, header, slider, text);
        for (auto& row : panelRow.controls)
        {
            // Only ImageSlider has a markerColour. A row whose control is not an ImageSlider must
            // be marked unthemed, or the test fails.
            if (auto* imageSlider = dynamic_cast<ImageSlider*> (panel->findChildWithID (row.id)))
                EXPECT_EQ (imageSlider->markerColour, row.themed ? slider : untouchedMarker) << row.id;
            else
                EXPECT_FALSE (row.themed) << row.id;
        }

        // The header bar takes the header colour; the title and scales the text colour.
        auto image = paneltest::render (*panel);
        // This is the same header point the front-panel probe uses, here in the panel's own
        // coordinates.
        EXPECT_EQ (image.getPixelAt (4, 14), header);
        // The band from y 2 to 26 across the full width must contain at least one pixel in the
        // text colour.
        EXPECT_GT (paneltest::countPixels (image, { 0, 2, panel->getWidth(), 24 }, text), 0);
    }
}

TEST_F (SectionPanels, BeforeTheFirstThemeThePanelTextIsInvisible)
{
    LfoComponent lfo (*core, *display);
    // Alpha 0 means nothing drawn in the text colour shows until updateColours runs.
    EXPECT_EQ (lfo.textColour, juce::Colour (0x00000000));
    EXPECT_EQ (lfo.headerColour, juce::Colour (0xff851e1e));
}

// At 800 pixels wide instead of 714, NoDcOffset moves right by the 86-pixel difference while the
// noise slider keeps its x.
TEST_F (SectionPanels, CleanDcoModeFollowsThePanelWidthAlone)
{
    DcoComponent dco (*core, *display);
    dco.setBounds (0, 0, 800, 290);
    // 638 = 800 - 162, just as the table's 552 = 714 - 162, so this control stays 162 pixels from
    // the right edge.
    EXPECT_EQ (dco.cleanDcoMode->getBounds(), juce::Rectangle<int> (638, 242, 144, 24));
    EXPECT_EQ (dco.noise->getBounds(), juce::Rectangle<int> (416, 70, 48, 160));
    // Bipolar and bar-colour settings are checked directly on the members, since the table does
    // not cover them.
    EXPECT_TRUE (dco.specialPulseTune->bipolar);
    EXPECT_FALSE (dco.specialSawVolume->bipolar);
    EXPECT_EQ (dco.specialPulseLfo->barColour, juce::Colour (0xff464646));
}

TEST_F (SectionPanels, AltShowsOnlyInTheBassBoostPositionAndKeepsItsParameter)
{
    VcfComponent vcf (*core, *display);
    vcf.setBounds (914, 48, 440, 290);
    // The alt toggle is visible straight after construction, before any timer tick.
    EXPECT_TRUE (vcf.alt->isVisible());

    setNormalised (*core, "HpfCutoff", 0.0f);
    // Calling timerCallback directly runs the visibility update without waiting for a real timer.
    vcf.timerCallback();
    EXPECT_TRUE (vcf.alt->isVisible());
    vcf.alt->setToggleState (true, juce::sendNotificationSync);
    // The alt toggle is bound to resonanceBoostFrequency; toggling it on must write that
    // parameter.
    EXPECT_GE (normalised (*core, "resonanceBoostFrequency"), 0.5f);

    setNormalised (*core, "HpfCutoff", 1.0f);
    vcf.timerCallback();
    // With HpfCutoff at normalised 1 the toggle hides, yet the parameter it set keeps its value.
    EXPECT_FALSE (vcf.alt->isVisible());
    EXPECT_GE (normalised (*core, "resonanceBoostFrequency"), 0.5f);
}

// Item texts are read by zero-based index, not by item ID.
TEST_F (SectionPanels, ComboItemTexts)
{
    ArpComponent arp (*core, *display);
    EXPECT_EQ (arp.mode->getItemText (5), "U&D 2");
    EXPECT_EQ (arp.syncMode->getItemText (2), "SYNC HOST");
    MasterComponent master (*core, *display);
    EXPECT_EQ (master.voices->getItemText (11), "12");
    EXPECT_EQ (master.chordNumber->getItemText (0), "-");
    // The sixteenth item has ID 16, following the index + 1 rule.
    EXPECT_EQ (master.chordNumber->getItemId (15), 16);
    // A fresh panel selects the first item.
    EXPECT_EQ (master.chordNumber->getSelectedId(), 1);
    VcfComponent vcf (*core, *display);
    EXPECT_EQ (vcf.resonanceBoost->getItemText (2), "Boost");
}

TEST_F (SectionPanels, ChordControlsSitInTheirColumn)
{
    MasterComponent master (*core, *display);
    // The real MASTER bounds, so the layout matches the panel table.
    master.setBounds (848, 338, 506, 240);
    const std::map<juce::String, juce::Rectangle<int>> expected {
        { "chordLock", { 214, 166, 72, 26 } },  { "chordRecord", { 214, 114, 72, 26 } },
        { "chordReset", { 214, 140, 72, 26 } }, { "chordNumber", { 214, 192, 40, 26 } },
        { "chordLoad", { 254, 192, 32, 26 } },
    };
    // The map visits the ids in key order. Streaming the id names the failing control.
    for (auto& [id, bounds] : expected)
        EXPECT_EQ (master.findChildWithID (id)->getBounds(), bounds) << id;
    // The reset and load buttons are momentary. The record button latches and has its own on-text
    // colour.
    EXPECT_TRUE (master.chordReset->isMomentary());
    EXPECT_TRUE (master.chordLoad->isMomentary());
    EXPECT_FALSE (master.chordRecord->isMomentary());
    EXPECT_EQ (master.chordRecord->onTextColour, juce::Colour (0xffff7878));
    // The octave knob, constructed later, lies over the fine-tune knob it overlaps.
    EXPECT_GT (master.getIndexOfChildComponent (master.octave.get()), master.getIndexOfChildComponent (master.fineTune.get()));
}
