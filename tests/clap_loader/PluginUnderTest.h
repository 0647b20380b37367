// One plug-in instance created through the module's factory for a test, destroyed with it.
#pragma once

#include "ClapTestHost.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace vekclap
{
inline constexpr const char* pluginId = "com.vek-orvik.vek-vorn";

class PluginUnderTest
{
public:
    explicit PluginUnderTest (HostOptions options = {});
    ~PluginUnderTest();

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->get_extension (plugin, id)) : nullptr;
    }

    bool activate (double sampleRate = 48000.0, uint32_t maxFrames = 512);
    int32_t process (uint32_t frames, const InputEvents& in, OutputEvents& out);

    // The parameter at an index of the host's list, with its info.
    bool paramInfo (uint32_t index, clap_param_info& info) const;
    bool findParam (const char* name, clap_param_info& info) const;
    uint32_t paramCount() const;
    double paramValue (clap_id id) const;
    // Sets host parameters by name through the params flush, as a host does outside processing.
    void setParams (std::initializer_list<std::pair<const char*, double>> values) const;

    std::vector<uint8_t> saveState (size_t chunk = 0) const;
    bool loadState (const std::vector<uint8_t>& bytes, size_t chunk = 0) const;

    void pump (int times = 1, int waitMs = 2);

    TestHost host;
    const clap_plugin* plugin = nullptr;
    bool initialised = false;
    std::vector<float> left, right;

private:
    bool active = false, processing = false;
};
} // namespace vekclap
