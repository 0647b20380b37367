/*
 * Runs the preset browser that covers its parent. The left column holds the name field, the info
 * panel, a search box, a favourites star and the bank and tag chip filters, and the right column
 * holds the preset table above a bar of zoom, reload, open-folder and close buttons. A scan is
 * started through the list's loadList and marked with loadInProgress, which makes buttonClicked
 * ignore the buttons. The timer later takes over the finished scan, either re-applying the current
 * filters or rebuilding the chips. Renames, copies, deletes and info edits go through the
 * fileOperations functions, and each failure is shown as a notice.
 */
#include "browser/VekPresetBrowserComponent.h"

#include <BinaryData.h>
#include <cmath>

#include "core/VekConstants.h"
#include "core/VekFiles.h"
#include "panels/VekDrawables.h"

namespace
{
// The explicit size means the resource text is read only up to that many bytes and need not end in
// a zero byte.
juce::String svgText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

// This is the period handed to frameTimer, which calls timerCallback to look for a finished scan.
constexpr int timerPeriodMilliseconds = 200;
} // namespace

VekPresetBrowserComponent::VekPresetBrowserComponent (juce::Component& parentComponent, IVekLoadPresetBrowser& presetLoader,
                                                      VekPropertiesBase& settingsStore, const juce::String& rootFolder)
    : loader (presetLoader),
      parent (parentComponent),
      settings (settingsStore),
      root (rootFolder),
      extension (vek::presetFileNameExtension),
      frameTimer (*this, timerPeriodMilliseconds, [this] { timerCallback(); })
{
    // 1. Look-and-feel first, so that every child draws with it.
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    browserFont = VekLookAndFeelBase::getFont (12.75f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);

    // 2. The bottom bar.
    zoomOutButton = std::make_unique<VekFileBrowserTextButtonComponent>();
    zoomInButton = std::make_unique<VekFileBrowserTextButtonComponent>();
    reloadButton = std::make_unique<VekFileBrowserTextButtonComponent>();
    openFolderButton = std::make_unique<VekFileBrowserTextButtonComponent>();
    closeButton = std::make_unique<VekFileBrowserTextButtonComponent>();
    setUpTextButton (*closeButton, "CLOSE");
    setUpTextButton (*openFolderButton, "OPEN FOLDER...");
    setUpTextButton (*reloadButton, "RELOAD");
    setUpTextButton (*zoomInButton, "+");
    setUpTextButton (*zoomOutButton, "-");
    // The zoom buttons act by their own click actions (not blocked by a running scan); a
    // click leaves the button on for 200 ms, so each click acts once.
    zoomInButton->onClick = [this] {
        // Each click scales by 5%, and setScaling clamps the result. For example, 1.0 becomes 1.05
        // and then 1.1025.
        if (zoomInButton->getToggleState())
            setScaling (scale * 1.05f);
    };
    zoomOutButton->onClick = [this] {
        if (zoomOutButton->getToggleState())
            setScaling (scale * 0.95f);
    };
    // These three act through buttonClicked, which ignores every click while a scan is running.
    for (auto* button : { closeButton.get(), openFolderButton.get(), reloadButton.get() })
        button->addListener (this);

    // 3. Search box.
    searchEditor = std::make_unique<juce::TextEditor>();
    searchEditor->setTextToShowWhenEmpty ("Search...", juce::Colour (0x80aaaaaa));
    searchEditor->setFont (browserFont);
    searchEditor->setJustification (juce::Justification::centredLeft);
    searchEditor->setBorder (juce::BorderSize<int> (0));
    searchEditor->addListener (this);
    addAndMakeVisible (*searchEditor);

    // 4. Favourites star.
    favoritesButton = std::make_unique<VekIconButtonComponent> (
        svgText (BinaryData::star_filled_24dp_svg, BinaryData::star_filled_24dp_svgSize), juce::Colour (0xff0ba9e3),
        juce::Colour (0xff3d3d3d), false);
    // The star is not momentary: its toggle state is the favourites-only filter and is read in
    // buttonClicked.
    favoritesButton->addListener (this);
    addAndMakeVisible (*favoritesButton);

    // 5. The preset table.
    presetList = std::make_unique<VekPresetListBox> (root, scale);
    addAndMakeVisible (*presetList);
    // Change messages from the list are selection changes. Every other source reaching
    // changeListenerCallback is taken as a filter change.
    presetList->addChangeListener (this);

    // 6. Magnifier.
    searchIcon = VekDrawables::fromSvg (BinaryData::search24px_svg, (size_t) BinaryData::search24px_svgSize,
                                        lookAndFeel.findColour (juce::Label::textColourId));
    if (searchIcon != nullptr)
        addAndMakeVisible (*searchIcon);
    favoritesOnly = false;

    // 7. Chips.
    bankFilter = std::make_unique<VekFilterView> (*this, scale);
    tagFilter = std::make_unique<VekFilterView> (*this, scale);
    addAndMakeVisible (*bankFilter);
    addAndMakeVisible (*tagFilter);

    // 8. Name field.
    nameEditor.setFont (browserFont.withHeight (0.6f * (float) headerHeight()));
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00121212));
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00121212));
    nameEditor.setBorder (juce::BorderSize<int> (0));
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    // 9. Preset actions, shown after the first selection.
    copyButton = std::make_unique<VekIconButtonComponent> (
        svgText (BinaryData::file_copy_24dp__svg, BinaryData::file_copy_24dp__svgSize), juce::Colour (0xffaaaaaa),
        juce::Colour (0xff888888), true);
    deleteButton = std::make_unique<VekIconButtonComponent> (
        svgText (BinaryData::delete_24dp__svg, BinaryData::delete_24dp__svgSize), juce::Colour (0xffaaaaaa),
        juce::Colour (0xff888888), true);
    saveButton = std::make_unique<VekIconButtonComponent> (svgText (BinaryData::save24px_svg, BinaryData::save24px_svgSize),
                                                           juce::Colour (0xffaaaaaa), juce::Colour (0xff888888), true);
    // These are added hidden. They become visible once a preset is selected or shown.
    for (auto* button : { copyButton.get(), deleteButton.get(), saveButton.get() })
    {
        button->addListener (this);
        addChildComponent (*button);
    }
    // The save icon stays dimmed until the name is edited (see textEditorTextChanged).
    saveButton->setAlpha (PresetInfoComponent::dimmedOpacity);

    // 10. Info panel (installs the save icon's click action).
    infoPanel = std::make_unique<PresetInfoComponent> (*presetList, browserFont, scale, *saveButton, *this);
    addAndMakeVisible (*infoPanel);

    // 11. The stored scale.
    setScaling (requestedScaleFromSetting (settings.getProperty (scaleSettingKey, "99")));

    // 12. Save dialog utility for the toolbar. The processor implements the full interface.
    // A preset saved through it (the window is hidden then) shows up in the list at the next
    // opening; a failed save is told to the user.
    if (auto* processor = dynamic_cast<IVekProcessorInterface*> (&loader))
    {
        presetAccess = std::make_unique<PresetAccessUtility> ("PreviousSampleSavePathKey", processor, &parent, &settings,
                                                              root, extension);
        presetAccess->onSaved = [this] (const juce::File&) { rescanAtNextOpening = true; };
        presetAccess->onFailure = [this] (const juce::String& message) { reportFailure (message); };
    }
    presetList->reportFailure = [this] (const juce::String& message) { reportFailure (message); };

    // A rename or delete is a plain move, and its bool result decides whether the failure notice
    // is shown.
    fileOperations.move = [] (const juce::File& source, const juce::File& target) { return source.moveFileTo (target); };
    // A copy that does not fit leaves no file behind.
    fileOperations.copy = [] (const juce::File& source, const juce::File& target) {
        return VekFiles::copyFile (source, target, vek::maxPresetDocumentBytes).wasOk();
    };
    fileOperations.writeDocument = [] (const juce::XmlElement& document, const juce::File& target) {
        // Standard header, lines wrapped at 60, "\r\n" line ends; whole or not at all.
        return VekFiles::replaceWithText (target, document.toString()).wasOk();
    };

    // 13.
    needsInitialLoad = true;
}

