/*
 * Builds the toolbar layer that carries the preset bar, four SVG icon buttons and the hidden
 * preset browser, and routes the icons' presses. The constructor creates the browser before the
 * icons and colours each icon from the look-and-feel's text colour. resized places the bar from
 * the public placement fields and chains the icons to its right edge. buttonClicked dispatches on
 * the icon that fired and acts only on the press; saving goes through the browser's preset access.
 */
#include "browser/ToolbarComponent.h"

#include <BinaryData.h>

#include "browser/VekIconButtonComponent.h"
#include "core/IVekProcessorInterface.h"
#include "core/PresetAccessUtility.h"
#include "core/VekPropertiesBase.h"
#include "browser/VekPresetBrowserComponent.h"
#include "panels/IVekLookAndFeel.h"

namespace
{
juce::String svgText (const char* data, int size)
{
    // The explicit size bounds the conversion to the resource's bytes.
    return juce::String::fromUTF8 (data, size);
}
} // namespace

juce::Colour ToolbarComponent::dimmedIconColour (juce::Colour text)
{
    // Each colour channel is scaled to 5/7 and truncated, while alpha is kept; a channel of 204
    // becomes 145.
    constexpr float fiveSevenths = 0.7142857f;
    auto scaled = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * fiveSevenths); };
    return juce::Colour (scaled (text.getRed()), scaled (text.getGreen()), scaled (text.getBlue()), text.getAlpha());
}

ToolbarComponent::ToolbarComponent (IVekProcessorInterface& p, VekPropertiesBase& settings, IVekLookAndFeel& laf,
                                    std::unique_ptr<PresetComponent> bar)
    : presetBar (std::move (bar)), processor (p)
{
    if (presetBar != nullptr)
        addAndMakeVisible (*presetBar);

    // Built now, shown only when the open icon is pressed.
    browser = std::make_unique<VekPresetBrowserComponent> (*this, processor, settings,
                                                           processor.getDefaultPresetDirectory());

    const auto text = laf.getActualTextColour (*this);
    const auto dimmed = dimmedIconColour (text);
    auto makeIcon = [&] (const char* data, int size) {
        auto icon = std::make_unique<VekIconButtonComponent> (svgText (data, size), dimmed, text, true);
        // The toolbar listens to every icon itself; buttonClicked tells them apart by pointer.
        icon->addListener (this);
        addAndMakeVisible (*icon);
        return icon;
    };
    openBrowserButton = makeIcon (BinaryData::insert_drive_file24px_svg, BinaryData::insert_drive_file24px_svgSize);
    saveButton = makeIcon (BinaryData::save24px_svg, BinaryData::save24px_svgSize);
    undoButton = makeIcon (BinaryData::undo24px_svg, BinaryData::undo24px_svgSize);
    redoButton = makeIcon (BinaryData::redo24px_svg, BinaryData::redo24px_svgSize);

    // The empty area belongs to the panels underneath.
    setInterceptsMouseClicks (false, true);
}

ToolbarComponent::~ToolbarComponent()
{
    // The browser is destroyed first, since it was built with a reference to this toolbar.
    browser.reset();
}

PresetAccessUtility* ToolbarComponent::getPresetAccess()
{
    // Returns the browser's preset access as held, possibly null; buttonClicked checks for that.
    return browser->presetAccess.get();
}

void ToolbarComponent::resized()
{
    // The browser is laid out together with the toolbar, even while it is hidden.
    browser->resized();

    const float s = presetBarScale;
    const int width = getWidth();
    // When centred, the bar's nominal width is centred in the toolbar and shifted by
    // presetBarOffset: toolbar width 1000, bar width 300 and offset 0 give x = 350. Otherwise the
    // bar sits 14 px right of the offset. In both cases the bar is drawn 28 px narrower than
    // presetBarWidth.
    const int barX = centrePresetBar ? (int) ((float) presetBarOffset + ((float) width - presetBarWidth) * 0.5f)
                                     : presetBarOffset + 14;
    if (presetBar != nullptr)
        presetBar->setBounds (barX, 6, (int) (presetBarWidth - 28.0f), (int) (s * 26.0f));
    // Without a preset bar, the icons still start where its right edge would be.
    const int barRight = presetBar != nullptr ? presetBar->getRight() : barX + (int) (presetBarWidth - 28.0f);

    // Icons are s * 30 square, and save is 4 px larger and 2 px higher. Undo and redo are five
    // sixths as wide, e.g. 25 px at s = 1.
    const int n = (int) (s * 30.0f);
    openBrowserButton->setBounds (barRight + 5, 4, n, n);
    saveButton->setBounds (openBrowserButton->getRight(), openBrowserButton->getY() - 2, n + 4, n + 4);
    const int undoWidth = (int) (s * 30.0f * 0.8333333333333334);
    undoButton->setBounds (saveButton->getRight() + 7, openBrowserButton->getY(), undoWidth, n);
    redoButton->setBounds (undoButton->getRight() + 3, openBrowserButton->getY(), undoWidth, n);
}

void ToolbarComponent::buttonClicked (juce::Button* button)
{
    // Momentary icons report the press (state on) and the release (state off); the press acts.
    if (button == nullptr || ! button->getToggleState())
        return;

    if (button == openBrowserButton.get())
        openBrowser();
    else if (button == saveButton.get())
    {
        // Without a preset access, a save press does nothing.
        if (auto* access = getPresetAccess())
            access->savePreset();
    }
    else if (button == undoButton.get())
        processor.undo();
    else if (button == redoButton.get())
        processor.redo();
}

void ToolbarComponent::openBrowser()
{
    // The toolbar is raised above its siblings so the browser, shown as its child, is drawn over
    // the other panels.
    setAlwaysOnTop (true);
    addAndMakeVisible (*browser);
    // Only the first opening lays out the browser and reads all presets. It clears
    // needsInitialLoad so that later openings go straight to showCurrentPreset.
    if (browser->needsInitialLoad)
    {
        // The scan has only started; the browser selects the current preset itself when it ends.
        browser->resized();
        browser->readAllPresets (false);
        browser->needsInitialLoad = false;
        return;
    }
    browser->showCurrentPreset();
}
