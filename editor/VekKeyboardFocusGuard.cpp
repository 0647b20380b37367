#include "editor/VekKeyboardFocusGuard.h"

VekKeyboardFocusGuard::VekKeyboardFocusGuard (juce::Component& e)
    : editor (e)
{
    // Told of presses on every component of the editor, after the pressed component has taken
    // the keyboard focus.
    editor.addMouseListener (this, true);
    // Keys that no component of the editor used, among them keys that went to the component
    // JUCE handed the focus back to, before the focus change below was seen.
    editor.addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

VekKeyboardFocusGuard::~VekKeyboardFocusGuard()
{
    watch (nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeKeyListener (this);
    editor.removeMouseListener (this);
}

juce::TextEditor* VekKeyboardFocusGuard::editableFieldAt (juce::Component* c)
{
    // A click on a field lands on the field or on the text holder inside it.
    auto* textField = dynamic_cast<juce::TextEditor*> (c);
    if (textField == nullptr && c != nullptr)
        textField = c->findParentComponentOfClass<juce::TextEditor>();

    if (textField == nullptr || textField->isReadOnly() || ! textField->isEnabled()
        || ! textField->getWantsKeyboardFocus())
        return nullptr;
    return textField;
}

void VekKeyboardFocusGuard::watch (juce::TextEditor* newField)
{
    if (auto* old = field.getComponent())
        old->removeKeyListener (this);

    field = newField;
    if (newField != nullptr)
        newField->addKeyListener (this);
}

void VekKeyboardFocusGuard::mouseDown (const juce::MouseEvent& e)
{
    // Any click starts a new watch: on the clicked field, or on nothing.
    watch (editableFieldAt (e.eventComponent));
}

void VekKeyboardFocusGuard::globalFocusChanged (juce::Component* focusedComponent)
{
    auto* textField = field.getComponent();
    if (textField == nullptr || focusedComponent == textField || focusedComponent == nullptr)
        return;

    // The window losing the focus, or another window of the process taking it, is no concern
    // of this editor.
    if (focusedComponent->getPeer() == nullptr || focusedComponent->getPeer() != textField->getPeer())
        return;

    if (! textField->isShowing() || editableFieldAt (textField) == nullptr)
    {
        watch (nullptr);
        return;
    }

    // The field was never told it lost the focus; taking it back as if newly focused would
    // select its whole text, so the caret and selection the click left are put back.
    const auto selection = textField->getHighlightedRegion();
    const auto caret = textField->getCaretPosition();
    textField->grabKeyboardFocus();
    if (! textField->hasKeyboardFocus (false))
        return;

    if (selection.isEmpty())
        textField->setCaretPosition (caret);
    else
        textField->setHighlightedRegion (selection);
}

bool VekKeyboardFocusGuard::keyPressed (const juce::KeyPress& key, juce::Component* listenedTo)
{
    auto* textField = field.getComponent();
    if (textField == nullptr)
        return false;

    // The field itself gets the key: the user types, and moves the focus on from here.
    if (listenedTo == textField)
    {
        watch (nullptr);
        return false;
    }

    // A key reached the editor while the clicked field was without the focus: it was meant for
    // the field.
    if (textField->hasKeyboardFocus (false) || ! textField->isShowing() || editableFieldAt (textField) == nullptr)
        return false;

    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
    if (! textField->hasKeyboardFocus (false))
        return false;

    watch (nullptr);
    return textField->keyPressed (key);
}
