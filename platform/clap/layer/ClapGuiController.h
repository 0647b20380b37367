// The clap.gui extension for one plug-in instance: the processor's JUCE editor inside a content
// component that is embedded into the host's X11 window. Sizes given to and taken from the host
// are in its pixels (JUCE's logical pixels times JUCE's global desktop scale); set_scale scales
// the editor itself, as JUCE's VST3 wrapper does on Linux.
#pragma once

#include "clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vek::clap
{
class ClapGuiController
{
public:
    ClapGuiController (juce::AudioProcessor& processor, const clap_host* host, const clap_host_gui* hostGui);
    ~ClapGuiController();

    static bool isApiSupported (const char* api, bool isFloating) noexcept;

    bool create();
    void destroy();
    bool exists() const noexcept { return content != nullptr; }

    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height);
    bool canResize();
    bool getResizeHints (clap_gui_resize_hints& hints);
    bool adjustSize (uint32_t& width, uint32_t& height);
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window* window);
    bool show();
    bool hide();

private:
    struct Content;

    void contentChangedSize (int width, int height);

    juce::AudioProcessor& processor;
    const clap_host* host;
    const clap_host_gui* hostGui;
    float scaleFactor = 1.0f;
    bool attached = false;

    struct LockedDeleter
    {
        void operator() (Content* content) const;
    };

    std::unique_ptr<Content, LockedDeleter> content;
};
} // namespace vek::clap
