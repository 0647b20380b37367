/*
 * Keeps the preset catalogue and draws it as a four-column table. loadList clears the catalogue,
 * starts a new scan generation and queues a ScanJob on a one-thread pool. The job calls makeEntry
 * for each file and passes its arrays to publishScan, which stages them under stagingLock and
 * posts an async update. handleAsyncUpdate then copies them into allPresets and visiblePresets on
 * the message thread. searchFor and sortOrderChanged change only visiblePresets, while a star
 * click changes both copies of an entry and writes the favourites file through
 * saveRelativeFavoritePresetPaths.
 */
#include "browser/VekPresetListBox.h"

#include <BinaryData.h>

#include "core/PresetCatalogue.h"
#include "core/PresetDataSorter.h"
#include "core/VekFiles.h"
#include "panels/VekDrawables.h"
#include "panels/VekLookAndFeelBase.h"

//==============================================================================
// One scan: builds the entries of a sorted file list in arrays of its own and hands them to
// the list when it is done. Stops early when the pool is shut down or a newer scan started.
class VekPresetListBox::ScanJob : public juce::ThreadPoolJob
{
public:
    // The file list and the favourite lines are moved into the job, so the worker reads no list
    // state except scanGeneration and the const makeEntry.
    ScanJob (VekPresetListBox& owner, juce::Array<juce::File> filesToScan, juce::StringArray favorites, int gen)
        : juce::ThreadPoolJob ("preset scan"),
          list (owner),
          files (std::move (filesToScan)),
          favoriteLines (std::move (favorites)),
          generation (gen)
    {
    }

    JobStatus runJob() override
    {
        // visible starts as the full list, in the same order as all, because loadList has already
        // cleared the bank and tag selections.
        juce::Array<PresetData> all, visible;
        all.ensureStorageAllocated (files.size());
        visible.ensureStorageAllocated (files.size());

        for (int i = 0; i < files.size(); ++i)
        {
            // A newer loadList or the destructor raises scanGeneration, which makes the job stop
            // at the next file and drop its partial arrays without publishing them.
            if (shouldExit() || list.scanGeneration.load() != generation)
                return jobHasFinished;

            // The index is the file's position in the sorted scan list. It identifies the entry
            // later: cellClicked matches a visible row to its catalogue entry by it, and
            // storedFavoriteKeys is keyed by it.
            const auto entry = list.makeEntry (i, files.getReference (i), favoriteLines);
            all.add (entry);
            visible.add (entry);
        }

        // publishScan checks the generation again under the lock, because a loadList may have
        // started after the last check in the loop.
        list.publishScan (generation, std::move (all), std::move (visible));
        return jobHasFinished;
    }

private:
    VekPresetListBox& list;
    const juce::Array<juce::File> files;
    const juce::StringArray favoriteLines;
    const int generation;
};

//==============================================================================
namespace
{
// Column ids start at 1 because a TableHeaderComponent column id must not be 0.
enum Columns
{
    starColumn = 1,
    nameColumn = 2,
    tagsColumn = 3,
    soundbankColumn = 4
};

constexpr int columnFlags = juce::TableHeaderComponent::defaultFlags;
} // namespace

// With only one pool thread, at most one scan runs at a time; a queued job of an older generation
// stops at its first file.
VekPresetListBox::VekPresetListBox (const juce::String& root, float initialScale)
    : table (juce::String(), this),
      font (VekLookAndFeelBase::getFont (19.0f * initialScale, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName)),
      scale (initialScale),
      rootPath (root),
      threadPool (std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::normal))
{
    table.setOutlineThickness (0);
    table.setMultipleSelectionEnabled (true);
    scaleTable();
    addAndMakeVisible (table);
    table.getViewport()->setScrollBarsShown (true, true, false, false);

    favoriteStar = VekDrawables::fromSvg (BinaryData::star_filled_24dp_svg, (size_t) BinaryData::star_filled_24dp_svgSize,
                                          juce::Colour (0xff0ba9e3));
    plainStar = VekDrawables::fromSvg (BinaryData::star_filled_24dp_svg, (size_t) BinaryData::star_filled_24dp_svgSize,
                                       juce::Colour (0xff565656));
}

