/*
 * Edits the colour theme. A theme is written as text: 18 hex ARGB tokens, each followed by ';'.
 * The code offers four built-in palettes and shows slot names and values side by side in two text
 * editors that scroll together. Theme text from the settings or from a file goes through
 * parseThemeText into actualColours; from there it is shown in the values editor and pushed to the
 * IColourChanged receiver. Each edit of the values is parsed again and pushed again. Closing
 * stores the theme text under colourKey and shows a message if that fails. Saving and loading run
 * through asynchronous file choosers whose callbacks are guarded by a SafePointer.
 */
#include "editor/VekColourDialog.h"

#include "browser/VekDialogComponent.h"
#include "core/VekFiles.h"
#include "core/VekPropertiesBase.h"
#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/VekTextButtonComponent.h"

namespace
{
juce::Array<juce::Colour> makePalette (std::initializer_list<juce::uint32> argb)
{
    juce::Array<juce::Colour> colours;
    for (auto c : argb)
        colours.add (juce::Colour (c));
    // The palette is checked in debug builds only; a release build returns whatever count it was
    // given.
    jassert (colours.size() == IColourChanged::numThemeColours);
    return colours;
}

// These names follow the receiver's slot order, so row k of the names lines up with token k of the
// values.
const char* const slotNames[] = { "LFO Header",  "LFO Highlight",  "DCO Header",  "DCO Highlight", "VCF Header",
                                  "VCF Highlight", "ENV Header",   "ENV Highlight", "VCA Header",  "VCA Highlight",
                                  "CTRL Header", "CTRL Highlight", "MAST Header", "MAST Highlight", "LCD Back",
                                  "LCD Front",   "Background",     "Text" };

// What a theme with only 17 colours gets for its last slot, "Text".
const juce::String missingTextColourToken { "0xFFCCCCCC" };

juce::Font editorFont()
{
    // Both editors use this font, so their lines stay level row by row.
    return VekLookAndFeelBase::getFont (15.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);
}

// The viewport in which a text editor scrolls its text (JUCE keeps it as the editor's child).
juce::Viewport* viewportOf (juce::TextEditor& editor)
{
    // Returns the first Viewport child, or null; with null, the constructor and destructor simply
    // skip the scroll link.
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}
} // namespace

//==============================================================================
const juce::Array<juce::Colour>& VekColourDialog::DefaultColours()
{
    // Each palette is built once, on the first call, and is then returned by reference.
    static const auto colours = makePalette ({ 0xff851e1e, 0xffff4444, 0xff1e6985, 0xff36a8ff, 0xff851e1e, 0xffff4444,
                                               0xff851e1e, 0xffff4444, 0xff1e6985, 0xff36a8ff, 0xff525252, 0xffaaaaaa,
                                               0xff851e1e, 0xffbb4444, 0xff779966, 0xff121212, 0xff303030, 0xffcccccc });
    return colours;
}

const juce::Array<juce::Colour>& VekColourDialog::GrayColours()
{
    static const auto colours = makePalette ({ 0xff555555, 0xffff4444, 0xff555555, 0xff36a8ff, 0xff555555, 0xffff4444,
                                               0xff555555, 0xffff4444, 0xff555555, 0xff36a8ff, 0xff555555, 0xffcccccc,
                                               0xff555555, 0xffbb4444, 0xff7799ff, 0xff121212, 0xff202020, 0xffcccccc });
    return colours;
}

const juce::Array<juce::Colour>& VekColourDialog::LightGrayColours()
{
    static const auto colours = makePalette ({ 0xff898989, 0xffff4444, 0xff898989, 0xff36a8ff, 0xff898989, 0xffff4444,
                                               0xff898989, 0xffff4444, 0xff898989, 0xff36a8ff, 0xff898989, 0xffcccccc,
                                               0xff898989, 0xffbb4444, 0xffcc4444, 0xff121212, 0xff666666, 0xff050505 });
    return colours;
}

