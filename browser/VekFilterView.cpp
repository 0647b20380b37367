/*
 * Wraps the chip list in a viewport with only a vertical scroll bar. The list is owned through
 * chipList, not through the viewport, so the destructor detaches it from the viewport.
 */
#include "browser/VekFilterView.h"

VekFilterView::VekFilterView (juce::ChangeListener& listener, float scale)
    : chipList (std::make_unique<VekFilterViewList> (&listener, scale, 100))
{
    addAndMakeVisible (*chipList);
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (chipList.get(), false);
    viewport.setScrollBarsShown (true, false);
    setScaling (scale);
}

VekFilterView::~VekFilterView()
{
    viewport.setViewedComponent (nullptr, false);
}

void VekFilterView::setScaling (float scale)
{
    viewport.setScrollBarThickness ((int) (20.0f * scale));
    chipList->scale = scale;
    for (auto* chip : chipList->chips)
        chip->applyScale (scale);
    chipList->resized();
}

void VekFilterView::resized()
{
    viewport.setBounds (getLocalBounds());
    viewport.setViewPosition (0, 0);
    chipList->setTopLeftPosition (0, 0);
    // Only stores the width; it takes effect when the list next runs showComponents.
    chipList->availableWidth = getWidth();
}
