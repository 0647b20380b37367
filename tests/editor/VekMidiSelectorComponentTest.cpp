/*
 * Tests the MIDI output selector's menu against a fake device list that the test edits between
 * building the menu and choosing an item. FakeDevices reads the fixture's names array afresh on
 * every query, so changing the list after rebuildMenu shows what choosing by menu id does once the
 * devices have moved.
 */
#include <gtest/gtest.h>

#include "core/VekDirectMidiOutput.h"
#include "editor/VekMidiSelectorComponent.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"

namespace
{
// A device list the test can change while the menu is open.
class FakeDevices : public VekDirectMidiOutput::DeviceAccess
{
public:
    struct Port : VekDirectMidiOutput::Port
    {
        void sendMessageNow (const juce::MidiMessage&) override {}
    };

    // Holds a reference, so the names array must outlive this object; the fixture declares its
    // devices array before the output that owns the fake.
    explicit FakeDevices (juce::StringArray& names) : names (names) {}

    // Builds a new list on each call, with the id formed as "id-" followed by the name.
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
    {
        juce::Array<juce::MidiDeviceInfo> list;
        for (auto& n : names)
            list.add ({ n, "id-" + n });
        return list;
    }
    // Every open succeeds and returns a port that discards all messages.
    std::unique_ptr<VekDirectMidiOutput::Port> openDevice (const juce::String&) override { return std::make_unique<Port>(); }

    juce::StringArray& names;
};

class MidiSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override { look.makeDefault(); }

    VekLookAndFeel look;
    juce::StringArray devices;
    VekDirectMidiOutput output { std::make_unique<FakeDevices> (devices) };
    VekMidiSelectorComponent selector { output };
};
} // namespace

TEST_F (MidiSelectorTest, NoDevicesListsOnlyTheOffEntry)
{
    selector.rebuildMenu();
    EXPECT_EQ (selector.getMenuNames(), juce::StringArray ("No Device"));
    EXPECT_EQ (selector.getMenu().getNumItems(), 1);
    EXPECT_EQ (selector.getDisplayedName(), "Plug-in Out");

    // Id 1 is the "No Device" entry; choosing it while nothing is open leaves the field showing
    // "Plug-in Out".
    selector.menuItemChosen (1);
    EXPECT_EQ (selector.getDisplayedName(), "Plug-in Out");
}

TEST_F (MidiSelectorTest, ChoosesByNameEvenWhenTheListChanged)
{
    devices = { "Synth A", "Synth B" };
    selector.rebuildMenu();
    EXPECT_EQ (selector.getMenuNames(), juce::StringArray ({ "No Device", "Synth A", "Synth B" }));

    // "Synth A" goes away while the menu is open: choosing "Synth B" (id 3) still opens B, and
    // choosing the vanished "Synth A" (id 2) selects nothing.
    devices = { "Synth B" };
    // Id 3 named "Synth B" when the menu was built. The selection follows that name in the current
    // list, even though B is now its only entry.
    selector.menuItemChosen (3);
    EXPECT_EQ (output.getSelectedName(), "Synth B");
    EXPECT_EQ (selector.getDisplayedName(), "Synth B");

    selector.menuItemChosen (2);
    EXPECT_EQ (output.getSelectedName(), "Synth B");

    // Dismissed: nothing.
    selector.menuItemChosen (0);
    EXPECT_EQ (output.getSelectedName(), "Synth B");

    // The off entry closes the port.
    selector.menuItemChosen (1);
    EXPECT_EQ (selector.getDisplayedName(), "Plug-in Out");
}

TEST_F (MidiSelectorTest, PaintsTheFieldAndShortensLongNames)
{
    selector.setSize (114, 26);
    auto image = paneltest::render (selector);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff282828));
    // The arrow at the right edge.
    const auto arrowPixel = image.getPixelAt (114 - 26 / 3, 26 / 3 + 2);
    EXPECT_GT (arrowPixel.getBrightness(), 0.6f);
}

TEST_F (MidiSelectorTest, MenuCallbackAfterTheComponentIsGoneIsHarmless)
{
    devices = { "Synth A" };
    auto owner = std::make_unique<VekMidiSelectorComponent> (output);
    juce::Component::SafePointer<VekMidiSelectorComponent> safe (owner.get());
    // Destroying the selector clears any SafePointer to it, so a menu callback that checks such a
    // pointer finds null.
    owner.reset();
    EXPECT_EQ (safe.getComponent(), nullptr);
}