VekPresetListBox::~VekPresetListBox()
{
    // A running job holds a reference to this list: stop it before anything else goes.
    ++scanGeneration;
    // A timeout of -1 waits without limit until the job has returned, so no job touches the list
    // after this call.
    threadPool->removeAllJobs (true, -1);
    threadPool.reset();
    // Drops a completion notice that a job posted before it was stopped, so handleAsyncUpdate
    // never runs on a destroyed list.
    cancelPendingUpdate();
}

//==============================================================================
void VekPresetListBox::scaleTable()
{
    // At minScale 0.41 the row height is (int) 13.12 = 13; jmax keeps it at least one pixel for
    // very small scales.
    table.setRowHeight (juce::jmax (1, (int) (32.0f * scale)));
    table.updateContent();

    auto& header = table.getHeader();
    // The columns are removed and added again so that their widths follow the scale; the ids stay
    // the same, so paintCell and cellClicked still match them.
    header.removeAllColumns();
    header.addColumn (" ", starColumn, (int) (40.0f * scale), (int) (40.0f * scale), (int) (70.0f * scale), columnFlags);
    header.addColumn ("NAME", nameColumn, (int) (400.0f * scale), (int) (100.0f * scale), (int) (1000.0f * scale),
                      columnFlags);
    header.addColumn ("TAGS", tagsColumn, (int) (120.0f * scale), (int) (120.0f * scale), (int) (500.0f * scale),
                      columnFlags);
    header.addColumn ("SOUNDBANK", soundbankColumn, (int) (200.0f * scale), (int) (50.0f * scale),
                      (int) (800.0f * scale), columnFlags);
    header.setStretchToFitActive (false);

    table.getViewport()->setScrollBarThickness ((int) (20.0f * scale));
    table.setHeaderHeight ((int) (50.0f * scale));
    table.resized();
}

void VekPresetListBox::resized()
{
    table.setBounds (getLocalBounds());

    // Example at scale 0.75 and width 800: c = 30 and w = max(450, 800) = 800, so the columns are
    // 30, 370, 200 and 400. Their sum, 1000, is always 1.25 w, so the table scrolls horizontally.
    const int c = (int) (40.0f * scale);
    const int w = (int) juce::jmax (600.0f * scale, (float) getWidth());
    auto& header = table.getHeader();
    header.setColumnWidth (starColumn, c);
    header.setColumnWidth (nameColumn, w / 2 - c);
    header.setColumnWidth (tagsColumn, w / 4);
    header.setColumnWidth (soundbankColumn, w / 2);
}

//==============================================================================
void VekPresetListBox::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xff3b3f40));
    else
        g.fillAll ((rowNumber % 2) == 0 ? juce::Colour (0xff1f1f1f) : juce::Colour (0xff1a1a1a));
}

void VekPresetListBox::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);

    // A row number outside the visible list draws an empty entry: blank text and the plain star.
    const PresetData entry = juce::isPositiveAndBelow (rowNumber, visiblePresets.size()) ? visiblePresets[rowNumber]
                                                                                           : PresetData {};
    switch (columnId)
    {
        case starColumn:
        {
            auto* star = entry.favourite ? favoriteStar.get() : plainStar.get();
            if (star == nullptr)
                return;
            const float opacity = entry.favourite ? 1.0f : 0.8f;
            const auto bounds = star->getDrawableBounds();
            juce::AffineTransform transform;
            if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
            {
                // The star fits into width - 4 by height and sits 5 px from the left, centred
                // vertically. Example: a 24x24 star in a 30x24 cell gives k = min(26/24, 24/24) =
                // 1 and no vertical offset.
                const float k = juce::jmin (((float) width - 4.0f) / bounds.getWidth(), (float) height / bounds.getHeight());
                transform = juce::AffineTransform::scale (k).translated (
                    5.0f - bounds.getX() * k, ((float) height - bounds.getHeight() * k) / 2.0f - bounds.getY() * k);
            }
            star->draw (g, opacity, transform);
            return;
        }
        case nameColumn:
            // The last argument turns on ellipses, so text too long for the cell is shortened
            // rather than cut off.
            g.drawText (entry.name, 20, 0, width - 4, height, juce::Justification::centredLeft, true);
            return;
        case tagsColumn:
            g.drawText (entry.tags.joinIntoString (" "), 20, 0, width - 4, height, juce::Justification::centredLeft, true);
            return;
        case soundbankColumn:
            g.drawText (entry.folder, 20, 0, width - 4, height, juce::Justification::centredLeft, true);
            return;
        default:
            return;
    }
}

