#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/IVekDisplaySource.h"
#include "panels/VekDisplayParemterChangedCallback.h"
#include "panels/VekFrameTimer.h"

// The small liquid-crystal screen of the front panel: the program name on the first line,
// the name and value text of the parameter last touched or hovered on the second, and a
// preview of the envelope shape. Texts and the preview are fetched on a 100 ms tick, so
// controls only mark what changed, and the screen repaints only when something it shows did.
class VekDisplay : public VekDisplayParemterChangedCallback, public juce::Component
{
public:
    explicit VekDisplay (IVekDisplaySource& source);
    ~VekDisplay() override;

    void showParameterValue (juce::String name, juce::String valueText) override;
    void showParameterValue (juce::String parameterId, float value) override;
    void showParameterValueIfActive (juce::String parameterId, float value) override;

    // The 100 ms tick: fetches what changed and repaints if something shown did.
    void timerCallback();
    void paint (juce::Graphics&) override;

    const juce::String& getNameText() const noexcept { return nameText; }
    const juce::String& getValueText() const noexcept { return valueText; }
    const juce::String& getProgramName() const noexcept { return programName; }
    const juce::String& getActiveParameterId() const noexcept { return activeParameterId; }

    juce::Colour lcdFrontColour { 0xff121212 };
    juce::Colour lcdBackColour { juce::Colour (0xff779966).interpolatedWith (juce::Colour (0xff1c1c1e), 0.1f) };
    juce::Colour backgroundColour { 0x00000000 };

private:
    juce::String valueText;
    juce::String nameText;
    juce::String programName;
    bool dirty = false;
    juce::String activeParameterId;
    IVekDisplaySource& source;
    std::array<float, IVekDisplaySource::previewColumns> previewSums {};
    bool previewValid = false;

    // Runs the envelope preview; true when its curve differs visibly from the one drawn.
    bool updatePreview();

    VekFrameTimer frameTimer { *this, 100, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekDisplay)
};
