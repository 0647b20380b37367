// Host state and preset files of VekCore.
//
// Interim document: the root "vek" carries the program name and path and holds the host tree's
// state. The full preset document (plain parameter values, catalogue data, tuning, chord,
// MIDI map, voice calibration, MPE settings and the locks) replaces this file with the preset
// service.
#include "core/VekCore.h"

#include "core/Params.h"

namespace
{
constexpr const char* rootTag = "vek";
constexpr const char* programNameAttribute = "programname";
constexpr const char* pathAttribute = "path";
} // namespace

juce::XmlElement VekCore::getCurrentProgramStateInformationAsXml (const juce::String& name)
{
    if (name.isNotEmpty())
        setProgramNameInternal (name);

    juce::XmlElement doc (rootTag);
    doc.setAttribute (programNameAttribute, getProgramNameInternal());
    doc.setAttribute (pathAttribute, getProgramFullPath());
    if (auto hostState = params->hostTree->copyState().createXml())
        doc.addChildElement (hostState.release());
    return doc;
}

void VekCore::setStateInformationFromXml (juce::XmlElement* xml, const juce::String& name)
{
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return;

    if (auto* hostState = xml->getChildByName (params->hostTree->state.getType()))
        params->hostTree->replaceState (juce::ValueTree::fromXml (*hostState));

    if (name.isNotEmpty())
        setProgramNameInternal (name);
    else
        setProgramNameInternal (xml->getStringAttribute (programNameAttribute, "Not Saved"));

    if (getProgramFullPath().isEmpty())
        setProgramFullPath (xml->getStringAttribute (pathAttribute));
}

void VekCore::loadPresetByString (const juce::String& text, juce::String path, juce::String name)
{
    // A preset load while MIDI learn is on would move the learn target; it is refused.
    if (params->midiMap.midiLearn.load())
        return;

    setProgramFullPath (path);
    if (auto doc = juce::parseXML (text))
        setStateInformationFromXml (doc.get(), name);
}

void VekCore::loadPreset (juce::String path)
{
    if (path.isEmpty())
        return;

    const juce::File file (path);
    if (file.existsAsFile())
        loadPresetByString (file.loadFileAsString(), file.getFullPathName(), file.getFileNameWithoutExtension());
}

bool VekCore::savePreset (juce::String path)
{
    const juce::File file (path);
    const auto previousName = getProgramNameInternal();
    const auto previousPath = getProgramFullPath();
    setProgramNameInternal (file.getFileNameWithoutExtension());
    setProgramFullPath (file.getFullPathName());
    const auto doc = getCurrentProgramStateInformationAsXml (getProgramNameInternal());
    if (file.replaceWithText (doc.toString()))
        return true;

    // Nothing was written: the current program is still the previous one.
    setProgramNameInternal (previousName);
    setProgramFullPath (previousPath);
    return false;
}

void VekCore::getStateInformation (juce::MemoryBlock& destData)
{
    const auto doc = getCurrentProgramStateInformationAsXml ({});
    copyXmlToBinary (doc, destData);
}

void VekCore::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void VekCore::setStateInformation (const void* data, int sizeInBytes)
{
    if (data != nullptr && sizeInBytes > 0)
    {
        auto xml = getXmlFromBinary (data, sizeInBytes);
        setStateInformationFromXml (xml.get(), {});
    }
    setProgramFullPath ({});
}

void VekCore::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}
