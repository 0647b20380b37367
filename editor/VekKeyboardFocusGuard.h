// Keeps the keyboard focus on the text field that a click has just given it, in an editor that
// lives in a child window of a host's window.
//
// A click-to-focus window manager handles every click on a host's window first: it focuses the
// host's top-level window, and only then does the press reach the editor. The editor's X window
// thus loses the X focus for a moment; JUCE's window records which component had the keyboard
// focus then. The press takes the X focus back and gives the keyboard focus to the clicked field,
// and when JUCE then handles the returning X focus, it hands the keyboard focus back to the
// component it had recorded, the one focused before the click, without telling the field. Every
// key then goes to that other component (a slider, a button, or the field clicked before), and the
// clicked field stays empty.
//
// This watches for exactly that: after a click on an editable text field of the editor, the
// keyboard focus moving to another component of the editor before the user has pressed a key
// or clicked again. It then gives the focus back to the field, with its caret and selection as
// the click left them. A key pressed in the field or any other click ends the watch: from then on
// the user moves the focus, and focus changes that leave the editor (the window losing the X
// focus) are left alone.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VekKeyboardFocusGuard : private juce::MouseListener,
                              private juce::FocusChangeListener,
                              private juce::KeyListener
{
public:
    explicit VekKeyboardFocusGuard (juce::Component& editor);
    ~VekKeyboardFocusGuard() override;

    // The field the last click gave the focus to, while it is watched; null otherwise.
    juce::TextEditor* getWatchedField() const noexcept { return field.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void watch (juce::TextEditor*);
    static juce::TextEditor* editableFieldAt (juce::Component*);

    juce::Component& editor;
    juce::Component::SafePointer<juce::TextEditor> field;

    JUCE_DECLARE_NON_COPYABLE (VekKeyboardFocusGuard)
};
