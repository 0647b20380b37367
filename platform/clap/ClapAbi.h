// Binary interface of CLAP 1.2 as far as VEK-Vorn uses it, declared from the public CLAP
// documentation for Linux x86-64. Hosts read these structs directly, so every size and every
// offset a host touches is pinned by a static_assert below. Plain C layout, no JUCE: the plug-in
// layer, the processor (note expressions) and the loader test all include this header.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Parameter, port and timer ids are 32-bit; CLAP_INVALID_ID, the all-ones value, marks no id.
typedef uint32_t clap_id;

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// These forward declarations let the factory and entry function pointers name plugin and host
// types before they are defined.
struct clap_plugin;
struct clap_host;

//==============================================================================
// Entry, factory, descriptor, plug-in and host.

struct clap_plugin_entry
{
    // Layout: version at 0, 4 bytes of padding, then init, deinit and get_factory at 16, 24 and
    // 32, for 40 bytes.
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit) (void);
    // Takes a factory id such as CLAP_PLUGIN_FACTORY_ID and returns an untyped pointer that the
    // caller casts to the matching factory struct.
    const void* (*get_factory) (const char* factory_id);
};

struct clap_plugin_descriptor
{
    // After the 16-byte version block, nine pointers follow at 8-byte steps: id at 16, version at
    // 64 and features at 80, for 88 bytes.
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
};

