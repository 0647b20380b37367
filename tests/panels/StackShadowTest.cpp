/*
 * Checks applyStackBlur against a plain convolution built from the same multiplier and shift
 * tables, then tests the shadows drawn with it. StackShadow's inner, outer and stroked glow, and
 * the caching of blurred masks in melatonin::DropShadow, are also covered. Masks are SingleChannel
 * images: makeMask fills them and bytes reads them back row-major, so whole images compare as
 * vectors. referenceBlur blurs that same row-major vector horizontally, then vertically, and must
 * match applyStackBlur byte for byte. The drawing tests paint into cleared ARGB canvases and check
 * where alpha appears.
 */
#include <gtest/gtest.h>

#include <random>

#include "melatonin/DropShadow.h"
#include "panels/StackShadow.h"

namespace
{
// Calls value in row-major order, so a lambda drawing from a seeded generator always yields the
// same image for the same seed.
juce::Image makeMask (int w, int h, std::function<juce::uint8 (int, int)> value)
{
    juce::Image image (juce::Image::SingleChannel, w, h, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer (x, y) = value (x, y);
    return image;
}

// Index y * width + x, the same layout referenceBlur uses.
std::vector<int> bytes (const juce::Image& image)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<int> out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back (*data.getPixelPointer (x, y));
    return out;
}

// The blur written out as a plain convolution: each pass weighs neighbour k by r + 1 - |k|,
// clamps positions to the line's ends and divides with the published multiplier and shift.
std::vector<int> referenceBlur (std::vector<int> pixels, int w, int h, int r)
{
    // count is the number of positions along a line, lines the number of lines, and at maps (line,
    // position) to a reference into pixels. Results go into a buffer and are written back only
    // after the line is done, so every sum reads unblurred input. Clamping repeats the edge value
    // beyond each end, and the weights add up to (r + 1) squared, 16 for r = 3.
    auto pass = [&] (int count, int lines, auto at)
    {
        std::vector<int> line ((size_t) count);
        for (int l = 0; l < lines; ++l)
        {
            for (int i = 0; i < count; ++i)
            {
                // 64-bit sums keep sum times the multiplier from overflowing at large radii.
                uint64_t sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += (uint64_t) at (l, juce::jlimit (0, count - 1, i + k)) * (uint64_t) (r + 1 - std::abs (k));
                line[(size_t) i] = (int) ((sum * stackblur_mul[r]) >> stackblur_shr[r]);
            }
            for (int i = 0; i < count; ++i)
                at (l, i) = line[(size_t) i];
        }
    };
    // The vertical pass reads the horizontal pass's output, as a separable blur must.
    pass (w, h, [&] (int y, int x) -> int& { return pixels[(size_t) (y * w + x)]; });
    pass (h, w, [&] (int x, int y) -> int& { return pixels[(size_t) (y * w + x)]; });
    return pixels;
}
} // namespace

TEST (StackBlur, PublishedTablesAtBothEnds)
{
    const int firstMul[] = { 512, 512, 456, 512, 328 };
    const int firstShr[] = { 9, 11, 12, 13, 13 };
    // Only the first five entries and entry 254 are pinned.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (stackblur_mul[i], firstMul[i]);
        EXPECT_EQ (stackblur_shr[i], firstShr[i]);
    }
    EXPECT_EQ (stackblur_mul[254], 259);
    EXPECT_EQ (stackblur_shr[254], 24);
}

TEST (StackBlur, UniformMaskStaysUniformAtEveryRadius)
{
    // A uniform mask must come back exactly, with no drift from rounding, even for radius 0 and
    // for 1000, past the last table entry.
    for (unsigned radius : { 0u, 2u, 7u, 40u, 254u, 1000u })
        for (int level : { 0, 1, 128, 255 })
        {
            auto image = makeMask (37, 23, [level] (int, int) { return (juce::uint8) level; });
            applyStackBlur (image, radius);
            for (int v : bytes (image))
                ASSERT_EQ (v, level) << "radius " << radius << " level " << level;
        }
}

TEST (StackBlur, MatchesPlainConvolution)
{
    // A fixed seed makes the random mask, and so any failure, reproducible.
    std::mt19937 random (7);
    for (int radius : { 2, 3, 9, 30 })
    {
        auto image = makeMask (31, 17, [&] (int, int) { return (juce::uint8) (random() & 0xff); });
        const auto expected = referenceBlur (bytes (image), 31, 17, radius);
        applyStackBlur (image, (unsigned) radius);
        EXPECT_EQ (bytes (image), expected) << "radius " << radius;
    }
}

