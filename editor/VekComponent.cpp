#include "editor/VekComponent.h"

#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekPropertiesBase.h"
#include "editor/VekScalableComponent.h"
#include "panels/VekLookAndFeel.h"

namespace
{
// Colours of the stock JUCE widgets that appear in the editor, its pop-ups and dialogs.
void applyEditorColours (juce::LookAndFeel& lf)
{
    const std::pair<int, juce::uint32> colours[] = {
        { juce::Label::textColourId, 0x99a0a0a0 },
        { juce::TableHeaderComponent::highlightColourId, 0xff262323 },
        { juce::TableHeaderComponent::textColourId, 0xffaaaaaa },
        { juce::PopupMenu::backgroundColourId, 0xff262626 },
        { juce::PopupMenu::textColourId, 0xffaaaaaa },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x80000000 },
        { juce::ResizableWindow::backgroundColourId, 0xff1c1c1e },
        { juce::ComboBox::backgroundColourId, 0xff121212 },
        { juce::ComboBox::textColourId, 0xffaaaaaa },
        { juce::ListBox::backgroundColourId, 0xff121212 },
        { juce::ListBox::textColourId, 0xffaaaaaa },
        { juce::ToggleButton::tickColourId, 0xff77ff77 },
        { juce::ToggleButton::textColourId, 0xffaaaaaa },
        { juce::TextButton::textColourOnId, 0xffaaffaa },
        { juce::TextButton::textColourOffId, 0xffaaaaaa },
        { juce::TextButton::buttonColourId, 0xff888888 },
        { juce::TextButton::buttonOnColourId, 0xff888888 },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::textColourId, 0xffaaaaaa },
        { juce::TextEditor::highlightColourId, 0x00262323 }, // transparent on purpose
        { juce::TextEditor::highlightedTextColourId, 0xffaaaaaa },
        { juce::TextEditor::focusedOutlineColourId, 0x22aaaaaa },
    };

    for (const auto& [id, argb] : colours)
        lf.setColour (id, juce::Colour (argb));
}

// JUCE drives an editor window's frames (deferred repaints, our polling) from a timer at the
// display's refresh rate, and at 100 Hz where the X server reports none (virtual displays such
// as Xvfb, whose mode gives 0/0, and some remote desktops). A common monitor's 60 frames a
// second are plenty for this editor and wake the host's message thread far less often;
// displays that report a rate keep it.
constexpr double framesPerSecondWhereUnknown = 60.0;

void useCommonFrameRateWhereTheDisplayGivesNone()
{
    // Desktop hands out its display list read-only; the list itself is a plain member that
    // JUCE reads again for each new window and rebuilds when the displays change.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        if (! (display.verticalFrequencyHz.value_or (0.0) >= 1.0)) // none, zero or not a number
            display.verticalFrequencyHz = framesPerSecondWhereUnknown;
}
} // namespace

VekComponent::VekComponent (VekCore& p)
    : juce::AudioProcessorEditor (p),
      vekCore (p),
      properties (p.getProperties())
{
    useCommonFrameRateWhereTheDisplayGivesNone();

    lookAndFeel = std::make_unique<VekLookAndFeel>();

    // Pop-up menus and windows outside the editor's hierarchy use the desktop default. With
    // several editors open, the one opened last provides it; when it closes, a survivor takes
    // over (see VekLookAndFeel).
    lookAndFeel->makeDefault();
    setLookAndFeel (lookAndFeel.get());
    applyEditorColours (*lookAndFeel);

    mainView = std::make_unique<VekScalableComponent> (p, *lookAndFeel);
    mainView->setBounds (0, 0, designWidth, designHeightWithKeyboard);

    setResizable (true, true);
    addAndMakeVisible (*mainView);

    // The toggle is on while the keyboard is hidden.
    const bool keyboardVisible = readKeyboardVisible();
    auto& toggle = mainView->getKeyboardToggle();
    toggle.setToggleState (! keyboardVisible, juce::dontSendNotification);
    toggle.addListener (this);

    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setPluginSize (keyboardVisible ? designHeightWithKeyboard : designHeightWithoutKeyboard);

    focusGuard = std::make_unique<VekKeyboardFocusGuard> (*this);
}

VekComponent::~VekComponent()
{
    stopTimer();
    focusGuard.reset();
    mainView->getKeyboardToggle().removeListener (this);
    mainView.reset();
    // Nothing may still refer to the look-and-feel when it goes: this editor lets go of it
    // here, and its destructor hands JUCE's default to another open editor's look-and-feel
    // (or back to JUCE's own) before it dies.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void VekComponent::setPluginSize (int designHeight)
{
    auto& toggle = mainView->getKeyboardToggle();
    toggle.setDrawnText (toggle.getToggleState() ? "SHOW KEYB" : "HIDE KEYB");

    const float scale = juce::jmax (minimumScale, juce::jmin (readStoredScale(), maximumScale));

    if (auto* strip = mainView->getKeyboardStrip())
        strip->setVisible (readKeyboardVisible());

    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // Rounded to the nearest pixel, so that the scale stored from a window width (its width
    // divided by the design width) gives that width back: 0.7 gives 959 x 658.
    setBounds (getX(), getY(), sizeForScale (designWidth, scale), sizeForScale (designHeight, scale));

    mainView->setBounds (mainView->getX(), mainView->getY(), designWidth, designHeight);
    mainView->setTransform (juce::AffineTransform::scale (scale));
}

int VekComponent::sizeForScale (int designSize, float scale) noexcept
{
    return juce::roundToInt ((double) designSize * (double) scale);
}

float VekComponent::scaleForWidth (int width) noexcept
{
    // A quotient, not a product with the reciprocal: the design width itself gives exactly 1.
    return (float) width / (float) designWidth;
}

void VekComponent::paint (juce::Graphics& g)
{
    if (getWidth() > 0)
        g.fillAll (juce::Colour (0xff121212));
}

void VekComponent::resized()
{
    // Hosts and the resize corner send bursts of size changes; take the scale over once they settle.
    startTimer (resizeSettleMs);
}

void VekComponent::timerCallback()
{
    stopTimer();
    const int width = getWidth();
    if (width < 1)
        return;

    const float scale = scaleForWidth (width);
    storeScale (scale);
    mainView->setTransform (juce::AffineTransform::scale (scale));
}

void VekComponent::buttonClicked (juce::Button*)
{
    const bool keyboardHidden = mainView->getKeyboardToggle().getToggleState();
    storeKeyboardVisible (! keyboardHidden);
    setPluginSize (keyboardHidden ? designHeightWithoutKeyboard : designHeightWithKeyboard);
    startTimer (1);
}

// Settings: the scale and the keyboard visibility live in the processor's settings file.
float VekComponent::readStoredScale() const
{
    if (properties == nullptr)
        return defaultScale;
    return properties->getScale();
}

bool VekComponent::readKeyboardVisible() const
{
    if (properties == nullptr || properties->getUserSettings() == nullptr)
        return true;
    return properties->getUserSettings()->getBoolValue (vek::keyboardVisibleProperty, true);
}

void VekComponent::storeScale (float scale)
{
    if (properties != nullptr)
        properties->setScale (scale);
}

void VekComponent::storeKeyboardVisible (bool visible)
{
    if (properties == nullptr || properties->getUserSettings() == nullptr)
        return;
    // Stored as JUCE stores a bool.
    properties->setProperty (vek::keyboardVisibleProperty, visible ? "1" : "0");
}