const juce::Array<juce::Colour>& VekColourDialog::DarkColours()
{
    static const auto colours = makePalette ({ 0xff121212, 0xffff4444, 0xff121212, 0xff36a8ff, 0xff121212, 0xffff4444,
                                               0xff121212, 0xffff4444, 0xff121212, 0xff36a8ff, 0xff121212, 0xffcccccc,
                                               0xff121212, 0xffbb4444, 0xffcc4444, 0xff121212, 0xff343434, 0xffcccccc });
    return colours;
}

//==============================================================================
juce::uint32 VekColourDialog::parseColourToken (const juce::String& token) noexcept
{
    // Characters that are not hex digits are skipped, and each digit is shifted in from the right.
    // For "0xFFCCCCCC", the '0' adds nothing, 'x' is skipped, and the result is 0xFFCCCCCC. "ABC"
    // gives 0x00000ABC, whose alpha is 0. With more than eight digits, only the last eight remain.
    juce::uint32 value = 0;
    for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }
    return value;
}

juce::Array<juce::Colour> VekColourDialog::parseThemeText (const juce::String& text)
{
    juce::StringArray tokens;
    // Tokens are split at ';', with '/' acting as a quote character, so a ';' between slashes does
    // not split. Empty and whitespace-only tokens are dropped, including the empty one after the
    // final ';'.
    tokens.addTokens (text, ";", "/");
    tokens.removeEmptyStrings (true);

    // A 17-token theme is accepted with a default text colour in the last slot.
    if (tokens.size() == IColourChanged::numThemeColours - 1)
        tokens.add (missingTextColourToken);

    // Any other count, including the zero tokens of an empty string, falls back to the default
    // palette as a whole.
    if (tokens.size() != IColourChanged::numThemeColours)
        return DefaultColours();

    juce::Array<juce::Colour> colours;
    for (const auto& token : tokens)
        colours.add (juce::Colour (parseColourToken (token)));
    return colours;
}

juce::String VekColourDialog::toThemeText (const juce::Array<juce::Colour>& colours)
{
    juce::String text;
    for (const auto& c : colours)
        text << juce::String::toHexString (c.getARGB()) << ";";
    return text;
}

juce::String VekColourDialog::toEditorText (const juce::Array<juce::Colour>& colours)
{
    // Each value gets its own line in upper case, for example "FF851E1E\r\n", to match the names
    // line by line.
    return toThemeText (colours).replace (";", "\r\n").toUpperCase();
}

