/*
 * Loads the plug-in library once per process and hands out its factory, copies every event the
 * plug-in pushes into storage the test owns, builds the CLAP event structs the tests send, and
 * plays the host. Static extension tables find their TestHost through host_data and record or
 * refuse what the plug-in asks. pump() then serves, on the calling thread, the descriptors, timers
 * and deferred callbacks the plug-in registered. MemoryStreams backs state save and load with a
 * byte vector that can move short chunks or fail on purpose.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <dlfcn.h>
#include <poll.h>

namespace vekclap
{
ClapModule& ClapModule::get()
{
    // A function-local static, so every caller in the process shares the same handle, entry and
    // error text.
    static ClapModule module;
    return module;
}

bool ClapModule::open (const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-test.
    // RTLD_LOCAL keeps the module's symbols from being used to resolve other libraries.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        // dlerror's text can be overwritten by later dl calls, so it is kept; entry stays null, so
        // factory() returns null.
        error = dlerror();
        return false;
    }

    // On this failure the handle stays open while entry stays null, and the module's entry init()
    // is not called here.
    entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

    if (entry == nullptr)
    {
        error = "no clap_entry";
        return false;
    }

    return true;
}

const clap_plugin_factory* ClapModule::factory() const
{
    // Null before a successful open(), or when the module offers no plug-in factory.
    return entry != nullptr ? static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

//==============================================================================
OutputEvents::OutputEvents()
{
    // ctx points back at this object, so a copy would still push into the original's event vector.
    out.ctx = this;
    out.try_push = tryPush;
}

bool OutputEvents::tryPush (const clap_output_events* list, const clap_event_header* header)
{
    auto& self = *static_cast<OutputEvents*> (list->ctx);
    Event event;
    // Every event keeps its header. A typed member is filled only for core-space param value,
    // gesture and MIDI events, by copying the whole struct from the header's address, since the
    // header is its first member. Any other type keeps only the header.
    event.header = *header;

    if (header->space_id == CLAP_CORE_EVENT_SPACE_ID)
    {
        switch (header->type)
        {
            case CLAP_EVENT_PARAM_VALUE:
                std::memcpy (&event.paramValue, header, sizeof (event.paramValue));
                break;
            case CLAP_EVENT_PARAM_GESTURE_BEGIN:
            case CLAP_EVENT_PARAM_GESTURE_END:
                std::memcpy (&event.gesture, header, sizeof (event.gesture));
                break;
            case CLAP_EVENT_MIDI:
                std::memcpy (&event.midi, header, sizeof (event.midi));
                break;
            case CLAP_EVENT_MIDI_SYSEX:
            {
                const auto* sysex = reinterpret_cast<const clap_event_midi_sysex*> (header);
                // The sysex buffer belongs to the plug-in, so its bytes are copied before the call
                // returns.
                event.sysex.assign (sysex->buffer, sysex->buffer + sysex->size);
                break;
            }
            default:
                break;
        }
    }

    self.events.push_back (std::move (event));
    // The list never refuses an event.
    return true;
}

//==============================================================================
clap_event_note noteEvent (uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel)
{
    clap_event_note e {};
    // Fields in order: size, time, space, type, flags. Only note events carry CLAP_EVENT_IS_LIVE,
    // and note_id -1 targets no particular voice.
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE };
    e.note_id = -1;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    return e;
}

clap_event_note_expression expressionEvent (uint32_t time, int32_t expressionId, int16_t key, double value, uint16_t space)
{
    clap_event_note_expression e {};
    e.header = { sizeof (e), time, space, CLAP_EVENT_NOTE_EXPRESSION, 0 };
    e.expression_id = expressionId;
    e.note_id = -1;
    e.port_index = 0;
    e.channel = 0;
    e.key = key;
    e.value = value;
    return e;
}

clap_event_param_value paramEvent (uint32_t time, clap_id id, double value)
{
    clap_event_param_value e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    e.note_id = -1;
    // -1 in port, channel and key applies the value to the parameter as a whole, not to one note.
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}

clap_event_midi midiEvent (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    return e;
}

clap_event_midi_sysex sysexEvent (uint32_t time, const uint8_t* bytes, uint32_t size)
{
    clap_event_midi_sysex e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
    // Only the pointer is stored, so the caller must keep the bytes alive until process() has used
    // the event.
    e.buffer = bytes;
    e.size = size;
    return e;
}

//==============================================================================
const clap_host_timer_support TestHost::timerSupport {
    [] (const clap_host* h, uint32_t period, clap_id* id)
    {
        // Registration is refused while init() runs. Otherwise ids count up from 1 and are not
        // reused after unregister, so the first timer gets 1 and the second 2.
        auto& self = of (h);

        if (self.initialising)
        {
            self.initMisuse.push_back ("register_timer() during init()");
            return false;
        }

        *id = self.nextTimer++;
        self.timers[*id] = period;
        return true;
    },
    [] (const clap_host* h, clap_id id) { return of (h).timers.erase (id) > 0; }
};

const clap_host_posix_fd_support TestHost::fdSupport {
    [] (const clap_host* h, int fd, uint32_t)
    {
        auto& self = of (h);

        if (self.initialising)
        {
            self.initMisuse.push_back ("register_fd() during init()");
            return false;
        }

        // insert().second is false for a descriptor already watched, so registering it twice
        // fails. modify ignores its flags and succeeds only for watched descriptors.
        return self.fds.insert (fd).second;
    },
    [] (const clap_host* h, int fd, uint32_t) { return of (h).fds.count (fd) > 0; },
    [] (const clap_host* h, int fd) { return of (h).fds.erase (fd) > 0; }
};

const clap_host_params TestHost::paramsSupport {
    [] (const clap_host* h, uint32_t flags)
    {
        // Counts rescans and ORs their flags, so a test can check every flag asked for. clear is
        // ignored and request_flush is only counted.
        ++of (h).rescans;
        of (h).rescanFlags |= flags;
    },
    [] (const clap_host*, clap_id, uint32_t) {},
    [] (const clap_host* h) { ++of (h).flushRequests; }
};

const clap_host_gui TestHost::guiSupport {
    [] (const clap_host*) {},
    [] (const clap_host* h, uint32_t w, uint32_t hgt)
    {
        // Every resize request is recorded and granted; the other gui callbacks do nothing or
        // accept.
        of (h).resizeRequests.emplace_back (w, hgt);
        return true;
    },
    [] (const clap_host*) { return true; },
    [] (const clap_host*) { return true; },
    [] (const clap_host*, bool) {}
};

TestHost::TestHost (HostOptions o) : options (o)
{
    clapHost.clap_version = CLAP_VERSION_VALUE;
    // of() recovers the TestHost from this pointer, so the object must stay at one address while
    // the plug-in lives.
    clapHost.host_data = this;
    clapHost.name = "VEK loader test";
    clapHost.vendor = "VEK-Orvik";
    clapHost.url = "";
    clapHost.version = "1.0";
    clapHost.get_extension = getExtension;
    clapHost.request_restart = requestRestart;
    clapHost.request_process = requestProcess;
    clapHost.request_callback = requestCallback;
}

TestHost& TestHost::of (const clap_host* h)
{
    return *static_cast<TestHost*> (h->host_data);
}

// An extension is offered only while its option is on; every other id gets null.
const void* TestHost::getExtension (const clap_host* h, const char* id)
{
    const auto& o = of (h).options;
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_TIMER_SUPPORT) && o.timers) return &timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT) && o.fds) return &fdSupport;
    if (is (CLAP_EXT_PARAMS) && o.params) return &paramsSupport;
    if (is (CLAP_EXT_GUI) && o.gui) return &guiSupport;
    return nullptr;
}

void TestHost::requestCallback (const clap_host* h)
{
    // Only counted here; pump() answers the request.
    ++of (h).callbackRequests;
}

void TestHost::pump (const clap_plugin* plugin, int waitMs)
{
    // Both extensions are looked up again on each pump, so an instance without them gets no fd or
    // timer calls.
    auto* timerExt = static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    auto* fdExt = static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));

    // Every watched descriptor is polled for readability, with a wait of up to waitMs.
    if (! fds.empty() && fdExt != nullptr)
    {
        std::vector<pollfd> polled;

        for (auto fd : fds)
            polled.push_back ({ fd, POLLIN, 0 });

        // fds is checked again because an earlier on_fd in this loop may have unregistered a
        // descriptor.
        if (poll (polled.data(), polled.size(), waitMs) > 0)
            for (auto& p : polled)
                if (p.revents != 0 && fds.count (p.fd) > 0)
                    fdExt->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
    }
    else if (waitMs > 0)
    {
        // With nothing to watch, a poll over no descriptors just sleeps waitMs.
        poll (nullptr, 0, waitMs);
    }

    if (timerExt != nullptr)
        for (const auto& [id, period] : std::map<clap_id, uint32_t> (timers))
            timerExt->on_timer (plugin, id);

    if (callbackRequests > 0 && options.callbacks)
    {
        // The counter is cleared before the call, so a request made inside on_main_thread is
        // served on the next pump. Several requests fold into one call, and with callbacks off
        // they only accumulate.
        callbackRequests = 0;
        plugin->on_main_thread (plugin);
    }
}

//==============================================================================
clap_istream MemoryStreams::input()
{
    return { this, read };
}

clap_ostream MemoryStreams::output()
{
    return { this, write };
}

int64_t MemoryStreams::read (const clap_istream* stream, void* buffer, uint64_t size)
{
    auto& self = *static_cast<MemoryStreams*> (stream->ctx);

    // Fails only when the read starts at or past failAfter, so a read that starts just below it
    // may still cross it.
    if (self.readPosition >= self.failAfter)
        return -1;

    // At the end this yields 0. For example, 300 bytes with chunk 113 read as 113, 113, 74 and
    // then 0.
    auto n = std::min<uint64_t> (size, self.bytes.size() - self.readPosition);

    if (self.chunk > 0)
        n = std::min<uint64_t> (n, self.chunk);

    if (n > 0) // an empty stream has no bytes to point at
        std::memcpy (buffer, self.bytes.data() + self.readPosition, n);

    self.readPosition += n;
    return (int64_t) n;
}

int64_t MemoryStreams::write (const clap_ostream* stream, const void* buffer, uint64_t size)
{
    auto& self = *static_cast<MemoryStreams*> (stream->ctx);

    // The check is on bytes already written; a write starting below failAfter is stored in full.
    if (self.bytes.size() >= self.failAfter)
        return -1;

    auto n = size;

    if (self.chunk > 0)
        n = std::min<uint64_t> (n, self.chunk);

    auto* bytes = static_cast<const uint8_t*> (buffer);
    self.bytes.insert (self.bytes.end(), bytes, bytes + n);
    return (int64_t) n;
}

clap_id expectedParamId (const std::string& paramId)
{
    uint32_t hash = 0;

    // Bytes count as unsigned and the sum wraps modulo 2^32. For example, "ab" gives 97·31 + 98 =
    // 3105.
    for (unsigned char c : paramId)
        hash = 31u * hash + c;

    return hash & 0x7fffffffu;
}
} // namespace vekclap
