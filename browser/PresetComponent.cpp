/*
 * Runs the preset bar. The constructor creates the two arrows and registers the bar as their
 * listener. mouseDown opens the menu asynchronously, and paint draws the name between the arrows.
 * timerCallback is driven by the frame timer and also called after each step the bar takes itself;
 * it copies the processor's program name and repaints only when that name has changed. Menu
 * results reach the menu interface through optionsMenuStaticCallback via a weak pointer, so a bar
 * deleted while its menu is open drops the result.
 */
#include "browser/PresetComponent.h"

#include "browser/IVekPresetPopupMenu.h"
#include "browser/VekArrowButtonComponent.h"
#include "core/ChangePresetUtil.h"
#include "core/IVekProcessorInterface.h"
#include "panels/IVekLookAndFeel.h"
#include "panels/VekLookAndFeelBase.h"

PresetComponent::PresetComponent (IVekPresetPopupMenu& m, IVekLookAndFeel& laf, IVekProcessorInterface& p)
    : menu (m), lookAndFeel (laf), processor (p)
{
    previousButton = std::make_unique<VekArrowButtonComponent> (true, lookAndFeel);
    nextButton = std::make_unique<VekArrowButtonComponent> (false, lookAndFeel);
    for (auto* arrow : { previousButton.get(), nextButton.get() })
    {
        arrow->addListener (this);
        addAndMakeVisible (*arrow);
    }
    programName = "Default";
}

PresetComponent::~PresetComponent()
{
    // The attachments go first: they listen to the arrows.
    presetUpAttachment.reset();
    presetDownAttachment.reset();
}

void PresetComponent::optionsMenuStaticCallback (int result, PresetComponent* bar)
{
    if (bar != nullptr)
        bar->menu.optionsMenuCallback (result);
}

void PresetComponent::mouseDown (const juce::MouseEvent&)
{
    // Presses on the arrows go to the arrows; this one is on the strip itself.
    juce::Component::SafePointer<PresetComponent> weakBar (this);
    // The menu opens at least as wide as the bar.
    menu.getPopupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                                       [weakBar] (int result) { optionsMenuStaticCallback (result, weakBar.getComponent()); });
}

void PresetComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The arrows are square with side h (see resized), so aw equals h.
    const int aw = previousButton->getWidth();
    const auto background = lookAndFeel.getActualBackgroundColour (*this);

    g.fillAll (background);
    g.setColour (lookAndFeel.getActualTextColour (*this));
    g.setFont (VekLookAndFeelBase::getFont (0.7f * (float) h, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    // No ellipsis: a long name is cut at the rectangle.
    g.drawText (programName, aw, 0, juce::jmax (0, w - 2 * aw), h, juce::Justification::centred, false);

    // Rounded patches of background at each arrow's place hide text that ran under the arrows; the
    // arrows, as child components, paint on top of them.
    g.setColour (background);
    g.fillRoundedRectangle (2.0f, 0.0f, (float) aw, (float) h, 5.0f);
    g.fillRoundedRectangle ((float) (nextButton->getX() - 2), 0.0f, (float) aw, (float) h, 5.0f);
}

void PresetComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    previousButton->setBounds (0, 0, h, h);
    nextButton->setBounds (w - h, 0, h, h);
}

void PresetComponent::timerCallback()
{
    const auto name = processor.getProgramNameInternal();
    // An unchanged name causes no repaint, so an idle bar does not redraw every 40 ms.
    if (name == programName)
        return;
    programName = name;
    repaint();
}

void PresetComponent::buttonClicked (juce::Button* button)
{
    // With both attachments in place, the step is left to the parameters they drive.
    if (presetDownAttachment != nullptr && presetUpAttachment != nullptr)
        return;

    // Only a click that leaves the arrow toggled on steps: next moves by +1, previous by -1.
    if (button == nextButton.get() && button->getToggleState())
        ChangePresetUtil::nextPreset (processor, searchSubfolders, 1);
    else if (button == previousButton.get() && button->getToggleState())
        ChangePresetUtil::nextPreset (processor, searchSubfolders, -1);
    else
        return;

    // Shows the new name at once rather than at the next poll.
    timerCallback();
}
