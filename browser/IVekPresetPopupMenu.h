// The preset and options menu as the preset bar sees it: the bar asks for a freshly built menu
// on every press and hands the chosen item id back.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IVekPresetPopupMenu
{
public:
    // The whole menu, built anew from the current state.
    virtual juce::PopupMenu getPopupMenu() = 0;
    // Carries out the item with this id; 0 (menu dismissed) and unknown ids do nothing.
    virtual void optionsMenuCallback (int itemId) = 0;

    virtual ~IVekPresetPopupMenu() = default;
};
