/*
 * Supplies the browser tests' fixtures. PresetTree gives each instance its own numbered folder
 * under the temporary home and writes preset documents or raw text into it. scanAll collects the
 * tree's preset files, hands them to a VekPresetListBox, and uses waitForScan to run the message
 * loop until the list reports the scan finished. mouseEvent and visibleNames let tests call mouse
 * handlers directly and read the rows that are shown.
 */
#include "BrowserTestSupport.h"

#include "panels/PanelTestSupport.h"
#include "support/TempHome.h"

namespace browsertest
{
PresetTree::PresetTree()
{
    static int counter = 0;
    // The static counter gives each tree a distinct folder within the process, so the first is
    // browser-presets-1 and the second browser-presets-2. Deleting it first clears anything left
    // under that name by an earlier run.
    root = juce::File (juce::String (vektest::TempHome::path())).getChildFile ("browser-presets-" + juce::String (++counter));
    root.deleteRecursively();
    root.createDirectory();
}

PresetTree::~PresetTree()
{
    root.deleteRecursively();
}

juce::File PresetTree::add (const juce::String& relativePath, const juce::StringPairArray& attrs)
{
    juce::XmlElement document ("VEK-Vornex");
    for (const auto& key : attrs.getAllKeys())
        document.setAttribute (key, attrs[key]);
    // Volume is set after the caller's attributes, so it overrides a Volume key passed in attrs.
    document.setAttribute ("Volume", 0.5);
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    document.writeTo (file);
    return file;
}

juce::File PresetTree::addRaw (const juce::String& relativePath, const juce::String& text)
{
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

juce::StringPairArray attributes (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray result;
    for (const auto& [key, value] : pairs)
        result.set (key, value);
    return result;
}

bool waitForScan (VekPresetListBox& list)
{
    // A bound against a hung worker, not a timing requirement: a scan of a few files takes
    // milliseconds.
    for (int i = 0; i < 2000 && ! list.loadFinished; ++i)
    {
        // At most 2000 rounds with 5 ms sleeps bound the wait to roughly ten seconds plus the time
        // spent dispatching.
        paneltest::dispatchPendingMessages();
        if (! list.loadFinished)
            juce::Thread::sleep (5);
    }
    return list.loadFinished;
}

bool scanAll (VekPresetListBox& list, const juce::File& root)
{
    auto files = root.findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    // The argument false means folders are not put first. Natural order ranks p2 before p10, and
    // the list receives the files in this order.
    juce::File::NaturalFileComparator comparator (false);
    files.sort (comparator);
    // The flag is cleared before loading, so waitForScan cannot return early on a flag left over
    // from an earlier scan.
    list.loadFinished = false;
    list.loadList (files);
    if (! waitForScan (list))
        return false;
    // The browser's timer refreshes the table after a scan; do the same here.
    list.table.updateContent();
    return true;
}

juce::MouseEvent mouseEvent (juce::Component* component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, component, component, now, {}, now, 1, false);
}

juce::StringArray visibleNames (const VekPresetListBox& list)
{
    juce::StringArray names;
    for (const auto& entry : list.visiblePresets)
        names.add (entry.name);
    return names;
}
} // namespace browsertest
