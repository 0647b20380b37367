/*
 * Builds a message dialog inside its parent. The constructor sizes a box from the scale, creates
 * one VekButton per answer, covers the whole parent and adds itself as a child. paint draws the
 * veil, the box and the message, and resized shares the box's width among the buttons along its
 * bottom. A press reports the button's index through callback and detaches the dialog, which lives
 * on until its owner drops it.
 */
#include "browser/VekDialogComponent.h"

#include "panels/VekLookAndFeelBase.h"

// The box is 600 × 300 times scale, e.g. 480 × 240 at 0.8. Buttons are 2.4 font heights tall, e.g.
// 48 for a font height of 20.
VekDialogComponent::VekDialogComponent (juce::Component& parentComponent, const juce::String& text, float scale,
                                        const juce::StringArray& buttonTexts, float height)
    : parent (parentComponent),
      message (text),
      boxWidth ((int) (600.0f * scale)),
      boxHeight ((int) (300.0f * scale)),
      fontHeight (height),
      buttonHeight ((int) (height * 2.4f))
{
    for (const auto& buttonText : buttonTexts)
    {
        auto* button = buttons.add (new VekButton (buttonText, true));
        button->addListener (this);
        button->fontHeight = fontHeight;
        addAndMakeVisible (button);
    }
    // Takes the parent's full size at construction so the veil covers all of it.
    setBounds (0, 0, parent.getWidth(), parent.getHeight());
    setVisible (true);
    parent.addChildComponent (this);
}

VekDialogComponent::~VekDialogComponent()
{
    // Leaves the parent only if still attached; after a button press it has already been removed.
    if (auto* p = getParentComponent())
        p->removeChildComponent (this);
}

std::unique_ptr<VekDialogComponent> VekDialogComponent::showNotice (juce::Component& parent, const juce::String& text,
                                                                   float scale, float height)
{
    auto notice = std::make_unique<VekDialogComponent> (parent, text, scale, juce::StringArray { "OK" }, height);
    // Kept above the parent's other children and brought to the front without taking keyboard
    // focus.
    notice->setAlwaysOnTop (true);
    notice->toFront (false);
    return notice;
}

juce::Rectangle<int> VekDialogComponent::getBoxBounds() const
{
    // Centres the box; a parent smaller than the box gives negative offsets.
    return { (getWidth() - boxWidth) / 2, (getHeight() - boxHeight) / 2, boxWidth, boxHeight };
}

void VekDialogComponent::resized()
{
    const auto box = getBoxBounds();
    const int count = buttons.size();
    if (count == 0)
        return;
    // Each button gets an equal share of the box width, drawn one pixel narrower. A 600 px box
    // with three buttons puts them at 0, 200 and 400, each 199 wide.
    const int buttonWidth = (int) ((float) boxWidth / (float) count);
    for (int j = 0; j < count; ++j)
        buttons[j]->setBounds (box.getX() + j * buttonWidth, box.getY() + boxHeight - buttonHeight, buttonWidth - 1,
                               buttonHeight);
}

void VekDialogComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x66000000));
    const auto box = getBoxBounds();
    g.setColour (juce::Colour (0xff121212));
    g.fillRoundedRectangle (box.toFloat(), 1.0f);

    g.setColour (juce::Colour (0xffaaaaaa));
    g.setFont (VekLookAndFeelBase::getFont (fontHeight, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    auto textArea = box.reduced (40);
    textArea.setSize (juce::jmax (0, textArea.getWidth()), juce::jmax (0, textArea.getHeight()));
    g.drawFittedText (message, textArea, juce::Justification::centredTop, 4);
}

void VekDialogComponent::buttonClicked (juce::Button* button)
{
    // Acts only while the pressed button is on; the index stays -1 for a button that is not in
    // this dialog's list.
    if (! button->getToggleState())
        return;
    int index = -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i] == button)
            index = i;
    // The callback runs before detaching, so it still finds the dialog in its parent.
    if (callback)
        callback (index);
    if (auto* p = getParentComponent())
        p->removeChildComponent (this);
}
