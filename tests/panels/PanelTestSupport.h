#pragma once
#include <cstdlib>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Shared fixtures of the panel tests: a processor with a small parameter tree, rendering of
// components into images, a mouse that drives components through a real desktop window, and
// a pump for asynchronous messages.
namespace paneltest
{
// Runs every message already posted to the message queue (asynchronous slider updates).
void dispatchPendingMessages();

// True when an X display is at hand: tests that need real windows skip without one.
inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// Runs the message loop (timers and the windows' frames included) until the condition holds,
// at most about ten seconds; false at the bound.
template <typename Condition>
bool runUntil (Condition condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
    return condition();
}

// Paints the component (and its children) into a new ARGB image of its size.
juce::Image render (juce::Component&, juce::Colour background = juce::Colours::transparentBlack);

// Counts pixels of exactly this colour in the area.
int countPixels (const juce::Image&, juce::Rectangle<int> area, juce::Colour);

// A processor holding one parameter tree with a few parameters of each kind.
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor();
    ~TestProcessor() override;

    const juce::String getName() const override { return "panel test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    float plain (const juce::String& id) const;

    juce::AudioProcessorValueTreeState state;
};

// Puts a component into its own desktop window and sends it mouse events through the window,
// as the display server would. Each event is a second after the previous one unless a
// smaller step is asked for, so separate clicks never count as double-clicks.
class Mouse
{
public:
    explicit Mouse (juce::Component&);
    ~Mouse();

    void move (juce::Point<float> position);
    void down (juce::Point<float> position);
    void drag (juce::Point<float> position);
    void up (juce::Point<float> position);
    void click (juce::Point<float> position);
    void setStepMilliseconds (int ms) { stepMs = ms; }

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods);
    juce::Component& component;
    juce::int64 time;
    int stepMs = 1000;
};
} // namespace paneltest
