#pragma once

#include <cstdint>

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class AudioSource;
class AudioSampleProviderChannel;

// The engine-side playback object behind a loader, as far as the loader's audio needs it: one
// record per audio track of the clip, saying where its samples go.
class AVFoundationVideoPlayback
{
public:
    struct AudioTrack
    {
        PPtr<AudioSource> targetSource;             // plays the samples when it exists
        bool playThroughAudioSource = false;
        AudioSampleProviderChannel* sound = nullptr;  // provider-fed sound; null when none
        AudioSampleProvider* provider = nullptr;      // counted reference
        bool enabled = false;
        bool configured = false;
        bool providerOnly = false;  // read through the provider alone, without a sound
    };

    AVFoundationVideoPlayback();
    ~AVFoundationVideoPlayback();

    AVFoundationVideoPlayback(const AVFoundationVideoPlayback&) = delete;
    AVFoundationVideoPlayback& operator=(const AVFoundationVideoPlayback&) = delete;

    // The owner sizes and fills the records before the clip's output is configured.
    dynamic_array<AudioTrack>& GetAudioTracks() { return m_AudioTracks; }
    // Value given to the consumption flag of each provider made here.
    void SetProviderConsumption(bool enabled) { m_ProviderConsumption = enabled; }

    bool IsAudioTrackEnabled(uint16_t track) const;
    bool IsAudioTrackToEngine(uint16_t track) const;
    // Creates the track's provider (and its sound, where one plays it); true with nothing to do
    // for 0 channels or rate 0.
    bool SetupAudioTrack(uint16_t track, uint16_t channels, uint32_t sampleRate);
    AudioSampleProvider::ProviderId GetAudioTrackProviderID(uint16_t track) const;
    // Audio thread: every provider skips the frames queued in it now.
    void DiscardQueuedAudio();

private:
    dynamic_array<AudioTrack> m_AudioTracks;  // label Video
    bool m_ProviderConsumption = true;
};
