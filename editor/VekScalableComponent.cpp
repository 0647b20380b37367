/*
 * The editor's main surface, in a fixed design coordinate space. The constructor builds the
 * children in an order the code depends on. The display comes first, because the panels and the
 * keyboard strip report to it. The panels and the strip must exist before the colour dialog, which
 * applies the stored theme as it is built. The MPE and calibration dialogs are created hidden and
 * become children only while shown. A timer drives the level meter and, every ticksPerStatusUpdate
 * ticks, the microtuning status text. updateColours spreads a theme array over the panels,
 * display, keyboard, look-and-feel and background gradient.
 */
#include "editor/VekScalableComponent.h"

#include <BinaryData.h>
#include <cmath>

#include "browser/PresetComponent.h"
#include "browser/ToolbarComponent.h"
#include "browser/VekArrowButtonComponent.h"
#include "browser/VekPresetPopupMenu.h"
#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekMpeProcessor.h"
#include "core/VekPropertiesBase.h"
#include "editor/ServiceControlDialog.h"
#include "editor/VekColourDialog.h"
#include "editor/VekCoreDisplaySource.h"
#include "editor/VekMidiSelectorComponent.h"
#include "editor/VekMpeSettingsComponent.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "panels/VekDisplay.h"
#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/VekButton.h"
#include "panels/controls/VekMeterComponent.h"

namespace
{
// The look-and-feel colour that the faders' tracks read.
constexpr int faderTrackColourId = 0x16F31;

// The toolbar (preset bar and icon buttons) fills the top bar's middle; its last icon ends here.
constexpr int toolbarRedoIconRight = 776;

// The colour dialog is a square of this size, centred in the editor whenever resized runs.
constexpr int colourDialogSize = 380;

// This returns nullptr when the core has no synth engine; callers then skip the feature that needs
// it.
ParamHelper* settingsBlockOf (VekCore& core)
{
    return core.synthEngine != nullptr ? core.synthEngine->getParamHelper() : nullptr;
}

VoiceTuningHandler* voiceTuningsOf (VekCore& core)
{
    // Both steps can give null: there may be no engine, or an engine without voice tunings.
    auto* s = settingsBlockOf (core);
    return s != nullptr ? s->voiceTunings.get() : nullptr;
}
} // namespace

//==============================================================================
VekScalableComponent::VekScalableComponent (VekCore& p, IVekLookAndFeel& lookAndFeel)
    : backgroundGradient (juce::Colour (0x00000000), 200.0f, 200.0f, juce::Colour (0x00000000), 1170.0f, 740.0f, false),
      processor (p)
{
    // The parameter display, answered from the processor.
    displaySource = std::make_unique<VekCoreDisplaySource> (processor);
    // The display source is created first because the display reads through it.
    display = std::make_unique<VekDisplay> (*displaySource);
    addAndMakeVisible (*display);

    // Dialogs built hidden; each becomes a child only while shown.
    if (processor.mpeProcessor != nullptr && processor.getProperties() != nullptr)
    {
        // The panel is built at 590 by 400 and scaled to 0.8, so it appears 472 by 320 on screen.
        mpeSettings = std::make_unique<VekMpeSettingsComponent> (*processor.getProperties(), *processor.mpeProcessor,
                                                                 *this, 590, 400);
        mpeSettings->setTransform (juce::AffineTransform::scale (0.8f));
    }
    // Without voice tunings there is no calibration dialog, and the VT button then does nothing.
    if (auto* tunings = voiceTuningsOf (processor))
        calibrationDialog = std::make_unique<ServiceControlDialog> (*this, *tunings);

    meter = std::make_unique<VekMeterComponent>();
    meter->stereo = true;
    meter->margin = 0;
    meter->leftLevel = meter->rightLevel = 0.0f;
    addAndMakeVisible (*meter);

    // The strip may not be created, so every later use checks for it.
    sectionPanels.createKeyboardStrip (processor, *display);
    if (auto* strip = sectionPanels.getKeyboardStrip())
    {
        sectionPanels.applyKeyboardColours (juce::Colour (0xff888888), juce::Colour (0xff202022));
        addAndMakeVisible (*strip);
    }

    keyboardToggle = std::make_unique<VekKeyboardToggleButton> ("SHOW KYBD", false);
    addAndMakeVisible (*keyboardToggle);

    // The top bar is built after the strip and the keyboard toggle, so its buttons lie above them
    // in z-order.
    buildTopBar();

    sectionPanels.createPanels (processor, *display);
    for (int i = 0; i < VekSectionPanels::numPanels; ++i)
        if (auto* panel = sectionPanels.get ((VekSectionPanels::Panel) i))
            addAndMakeVisible (*panel);

    // The preset and options menu, then the colour theme dialog that it owns. The dialog applies
    // the stored theme while it is built, which writes into the display, the keyboard strip and
    // the panels: they all exist by now.
    presetMenu = std::make_unique<VekPresetPopupMenu> (processor, *this);
    if (auto* settings = processor.getProperties())
    {
        presetMenu->colourDialog = std::make_unique<VekColourDialog> (*settings, *this, *this);
        colourDialog = presetMenu->colourDialog.get();
    }
    else
        updateColours (VekColourDialog::DefaultColours());

    // The toolbar with the preset bar, the browser, save, undo and redo icons and the browser
    // window. The arrows step through "presetdown" and "presetup", which the engine carries out.
    if (auto* settings = processor.getProperties())
    {
        toolbar = std::make_unique<ToolbarComponent> (
            processor, *settings, lookAndFeel, std::make_unique<PresetComponent> (*presetMenu, lookAndFeel, processor));
        // The bar's own listeners are removed from both arrows, so only the parameter attachments
        // react to them.
        auto& bar = *toolbar->presetBar;
        bar.previousButton->removeListener (&bar);
        bar.nextButton->removeListener (&bar);
        using Attachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
        auto& nonHostTree = *processor.getParams().nonHostTree;
        bar.presetDownAttachment = std::make_unique<Attachment> (nonHostTree, vek::paramPresetDown, *bar.previousButton);
        bar.presetUpAttachment = std::make_unique<Attachment> (nonHostTree, vek::paramPresetUp, *bar.nextButton);
        toolbar->centrePresetBar = true;
        // The preset bar is centred in the toolbar and then shifted 160 pixels left.
        toolbar->presetBarOffset = -160;
        addAndMakeVisible (*toolbar);
    }

    buildLogo();

    // The label is sent to the back after the logo, so it lies behind every other child, the logo
    // included.
    tuningStatusLabel.setAlpha (0.7f);
    tuningStatusLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (tuningStatusLabel);
    tuningStatusLabel.toBack();
}

