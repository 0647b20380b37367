#pragma once
#include <memory>

#include "browser/VekFilterViewList.h"

// A scrolling view of toggleable chips (sound banks or tags) in the browser's left column.
class VekFilterView : public juce::Component
{
public:
    VekFilterView (juce::ChangeListener& listener, float scale);
    ~VekFilterView() override;

    void resized() override;
    // New chip fonts and sizes for the browser scale, then a re-flow.
    void setScaling (float scale);

    juce::Viewport viewport;
    std::unique_ptr<VekFilterViewList> chipList;
};