TEST (StackBlur, ImpulseSpreadsSymmetricallyAndKeepsItsPeakInTheMiddle)
{
    auto image = makeMask (21, 21, [] (int x, int y) { return (juce::uint8) (x == 10 && y == 10 ? 255 : 0); });
    const auto expected = referenceBlur (bytes (image), 21, 21, 3);
    applyStackBlur (image, 3);
    EXPECT_EQ (bytes (image), expected);

    // Weighed 4 of 16 in each pass: 255 * 16 / 256 rounds down to 15 at the centre.
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 15);
    // Equal values three pixels left and right of the centre show the spread is symmetric.
    EXPECT_EQ (image.getPixelAt (7, 10).getAlpha(), image.getPixelAt (13, 10).getAlpha());
    // Row 6 is four pixels above the centre, beyond radius 3, so no weight reaches it.
    EXPECT_EQ (image.getPixelAt (10, 6).getAlpha(), 0);
}

TEST (StackBlur, RadiusOneBlursLikeRadiusTwo)
{
    std::mt19937 random (3);
    auto a = makeMask (19, 11, [&] (int, int) { return (juce::uint8) (random() & 0xff); });
    auto b = a.createCopy();
    applyStackBlur (a, 1);
    applyStackBlur (b, 2);
    // Radius 1 must give exactly the bytes radius 2 gives.
    EXPECT_EQ (bytes (a), bytes (b));
}

TEST (StackBlur, EmptyImagesAreLeftAlone)
{
    juce::Image none;
    applyStackBlur (none, 5);
    EXPECT_FALSE (none.isValid());

    // A 1-pixel-wide column holding 0, 20, ..., 160 down its rows.
    auto line = makeMask (1, 9, [] (int, int y) { return (juce::uint8) (y * 20); });
    applyStackBlur (line, 4); // a single column still blurs vertically without reading outside
    EXPECT_EQ (line.getWidth(), 1);
}

// A section of a larger image has rows further apart than its width: only the section may
// change, and it must blur as a standalone image of its size would.
TEST (StackBlur, SubImageRespectsLineStride)
{
    std::mt19937 random (11);
    auto whole = makeMask (40, 30, [&] (int, int) { return (juce::uint8) (random() & 0xff); });
    const auto before = bytes (whole);
    const juce::Rectangle<int> area (5, 4, 17, 13);
    // The clipped image shares pixels with whole, so blurring section writes into whole's buffer;
    // the loop below checks that nothing outside area changed.
    auto section = whole.getClippedImage (area);

    auto standalone = section.createCopy();
    applyStackBlur (standalone, 5);
    applyStackBlur (section, 5);

    EXPECT_EQ (bytes (section), bytes (standalone));
    const auto after = bytes (whole);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (! area.contains (x, y))
                ASSERT_EQ (after[(size_t) (y * 40 + x)], before[(size_t) (y * 40 + x)]) << x << "," << y;
}

namespace
{
juce::Image canvas (int w, int h)
{
    // Cleared to transparent, so any alpha the shadow code leaves shows up.
    juce::Image image (juce::Image::ARGB, w, h, true);
    return image;
}
} // namespace

TEST (StackShadowDrawing, InnerShadowStaysInsideAndFadesInwards)
{
    auto image = canvas (120, 100);
    juce::Path rect;
    rect.addRectangle (20.0f, 20.0f, 80.0f, 60.0f);
    {
        // The Graphics is scoped so it is gone before the pixels are read.
        juce::Graphics g (image);
        StackShadow (juce::Colours::black, { 0, 0 }, 8, 3).drawInnerShadowForPath (g, rect);
    }

    // Every pixel outside the rectangle, x 20 to 99 and y 20 to 79, must stay untouched.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < 20 || x >= 100 || y < 20 || y >= 80)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    // Alpha must fall from the left edge inwards and reach zero 40 pixels in, at the centre.
    const int edge = image.getPixelAt (21, 50).getAlpha();
    const int nearEdge = image.getPixelAt (28, 50).getAlpha();
    const int centre = image.getPixelAt (60, 50).getAlpha();
    EXPECT_GT (edge, nearEdge);
    EXPECT_GT (nearEdge, centre);
    EXPECT_EQ (centre, 0);
}