int VekPresetListBox::getNumRows()
{
    return visiblePresets.size();
}

//==============================================================================
void VekPresetListBox::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // Only clicks on the star column toggle the mark; clicks elsewhere just select rows through
    // the table.
    if (columnId != starColumn || ! juce::isPositiveAndBelow (rowNumber, visiblePresets.size()))
        return;

    auto& row = visiblePresets.getReference (rowNumber);
    // The visible row is a copy. Its catalogue entry is found by index and changed as well, so
    // that the next searchFor, which rebuilds from allPresets, keeps the mark.
    auto* catalogued = std::find_if (allPresets.begin(), allPresets.end(),
                                     [&row] (const PresetData& entry) { return entry.index == row.index; });
    row.favourite = ! row.favourite;
    if (catalogued != allPresets.end())
        catalogued->favourite = row.favourite;

    // A mark that the file does not keep would be gone at the next scan: take it back and say so.
    if (! saveRelativeFavoritePresetPaths())
    {
        row.favourite = ! row.favourite;
        if (catalogued != allPresets.end())
            catalogued->favourite = row.favourite;
        if (reportFailure)
            reportFailure ("The favourites could not be saved to\n" + getFavoritesFile().getFullPathName()
                           + "\nThe mark of \"" + row.name + "\" is unchanged.");
    }
    repaint();
}

void VekPresetListBox::cellDoubleClicked (int, int, const juce::MouseEvent&)
{
    // The flag is set before the change message so that the listener can tell a double click from
    // a plain selection change; nothing here resets it.
    doubleClicked = true;
    sendChangeMessage();
}

void VekPresetListBox::selectedRowsChanged (int)
{
    sendChangeMessage();
}

void VekPresetListBox::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Only visiblePresets is sorted. allPresets keeps scan order, so the next searchFor shows path
    // order again. The false argument lets equal entries change places.
    if (visiblePresets.size() > 1)
    {
        PresetDataSorter sorter (newSortColumnId, isForwards);
        visiblePresets.sort (sorter, false);
    }
    table.updateContent();
}

//==============================================================================
void VekPresetListBox::searchFor (const juce::String& text)
{
    // Row numbers refer to the old visible list, so any selection is cleared before the list is
    // rebuilt.
    if (table.getNumSelectedRows() > 0)
        table.deselectAllRows();

    visiblePresets.clearQuick();
    for (const auto& entry : allPresets)
    {
        if (showFavoritesOnly && ! entry.favourite)
            continue;

        // Filters combine with AND across kinds but with OR inside one kind: any one selected
        // bank, or any one selected tag, is enough, and both comparisons ignore case.
        if (! selectedBanks.isEmpty())
        {
            bool bankMatches = false;
            for (const auto& bank : selectedBanks)
                bankMatches = bankMatches || bank.toLowerCase() == entry.soundbank.toLowerCase();
            if (! bankMatches)
                continue;
        }

        if (! selectedTags.isEmpty())
        {
            bool tagMatches = false;
            for (const auto& tag : selectedTags)
                tagMatches = tagMatches || entry.tags.contains (tag.toLowerCase(), true);
            if (! tagMatches)
                continue;
        }

        if (! entry.name.containsIgnoreCase (text))
            continue;

        visiblePresets.add (entry);
    }

    table.resized();
    table.updateContent();
    repaint();
}

PresetData VekPresetListBox::getSelectedPresetData()
{
    // With no selection the row is -1, which gives the empty entry below.
    const int row = table.getLastRowSelected();
    if (juce::isPositiveAndBelow (row, visiblePresets.size()))
        return visiblePresets[row];
    return PresetData {};
}

