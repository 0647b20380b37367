// The parameters' value texts through JUCE's VST3 and VST2 hosting of the built plug-ins: the
// text of a value reads back as a value with the same text, and a typed text that names no
// value leaves the parameter where it is (neither wrapper can refuse a text).
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"

#include <cmath>
#include <iostream>
#include <string>

// In the namespace JUCE's VST2 client reads it in, so that the effect type is the one the
// plug-in's dispatcher is defined with.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
using hosttest::pumpMessages;

constexpr int expectedHostParameters = 85;

struct FormatCase
{
    const char* label;
    const char* path;
};

class HostValueTextTest : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = hosttest::makeFormat (GetParam().label);
        hosttest::loadPlugin (*format, GetParam().path, 44100.0, 512, description, instance);
    }

    void TearDown() override { hosttest::unloadPlugin (instance); }

    bool isVst2() const { return std::string (GetParam().label) == "VST2"; }

    juce::Array<juce::AudioProcessorParameter*> ownParameters() const
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : instance->getParameters())
            if (p != instance->getBypassParameter() && ! p->getName (64).startsWith ("MIDI CC "))
                result.add (p);
        return result;
    }

    juce::AudioProcessorParameter& parameter (const juce::String& name) const
    {
        for (auto* p : ownParameters())
            if (p->getName (128) == name)
                return *p;
        ADD_FAILURE() << "no parameter " << name;
        return *instance->getParameters().getFirst();
    }

    // A value as the host sets it. The VST3 host hands it to the plug-in from its message loop,
    // and the plug-in's echo of an earlier value may still be on its way back: the loop runs
    // until the host has held the value (or its step) for a while.
    void set (juce::AudioProcessorParameter& p, float value)
    {
        p.setValueNotifyingHost (value);
        if (isVst2())
            return;

        const int steps = p.getNumSteps();
        const float tolerance = steps > 1 && steps < 1000 ? 0.5f / (float) (steps - 1) : 1.0e-6f;
        for (int poll = 0, held = 0; poll < 100 && held < 4; ++poll)
        {
            pumpMessages (20);
            held = std::abs (p.getValue() - value) <= tolerance ? held + 1 : 0;
            if (held == 0 && poll % 10 == 9)
                p.setValueNotifyingHost (value);
        }
    }

    void setSync (float lfoSync, float arpSyncMode, float delaySync)
    {
        set (parameter ("Lfo Sync"), lfoSync);
        set (parameter ("Arp Sync Mode"), arpSyncMode);
        set (parameter ("FX Delay Sync"), delaySync);
    }

    // The text the plug-in shows for a value: asked directly in VST3; in VST2, where a host
    // reads only the current value's text, after setting it.
    juce::String textFor (juce::AudioProcessorParameter& p, float value)
    {
        if (! isVst2())
            return p.getText (value, 128);
        p.setValue (value);
        return p.getCurrentValueAsText();
    }

    // A typed text as the host hands it over: VST3 asks for its value, which the host then
    // sets; VST2 hands the text to the plug-in, which sets the value itself.
    void type (juce::AudioProcessorParameter& p, const juce::String& text)
    {
        if (isVst2())
        {
            auto* effect = static_cast<Vst2::AEffect*> (instance->getPlatformSpecificData());
            ASSERT_NE (effect, nullptr);
            // fst spells the pointer-sized argument "long", JUCE's client "long long": the same
            // 64-bit integer, called through the client's own spelling.
            using Dispatcher = juce::pointer_sized_int (*) (Vst2::AEffect*, int, int, juce::pointer_sized_int, void*, float);
            reinterpret_cast<Dispatcher> (effect->dispatcher) (effect, Vst2::effString2Parameter, p.getParameterIndex(), 0,
                                                               const_cast<char*> (text.toRawUTF8()), 0.0f);
        }
        else
        {
            set (p, p.getValueForText (text));
        }
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostValueTextTest, EveryTextReadsBackAsAValueShowingTheSameText)
{
    const auto parameters = ownParameters();
    ASSERT_EQ (parameters.size(), expectedHostParameters);

    struct SyncState
    {
        const char* label;
        float lfoSync, arpSyncMode, delaySync;
    };

    for (const SyncState sync : { SyncState { "defaults", 0, 0, 1 }, SyncState { "switched", 1, 0.5f, 0 } })
    {
        setSync (sync.lfoSync, sync.arpSyncMode, sync.delaySync);
        juce::StringArray failing;

        for (auto* p : parameters)
        {
            const auto name = p->getName (128);
            if (name == "Lfo Sync" || name == "Arp Sync Mode" || name == "FX Delay Sync")
                continue; // keep the switches as set; their own texts are checked in the other state

            bool roundTrips = true;
            for (int point = 0; point <= 10; ++point)
            {
                const auto text = textFor (*p, (float) point / 10.0f);
                juce::String again;

                if (isVst2())
                {
                    type (*p, text);
                    again = p->getCurrentValueAsText();
                }
                else
                {
                    again = p->getText (p->getValueForText (text), 128);
                }

                EXPECT_EQ (again, text) << name << " at " << point << " / 10 (" << sync.label << ")";
                roundTrips = roundTrips && again == text;
            }

            if (! roundTrips)
                failing.add (name);
        }

        std::cout << "[ texts    ] " << GetParam().label << " " << sync.label << ": "
                  << expectedHostParameters - 3 - failing.size() << " of " << expectedHostParameters - 3
                  << " parameters read their texts back" << (failing.isEmpty() ? "" : "; not: ")
                  << failing.joinIntoString (", ") << std::endl;
    }

    // The switches themselves, in the other sync state.
    setSync (0, 0, 1);
    for (const char* name : { "Lfo Sync", "Arp Sync Mode", "FX Delay Sync" })
    {
        auto& p = parameter (name);
        for (int point = 0; point <= 10; ++point)
        {
            const auto text = textFor (p, (float) point / 10.0f);
            juce::String again;
            if (isVst2())
            {
                type (p, text);
                again = p.getCurrentValueAsText();
            }
            else
            {
                again = p.getText (p.getValueForText (text), 128);
            }
            EXPECT_EQ (again, text) << name << " at " << point << " / 10";
        }
    }
}

