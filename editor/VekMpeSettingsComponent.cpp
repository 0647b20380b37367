/*
 * A floating panel that edits the MPE processor's settings. Each control's callback writes its
 * value into the processor right away, and updateSettings reads them back. The processor's action
 * messages trigger that read, and so does the editor when it shows the panel. The panel registers
 * itself as an action listener of the processor on construction and removes itself in the
 * destructor. The parent owns the placement: it attaches and detaches the panel, and resized
 * recentres it in the parent on every layout. The ON button passes through switchMpe, which only
 * asks the processor for a zone or for legacy mode and for a release of all notes.
 */
#include "editor/VekMpeSettingsComponent.h"

#include "core/VekMpeProcessor.h"
#include "core/VekPropertiesBase.h"
#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/MpeColors.h"
#include "panels/controls/VekMpeSliderComponent.h"
#include "panels/controls/VekSkewKnobComponent.h"

namespace
{
// The editor's design size, from which the first centre is computed before any layout.
constexpr int designWidth = 1370;
// At a default scale of 1.0 the first centre is (685, 470).
constexpr int designHeight = 940;
} // namespace

VekMpeSettingsComponent::VekMpeSettingsComponent (VekPropertiesBase& settingsStore, VekMpeProcessor& mpeProcessor,
                                                  juce::Component& parentComponent, int width, int height)
    : settings (settingsStore),
      processor (mpeProcessor),
      parent (parentComponent)
{
    // Members are declared in the order that suits destruction; the children are added in
    // this order, which fixes their z-order.
    mpe1Slider = std::make_unique<VekMpeSliderComponent> ("MPE 1\nPRESSURE\nTIMBRE MIX");
    // Slider values are doubles and are narrowed to float as they are stored into the processor.
    addAndMakeVisible (*mpe1Slider);
    mpe1Slider->onValueChange = [this] { processor.crossfade1 = (float) mpe1Slider->getValue(); };

    mpe2Slider = std::make_unique<VekMpeSliderComponent> ("MPE 2\nPRESSURE\nTIMBRE MIX");
    addAndMakeVisible (*mpe2Slider);
    mpe2Slider->onValueChange = [this] { processor.crossfade2 = (float) mpe2Slider->getValue(); };

    riseSlider = std::make_unique<VekMpeSliderComponent> ("RISE\nSPEED");
    addAndMakeVisible (*riseSlider);
    riseSlider->onValueChange = [this] { processor.rise = (float) riseSlider->getValue(); };

    fallSlider = std::make_unique<VekMpeSliderComponent> ("FALL\nSPEED");
    addAndMakeVisible (*fallSlider);
    fallSlider->onValueChange = [this] { processor.fall = (float) fallSlider->getValue(); };

    bipolarButton = std::make_unique<VekMpeButtonComponent> ("BIPOLAR\nTIMBRE", false);
    addAndMakeVisible (*bipolarButton);
    bipolarButton->onClick = [this] { processor.bipolarTimbre = bipolarButton->getToggleState(); };

    skewKnob = std::make_unique<VekSkewKnobComponent> ("PRESSURE\nSKEW");
    addAndMakeVisible (*skewKnob);
    skewKnob->onValueChange = [this] { processor.pressureScale = (float) skewKnob->getValue(); };

    onButton = std::make_unique<VekMpeButtonComponent> ("ON", false);
    addAndMakeVisible (*onButton);
    // Only the ON button goes through switchMpe; the other controls store their value directly.
    onButton->onClick = [this] { switchMpe (onButton->getToggleState()); };

    closeButton = std::make_unique<VekMpeButtonComponent> ("X", true);
    addAndMakeVisible (*closeButton);
    // The X is momentary, so its onClick runs on press, and close then detaches the panel right
    // away.
    closeButton->onClick = [this] { close(); };

    lockButton = std::make_unique<VekMpeButtonComponent> ("LOCK", false);
    addAndMakeVisible (*lockButton);
    lockButton->onClick = [this] { processor.mpeLock = lockButton->getToggleState(); };

    setSize (width, height);
    const float d = settings.defaultScale;
    // The integer cast comes before the halving; with d = 1.5 this gives 2055 / 2 = 1027 and 1410
    // / 2 = 705.
    setCentrePosition ((int) ((float) designWidth * d) / 2, (int) ((float) designHeight * d) / 2);

    // The panel's own area lets clicks through to the front panel; its controls take them.
    setInterceptsMouseClicks (false, true);

    // This is paired with removeActionListener in the destructor, so the processor never keeps a
    // pointer to a destroyed panel.
    processor.addActionListener (this);
}