VekScalableComponent::~VekScalableComponent()
{
    // Panels and the keyboard strip hold attachments that report to the display.
    sectionPanels.reset();
}

void VekScalableComponent::buildTopBar()
{
    auto& params = processor.getParams();
    auto& hostTree = *params.hostTree;
    auto& nonHostTree = *params.nonHostTree;

    // Each button is stored in topBarButtons at its enum index, and make returns a reference to
    // the heap object. That reference stays valid for the lambdas below that capture it.
    auto make = [this] (TopBarButton b, const char* text, bool momentary) -> VekButton& {
        topBarButtons[(size_t) b] = std::make_unique<VekButton> (text, momentary);
        return *topBarButtons[(size_t) b];
    };
    using Attachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    // An attachment is made only when the tree has the parameter; otherwise the button stays
    // unattached and just toggles itself. Slot numbers are fixed per button and do not follow the
    // order of creation.
    auto attach = [this] (int slot, juce::AudioProcessorValueTreeState& tree, const char* id, VekButton& button) {
        if (tree.getParameter (id) != nullptr)
            buttonAttachments[(size_t) slot] = std::make_unique<Attachment> (tree, id, button);
    };

    auto& learn = make (midiLearn, "MIDI LEARN", false);
    addAndMakeVisible (learn);
    attach (0, nonHostTree, vek::paramMidiLearn, learn);

    auto& lock = make (midiLock, "LOCK", false);
    addAndMakeVisible (lock);
    attach (2, nonHostTree, vek::paramMidiLock, lock);

    auto& clear = make (midiClear, "CLEAR", true);
    addAndMakeVisible (clear);
    attach (1, nonHostTree, vek::paramMidiClear, clear);

    auto& mpe = make (mpeParameter, "MPE", false);
    addAndMakeVisible (mpe);
    attach (3, hostTree, vek::paramMpeEnabled, mpe);

    // Invisible, over the parameter "MPE": clicks there open or close the MPE settings, while
    // the visible button below shows "mpeEnabled".
    auto& mpeSettingsToggle = make (mpeSettingsButton, "MPE", false);
    mpeSettingsToggle.setAlpha (0.0f);
    mpeSettingsToggle.onClick = [this] { toggleMpeSettings(); };
    // This button is added after the visible MPE button and given the same bounds in resized, so
    // it takes the clicks while staying transparent.
    addAndMakeVisible (mpeSettingsToggle);

    auto& holdButton = make (hold, "HOLD", false);
    addAndMakeVisible (holdButton);
    attach (4, nonHostTree, vek::paramHold, holdButton);

    auto& fx = make (fxLock, "FX LOCK", false);
    addAndMakeVisible (fx);
    attach (5, nonHostTree, vek::paramFxLock, fx);

    auto& sysexButton = make (sysex, "SYSEX", false);
    addAndMakeVisible (sysexButton);
    attach (6, hostTree, vek::paramSysexEnabled, sysexButton);

    auto& sendButton = make (send, "SEND", true);
    sendButton.setToggleState (false, juce::dontSendNotification);
    // Momentary: called on press (on) and release (off); one dump per press.
    sendButton.onClick = [this, &sendButton] {
        if (sendButton.getToggleState())
            sendParameterDump();
    };
    addAndMakeVisible (sendButton);

    // The selector exists only when there is an engine with a MIDI output, and resized skips it
    // otherwise.
    if (auto* settings = settingsBlockOf (processor))
        if (settings->midiOutput != nullptr)
        {
            midiSelector = std::make_unique<VekMidiSelectorComponent> (*settings->midiOutput);
            addAndMakeVisible (*midiSelector);
        }

    auto& vtButton = make (vt, "VT", false);
    vtButton.setToggleState (false, juce::dontSendNotification);
    vtButton.onClick = [this, &vtButton] { toggleCalibrationDialog (vtButton.getToggleState()); };
    addAndMakeVisible (vtButton);

    auto& calLock = make (calibrationLock, "LOCK", false);
    auto* tunings = voiceTuningsOf (processor);
    // The initial state is read once here; later changes to the lock made elsewhere are not shown.
    calLock.setToggleState (tunings != nullptr && tunings->lock.get(), juce::dontSendNotification);
    calLock.onClick = [this, &calLock] { setCalibrationLock (calLock.getToggleState()); };
    addAndMakeVisible (calLock);
}

