// What CLAP hosts check of the built VEK-Vorn.clap's parameters and state, done the way the
// CLAP conformance checks do it: new instances, values set through the params flush, states
// saved and loaded whole and through 17-byte reads, a host that records rescan requests.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace vekclap;

namespace
{
std::vector<clap_param_info> infosOf (const PluginUnderTest& plugin)
{
    std::vector<clap_param_info> infos (plugin.paramCount());

    for (uint32_t i = 0; i < infos.size(); ++i)
        EXPECT_TRUE (plugin.paramInfo (i, infos[i]));

    return infos;
}

std::vector<double> valuesOf (const PluginUnderTest& plugin, const std::vector<clap_param_info>& infos)
{
    std::vector<double> values;

    for (const auto& info : infos)
        values.push_back (plugin.paramValue (info.id));

    return values;
}

// A random value for every parameter (whole numbers where stepped), handed over through flush.
void setRandomValues (PluginUnderTest& plugin, const std::vector<clap_param_info>& infos, unsigned seed)
{
    std::mt19937 random (seed);
    InputEvents in;

    for (const auto& info : infos)
    {
        auto value = std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);

        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            value = std::round (value);

        in.add (paramEvent (0, info.id, value));
    }

    OutputEvents out;
    plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin.plugin, in.list(), out.list());
}
} // namespace

//==============================================================================
TEST (ClapConformance, EveryParameterStartsAtItsReportedDefault)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    const auto infos = infosOf (plugin);
    ASSERT_FALSE (infos.empty());

    for (const auto& info : infos)
    {
        EXPECT_GE (info.default_value, info.min_value) << info.name;
        EXPECT_LE (info.default_value, info.max_value) << info.name;
        EXPECT_DOUBLE_EQ (plugin.paramValue (info.id), info.default_value) << info.name;
    }

    // A host's reset to the defaults gives back those start-up values.
    PluginUnderTest other;
    ASSERT_TRUE (other.initialised);
    setRandomValues (other, infos, 99);
    InputEvents defaults;
    for (const auto& info : infos)
        defaults.add (paramEvent (0, info.id, info.default_value));
    OutputEvents out;
    other.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (other.plugin, defaults.list(), out.list());
    const auto reset = valuesOf (other, infos);
    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_DOUBLE_EQ (reset[i], infos[i].default_value) << infos[i].name;
}

//==============================================================================
TEST (ClapConformance, StateComesBackInANewInstanceWithARescan)
{
    struct Case
    {
        const char* what;
        size_t chunk;      // bytes per stream call, 0 for all at once
        bool sameBytes;    // the reloaded instance saves the very bytes it loaded
    };
    const Case cases[] = {
        { "whole stream", 0, false },
        { "17 bytes per read and write", 17, false },
        { "byte for byte", 0, true },
    };
    unsigned seed = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginUnderTest first;
        ASSERT_TRUE (first.initialised);
        const auto infos = infosOf (first);
        setRandomValues (first, infos, seed++);
        const auto values = valuesOf (first, infos);
        const auto state = first.saveState (c.chunk);

        PluginUnderTest second;
        ASSERT_TRUE (second.initialised);
        ASSERT_TRUE (second.loadState (state, c.chunk));

        const auto loaded = valuesOf (second, infos);
        for (size_t i = 0; i < infos.size(); ++i)
            EXPECT_DOUBLE_EQ (loaded[i], values[i]) << infos[i].name;

        // The values changed without parameter events of the host's: it is asked to read them again.
        EXPECT_GT (second.host.rescans, 0);
        EXPECT_NE (second.host.rescanFlags & CLAP_PARAM_RESCAN_VALUES, 0u);

        if (c.sameBytes)
            EXPECT_EQ (second.saveState (c.chunk), state);
    }

    // A load that changes no value asks for no rescan.
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.loadState (plugin.saveState()));
    EXPECT_EQ (plugin.host.rescanFlags & CLAP_PARAM_RESCAN_VALUES, 0u);
}

//==============================================================================
TEST (ClapConformance, LoadRefusesWhatIsNoStateOfOursAndChangesNothing)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    const auto infos = infosOf (plugin);
    setRandomValues (plugin, infos, 7);
    const auto before = plugin.saveState();
    const auto values = valuesOf (plugin, infos);
    ASSERT_GT (before.size(), 16u);

    const std::string header (before.begin(), before.begin() + 8);
    const auto binaryXml = [&header] (const std::string& text)
    {
        std::vector<uint8_t> bytes (header.begin(), header.begin() + 4);
        const auto length = (uint32_t) text.size() + 1;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((uint8_t) (length >> shift));
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
        return bytes;
    };

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.push_back ({ "an empty stream", {} });

    for (const size_t size : { 1u, 8u, 9u, 17u, 1000u, 100000u })
    {
        std::mt19937 random ((unsigned) size);
        std::vector<uint8_t> bytes (size);
        for (auto& b : bytes)
            b = (uint8_t) random();
        cases.push_back ({ std::to_string (size) + " random bytes", bytes });

        // The same behind our own header, as if a stored state had been overwritten.
        if (size >= 8)
        {
            std::copy (header.begin(), header.begin() + 4, bytes.begin());
            cases.push_back ({ std::to_string (size) + " random bytes behind the header", bytes });
        }
    }

    auto truncated = before;
    truncated.resize (before.size() / 2);
    cases.push_back ({ "the first half of a state", truncated });
    cases.push_back ({ "a header naming no text", { before.begin(), before.begin() + 8 } });
    cases.push_back ({ "XML that is no document", binaryXml ("<vek><programs><program Volume=\"0.1\"") });
    cases.push_back ({ "another plug-in's document", binaryXml ("<PLUGIN><programs><program Volume=\"0.1\"/></programs></PLUGIN>") });
    cases.push_back ({ "a document without a program", binaryXml ("<vek version=\"9\"><programs/></vek>") });

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (plugin.loadState (bytes));
        EXPECT_FALSE (plugin.loadState (bytes, 17));
        EXPECT_EQ (plugin.saveState(), before);
        EXPECT_EQ (valuesOf (plugin, infos), values);
    }

    // A state of ours still loads, and one a little longer than its text (as some hosts store
    // it, padded) as well.
    PluginUnderTest other;
    ASSERT_TRUE (other.initialised);
    EXPECT_TRUE (other.loadState (before));
    EXPECT_EQ (valuesOf (other, infos), values);
    auto padded = before;
    padded.insert (padded.end(), 16, 0);
    EXPECT_TRUE (other.loadState (padded));
    EXPECT_EQ (valuesOf (other, infos), values);
}
