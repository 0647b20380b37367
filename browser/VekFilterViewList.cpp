/*
 * Holds the filter chips and flows them left to right into rows that wrap at availableWidth, then
 * sizes itself to the rows. initializeAllComponents rebuilds the chips from key and label lists
 * and keeps the selection of keys it already had. getFilterStrings collects the selected keys,
 * then re-attaches and reflows the chips.
 */
#include "browser/VekFilterViewList.h"

#include <map>

VekFilterViewList::VekFilterViewList (juce::ChangeListener* changeListener, float initialScale, int width)
    : listener (changeListener),
      scale (initialScale),
      availableWidth (width)
{
}

VekFilterViewList::~VekFilterViewList()
{
    detachChips();
}

void VekFilterViewList::resized()
{
    showComponents();
}

void VekFilterViewList::detachChips()
{
    for (auto* chip : chips)
    {
        if (listener != nullptr)
            chip->removeChangeListener (listener);
        removeChildComponent (chip);
    }
}

void VekFilterViewList::showComponents()
{
    // The gap is 2 * scale but at least 1, and rows are the gap plus 32 * scale apart, e.g. 34 at
    // scale 1.
    const int gap = juce::jmax (1, (int) (2.0f * scale));
    const int rowStep = (int) ((float) gap + 32.0f * scale);
    int x = 0, y = 0;
    for (auto* chip : chips)
    {
        // A chip starts a new row when it would pass the available width with a 20 * scale margin
        // added.
        if ((float) x + 20.0f * scale + (float) chip->getWidth() > (float) availableWidth)
        {
            x = 0;
            y += rowStep;
        }
        chip->setTopLeftPosition (x, y);
        // A listener already registered is not added twice (JUCE's listener list).
        if (listener != nullptr)
            chip->addChangeListener (listener);
        addAndMakeVisible (chip);
        x += gap + chip->getWidth();
    }
    // A size change calls resized() and so this function once more, which then finds the
    // size in place and stops.
    if (getWidth() != availableWidth || getHeight() != y + rowStep)
    {
        // The height is the last row's top plus one row step.
        const juce::Rectangle<int> bounds (getX(), getY(), availableWidth, y + rowStep);
        setBounds (bounds);
    }
}

juce::StringArray VekFilterViewList::getFilterStrings()
{
    juce::StringArray keys;
    for (auto* chip : chips)
        if (chip->selected)
            keys.add (chip->chipKey);
    // Detaching and showing again re-registers each chip with the listener and lays them out anew.
    detachChips();
    showComponents();
    return keys;
}

void VekFilterViewList::initializeAllComponents (const juce::StringArray& keys, const juce::StringArray& labels)
{
    std::map<juce::String, bool> remembered;
    for (auto* chip : chips)
        remembered[chip->chipKey] = chip->selected;

    detachChips();
    chips.clear();

    for (int i = 0; i < keys.size(); ++i)
    {
        auto* chip = chips.add (new FilterComponent (keys[i], labels[i], scale));
        const auto known = remembered.find (keys[i]);
        // A new key starts unselected; a key seen before keeps its previous state.
        chip->selected = known != remembered.end() && known->second;
    }

    // Called for its reflow; the selected keys it returns are not used.
    getFilterStrings();
}
