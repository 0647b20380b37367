#pragma once
#include "panels/VekShowOnDisplayCallback.h"

// Mixed into the value controls: the slider attachment registers itself here, and the
// control reports hover and drag through the stored callback (which may be unset).
class VekSetOnDisplay
{
public:
    virtual ~VekSetOnDisplay() = default;
    virtual void setOnDisplay (VekShowOnDisplayCallback*) = 0;
};
