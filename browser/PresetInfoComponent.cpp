/*
 * Shows the selected preset's author, sound bank, tags and description in four editors and tracks
 * which of them the user has changed. showEntry, directly or through updateData, fills the editors
 * and records the preset's path in shownPath. It also resets the four changed flags and dims the
 * save icon. textEditorTextChanged then marks the edited field and relights the icon, but only
 * while shownPath names an existing file. resized lays the rows out in two columns from a width of
 * 351 pixels up, otherwise in one column.
 */
#include "browser/PresetInfoComponent.h"

#include <cmath>

PresetInfoComponent::PresetInfoComponent (VekPresetListBox& presetList, const juce::Font& panelFont, float initialScale,
                                          juce::Button& save, juce::Component&)
    : list (presetList),
      font (panelFont),
      scale (initialScale),
      saveButton (save)
{
    // The panel font is always made plain, whatever style the caller's font carries; setPanelFont
    // does the same.
    font.setStyleFlags (juce::Font::plain);

    for (auto* label : { &authorLabel, &soundbankLabel, &tagsLabel, &descriptionLabel })
        label->setFont (font);
    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
        editor->setFont (font);

    // The three single-line editors lose their border; the description editor is left with its
    // default border and becomes multi-line with word wrap.
    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor })
        editor->setBorder (juce::BorderSize<int> (0));
    descriptionEditor.setMultiLine (true, true);

    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x66121212));

    authorLabel.setText ("Author:", juce::dontSendNotification);
    soundbankLabel.setText ("Soundbank:", juce::dontSendNotification);
    tagsLabel.setText ("Tags:", juce::dontSendNotification);
    descriptionLabel.setText ("Description:", juce::dontSendNotification);

    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
    {
        editor->setJustification (juce::Justification::topLeft);
        // The panel listens to all four editors so textEditorTextChanged can tell which one
        // changed; the destructor removes these listeners again.
        editor->addListener (this);
    }
    for (auto* label : { &authorLabel, &soundbankLabel, &tagsLabel, &descriptionLabel })
        label->setJustificationType (juce::Justification::centredLeft);

    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
        addAndMakeVisible (editor);
    for (auto* label : { &authorLabel, &soundbankLabel, &tagsLabel, &descriptionLabel })
        addAndMakeVisible (label);

    // The save icon is momentary: the browser saves in its listener on the press, then this
    // click action dims the icon, unless the save failed and the edits are still unsaved.
    saveButton.onClick = [this] {
        // JUCE keeps a component's opacity in eight bits, so 0.5 reads back as 128/255.
        if (saveButton.getToggleState() && ! saveFailed && std::abs (saveButton.getAlpha() - dimmedOpacity) > 0.01f)
            saveButton.setAlpha (dimmedOpacity);
    };
}

PresetInfoComponent::~PresetInfoComponent()
{
    // The click action captures this, so it is cleared before the panel goes away; the button
    // itself is only referenced, not owned.
    saveButton.onClick = nullptr;
    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
        editor->removeListener (this);
}

void PresetInfoComponent::setPanelFont (const juce::Font& newFont)
{
    font = newFont;
    font.setStyleFlags (juce::Font::plain);
    for (auto* label : { &authorLabel, &soundbankLabel, &tagsLabel, &descriptionLabel })
        label->setFont (font);
    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
    {
        editor->setFont (font);
        // setFont styles only text typed from now on, so applyFontToAllText is needed to restyle
        // the text already in the editor.
        editor->applyFontToAllText (font);
    }
}

void PresetInfoComponent::clearFields()
{
    for (auto* editor : { &authorEditor, &soundbankEditor, &tagsEditor, &descriptionEditor })
        editor->setText ({}, false);
    authorChanged = soundbankChanged = tagsChanged = descriptionChanged = false;
    // With shownPath empty, textEditorTextChanged ignores every edit until showEntry sets a path
    // again.
    shownPath.clear();
}

void PresetInfoComponent::updateData()
{
    showEntry (list.getSelectedPresetData());
}

void PresetInfoComponent::showEntry (const PresetData& entry)
{
    // A freshly shown preset has nothing unsaved, so the icon drops to half opacity and the flags
    // reset before the editors are filled.
    saveButton.setAlpha (dimmedOpacity);
    authorChanged = soundbankChanged = tagsChanged = descriptionChanged = false;

    shownPath = entry.fullPath;
    // No change message is sent, so filling the editors marks nothing as edited.
    authorEditor.setText (entry.author, false);
    soundbankEditor.setText (entry.soundbank, false);
    // Tags become one space-separated string, e.g. {"pad", "warm"} is shown as "pad warm".
    tagsEditor.setText (entry.tags.joinIntoString (" "), false);
    descriptionEditor.setText (entry.description, false);
}

void PresetInfoComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    // Edits count only for a shown preset whose file still exists; otherwise typing changes
    // neither the flags nor the icon.
    if (shownPath.isEmpty() || ! juce::File (shownPath).existsAsFile())
        return;

    if (&editor == &authorEditor)
        authorChanged = true;
    else if (&editor == &soundbankEditor)
        soundbankChanged = true;
    else if (&editor == &tagsEditor)
        tagsChanged = true;
    else if (&editor == &descriptionEditor)
        descriptionChanged = true;

    // Any accepted edit lights the icon fully; the check skips the call when it is already at full
    // opacity.
    if (saveButton.getAlpha() < 1.0f)
        saveButton.setAlpha (1.0f);
}

void PresetInfoComponent::resized()
{
    const int w = getWidth();
    const int lw = (int) (130.0f * scale);
    const int lh = (int) (32.0f * scale);
    const int gap = (int) (2.0f * scale);
    // Two columns from a width of 351 up, one below. Example: w = 400 at scale 1 gives lw = 130,
    // lh = 32, gap = 2, fw = 400 / 2 - 130 = 70 and rowStep = 34. The right column then starts at
    // 130 + 70 + 4 = 204, with its editors at 334.
    const int d = w >= 351 ? 2 : 1;
    const int fw = (int) ((float) w / (float) d - (float) lw);
    const int rowStep = lh + gap;

    soundbankLabel.setBounds (0, 0, lw, lh);
    tagsLabel.setBounds (0, rowStep, lw, lh);
    soundbankEditor.setBounds (lw, 0, fw, lh);
    tagsEditor.setBounds (lw, rowStep, fw, lh);

    if (d == 2)
    {
        const int secondColumn = lw + fw + (int) (4.0f * scale);
        authorLabel.setBounds (secondColumn, 0, lw, lh);
        descriptionLabel.setBounds (secondColumn, rowStep, lw, lh);
        authorEditor.setBounds (secondColumn + lw, 0, fw, lh);
        descriptionEditor.setBounds (secondColumn + lw, rowStep, fw, lh);
    }
    else
    {
        // In one column, author and description become the third and fourth rows, and fw is the
        // whole width minus the label width.
        authorLabel.setBounds (0, 2 * rowStep, lw, lh);
        descriptionLabel.setBounds (0, 3 * rowStep, lw, lh);
        authorEditor.setBounds (lw, 2 * rowStep, fw, lh);
        descriptionEditor.setBounds (lw, 3 * rowStep, fw, lh);
    }
}