//==============================================================================
VekColourDialog::VekColourDialog (VekPropertiesBase& settingsStore, juce::Component& parentComponent,
                                  IColourChanged& receiver)
    : settings (settingsStore),
      parent (parentComponent),
      colourChanged (receiver)
{
    showMessage = [this] (const juce::String& text) {
        // Drawn inside the editor, at the editor's scale; replaced by the next message.
        const auto scale = settings.getScale();
        // The old message dialog is destroyed before the new one is created, so only one shows at
        // a time.
        messageDialog.reset();
        messageDialog = std::make_unique<VekDialogComponent> (parent, text, scale, juce::StringArray { "OK" }, 19.0f * scale);
    };

    for (auto* name : slotNames)
        colourNames.add (name);

    closeButton = std::make_unique<VekTextButtonComponent> ("X", true);
    // The close and palette buttons act on every click, while SAVE and LOAD act only when their
    // toggle state is on.
    closeButton->onClick = [this] { closeAndStore(); };
    defaultButton = std::make_unique<VekTextButtonComponent> ("DEFAULT", true);
    defaultButton->onClick = [this] { selectPalette (DefaultColours()); };
    darkButton = std::make_unique<VekTextButtonComponent> ("DARK", true);
    darkButton->onClick = [this] { selectPalette (DarkColours()); };
    lightButton = std::make_unique<VekTextButtonComponent> ("LIGHT", true);
    lightButton->onClick = [this] { selectPalette (LightGrayColours()); };
    saveButton = std::make_unique<VekTextButtonComponent> ("SAVE", true);
    saveButton->onClick = [this] {
        if (saveButton->getToggleState())
            launchSaveDialog();
    };
    loadButton = std::make_unique<VekTextButtonComponent> ("LOAD", true);
    loadButton->onClick = [this] {
        if (loadButton->getToggleState())
            launchLoadDialog();
    };
    grayButton = std::make_unique<VekTextButtonComponent> ("GRAY", true);
    grayButton->onClick = [this] { selectPalette (GrayColours()); };

    for (auto* b : { defaultButton.get(), grayButton.get(), closeButton.get(), lightButton.get(), darkButton.get(),
                     saveButton.get(), loadButton.get() })
        addAndMakeVisible (b);

    // One name per row, never wrapped, so each stays beside its value. The names end with a
    // line break as the values do, so both texts scroll equally far. The names follow the
    // values' scrolling and take no clicks of their own (a click would scroll them apart).
    namesEditor.setMultiLine (true, false);
    namesEditor.setReadOnly (true);
    namesEditor.setFont (editorFont());
    // The names end with a line break, as the values do, so both texts scroll equally far.
    namesEditor.setText (colourNames.joinIntoString ("\r\n") + "\r\n", false);
    namesEditor.setScrollbarsShown (false);
    namesEditor.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (namesEditor);

    valuesEditor.setMultiLine (true, true);
    valuesEditor.setReadOnly (false);
    valuesEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff121212));
    valuesEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff121212));
    valuesEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff898989));
    valuesEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff8989ff));
    // The caret in the text colour: the look-and-feel's light caret vanishes on this background.
    valuesEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff121212));
    valuesEditor.setFont (editorFont());
    // This listener connection is what routes typing through textEditorTextChanged to the front
    // panel.
    valuesEditor.addListener (this);
    // Not every row fits the editor's height: the values scroll (by caret, wheel or scroll
    // bar) and the names scroll with them.
    valuesEditor.setScrollbarsShown (true);
    addAndMakeVisible (valuesEditor);
    // Listening to the viewed text component's moves is how the names follow the values'
    // scrolling.
    if (auto* viewport = viewportOf (valuesEditor))
        if (auto* text = viewport->getViewedComponent())
            text->addComponentListener (this);

    // The stored theme reaches the front panel right away.
    textToActualColours (settings.getProperty (colourKey, {}));
    setActualColourAsText();
    // The theme is pushed here as well, so the front panel has it as soon as the dialog is built.
    applyToFrontPanel();
}

VekColourDialog::~VekColourDialog()
{
    // Removes the same two listeners the constructor added.
    if (auto* viewport = viewportOf (valuesEditor))
        if (auto* text = viewport->getViewedComponent())
            text->removeComponentListener (this);
    valuesEditor.removeListener (this);
}

void VekColourDialog::componentMovedOrResized (juce::Component& valuesText, bool wasMoved, bool)
{
    // The values' text moved inside its viewport: scroll the names to the same rows. The text's
    // own position counts, as the values' viewport may not have taken the move in yet.
    if (! wasMoved)
        return;
    if (auto* names = viewportOf (namesEditor))
        names->setViewPosition (0, -valuesText.getY());
}

void VekColourDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel over the names scrolls the values (and so both).
    if (namesEditor.getBounds().contains (e.getPosition()))
        valuesEditor.mouseWheelMove (e.getEventRelativeTo (&valuesEditor), wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
}

juce::String VekColourDialog::getActualColoursAsString() const
{
    return toThemeText (actualColours);
}

void VekColourDialog::textToActualColours (const juce::String& text)
{
    actualColours = parseThemeText (text);
}

void VekColourDialog::setActualColourAsText()
{
    valuesEditor.setText (toEditorText (actualColours), true);
}

void VekColourDialog::textEditorTextChanged (juce::TextEditor& editor)
{
    // One line per colour: each line break ends a token (a "\r" left in it is not a digit).
    const auto text = editor.getText().replace ("\n", ";").replace ("\r\n", ";");
    textToActualColours (text);
    applyToFrontPanel();
}

void VekColourDialog::applyToFrontPanel()
{
    colourChanged.updateColours (actualColours);
}

