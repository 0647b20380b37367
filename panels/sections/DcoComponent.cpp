/*
 * Builds the oscillator panel from the host parameter tree: twelve upper-row sliders, six bar
 * sliders and two toggles, each with its attachment. resized places them at fixed pixel positions,
 * except the clean-DCO toggle, which is anchored to the right edge. paint draws the scales,
 * titles, connectors, group titles and the special oscillator's bracket, and it dereferences every
 * control. updateColours stores the header and text colours and retints only the upper row.
 */
#include "panels/sections/DcoComponent.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"

namespace
{
// A bar slider gets its grey bar (and, for the amounts centred on zero, a bar from the
// middle) before it is added to the panel.
std::unique_ptr<SimpleSlider> makeBarSlider (bool bipolar)
{
    auto s = std::make_unique<SimpleSlider>();
    s->barColour = juce::Colour (0xff464646);
    // Bipolar is set for the envelope, LFO, tune and fine-tune amounts, but not for the two
    // volumes.
    s->bipolar = bipolar;
    return s;
}
} // namespace

DcoComponent::DcoComponent (VekCore& core, VekDisplay& display)
{
    auto& tree = *core.getParams().hostTree;
    sections::addSlider (*this, range, rangeAttachment, tree, vek::paramDcoRange, display);
    sections::addSlider (*this, pwmRate, pwmRateAttachment, tree, vek::paramDcoPwmRate, display);
    sections::addSlider (*this, pwmDepth, pwmDepthAttachment, tree, vek::paramDcoPwmDepth, display);
    sections::addSlider (*this, sawWave, sawWaveAttachment, tree, vek::paramDcoWaveSaw, display);
    sections::addSlider (*this, pulseWave, pulseWaveAttachment, tree, vek::paramDcoWavePulse, display);
    sections::addSlider (*this, subWave, subWaveAttachment, tree, vek::paramDcoWaveSub, display);
    sections::addSlider (*this, envelopeMode, envelopeModeAttachment, tree, vek::paramDcoEnvMode, display);
    sections::addSlider (*this, subLevel, subLevelAttachment, tree, vek::paramDcoSubLevel, display);
    sections::addSlider (*this, noise, noiseAttachment, tree, vek::paramNoise, display);
    sections::addSlider (*this, envelopeAmount, envelopeAmountAttachment, tree, vek::paramDcoEnvMod, display);
    sections::addSlider (*this, lfoAmount, lfoAmountAttachment, tree, vek::paramDcoLfoMod, display);
    sections::addSlider (*this, aftertouchAmount, aftertouchAmountAttachment, tree, vek::paramDcoAtMod, display);

    // The slot already holds the configured bar slider when addSlider is called.
    specialSawVolume = makeBarSlider (false);
    sections::addSlider (*this, specialSawVolume, specialSawVolumeAttachment, tree, vek::paramSpecialSawVolume, display);
    specialPulseVolume = makeBarSlider (false);
    sections::addSlider (*this, specialPulseVolume, specialPulseVolumeAttachment, tree, vek::paramSpecialPulseVolume, display);
    specialPulseEnv = makeBarSlider (true);
    sections::addSlider (*this, specialPulseEnv, specialPulseEnvAttachment, tree, vek::paramSpecialPulseDcoEnv, display);
    specialPulseLfo = makeBarSlider (true);
    sections::addSlider (*this, specialPulseLfo, specialPulseLfoAttachment, tree, vek::paramSpecialPulseDcoLfo, display);
    specialPulseTune = makeBarSlider (true);
    sections::addSlider (*this, specialPulseTune, specialPulseTuneAttachment, tree, vek::paramSpecialPulseTune, display);
    specialPulseFineTune = makeBarSlider (true);
    sections::addSlider (*this, specialPulseFineTune, specialPulseFineTuneAttachment, tree, vek::paramSpecialPulseFineTune,
                         display);
    // Each toggle is given its caption text along with its parameter.
    sections::addToggle (*this, hardSync, hardSyncAttachment, tree, vek::paramSpecialPulseSync, "SYNC");
    sections::addToggle (*this, cleanDcoMode, cleanDcoModeAttachment, tree, vek::paramNoDcOffset, "CLEAN DCO MODE");
}