//==============================================================================
void VekPresetListBox::loadList (const juce::Array<juce::File>& files)
{
    // The generation rises first, so a running job stops and any publish it tries is rejected.
    // cancelPendingUpdate drops a notice an older job already posted.
    const int generation = ++scanGeneration;
    cancelPendingUpdate();

    // Bank and tag selections are cleared with the catalogue, but the favourites switch stays as
    // it is.
    allPresets.clear();
    visiblePresets.clear();
    selectedBanks.clear();
    selectedTags.clear();
    {
        const juce::ScopedLock sl (stagingLock);
        stagingAll.clear();
        stagingVisible.clear();
        stagingReady = false;
    }
    table.updateContent();

    // The favourites are read here on the message thread and handed to the job. The true argument
    // lets the pool delete the job when it finishes.
    threadPool->addJob (new ScanJob (*this, files, readFavoriteLines(), generation), true);
}

void VekPresetListBox::publishScan (int generation, juce::Array<PresetData>&& all, juce::Array<PresetData>&& visible)
{
    {
        const juce::ScopedLock sl (stagingLock);
        // The generation is checked under the same lock that loadList holds while it clears the
        // staging arrays. A late job therefore either sees the new generation or publishes before
        // the arrays are cleared, and never after.
        if (generation != scanGeneration.load())
            return;
        stagingAll = std::move (all);
        stagingVisible = std::move (visible);
        stagingReady = true;
    }
    // The notice is posted outside the lock; several posts before the message thread runs still
    // lead to one handleAsyncUpdate.
    triggerAsyncUpdate();
}

void VekPresetListBox::handleAsyncUpdate()
{
    const juce::ScopedLock sl (stagingLock);
    if (! stagingReady)
        return;
    // The staged arrays are copied, and storedFavoriteKeys is rebuilt from these entries because
    // their marks came from the favourites file as the scan read it.
    allPresets = stagingAll;
    visiblePresets = stagingVisible;
    storedFavoriteKeys.clear();
    for (const auto& entry : allPresets)
        if (entry.favourite)
            storedFavoriteKeys[entry.index] = entry.getUniqueString();
    stagingAll.clear();
    stagingVisible.clear();
    stagingReady = false;
    loadFinished = true;
}

bool VekPresetListBox::isScanRunning() const
{
    // The count covers queued and running jobs; it is false after the destructor has released the
    // pool.
    return threadPool != nullptr && threadPool->getNumJobs() > 0;
}

//==============================================================================
void VekPresetListBox::loadXmlData (juce::XmlElement* element, PresetData& entry)
{
    PresetCatalogue::loadXmlData (element, entry);
}

void VekPresetListBox::loadXmlData (PresetData& entry)
{
    PresetCatalogue::loadXmlData (entry);
}

std::unique_ptr<juce::XmlElement> VekPresetListBox::parsePresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    const auto size = file.getSize();
    // Empty and oversized files are rejected before any read, and readData is capped at the same
    // limit.
    if (size <= 0 || size > maxPresetFileBytes)
        return nullptr;

    juce::MemoryBlock data;
    if (VekFiles::readData (file, data, maxPresetFileBytes).failed())
        return nullptr;

    // Parsing from text (not from the file) keeps the parser from opening files that a
    // document's DTD names.
    juce::XmlDocument document (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
    return document.getDocumentElement();
}

void VekPresetListBox::updatePresetFileInfo (PresetData& entry, const juce::File& file) const
{
    entry.fullPath = file.getFullPathName();
    // Example: root/Bank/Pads/x gives relativePath "Bank/Pads", and a file directly in the root
    // gives ".".
    entry.relativePath = file.getParentDirectory().getRelativePathFrom (juce::File (rootPath));
    entry.name = file.getFileNameWithoutExtension();
}