VekPresetBrowserComponent::~VekPresetBrowserComponent()
{
    // Change messages stop reaching this object before its members are torn down.
    presetList->removeAllChangeListeners();
    // The info panel refers to the save icon, which is declared after it.
    infoPanel.reset();
    confirmDialog.reset();
    failureNotice.reset();
    // This is cleared last, after the dialogs that may draw with it are gone, so nothing still
    // refers to the member look-and-feel when it is destroyed.
    setLookAndFeel (nullptr);
}

void VekPresetBrowserComponent::setUpTextButton (VekFileBrowserTextButtonComponent& button, const juce::String& text)
{
    button.buttonText = text;
    button.flashOnClick = true;
    button.scale = scale;
    // Clicking toggles the state, and the handlers act only on the switch to on. The state starts
    // off without notifying anyone.
    button.setClickingTogglesState (true);
    button.setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (button);
}

int VekPresetBrowserComponent::headerHeight() const
{
    // Before the table exists, the constructor uses a height of 50 * scale.
    return presetList != nullptr ? presetList->table.getHeaderHeight() : (int) (50.0f * scale);
}

//==============================================================================
float VekPresetBrowserComponent::requestedScaleFromSetting (const juce::String& text)
{
    // Text that does not start with a number reads as 0, which the limit raises to the
    // minimum; the default "99" and anything from 10 up mean the default scale.
    const float value = text.getFloatValue();
    // For example, "1.2" gives 1.2, "abc" gives 0 (raised later to minScale), and "99" or "12"
    // gives defaultScale.
    if (! std::isfinite (value) || value >= 10.0f)
        return defaultScale;
    return value;
}

