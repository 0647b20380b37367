/*
 * A drop-down that picks the MIDI output port of a VekDirectMidiOutput. A press takes a fresh copy
 * of the output's device names and shows them in a popup menu. The chosen id is mapped back to a
 * name from that copy, so a later change to the device list cannot shift the choice onto another
 * port. The control draws the selected name and a small down arrow, and it repaints after each
 * choice.
 */
#include "editor/VekMidiSelectorComponent.h"

#include "core/VekDirectMidiOutput.h"
#include "panels/VekLookAndFeelBase.h"

VekMidiSelectorComponent::VekMidiSelectorComponent (VekDirectMidiOutput& midiOutput)
    : output (midiOutput)
{
}

VekMidiSelectorComponent::~VekMidiSelectorComponent() = default;

void VekMidiSelectorComponent::rebuildMenu()
{
    // The names are copied here so that menuItemChosen reads the same list that the menu was built
    // from, even if the system's list changes while the menu is open.
    menuNames = output.getMidiDevices();
    menu.clear();
    // Ids start at 1 because a PopupMenu reports 0 when it is dismissed; item i therefore has id i
    // + 1.
    for (int i = 0; i < menuNames.size(); ++i)
        menu.addItem (i + 1, menuNames[i], true, false);
}

void VekMidiSelectorComponent::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    rebuildMenu();

    // The menu may outlive this component (the editor can close while it is open).
    juce::Component::SafePointer<VekMidiSelectorComponent> safeThis (this);
    // The callback captures only the SafePointer, so a result that arrives after this component
    // has been deleted is dropped.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int id) {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (id);
    });
}

void VekMidiSelectorComponent::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
}

void VekMidiSelectorComponent::menuItemChosen (int id)
{
    if (id == 0)
        return;

    // This guards against ids that fall outside the name list, for example when menu and names get
    // out of step.
    if (juce::isPositiveAndBelow (id - 1, menuNames.size()))
    {
        const auto chosen = menuNames[id - 1];
        // Select by name, and only a port the system still lists at the time of the choice.
        if (output.getMidiDevices().contains (chosen))
            output.selectDevice (chosen);
    }
    repaint();
}

juce::String VekMidiSelectorComponent::getDisplayedName() const
{
    const auto name = output.getSelectedName();
    return name.isEmpty() ? juce::String ("Plug-in Out") : name;
}

void VekMidiSelectorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The darker fill is shown while a press is in progress, until mouseUp clears the flag.
    g.setColour (juce::Colour (pressed ? 0xff464646 : 0xff282828));
    g.fillRect (0, 0, w, h);

    const auto colour = GraphicHelper::atOpacity (graphicHelper.textColour, 0xe6);
    g.setColour (colour);
    g.setFont (VekLookAndFeelBase::getFont (14.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    // The text area stops two thirds of the height before the right edge, leaving room for the
    // arrow; with h = 26 the text is w - 17 wide.
    g.drawText (getDisplayedName(), 4, 0, w - (int) ((float) h * 0.6666667f), h, juce::Justification::centred, true);

    juce::Path arrow;
    // This is a downward triangle in the last half-height of the field: with h = 26 its top edge
    // runs from w - 13 to about w - 4.3 at y of about 8.7, and its tip is at w - 8.7, y of about
    // 17.3.
    arrow.addTriangle ((float) w - (float) h / 2.0f, (float) h / 3.0f, (float) w - (float) h / 6.0f, (float) h / 3.0f,
                       (float) w - (float) h / 3.0f, 2.0f * (float) h / 3.0f);
    g.fillPath (arrow);
}
