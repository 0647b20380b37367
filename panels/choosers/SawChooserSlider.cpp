/*
 * Divides the component into six equal horizontal cells, turns a click into the index of the cell
 * under it, and paints each cell's choice. Each face is drawn after setColourForRectangle stores
 * currentColour for its cell. strokePath, drawText and drawDashed then read that stored colour,
 * and its equality with markerColour switches on the glow. Until resized runs, every cell
 * rectangle is empty.
 */
#include "panels/choosers/SawChooserSlider.h"

#include "panels/StackShadow.h"

SawChooserSlider::SawChooserSlider() = default;
SawChooserSlider::~SawChooserSlider() = default;

void SawChooserSlider::resized()
{
    // Integer division: a 100-pixel height gives 16-pixel cells covering rows 0 to 95, so the last
    // 4 rows belong to no cell and clicks there select nothing.
    const int cellHeight = getHeight() / numCells;
    for (int i = 0; i < numCells; ++i)
        cellBounds[(size_t) i] = { 0, i * cellHeight, getWidth(), cellHeight };

    // The slider attachment installs a double-click reset to the default; a chooser is
    // selected by clicking, so the reset would fire on every quick second click.
    setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
}

void SawChooserSlider::mouseDown (const juce::MouseEvent& e)
{
    // Truncated to whole pixels to test against the integer cell rectangles; the first cell that
    // contains the point wins.
    const juce::Point<int> point ((int) e.position.x, (int) e.position.y);
    for (int i = 0; i < numCells; ++i)
        if (cellBounds[(size_t) i].contains (point))
        {
            // Asynchronous, so listeners hear of the change after this handler returns; the base
            // mouseDown below still runs so the press can continue as a drag.
            setValue (i, juce::sendNotificationAsync);
            break;
        }
    juce::Slider::mouseDown (e);
}

juce::Colour SawChooserSlider::setColourForRectangle (juce::Graphics& g, int cell)
{
    // The value is truncated, so 2.0 marks cell 2; unselected cells get the text colour at 0xcc
    // alpha.
    const int selected = (int) getValue();
    currentColour = selected == cell ? markerColour : graphicHelper.textColour.withAlpha ((juce::uint8) 0xcc);
    g.setColour (currentColour);
    return currentColour;
}

void SawChooserSlider::fillCells (juce::Graphics& g)
{
    const int selected = (int) getValue();
    for (int i = 0; i < numCells; ++i)
    {
        g.setColour (juce::Colour (i == selected ? 0xff404040 : 0xff282828));
        g.fillRect (cellBounds[(size_t) i]);
    }
}

juce::Rectangle<float> SawChooserSlider::innerBox (juce::Rectangle<float> cell)
{
    // Each side loses 6 pixels, clamped at zero: a 10-pixel-high cell gives a box of height 0.
    return { cell.getX() + 6.0f, cell.getY() + 6.0f, juce::jmax (0.0f, cell.getWidth() - 12.0f),
             juce::jmax (0.0f, cell.getHeight() - 12.0f) };
}

juce::Path SawChooserSlider::facePath (juce::Rectangle<float> cell, std::initializer_list<juce::Point<float>> points)
{
    const auto b = innerBox (cell);
    juce::Path path;
    bool first = true;
    for (const auto& p : points)
    {
        // v is flipped because screen y grows downward: with a box at y 6 and height 20, v 1 maps
        // to y 6 and v 0 to y 26.
        const juce::Point<float> q (b.getX() + p.x * b.getWidth(), b.getY() + (1.0f - p.y) * b.getHeight());
        if (first)
            path.startNewSubPath (q);
        else
            path.lineTo (q);
        first = false;
    }
    return path;
}

