/*
 * Supplies the shared panel-test helpers: a bounded message pump, rendering of a component into an
 * image, exact-colour pixel counting, a processor with eight parameters, and a mouse driver. The
 * Mouse constructor puts the component on the desktop so it has a peer; send feeds events through
 * that peer with its own clock. Events sent without a peer are dropped, so pointer input only
 * reaches a component while a Mouse for it exists. The processor's value tree is the only state
 * the panels read; plain reads a value back in the parameter's own range.
 */
#include "PanelTestSupport.h"

namespace juce
{
// JUCE's own message dispatch of one pending message (Linux message queue).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace paneltest
{
void dispatchPendingMessages()
{
    // Stops at the first call that finds nothing pending; the cap of 1000 bounds a queue that
    // keeps posting new messages.
    for (int i = 0; i < 1000; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

juce::Image render (juce::Component& component, juce::Colour background)
{
    // jmax keeps a zero-sized component from producing an invalid image; it gets a 1x1 one
    // instead.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    g.fillAll (background);
    // The true argument ignores the component's own alpha level, so the picture doesn't depend on
    // its opacity setting.
    component.paintEntireComponent (g, true);
    return image;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    // Clipping the area to the image means an area partly or wholly outside counts only the pixels
    // that exist, and getPixelAt never reads out of range.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;
    return count;
}

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Cutoff defaults to 0.25 and shows as a rounded percentage, for example 0.254 as "25 %".
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "Cutoff", 1 }, "Cutoff Frequency", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; })));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Resonance", 1 }, "Resonance",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "Range3", 1 }, "Range Three", 0, 3, 0));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "Wave", 1 }, "Wave", 0, 5, 1));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "Pulse", 1 }, "Pulse", 0, 4, 0));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "EnvMode", 1 }, "Env Mode", 0, 3, 0));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "pitchwheel", 1 }, "pitch wheel",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "modulationwheel", 1 }, "modulation wheel", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    return layout;
}
} // namespace

// One stereo output bus, enabled; the value tree is bound to this processor with no undo manager.
TestProcessor::TestProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      state (*this, nullptr, "PanelTest", makeLayout())
{
}

TestProcessor::~TestProcessor() = default;

float TestProcessor::plain (const juce::String& id) const
{
    // Reads the atomic raw value, which is in the parameter's own range: for Range3 it is 0 to 3,
    // not normalised.
    return state.getRawParameterValue (id)->load();
}

Mouse::Mouse (juce::Component& c)
    : component (c),
      time (juce::Time::currentTimeMillis())
{
    component.setVisible (true);
    // The desktop window gives the component a peer, which send needs to deliver events.
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

Mouse::~Mouse()
{
    // Leave the pointer outside any window so the next test starts clean.
    if (auto* peer = component.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -100.0f, -100.0f }, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, time += stepMs);
    component.removeFromDesktop();
}

void Mouse::send (juce::Point<float> position, juce::ModifierKeys mods)
{
    auto* peer = component.getPeer();
    // Without a peer the event is silently dropped.
    if (peer == nullptr)
        return;
    // Advancing before each event keeps timestamps strictly increasing; with the default 1000 ms
    // step, two clicks never fall inside a double-click interval.
    time += stepMs;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
}

void Mouse::move (juce::Point<float> p) { send (p, {}); }
void Mouse::down (juce::Point<float> p) { send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }
// A drag is the same left-button event as down; the peer treats a move with the button held after
// a press as a drag.
void Mouse::drag (juce::Point<float> p) { send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }
void Mouse::up (juce::Point<float> p) { send (p, {}); }

void Mouse::click (juce::Point<float> p)
{
    // Three events one step apart: the hover move first, so enter and move reach the component
    // before the press.
    move (p);
    down (p);
    up (p);
}
} // namespace paneltest