void VekColourDialog::closeAndStore()
{
    // Detaches only while the dialog is still a child of that parent.
    if (getParentComponent() == &parent)
        parent.removeChildComponent (this);
    setVisible (false);
    // The dialog hides first; a failed write only costs persistence and is reported through
    // showMessage when one is set.
    if (! settings.setProperty (colourKey, getActualColoursAsString()) && showMessage)
        showMessage ("The colour theme could not be stored in the settings file; it holds until the plug-in closes.");
}

void VekColourDialog::selectPalette (const juce::Array<juce::Colour>& palette)
{
    actualColours = palette;
    // setText is called with a change message, so the listener parses the new text and pushes it
    // to the front panel.
    setActualColourAsText();
}

juce::Result VekColourDialog::loadThemeFile (const juce::File& file)
{
    juce::String text;
    // The read is capped at maximumThemeFileBytes; the error message is prefixed with the theme
    // wording.
    const auto result = VekFiles::readText (file, text, maximumThemeFileBytes);
    if (result.failed())
        return juce::Result::fail ("The colour theme " + result.getErrorMessage());
    textToActualColours (text);
    setActualColourAsText();
    applyToFrontPanel();
    return juce::Result::ok();
}

juce::Result VekColourDialog::saveThemeFile (const juce::File& file) const
{
    // Writes the same ';'-separated text that the settings hold, so a saved file loads back
    // through parseThemeText.
    return VekFiles::replaceWithText (file, getActualColoursAsString());
}

void VekColourDialog::launchSaveDialog()
{
    // The member keeps the chooser alive while its dialog is open; a second launch replaces the
    // first.
    fileChooser = std::make_unique<juce::FileChooser> ("Save colors",
                                                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                       filePattern);
    // The callback may run after this dialog is gone, and the SafePointer is then null.
    juce::Component::SafePointer<VekColourDialog> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  const auto file = chooser.getResult();
                                  // A cancelled chooser yields an empty path, and nothing happens.
                                  if (safeThis == nullptr || file.getFullPathName().isEmpty())
                                      return;
                                  const auto saved = safeThis->saveThemeFile (file);
                                  if (saved.failed() && safeThis->showMessage)
                                      safeThis->showMessage (saved.getErrorMessage());
                              });
}

void VekColourDialog::launchLoadDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load colors",
                                                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                       filePattern);
    juce::Component::SafePointer<VekColourDialog> safeThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& chooser) {
                                  const auto file = chooser.getResult();
                                  // A cancelled chooser or a deleted dialog leaves the current
                                  // theme untouched.
                                  if (safeThis == nullptr || file.getFullPathName().isEmpty())
                                      return;
                                  const auto loaded = safeThis->loadThemeFile (file);
                                  if (loaded.failed() && safeThis->showMessage)
                                      safeThis->showMessage (loaded.getErrorMessage());
                              });
}

void VekColourDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff121212));
}

void VekColourDialog::resized()
{
    const int w = getWidth();
    closeButton->setBounds (w - 32, 2, 30, 30);
    // The names take 20 pixels of the left margin, so that the longest ("MAST Highlight") fits
    // on its line; the values column keeps its place.
    namesEditor.setBounds (20, closeButton->getBottom() + 20, 140, 300);
    valuesEditor.setBounds (namesEditor.getRight() + 10, namesEditor.getY(), 120, 300);
    // The button column starts at x = 170 + 120 + 20 = 310, level with the names.
    defaultButton->setBounds (valuesEditor.getRight() + 20, namesEditor.getY(), 60, 30);
    const int h = defaultButton->getHeight();
    grayButton->setBounds (defaultButton->getX(), defaultButton->getBottom() + 4, 60, 30);
    darkButton->setBounds (grayButton->getX(), grayButton->getY() + h + 4, 60, 30);
    lightButton->setBounds (darkButton->getX(), darkButton->getY() + h + 4, 60, 30);
    // The 24-pixel gap sets LOAD and SAVE apart from the four palette buttons above.
    loadButton->setBounds (lightButton->getX(), lightButton->getY() + h + 24, 60, 30);
    saveButton->setBounds (loadButton->getX(), loadButton->getY() + h + 4, 60, 30);
}
