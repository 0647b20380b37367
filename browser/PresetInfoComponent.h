#pragma once
#include "browser/VekPresetListBox.h"

// The browser's info panel: author, sound bank, tags and description of the selected preset
// in four editors. It remembers which preset it shows (the browser's save and rename act on
// that one) and which fields the user edited (the save writes only those), and makes the save
// icon fully opaque after an edit and dims it after a save press that saved.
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
    // The same for a given catalogue entry.
    void showEntry (const PresetData& entry);
    // Gives labels and editors a new font (all editor text included).
    void setPanelFont (const juce::Font&);
    // Empties the four editors without notification, clears the edited flags and forgets the
    // preset shown.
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
    // Full path of the preset whose info the editors show; empty when they show none.
    juce::String shownPath;
    // Set by the browser when its last save failed: the save icon then stays lit, the edits
    // are still unsaved.
    bool saveFailed = false;

    static constexpr float dimmedOpacity = 0.5f;
};
