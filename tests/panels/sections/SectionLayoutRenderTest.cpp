// All section panels and the keyboard strip at their places on the front panel, themed and
// painted offscreen; a few pixel probes check each header. Set VEK_SECTIONS_PNG to a file path
// to also write the picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../PanelTestSupport.h"
#include "panels/sections/ArpComponent.h"
#include "panels/sections/ControlComponent.h"
#include "panels/sections/DcoComponent.h"
#include "panels/sections/DelayComponent.h"
#include "panels/sections/EnvComponent.h"
#include "panels/sections/EqComponent.h"
#include "panels/sections/LfoComponent.h"
#include "panels/sections/MasterComponent.h"
#include "panels/sections/ReverbComponent.h"
#include "panels/sections/UnisonComponent.h"
#include "panels/sections/VcaComponent.h"
#include "panels/sections/VcfComponent.h"
#include "core/VekMpeProcessor.h"
#include "panels/sections/VekKeyboardComponent.h"
#include "SectionTestSupport.h"

namespace
{
class SectionLayout : public sectiontest::CoreFixture
{
};
} // namespace

TEST_F (SectionLayout, SectionsOnTheFrontPanel)
{
    juce::Component front;
    // The 1370 by 940 bounds hold every placed panel: the widest row ends at x 1354 (914 + 440),
    // and the keyboard strip ends at y 930 (780 + 150).
    front.setBounds (0, 0, 1370, 940);
    const juce::Colour text (0xffd8d8d8), slider (0xffe06030);
    // There is one header colour per themed panel, in placement order. The probe loop below pairs
    // placed[i] with headers[i] for i from 0 to 6, so the first seven entries of placed must stay
    // the seven themed panels in this order.
    const juce::Colour headers[] = { juce::Colour (0xff2f4f6f), juce::Colour (0xff3f5f3f), juce::Colour (0xff6f3f3f),
                                     juce::Colour (0xff5f4f2f), juce::Colour (0xff4f2f5f), juce::Colour (0xff2f5f5f),
                                     juce::Colour (0xff6f6f2f) };

    LfoComponent lfo (*core, *display);
    DcoComponent dco (*core, *display);
    VcfComponent vcf (*core, *display);
    EnvComponent env (*core, *display);
    VcaComponent vca (*core, *display);
    ControlComponent control (*core, *display);
    MasterComponent master (*core, *display);
    ReverbComponent reverb (*core, *display);
    DelayComponent delay (*core, *display);
    ArpComponent arp (*core, *display);
    EqComponent eq (*core, *display);
    UnisonComponent unison (*core, *display);
    VekKeyboardComponent keyboard (core->getKeyboardState(), core->getOnScreenMidi(), *core->mpeProcessor,
                                   *core->getParams().nonHostTree, *display);
    // The modulation wheel is shown so the strip lays out with both wheels. Its keyboard then
    // starts 103 pixels in, which the white-key probe below relies on.
    keyboard.modulationWheel.setVisible (true);

    lfo.updateColours (headers[0], slider, text);
    dco.updateColours (headers[1], slider, text);
    vcf.updateColours (headers[2], slider, text);
    env.updateColours (headers[3], slider, text);
    vca.updateColours (headers[4], slider, text);
    control.updateColours (headers[5], slider, text);
    // MasterComponent::updateColours takes only the header and text colours. The five effect
    // panels get no theme call at all.
    master.updateColours (headers[6], text);

    struct Placed
    {
        juce::Component* panel;
        juce::Rectangle<int> bounds;
    };
    // These bounds are front-panel coordinates. They match the mainViewBounds in the panel table
    // of the section panel test, so both tests check the same layout.
    const Placed placed[] = {
        { &lfo, { 20, 48, 180, 290 } },        { &dco, { 200, 48, 714, 290 } },      { &vcf, { 914, 48, 440, 290 } },
        { &env, { 20, 338, 424, 240 } },       { &vca, { 444, 338, 180, 240 } },     { &control, { 624, 338, 224, 240 } },
        { &master, { 848, 338, 506, 240 } },   { &reverb, { 20, 578, 260, 118 } },   { &delay, { 280, 578, 376, 118 } },
        { &eq, { 656, 578, 196, 118 } },       { &arp, { 852, 578, 300, 118 } },      { &unison, { 1152, 578, 198, 118 } },
        { &keyboard, { 20, 780, 1330, 150 } },
    };
    for (auto& p : placed)
    {
        front.addAndMakeVisible (p.panel);
        p.panel->setBounds (p.bounds);
    }
    // One direct timer tick lets the strip settle which of its keyboards is visible before the
    // offscreen paint.
    keyboard.timerCallback();

    auto image = paneltest::render (front, juce::Colour (0xff202022));
    // The picture is written only when the variable is set. The file is deleted first because
    // juce::FileOutputStream keeps an existing file's contents and writes after them.
    if (auto* path = std::getenv ("VEK_SECTIONS_PNG"))
    {
        juce::File file (path);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    for (int i = 0; i < 7; ++i)
    {
        const auto b = placed[i].bounds;
        // Each probe point lies inside a header bar, 4 pixels in and 14 down. For example, the LFO
        // panel at (20, 48) is probed at (24, 62). Streaming i names the failing panel.
        EXPECT_EQ (image.getPixelAt (b.getX() + 4, b.getY() + 14), headers[i]) << i;
    }
    // The effect panels' header text is the fixed grey, whatever the theme.
    EXPECT_GT (paneltest::countPixels (image, { 20, 578, 260, 40 }, juce::Colour (0xffcccccc)), 0);
    // The keyboard's white keys.
    EXPECT_EQ (image.getPixelAt (20 + 103 + 36 + 18, 780 + 125), juce::Colour (0xffb1b1b1));
}
