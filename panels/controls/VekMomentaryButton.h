#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A button whose every click toggles its state, with a momentary mode shared by the control
// kit's text buttons: a momentary press notifies twice, on press with the state on and on
// release with it off.
class VekMomentaryButton : public juce::Button
{
public:
    VekMomentaryButton (const juce::String& name, bool isMomentary)
        : juce::Button (name), momentary (isMomentary)
    {
        setClickingTogglesState (true);
        setWantsKeyboardFocus (false);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        pressed = true;
        if (momentary)
        {
            setToggleState (true, juce::sendNotification);
            repaint();
            return;
        }
        juce::Button::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        pressed = false;
        if (momentary)
        {
            setToggleState (false, juce::sendNotification);
            repaint();
            return;
        }
        juce::Button::mouseUp (e);
    }

    bool isMomentary() const noexcept { return momentary; }
    bool isPressed() const noexcept { return pressed; }

protected:
    bool momentary;
    bool pressed = false;
};