void VekScalableComponent::buildLogo()
{
    // If the embedded SVG cannot be parsed there is no logo, and everything else still works.
    logo = juce::Drawable::createFromImageData (BinaryData::name_svg, (size_t) BinaryData::name_svgSize);
    if (logo == nullptr)
        return;
    // Black in the SVG is recoloured grey before it is fitted into a 400 by 52 strip at y = 706.
    logo->replaceColour (juce::Colour (0xff000000), juce::Colour (0xffaaaaaa));
    logo->setTransformToFit (juce::Rectangle<float> (0.0f, 706.0f, 400.0f, 52.0f), juce::RectanglePlacement::centred);
    addAndMakeVisible (*logo);
    logo->toBack();
}

//==============================================================================
void VekScalableComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // A zero width means no layout has happened yet, so there is nothing to paint.
    if (w <= 0)
        return;
    const auto fw = (float) w;

    // The gradient stays fully transparent until updateColours sets the theme.
    g.setGradientFill (backgroundGradient);
    g.fillAll();

    g.setColour (juce::Colour (0xff121212));
    g.fillRect (0, 0, w, 40);
    g.setColour (juce::Colour (0xff303030));
    g.drawHorizontalLine (40, 0.0f, fw);

    // The keyboard band starts 10 pixels above the keyboard strip and runs to the bottom edge.
    const int keyboardBandTop = VekSectionPanels::getKeyboardBounds (w).getY() - 10;
    g.setColour (juce::Colour (0x77424242));
    g.fillRect (0, keyboardBandTop, w, h - keyboardBandTop);
    g.setColour (juce::Colour (0xff444444));
    g.drawHorizontalLine (keyboardBandTop, 0.0f, fw);

    // The effects band takes the reverb panel's row: its top and height, across the full width.
    const auto fxBand = VekSectionPanels::getBounds (VekSectionPanels::reverb, w);
    g.setColour (juce::Colour (0x77323232));
    g.fillRect (0, fxBand.getY(), w, fxBand.getHeight());

    // The fills are translucent and blend over the gradient and over the bands drawn before them.
    g.setColour (juce::Colour (0x77121212));
    g.fillRect (0, fxBand.getBottom(), w, h - fxBand.getBottom());

    g.setColour (juce::Colour (0xff303030));
    g.drawHorizontalLine (fxBand.getBottom(), 0.0f, fw);
    g.drawHorizontalLine (fxBand.getY(), 0.0f, fw);
}

