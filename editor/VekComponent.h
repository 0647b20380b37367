// The plug-in's editor window. It owns the interface's look-and-feel and the main view, which
// is laid out in fixed design pixels (1370 x 940, or 1370 x 770 while the on-screen keyboard is
// hidden) and scaled to the window by one uniform transform. The window keeps the design's
// aspect ratio, and the scale and the keyboard visibility are remembered in the settings file.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VekHeldWindowEvents.h"
#include "editor/VekKeyboardFocusGuard.h"

class VekCore;
class VekPropertiesBase;
class VekLookAndFeel;
class VekScalableComponent;

class VekComponent : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Timer
{
public:
    static constexpr int designWidth = 1370;
    static constexpr int designHeightWithKeyboard = 940;
    static constexpr int designHeightWithoutKeyboard = 770;
    static constexpr int minimumWidth = 342;
    static constexpr int minimumHeight = 235;
    static constexpr int maximumWidth = 2000;
    static constexpr int maximumHeight = 2000;
    static constexpr float minimumScale = 0.1f;
    static constexpr float maximumScale = 6.0f;
    static constexpr float defaultScale = 0.7f;
    static constexpr int resizeSettleMs = 10;

    explicit VekComponent (VekCore& processor);
    ~VekComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    // Sizes the window for the design height (940 with the keyboard, 770 without) at the stored
    // scale, and scales the main view into it.
    void setPluginSize (int designHeight);

    // A window side for a design side at a scale, and the scale that a window width stands
    // for; a width stored as its scale reopens as the same width.
    static int sizeForScale (int designSize, float scale) noexcept;
    static float scaleForWidth (int width) noexcept;

    VekScalableComponent& getMainView() noexcept { return *mainView; }
    VekLookAndFeel& getVekLookAndFeel() noexcept { return *lookAndFeel; }

private:
    float readStoredScale() const;
    bool readKeyboardVisible() const;
    void storeScale (float scale);
    void storeKeyboardVisible (bool visible);

    VekCore& vekCore;
    // The settings store of the processor; null until the processor carries one.
    VekPropertiesBase* properties = nullptr;

    // Created first and destroyed last: every component of the editor draws with it.
    std::unique_ptr<VekLookAndFeel> lookAndFeel;
    // The front panel.
    std::unique_ptr<VekScalableComponent> mainView;
    // Keeps a clicked text field's keyboard focus when the window gets the X focus back.
    std::unique_ptr<VekKeyboardFocusGuard> focusGuard;
    // Clicks and keys that Xlib took in while JUCE waited on the X server, handled on the next
    // frame rather than at the next event.
    VekHeldWindowEvents heldWindowEvents { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekComponent)
};
