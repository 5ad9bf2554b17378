#pragma once

#include <cstdint>

#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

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

    // Makes the clip a script clip of frames sample frames: its samples come from the managed
    // clip's PCM reader (32-bit float), read as a stream or all at once into a sample.
    void SetScriptReader(int32_t frames, int32_t channels, int32_t frequency, bool stream);
    bool IsScriptClip() const { return m_Legacy != nullptr && m_Legacy->scriptClip; }

    // Kit callbacks of script clips (kit threads).
    static AudioKit::Result ScriptPCMReadCallback(AudioKit::Sound* sound, void* data, uint32_t length);
    static AudioKit::Result ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int32_t subSound, uint32_t position, AudioKit::TimeUnit unit);

private:
    // What a clip not loaded from a resource holds; null for resource clips.
    struct LegacyData
    {
        bool scriptClip = false;
        int32_t scriptFrames = 0;
        bool scriptStream = true;
        ScriptingDomainPtr domain = nullptr;
        ScriptingMethodPtr readerMethod = nullptr;
        ScriptingMethodPtr setPositionMethod = nullptr;
    };

    void LoadFromResource();
    // The clip's sound from its resource or, for a script clip, from its reader.
    void LoadSound();
    void CreateScriptSound();

    LegacyData* m_Legacy = nullptr;

    AudioClipListNode m_ModifiedClipNode;
};

// The audio type a URL's extension names ("ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10, "xm" 21,
// "s3m" 17, "mod" 12), or 0.
int32_t GetAudioTypeFromURL(const char* url);

void RegisterAudioClipType();
