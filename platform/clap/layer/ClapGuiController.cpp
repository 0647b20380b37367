/*
 * Implements the clap.gui calls for one instance on top of a Content component that owns the
 * processor's editor. create makes the editor under JUCE's message-manager lock and wraps it in
 * Content. setParent then embeds Content as a child of the host's X11 window; only after that does
 * a size change from the editor reach the host through request_resize. Host sizes are converted to
 * logical pixels with JUCE's desktop scale, and adjustSize works in the editor's own coordinates
 * so its constrainer applies. Every call that touches components holds the message-manager lock,
 * and so does the deletion of Content.
 */
#include "ClapGuiController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>

namespace vek::clap
{
namespace
{
// Read on every conversion, so a change of JUCE's global scale applies to the next call.
float desktopScale()
{
    return juce::Desktop::getInstance().getGlobalScaleFactor();
}

uint32_t toHost (int logical)
{
    // Example: 400 logical pixels at scale 1.5 give 600 host pixels. A negative result is clamped
    // to 0.
    return (uint32_t) juce::jmax (0, juce::roundToInt ((float) logical * desktopScale()));
}

int fromHost (uint32_t hostPixels)
{
    // Example: 601 host pixels at scale 1.5 give 400.67, which rounds to 401 logical pixels.
    return juce::roundToInt ((float) hostPixels / desktopScale());
}
} // namespace

//==============================================================================
// Holds the editor at its top left and always has the size of the (scaled) editor. When the
// editor resizes itself the host is asked to follow; when the host resizes us, the editor follows.
struct ClapGuiController::Content final : public juce::Component
{
    // Content owns the editor from here on. Its own size is the editor's area after the editor's
    // scale transform.
    Content (ClapGuiController& ownerIn, juce::AudioProcessorEditor* editorIn)
        : owner (ownerIn), editor (editorIn)
    {
        setOpaque (true);
        setBroughtToFrontOnMouseClick (true);
        addAndMakeVisible (editor.get());
        editor->setTopLeftPosition (0, 0);
        fitToEditor();
    }

    ~Content() override
    {
        juce::PopupMenu::dismissAllActiveMenus();

        // The processor forgets its active editor before the editor goes, as JUCE expects.
        editor->processor.editorBeingDeleted (editor.get());
        // This deletes the editor while the LockedDeleter's message-manager lock is still held.
        editor = nullptr;
    }

    juce::Rectangle<int> editorArea() const
    {
        // The editor's bounds mapped into Content's coordinates. A 400x300 editor with scale
        // factor 2 gives 800x600.
        return getLocalArea (editor.get(), editor->getLocalBounds());
    }

    void fitToEditor()
    {
        // resizingSelf makes resized() skip, so sizing Content from the editor does not push that
        // size back into the editor.
        const juce::ScopedValueSetter<bool> guard (resizingSelf, true);
        const auto area = editorArea();
        setSize (area.getWidth(), area.getHeight());
    }

    void applyScale (float scale)
    {
        // The editor keeps its own unscaled size while Content takes the new scaled size. Example:
        // Content 800x600 at scale 2 holds a 400x300 editor. At scale 1.5 the editor stays
        // 400x300, Content becomes 600x450 and the host is asked for that.
        const auto editorBounds = editor->getLocalArea (this, getLocalBounds());

        {
            const juce::ScopedValueSetter<bool> guard (resizingEditor, true);
            editor->setScaleFactor (scale);
            editor->setBounds (editorBounds.withPosition (0, 0));
        }

        fitToEditor();
        owner.contentChangedSize (getWidth(), getHeight());
        repaint();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component*) override
    {
        // Changes made by applyScale or resized set resizingEditor and are not echoed to the host.
        if (resizingEditor)
            return;

        const auto area = editorArea();

        if (area.getWidth() != getWidth() || area.getHeight() != getHeight())
        {
            fitToEditor();
            owner.contentChangedSize (getWidth(), getHeight());
        }
    }

    void resized() override
    {
        // editor is null only after the destructor has released it.
        if (resizingSelf || editor == nullptr)
            return;

        const juce::ScopedValueSetter<bool> guard (resizingEditor, true);
        editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
    }

