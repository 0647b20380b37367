/*
 * Fills the image pixel by pixel from a xorshift32 generator, one number per pixel: the low byte
 * sets the grey level and the following bits the opacity.
 */
#include "panels/NoiseTexture.h"

#include <cstdint>

juce::Image NoiseTexture::create()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    uint32_t state = 0x2545f491u;
    auto next = [&state]
    {
        // xorshift32: cheap, fixed sequence, good enough for visual grain.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };

    // Row-major order fixes which number lands on which pixel.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto r = next();
            const auto grey = (juce::uint8) (r & 0xff);
            const auto alpha = (juce::uint8) (2 + ((r >> 8) % 10)); // 2 ... 11 of 255: barely visible
            image.setPixelAt (x, y, juce::Colour (grey, grey, grey, alpha));
        }
    return image;
}
