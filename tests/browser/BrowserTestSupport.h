#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/VekPresetListBox.h"
#include "core/IVekProcessorInterface.h"

namespace juce
{
// Readable failure messages for string lists.
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{" << strings.joinIntoString (" | ").toStdString() << "}";
}
} // namespace juce

// Shared fixtures of the browser tests: a small preset tree of its own under the temporary
// HOME, preset documents with chosen meta attributes, and waiting for a catalogue scan.
namespace browsertest
{
// The processor's preset operations as the browser sees them: a load of an existing file
// makes it the current program (path and name without extension), as the processor does;
// every load request is recorded.
struct FakeLoader final : IVekProcessorInterface
{
    juce::String programPath;
    juce::String programName { "Startup" };
    juce::StringArray loaded;
    juce::StringArray saved;

    juce::Result loadPreset (juce::String path) override
    {
        loaded.add (path);
        const juce::File file (path);
        if (path.isEmpty() || ! file.existsAsFile())
            return juce::Result::fail ("missing");
        programPath = path;
        programName = file.getFileNameWithoutExtension();
        return juce::Result::ok();
    }
    bool savePreset (juce::String path) override
    {
        saved.add (path);
        return true;
    }
    juce::String getProgramFullPath() override { return programPath; }
    juce::String getProgramNameInternal() override { return programName; }
    void setProgramFullPath (juce::String path) override { programPath = path; }
    void setProgramNameInternal (juce::String name) override { programName = name; }
    juce::String getDefaultPresetDirectory() override { return {}; }
    void undo() override {}
    void redo() override {}
};

// A fresh preset root for one test, removed again when the object goes.
class PresetTree
{
public:
    PresetTree();
    ~PresetTree();

    // Writes a minimal preset document at root/relativePath, with the given root-element
    // attributes (name=value pairs); returns the file.
    juce::File add (const juce::String& relativePath, const juce::StringPairArray& attributes = {});
    // Writes arbitrary bytes (for broken files).
    juce::File addRaw (const juce::String& relativePath, const juce::String& text);

    juce::File root;
};

// The attribute list of a preset document, for PresetTree::add.
juce::StringPairArray attributes (std::initializer_list<std::pair<const char*, const char*>>);

// Runs the message loop until the list has taken over a finished scan; false when that did
// not happen within a generous bound (a hung worker).
bool waitForScan (VekPresetListBox&);

// Scans the given root with the browser's file order and waits for the result.
bool scanAll (VekPresetListBox&, const juce::File& root);

// A plain left-button mouse event on the component, for handlers that take one.
juce::MouseEvent mouseEvent (juce::Component* component = nullptr);

// The names of the list's visible rows, in row order.
juce::StringArray visibleNames (const VekPresetListBox&);
} // namespace browsertest
