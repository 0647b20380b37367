// Fuzz target: system-exclusive messages (tone, parameter and bulk messages and anything
// else), fed as MIDI through block processing and imported by the system-exclusive handler.
//
// Input: one flag byte (bit 0: save imported tones as preset files), then the message bodies
// separated by 0xF7; each body is sent as F0 <body> F7 at a sample position of the block.
// Block processing dispatches them to the handler as a host's MIDI would reach it.
#include "FuzzSupport.h"

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vekfuzz::startProcess();
    vekfuzz::rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& r = vekfuzz::rig();
    auto& core = *r.core;
    const bool saveToFile = (data[0] & 1) != 0;
    core.sysexToPresetFiles = saveToFile;
    if (auto* enabled = core.getParams().getParameter (vek::paramSysexEnabled))
        enabled->setValueNotifyingHost (1.0f);

    constexpr int blockSize = 256;
    int count = 0;
    juce::MidiBuffer midi;
    size_t start = 1;
    for (size_t i = 1; i <= size; ++i)
    {
        if (i == size || data[i] == 0xF7)
        {
            auto message = juce::MidiMessage::createSysExMessage (data + start, (int) (i - start));
            midi.addEvent (message, (count++ * 37) % blockSize);
            start = i + 1;
        }
    }

    // Block processing takes the messages on the audio side as a host would deliver them.
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    core.processBlock (audio, midi);

    // Imports that save files are handed to the message thread; run them now.
    r.sysex().deliverPendingWork();

    vekfuzz::checkAfterLoad (r);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            VEK_FUZZ_CHECK (std::isfinite (audio.getSample (channel, i)), "block sample %d not finite", i);

    // Imported tones land in one folder below the preset folder and nowhere else.
    const auto folder = r.sysex().getDirectory ({});
    if (folder.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            VEK_FUZZ_CHECK (entry.getFile().getParentDirectory() == folder && entry.getFile().hasFileExtension ("vekvornex"),
                            "import wrote %s", entry.getFile().getFullPathName().toRawUTF8());
        folder.deleteRecursively();
    }

    // Outgoing messages the import queued are drained, as block processing would.
    juce::MidiMessage outgoing;
    while (r.sysex().popOutgoing (outgoing)) {}
    return 0;
}
