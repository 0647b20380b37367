#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The position of a slider's value in its range, linear (skew ignored), 0 when the range is
// empty.
inline double linearProportion (const juce::Slider& slider)
{
    const double lo = slider.getMinimum();
    const double hi = slider.getMaximum();
    return hi > lo ? (slider.getValue() - lo) / (hi - lo) : 0.0;
}
