#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard focus of a text field the user clicks in an editor embedded in a host's
// window. Under a click-to-focus window manager one click reaches three programs: the window
// manager focuses the host's top-level window (and asks the host to take the focus), the host
// focuses its own window, and the press itself reaches the editor, whose window takes the X
// focus for the field. These run in separate processes in no fixed order; when the host or the
// window manager acts last, the editor's window loses the X focus again, the field loses its
// keyboard focus with it, and the keys go to the host. For a short time after such a click
// this takes the X focus and the field's keyboard focus back whenever they were lost, as long
// as the pointer is still over the editor and the user has neither clicked elsewhere in the
// editor nor pressed a key in the field (a tab moves the focus on purpose).
class VekKeyboardFocusKeeper : private juce::MouseListener, private juce::KeyListener, private juce::Timer
{
public:
    // How long after a click a lost focus is taken back, and how often it is checked.
    static constexpr int keepMilliseconds = 1000;
    static constexpr int checkMilliseconds = 20;

    explicit VekKeyboardFocusKeeper (juce::Component& editor);
    ~VekKeyboardFocusKeeper() override;

    // The field being kept, or nullptr.
    juce::TextEditor* getKeptField() const noexcept { return field.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback() override;
    bool restoreFocus();
    void keep (juce::TextEditor*);

    juce::Component& editor;
    juce::Component::SafePointer<juce::TextEditor> field;
    juce::uint32 keepUntil = 0;

    JUCE_DECLARE_NON_COPYABLE (VekKeyboardFocusKeeper)
};
