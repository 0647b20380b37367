// The module's only export, clap_entry, with its counted init/deinit, the plug-in factory and
// the descriptor of VEK-Vorn.
#include "clap/ClapAbi.h"

#include "ClapEventLoop.h"
#include "ClapPluginInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace vek::clap
{
namespace
{
const char* const features[] { "instrument", "synthesizer", nullptr };

const clap_plugin_descriptor descriptor {
    CLAP_VERSION_VALUE,
    VEK_CLAP_ID,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    "",
    JucePlugin_VersionString,
    "Polyphonic analogue-modelling synthesizer",
    features
};

// init/deinit may come more than once; the module is live while the count is above zero.
// JUCE stays initialised from the first plug-in created until the last deinit, so hosts that
// create and destroy instances one after another do not restart it each time.
struct ModuleState
{
    std::mutex lock;
    int initCount = 0;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

ModuleState& module()
{
    static ModuleState state;
    return state;
}

bool entryInit (const char*)
{
    auto& m = module();
    const std::lock_guard<std::mutex> guard (m.lock);
    ++m.initCount;
    return true;
}

void entryDeinit()
{
    auto& m = module();
    const std::lock_guard<std::mutex> guard (m.lock);

    if (m.initCount == 0)
        return;

    if (--m.initCount == 0 && m.juce != nullptr && ClapPluginInstance::liveInstances() == 0)
    {
        ClapEventLoop::shutdown();
        m.juce = nullptr;
    }
}

uint32_t factoryCount (const clap_plugin_factory*)
{
    return 1;
}

const clap_plugin_descriptor* factoryDescriptor (const clap_plugin_factory*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin* factoryCreate (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    auto& m = module();
    const std::lock_guard<std::mutex> guard (m.lock);

    if (m.initCount == 0 || host == nullptr || pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0
        || host->clap_version.major < 1)
        return nullptr;

    if (m.juce == nullptr)
        m.juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    return (new ClapPluginInstance (host, &descriptor))->clapPlugin();
}

const clap_plugin_factory factory { factoryCount, factoryDescriptor, factoryCreate };

const void* entryGetFactory (const char* factoryId)
{
    auto& m = module();
    const std::lock_guard<std::mutex> guard (m.lock);

    if (m.initCount == 0 || factoryId == nullptr || std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;

    return &factory;
}
} // namespace
} // namespace vek::clap

extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry clap_entry {
    CLAP_VERSION_VALUE,
    vek::clap::entryInit,
    vek::clap::entryDeinit,
    vek::clap::entryGetFactory
};