PresetData VekPresetListBox::makeEntry (int index, const juce::File& file, const juce::StringArray& favoriteLines) const
{
    PresetData entry;
    entry.index = index;
    updatePresetFileInfo (entry, file);

    juce::StringArray pieces;
    if (entry.relativePath.isNotEmpty())
        pieces.addTokens (entry.relativePath, "/", "");
    const int n = pieces.size();

    // Worked cases: "A" gives bank and folder "A" with an empty tag; "A/B" gives bank "A", folder
    // "A" and tag "B"; "A/B/C" gives bank "A B", folder "B" and tag "C". "." gives an empty bank
    // and folder.
    if (n == 1 || n == 2)
    {
        entry.soundbank = pieces[0];
        entry.folder = pieces[0];
    }
    else if (n >= 3)
    {
        juce::String bank;
        for (int i = 0; i <= n - 2; ++i)
            bank << pieces[i] << " ";
        entry.soundbank = bank.trim();
        entry.folder = pieces[n - 2];
    }
    if (entry.soundbank.equalsIgnoreCase ("."))
        entry.soundbank.clear();
    if (entry.folder.equalsIgnoreCase ("."))
        entry.folder.clear();

    entry.tags.clear();
    entry.tags.add (n >= 2 ? pieces[n - 1] : juce::String());

    // An unreadable or malformed document keeps the values derived from the path.
    if (auto root = parsePresetFile (file))
        loadXmlData (root.get(), entry);

    // The key is built after the document's attributes are loaded, and the lookup ignores case.
    entry.favourite = favoriteLines.contains (entry.getUniqueString(), true);
    return entry;
}

//==============================================================================
juce::File VekPresetListBox::getFavoritesFile() const
{
    return juce::File (juce::File::addTrailingSeparator (rootPath) + favoritesFileName);
}

juce::StringArray VekPresetListBox::readFavoriteLines() const
{
    juce::StringArray lines;
    juce::String text;
    if (VekFiles::readText (getFavoritesFile(), text, maxFavoritesFileBytes).wasOk())
        lines.addTokens (text, "\r\n", "");
    lines.removeEmptyStrings();
    return lines;
}

bool VekPresetListBox::saveRelativeFavoritePresetPaths()
{
    // What changed since the file was last read or written here: a mark set or taken away,
    // or a marked preset whose key moved (renamed, new bank or tag).
    std::map<int, juce::String> current;
    for (const auto& entry : allPresets)
        if (entry.favourite)
            current[entry.index] = entry.getUniqueString();
    // When the marks match the last stored state, nothing is written and the call succeeds.
    if (current == storedFavoriteKeys)
        return true;

    // Another instance may have marked presets since: the file is read again under the lock
    // and only these keys change.
    const auto file = getFavoritesFile();
    const VekFiles::ScopedUpdateLock lock;
    // When the lock cannot be taken nothing is written; cellClicked then takes the mark back.
    if (! lock.isLocked())
        return false;

    auto lines = readFavoriteLines();
    // Only keys this instance stored and no longer holds are removed, and only missing keys are
    // added (ignoring case). Lines that other instances wrote stay untouched.
    for (const auto& [index, key] : storedFavoriteKeys)
    {
        const auto now = current.find (index);
        if (now == current.end() || now->second != key)
            lines.removeString (key, true);
    }
    for (const auto& [index, key] : current)
        if (! lines.contains (key, true))
            lines.add (key);

    // After a failed write storedFavoriteKeys keeps the old state, so the next save tries the same
    // changes again.
    if (VekFiles::replaceWithText (file, lines.joinIntoString ("\r\n")).failed())
        return false;
    storedFavoriteKeys = std::move (current);
    return true;
}

void VekPresetListBox::getBanks (juce::StringArray& soundbanks, juce::StringArray& folders)
{
    std::vector<BankDescription> banks;
    for (const auto& entry : allPresets)
    {
        // Banks shorter than two characters, such as the empty bank of root presets, get no chip.
        if (entry.soundbank.length() < 2)
            continue;
        const auto key = entry.soundbank.toLowerCase();
        const bool known = std::any_of (banks.begin(), banks.end(),
                                        [&] (const BankDescription& b) { return b.soundbank.toLowerCase() == key; });
        // The first spelling and folder seen for a bank win, and later entries differing only in
        // case are skipped.
        if (! known)
            banks.push_back ({ entry.soundbank, entry.folder });
    }

    // Banks are sorted by their label, ignoring case; std::sort may swap banks whose labels are
    // equal.
    std::sort (banks.begin(), banks.end(), [] (const BankDescription& a, const BankDescription& b) {
        return a.folder.compareIgnoreCase (b.folder) < 0;
    });

    for (const auto& bank : banks)
    {
        soundbanks.add (bank.soundbank);
        folders.add (bank.folder);
    }
}
