#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "core/Params.h"
#include "core/VekCore.h"
#include "core/VekPropertiesBase.h"
#include "engine/SynthEngine.h"
#include "support/TempHome.h"

namespace editortest
{
// A processor on a first start: the temporary HOME is shared by every test of one process, and
// earlier tests leave settings, themes and a saved default preset behind.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vektest::TempHome::wipe();
        core = std::make_unique<VekCore>();
        for (auto* key : { "scale", "keyboardvisible", "Colors" })
            core->getProperties()->removeProperty (key);
    }

    VekPropertiesBase& settings() { return *core->getProperties(); }

    std::unique_ptr<VekCore> core;
};
// The processor's engine, for the parts of the front panel that live on it (meter,
// calibration, MIDI output, tuning status).
class AttachedEngine
{
public:
    explicit AttachedEngine (VekCore& c) : core (c) {}
    SynthEngine& operator*() { return *core.synthEngine; }
    SynthEngine* operator->() { return core.synthEngine.get(); }

private:
    VekCore& core;
};
} // namespace editortest