VekMpeSettingsComponent::~VekMpeSettingsComponent()
{
    processor.removeActionListener (this);
}

juce::Slider& VekMpeSettingsComponent::getMpe1Slider() noexcept { return *mpe1Slider; }
juce::Slider& VekMpeSettingsComponent::getMpe2Slider() noexcept { return *mpe2Slider; }
juce::Slider& VekMpeSettingsComponent::getRiseSlider() noexcept { return *riseSlider; }
juce::Slider& VekMpeSettingsComponent::getFallSlider() noexcept { return *fallSlider; }
juce::Slider& VekMpeSettingsComponent::getSkewKnob() noexcept { return *skewKnob; }

void VekMpeSettingsComponent::switchMpe (bool on)
{
    if (on)
        processor.setZone (processor.bendRange.load());
    else
        processor.enableLegacyMode();

    // The callback is optional, and nothing is called when it is not set.
    if (processor.switchCallback)
        processor.switchCallback (on);

    // Every note off after the switch; the processor sends them from the audio thread.
    processor.requestReleaseAll();
}

void VekMpeSettingsComponent::close()
{
    // The toggle is switched off quietly before detaching. The release of the press that called
    // close then finds it already off, so it sends no second click and close does not run again.
    closeButton->setToggleState (false, juce::dontSendNotification);
    parent.removeChildComponent (this);
}

void VekMpeSettingsComponent::updateSettings()
{
    // The ON state comes from what the processor reports as requested, which can differ from the
    // zone actually in effect.
    onButton->setToggleState (processor.isMpeRequested(), juce::dontSendNotification);
    // Without notification: the values come from the processor, and a delayed handler would
    // write these (possibly outdated) values back over a preset that arrived in between.
    mpe1Slider->setValue (processor.crossfade1.load(), juce::dontSendNotification);
    mpe2Slider->setValue (processor.crossfade2.load(), juce::dontSendNotification);
    riseSlider->setValue (processor.rise.load(), juce::dontSendNotification);
    fallSlider->setValue (processor.fall.load(), juce::dontSendNotification);
    bipolarButton->setToggleState (processor.bipolarTimbre.load(), juce::dontSendNotification);
    skewKnob->setValue (processor.pressureScale.load(), juce::dontSendNotification);
}

void VekMpeSettingsComponent::actionListenerCallback (const juce::String&)
{
    // Every message, whatever its text, reloads all controls.
    updateSettings();
}

void VekMpeSettingsComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (0xff232323));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setColour (juce::Colour (0xff666666));
    // The border is inset by one pixel, and jmax keeps its size from going negative on a panel
    // narrower than two pixels.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 10.0f, 1.0f);

    g.setColour (MpeColors::Text);
    g.setFont (VekLookAndFeelBase::getFont (40.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    g.drawFittedText ("MPE SETTINGS", 50, 20, getWidth(), 60, juce::Justification::topLeft, 2);
}

void VekMpeSettingsComponent::resized()
{
    // setCentrePosition maps through the inverse of the 0.8 transform, so the scaled panel
    // is drawn centred on the main view.
    setCentrePosition (parent.getWidth() / 2, parent.getHeight() / 2);

    // With the 590-wide panel: ON at (50, 100), BIPOLAR at (50, 260), MPE 1 at (170, 70), MPE 2 at
    // (310, 70), RISE at (170, 230), FALL at (310, 230), SKEW at (450, 70), X at (500, 20) and
    // LOCK at (386, 20).
    onButton->setBounds (50, 100, 100, 80);
    bipolarButton->setBounds (onButton->getX(), onButton->getY() + 160, onButton->getWidth(), onButton->getHeight());
    mpe1Slider->setBounds (onButton->getRight() + 20, onButton->getY() - 30, 120, 160);
    mpe2Slider->setBounds (mpe1Slider->getRight() + 20, mpe1Slider->getY(), 120, 160);
    riseSlider->setBounds (mpe1Slider->getX(), mpe1Slider->getBottom(), 120, 160);
    fallSlider->setBounds (mpe2Slider->getX(), mpe2Slider->getBottom(), 120, 160);
    skewKnob->setBounds (mpe2Slider->getRight() + 20, mpe2Slider->getY(), 120, 160);
    closeButton->setBounds (getWidth() - 90, 20, 50, 50);
    lockButton->setBounds (closeButton->getX() - 114, 20, 110, 50);

    // An alt double-click resets the skew knob to 0.5; this is set again on every layout.
    skewKnob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
}
