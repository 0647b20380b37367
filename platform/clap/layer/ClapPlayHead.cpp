/*
 * Turns the host's transport, copied once per block, into JUCE position info for the first sample
 * of the current sub-block: the block's beat and seconds positions are moved forward by the
 * sub-block's offset at the block's tempo and sample rate.
 */
#include "ClapPlayHead.h"

namespace vek::clap
{
// Each new block starts again at offset 0; the transport is copied, so the host's pointer need not
// outlive this call.
void ClapPlayHead::setBlock (const clap_event_transport* transport, double sampleRate) noexcept
{
    hasTransport = transport != nullptr;

    if (hasTransport)
        block = *transport;

    // A rate of zero or less would make the seconds division below meaningless.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    offset = 0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    // Without a transport the host tells us nothing; the processor then keeps its own defaults.
    if (! hasTransport)
        return {};

    PositionInfo info;
    const auto seconds = (double) offset / rate;
    const auto flags = block.flags;
    double bpm = 0.0;

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && block.tempo > 0.0)
    {
        bpm = block.tempo;
        info.setBpm (bpm);
    }

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && block.tsig_num > 0 && block.tsig_denom > 0)
        info.setTimeSignature (TimeSignature { (int) block.tsig_num, (int) block.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        // Without a valid tempo bpm stays 0 and the beat position is not advanced; at 120 bpm, an
        // offset of 22050 samples at 44100 Hz adds 0.5 s, which is one beat.
        const auto beatsPerSecond = bpm / 60.0;
        info.setPpqPosition ((double) block.song_pos_beats / (double) CLAP_FIXEDPOINT_FACTOR + seconds * beatsPerSecond);
        // Bar start and bar count stay those of the block's start, even for a sub-block that
        // crosses a bar line.
        info.setPpqPositionOfLastBarStart ((double) block.bar_start / (double) CLAP_FIXEDPOINT_FACTOR);
        info.setBarCount ((int64_t) block.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { (double) block.loop_start_beats / (double) CLAP_FIXEDPOINT_FACTOR,
                                             (double) block.loop_end_beats / (double) CLAP_FIXEDPOINT_FACTOR });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const auto songSeconds = (double) block.song_pos_seconds / (double) CLAP_FIXEDPOINT_FACTOR + seconds;
        info.setTimeInSeconds (songSeconds);
        // 2.5 s at 48000 Hz gives 120000 samples.
        info.setTimeInSamples ((int64_t) std::llround (songSeconds * rate));
    }

    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}
} // namespace vek::clap
