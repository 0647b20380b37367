/*
 * Checks the browser's widgets one at a time, mostly without a window. It covers the icon buttons,
 * the flashing text button, the arrow buttons, the confirmation dialog, the filter chips and their
 * flow layout, the preset info panel and the browser look-and-feel. Each test builds a widget,
 * gives it a size, and checks its state, layout, or pixels drawn through paneltest::render.
 * CountingListener records the toggle state seen at each click and counts change messages. Only
 * the momentary-press test needs a display; without one it skips.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <cstdlib>

#include "browser/FilterComponent.h"
#include "browser/PresetInfoComponent.h"
#include "browser/VekArrowButtonComponent.h"
#include "browser/VekBrowserLookAndFeel.h"
#include "browser/VekDialogComponent.h"
#include "browser/VekFileBrowserTextButtonComponent.h"
#include "browser/VekFilterView.h"
#include "browser/VekIconButtonComponent.h"
#include "BrowserTestSupport.h"
#include "panels/PanelTestSupport.h"

using namespace browsertest;

namespace
{
// VekIconButtonComponent takes SVG source as text, so the embedded icon bytes are read as UTF-8.
juce::String starSvg()
{
    return juce::String::fromUTF8 (BinaryData::star_filled_24dp_svg, BinaryData::star_filled_24dp_svgSize);
}

struct CountingListener : juce::Button::Listener, juce::ChangeListener
{
    // Recording the toggle state at each click shows the order of on and off notifications. For
    // example, a press followed by a release gives {true, false}.
    void buttonClicked (juce::Button* b) override { states.push_back (b->getToggleState()); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    std::vector<bool> states;
    int changes = 0;
};

using paneltest::hasDisplay;

// A drawable that was never created counts as not visible, so the same check also covers icons
// that failed to parse.
bool visibleIs (const std::unique_ptr<juce::Drawable>& d) { return d != nullptr && d->isVisible(); }
} // namespace

TEST (VekIconButtonComponent, HoverColourMovesTwoSeventhsTowardWhite)
{
    // The expected values move each channel two sevenths of its distance to 255, with the fraction
    // dropped. For red, 0x0b is 11; (255 - 11) * 2 / 7 is about 69.7, which gives 11 + 69 = 80, or
    // 0x50. For 0xaa (170), 85 * 2 / 7 is about 24.3, which gives 194, or 0xc2. Alpha stays as it
    // was.
    EXPECT_EQ (VekIconButtonComponent::hoverColourFor (juce::Colour (0xff0ba9e3)), juce::Colour (0xff50c1eb));
    EXPECT_EQ (VekIconButtonComponent::hoverColourFor (juce::Colour (0xffaaaaaa)), juce::Colour (0xffc2c2c2));
    EXPECT_EQ (VekIconButtonComponent::hoverColourFor (juce::Colour (0x80000000)).getAlpha(), 0x80);
}

TEST (VekIconButtonComponent, ShowsTheIconOfItsStateAndHoverOnlyWhileOffAndEnabled)
{
    VekIconButtonComponent star (starSvg(), juce::Colour (0xff0ba9e3), juce::Colour (0xff3d3d3d), false);
    star.setSize (34, 34);
    EXPECT_TRUE (visibleIs (star.offIcon));
    EXPECT_FALSE (visibleIs (star.onIcon) || visibleIs (star.hoverIcon));

    // A default event with no component is enough to start hover. The hover icon is drawn over the
    // off icon, so both are visible.
    star.mouseEnter (mouseEvent());
    EXPECT_TRUE (visibleIs (star.hoverIcon) && visibleIs (star.offIcon));
    star.setEnabled (false);
    star.updateVisibility();
    // After the button is disabled, the hover icon is hidden even though the pointer was never
    // reported leaving.
    EXPECT_FALSE (visibleIs (star.hoverIcon));
    star.setEnabled (true);

    star.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (visibleIs (star.onIcon));
    EXPECT_FALSE (visibleIs (star.offIcon) || visibleIs (star.hoverIcon));

    // Drawn: the on colour fills the star.
    const auto image = paneltest::render (star);
    // More than 100 pixels in exactly the on colour, and none in the off colour, show that only
    // the on icon is drawn.
    EXPECT_GT (paneltest::countPixels (image, image.getBounds(), juce::Colour (0xff0ba9e3)), 100);
    EXPECT_EQ (paneltest::countPixels (image, image.getBounds(), juce::Colour (0xff3d3d3d)), 0);
}

TEST (VekIconButtonComponent, MomentaryPressNotifiesOnThenOffAndBadSvgDrawsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    VekIconButtonComponent save (juce::String::fromUTF8 (BinaryData::save24px_svg, BinaryData::save24px_svgSize),
                                 juce::Colour (0xffaaaaaa), juce::Colour (0xff888888), true);
    CountingListener listener;
    save.addListener (&listener);
    save.setBounds (0, 0, 30, 30);
    {
        // paneltest::Mouse sends a real press and release through the component. This momentary
        // button is on during the press and off after the release, so the listener sees {true,
        // false}.
        paneltest::Mouse mouse (save);
        mouse.down ({ 15.0f, 15.0f });
        EXPECT_TRUE (visibleIs (save.onIcon));
        mouse.up ({ 15.0f, 15.0f });
        EXPECT_TRUE (visibleIs (save.offIcon));
    }
    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));

    // Text that is not SVG leaves offIcon null. Hovering and rendering must still work and draw no
    // icon.
    VekIconButtonComponent broken ("not an svg", juce::Colours::red, juce::Colours::blue, true);
    broken.setSize (20, 20);
    EXPECT_EQ (broken.offIcon, nullptr);
    broken.mouseEnter (mouseEvent());
    paneltest::render (broken); // no crash, nothing drawn
}

TEST (VekFileBrowserTextButtonComponent, EachClickLeavesItOnUntilTheFlashEnds)
{
    VekFileBrowserTextButtonComponent button;
    button.buttonText = "RELOAD";
    button.flashOnClick = true;
    button.setClickingTogglesState (true);
    CountingListener listener;
    button.addListener (&listener);

    // triggerClick delivers its click through a posted message, so the queue is run before the
    // listener states are checked.
    button.triggerClick();
    paneltest::dispatchPendingMessages();
    button.triggerClick(); // within the flash: acts again and stays on
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (listener.states, (std::vector<bool> { true, true }));
    EXPECT_TRUE (button.isTimerRunning());
    // Calling the timer callback directly ends the flash without waiting for the timer. The button
    // then turns off and its timer stops.
    button.timerCallback();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.isTimerRunning());

    button.setSize (120, 40);
    button.setState (juce::Button::buttonNormal); // a triggered click shows the button down briefly
    const auto normal = paneltest::render (button);
    EXPECT_EQ (normal.getPixelAt (60, 2), juce::Colour (0xff303030));
    // When enabled, the text is drawn in 0xffaaaaaa. When disabled, it is drawn in 0xff777777, and
    // no pixel of the enabled colour remains.
    EXPECT_GT (paneltest::countPixels (normal, normal.getBounds(), juce::Colour (0xffaaaaaa)), 0);
    button.setEnabled (false);
    const auto disabled = paneltest::render (button);
    EXPECT_GT (paneltest::countPixels (disabled, disabled.getBounds(), juce::Colour (0xff777777)), 0);
    EXPECT_EQ (paneltest::countPixels (disabled, disabled.getBounds(), juce::Colour (0xffaaaaaa)), 0);
}

TEST (VekArrowButtonComponent, PointsLeftOrRightWithFivePixelInsets)
{
    VekBrowserLookAndFeel lookAndFeel;
    VekArrowButtonComponent left (true, lookAndFeel);
    VekArrowButtonComponent right (false, lookAndFeel);
    left.setSize (26, 26);
    right.setSize (26, 26);
    // A 26-pixel button with a 5-pixel inset on each side leaves a 16 by 16 arrow, since 26 - 2 *
    // 5 = 16.
    EXPECT_EQ (left.getArrowPath().getBounds(), juce::Rectangle<float> (5.0f, 5.0f, 16.0f, 16.0f));
    EXPECT_TRUE (left.getArrowPath().contains (6.0f, 13.0f));   // tip on the left
    EXPECT_TRUE (left.getArrowPath().contains (20.0f, 6.0f));
    EXPECT_FALSE (left.getArrowPath().contains (6.0f, 6.0f));
    EXPECT_TRUE (right.getArrowPath().contains (20.0f, 13.0f)); // tip on the right
    EXPECT_TRUE (right.getArrowPath().contains (6.0f, 6.0f));
    EXPECT_FALSE (right.getArrowPath().contains (20.0f, 6.0f));

    CountingListener listener;
    left.addListener (&listener);
    // A press followed by a release gives {true, false}, so the arrow button notifies on both.
    left.mouseDown (mouseEvent());
    left.mouseUp (mouseEvent());
    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));

    // The text colour, through a contrast of amount 0 (JUCE rounds it by one step).
    const auto image = paneltest::render (left);
    EXPECT_NEAR (image.getPixelAt (14, 13).getRed(), 0xaa, 1);
    // A corner outside the arrow stays fully transparent, so the button paints no background of
    // its own.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (VekDialogComponent, BoxButtonsAndAnswers)
{
    juce::Component parent;
    parent.setSize (1000, 700);
    VekDialogComponent dialog (parent, "Delete the Preset \"Pad\" ?", 0.75f, { "CANCEL", "YES" }, 14.25f);
    int answer = -99;
    dialog.callback = [&] (int index) { answer = index; };

    EXPECT_EQ (dialog.asComponent().getParentComponent(), &parent);
    EXPECT_EQ (dialog.asComponent().getBounds(), parent.getLocalBounds());
    // The 450 by 225 box is centred in the 1000 by 700 parent: x = (1000 - 450) / 2 = 275, and y =
    // (700 - 225) / 2 = 237.5, which becomes 237. The buttons sit on the box's bottom edge at 237
    // + 225 - 34 = 428. They split its width into two 224-pixel buttons, starting at 275 and 500.
    EXPECT_EQ (dialog.getBoxBounds(), juce::Rectangle<int> (275, 237, 450, 225));
    EXPECT_EQ (dialog.buttonHeight, 34);
    EXPECT_EQ (dialog.buttons[0]->getBounds(), juce::Rectangle<int> (275, 428, 224, 34));
    EXPECT_EQ (dialog.buttons[1]->getBounds(), juce::Rectangle<int> (500, 428, 224, 34));

    const auto image = paneltest::render (dialog.asComponent());
    // Outside the box, the parent is covered by a translucent black overlay. Inside, the box is
    // filled with 0xff121212.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0x66000000));
    EXPECT_EQ (image.getPixelAt (280, 250), juce::Colour (0xff121212));

    // Turning a button on answers with that button's index and takes the dialog out of its parent.
    // The release that follows does not answer again.
    dialog.buttons[1]->setToggleState (true, juce::sendNotification);
    EXPECT_EQ (answer, 1);
    EXPECT_EQ (dialog.asComponent().getParentComponent(), nullptr);
    dialog.buttons[1]->setToggleState (false, juce::sendNotification); // the release: ignored
    EXPECT_EQ (answer, 1);
}

TEST (FilterComponent, LongLabelsShowTheirEnd)
{
    const juce::String thirty = "abcdefghijklmnopqrstuvwxyz1234";
    // A 30-character label becomes "..." followed by its last 28 characters. A label of exactly 28
    // characters comes back unchanged.
    EXPECT_EQ (FilterComponent::shortenLabel (thirty), "...cdefghijklmnopqrstuvwxyz1234");
    const juce::String exactly = thirty.substring (2);
    EXPECT_EQ (FilterComponent::shortenLabel (exactly), exactly);
}

TEST (VekFilterView, ChipsFlowIntoRowsAndKeepTheirSelectionByKey)
{
    CountingListener listener;
    VekFilterView view (listener, 1.0f);
    view.setSize (300, 200);
    auto& list = *view.chipList;
    // There are four keys but only three labels, so the fourth chip gets an empty label.
    list.initializeAllComponents ({ "a", "b", "c", "d" }, { "Alpha", "Beta", "Gamma" });
    ASSERT_EQ (list.chips.size(), 4);
    EXPECT_EQ (list.chips[3]->chipLabel, ""); // labels shorter than keys
    for (auto* chip : list.chips)
    {
        EXPECT_EQ (chip->getHeight(), 32);
        // Every chip is 32 pixels high, and its width is 40 plus the width of its label text,
        // truncated to an integer.
        EXPECT_EQ (chip->getWidth(), (int) (40.0f + chip->font.getStringWidthFloat (chip->chipLabel)));
    }
    // Rows are 34 apart, chips 2 apart; a chip that does not fit with 20 to spare wraps.
    int x = 0, y = 0;
    for (auto* chip : list.chips)
    {
        if (x + 20 + chip->getWidth() > 300)
        {
            x = 0;
            y += 34;
        }
        EXPECT_EQ (chip->getPosition(), juce::Point<int> (x, y));
        x += 2 + chip->getWidth();
    }
    // The list's height is the top of its last row plus one 34-pixel row.
    EXPECT_EQ (list.getHeight(), y + 34);

    // Chip 1 is clicked once, so it is selected. Chip 2 is clicked twice, so it is selected and
    // then deselected. Only "b" remains selected. Change messages can be merged, so the test
    // expects at least one.
    list.chips[1]->mouseUp (mouseEvent());
    list.chips[2]->mouseUp (mouseEvent());
    list.chips[2]->mouseUp (mouseEvent());
    paneltest::dispatchPendingMessages();
    EXPECT_GE (listener.changes, 1);
    EXPECT_EQ (list.getFilterStrings(), juce::StringArray ({ "b" }));

    // The selection follows the key, not the position: "b" moves to index 1 and stays selected. An
    // empty set drops it, and it is not restored when "b" returns.
    list.initializeAllComponents ({ "c", "b", "e" }, { "C", "B", "E" });
    EXPECT_EQ (list.getFilterStrings(), juce::StringArray ({ "b" }));
    list.initializeAllComponents ({}, {});
    EXPECT_TRUE (list.getFilterStrings().isEmpty());
    list.initializeAllComponents ({ "b" }, { "B" });
    EXPECT_TRUE (list.getFilterStrings().isEmpty());
}

TEST (VekFilterView, AChipWiderThanTheViewStartsASecondRowEvenFirst)
{
    CountingListener listener;
    VekFilterView view (listener, 1.0f);
    view.setSize (50, 100);
    view.chipList->initializeAllComponents ({ "wide" }, { "a very wide label" });
    // The wrap test 0 + 20 + width > 50 holds even for the first chip, so a chip this wide starts
    // at y = 34, leaving the first row empty.
    EXPECT_EQ (view.chipList->chips[0]->getY(), 34);
}

TEST (FilterComponent, SelectedChipIsFilledWithTheLabelColour)
{
    VekBrowserLookAndFeel lookAndFeel;
    FilterComponent chip ("k", "Label", 1.0f);
    chip.setLookAndFeel (&lookAndFeel);
    // An unselected chip is filled with a faint 0x33aaaaaa. A selected chip is filled with
    // 0xffcccccc, the look-and-feel's label text colour, which is checked in the last test.
    EXPECT_EQ (paneltest::render (chip).getPixelAt (1, 1), juce::Colour (0x33aaaaaa));
    chip.mouseUp (mouseEvent());
    EXPECT_EQ (paneltest::render (chip).getPixelAt (1, 1), juce::Colour (0xffcccccc));
    chip.setLookAndFeel (nullptr);
}

TEST (PresetInfoComponent, OneColumnUpTo350PixelsTwoAbove)
{
    VekPresetListBox list ({}, 1.0f);
    VekIconButtonComponent save (starSvg(), juce::Colours::white, juce::Colours::grey, true);
    juce::Component browser;
    PresetInfoComponent info (list, juce::Font (19.0f), 1.0f, save, browser);

    // At 350 pixels wide, the fields form one column, with the author label below the others at y
    // = 68. At 351 pixels, they split into two columns, and the author label moves to x = 179, y =
    // 0.
    info.setSize (350, 200);
    EXPECT_EQ (info.authorLabel.getPosition(), juce::Point<int> (0, 68));
    EXPECT_EQ (info.descriptionEditor.getBounds(), juce::Rectangle<int> (130, 102, 220, 32));
    info.setSize (351, 200);
    EXPECT_EQ (info.authorLabel.getPosition(), juce::Point<int> (179, 0));
    EXPECT_EQ (info.descriptionEditor.getBounds(), juce::Rectangle<int> (309, 34, 45, 32));
    EXPECT_EQ (info.soundbankEditor.getWidth(), 45);

    // Without a selection nothing is marked and the fields stay empty.
    info.authorEditor.setText ("x", true);
    paneltest::dispatchPendingMessages();
    EXPECT_FALSE (info.authorChanged);
    // With no selection, updateData empties the fields and dims the save button to half alpha.
    info.updateData();
    EXPECT_TRUE (info.authorEditor.isEmpty());
    EXPECT_NEAR (save.getAlpha(), 0.5f, 0.01f);
}

TEST (VekBrowserLookAndFeel, ColoursAndSortedHeaderArrow)
{
    VekBrowserLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::TableHeaderComponent::backgroundColourId), juce::Colour (0xff181818));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (0xffcccccc));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff181818));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x22aaaaaa));
    EXPECT_TRUE (lookAndFeel.getPopupMenuFont().isBold());

    juce::TableHeaderComponent header;
    header.setLookAndFeel (&lookAndFeel);
    // Each call draws one column with an empty name into a new transparent image, 50 pixels high,
    // so any pixel in the text colour belongs to the sort arrow.
    auto draw = [&] (int width, int flags) {
        juce::Image image (juce::Image::ARGB, width, 50, true);
        juce::Graphics g (image);
        lookAndFeel.drawTableHeaderColumn (g, header, "", 1, width, 50, false, false, flags);
        return image;
    };
    const juce::Colour text (0xffcccccc);
    // Forwards: the tip points up, so the strip's upper middle is filled and its lower corners not.
    const auto up = draw (200, juce::TableHeaderComponent::sortedForwards);
    const auto down = draw (200, juce::TableHeaderComponent::sortedBackwards);
    const auto none = draw (200, 0);
    EXPECT_EQ (paneltest::countPixels (none, none.getBounds(), text), 0);
    EXPECT_GT (paneltest::countPixels (up, up.getBounds(), text), 50);
    EXPECT_GT (paneltest::countPixels (down, down.getBounds(), text), 50);
    // The arrow sits in the strip x 157..178: narrow near the tip, full width at the base.
    EXPECT_NE (up.getPixelAt (160, 18), text);
    EXPECT_EQ (down.getPixelAt (160, 18), text);
    EXPECT_EQ (up.getPixelAt (160, 32), text);
    EXPECT_NE (down.getPixelAt (160, 32), text);
    EXPECT_EQ (up.getPixelAt (1, 1), juce::Colour (0xff181818));
    // Narrower than 40: no text area, nothing but the background.
    const auto narrow = draw (30, juce::TableHeaderComponent::sortedForwards);
    EXPECT_EQ (paneltest::countPixels (narrow, narrow.getBounds(), text), 0);
    header.setLookAndFeel (nullptr);
}
