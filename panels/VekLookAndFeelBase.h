#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/IVekLookAndFeel.h"

// Common base of the editor's and the browser's look-and-feel: the one font factory that
// every piece of text goes through, the default colours of JUCE's list, table-header,
// popup-menu and scroll-bar widgets, and a few drawing overrides that keep JUCE from
// drawing on top of our self-painted widgets.
class VekLookAndFeelBase : public juce::LookAndFeel_V4, public IVekLookAndFeel
{
public:
    // The typeface name nearly all drawing code passes to getFont. The look-and-feel maps
    // every name onto one of the two embedded faces, so this is only a label.
    inline static const juce::String VekDefaultFontName { "default" };

    VekLookAndFeelBase();
    ~VekLookAndFeelBase() override;

    // Builds a font of the given typeface name and style, with `height` as point height.
    static juce::Font getFont (float height, juce::Font::FontStyleFlags style, juce::String typefaceName);

    void setDefaultColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Colour getActualTextColour (juce::Component&) override { return juce::Colour (0xffaaaaaa); }
    juce::Colour getActualBackgroundColour (juce::Component&) override { return juce::Colour (0xff424141); }
};
