/*
 * Gives every one of the six slots its own neutral record at construction.
 */
#include "engine/VoiceTuningHandler.h"

VoiceTuningHandler::VoiceTuningHandler()
    : tunings (new std::unique_ptr<VoiceTuning>[6])
{
    for (int i = 0; i < count; ++i)
        tunings[(size_t) i] = std::make_unique<VoiceTuning>();
}
