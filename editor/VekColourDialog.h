#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/IColourChanged.h"

class VekDialogComponent;
class VekPropertiesBase;
class VekTextButtonComponent;

// The colour theme dialog: the 18 theme colours as editable text, one hexadecimal ARGB value
// per line beside the slot names, four built-in palettes, and save and load of theme files.
// Every change goes straight to the front panel through IColourChanged; closing the dialog
// stores the theme in the settings under "Colors". Built hidden with the main view, it applies
// the stored theme at once, so the front panel starts with the user's colours.
//
// Theme text, as stored and as written to files: each colour's ARGB value in lower-case hex
// without leading zeros, followed by ";". Reading is lenient: "/" quotes a ";", blank tokens
// are dropped, 17 tokens get the text colour 0xFFCCCCCC appended, only the hex digits of a
// token count (the last eight of them), and any count other than 18 gives the default theme.
class VekColourDialog : public juce::Component, public juce::TextEditor::Listener, private juce::ComponentListener
{
public:
    static const juce::Array<juce::Colour>& DefaultColours();
    static const juce::Array<juce::Colour>& GrayColours();
    static const juce::Array<juce::Colour>& LightGrayColours();
    static const juce::Array<juce::Colour>& DarkColours();

    static constexpr const char* fileExtension = "vekvornexcolor";
    static constexpr const char* filePattern = "*.vekvornexcolor";

    VekColourDialog (VekPropertiesBase& settings, juce::Component& parent, IColourChanged& colourChanged);
    ~VekColourDialog() override;

    // The written form of actualColours.
    juce::String getActualColoursAsString() const;
    // actualColours from the read form of text.
    void textToActualColours (const juce::String& text);
    // Puts the editor form of actualColours into the values editor, with change notification.
    void setActualColourAsText();

    void textEditorTextChanged (juce::TextEditor&) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Pure conversions of the theme text (used by the members above and by tests).
    static juce::Array<juce::Colour> parseThemeText (const juce::String& text);
    static juce::String toThemeText (const juce::Array<juce::Colour>& colours);
    static juce::String toEditorText (const juce::Array<juce::Colour>& colours);
    // The value of one token: its hex digits taken left to right, everything else skipped.
    static juce::uint32 parseColourToken (const juce::String& token) noexcept;

    const juce::Array<juce::Colour>& getActualColours() const noexcept { return actualColours; }
    juce::TextEditor& getValuesEditor() noexcept { return valuesEditor; }
    juce::TextEditor& getNamesEditor() noexcept { return namesEditor; }

    // The "X" button's action: hide, leave the parent and store the theme.
    void closeAndStore();
    // The palette buttons' action.
    void selectPalette (const juce::Array<juce::Colour>& palette);
    // What "LOAD" does with the chosen file. A file that cannot be read or is larger than
    // maximumThemeFileBytes changes nothing and the result says why; other text reads as the
    // theme text rules say.
    juce::Result loadThemeFile (const juce::File& file);
    // What "SAVE" does with the chosen file: writes the written form, no extension added,
    // through the safe writer (an existing file is replaced whole or not at all).
    juce::Result saveThemeFile (const juce::File& file) const;

    // Theme files are a few hundred bytes; anything far larger is not one.
    static constexpr juce::int64 maximumThemeFileBytes = 64 * 1024;

    juce::String colourKey { "Colors" };

    // Tells the user what failed after a file dialog: a message box inside the editor unless
    // replaced.
    std::function<void (const juce::String&)> showMessage;
    // The message box on show, if any.
    std::unique_ptr<VekDialogComponent> messageDialog;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void launchSaveDialog();
    void launchLoadDialog();
    void applyToFrontPanel();

    std::unique_ptr<VekTextButtonComponent> closeButton;
    std::unique_ptr<VekTextButtonComponent> defaultButton;
    std::unique_ptr<VekTextButtonComponent> grayButton;
    std::unique_ptr<VekTextButtonComponent> lightButton;
    std::unique_ptr<VekTextButtonComponent> darkButton;
    std::unique_ptr<VekTextButtonComponent> saveButton;
    std::unique_ptr<VekTextButtonComponent> loadButton;
    VekPropertiesBase& settings;
    juce::Component& parent;
    IColourChanged& colourChanged;
    juce::TextEditor valuesEditor;
    juce::TextEditor namesEditor;
    juce::StringArray colourNames;
    juce::Array<juce::Colour> actualColours;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekColourDialog)
};
