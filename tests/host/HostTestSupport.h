// What the host tests share: the format of a label, a message loop run for a while, and the
// built plug-in loaded and unloaded as a host does.
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace hosttest
{
inline std::unique_ptr<juce::AudioPluginFormat> makeFormat (const std::string& label)
{
    if (label == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The one plug-in in the file, described and instantiated; a fatal test failure otherwise.
inline void loadPlugin (juce::AudioPluginFormat& format, const char* path, double sampleRate, int blockSize,
                        juce::PluginDescription& description, std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    ASSERT_TRUE (juce::File (path).exists()) << path;

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    ASSERT_EQ (found.size(), 1);
    description = *found[0];

    juce::String error;
    instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
}

inline void unloadPlugin (std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
    pumpMessages (20);
}
} // namespace hosttest