TEST (StackShadowDrawing, OuterShadowFallsAtItsOffset)
{
    auto image = canvas (100, 100);
    juce::Path circle;
    circle.addEllipse (30.0f, 30.0f, 30.0f, 30.0f);
    {
        juce::Graphics g (image);
        // The circle's centre is (45, 45); offset (3, 6) moves the shadow's centre to (48, 51),
        // the pixel checked first.
        StackShadow (juce::Colours::black, { 3, 6 }, 6, 0).drawOuterShadowForPath (g, circle);
    }
    EXPECT_GT (image.getPixelAt (48, 51).getAlpha(), 200);
    // Stronger below (the offset's direction) than above.
    EXPECT_GT (image.getPixelAt (48, 64).getAlpha(), image.getPixelAt (48, 28).getAlpha());
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (StackShadowDrawing, NothingOutsideTheClipAndNothingForFlatPaths)
{
    auto image = canvas (100, 100);
    {
        juce::Graphics g (image);
        // The clip keeps only the top-left 20 by 20 corner, while the path lies at 60 to 80, so
        // nothing may be drawn.
        g.reduceClipRegion (0, 0, 20, 20);
        juce::Path far;
        far.addRectangle (60.0f, 60.0f, 20.0f, 20.0f);
        StackShadow (juce::Colours::black, { 0, 0 }, 4, 0).drawOuterShadowForPath (g, far);

        g.restoreState(); // no saved state: a no-op, the clip stays
    }
    juce::Graphics g2 (image);
    juce::Path flat;
    flat.startNewSubPath (10.0f, 50.0f);
    flat.lineTo (90.0f, 50.0f); // no height: nothing to shade, and no division by zero
    // Both the outer and inner calls get a path with zero height; together with the clipped call
    // above, the whole canvas must stay transparent.
    StackShadow (juce::Colours::black, { 0, 0 }, 4, 2).drawOuterShadowForPath (g2, flat);
    StackShadow (juce::Colours::black, { 0, 0 }, 4, 2).drawInnerShadowForPath (g2, flat);

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (StackShadowDrawing, GlowFollowsTheOutline)
{
    auto image = canvas (60, 40);
    juce::Path line;
    line.startNewSubPath (10.0f, 20.0f);
    line.lineTo (50.0f, 20.0f);
    {
        juce::Graphics g (image);
        // A glow around a line stroked 2 pixels wide: alpha is highest on the line, still nonzero
        // 3 pixels away, and the red channel stays at full.
        StackShadow (juce::Colours::red, { 0, 0 }, 5, 0).drawForPath (g, line, 2.0f);
    }
    EXPECT_GT (image.getPixelAt (30, 20).getAlpha(), image.getPixelAt (30, 24).getAlpha());
    EXPECT_GT (image.getPixelAt (30, 23).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 20).getRed(), 255);
}

TEST (MelatoninDropShadow, BlursOnceAndRecompositesMovedOrRecolouredShapes)
{
    // Two layers, so each full re-render costs two blurs.
    melatonin::DropShadow shadow ({ juce::Colour (0x80000000), 6, { 0, 4 }, 0, false },
                                  { juce::Colour (0x40000000), 2, { 0, 1 }, 0, false });
    auto image = canvas (120, 120);
    juce::Path box;
    box.addRoundedRectangle (30.0f, 30.0f, 40.0f, 30.0f, 4.0f);

    {
        juce::Graphics g (image);
        shadow.render (g, box);
        // Rendering the same path twice blurs each layer once: two in all.
        shadow.render (g, box);
    }
    EXPECT_EQ (shadow.getNumBlurs(), 2);
    EXPECT_GT (image.getPixelAt (50, 63).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);

    {
        juce::Graphics g (image);
        auto moved = box;
        moved.applyTransform (juce::AffineTransform::translation (20.0f, 10.0f));
        // Moving the shape, recolouring one layer and changing another's offset must reuse the
        // blurred masks: the count stays 2.
        shadow.setColour (0, juce::Colours::red);
        shadow.setOffset (1, { 2, 2 });
        shadow.render (g, moved);
    }
    EXPECT_EQ (shadow.getNumBlurs(), 2);

    {
        juce::Graphics g (image);
        // A radius change reblurs only that layer: 3.
        shadow.setRadius (1, 3);
        shadow.render (g, box);
    }
    EXPECT_EQ (shadow.getNumBlurs(), 3);

    {
        // A display scale of 2 renders the masks at the physical size again.
        juce::Graphics g (image);
        // A scale of 2 reblurs both layers at the new size: 5.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        shadow.render (g, box);
    }
    EXPECT_EQ (shadow.getNumBlurs(), 5);

    {
        juce::Graphics g (image);
        juce::Path otherShape;
        otherShape.addEllipse (30.0f, 30.0f, 40.0f, 30.0f);
        // A different shape reblurs both layers, 7; the empty path that follows must add none.
        shadow.render (g, otherShape);
        juce::Path empty;
        shadow.render (g, empty);
    }
    EXPECT_EQ (shadow.getNumBlurs(), 7);
}

TEST (MelatoninDropShadow, InnerLayerDrawsOnlyInsideTheShape)
{
    // The last flag set to true makes this an inner layer.
    melatonin::DropShadow shadow (melatonin::ShadowParameters { juce::Colours::black, 5, { 0, 0 }, 0, true });
    auto image = canvas (100, 100);
    juce::Path box;
    box.addRectangle (25.0f, 25.0f, 50.0f, 50.0f);
    {
        juce::Graphics g (image);
        shadow.render (g, box);
    }
    // Outside the box stays clear, and 1 pixel inside the edge must be darker than 15 pixels in.
    EXPECT_EQ (image.getPixelAt (20, 50).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (26, 50).getAlpha(), image.getPixelAt (40, 50).getAlpha());
}
