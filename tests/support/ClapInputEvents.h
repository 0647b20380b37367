// CLAP events handed to a plug-in by a test host. Each event is copied into its own 8-byte
// aligned slot, so the list can be filled with any event type and read back through the
// clap_input_events the plug-in sees. The list points at itself, so it is neither copied nor moved.
#pragma once

#include "clap/ClapAbi.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vekclap
{
class InputEvents
{
public:
    InputEvents()
    {
        events.ctx = this;
        events.size = sizeOf;
        events.get = getAt;
    }

    InputEvents (const InputEvents&) = delete;
    InputEvents& operator= (const InputEvents&) = delete;

    template <typename Event>
    void add (const Event& event)
    {
        static_assert (sizeof (Event) <= sizeof (Slot));
        Slot slot {};
        std::memcpy (slot.bytes, &event, sizeof (Event));
        slots.push_back (slot);
    }

    void clear() { slots.clear(); }
    const clap_input_events* list() const { return &events; }

private:
    struct Slot
    {
        alignas (8) unsigned char bytes[128];
    };

    static uint32_t sizeOf (const clap_input_events* list)
    {
        return (uint32_t) static_cast<const InputEvents*> (list->ctx)->slots.size();
    }

    static const clap_event_header* getAt (const clap_input_events* list, uint32_t index)
    {
        auto& self = *static_cast<const InputEvents*> (list->ctx);
        return index < self.slots.size() ? reinterpret_cast<const clap_event_header*> (self.slots[index].bytes) : nullptr;
    }

    std::vector<Slot> slots;
    clap_input_events events {};
};
} // namespace vekclap