void VekPresetBrowserComponent::setScaling (float requestedScale)
{
    // A non-finite request falls back to defaultScale, and the result is then held within
    // minScale..maxScale.
    const float s = juce::jlimit (minScale, maxScale, std::isfinite (requestedScale) ? requestedScale : defaultScale);
    scale = s;

    // Text is 19 points per unit of scale, so a scale of 1.5 gives 28.5 points.
    browserFont = browserFont.withPointHeight (19.0f * s);
    searchEditor->setFont (browserFont);
    searchEditor->applyFontToAllText (browserFont);

    for (auto* button : { closeButton.get(), openFolderButton.get(), reloadButton.get(), zoomInButton.get(),
                          zoomOutButton.get() })
    {
        button->scale = s;
        button->repaint();
    }

    presetList->scale = s;
    presetList->font = presetList->font.withPointHeight (19.0f * s);
    presetList->scaleTable();
    presetList->resized();

    infoPanel->scale = s;
    infoPanel->setPanelFont (
        VekLookAndFeelBase::getFont (19.0f * s, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    infoPanel->resized();

    bankFilter->setScaling (s);
    tagFilter->setScaling (s);

    // The scale is stored as text and read back through requestedScaleFromSetting when the browser
    // is next built.
    settings.setProperty (scaleSettingKey, juce::String (s));
    resized();
    repaint();
}

//==============================================================================
void VekPresetBrowserComponent::resized()
{
    const float s = scale;
    int width = getWidth();
    int height = getHeight();

    margin = (int) (20.0f * s);
    const int m = margin;
    const int hdr = headerHeight();
    // The left column takes 5/11 of the width plus 10*s and the margin, with at least 360*s. For a
    // width of 1100 at s = 1: 10 + 500 + 20 = 530.
    leftWidth = (int) juce::jmax (10.0f * s + (float) width * 0.45454544f + (float) m, 360.0f * s);
    const int L = leftWidth;

    // The panel is first placed with a provisional height of 10. Its height is then set to reach
    // 20*s below its description editor's bottom as it stands after that placement.
    infoPanel->setBounds (m, m / 2 + hdr, L - 2 * m, 10);
    infoPanel->setBounds (infoPanel->getX(), infoPanel->getY(), infoPanel->getWidth(),
                          (int) (20.0f * s + (float) infoPanel->descriptionEditor.getBottom()));

    searchEditor->setBounds ((int) (64.0f * s), m / 2 + infoPanel->getY() + infoPanel->getHeight(),
                             (int) ((float) L - 74.0f * s - (float) (int) (64.0f * s)), (int) (36.0f * s));

    bankFilterTop = (int) ((float) m + 40.0f * s + (float) (searchEditor->getY() + searchEditor->getHeight()));
    // The space below the search row is split in two. For a height of 800 with bankFilterTop 300,
    // the tag filter starts at 550 and the bank filter gets 250 - 2*margin.
    tagFilterTop = bankFilterTop + (height - bankFilterTop) / 2;
    bankFilter->setBounds (m, bankFilterTop, L - m, (height - bankFilterTop) / 2 - 2 * m);
    tagFilter->setBounds (m, tagFilterTop, L - m, (int) ((float) (height - tagFilterTop) - 8.0f * s));

    // The window always covers its parent; a new size lays everything out again.
    if (parent.getWidth() != width || parent.getHeight() != height || getX() != 0 || getY() != 0)
    {
        // A size change makes setBounds lay the window out again, so this pass stops. A pure move
        // to the origin carries on with the current size.
        const bool sizeChanges = parent.getWidth() != width || parent.getHeight() != height;
        setBounds (0, 0, parent.getWidth(), parent.getHeight());
        if (sizeChanges)
            return;
    }
    width = getWidth();
    height = getHeight();

    const int bar = (int) (40.0f * s);
    presetList->setBounds (L, 0, width - L, height - bar);
    zoomOutButton->setBounds (L, height - bar - 1, bar, bar);
    zoomInButton->setBounds (zoomOutButton->getRight() + 1, zoomOutButton->getY(), bar, bar);
    // The three text buttons share what is left after the two square zoom buttons and the 1-pixel
    // gaps. For 1100 - 80 - 530 - 2 that is 488 / 3 = 162.
    const int t = (width - 2 * bar - L - 2) / 3;
    reloadButton->setBounds (zoomInButton->getRight() + 1, height - bar - 1, t, bar);
    openFolderButton->setBounds (reloadButton->getX() + t + 1, reloadButton->getY(), t, bar);
    closeButton->setBounds (openFolderButton->getX() + t + 1, reloadButton->getY(), t, bar);

    favoritesButton->setBounds (searchEditor->getRight() + m, searchEditor->getY(), (int) (34.0f * s), (int) (34.0f * s));

    // The magnifier is fitted by transform into a 38*s square at x 12 on the search row, and is
    // skipped when that square is empty.
    if (searchIcon != nullptr && 38.0f * s > 0.0f)
        searchIcon->setTransformToFit ({ 12.0f, (float) searchEditor->getY(), 38.0f * s, 38.0f * s },
                                       juce::RectanglePlacement::centred);

    // At s = 1, save is a 30 px square at L-96, y 10. Copy is 26 px at L-58, y 12. Delete is 30 px
    // at L-28, y 10, so it frames the copy size with 2 px on each side.
    saveButton->setBounds (juce::roundToInt ((float) L - 96.0f * s), juce::roundToInt (10.0f * s),
                           juce::roundToInt (30.0f * s), juce::roundToInt (30.0f * s));
    const int copySide = juce::roundToInt (juce::jmax (30.0f * s - 4.0f, 0.0f));
    copyButton->setBounds (juce::roundToInt ((float) L - 96.0f * s + (float) saveButton->getWidth() + 2.0f + 6.0f * s),
                           juce::roundToInt (10.0f * s + 2.0f), copySide, copySide);
    deleteButton->setBounds (copyButton->getX() - 2 + (int) (6.0f * s + (float) copyButton->getWidth()),
                             copyButton->getY() - 2, copyButton->getWidth() + 4, copyButton->getHeight() + 4);

    const auto nameFont = browserFont.withHeight (0.6f * (float) hdr);
    nameEditor.setFont (nameFont);
    nameEditor.applyFontToAllText (nameFont);
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setBounds ((int) (18.0f * s), 0, L, (int) ((float) hdr - 2.0f * s));

    // Re-flows the chips for the new sizes; the names themselves are not needed here.
    bankFilter->chipList->getFilterStrings();
    tagFilter->chipList->getFilterStrings();
}

void VekPresetBrowserComponent::paint (juce::Graphics& g)
{
    // leftWidth and margin come from the last resized, so paint must follow a layout.
    const int L = leftWidth;
    const int hdr = headerHeight();
    g.fillAll (juce::Colour (0xff181818));
    g.setColour (juce::Colour (0xff181818));
    g.fillRect (0, 0, L, getHeight());

    g.setColour (juce::Colour (0xff202020));
    g.fillRect (0, hdr, L, infoPanel->getHeight());
    g.fillRect (0, searchEditor->getY() - (int) ((float) margin * 0.5f), L, margin + searchEditor->getHeight());

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (browserFont.withHeight (0.6f * (float) hdr));
    // Each label sits 32*s above the top of its filter.
    g.drawText ("SOUNDBANKS:", juce::Rectangle<int> (margin, (int) ((float) bankFilterTop - 32.0f * scale), getWidth(),
                                                      (int) (30.0f * scale)),
                juce::Justification::centredLeft, true);
    g.drawText ("TAGS:", juce::Rectangle<int> (margin, (int) ((float) tagFilterTop - 32.0f * scale), getWidth(),
                                                (int) (30.0f * scale)),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void VekPresetBrowserComponent::timerCallback()
{
    if (! isShowing())
    {
        // A hidden browser only clears the busy flag. A finished scan is then left for
        // showCurrentPreset to take over when the browser is opened again.
        loadInProgress.exchange (false);
        return;
    }
    takeOverFinishedScan();
}

bool VekPresetBrowserComponent::takeOverFinishedScan()
{
    // The finished flag is consumed, so each scan result is taken over only once.
    if (! presetList->loadFinished)
        return false;
    presetList->loadFinished = false;

    if (keepFilters)
    {
        // Keeping filters re-applies the current chips, search and favourites to the new
        // catalogue. The chips themselves are not rebuilt, and filterChanged also reselects the
        // current program's row.
        filterChanged();
        presetList->table.updateContent();
        presetList->table.repaint();
    }
    else
    {
        // Rows selected before the scan stand for other presets now.
        presetList->table.deselectAllRows();
        rebuildChips();
        presetList->table.updateContent();
        presetList->table.repaint();
        selectCurrentPresetRow();
    }
    showSelectedPreset();

    loadInProgress.exchange (false);
    return true;
}

void VekPresetBrowserComponent::showCurrentPreset()
{
    // A waiting scan result is taken over first. A scan still running will select and show the
    // current preset itself when it ends, so nothing more is done here.
    if (takeOverFinishedScan() || presetList->isScanRunning())
        return;

    const juce::File current (loader.getProgramFullPath());
    // A rescan is needed when one was requested, or when the loaded program is a file under the
    // preset root that the catalogue does not contain yet.
    if (rescanAtNextOpening
        || (current.existsAsFile() && isInsidePresetRoot (current) && findCatalogued (current.getFullPathName()) == nullptr))
    {
        // The scan's end selects and shows the current preset.
        readAllPresets (true);
        return;
    }

    if (selectCurrentPresetRow())
        showSelectedPreset();
}

void VekPresetBrowserComponent::showSelectedPreset()
{
    // Without a selected row nothing is shown and the action icons stay as they are.
    if (presetList->getSelectedPresetData().fullPath.isEmpty())
        return;
    infoPanel->updateData();
    nameEditor.setText (loader.getProgramNameInternal(), false);
    for (auto* button : { saveButton.get(), deleteButton.get(), copyButton.get() })
        button->setVisible (true);
}

void VekPresetBrowserComponent::rebuildChips()
{
    juce::StringArray banks, folders;
    presetList->getBanks (banks, folders);
    // Bank chips take the banks as keys and the folders as labels, so an existing key keeps its
    // selection.
    bankFilter->chipList->initializeAllComponents (banks, folders);

    juce::StringArray tags;
    for (const auto& entry : presetList->allPresets)
        for (const auto& tag : entry.tags)
            if (tag.length() >= 2 && ! tags.contains (tag, true))
                tags.add (tag);
    tags.sort (true);
    tagFilter->chipList->initializeAllComponents (tags, tags);
}

bool VekPresetBrowserComponent::selectCurrentPresetRow()
{
    const auto current = loader.getProgramFullPath();
    // Returns false without a loaded program path, or when its row is hidden by the current
    // filters.
    if (current.isEmpty())
        return false;
    for (int row = 0; row < presetList->visiblePresets.size(); ++row)
    {
        if (presetList->visiblePresets.getReference (row).fullPath == current)
        {
            // Alone: a row the program selects never joins an earlier selection, so several
            // rows are selected only when the user chose them.
            presetList->table.selectRow (row, true, true);
            return true;
        }
    }
    return false;
}

PresetData* VekPresetBrowserComponent::findVisible (const juce::String& fullPath)
{
    // The pointer refers into visiblePresets and is only good until that array next changes.
    for (auto& entry : presetList->visiblePresets)
        if (entry.fullPath == fullPath)
            return &entry;
    return nullptr;
}

PresetData* VekPresetBrowserComponent::findCatalogued (const juce::String& fullPath)
{
    // The same holds for allPresets, which has its own entry for each path, separate from
    // visiblePresets.
    for (auto& entry : presetList->allPresets)
        if (entry.fullPath == fullPath)
            return &entry;
    return nullptr;
}

void VekPresetBrowserComponent::reportFailure (const juce::String& message)
{
    // While the browser is on screen the notice covers it. Otherwise, as with saves from the
    // toolbar, the notice goes over the parent. A new notice replaces any earlier one.
    auto& over = getParentComponent() != nullptr ? static_cast<juce::Component&> (*this) : parent;
    failureNotice.reset();
    failureNotice = VekDialogComponent::showNotice (over, message, scale, browserFont.getHeightInPoints());
}

void VekPresetBrowserComponent::filterChanged()
{
    presetList->showFavoritesOnly = favoritesOnly;
    // The keys of the selected chips are read in chip order; reading them also lays the chips out
    // again.
    presetList->selectedBanks = bankFilter->chipList->getFilterStrings();
    presetList->selectedTags = tagFilter->chipList->getFilterStrings();
    presetList->searchFor (searchEditor->getText());
    selectCurrentPresetRow();
}

//==============================================================================
void VekPresetBrowserComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Nothing happens while the table is hidden.
    if (! presetList->isVisible())
        return;

    if (source != presetList.get())
    {
        filterChanged();
        return;
    }

    const auto selected = presetList->getSelectedPresetData();
    if (selected.fullPath.isNotEmpty())
    {
        if (! juce::File (selected.fullPath).existsAsFile())
        {
            // The file went away since the scan: nothing to load, and a double click on it
            // must not linger and close the window at the next single click.
            presetList->doubleClicked = false;
            return;
        }

        // The preset is only loaded when it differs from the program already loaded, so selecting
        // the current row does not reload it.
        if (selected.fullPath != loader.getProgramFullPath())
            loader.loadPreset (selected.fullPath);
        infoPanel->updateData();
        nameEditor.setText (loader.getProgramNameInternal(), false);
        for (auto* button : { saveButton.get(), deleteButton.get(), copyButton.get() })
            button->setVisible (true);
    }

    // A double click closes the browser by taking it out of its parent once the selection has been
    // handled.
    if (presetList->doubleClicked)
    {
        presetList->doubleClicked = false;
        if (auto* p = getParentComponent())
            p->removeChildComponent (this);
    }
}

void VekPresetBrowserComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == searchEditor.get())
        presetList->searchFor (searchEditor->getText());
    else if (&editor == &nameEditor && saveButton->getAlpha() < 1.0f)
        saveButton->setAlpha (1.0f);
}

void VekPresetBrowserComponent::buttonClicked (juce::Button* button)
{
    // Every button, the star included, is ignored while a scan is running.
    if (loadInProgress.load())
        return;

    // The momentary icons notify on press and on release, and the text buttons toggle with each
    // click. Acting only when on makes each press act once.
    const bool on = button->getToggleState();

    if (button == closeButton.get())
    {
        if (on)
            if (auto* p = getParentComponent())
                p->removeChildComponent (this);
    }
    else if (button == reloadButton.get())
    {
        if (on)
            readAllPresets (false);
    }
    else if (button == openFolderButton.get())
    {
        const juce::File folder (root);
        if (on && folder.isDirectory())
            juce::Process::openDocument (folder.getFullPathName(), {});
    }
    else if (button == saveButton.get())
    {
        if (on)
            saveSelectedPresets();
    }
    else if (button == deleteButton.get())
    {
        if (on)
            confirmDelete();
    }
    else if (button == copyButton.get())
    {
        if (on)
            copySelectedPreset();
    }
    else if (button == favoritesButton.get())
    {
        favoritesOnly = favoritesButton->getToggleState();
        filterChanged();
    }
}

//==============================================================================
juce::Array<juce::File> VekPresetBrowserComponent::findPresetFiles() const
{
    juce::Array<juce::File> files;
    const juce::File folder (root);
    // An empty or missing root gives an empty list, and no scan has anything to read.
    if (root.isEmpty() || ! folder.isDirectory())
        return files;
    // Symbolic links are followed, but not a link back into a folder already visited or above
    // the root, and the walk stops at a fixed depth, so a looping link cannot make the listing
    // endless.
    files = VekFiles::findFiles (folder, "*." + extension, true);
    // The files are sorted in natural order with folders not put first, so "Pad 2" comes before
    // "Pad 10".
    juce::File::NaturalFileComparator comparator (false);
    files.sort (comparator);
    return files;
}

bool VekPresetBrowserComponent::isInsidePresetRoot (const juce::File& file) const
{
    // True for any file at any depth below the root, but not for the root itself. An empty root
    // never matches.
    return root.isNotEmpty() && file.isAChildOf (juce::File (root));
}

void VekPresetBrowserComponent::readAllPresets (bool keep)
{
    // The busy flag goes up before anything else, so button clicks are ignored from here until the
    // scan is taken over or the browser is hidden.
    loadInProgress.exchange (true);
    keepFilters = keep;
    rescanAtNextOpening = false;

    const auto files = findPresetFiles();

    infoPanel->clearFields();

    // A full reload also drops the favourites filter and all chips. takeOverFinishedScan rebuilds
    // the chips from the new catalogue.
    if (! keepFilters)
    {
        presetList->showFavoritesOnly = false;
        favoritesOnly = false;
        favoritesButton->setToggleState (false, juce::dontSendNotification);
        bankFilter->chipList->initializeAllComponents ({}, {});
        tagFilter->chipList->initializeAllComponents ({}, {});
    }

    // The result arrives later: the list sets loadFinished, and takeOverFinishedScan picks it up.
    presetList->loadList (files);
}

juce::String VekPresetBrowserComponent::normaliseTags (const juce::String& text)
{
    // For example, "pad, warm;Pad  bass" becomes "pad warm bass". Separators turn into spaces,
    // empty tokens from double spaces are dropped, and duplicates are removed ignoring case,
    // keeping the first.
    const auto spaced = text.replace (",", " ").replace (";", " ").trim();
    if (spaced.isEmpty())
        return {};

    juce::StringArray pieces;
    pieces.addTokens (spaced, " ", "");
    pieces.trim();
    pieces.removeDuplicates (true);
    pieces.removeEmptyStrings (true);
    return pieces.joinIntoString (" ");
}

bool VekPresetBrowserComponent::renameShownPreset (const juce::String& newName)
{
    auto& list = *presetList;
    // The rename acts on the preset the info panel shows, not on the table's selection.
    const juce::File source (infoPanel->shownPath);
    const auto oldPath = source.getFullPathName();
    const auto oldName = source.getFileNameWithoutExtension();

    // Only a preset inside the preset root, and never onto another file (a taken name gets a
    // free "_000" form instead).
    juce::File target;
    if (source.existsAsFile() && isInsidePresetRoot (source))
        target = VekPropertiesBase::makeFreePresetFile (source.getParentDirectory(), newName,
                                                        source.getFileExtension().substring (1));
    if (target == juce::File() || ! fileOperations.move (source, target))
    {
        reportFailure ("The preset \"" + oldName + "\" could not be renamed to \"" + newName + "\".\n"
                       + (source.existsAsFile() ? "Check that its folder can be written to." : "Its file is gone."));
        return false;
    }

    // Both arrays hold their own entry for the old path, so each one is updated to the new file.
    for (auto* entry : { findCatalogued (oldPath), findVisible (oldPath) })
        if (entry != nullptr)
            list.updatePresetFileInfo (*entry, target);
    infoPanel->shownPath = target.getFullPathName();
    list.repaint();

    // When the loaded program was renamed, its path and name are updated to match, without a
    // reload.
    if (loader.getProgramFullPath() == oldPath)
    {
        loader.setProgramFullPath (target.getFullPathName());
        loader.setProgramNameInternal (target.getFileNameWithoutExtension());
    }

    // The favourite mark is kept under the new name.
    if (! list.saveRelativeFavoritePresetPaths())
        reportFailure ("\"" + oldName + "\" was renamed, but the favourites could not be saved to\n"
                       + list.getFavoritesFile().getFullPathName());
    // A failure to save the favourites is reported, but the rename still counts as done.
    return true;
}

bool VekPresetBrowserComponent::writeMetaAttributes (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    if (! file.existsAsFile() || ! isInsidePresetRoot (file))
    {
        reportFailure ("The info of \"" + name + "\" could not be saved: its file is gone.");
        return false;
    }

    auto document = VekPresetListBox::parsePresetFile (file);
    bool written = false;
    if (document != nullptr)
    {
        // Only the fields edited in the panel are replaced. Author and sound bank are trimmed,
        // tags are normalised, and the description is kept as typed.
        if (infoPanel->authorChanged)
            document->setAttribute (vek::AuthorXmlName, infoPanel->authorEditor.getText().trim());
        if (infoPanel->soundbankChanged)
            document->setAttribute (vek::SoundbankXmlName, infoPanel->soundbankEditor.getText().trim());
        if (infoPanel->tagsChanged)
            document->setAttribute (vek::TagsXmlName, normaliseTags (infoPanel->tagsEditor.getText()));
        if (infoPanel->descriptionChanged)
            document->setAttribute (vek::DescriptionXmlName, infoPanel->descriptionEditor.getText());
        written = fileOperations.writeDocument (*document, file);
    }

    // The entries follow whatever the file holds now.
    if (auto reread = VekPresetListBox::parsePresetFile (file))
        for (auto* entry : { findVisible (file.getFullPathName()), findCatalogued (file.getFullPathName()) })
            if (entry != nullptr)
                VekPresetListBox::loadXmlData (reread.get(), *entry);

    if (! written)
        reportFailure ("The info of \"" + name + "\" could not be saved.\n"
                       + (document == nullptr ? juce::String ("Its file is not a readable preset.")
                                              : juce::String ("Check that its folder can be written to.")));
    return written;
}

bool VekPresetBrowserComponent::saveSelectedPresets()
{
    auto& list = *presetList;
    // This is cleared first, so only a failure in this call leaves it set.
    infoPanel->saveFailed = false;

    // Everything acts on the preset the info panel shows; without one there is nothing to save.
    if (infoPanel->shownPath.isEmpty())
        return true;

    const auto* shown = findCatalogued (infoPanel->shownPath);
    const auto shownName = shown != nullptr ? shown->name : juce::File (infoPanel->shownPath).getFileNameWithoutExtension();

    // The other selected rows join only when the user selected several rows, the shown one
    // among them; they are written in row order.
    juce::StringArray paths;
    const auto rows = list.table.getSelectedRows();
    // For example, with rows 2 and 5 selected and the shown preset at row 5, both are written. If
    // the shown preset is not among the selected rows, only it is written. Row numbers outside the
    // visible list are skipped.
    if (rows.size() > 1)
        for (int i = 0; i < rows.size(); ++i)
            if (juce::isPositiveAndBelow (rows[i], list.visiblePresets.size()))
                paths.add (list.visiblePresets.getReference (rows[i]).fullPath);
    if (! paths.contains (infoPanel->shownPath))
        paths = juce::StringArray (infoPanel->shownPath);

    const auto newName = nameEditor.getText().trim();
    // Names are compared trimmed, so changing only the surrounding spaces does not rename.
    if (newName.isNotEmpty() && shownName.trim() != newName)
    {
        const auto before = infoPanel->shownPath;
        if (! renameShownPreset (newName))
        {
            infoPanel->saveFailed = true;
            return false;
        }
        // The old path is always in paths (it was put there above), so its slot now holds the
        // renamed file.
        paths.set (paths.indexOf (before), infoPanel->shownPath);
    }

    const bool edited = infoPanel->authorChanged || infoPanel->soundbankChanged || infoPanel->tagsChanged
                        || infoPanel->descriptionChanged;
    if (edited)
    {
        // Writing stops at the first file that fails. The files before it keep their new info.
        for (const auto& path : paths)
        {
            if (! writeMetaAttributes (juce::File (path)))
            {
                list.repaint();
                infoPanel->saveFailed = true;
                return false;
            }
        }

        // The favourites' keys hold the sound bank and the first tag.
        if (! list.saveRelativeFavoritePresetPaths())
            reportFailure ("The info was saved, but the favourites could not be saved to\n"
                           + list.getFavoritesFile().getFullPathName());
    }

    const auto saved = infoPanel->shownPath;
    // The panel is refilled from the catalogue entry that was just updated, or from the panel's
    // own source when the entry is not found.
    if (const auto* entry = findCatalogued (saved))
        infoPanel->showEntry (*entry);
    else
        infoPanel->updateData();
    list.repaint();

    // The loaded program takes its new info (and name) from its file again.
    if (saved == loader.getProgramFullPath())
        loader.loadPreset (saved);
    return true;
}

void VekPresetBrowserComponent::confirmDelete()
{
    // Nothing is asked when no row is selected.
    const auto selected = presetList->getSelectedPresetData();
    if (selected.fullPath.isEmpty())
        return;

    const auto message = "Delete the Preset \"" + selected.name + "\" ?";
    confirmDialog.reset();
    confirmDialog = std::make_unique<VekDialogComponent> (*this, message, scale, juce::StringArray { "CANCEL", "YES" },
                                                          browserFont.getHeightInPoints());
    // Index 0 is CANCEL and 1 is YES. The delete acts on the row selected when YES is pressed.
    confirmDialog->callback = [this] (int index) {
        if (index > 0)
            deleteSelectedPreset();
    };
}

void VekPresetBrowserComponent::deleteSelectedPreset()
{
    auto& list = *presetList;
    const auto doomed = list.getSelectedPresetData();
    if (doomed.fullPath.isEmpty())
        return;

    // The file stays in its folder as "<name>.<extension>.deleted" (made unique); nothing
    // outside the preset root is ever moved. Until the move has happened nothing else changes.
    const juce::File source (doomed.fullPath);
    juce::File target;
    if (source.existsAsFile() && isInsidePresetRoot (source))
        target = VekPropertiesBase::getUniqueFilename (juce::File (source.getFullPathName() + ".deleted"));
    if (target == juce::File() || ! fileOperations.move (source, target))
    {
        reportFailure ("The preset \"" + doomed.name + "\" could not be deleted.\n"
                       + (source.existsAsFile() ? "Check that its folder can be written to." : "Its file is gone."));
        return;
    }

    // The selection moves to the row before the deleted one, or to the next row when it was the
    // first. For example, row 4 leads to row 3, and row 0 leads to row 1.
    if (list.getNumRows() > 1)
    {
        const int r = list.table.getLastRowSelected();
        list.table.selectRow (r > 0 ? r - 1 : r + 1, true, true);
    }

    const auto now = list.getSelectedPresetData();
    // Only an existing file that is not the deleted one is loaded.
    if (now.fullPath.isNotEmpty() && now.fullPath != doomed.fullPath && juce::File (now.fullPath).existsAsFile())
        loader.loadPreset (now.fullPath);

    // The rescan keeps the filters, so the deleted preset disappears from the catalogue and the
    // chips stay as they are.
    readAllPresets (true);
}

void VekPresetBrowserComponent::copySelectedPreset()
{
    const auto selected = presetList->getSelectedPresetData();
    if (selected.fullPath.isEmpty())
        return;

    const juce::File source (selected.fullPath);
    juce::File target;
    if (source.existsAsFile() && isInsidePresetRoot (source))
        target = VekPropertiesBase::getUniqueFilename (source);
    // A target equal to the source is refused, so a copy never overwrites its own original.
    if (target == juce::File() || target.getFullPathName() == source.getFullPathName()
        || ! fileOperations.copy (source, target))
    {
        reportFailure ("The preset \"" + selected.name + "\" could not be copied.\n"
                       + (source.existsAsFile() ? "Check that its folder can be written to." : "Its file is gone."));
        return;
    }

    readAllPresets (true);
    // Loading the copy makes it the current program, so when the scan ends filterChanged selects
    // its row.
    loader.loadPreset (target.getFullPathName());
}