void SawChooserSlider::strokePath (juce::Graphics& g, juce::Path& path)
{
    // Compared by colour, so this relies on setColourForRectangle having just been called for the
    // same cell; the glow is drawn first so the line sits on top of it.
    if (currentColour == markerColour)
        StackShadow (currentColour.brighter (0.2f).withAlpha ((juce::uint8) 0x66), { 0, 0 }, 5, 0)
            .drawForPath (g, path, 2.0f);

    g.setColour (currentColour);
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SawChooserSlider::drawDashed (juce::Graphics& g, juce::Path path)
{
    const float pattern[] = { 2.0f, 3.0f };
    // Writes the dashes back into the same path: 2 units drawn, 3 skipped.
    juce::PathStrokeType (0.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createDashedStroke (path, path, pattern, 2);
    // This also leaves currentColour set to cell 3's colour, so any later stroke needs its own
    // setColourForRectangle call first.
    g.setColour (setColourForRectangle (g, 3).withAlpha ((juce::uint8) 0x99));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SawChooserSlider::drawText (juce::Graphics& g, juce::String const& text, juce::Rectangle<int> box,
                                 juce::Justification)
{
    if (currentColour == markerColour)
    {
        juce::Path frame;
        // The glow frame is the box inset 6 pixels left and right and 4 top and bottom, clamped at
        // zero.
        frame.addRectangle ((float) box.getX() + 6.0f, (float) box.getY() + 4.0f,
                            (float) juce::jmax (0, box.getWidth() - 12), (float) juce::jmax (0, box.getHeight() - 8));
        StackShadow (currentColour.brighter (0.4f).withAlpha ((juce::uint8) 0x33), { 0, 0 }, 6, 0)
            .drawForPath (g, frame, 2.0f);
    }
    g.setColour (currentColour);
    g.drawText (text, box.toFloat(), juce::Justification::centred, true);
}

void SawChooserSlider::drawOff (juce::Graphics& g, juce::Rectangle<float> cell)
{
    g.setFont (juce::Font ("Roboto", 12.0f, juce::Font::plain));
    drawText (g, "OFF", innerBox (cell).toNearestInt(), juce::Justification::centred);
}

void SawChooserSlider::paint (juce::Graphics& g)
{
    fillCells (g);

    // Each cell follows the same order, colour first, because the drawing calls read
    // currentColour.
    setColourForRectangle (g, 0);
    drawOff (g, cellF (0));

    setColourForRectangle (g, 1);
    auto saw = facePath (cellF (1), { { 0, 0 }, { 1, 1 }, { 1, 0 } });
    strokePath (g, saw);

    setColourForRectangle (g, 2);
    auto doubleSaw = facePath (cellF (2), { { 0, 0 }, { 0.25f, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 0.5f, 0 },
                                            { 0.75f, 0 }, { 0.75f, 0.75f }, { 1, 1 }, { 1, 0 } });
    strokePath (g, doubleSaw);

    setColourForRectangle (g, 3);
    auto split = facePath (cellF (3), { { 0, 0 }, { 0.1f, 0.1f }, { 0.1f, 0 }, { 0.4f, 0 }, { 0.4f, 0.4f },
                                        { 0.5f, 0.5f }, { 0.5f, 0 }, { 0.9f, 0 }, { 0.9f, 0.9f }, { 1, 1 }, { 1, 0 } });
    strokePath (g, split);
    drawDashed (g, facePath (cellF (3), { { 0, 0 }, { 1, 1 } }));

    // Pieces of the rising diagonal, each 1/15 wide, joined along the baseline.
    auto pieces = [this] (int cell, std::initializer_list<int> starts)
    {
        const auto b = innerBox (cellF (cell));
        auto at = [&b] (float u, float v) { return juce::Point<float> (b.getX() + u * b.getWidth(), b.getY() + (1.0f - v) * b.getHeight()); };
        juce::Path path;
        path.startNewSubPath (at (0, 0));
        for (int k : starts)
        {
            // Piece k spans k/15 to (k+1)/15; for k 4 that is about 0.267 to 0.333, rising from
            // the baseline to the diagonal, along it, then back down.
            const float a = (float) k / 15.0f, e = (float) (k + 1) / 15.0f;
            path.lineTo (at (a, 0));
            path.lineTo (at (a, a));
            path.lineTo (at (e, e));
            path.lineTo (at (e, 0));
        }
        return path;
    };

    setColourForRectangle (g, 4);
    // Even pieces 0 to 14 cover every other fifteenth; the last one reaches the corner (1, 1)
    // before dropping to the baseline.
    auto eight = pieces (4, { 0, 2, 4, 6, 8, 10, 12, 14 });
    strokePath (g, eight);

    setColourForRectangle (g, 5);
    auto four = pieces (5, { 4, 6, 12, 14 });
    strokePath (g, four);
}
