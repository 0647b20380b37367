#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "core/Params.h"
#include "core/VekCore.h"
#include "core/VekPropertiesBase.h"
#include "engine/SynthEngine.h"

namespace editortest
{
// A processor whose settings start without the editor's keys (the settings file is shared by
// the whole test run).
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core = std::make_unique<VekCore>();
        auto* settings = core->getProperties()->getUserSettings();
        for (auto* key : { "scale", "keyboardvisible", "Colors" })
            settings->removeValue (key);
        settings->saveIfNeeded();
    }

    VekPropertiesBase& settings() { return *core->getProperties(); }

    std::unique_ptr<VekCore> core;
};
// Gives the processor an engine for the test's duration when it has none of its own, so the
// parts of the front panel that live on the engine (meter, calibration, MIDI output, tuning
// status) can be opened. Must be destroyed before the processor.
class AttachedEngine
{
public:
    explicit AttachedEngine (VekCore& c) : core (c)
    {
        if (core.synthEngine != nullptr)
            return;
        own = std::make_unique<SynthEngine> (core.getParams(), core, core.sysexHandler);
        own->initialize();
        core.synthEngine = own.get();
    }
    ~AttachedEngine()
    {
        if (own != nullptr)
            core.synthEngine = nullptr;
    }
    SynthEngine& operator*() { return *core.synthEngine; }
    SynthEngine* operator->() { return core.synthEngine; }

private:
    VekCore& core;
    std::unique_ptr<SynthEngine> own;
};
} // namespace editortest
