// A small plug-in extension of VEK-Vorn's CLAP layer that hosts never ask for: it lets the
// loader test see what the layer did with events that have no audible or host-visible effect.
#pragma once

#include "clap/ClapAbi.h"

inline constexpr const char* VEK_CLAP_EXT_DIAGNOSTICS = "com.vek-orvik.vek-vorn.diagnostics";

extern "C" struct vek_clap_diagnostics
{
    // Events handed to the processor's handleDirectEvent since the instance was created.
    uint32_t (*direct_events_taken) (const clap_plugin* plugin);

    // MIDI events the layer did not hand to the processor since the instance was created: system
    // exclusive longer than a MIDI buffer holds, and anything that found no room.
    uint32_t (*midi_events_dropped) (const clap_plugin* plugin);
};
