#pragma once

// A running audio manager on the kit's no-sound output for mixer tests, with mixers built by the
// data builder and a looping mono sine to play into their groups. The mix is pumped on a thread
// of the test's own, as a device would.
#include <cmath>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioTestSupport.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"

class AudioMixerFixture : public ::testing::Test
{
protected:
    AudioMixerFixture()
    {
        AudioKit::ResetHostAudioDevices();
        Manager().Reset();
        Manager().AwakeFromLoad(0);
    }
    ~AudioMixerFixture() override
    {
        for (AudioMixerObjects& objects : m_Mixers)
            objects.Destroy();
        if (m_Sine != nullptr)
            m_Sine->release();
        Manager().CleanupBeforeDestroy();
        AudioKit::ResetHostAudioDevices();
    }

    AudioManager& Manager() { return m_Manager.Get(); }
    AudioKit::System* Kit() { return Manager().GetFMODSystem(); }

    // The mixer's objects; destroyed with the fixture.
    AudioMixerObjects& Make(const AudioMixerDescription& description)
    {
        m_Mixers.push_back(CreateAudioMixerObjects(description));
        return m_Mixers.back();
    }

    // Plays a looping 1 kHz sine of amplitude 0.5 on a channel of group.
    AudioKit::Channel* PlaySine(AudioKit::ChannelGroup* group)
    {
        if (m_Sine == nullptr)
        {
            AudioKit::CreateSoundExInfo info {};
            info.numChannels = 1;
            info.defaultFrequency = 48000;
            info.format = AudioKit::kFormatPCMFloat;
            info.length = 48 * 100 * sizeof(float);
            info.decodeBufferSize = 48 * 100;
            info.pcmReadCallback = [](AudioKit::Sound*, void* data, uint32_t bytes) -> AudioKit::Result {
                float* samples = static_cast<float*>(data);
                for (uint32_t i = 0; i < bytes / sizeof(float); ++i)
                    samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * static_cast<float>(i % 48) / 48.0f);
                return AudioKit::kOK;
            };
            Kit()->createSound(nullptr, AudioKit::kModeOpenUser | AudioKit::kModeLoopNormal, &info, &m_Sine);
        }
        AudioKit::Channel* channel = nullptr;
        Kit()->playSound(-1, m_Sine, true, &channel);
        channel->setChannelGroup(group);
        channel->setPaused(false);
        return channel;
    }

    std::vector<float> Pump(uint32_t blocks) { return PumpKitBlocks(Kit(), static_cast<uint32_t>(Manager().GetDSPBufferSize()), blocks); }

    // The peak of the last block of what Pump returned.
    float LastBlockPeak(const std::vector<float>& mixed)
    {
        const size_t block = static_cast<size_t>(Manager().GetDSPBufferSize()) * Kit()->GetOutputChannels();
        float peak = 0.0f;
        for (size_t i = mixed.size() - block; i < mixed.size(); ++i)
            peak = std::max(peak, std::fabs(mixed[i]));
        return peak;
    }

    ScopedFixtureMonoManager m_Scripting;
    ScopedManager<AudioManager, kAudioManagerSlot> m_Manager;
    std::deque<AudioMixerObjects> m_Mixers;   // references to its entries stay valid
    AudioKit::Sound* m_Sine = nullptr;
};
