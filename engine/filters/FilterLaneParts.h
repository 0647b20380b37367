#pragma once

// What FilterLanes keeps in lanes: the states of up to 24 filter chains (streams: a mono
// voice's chain, or one channel of a unison voice), each quantity as one array with a slot per
// stream, so that four or eight neighbouring streams load into one vector as they are. The
// states stay here from sample to sample while the same streams come again; the lane width only
// decides how many streams a kernel takes at once, so both kernels run on the same layout and
// give the same results bit for bit.
//
// Plain data only: the kernels' units (one of them built for AVX2) include this header and must
// not share any compiled function with the rest of the system.
namespace FilterLaneParts
{
constexpr int maxStreams = 24;
constexpr int slabStreams = 8;

// The states and coefficients of one all-pass chain (hiir::AllPassChain<N>) per stream.
template <int N>
struct ChainStates
{
    alignas (32) float coef[N][slabStreams];
    alignas (32) float x[N][slabStreams];
    alignas (32) float y[N][slabStreams];
};

// The states of eight streams side by side. A group of lanes (all eight, or four starting at
// slot 0 or 4) finds each of its values at a fixed distance from the slab.
struct alignas (32) Slab
{
    // The two state-variable stages' states.
    float firstS1[slabStreams];
    float firstS2[slabStreams];
    float secondS1[slabStreams];
    float secondS2[slabStreams];
    // All bits set for the streams of the one-channel path (no input gain), else zero.
    float monoMask[slabStreams];

    // The half-band stages: the upsampler's two paths (two cells each), the four-to-two
    // downsampler's (four cells each) and the two-to-one downsampler's (two cells each).
    ChainStates<2> up0, up1;
    ChainStates<4> down0, down1;
    ChainStates<2> last0, last1;
};

struct alignas (32) Block
{
    Slab slabs[maxStreams / slabStreams];

    // Per sample, by stream: the two sub-samples in, and the output at the sample rate out.
    alignas (32) float inA[maxStreams];
    alignas (32) float inB[maxStreams];
    alignas (32) float out[maxStreams];
    // Each stream's handler record (FilterHandler::LaneValues as nine floats: g, twoG, loopGain,
    // clipScale, clipFactor, peakState, peakValue, firstGain, secondGain), read every sample.
    const float* record[maxStreams];
};

// One sample of streams 0 .. lanes - 1 (a multiple of four) of a block, per instruction set.
// runAvx2 may only be called where the processor has AVX2.
void runSse2 (Block& block, int lanes) noexcept;
void runAvx2 (Block& block, int lanes) noexcept;
} // namespace FilterLaneParts
