/*
 * Plays a sample provider through the kit: a custom DSP pulls samples from the provider's queue
 * whenever the kit calls Read. Create builds the chain of provider reference, DSP, kit channel and
 * sound channel, and Destroy takes it down, also when half built. Live channels are kept in a set
 * so that all of them can be cut loose from the kit at once.
 */
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"

#include <cstring>
#include <set>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"

using namespace AudioKit;

namespace
{
const Result kNoProvider = kErrInvalidHandle;
const uint32_t kProviderChannelMode = 0x52;

// Live channels; main thread only.
std::set<AudioSampleProviderChannel*>& LiveChannels()
{
    static std::set<AudioSampleProviderChannel*> channels;
    return channels;
}
}

Result AudioSampleProviderChannel::Read(DSP* dsp, float*, float* output, uint32_t length, int32_t, int32_t outChannels)
{
    void* userData = nullptr;
    if (!AUDIO_KIT_CHECK(dsp->getUserData(&userData), "dsp->getUserData((void**)&channel)") || userData == nullptr)
        return kNoProvider;
    AudioSampleProvider* provider = static_cast<AudioSampleProviderChannel*>(userData)->m_Provider;
    if (provider == nullptr)
        return kNoProvider;
    // The answered frame count can be ignored because Create turns padding on, which fills missing
    // samples with zeros.
    provider->ConsumeSampleFrames(output, length * static_cast<uint32_t>(outChannels));
    return kOK;
}

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(AudioSampleProvider::ProviderId id)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    System* system = manager->GetFMODSystem();
    AudioSampleProviderChannel* channel = NewObjectWithLabel<AudioSampleProviderChannel>(kMemAudio);
    AudioSampleProvider::Acquire(id, channel->m_Provider);
    LiveChannels().insert(channel);
    // An unknown id ends here. The channel is already in the live set, and Destroy takes it out
    // again.
    if (channel->m_Provider == nullptr)
    {
        Destroy(channel);
        return nullptr;
    }
    // The flag belongs to the consumer, so it is set before the DSP plays, and only if padding was
    // off until now.
    if (!channel->m_Provider->SetPadWithSilence(true))
        channel->m_Provider->MarkFadedOut();

    DSPDescription description {};
    std::strncpy(description.name, "AudioSampleProviderChannel", sizeof(description.name) - 1);
    description.channels = channel->m_Provider->GetChannelCount();
    description.read = Read;
    description.userData = channel;
    AUDIO_KIT_CHECK(system->createDSP(&description, &channel->m_Dsp), "system->createDSP(&dspDesc, &customDsp)");
    Channel* kitChannel = nullptr;
    if (channel->m_Dsp == nullptr
        || !AUDIO_KIT_CHECK(system->playDSP(-1, channel->m_Dsp, true, &kitChannel), "system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)"))
    {
        // Released and cleared here so that Destroy does not release the DSP a second time.
        if (channel->m_Dsp != nullptr)
            channel->m_Dsp->release();
        channel->m_Dsp = nullptr;
        Destroy(channel);
        return nullptr;
    }
    // The channel was started paused, so mode and rate are in place before the pause state is
    // updated below.
    AUDIO_KIT_CHECK(kitChannel->setMode(kProviderChannelMode), "customChannel->setMode(mode)");
    AUDIO_KIT_CHECK(kitChannel->setFrequency(static_cast<float>(channel->m_Provider->GetSampleRate())),
        "customChannel->setFrequency(m_SampleProvider->GetSampleRate())");
    channel->m_Channel = SoundChannel::Create(SoundHandle(), true);
    SoundChannelInstance* instance = channel->m_Channel.operator->();
    instance->SetFMODChannel(kitChannel);
    instance->m_Paused = false;
    instance->UpdatePauseState();
    return channel;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel* channel)
{
    if (channel == nullptr)
        return;
    if (channel->m_Channel.IsValid())
        channel->m_Channel->Stop();
    channel->m_Channel = SoundChannel();
    // Read reaches the provider through this channel, so the DSP goes before the provider
    // reference and the channel's memory.
    if (channel->m_Dsp != nullptr)
        AUDIO_KIT_CHECK(channel->m_Dsp->release(), "m_Dsp->release()");
    LiveChannels().erase(channel);
    if (channel->m_Provider != nullptr)
        channel->m_Provider->Release();
    DeleteObjectWithLabel(channel, kMemAudio);
}

// Forgets the kit objects without stopping or releasing them. A later Destroy then skips both
// steps but still returns the provider reference.
void AudioSampleProviderChannel::Unbind()
{
    m_Channel = SoundChannel();
    m_Dsp = nullptr;
}

void ReleaseAllProviderChannels()
{
    // Channels stay in the set until their own Destroy, which erases from it and so must not run
    // inside this loop.
    for (AudioSampleProviderChannel* channel : LiveChannels())
        channel->Unbind();
}
