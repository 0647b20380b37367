// The toolbar: a transparent layer as large as the front panel that carries the preset bar,
// four icon buttons (open the preset browser, save, undo, redo) and the preset browser window,
// which it shows as its own child over the whole editor. Its empty area lets clicks through to
// the panels below. The main view builds it, owns it and places the preset bar through
// centrePresetBar, presetBarOffset and presetBarWidth.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/PresetComponent.h"

class IVekLookAndFeel;
class IVekProcessorInterface;
class PresetAccessUtility;
class VekIconButtonComponent;
class VekPresetBrowserComponent;
class VekPropertiesBase;

class ToolbarComponent : public juce::Component, public juce::Button::Listener
{
public:
    // Takes the preset bar as its first child, creates the browser window (not shown) on the
    // preset folder that the processor reports, and the four icons in the look-and-feel's text
    // colour (dimmed to 5/7 while pressed).
    ToolbarComponent (IVekProcessorInterface& processor, VekPropertiesBase& settings, IVekLookAndFeel& lookAndFeel,
                      std::unique_ptr<PresetComponent> presetBar);
    ~ToolbarComponent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    // The icon colours for a text colour: the colour at rest and the dimmed one while pressed.
    static juce::Colour dimmedIconColour (juce::Colour text);

    // The save dialog that the save icon opens: the browser's.
    PresetAccessUtility* getPresetAccess();

    std::unique_ptr<VekIconButtonComponent> openBrowserButton;
    std::unique_ptr<VekIconButtonComponent> saveButton;
    std::unique_ptr<VekIconButtonComponent> undoButton;
    std::unique_ptr<VekIconButtonComponent> redoButton;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<VekPresetBrowserComponent> browser;

    // The open icon's action: shows the browser over the editor (the first time with a full
    // scan of the preset folder) and selects the current preset's row alone when it is listed,
    // rescanning first when the current preset was saved since the last scan.
    void openBrowser();

private:

    IVekProcessorInterface& processor;

public:
    float presetBarScale = 1.0f;
    bool centrePresetBar = false;
    int presetBarOffset = 0;
    float presetBarWidth = 300.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarComponent)
};
