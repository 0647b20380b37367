#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"

class VekDirectMidiOutput;

// The drop-down field at the right of the top bar that chooses the hardware MIDI output port
// to which the plug-in also sends its MIDI. It shows the open port's name ("Plug-in Out" when
// none is open: the MIDI then goes only to the host) and on a press pops up the current list
// of ports. The choice is made by the name picked, so a list that changed while the menu was
// open never selects a different port; a port that has gone away is not selected.
class VekMidiSelectorComponent : public juce::Component
{
public:
    explicit VekMidiSelectorComponent (VekDirectMidiOutput& output);
    ~VekMidiSelectorComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The menu's result: id 0 (dismissed) does nothing; otherwise the entry's name, as listed
    // when the menu opened, is selected when the output still lists it. Repaints after a choice.
    void menuItemChosen (int id);

    // The text the field shows.
    juce::String getDisplayedName() const;
    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const juce::StringArray& getMenuNames() const noexcept { return menuNames; }
    bool isPressed() const noexcept { return pressed; }

    // Fills the menu from the output's current list (what a press does before showing it).
    void rebuildMenu();

private:
    VekDirectMidiOutput& output;
    GraphicHelper graphicHelper;
    bool pressed = false;
    juce::PopupMenu menu;
    // The names behind the menu's item ids (id = position + 1).
    juce::StringArray menuNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMidiSelectorComponent)
};
