#include "editor/VekKeyboardFocusKeeper.h"

VekKeyboardFocusKeeper::VekKeyboardFocusKeeper (juce::Component& e)
    : editor (e)
{
    editor.addMouseListener (this, true);
}

VekKeyboardFocusKeeper::~VekKeyboardFocusKeeper()
{
    keep (nullptr);
    editor.removeMouseListener (this);
}

void VekKeyboardFocusKeeper::keep (juce::TextEditor* newField)
{
    if (auto* old = field.getComponent())
        old->removeKeyListener (this);

    field = newField;
    if (newField == nullptr)
    {
        stopTimer();
        return;
    }

    newField->addKeyListener (this);
    keepUntil = juce::Time::getMillisecondCounter() + (juce::uint32) keepMilliseconds;
    startTimer (checkMilliseconds);
}

bool VekKeyboardFocusKeeper::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // The keys reach the field: from here on the user moves the focus.
    keep (nullptr);
    return false;
}

void VekKeyboardFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    // A click on a field lands on its text holder, a child of the field.
    auto* clicked = dynamic_cast<juce::TextEditor*> (e.eventComponent);
    if (clicked == nullptr && e.eventComponent != nullptr)
        clicked = e.eventComponent->findParentComponentOfClass<juce::TextEditor>();

    // A click anywhere else in the editor ends the keeping: the user has moved on.
    if (clicked == nullptr || ! clicked->getWantsKeyboardFocus() || clicked->isReadOnly())
        clicked = nullptr;

    keep (clicked);
}

void VekKeyboardFocusKeeper::timerCallback()
{
    if (field == nullptr || juce::Time::getMillisecondCounter() > keepUntil)
    {
        keep (nullptr);
        return;
    }

    restoreFocus();
}

bool VekKeyboardFocusKeeper::restoreFocus()
{
    auto* peer = field->getPeer();
    if (peer == nullptr || ! field->isShowing())
        return false;

    // The pointer has left the editor: the focus went where the user went.
    const auto pointer = juce::Desktop::getMousePosition();
    if (! editor.getScreenBounds().contains (pointer))
        return false;

    if (peer->isFocused() && field->hasKeyboardFocus (false))
        return false;

    // Taking the window's X focus back (only if it lost it) makes the peer report a focus
    // gain, which hands the keyboard focus back to the component that had it; the field is
    // then asked for it directly in case that was another one.
    if (! peer->isFocused())
        peer->grabFocus();
    field->grabKeyboardFocus();
    return true;
}
