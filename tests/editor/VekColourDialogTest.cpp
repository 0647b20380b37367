/*
 * Tests VekColourDialog's handling of 18-colour themes: the semicolon text form, parsing that text
 * with its fallbacks, storing the theme in the settings under "Colors", the names and values
 * editors, and saving and loading theme files. parseThemeText is driven by a table of malformed
 * inputs, and toThemeText and toEditorText are checked by round trips. The dialog tests run on
 * EditorTest's wiped settings and use a Recorder as the colour listener. After each edit they pump
 * the message queue, because edited text reaches the listener through a notification rather than
 * at once.
 */
#include <functional>
#include <vector>

#include "EditorTestSupport.h"
#include "editor/VekColourDialog.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"
#include "support/FileSizeLimit.h"

using editortest::EditorTest;

namespace
{
// Eighteen colours, each followed by a semicolon, as toThemeText writes the default palette. The
// helpers below cut it into pieces for the parse cases.
const juce::String defaultThemeText =
    "ff851e1e;ffff4444;ff1e6985;ff36a8ff;ff851e1e;ffff4444;ff851e1e;ffff4444;ff1e6985;ff36a8ff;ff525252;ffaaaaaa;"
    "ff851e1e;ffbb4444;ff779966;ff121212;ff303030;ffcccccc;";

// The default theme's first n written colours, as text.
juce::String firstColours (int n)
{
    auto tokens = juce::StringArray::fromTokens (defaultThemeText, ";", "");
    // The trailing separator leaves an empty last token, which is removed so that only the 18
    // colours count.
    tokens.removeEmptyStrings();
    // Removing from n to the end keeps slots 0 to n-1, and the appended semicolon restores the
    // written form.
    tokens.removeRange (n, tokens.size());
    return tokens.joinIntoString (";") + ";";
}

// The default theme's written colours from slot `first` to the end.
juce::String defaultFrom (int first)
{
    auto tokens = juce::StringArray::fromTokens (defaultThemeText, ";", "");
    tokens.removeEmptyStrings();
    // Removing slots 0 to first-1 keeps slot first onward. defaultFrom (1) without its last colour
    // gives slots 1 to 16, which is 16 colours, so one colour added in front makes seventeen.
    tokens.removeRange (0, first);
    return tokens.joinIntoString (";") + ";";
}

struct ParseCase
{
    const char* name;
    juce::String text;
    bool givesDefault;
    // Expected ARGB values of slots 0, 16 and 17, read only when givesDefault is false.
    juce::uint32 slot0, slot16, slot17;
};

class ThemeTextTest : public ::testing::TestWithParam<ParseCase>
{
};

class Recorder : public IColourChanged
{
public:
    void updateColours (juce::Array<juce::Colour> colours) override
    {
        // Keeps the latest palette sent and counts the calls.
        last = colours;
        ++calls;
    }
    juce::Array<juce::Colour> last;
    int calls = 0;
};
} // namespace

TEST_P (ThemeTextTest, ReadsTheText)
{
    const auto& c = GetParam();
    const auto colours = VekColourDialog::parseThemeText (c.text);
    // Every input yields exactly 18 colours, and the default palette stands in when the text is
    // unusable.
    ASSERT_EQ (colours.size(), 18);
    if (c.givesDefault)
    {
        EXPECT_EQ (colours, VekColourDialog::DefaultColours());
        return;
    }
    EXPECT_EQ (colours[0].getARGB(), c.slot0);
    EXPECT_EQ (colours[16].getARGB(), c.slot16);
    EXPECT_EQ (colours[17].getARGB(), c.slot17);
}

