#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "core/VekCore.h"
#include "core/VekPropertiesBase.h"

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
} // namespace editortest
