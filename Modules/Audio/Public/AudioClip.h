#pragma once

#include <cstdint>

#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class AudioClip;
class SoundChannel;

// A clip's membership in the sound manager's list of modified clips.
struct AudioClipListNode : ListElement
{
    explicit AudioClipListNode(AudioClip* owner) : clip(owner) {}
    AudioClip* clip;
};

// Sound data that audio sources play: turns its description and the resource it points at into
// a kit sound through the sound manager, and hands out channels of it. Main thread only.
class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
    // Stored after the name: "m_LoadType", "m_Channels", "m_Frequency", "m_BitsPerSample",
    // "m_Length", "m_IsTrackerFormat", "m_Ambisonic", align, "m_SubsoundIndex",
    // "m_PreloadAudioData", "m_LoadInBackground", "m_Legacy3D", align, "m_Resource",
    // "m_CompressionFormat".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioClip(MemLabelId label) : SampleClip(label), m_ModifiedClipNode(this) {}
    ~AudioClip() override;

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;

    // The sound the clip plays; released when a streamed play ends, so the next play reopens it.
    SoundHandle& GetSoundHandle() { return m_Sound; }
    AudioClipListNode& GetModifiedClipNode() { return m_ModifiedClipNode; }

    // The kit mode the clip's sound is created with.
    uint32_t GetSoundMode() const;
    bool IsStreamed() const;

    // Loads (or registers for a later reload) the clip's audio data; answers true.
    bool LoadAudioData();
    // Frees the clip's audio data; answers true.
    bool UnloadAudioData();
    // Creates the clip's sound afresh; false when it could not.
    bool Load();
    // Releases the clip's sound (kit shutdown); the clip can load again.
    void Unload();
    // A channel of the clip's sound, loading it first when needed; startClock (a DSP clock),
    // when non-zero, delays the channel's start to it. Empty with audio disabled or no sound.
    SoundChannel CreateChannel(bool paused, uint64_t startClock);
    // Seconds: the loaded sound's length for legacy clips, else the stored length.
    float GetLength() const;
    // Drops what the clip holds of the managed domain before it unloads.
    void OnBeforeDomainUnload();

private:
    void LoadFromResource();

    AudioClipListNode m_ModifiedClipNode;
};

// The audio type a URL's extension names ("ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10, "xm" 21,
// "s3m" 17, "mod" 12), or 0.
int32_t GetAudioTypeFromURL(const char* url);

void RegisterAudioClipType();
