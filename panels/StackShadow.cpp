/*
 * Implements Stack Blur over single bytes and uses it to paint path shadows. applyStackBlur blurs
 * every row and then every column through blurLine, which slides a weighted window along a strided
 * line and divides with the multiplier and shift tables. The three path routines of StackShadow
 * each choose a shape for render. render rasterises the path into a white-on-transparent
 * single-channel mask that covers only the visible part of the shadow, blurs the mask and paints
 * the shadow colour through it. drawForImage skips the mask and blurs the caller's image directly.
 */
#include "panels/StackShadow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Both tables have 255 entries, so any radius from 0 to 254 indexes them, and applyStackBlur keeps
// the radius inside that range.
const unsigned short stackblur_mul[255] = {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259,
};

const unsigned char stackblur_shr[255] = {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

namespace
{
// One Stack Blur run over `count` bytes that lie `step` bytes apart, in place. The stack
// holds 2r + 1 entries; positions beyond either end repeat the end pixel. Reads always run
// ahead of writes, so the line can be blurred where it lies.
void blurLine (uint8_t* line, int count, ptrdiff_t step, int r, std::vector<uint8_t>& stack)
{
    // The window holds 2r + 1 samples with triangular weights: r + 1 at the centre, falling by one
    // towards each side, for a total weight of (r + 1)^2.
    const int div = 2 * r + 1;
    const int last = count - 1;
    const uint64_t mul = stackblur_mul[r];
    const unsigned shr = stackblur_shr[r];

    // Sums stay within 255 * (r + 1)^2 < 2^24, but the product with the multiplier needs
    // 32 unsigned bits at the largest radius: 64 bits leave no doubt.
    uint64_t sum = 0, sumIn = 0, sumOut = 0;

    // The left half and the centre are primed with the first pixel, standing in for positions
    // before the line start; sumOut collects this half.
    const uint8_t first = line[0];
    for (int i = 0; i <= r; ++i)
    {
        stack[(size_t) i] = first;
        sum += (uint64_t) first * (uint64_t) (i + 1);
        sumOut += first;
    }
    for (int i = 1; i <= r; ++i)
    {
        const uint8_t p = line[(ptrdiff_t) std::min (i, last) * step];
        stack[(size_t) (i + r)] = p;
        sum += (uint64_t) p * (uint64_t) (r + 1 - i);
        sumIn += p;
    }

    // stackPos marks the centre entry; readPos marks the last pixel already loaded.
    int stackPos = r;
    int readPos = std::min (r, last);

    for (int x = 0; x < count; ++x)
    {
        // The output is written before the window moves, so the first write uses the primed sums.
        line[(ptrdiff_t) x * step] = (uint8_t) ((sum * mul) >> shr);

        // Advances one pixel: drop the outgoing half, overwrite the oldest entry with the next
        // pixel, then, as the centre moves on, shift one entry from the incoming half to the
        // outgoing one.
        sum -= sumOut;
        int start = stackPos + div - r;
        if (start >= div)
            start -= div;
        sumOut -= stack[(size_t) start];

        // Past the end, readPos stays on the last pixel, so that pixel repeats.
        if (readPos < last)
            ++readPos;
        const uint8_t p = line[(ptrdiff_t) readPos * step];
        stack[(size_t) start] = p;
        sumIn += p;
        sum += sumIn;

        if (++stackPos >= div)
            stackPos = 0;
        const uint8_t s = stack[(size_t) stackPos];
        sumOut += s;
        sumIn -= s;
    }
}
} // namespace

void applyStackBlur (juce::Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;

    // Clamping keeps the table index in range and the stack at least 5 entries long.
    const int r = (int) std::clamp (radius, 2u, 254u);
    const int width = image.getWidth();
    const int height = image.getHeight();

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // A single-channel image has one byte per pixel; in any other format the first byte of
    // each pixel is blurred, and rows are addressed by the image's own line stride.
    const ptrdiff_t pixelStride = data.pixelStride;
    const ptrdiff_t lineStride = data.lineStride;

    // One stack buffer is reused for every line.
    std::vector<uint8_t> stack ((size_t) (2 * r + 1));

    // A horizontal pass, then a vertical one over its result: two one-dimensional passes make the
    // two-dimensional blur.
    for (int y = 0; y < height; ++y)
        blurLine (data.getLinePointer (y), width, pixelStride, r, stack);

    for (int x = 0; x < width; ++x)
        blurLine (data.getPixelPointer (x, 0), height, lineStride, r, stack);
}

void StackShadow::drawOuterShadowForPath (juce::Graphics& g, juce::Path const& path) const
{
    render (g, path, Shape::filled, 0.0f);
}

void StackShadow::drawInnerShadowForPath (juce::Graphics& g, juce::Path const& path) const
{
    render (g, path, Shape::innerEdge, 0.0f);
}

void StackShadow::drawForPath (juce::Graphics& g, juce::Path const& path, float strokeThickness) const
{
    render (g, path, Shape::outline, strokeThickness);
}

void StackShadow::drawForImage (juce::Image& image) const
{
    // A negative radius becomes 0 here, and applyStackBlur raises anything under 2 to 2.
    applyStackBlur (image, (unsigned int) std::max (0, radius));
}

void StackShadow::render (juce::Graphics& g, juce::Path const& path, Shape shape, float strokeThickness) const
{
    const auto bounds = path.getBounds();
    // Integer bounds enclose the float bounds: a path from x 3.4 to 10.2 gives left 3 and width 8.
    const int left = (int) std::floor (bounds.getX());
    const int top = (int) std::floor (bounds.getY());
    const int pw = (int) std::ceil (bounds.getRight()) - left;
    const int ph = (int) std::ceil (bounds.getBottom()) - top;

    // A filled shape without area gives nothing to shade, and the spread's scale factors
    // below would divide by zero. A stroked outline has the stroke's width, so a straight
    // line still glows; only an empty path has nothing to stroke.
    if (shape == Shape::outline ? (pw <= 0 && ph <= 0) : (pw <= 0 || ph <= 0))
        return;

    const int r = std::max (0, radius);
    // Covers the offset path grown by radius + 1 on every side so that the blur can fade out: pw
    // 20 with r 4 gives a width of 30.
    const juce::Rectangle<int> area (left + offset.x - r - 1, top + offset.y - r - 1,
                                     std::max (0, pw + 2 * r + 2), std::max (0, ph + 2 * r + 2));
    // Renders only the part of the shadow that can reach the clip. The clip is widened by r + 1 so
    // that pixels just outside it still feed the blur of those inside.
    const auto visible = area.getIntersection (g.getClipBounds().expanded (r + 1));
    if (visible.getWidth() <= 2 || visible.getHeight() <= 2)
        return;

    // The mask starts cleared; path coverage becomes the alpha painted later.
    juce::Image mask (juce::Image::SingleChannel, visible.getWidth(), visible.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);

        const auto origin = visible.getPosition().toFloat();
        // Maps component coordinates into mask coordinates with the shadow offset applied, so mask
        // pixel (0, 0) is the top-left of visible.
        const float shiftX = (float) offset.x - origin.x;
        const float shiftY = (float) offset.y - origin.y;
        // The spread scales about the middle of the visible area, taken in the component's
        // coordinates; with a spread of 0 the scale is 1 and the point does not matter.
        const float cx = origin.x + (float) (visible.getWidth() / 2);
        const float cy = origin.y + (float) (visible.getHeight() / 2);

        auto moveAndScale = [&] (float sx, float sy)
        {
            return juce::AffineTransform::translation (shiftX, shiftY)
                .followedBy (juce::AffineTransform::scale (sx, sy, cx, cy));
        };

        switch (shape)
        {
            case Shape::filled:
            {
                // Grows the fill by about spread pixels across: pw 40 with spread 4 gives sx =
                // 1.1, so 44 pixels.
                const float sx = 1.0f + (float) spread / (float) pw;
                const float sy = 1.0f + (float) spread / (float) ph;
                mg.fillPath (path, moveAndScale (sx, sy));
                break;
            }
            case Shape::innerEdge:
            {
                // Shrinks by the same ratio and strokes 2 * spread + 1 wide; spread 3 gives a
                // 7-pixel stroke.
                const float sx = 1.0f - (float) spread / (float) pw;
                const float sy = 1.0f - (float) spread / (float) ph;
                mg.strokePath (path, juce::PathStrokeType ((float) (2 * spread + 1), juce::PathStrokeType::mitered,
                                                           juce::PathStrokeType::butt),
                               moveAndScale (sx, sy));
                break;
            }
            case Shape::outline:
                // Outlines get no spread scaling, only the translation.
                mg.strokePath (path, juce::PathStrokeType (strokeThickness, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::rounded),
                               juce::AffineTransform::translation (shiftX, shiftY));
                break;
        }
    }

    // An r of 0 or 1 is raised to 2 inside applyStackBlur.
    applyStackBlur (mask, (unsigned int) r);

    g.setColour (colour);
    if (shape == Shape::innerEdge)
    {
        // The inner shadow is clipped to the path so nothing shows outside it, and ScopedSaveState
        // restores the clip afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        // With the last argument true, the mask's alpha is filled with the current colour instead
        // of drawing the mask's own pixels.
        g.drawImageAt (mask, visible.getX(), visible.getY(), true);
    }
    else
    {
        g.drawImageAt (mask, visible.getX(), visible.getY(), true);
    }
}
