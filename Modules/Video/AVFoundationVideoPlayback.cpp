/*
 * Keeps the engine side of a clip's audio. Setting up an enabled track creates a sample provider
 * and, where the engine is to play it, a channel fed by that provider. A provider's ID is given
 * out only after its track's setup has succeeded, and the destructor gives back both objects.
 */
#include "Modules/Video/AVFoundationVideoPlayback.h"

#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/components/AudioSource.h"

AVFoundationVideoPlayback::AVFoundationVideoPlayback() : m_AudioTracks(kMemVideo)
{
}

AVFoundationVideoPlayback::~AVFoundationVideoPlayback()
{
    for (AudioTrack& track : m_AudioTracks)
    {
        // The channel goes before the provider it was created from.
        if (track.sound != nullptr)
            AudioSampleProviderChannel::Destroy(track.sound);
        if (track.provider != nullptr)
            track.provider->Release();
    }
}

bool AVFoundationVideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    return track < m_AudioTracks.size() && m_AudioTracks[track].enabled;
}

bool AVFoundationVideoPlayback::IsAudioTrackToEngine(uint16_t track) const
{
    if (track >= m_AudioTracks.size())
        return false;
    const AudioTrack& record = m_AudioTracks[track];
    return record.providerOnly || static_cast<AudioSource*>(record.targetSource) != nullptr;
}

bool AVFoundationVideoPlayback::SetupAudioTrack(uint16_t track, uint16_t channels, uint32_t sampleRate)
{
    // A track without a format is skipped as a success. This precedes the enabled test, so it
    // holds for disabled tracks too.
    if (channels == 0 || sampleRate == 0)
        return true;
    if (!IsAudioTrackEnabled(track))
        return false;
    AudioTrack& record = m_AudioTracks[track];
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(channels, sampleRate);
    if (!AudioSampleProvider::Acquire(id, record.provider))
        return false;
    record.provider->SetConsumptionEnabled(m_ProviderConsumption);

    bool configured = true;
    // A target source hosts the channel; otherwise the channel has no host, or isn't created at
    // all for a provider-only track.
    AudioSource* source = record.playThroughAudioSource ? static_cast<AudioSource*>(record.targetSource) : nullptr;
    if (source != nullptr)
    {
        record.sound = AudioSampleProviderChannel::Create(id);
        if (record.sound != nullptr)
            source->HostExternalChannel(record.sound->GetChannel());
        configured = record.sound != nullptr;
    }
    else if (!record.providerOnly)
    {
        record.sound = AudioSampleProviderChannel::Create(id);
        configured = record.sound != nullptr;
    }
    // If the channel failed, the provider stays in the record until destruction, but its ID reads
    // as 0.
    record.configured = configured;
    return configured;
}

AudioSampleProvider::ProviderId AVFoundationVideoPlayback::GetAudioTrackProviderID(uint16_t track) const
{
    if (track >= m_AudioTracks.size() || !m_AudioTracks[track].configured || m_AudioTracks[track].provider == nullptr)
        return 0;
    return m_AudioTracks[track].provider->GetId();
}

// Configured or not, a track that holds a provider is emptied.
void AVFoundationVideoPlayback::DiscardQueuedAudio()
{
    for (AudioTrack& track : m_AudioTracks)
        if (track.provider != nullptr)
            track.provider->DropQueuedFrames();
}
