#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "core/Params.h"
#include "core/VekCore.h"
#include "panels/IVekDisplaySource.h"
#include "panels/VekDisplay.h"
#include "panels/VekLookAndFeel.h"

namespace sectiontest
{
// The display's view of a real processor: parameters from both trees, the program name, and
// a flat preview (the panels never ask for one).
class CoreDisplaySource : public IVekDisplaySource
{
public:
    explicit CoreDisplaySource (VekCore& c) : core (c) {}
    juce::RangedAudioParameter* getParameter (const juce::String& id) override { return core.getParams().getParameter (id); }
    juce::String getProgramName() override { return core.getProgramNameInternal(); }
    void runEnvelopePreview (std::array<float, previewColumns>& sums) override { sums.fill (0.0f); }

private:
    VekCore& core;
};

// A processor, the parameter display on it and the editor's look-and-feel as the default.
class CoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        look = std::make_unique<VekLookAndFeel>();
        look->makeDefault();
        core = std::make_unique<VekCore>();
        source = std::make_unique<CoreDisplaySource> (*core);
        display = std::make_unique<VekDisplay> (*source);
    }

    void TearDown() override
    {
        display.reset();
        source.reset();
        core.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
    }

    std::unique_ptr<VekLookAndFeel> look;
    std::unique_ptr<VekCore> core;
    std::unique_ptr<CoreDisplaySource> source;
    std::unique_ptr<VekDisplay> display;
};
} // namespace sectiontest
