/*
 * Owns one plug-in instance created from the module's factory with its own TestHost, and drives
 * its lifecycle. The constructor creates the instance and runs init(), and activate() activates it
 * and starts processing. process() renders stereo float blocks into buffers sized by activate(),
 * and the destructor undoes only the steps reached. Parameter helpers go through the params
 * extension, and state helpers go through MemoryStreams with optional chunking.
 */
#include "PluginUnderTest.h"

#include <gtest/gtest.h>

namespace vekclap
{
PluginUnderTest::PluginUnderTest (HostOptions options) : host (options)
{
    // Without an opened module or a matching plug-in id, plugin stays null and init() is never
    // called.
    if (auto* factory = ClapModule::get().factory())
        plugin = factory->create_plugin (factory, host.host(), pluginId);

    if (plugin != nullptr)
    {
        // The flag brackets init() alone, so the host refuses timer and descriptor registrations
        // made during it.
        host.initialising = true;
        initialised = plugin->init (plugin);
        host.initialising = false;
    }

    for (const auto& misuse : host.initMisuse)
        ADD_FAILURE() << "the plug-in called " << misuse << "; a strict host aborts here";
}

PluginUnderTest::~PluginUnderTest()
{
    if (plugin == nullptr)
        return;

    // Teardown runs in reverse: stop processing, deactivate, destroy, each only if that state was
    // reached.
    if (processing)
        plugin->stop_processing (plugin);

    if (active)
        plugin->deactivate (plugin);

    plugin->destroy (plugin);
}

bool PluginUnderTest::activate (double sampleRate, uint32_t maxFrames)
{
    // Min frames is 1. The buffers are sized to maxFrames, so a later process() must not ask for
    // more frames than that.
    active = plugin->activate (plugin, sampleRate, 1, maxFrames);

    if (active)
        processing = plugin->start_processing (plugin);

    left.assign (maxFrames, 0.0f);
    right.assign (maxFrames, 0.0f);
    return active && processing;
}

int32_t PluginUnderTest::process (uint32_t frames, const InputEvents& in, OutputEvents& out)
{
    // Garbage in the host's buffers must not survive into the output.
    std::fill (left.begin(), left.end(), 1234.0f);
    std::fill (right.begin(), right.end(), 1234.0f);

    // One output port with two 32-bit channels and no inputs. steady_time -1 tells the plug-in no
    // steady time is known.
    float* channels[] { left.data(), right.data() };
    clap_audio_buffer output {};
    output.data32 = channels;
    output.channel_count = 2;

    clap_process p {};
    p.steady_time = -1;
    p.frames_count = frames;
    p.audio_outputs = &output;
    p.audio_outputs_count = 1;
    p.in_events = in.list();
    p.out_events = out.list();
    return plugin->process (plugin, &p);
}

uint32_t PluginUnderTest::paramCount() const
{
    auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    return params != nullptr ? params->count (plugin) : 0;
}

bool PluginUnderTest::paramInfo (uint32_t index, clap_param_info& info) const
{
    auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    return params != nullptr && params->get_info (plugin, index, &info);
}

bool PluginUnderTest::findParam (const char* name, clap_param_info& info) const
{
    for (uint32_t i = 0; i < paramCount(); ++i)
        if (paramInfo (i, info) && std::strcmp (info.name, name) == 0)
            return true;

    return false;
}

void PluginUnderTest::setParams (std::initializer_list<std::pair<const char*, double>> values) const
{
    InputEvents in;

    for (const auto& [name, value] : values)
    {
        clap_param_info info {};
        ASSERT_TRUE (findParam (name, info)) << name;
        // All values go out at time 0 in one flush. A failed ASSERT_TRUE returns from this
        // function, so no flush happens then.
        in.add (paramEvent (0, info.id, value));
    }

    OutputEvents ignored;
    // This assumes the params extension exists, and the flush's output events are discarded.
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin, in.list(), ignored.list());
}

double PluginUnderTest::paramValue (clap_id id) const
{
    // -1.0e9 marks a missing extension or a failed get_value.
    double value = -1.0e9;
    auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    if (params == nullptr || ! params->get_value (plugin, id, &value))
        return -1.0e9;

    return value;
}

std::vector<uint8_t> PluginUnderTest::saveState (size_t chunk) const
{
    MemoryStreams streams;
    streams.chunk = chunk;
    const auto stream = streams.output();
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);

    if (state == nullptr || ! state->save (plugin, &stream))
        return { 0xde, 0xad };

    return streams.bytes;
}

bool PluginUnderTest::loadState (const std::vector<uint8_t>& bytes, size_t chunk) const
{
    MemoryStreams streams;
    streams.bytes = bytes;
    streams.chunk = chunk;
    // A chunk limit hands the plug-in short reads, for example 113 bytes at a time.
    const auto stream = streams.input();
    auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    return state != nullptr && state->load (plugin, &stream);
}

void PluginUnderTest::pump (int times, int waitMs)
{
    for (int i = 0; i < times; ++i)
        host.pump (plugin, waitMs);
}
} // namespace vekclap
