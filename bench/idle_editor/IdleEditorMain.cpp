// A host process for measuring what an idle editor costs: it creates the processor, shows its
// editor in a window of its own ("open"), an empty component of the editor's size in such a
// window ("blank": what JUCE's window itself costs) or nothing ("closed"), and runs the message
// loop until it is ended. bench/idle_editor_cpu.sh samples it with pidstat. Run it with HOME set to
// an empty folder, so the editor opens at its default scale.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include "core/VekCore.h"

namespace
{
volatile std::sig_atomic_t stopRequested = 0;
void requestStop (int) { stopRequested = 1; }

class Window : public juce::DocumentWindow
{
public:
    explicit Window (juce::Component* editor)
        : juce::DocumentWindow ("VEK-Vorn idle editor", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (editor, true);
        setVisible (true);
    }
};
} // namespace

int main (int argc, char** argv)
{
    const bool open = argc > 1 && std::strcmp (argv[1], "open") == 0;
    const bool blank = argc > 1 && std::strcmp (argv[1], "blank") == 0;
    if (argc < 2 || (! open && ! blank && std::strcmp (argv[1], "closed") != 0))
    {
        std::cerr << "usage: vek_idle_editor open|blank|closed\n";
        return 2;
    }

    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);

    juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<VekCore>();
    processor->setPlayConfigDetails (0, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Window> window;
    if (open)
    {
        editor.reset (processor->createEditorIfNeeded());
        window = std::make_unique<Window> (editor.get());
    }
    juce::Component emptyEditor;
    if (blank)
    {
        emptyEditor.setSize (959, 658); // the editor's size at the default scale
        window = std::make_unique<Window> (&emptyEditor);
    }

    // Ends the loop on a signal; the same small tick runs with the editor open and closed.
    struct StopWatch : juce::Timer
    {
        void timerCallback() override
        {
            if (stopRequested != 0)
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stopWatch;
    stopWatch.startTimer (100);
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopWatch.stopTimer();

    window.reset();
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
    processor->releaseResources();
    processor.reset();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