DcoComponent::~DcoComponent() = default;

void DcoComponent::updateColours (juce::Colour header, juce::Colour slider, juce::Colour text)
{
    headerColour = header;
    textColour = text;
    // A braced list needs a single element type, so the chooser pointers are cast to ImageSlider.
    // The six bar sliders are left out of the list and keep their grey.
    for (ImageSlider* s : { range.get(), pwmRate.get(), pwmDepth.get(), static_cast<ImageSlider*> (sawWave.get()),
                            static_cast<ImageSlider*> (pulseWave.get()), static_cast<ImageSlider*> (subWave.get()),
                            static_cast<ImageSlider*> (envelopeMode.get()), subLevel.get(), noise.get(),
                            envelopeAmount.get(), lfoAmount.get(), aftertouchAmount.get() })
    {
        s->markerColour = slider;
        s->repaint();
    }
    repaint();
}

void DcoComponent::resized()
{
    // Default x positions: range 0, saw 66, pulse 118, PWM rate 184, depth 232, sub 302, sub level
    // 368, noise 416, envelope mode 486, envelope amount 552, LFO 600, aftertouch 648.
    range->setBounds (0, 70, 48, 160);
    // The choosers start 8 pixels lower than the 160-pixel faders and are 14 pixels shorter, so
    // both kinds have nearly the same centre line.
    sawWave->setBounds (range->getRight() + 18, 78, 48, 146);
    pulseWave->setBounds (sawWave->getRight() + 4, sawWave->getY(), sawWave->getWidth(), sawWave->getHeight());
    pwmRate->setBounds (pulseWave->getRight() + 18, 70, 48, 160);
    // Translating by one fader width puts depth directly beside rate, with no gap.
    pwmDepth->setBounds (pwmRate->getBounds().translated (48, 0));
    subWave->setBounds (pwmDepth->getRight() + 22, sawWave->getY(), sawWave->getWidth(), sawWave->getHeight());
    subLevel->setBounds (subWave->getRight() + 18, pwmRate->getY(), pwmRate->getWidth(), pwmRate->getHeight());
    noise->setBounds (subLevel->getBounds().translated (48, 0));
    envelopeMode->setBounds (noise->getRight() + 22, sawWave->getY(), sawWave->getWidth(), sawWave->getHeight());
    envelopeAmount->setBounds (envelopeMode->getRight() + 18, pwmRate->getY(), noise->getWidth(), noise->getHeight());
    lfoAmount->setBounds (envelopeAmount->getBounds().translated (48, 0));
    aftertouchAmount->setBounds (envelopeAmount->getBounds().translated (96, 0));

    // The lower row sits 18 pixels below the choosers: y = 78 + 146 + 18 = 242.
    const int lowerY = sawWave->getBottom() + 18;
    specialSawVolume->setBounds (sawWave->getX(), lowerY, 48, 24);
    const int w = specialSawVolume->getWidth();
    specialPulseVolume->setBounds (specialSawVolume->getRight() + 4, lowerY, w, 24);
    // Lower-row x positions: saw volume 66, pulse volume 118, sync 184, tune 236, fine tune 288,
    // envelope 348, LFO 400.
    hardSync->setBounds (specialPulseVolume->getRight() + 18, lowerY, w, 24);
    specialPulseTune->setBounds (hardSync->getRight() + 4, lowerY, w, 24);
    specialPulseFineTune->setBounds (specialPulseTune->getRight() + 4, lowerY, w, 24);
    specialPulseEnv->setBounds (specialPulseFineTune->getRight() + 8, lowerY, w, 24);
    specialPulseLfo->setBounds (specialPulseEnv->getRight() + 4, lowerY, w, 24);

    // The only control that follows the panel's width.
    cleanDcoMode->setBounds (getWidth() - 162, hardSync->getY(), 144, hardSync->getHeight());
}

