#pragma once
#include "browser/VekPresetListBox.h"

// The browser's info panel: author, sound bank, tags and description of the selected preset
// in four editors. It remembers which fields the user edited (the browser's save writes only
// those) and makes the save icon fully opaque after an edit and dims it after a save press.
class PresetInfoComponent : public juce::Component, public juce::TextEditor::Listener
{
public:
    PresetInfoComponent (VekPresetListBox& list, const juce::Font& font, float scale, juce::Button& saveButton,
                         juce::Component& browser);
    ~PresetInfoComponent() override;

    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;

    // Shows the selected preset (empty fields without a selection), clears the edited flags
    // and dims the save icon.
    void updateData();
    // Gives labels and editors a new font (all editor text included).
    void setPanelFont (const juce::Font&);
    // Empties the four editors without notification and clears the edited flags.
    void clearFields();

    VekPresetListBox& list;
    juce::Label authorLabel, soundbankLabel, tagsLabel, descriptionLabel;
    juce::TextEditor authorEditor, soundbankEditor, tagsEditor, descriptionEditor;
    juce::Font font;
    float scale;
    juce::Button& saveButton;
    bool authorChanged = false;
    bool soundbankChanged = false;
    bool tagsChanged = false;
    bool descriptionChanged = false;

    static constexpr float dimmedOpacity = 0.5f;
};