void VekScalableComponent::paintOverChildren (juce::Graphics& g)
{
    if (! graphicHelper.noise.isValid())
        return;
    // The noise image is tiled over every child at 0.8 opacity; nothing is drawn when no valid
    // image is loaded.
    g.setTiledImageFill (graphicHelper.noise, 0, 0, 0.8f);
    g.fillAll();
}

void VekScalableComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The MPE panel is recentred even while hidden, so it opens in the right place.
    if (mpeSettings != nullptr)
        mpeSettings->resized();

    // The toolbar covers the whole editor from y = 1 and places its own parts inside that area.
    if (toolbar != nullptr)
        toolbar->setBounds (0, 1, w, h);

    // Right part of the top bar, after the toolbar.
    const int rowY = 8, rowH = 26;
    auto place = [rowY, rowH] (juce::Component& c, int x, int width) { c.setBounds (x, rowY, width, rowH); };
    // The chain places the buttons left to right, each x taken from the previous right edge. VT
    // spans 797 to 827, CAL LOCK 829 to 879, LEARN 889 to 972, LOCK 974 to 1024, CLEAR 1026 to
    // 1076, SYSEX 1092 to 1152, SEND 1154 to 1194, and the selector 1196 to 1310, just before the
    // meter at 1316.
    place (getTopBarButton (vt), toolbarRedoIconRight + 21, 30);
    place (getTopBarButton (calibrationLock), getTopBarButton (vt).getRight() + 2, 50);
    place (getTopBarButton (midiLearn), getTopBarButton (calibrationLock).getRight() + 10, 83);
    place (getTopBarButton (midiLock), getTopBarButton (midiLearn).getRight() + 2, 50);
    place (getTopBarButton (midiClear), getTopBarButton (midiLock).getRight() + 2, 50);
    place (getTopBarButton (sysex), getTopBarButton (midiClear).getRight() + 16, 60);
    place (getTopBarButton (send), getTopBarButton (sysex).getRight() + 2, 40);
    const int selectorX = getTopBarButton (send).getRight() + 2;
    if (midiSelector != nullptr)
        place (*midiSelector, selectorX, 114);

    // The meter is placed at fixed coordinates, not relative to its neighbours.
    meter->setBounds (1316, 8, 42, 26);

    // Left part of the top bar.
    place (getTopBarButton (fxLock), 20, 80);
    place (getTopBarButton (hold), getTopBarButton (fxLock).getRight() + 2, 80);
    place (getTopBarButton (mpeParameter), getTopBarButton (hold).getRight() + 2, 80);
    place (*keyboardToggle, getTopBarButton (mpeParameter).getRight() + 2, 80);
    getTopBarButton (mpeSettingsButton).setBounds (getTopBarButton (mpeParameter).getBounds());

    for (int i = 0; i < VekSectionPanels::numPanels; ++i)
        if (auto* panel = sectionPanels.get ((VekSectionPanels::Panel) i))
            panel->setBounds (VekSectionPanels::getBounds ((VekSectionPanels::Panel) i, w));

    const auto vcfBounds = VekSectionPanels::getBounds (VekSectionPanels::vcf, w);
    const auto delayBounds = VekSectionPanels::getBounds (VekSectionPanels::delay, w);
    // The display sits under the delay panel, 8 pixels below it, and matches the VCF panel's x and
    // width.
    display->setBounds (vcfBounds.getX(), delayBounds.getBottom() + 8, vcfBounds.getWidth(), 60);

    if (calibrationDialog != nullptr)
        calibrationDialog->setBounds (0, 41, w, delayBounds.getBottom() - 41);

    if (auto* strip = sectionPanels.getKeyboardStrip())
        strip->setBounds (VekSectionPanels::getKeyboardBounds (w));

    // The status label ends 10 pixels left of the display, and its bottom is 20 pixels above the
    // display's bottom.
    tuningStatusLabel.setBounds (display->getX() - 310, display->getBottom() - 50, 300, 30);

    if (colourDialog != nullptr)
        colourDialog->setBounds ((w - colourDialogSize) / 2, (h - colourDialogSize) / 2, colourDialogSize, colourDialogSize);
}