TEST_P (HostValueTextTest, TextsThatNameNoValueLeaveTheParameterWhereItIs)
{
    for (auto* p : ownParameters())
    {
        const auto name = p->getName (128);
        // Between the ends (on a step for stepped parameters), so that either end would show.
        const int steps = isVst2() ? 0 : p->getNumSteps();
        const float between = steps > 1 && steps < 1000 ? std::round (0.37f * (float) (steps - 1)) / (float) (steps - 1) : 0.37f;
        set (*p, between);
        const auto before = p->getValue();
        const auto shown = p->getCurrentValueAsText();

        for (const char* nonsense : { "", "abc", "nan", "1e999", "12 apples" })
        {
            if (isVst2())
            {
                type (*p, nonsense);
                EXPECT_EQ (p->getValue(), before) << name << " '" << nonsense << "'";
            }
            else
            {
                EXPECT_NEAR (p->getValueForText (nonsense), before, 1.0e-6f) << name << " '" << nonsense << "'";
            }
            EXPECT_EQ (p->getCurrentValueAsText(), shown) << name << " '" << nonsense << "'";
        }
    }
}

TEST_P (HostValueTextTest, RateTextsFollowTheValueAsked)
{
    if (isVst2())
        GTEST_SKIP() << "a VST2 host reads the text of the current value only";

    for (const float sync : { 0.0f, 1.0f })
    {
        setSync (sync, sync, 1.0f);

        for (const char* name : { "LFO Rate", "LFO Delay", "Arp Rate" })
        {
            auto& p = parameter (name);
            set (p, 1.0f);
            const auto lowAsked = p.getText (0.0f, 128);
            set (p, 0.0f);
            const auto highAsked = p.getText (1.0f, 128);
            const auto lowShown = p.getCurrentValueAsText();
            set (p, 1.0f);
            const auto highShown = p.getCurrentValueAsText();

            EXPECT_NE (lowAsked, highAsked) << name << " sync " << sync;
            EXPECT_EQ (lowAsked, lowShown) << name << " sync " << sync;
            EXPECT_EQ (highAsked, highShown) << name << " sync " << sync;
        }
    }
}

TEST_P (HostValueTextTest, TypedTextsReadOnTheShownScale)
{
    struct Typed
    {
        const char* name;
        const char* typed;
        const char* shown;
    };

    // Defaults: free LFO and arpeggiator, synced delay.
    const Typed typedForms[] = {
        { "Volume", "1.00", "1.00" },
        { "Volume", "5", "5.00" },
        { "Master Fine Tune", "0.00", "0.00" },
        { "FX Delay Dry / Wet", "0.00", "0.00" },
        { "FX Delay Dry / Wet", "OFF", "OFF" },
        { "FX Reverb Delay", "10 ms", "10 ms" },
        { "FX Delay Time", "1/16", "1/16" },
        { "EQ Freq", "20 Hz", "20 Hz" },
        { "EQ Freq", "440 hz", "440 Hz" },
        { "EQ Q", "1.000", "1.000" },
        { "EQ Gain", "-6", "-6.00 dB" },
        { "LFO Rate", "2.5 Hz", "2.50 Hz" },
        { "Arp Rate", "10", "10.00 Hz" },
        { "DCO Range", "16", "16'" },
        { "Lfo Waveform", "sine", "SINE" },
    };

    setSync (0, 0, 1);
    for (const auto& form : typedForms)
    {
        auto& p = parameter (form.name);
        set (p, 0.37f);
        type (p, form.typed);
        EXPECT_EQ (p.getCurrentValueAsText(), form.shown) << form.name << " '" << form.typed << "'";
    }
}

// The voice count is stored as its step 0..11; hosts show and take the count itself, and a
// count outside 1..12 takes the nearest one.
TEST_P (HostValueTextTest, NumberOfVoicesShowsAndReadsTheVoiceCount)
{
    auto& p = parameter ("Number of Voices");

    for (int step = 0; step <= 11; ++step)
        EXPECT_EQ (textFor (p, (float) step / 11.0f), juce::String (step + 1)) << "step " << step;

    const struct
    {
        const char* typed;
        int step;
    } typedForms[] = { { "12", 11 }, { "6", 5 }, { " 6 ", 5 }, { "1", 0 }, { "0", 0 }, { "99", 11 }, { "-3", 0 } };

    for (const auto& form : typedForms)
    {
        set (p, 0.37f);
        type (p, form.typed);
        EXPECT_EQ (juce::roundToInt (p.getValue() * 11.0f), form.step) << "'" << form.typed << "'";
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (form.step + 1)) << "'" << form.typed << "'";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostValueTextTest,
                          testing::Values (FormatCase { "VST3", VEK_TEST_VST3_PATH }, FormatCase { "VST2", VEK_TEST_VST2_PATH }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.label); });
} // namespace