// Across these cases, 17 colours are accepted with slot 17 filled in, while 16 or 19 give the
// default. A 0x prefix and spaces inside a token are skipped, a nine-digit token keeps its last
// eight digits, blank tokens do not count, and a token with no digits reads as 0. In the slash
// case the quoted pair is one token, so the list is 17 long and shifted down by one, and slot 16
// holds what was written as slot 17.
INSTANTIATE_TEST_SUITE_P (
    Cases, ThemeTextTest,
    ::testing::Values (
        ParseCase { "WrittenDefault", defaultThemeText, false, 0xff851e1e, 0xff303030, 0xffcccccc },
        ParseCase { "Empty", "", true, 0, 0, 0 },
        ParseCase { "SeventeenGetTextColour", "ff00ff00;" + defaultFrom (1).upToLastOccurrenceOf ("ffcccccc;", false, false),
                    false, 0xff00ff00, 0xff303030, 0xffcccccc },
        ParseCase { "SixteenGiveDefault", firstColours (16), true, 0, 0, 0 },
        ParseCase { "NineteenGiveDefault", defaultThemeText + "ff000000;", true, 0, 0, 0 },
        ParseCase { "PrefixAndSpacesSkipped", "0xFF00FF00;ff 00 ff 01;" + defaultFrom (2), false, 0xff00ff00,
                    0xff303030, 0xffcccccc },
        ParseCase { "NineDigitsKeepLastEight", "1ff00ff00;" + defaultFrom (1).upToLastOccurrenceOf ("ffcccccc;", false, false),
                    false, 0xff00ff00, 0xff303030, 0xffcccccc },
        ParseCase { "BlankTokensIgnored", "ff00ff00; ;\r\n;" + defaultFrom (1).upToLastOccurrenceOf ("ffcccccc;", false, false),
                    false, 0xff00ff00, 0xff303030, 0xffcccccc },
        ParseCase { "NoDigitsGivesZero", "zz;" + defaultFrom (1).upToLastOccurrenceOf ("ffcccccc;", false, false), false, 0,
                    0xff303030, 0xffcccccc },
        // A quoted ";" does not split: two colours become one token, seventeen remain.
        ParseCase { "SlashQuotesSeparator", "/ff000001;ff000002/;" + defaultFrom (2),
                    false, 0xff000002, 0xffcccccc, 0xffcccccc }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ThemeText, WrittenFormAndRoundTrip)
{
    // The default palette must be written exactly as the reference text.
    EXPECT_EQ (VekColourDialog::toThemeText (VekColourDialog::DefaultColours()), defaultThemeText);

    juce::Array<juce::Colour> withZero (VekColourDialog::DarkColours());
    // The two altered slots show that the written form drops leading zeros: 0x00000000 is written
    // as "0" and 0x0000000f as "f".
    withZero.set (5, juce::Colour (0x00000000));
    withZero.set (6, juce::Colour (0x0000000f));
    const auto text = VekColourDialog::toThemeText (withZero);
    EXPECT_TRUE (text.contains (";0;f;"));

    // Every palette must survive both text forms. The cast gives all four entries of the list one
    // pointer type.
    for (const auto* palette : { &VekColourDialog::DefaultColours(), &VekColourDialog::GrayColours(),
                                 &VekColourDialog::LightGrayColours(),
                                 static_cast<const juce::Array<juce::Colour>*> (&withZero) })
    {
        EXPECT_EQ (VekColourDialog::parseThemeText (VekColourDialog::toThemeText (*palette)), *palette);
        // The editor form reads back the same way as the dialog reads its lines.
        const auto editorText = VekColourDialog::toEditorText (*palette);
        // The editor text holds one colour per line, so joining its lines with semicolons turns it
        // into theme text.
        EXPECT_EQ (VekColourDialog::parseThemeText (editorText.replace ("\n", ";")), *palette);
    }

    const auto lines = juce::StringArray::fromLines (VekColourDialog::toEditorText (VekColourDialog::LightGrayColours()));
    // Unlike the lowercase theme text, the editor form writes eight uppercase digits.
    EXPECT_EQ (lines[0], "FF898989");
    EXPECT_EQ (lines[17], "FF050505");
}

TEST_F (EditorTest, ColourDialogAppliesStoredThemeAndStoresOnClose)
{
    juce::Component parent;
    Recorder recorder;
    {
        VekColourDialog dialog (settings(), parent, recorder);
        // The constructor applies the stored theme at once. With no "Colors" setting the listener
        // gets the default palette, and the dialog starts hidden.
        EXPECT_EQ (recorder.last, VekColourDialog::DefaultColours());
        EXPECT_FALSE (dialog.isVisible());

        parent.addAndMakeVisible (dialog);
        // closeAndStore takes the dialog off its parent and writes the current palette to
        // "Colors".
        dialog.closeAndStore();
        EXPECT_EQ (dialog.getParentComponent(), nullptr);
        EXPECT_EQ (settings().getProperty ("Colors", {}), defaultThemeText);
    }

    // Seventeen stored colours: the "Text" slot becomes 0xffcccccc.
    settings().setProperty ("Colors", "ff010203;" + defaultFrom (1).upToLastOccurrenceOf ("ffcccccc;", false, false));
    VekColourDialog dialog (settings(), parent, recorder);
    EXPECT_EQ (recorder.last[0].getARGB(), 0xff010203u);
    EXPECT_EQ (recorder.last[17].getARGB(), 0xffccccccu);
}

TEST_F (EditorTest, ColourDialogEditingPalettesAndFiles)
{
    juce::Component parent;
    Recorder recorder;
    VekColourDialog dialog (settings(), parent, recorder);
    paneltest::dispatchPendingMessages();

    dialog.selectPalette (VekColourDialog::LightGrayColours());
    paneltest::dispatchPendingMessages(); // the text notification applies it
    EXPECT_EQ (recorder.last, VekColourDialog::LightGrayColours());
    EXPECT_EQ (juce::StringArray::fromLines (dialog.getValuesEditor().getText())[0], "FF898989");

    // Deleting the first line moves every later colour up one slot; "Text" is filled in.
    auto lines = juce::StringArray::fromLines (dialog.getValuesEditor().getText());
    lines.removeEmptyStrings();
    lines.remove (0);
    dialog.getValuesEditor().setText (lines.joinIntoString ("\r\n"), true);
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (recorder.last[0].getARGB(), 0xffff4444u);
    EXPECT_EQ (recorder.last[16].getARGB(), 0xff050505u);
    EXPECT_EQ (recorder.last[17].getARGB(), 0xffccccccu);

    // Two lines gone: the default theme until the text is whole again.
    lines.remove (0);
    // Sixteen lines now remain, which parse to the default palette.
    dialog.getValuesEditor().setText (lines.joinIntoString ("\r\n"), true);
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (recorder.last, VekColourDialog::DefaultColours());

    // Save writes the written form; loading it back restores the colours.
    auto file = juce::File::createTempFile (VekColourDialog::fileExtension);
    dialog.selectPalette (VekColourDialog::DarkColours());
    paneltest::dispatchPendingMessages();
    EXPECT_TRUE (dialog.saveThemeFile (file).wasOk());
    // The saved file holds exactly the theme text of the selected palette.
    EXPECT_EQ (file.loadFileAsString(), VekColourDialog::toThemeText (VekColourDialog::DarkColours()));

    dialog.selectPalette (VekColourDialog::GrayColours());
    // Loading applies the file's colours to the listener without waiting for the message queue,
    // replacing the palette selected just before.
    EXPECT_TRUE (dialog.loadThemeFile (file).wasOk());
    EXPECT_EQ (recorder.last, VekColourDialog::DarkColours());

    // A theme that does not fit on the disk leaves the old file whole, and says so.
    dialog.selectPalette (VekColourDialog::GrayColours());
    paneltest::dispatchPendingMessages();
    {
        const vektest::ScopedFileSizeLimit limit (16);
        // The limit must be in effect, or the failing save below would not be exercised.
        ASSERT_TRUE (limit.isActive());
        EXPECT_TRUE (dialog.saveThemeFile (file).failed());
    }
    // After the failed save the file still holds the earlier DarkColours text.
    EXPECT_EQ (file.loadFileAsString(), VekColourDialog::toThemeText (VekColourDialog::DarkColours()));

    // A file that cannot be read, or is far too large to be a theme, changes nothing.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("ff000000;", 10000)));
    const auto big = dialog.loadThemeFile (file);
    EXPECT_TRUE (big.failed());
    EXPECT_TRUE (big.getErrorMessage().contains ("64 KB"));
    EXPECT_TRUE (dialog.loadThemeFile (juce::File ("/nonexistent/theme.vekvornexcolor")).failed());
    paneltest::dispatchPendingMessages();
    // Neither failed load reached the listener, so the Gray palette selected before them remains.
    EXPECT_EQ (recorder.last, VekColourDialog::GrayColours());
    file.deleteFile();
}

TEST_F (EditorTest, ColourDialogLayout)
{
    juce::Component parent;
    Recorder recorder;
    VekColourDialog dialog (settings(), parent, recorder);
    dialog.setSize (380, 380);

    juce::Array<juce::Rectangle<int>> bounds;
    for (auto* child : dialog.getChildren())
        bounds.add (child->getBounds());
    // Widths add up across the 380-wide dialog: names from 20 to 160, values from 170 to 290,
    // buttons from 310 to 370, and the X button from 348 to 378.
    EXPECT_TRUE (bounds.contains ({ 348, 2, 30, 30 }));   // X
    EXPECT_TRUE (bounds.contains ({ 20, 52, 140, 300 })); // names
    EXPECT_TRUE (bounds.contains ({ 170, 52, 120, 300 })); // values
    // The buttons step by 34 from y = 52, with a larger gap after the fourth.
    for (int y : { 52, 86, 120, 154, 208, 242 })
        EXPECT_TRUE (bounds.contains ({ 310, y, 60, 30 })) << y;
}

namespace
{
// Where each line of a text starts (after each line feed).
std::vector<int> lineStarts (const juce::String& text)
{
    std::vector<int> starts { 0 };
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
            starts.push_back (i + 1);
    return starts;
}
} // namespace

TEST_F (EditorTest, ColourDialogEveryNameStaysBesideItsValueOnEveryRow)
{
    VekLookAndFeel look; // the editor's fonts
    look.makeDefault();
    juce::Component parent;
    Recorder recorder;
    VekColourDialog dialog (settings(), parent, recorder);
    dialog.setSize (380, 380);
    auto& names = dialog.getNamesEditor();
    auto& values = dialog.getValuesEditor();
    // Both editors start at the same y, so caret heights from each can be compared directly.
    ASSERT_EQ (names.getY(), values.getY());

    // No name needs a second line or more than the column's width inside its border.
    EXPECT_LE (names.getTextWidth(), names.getWidth() - names.getBorder().getLeftAndRight());
    const auto nameStarts = lineStarts (names.getText());
    const auto valueStarts = lineStarts (values.getText());
    // One start is needed per colour slot, and a trailing line feed may add one more.
    ASSERT_GE (nameStarts.size(), 18u);
    ASSERT_GE (valueStarts.size(), 18u);

    // Walking the caret down through all 18 values and back up: each row comes into view, and
    // its name sits at the same height.
    std::vector<int> rows;
    for (int row = 0; row < 18; ++row)
        rows.push_back (row);
    // The walk runs down and back up, so scrolling is checked in both directions.
    for (int row = 17; row >= 0; --row)
        rows.push_back (row);
    for (const int row : rows)
    {
        // Moving the caret scrolls the values editor to that row, and the names editor must have
        // followed for the two y values to match.
        values.setCaretPosition (valueStarts[(size_t) row]);
        const auto value = values.getCaretRectangleForCharIndex (valueStarts[(size_t) row]);
        const auto name = names.getCaretRectangleForCharIndex (nameStarts[(size_t) row]);
        EXPECT_EQ (name.getY(), value.getY()) << "row " << row;
        EXPECT_GE (value.getY(), 0) << "row " << row;
        // After scrolling, each row must lie fully inside the values editor.
        EXPECT_LE (value.getBottom(), values.getHeight()) << "row " << row;
    }
}

TEST_F (EditorTest, ColourDialogCaretStandsOutOnTheValues)
{
    VekLookAndFeel look; // the editor's look, whose caret colour this must override
    look.makeDefault();
    juce::Component parent;
    Recorder recorder;
    VekColourDialog dialog (settings(), parent, recorder);
    dialog.setSize (380, 380);
    auto& values = dialog.getValuesEditor();
    values.setCaretPosition (3);

    // Depth-first search of the editor's children that returns the first caret component found.
    std::function<juce::CaretComponent*(juce::Component&)> findCaret = [&] (juce::Component& c) -> juce::CaretComponent* {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (&c))
            return caret;
        for (auto* child : c.getChildren())
            if (auto* caret = findCaret (*child))
                return caret;
        return nullptr;
    };
    auto* caret = findCaret (values);
    ASSERT_NE (caret, nullptr);
    // The blink's lit phase (the caret shows only while the editor holds the keyboard focus).
    caret->setVisible (true);

    const auto image = paneltest::render (values);
    // The caret's bounds are converted into the values editor's coordinates so the rendered image
    // can be sampled at the caret's centre.
    const auto area = values.getLocalArea (caret, caret->getLocalBounds());
    ASSERT_FALSE (area.isEmpty());
    const auto lit = image.getPixelAt (area.getCentreX(), area.getCentreY());
    const auto back = values.findColour (juce::TextEditor::backgroundColourId);
    const int contrast = juce::jmax (std::abs ((int) lit.getRed() - (int) back.getRed()),
                                     std::abs ((int) lit.getGreen() - (int) back.getGreen()),
                                     std::abs ((int) lit.getBlue() - (int) back.getBlue()));
    // The largest per-channel difference from the editor background must be at least 0x50, which
    // is 80.
    EXPECT_GE (contrast, 0x50) << lit.toDisplayString (true);
}