//==============================================================================
void VekScalableComponent::timerCallback()
{
    float peakLeft = 0.0f, peakRight = 0.0f;
    if (processor.synthEngine != nullptr)
    {
        // Relaxed loads are enough, since the peaks are only shown and order nothing else.
        peakLeft = processor.synthEngine->peakLeft.load (std::memory_order_relaxed);
        peakRight = processor.synthEngine->peakRight.load (std::memory_order_relaxed);
    }
    auto curve = [] (float peak) {
        const float rest = 1.0f - peak;
        // The curve 1 - (1 - p)^3 lifts low levels: a peak of 0.5 shows as 0.875, and 0.1 shows as
        // about 0.27.
        return 1.0f - rest * rest * rest;
    };
    meter->setLevels (curve (peakLeft), curve (peakRight));

    const int n = tickCounter++;
    // The counter increases on every tick, so the status updates on the first tick and then on
    // every ticksPerStatusUpdate-th tick.
    if (n % ticksPerStatusUpdate != 0)
        return;
    updateTuningStatus();
}

juce::String VekScalableComponent::makeTuningStatusText (bool mtsSwitchOn, bool masterConnected,
                                                         const juce::String& scaleName, const juce::String& tuningName)
{
    // With MTS on, the scale name is shown only while a master is connected; with MTS off, the
    // tuning's own name is shown, or "Microtuning Disabled" when it is empty.
    if (mtsSwitchOn)
        return masterConnected ? "MTS server connected: " + scaleName : juce::String ("MTS server not connected!");
    return tuningName.isNotEmpty() ? tuningName : juce::String ("Microtuning Disabled");
}

void VekScalableComponent::updateTuningStatus()
{
    bool mtsOn = false, master = false;
    juce::String scaleName, tuningName;
    // Without an engine all values stay false or empty, and the label reads "Microtuning
    // Disabled".
    if (auto* settings = settingsBlockOf (processor))
    {
        const auto& tuning = settings->microtuning;
        mtsOn = tuning.MtsEnabled.load();
        master = tuning.hasMtsMaster();
        // The scale name is read only when a master is present; otherwise it stays empty and is
        // not shown.
        if (master)
            scaleName = tuning.getMtsScaleName();
        // The name is written on other threads; the shared text hands over a whole copy.
        tuningName = tuning.getTuningName();
    }
    tuningStatusLabel.setText (makeTuningStatusText (mtsOn, master, scaleName, tuningName), juce::dontSendNotification);
}

//==============================================================================
juce::MidiMessage VekScalableComponent::makeParameterDump (Params& params)
{
    // The message is a SysEx frame: 0xf0, six header bytes, a (number, value) pair for each
    // parameter, and 0xf7.
    juce::Array<juce::uint8> bytes;
    bytes.add (0xf0);
    for (auto b : { (int) SysexHandler::manufacturerId, 0x36, 0x00, (int) SysexHandler::formatId, 0x20, 0x01 })
        bytes.add ((juce::uint8) b);

    // The pairs follow the hash map's iteration order, not the order of the numbers.
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (params.parameterMap); it.next();)
    {
        auto* parameter = it.getValue();
        if (parameter == nullptr)
            continue;
        // A parameter that is not listed in sysexIndexById is sent under number 0.
        const int number = params.sysexIndexById.contains (it.getKey()) ? params.sysexIndexById[it.getKey()] : 0;
        // The unsigned cast makes negative numbers huge, so only numbers 0 to 35 pass this check.
        if ((unsigned int) number > 35u)
            continue;

        const float normalised = parameter->getValue();
        // Float parameters send their normalised value scaled to 0 to 127 and rounded (0.5 becomes
        // 64). The others send their real value, floored (3.7 becomes 3). Only the low eight bits
        // are kept.
        const double value = SysexHandler::getIsFloatValue (parameter)
                                 ? std::floor ((double) normalised * 127.0 + 0.5)
                                 : std::floor ((double) parameter->convertFrom0to1 (normalised));
        bytes.add ((juce::uint8) number);
        bytes.add ((juce::uint8) ((int) value & 0xff));
    }
    bytes.add (0xf7);

    return juce::MidiMessage (bytes.getRawDataPointer(), bytes.size(), 0.0);
}

void VekScalableComponent::sendParameterDump()
{
    // Without a SysEx handler the press sends nothing.
    if (processor.sysexHandler == nullptr)
        return;
    // The dump is queued on the handler and not sent from here.
    processor.sysexHandler->pushOutgoing (makeParameterDump (processor.getParams()));
}

