#include "panels/VekLookAndFeel.h"

#include <BinaryData.h>
#include <algorithm>
#include <vector>

namespace
{
// Instances that have been made the default, oldest first. Message thread only.
std::vector<VekLookAndFeel*>& installedLooks()
{
    static std::vector<VekLookAndFeel*> looks;
    return looks;
}
} // namespace

VekLookAndFeel::VekLookAndFeel() = default;

VekLookAndFeel::~VekLookAndFeel()
{
    auto& looks = installedLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());

    // Never leave JUCE pointing at a dead look-and-feel, and never pull the fonts away from
    // another open editor: the most recently installed survivor takes over.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
        juce::Typeface::clearTypefaceCache();
    }
}

void VekLookAndFeel::makeDefault()
{
    auto& looks = installedLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());
    looks.push_back (this);
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr VekLookAndFeel::createRobotoBlack()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoBlack_ttf, (size_t) BinaryData::RobotoBlack_ttfSize);
}

juce::Typeface::Ptr VekLookAndFeel::createRobotoMedium()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf, (size_t) BinaryData::RobotoMedium_ttfSize);
}

bool VekLookAndFeel::usesBlackFace (const juce::Font& font)
{
    if (font.getTypefaceName() == "RobotoBlack")
        return true;

    // "Bold" as a whole word of the style name, in any letter case ("Bold Italic" counts,
    // "Semibold" does not).
    auto words = juce::StringArray::fromTokens (font.getTypefaceStyle(), " ", "");
    return words.contains ("Bold", true);
}

juce::Typeface::Ptr VekLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return usesBlackFace (font) ? createRobotoBlack() : createRobotoMedium();
}

void VekLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    VekLookAndFeelBase::drawPopupMenuBackground (g, width, height);
}

juce::Font VekLookAndFeel::getPopupMenuFont()
{
    return getFont (18.0f, juce::Font::plain, VekDefaultFontName);
}

juce::Font VekLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();
    if (font.getTypefaceName().containsIgnoreCase ("Roboto"))
        return font;
    return getFont (16.0f, juce::Font::plain, VekDefaultFontName);
}
