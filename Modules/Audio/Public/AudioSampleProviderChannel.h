#pragma once

// A provider played as a kit channel: a generator unit whose read pulls the provider's samples
// on the kit's mixer thread. Main thread.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"

namespace AudioKit { class DSP; }

class AudioSampleProviderChannel
{
public:
    // A playing channel for the provider of id; null while audio is disabled, for an unknown id
    // or when the kit cannot play it.
    static AudioSampleProviderChannel* Create(AudioSampleProvider::ProviderId id);
    static void Destroy(AudioSampleProviderChannel* channel);

    SoundChannel& GetChannel() { return m_Channel; }
    // The generator unit the kit plays; null once unbound.
    AudioKit::DSP* GetDSP() const { return m_Dsp; }
    // Forgets the kit channel and unit, which the kit frees when it shuts down.
    void Unbind();
    AudioSampleProvider* GetProvider() const { return m_Provider; }

    AudioSampleProviderChannel() = default;

private:
    static AudioKit::Result Read(AudioKit::DSP* dsp, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);

    AudioKit::DSP* m_Dsp = nullptr;
    SoundChannel m_Channel;
    AudioSampleProvider* m_Provider = nullptr;   // counted reference
};

// Drops every live channel's kit channel, before the kit shuts down.
void ReleaseAllProviderChannels();