//==============================================================================
void VekScalableComponent::toggleMpeSettings()
{
    if (mpeSettings == nullptr)
        return;
    // Whether the panel is shown is judged by its parent, so the same button opens and closes it.
    if (mpeSettings->getParentComponent() != this)
    {
        addAndMakeVisible (*mpeSettings);
        // On showing, the controls are reloaded, so they match the processor's current values.
        mpeSettings->updateSettings();
    }
    else
    {
        // The X toggle is reset quietly when hiding, as close() does, so it does not show as on
        // when the panel opens again.
        mpeSettings->getCloseButton().setToggleState (false, juce::dontSendNotification);
        removeChildComponent (mpeSettings.get());
    }
}

void VekScalableComponent::toggleCalibrationDialog (bool show)
{
    if (calibrationDialog == nullptr)
        return;
    if (show)
        addAndMakeVisible (*calibrationDialog);
    else
    {
        calibrationDialog->setVisible (false);
        removeChildComponent (calibrationDialog.get());
    }
    // The entries are refreshed on both show and hide.
    calibrationDialog->refreshEntries();
}

void VekScalableComponent::setCalibrationLock (bool locked)
{
    // Without voice tunings the lock button changes nothing.
    if (auto* tunings = voiceTuningsOf (processor))
        tunings->lock = locked;
}

void VekScalableComponent::showColourDialog()
{
    if (colourDialog == nullptr)
        return;
    addAndMakeVisible (*colourDialog);
    // A full layout runs so that the dialog gets its centred bounds as soon as it is shown.
    resized();
}

//==============================================================================
std::pair<juce::Colour, juce::Colour> VekScalableComponent::keyboardColoursFor (juce::Colour b)
{
    const int maxChannel = juce::jmax (b.getRed(), b.getGreen(), b.getBlue());
    const int minChannel = juce::jmin (b.getRed(), b.getGreen(), b.getBlue());
    // This is HSL lightness in 0 to 1: for (200, 100, 50) it is (200 + 50) / 510, about 0.49. That
    // is above 0.2, so the dark key colour becomes the same hue and saturation at lightness 0.2;
    // colours already at or below 0.2 are kept as they are.
    const float lightness = (float) (maxChannel + minChannel) / 510.0f;

    auto dark = b;
    if (lightness > 0.2f)
        dark = juce::Colour::fromHSL (b.getHue(), b.getSaturationHSL(), 0.2f, b.getFloatAlpha());

    // Two thirds of the way to white, in whole steps: v + (255 - v) / 3.
    auto towardsWhite = [] (juce::uint8 v) { return (juce::uint8) (v + (255 - v) / 3); };
    const auto light = juce::Colour (towardsWhite (dark.getRed()), towardsWhite (dark.getGreen()),
                                     towardsWhite (dark.getBlue()), dark.getAlpha());
    return { light, dark };
}

juce::Colour VekScalableComponent::gradientMiddleFor (juce::Colour b)
{
    // Each channel moves slightly toward 255 and is truncated: 0 becomes 9 and 200 becomes 202.
    auto lift = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (float) (255 - v) * 0.9615385f); };
    return juce::Colour (lift (b.getRed()), lift (b.getGreen()), lift (b.getBlue()), b.getAlpha());
}

void VekScalableComponent::updateColours (juce::Array<juce::Colour> t)
{
    // A theme with too few entries is ignored completely, and nothing changes.
    if (t.size() < numThemeColours)
        return;

    textColour = t[17];

    // Panel k takes entries 2k and 2k + 1 as its own colours, with entry 17 as the text colour for
    // every panel.
    for (int k = 0; k < VekSectionPanels::numThemedFaderPanels; ++k)
        sectionPanels.applyPanelTheme ((VekSectionPanels::Panel) k, t[2 * k], t[17], t[2 * k + 1]);
    // "MAST Highlight" has no use on the master panel.
    sectionPanels.applyPanelTheme (VekSectionPanels::master, t[12], t[17], juce::Colour());

    display->lcdBackColour = t[14];
    display->lcdFrontColour = t[15];
    display->backgroundColour = t[16];
    display->repaint();

    backgroundColour = t[16];
    // The fader tracks are drawn in the background colour through the shared look-and-feel.
    getLookAndFeel().setColour (faderTrackColourId, backgroundColour);

    const auto [light, dark] = keyboardColoursFor (backgroundColour);
    sectionPanels.applyKeyboardColours (light, dark);

    // The gradient runs from the background colour to the same colour between (200, 200) and
    // (1170, 740), with a lifted middle at 0.5.
    backgroundGradient = juce::ColourGradient (backgroundColour, 200.0f, 200.0f, backgroundColour, 1170.0f, 740.0f, false);
    backgroundGradient.addColour (0.5, gradientMiddleFor (backgroundColour));
    repaint();
}
