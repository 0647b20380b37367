// A minimal CLAP host for the loader tests: opens the built VEK-Vorn.clap with dlopen, offers
// the host extensions the plug-in uses (timers, file descriptors, params, gui) and records what
// the plug-in asks of it. Built without JUCE: the module carries its own copy.
#pragma once

#include "clap/ClapAbi.h"
#include "support/ClapInputEvents.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vekclap
{
// The module, opened once per test process.
struct ClapModule
{
    static ClapModule& get();

    bool open (const std::string& path);
    const clap_plugin_factory* factory() const;

    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    std::string error;
};

// Events the plug-in sends, copied (sysex bytes included) as the CLAP contract asks of hosts.
class OutputEvents
{
public:
    OutputEvents();

    struct Event
    {
        clap_event_header header {};
        clap_event_param_value paramValue {};
        clap_event_param_gesture gesture {};
        clap_event_midi midi {};
        std::vector<uint8_t> sysex;
    };

    std::vector<Event> events;
    const clap_output_events* list() const { return &out; }

private:
    static bool tryPush (const clap_output_events*, const clap_event_header*);
    clap_output_events out {};
};

// Builders for the events the tests send.
clap_event_note noteEvent (uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel = 0);
clap_event_note_expression expressionEvent (uint32_t time, int32_t expressionId, int16_t key, double value, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
clap_event_param_value paramEvent (uint32_t time, clap_id id, double value);
clap_event_midi midiEvent (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
clap_event_midi_sysex sysexEvent (uint32_t time, const uint8_t* bytes, uint32_t size);

struct HostOptions
{
    bool timers = true;
    bool fds = true;
    bool params = true;
    bool gui = true;
    bool callbacks = true; // pump() answers request_callback with on_main_thread
};

class TestHost
{
public:
    explicit TestHost (HostOptions options = {});

    const clap_host* host() const { return &clapHost; }

    // Runs the plug-in's timers once and serves every watched descriptor that is ready,
    // waiting up to waitMs for one. Call on the thread that created the plug-in.
    void pump (const clap_plugin* plugin, int waitMs = 5);

    HostOptions options;
    // Set around clap_plugin.init(). Like strict hosts, which look up the plug-in's timer and
    // descriptor extensions only after init() returned, this host refuses a timer or
    // descriptor registered during init() and notes it in initMisuse.
    bool initialising = false;
    std::vector<std::string> initMisuse;
    int flushRequests = 0;
    int callbackRequests = 0;
    int rescans = 0;
    uint32_t rescanFlags = 0; // every flag asked for so far
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::map<clap_id, uint32_t> timers;
    std::set<int> fds;

private:
    static TestHost& of (const clap_host*);
    static const void* getExtension (const clap_host*, const char*);
    static void requestRestart (const clap_host*) {}
    static void requestProcess (const clap_host*) {}
    static void requestCallback (const clap_host*);

    clap_host clapHost {};
    clap_id nextTimer = 1;

    static const clap_host_timer_support timerSupport;
    static const clap_host_posix_fd_support fdSupport;
    static const clap_host_params paramsSupport;
    static const clap_host_gui guiSupport;
};

// A memory stream that moves at most `chunk` bytes per call (0 = no limit) and can fail on
// purpose after `failAfter` bytes.
struct MemoryStreams
{
    std::vector<uint8_t> bytes;
    size_t readPosition = 0;
    size_t chunk = 0;
    size_t failAfter = SIZE_MAX;

    clap_istream input();
    clap_ostream output();

private:
    static int64_t read (const clap_istream*, void*, uint64_t);
    static int64_t write (const clap_ostream*, const void*, uint64_t);
};

// The id JUCE's VST3 wrapper derives from a parameter ID: String::hashCode with the top bit cleared.
clap_id expectedParamId (const std::string& paramId);
} // namespace vekclap