    ClapGuiController& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingSelf = false, resizingEditor = false;
};

void ClapGuiController::LockedDeleter::operator() (Content* c) const
{
    // The host's main thread need not be JUCE's message thread (JUCE's own thread may run it), so
    // the lock is taken before the components go.
    const juce::MessageManagerLock lock;
    delete c;
}

//==============================================================================
ClapGuiController::ClapGuiController (juce::AudioProcessor& p, const clap_host* h, const clap_host_gui* g)
    : processor (p), host (h), hostGui (g)
{
}

ClapGuiController::~ClapGuiController()
{
    destroy();
}

bool ClapGuiController::isApiSupported (const char* api, bool isFloating) noexcept
{
    // Only windows embedded through X11 are accepted; any floating window is refused.
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

bool ClapGuiController::create()
{
    // Fails when an editor already exists or when the processor offers none.
    if (content != nullptr || ! processor.hasEditor())
        return false;

    const juce::MessageManagerLock lock;
    auto* editor = processor.createEditorIfNeeded();

    if (editor == nullptr)
        return false;

    // A scale the host set before create is applied to the new editor.
    if (! juce::approximatelyEqual (scaleFactor, 1.0f))
        editor->setScaleFactor (scaleFactor);

    content.reset (new Content (*this, editor));
    // No resize requests reach the host until setParent succeeds.
    attached = false;
    return true;
}

void ClapGuiController::destroy()
{
    // Cleared first, so nothing is asked of the host while Content is being deleted. With no
    // content, this only clears the flag.
    attached = false;
    content = nullptr;
}

bool ClapGuiController::setScale (double scale)
{
    // NaN, infinity, zero and negative scales are refused. A valid one is stored even without an
    // editor, for the next create.
    if (! std::isfinite (scale) || scale <= 0.0)
        return false;

    scaleFactor = (float) scale;

    if (content != nullptr)
    {
        const juce::MessageManagerLock lock;
        content->applyScale (scaleFactor);
    }

    return true;
}

bool ClapGuiController::getSize (uint32_t& width, uint32_t& height)
{
    if (content == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    const auto area = content->editorArea();
    width = toHost (area.getWidth());
    height = toHost (area.getHeight());
    return true;
}

bool ClapGuiController::canResize()
{
    if (content == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    return content->editor->isResizable();
}

bool ClapGuiController::getResizeHints (clap_gui_resize_hints& hints)
{
    // canResize is false without an editor, so content is known to exist below.
    if (! canResize())
        return false;

    const juce::MessageManagerLock lock;
    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    if (auto* constrainer = content->editor->getConstrainer())
    {
        // A constrainer whose minimum equals its maximum fixes that axis.
        hints.can_resize_horizontally = constrainer->getMinimumWidth() != constrainer->getMaximumWidth();
        hints.can_resize_vertically = constrainer->getMinimumHeight() != constrainer->getMaximumHeight();

        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            // The ratio goes out as a fraction over 10000; for example 1.5 becomes 15000:10000.
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 10000.0);
            hints.aspect_ratio_height = 10000;
        }
    }

    return true;
}

bool ClapGuiController::adjustSize (uint32_t& width, uint32_t& height)
{
    if (! canResize())
        return false;

    const juce::MessageManagerLock lock;
    auto& editor = *content->editor;

    // Work in the editor's own coordinates, where the constrainer's limits apply.
    const auto asked = editor.getLocalArea (content.get(), juce::Rectangle<float> ((float) fromHost (width), (float) fromHost (height)));
    auto w = asked.getWidth();
    auto h = asked.getHeight();

    if (auto* constrainer = editor.getConstrainer())
    {
        const auto minW = (float) constrainer->getMinimumWidth(), maxW = (float) constrainer->getMaximumWidth();
        const auto minH = (float) constrainer->getMinimumHeight(), maxH = (float) constrainer->getMaximumHeight();
        // Example with desktop and editor scale 1, width limits 200 to 1000, height limits 100 to
        // 500 and ratio 2: a request of 900x300 stays 900x300 after clamping. Since 900/300 = 3
        // exceeds 2, the width becomes 300 × 2 = 600, giving 600x300.
        w = juce::jlimit (minW, maxW, w);
        h = juce::jlimit (minH, maxH, h);

        if (const auto ratio = (float) constrainer->getFixedAspectRatio(); ratio > 0.0f)
        {
            if (w / h > ratio)
                w = juce::jlimit (minW, maxW, h * ratio);
            else
                h = juce::jlimit (minH, maxH, w / ratio);
        }
    }

    // Fractional sizes left by the editor's scale are rounded up to whole pixels.
    const auto result = content->getLocalArea (&editor, juce::Rectangle<float> (w, h)).getSmallestIntegerContainer();
    width = toHost (result.getWidth());
    height = toHost (result.getHeight());
    return true;
}

bool ClapGuiController::setSize (uint32_t width, uint32_t height)
{
    if (content == nullptr)
        return false;

    uint32_t currentWidth = 0, currentHeight = 0;
    getSize (currentWidth, currentHeight);

    // A fixed-size editor accepts only the size it already has.
    if (! canResize())
        return currentWidth == width && currentHeight == height;

    const juce::MessageManagerLock lock;
    content->setSize (fromHost (width), fromHost (height));

    if (auto* peer = content->getPeer())
        peer->updateBounds();

    return true;
}

bool ClapGuiController::setParent (const clap_window* window)
{
    // Fails without an editor, for a missing window, for a non-X11 API or for a zero handle.
    if (content == nullptr || window == nullptr || ! isApiSupported (window->api, false) || window->x11 == 0)
        return false;

    const juce::MessageManagerLock lock;

    // JUCE creates its X11 window as a child of the handle it is given, which embeds the
    // editor in the host's window.
    content->setOpaque (true);
    content->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (window->x11)));
    content->setVisible (true);
    // From here on, size changes coming from the editor are sent to the host.
    attached = true;
    return true;
}

bool ClapGuiController::show()
{
    if (content == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    // Only visibility changes; the window stays embedded.
    content->setVisible (true);
    return true;
}

bool ClapGuiController::hide()
{
    if (content == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    content->setVisible (false);
    return true;
}

void ClapGuiController::contentChangedSize (int width, int height)
{
    // Sent only after setParent, and only if the host provides request_resize. The host's answer
    // is not checked.
    if (attached && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (host, toHost (width), toHost (height));
}
} // namespace vek::clap