void DcoComponent::drawSpecialBracket (juce::Graphics& g)
{
    const auto s = hardSync->getBounds().toFloat();
    const float r = (float) specialPulseLfo->getRight();
    const auto p = pulseWave->getBounds().toFloat();

    // A frame over the special oscillator's lower row, and a line from it up to the pulse
    // chooser whose saw it modifies.
    juce::Path bracket;
    // With the default layout, the frame runs at y = 236 from x = 185 to x = 447. The riser leaves
    // the frame at x = 209, crosses at y = 231 to the pulse chooser's centre (142), and stops at y
    // = 226, two pixels below that chooser.
    bracket.startNewSubPath (s.getX() + 1.0f, s.getY() - 2.0f);
    bracket.lineTo (s.getX() + 1.0f, s.getY() - 6.0f);
    bracket.lineTo (r - 1.0f, s.getY() - 6.0f);
    bracket.lineTo (r - 1.0f, s.getY() - 2.0f);
    bracket.startNewSubPath (s.getX() + 25.0f, s.getY() - 6.0f);
    bracket.lineTo (s.getX() + 25.0f, s.getY() - 11.0f);
    bracket.lineTo (p.getX() + p.getWidth() / 2.0f, s.getY() - 11.0f);
    bracket.lineTo (p.getX() + p.getWidth() / 2.0f, p.getBottom() + 2.0f);
    GraphicHelper::strokePath (g, bracket, textColour);
}

void DcoComponent::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    GraphicHelper::drawHeader (g, *this, "DCO", headerColour, textColour);

    juce::String footage[] = { "4'", "8'", "16'", "32'" };
    // The footage scale belongs to the range fader alone, so range is passed as both ends.
    GraphicHelper::drawScale4 (g, *range, *range, false, false, footage, textColour);
    GraphicHelper::drawScale (g, *pwmRate, *pwmDepth, "10", "5", "0", false, false, textColour);
    GraphicHelper::drawTitleTop (g, *pwmRate, "PWM\nRATE", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *subLevel, "SUB\nOSC", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *noise, "NOISE", textColour, 0, 0, 0);

    juce::String subLevels[] = { "0", "1", "2", "3'" };
    // One four-step scale covers sub level and noise together.
    GraphicHelper::drawScale4 (g, *subLevel, *noise, false, false, subLevels, textColour);
    GraphicHelper::drawTitleTop (g, *range, "RANGE", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *pwmDepth, "PWM", textColour, 0, 0, 0);

    GraphicHelper::drawScale (g, *envelopeAmount, *aftertouchAmount, "10", "5", "0", false, false, textColour);
    GraphicHelper::drawTitleTop (g, *envelopeAmount, "ENV", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *lfoAmount, "LFO", textColour, 0, 0, 0);
    GraphicHelper::drawTitleTop (g, *aftertouchAmount, "AT", textColour, 0, 0, 0);

    // Lines run from the PWM rate title to both wave choosers, from the sub-oscillator title to
    // the sub chooser, and from the envelope title to its mode chooser. Only the saw line takes an
    // offset of -39.
    GraphicHelper::drawConnectToTitle (g, *pwmRate, *sawWave, textColour, -39.0f);
    GraphicHelper::drawConnectToTitle (g, *pwmRate, *pulseWave, textColour, 0.0f);
    GraphicHelper::drawConnectToTitle (g, *subLevel, *subWave, textColour, 0.0f);
    GraphicHelper::drawConnectToTitle (g, *envelopeAmount, *envelopeMode, textColour, 0.0f);

    // Group titles for the lower row: VOLUME over the two volumes, TUNE from sync to fine tune,
    // and MOD over the two modulation amounts.
    GraphicHelper::drawTitleKnobGroupBottom (g, *specialSawVolume, *specialPulseVolume, 52.0f, "VOLUME", textColour, 0, 0.0f);
    GraphicHelper::drawTitleKnobGroupBottom (g, *hardSync, *specialPulseFineTune, 42.0f, "TUNE", textColour, 0, 0.0f);
    GraphicHelper::drawTitleKnobGroupBottom (g, *specialPulseEnv, *specialPulseLfo, 38.0f, "MOD", textColour, 0, 0.0f);

    // Drawn last, the bracket lies over everything painted before it.
    drawSpecialBracket (g);
}
