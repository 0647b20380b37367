#pragma once
#include "browser/FilterComponent.h"

// The chips of one filter view, flowed left to right into rows of the available width.
class VekFilterViewList : public juce::Component
{
public:
    VekFilterViewList (juce::ChangeListener* listener, float scale, int availableWidth);
    ~VekFilterViewList() override;

    void resized() override;

    // Replaces all chips; a chip whose key existed before keeps its selection.
    void initializeAllComponents (const juce::StringArray& keys, const juce::StringArray& labels);
    // The keys of the selected chips, in chip order; lays the chips out again.
    juce::StringArray getFilterStrings();
    // The flow layout; the list's height follows the rows it needs.
    void showComponents();

    juce::ChangeListener* listener;
    juce::OwnedArray<FilterComponent> chips;
    float scale;
    int availableWidth = 100;

private:
    void detachChips();
};