struct clap_plugin_factory
{
    // Each call gets the factory itself as its first argument, so one function table can serve any
    // number of factories; three pointers make 24 bytes.
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

struct clap_process;

struct clap_plugin
{
    // Layout: desc at 0, plugin_data at 8, then ten callbacks from init at 16 to on_main_thread at
    // 88, for 96 bytes. process is the eighth callback, at 16 + 7 * 8 = 72.
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    // Returns one of the CLAP_PROCESS_* statuses below.
    int32_t (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

struct clap_host
{
    // Layout: version at 0, host_data at 16, then four strings at 24 to 48. The four callbacks sit
    // at 56 to 80, with get_extension at 56 and request_callback at 80, for 88 bytes.
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

//==============================================================================
// Events.

struct clap_event_header
{
    // Fields of 4, 4, 2, 2 and 4 bytes pack into 16 with no gaps. type is read together with
    // space_id, and size is the byte size of the whole event that contains this header.
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

struct clap_event_note
{
    // Layout: header 0-15, note_id at 16, port_index at 20, channel at 22 and key at 24. Bytes
    // 26-31 are padding, so the double velocity lands on an 8-byte boundary at 32, for 40 bytes.
    clap_event_header header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
};

struct clap_event_note_expression
{
    clap_event_header header;
    // Same 40 bytes as a note event, but the extra expression_id at 16 shifts note_id to 20 and
    // key to 28. The padding shrinks to 30-31, so value still sits at 32.
    int32_t expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct clap_event_param_value
{
    // The pointer cookie must sit on 8 bytes, so 4 bytes of padding follow param_id at 16 and
    // cookie lands at 24. note_id at 32 and key at 40 are followed by padding to 48 for value, for
    // 56 bytes.
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct clap_event_param_mod
{
    // Identical layout to the parameter value event, with amount in value's place at 48.
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};

struct clap_event_param_gesture
{
    // Only 4-byte fields, so no tail padding: 16 + 4 = 20 bytes.
    clap_event_header header;
    clap_id param_id;
};

struct clap_event_transport
{
    clap_event_header header;
    // Which of the following fields hold data is given by the CLAP_TRANSPORT_* bits in these
    // flags. Padding at 20-23 puts song_pos_beats at 24.
    uint32_t flags;
    // For example, 2.5 beats is stored as 2.5 * 2147483648 = 5368709120.
    int64_t song_pos_beats;   // fixed point, 1.0 == 1 << 31
    int64_t song_pos_seconds; // fixed point, 1.0 == 1 << 31
    double tempo;
    double tempo_inc;
    int64_t loop_start_beats;
    int64_t loop_end_beats;
    int64_t loop_start_seconds;
    int64_t loop_end_seconds;
    // bar_start is at 88, bar_number at 96, and the two 2-byte signature fields at 100 and 102,
    // for 104 bytes with no tail padding.
    int64_t bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct clap_event_midi
{
    // port_index at 16 and the three raw MIDI bytes at 18-20. The struct's 4-byte alignment rounds
    // 21 up to 24.
    clap_event_header header;
    uint16_t port_index;
    uint8_t data[3];
};

struct clap_event_midi_sysex
{
    // Padding after port_index at 16 puts buffer at 24 and size at 32. Alignment to the pointer
    // rounds the struct to 40 bytes.
    clap_event_header header;
    uint16_t port_index;
    const uint8_t* buffer;
    uint32_t size;
};

struct clap_input_events
{
    // The host owns the list; entries are read by index from 0 to size() - 1. Each returned header
    // is cast to the event struct its type names.
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // try_push reports whether the host took the event; one context pointer and one function make
    // 16 bytes.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

//==============================================================================
// Process.

struct clap_audio_buffer
{
    // data32 and data64 are two channel arrays for the two sample widths. channel_count is at 16,
    // latency at 20 and the 64-bit constant_mask at 24, one bit per channel, for 32 bytes.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

struct clap_process
{
    // Layout: steady_time at 0, frames_count at 8 with padding to 16, then transport, inputs and
    // outputs pointers at 16, 24 and 32. The two counts at 40 and 44 are followed by the event
    // lists at 48 and 56, for 64 bytes.
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

//==============================================================================
// Plug-in extensions.

struct clap_audio_port_info
{
    clap_id id;
    // name fills bytes 4-259, so flags is at 260 and channel_count at 264. Padding puts the
    // port_type pointer at 272 and in_place_pair at 280, for 288 bytes.
    char name[256];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

struct clap_note_port_info
{
    // Three 4-byte fields, then name at 12 to 267. With no pointer the struct stays 4-aligned at
    // 268 bytes.
    clap_id id;
    // supported_dialects is a mask of CLAP_NOTE_DIALECT_* bits, and preferred_dialect is one of
    // them.
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[256];
};

struct clap_plugin_note_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

struct clap_param_info
{
    // Layout: id 0, flags 4, cookie 8, name 16-271, module 272-1295. The three doubles are at
    // 1296, 1304 and 1312, for 1320 bytes.
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[256];
    char module[1024];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    // Six function pointers make 48 bytes. flush carries parameter events in and out without a
    // process call.
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_istream
{
    void* ctx;
    // read gets at most size bytes into buffer and returns a signed byte count; write mirrors it.
    // Both carry the saved state in the state extension.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_window
{
    // api names the windowing system, such as CLAP_WINDOW_API_X11. The union holds the native
    // handle in 8 bytes at offset 8; on Linux x86-64 unsigned long is 8 bytes, so x11 fits the
    // same slot, for 16 bytes.
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    // Three bools at 0, 1 and 2 and a padding byte put the two ratios at 4 and 8, for 12 bytes.
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui
{
    // Fifteen function pointers make 120 bytes. set_parent is the eleventh, at 10 * 8 = 80, and
    // hide the last, at 112.
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_plugin_latency
{
    // Reports the plug-in's latency as a count of samples.
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_plugin_timer_support
{
    // timer_id is the id that register_timer returned.
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_plugin_posix_fd_support
{
    // flags is a mask of the CLAP_POSIX_FD_* bits.
    void (*on_fd) (const clap_plugin* plugin, int fd, uint32_t flags);
};

struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    // mode is CLAP_RENDER_REALTIME or CLAP_RENDER_OFFLINE.
    bool (*set) (const clap_plugin* plugin, int32_t mode);
};

//==============================================================================
// Host extensions.

struct clap_host_params
{
    // rescan takes CLAP_PARAM_RESCAN_* bits; request_flush asks the host to call the plug-in's
    // params flush.
    void (*rescan) (const clap_host* host, uint32_t flags);
    void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags);
    void (*request_flush) (const clap_host* host);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

struct clap_host_timer_support
{
    // register_timer writes the new id through timer_id; that id is later passed to on_timer and
    // unregister_timer.
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

struct clap_host_posix_fd_support
{
    // These functions take the same CLAP_POSIX_FD_* masks that on_fd receives.
    bool (*register_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

struct clap_host_latency
{
    void (*changed) (const clap_host* host);
};

struct clap_host_state
{
    // Tells the host that the plug-in's saved state has changed.
    void (*mark_dirty) (const clap_host* host);
};

} // extern "C"

//==============================================================================
// Ids and constants.

inline constexpr clap_version_t CLAP_VERSION_VALUE { 1, 2, 0 };
// All bits set, 4294967295, marks no id.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Passed to the entry's get_factory to fetch the plug-in factory.
inline constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";
// These extension ids are the strings a host passes to the plug-in's get_extension and the plug-in
// passes to the host's.
inline constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
inline constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
inline constexpr const char* CLAP_EXT_PARAMS = "clap.params";
inline constexpr const char* CLAP_EXT_STATE = "clap.state";
inline constexpr const char* CLAP_EXT_GUI = "clap.gui";
inline constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
inline constexpr const char* CLAP_EXT_TAIL = "clap.tail";
inline constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
inline constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
inline constexpr const char* CLAP_EXT_RENDER = "clap.render";
inline constexpr const char* CLAP_EXT_LOG = "clap.log";
inline constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";

inline constexpr const char* CLAP_WINDOW_API_X11 = "x11";
inline constexpr const char* CLAP_PORT_STEREO = "stereo";

// The event type values below hold for headers with this space_id.
inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

inline constexpr uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
inline constexpr uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// These values go in clap_event_header.type and select which event struct follows the header.
inline constexpr uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr uint16_t CLAP_EVENT_NOTE_OFF = 1;
inline constexpr uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
inline constexpr uint16_t CLAP_EVENT_NOTE_END = 3;
inline constexpr uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
inline constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
inline constexpr uint16_t CLAP_EVENT_MIDI = 10;
inline constexpr uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
inline constexpr uint16_t CLAP_EVENT_MIDI2 = 12;

// These values go in clap_event_note_expression.expression_id.
inline constexpr int32_t CLAP_NOTE_EXPRESSION_VOLUME = 0;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_PAN = 1;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_TUNING = 2;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_VIBRATO = 3;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_EXPRESSION = 4;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5;
inline constexpr int32_t CLAP_NOTE_EXPRESSION_PRESSURE = 6;

// Bits of clap_event_transport.flags; for example, tempo plus playing is 1 | 16 = 17.
inline constexpr uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
inline constexpr uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
inline constexpr uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
inline constexpr uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
inline constexpr uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;
inline constexpr uint32_t CLAP_TRANSPORT_IS_RECORDING = 1u << 5;
inline constexpr uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
inline constexpr uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;
// 2147483648; dividing a stored position by this gives beats or seconds as a real number.
inline constexpr int64_t CLAP_FIXEDPOINT_FACTOR = int64_t (1) << 31;

// process returns one of these values.
inline constexpr int32_t CLAP_PROCESS_ERROR = 0;
inline constexpr int32_t CLAP_PROCESS_CONTINUE = 1;
inline constexpr int32_t CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr int32_t CLAP_PROCESS_TAIL = 3;
inline constexpr int32_t CLAP_PROCESS_SLEEP = 4;

inline constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;

// Bits of a note port's dialect mask; supporting CLAP and MPE gives 1 | 4 = 5.
inline constexpr uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

// Bits of clap_param_info.flags; the values jump from 1 << 10 to 1 << 15. Stepped and automatable
// together give 1 | 32 = 33.
inline constexpr uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;
inline constexpr uint32_t CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr uint32_t CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr uint32_t CLAP_PARAM_IS_BYPASS = 1u << 4;
inline constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6;
inline constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7;
inline constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8;
inline constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9;
inline constexpr uint32_t CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr uint32_t CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;

// Bits for the host's params rescan.
inline constexpr uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
inline constexpr uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;

inline constexpr uint32_t CLAP_POSIX_FD_READ = 1u << 0;
inline constexpr uint32_t CLAP_POSIX_FD_WRITE = 1u << 1;
inline constexpr uint32_t CLAP_POSIX_FD_ERROR = 1u << 2;

inline constexpr int32_t CLAP_RENDER_REALTIME = 0;
inline constexpr int32_t CLAP_RENDER_OFFLINE = 1;

//==============================================================================
// Layout checks (x86-64). A host reads these structs byte for byte.

#if defined(__x86_64__) || defined(_M_X64)
static_assert (sizeof (clap_version_t) == 12);
// Each assert below fails the build if the compiler's layout drifts from the offsets derived
// above.
static_assert (sizeof (clap_plugin_entry) == 40);
static_assert (offsetof (clap_plugin_entry, init) == 16);
static_assert (offsetof (clap_plugin_entry, deinit) == 24);
static_assert (offsetof (clap_plugin_entry, get_factory) == 32);
static_assert (sizeof (clap_plugin_factory) == 24);
static_assert (sizeof (clap_plugin_descriptor) == 88);
static_assert (offsetof (clap_plugin_descriptor, id) == 16);
static_assert (offsetof (clap_plugin_descriptor, version) == 64);
static_assert (offsetof (clap_plugin_descriptor, features) == 80);
static_assert (sizeof (clap_plugin) == 96);
static_assert (offsetof (clap_plugin, init) == 16);
static_assert (offsetof (clap_plugin, activate) == 32);
static_assert (offsetof (clap_plugin, process) == 72);
static_assert (offsetof (clap_plugin, get_extension) == 80);
static_assert (offsetof (clap_plugin, on_main_thread) == 88);
static_assert (sizeof (clap_host) == 88);
static_assert (offsetof (clap_host, host_data) == 16);
static_assert (offsetof (clap_host, get_extension) == 56);
static_assert (offsetof (clap_host, request_callback) == 80);
static_assert (sizeof (clap_process) == 64);
static_assert (offsetof (clap_process, frames_count) == 8);
static_assert (offsetof (clap_process, transport) == 16);
static_assert (offsetof (clap_process, audio_outputs) == 32);
static_assert (offsetof (clap_process, audio_inputs_count) == 40);
static_assert (offsetof (clap_process, audio_outputs_count) == 44);
static_assert (offsetof (clap_process, in_events) == 48);
static_assert (offsetof (clap_process, out_events) == 56);
static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (offsetof (clap_audio_buffer, channel_count) == 16);
static_assert (offsetof (clap_audio_buffer, constant_mask) == 24);
static_assert (sizeof (clap_event_header) == 16);
static_assert (offsetof (clap_event_header, time) == 4);
static_assert (offsetof (clap_event_header, space_id) == 8);
static_assert (offsetof (clap_event_header, type) == 10);
static_assert (offsetof (clap_event_header, flags) == 12);
static_assert (sizeof (clap_event_note) == 40);
static_assert (offsetof (clap_event_note, note_id) == 16);
static_assert (offsetof (clap_event_note, port_index) == 20);
static_assert (offsetof (clap_event_note, channel) == 22);
static_assert (offsetof (clap_event_note, key) == 24);
static_assert (offsetof (clap_event_note, velocity) == 32);
static_assert (sizeof (clap_event_note_expression) == 40);
static_assert (offsetof (clap_event_note_expression, expression_id) == 16);
static_assert (offsetof (clap_event_note_expression, note_id) == 20);
static_assert (offsetof (clap_event_note_expression, channel) == 26);
static_assert (offsetof (clap_event_note_expression, key) == 28);
static_assert (offsetof (clap_event_note_expression, value) == 32);
static_assert (sizeof (clap_event_param_value) == 56);
static_assert (offsetof (clap_event_param_value, param_id) == 16);
static_assert (offsetof (clap_event_param_value, cookie) == 24);
static_assert (offsetof (clap_event_param_value, note_id) == 32);
static_assert (offsetof (clap_event_param_value, key) == 40);
static_assert (offsetof (clap_event_param_value, value) == 48);
static_assert (sizeof (clap_event_param_mod) == 56);
static_assert (offsetof (clap_event_param_mod, amount) == 48);
// A gesture event has no 8-byte member, so it ends at 20 rather than 24.
static_assert (sizeof (clap_event_param_gesture) == 20);
static_assert (sizeof (clap_event_transport) == 104);
static_assert (offsetof (clap_event_transport, flags) == 16);
static_assert (offsetof (clap_event_transport, song_pos_beats) == 24);
static_assert (offsetof (clap_event_transport, tempo) == 40);
static_assert (offsetof (clap_event_transport, bar_start) == 88);
static_assert (offsetof (clap_event_transport, bar_number) == 96);
static_assert (offsetof (clap_event_transport, tsig_num) == 100);
static_assert (offsetof (clap_event_transport, tsig_denom) == 102);
static_assert (sizeof (clap_event_midi) == 24);
static_assert (offsetof (clap_event_midi, data) == 18);
static_assert (sizeof (clap_event_midi_sysex) == 40);
static_assert (offsetof (clap_event_midi_sysex, buffer) == 24);
static_assert (offsetof (clap_event_midi_sysex, size) == 32);
static_assert (sizeof (clap_input_events) == 24);
static_assert (sizeof (clap_output_events) == 16);
static_assert (sizeof (clap_audio_port_info) == 288);
static_assert (offsetof (clap_audio_port_info, flags) == 260);
static_assert (offsetof (clap_audio_port_info, channel_count) == 264);
static_assert (offsetof (clap_audio_port_info, port_type) == 272);
static_assert (offsetof (clap_audio_port_info, in_place_pair) == 280);
// 268 is not a multiple of 8 because this struct holds no pointer or double.
static_assert (sizeof (clap_note_port_info) == 268);
static_assert (offsetof (clap_note_port_info, name) == 12);
static_assert (sizeof (clap_param_info) == 1320);
static_assert (offsetof (clap_param_info, cookie) == 8);
static_assert (offsetof (clap_param_info, name) == 16);
static_assert (offsetof (clap_param_info, module) == 272);
static_assert (offsetof (clap_param_info, min_value) == 1296);
static_assert (offsetof (clap_param_info, max_value) == 1304);
static_assert (offsetof (clap_param_info, default_value) == 1312);
static_assert (sizeof (clap_plugin_audio_ports) == 16);
static_assert (sizeof (clap_plugin_note_ports) == 16);
static_assert (sizeof (clap_plugin_params) == 48);
static_assert (sizeof (clap_istream) == 16);
static_assert (sizeof (clap_ostream) == 16);
static_assert (sizeof (clap_plugin_state) == 16);
// The size is 16 whether the union is read as a pointer or as x11.
static_assert (sizeof (clap_window) == 16);
static_assert (offsetof (clap_window, x11) == 8);
static_assert (sizeof (clap_gui_resize_hints) == 12);
static_assert (offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert (sizeof (clap_plugin_gui) == 120);
static_assert (offsetof (clap_plugin_gui, set_parent) == 80);
static_assert (offsetof (clap_plugin_gui, hide) == 112);
static_assert (sizeof (clap_plugin_latency) == 8);
static_assert (sizeof (clap_plugin_tail) == 8);
static_assert (sizeof (clap_plugin_timer_support) == 8);
static_assert (sizeof (clap_plugin_posix_fd_support) == 8);
static_assert (sizeof (clap_plugin_render) == 16);
static_assert (sizeof (clap_host_params) == 24);
static_assert (sizeof (clap_host_gui) == 40);
static_assert (sizeof (clap_host_timer_support) == 16);
// Twenty-four bytes for three function pointers.
static_assert (sizeof (clap_host_posix_fd_support) == 24);
#endif
