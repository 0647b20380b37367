#pragma once
#include "melatonin/DropShadow.h"

// A cached drop shadow for shapes drawn again and again (keyboard keys, the MPE sliders, the
// main view): rendered once, reused until the shape or its layers change.
class MelatoninShadow : public melatonin::DropShadow
{
public:
    using melatonin::DropShadow::DropShadow;
};
