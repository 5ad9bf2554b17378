#pragma once

#include <cstdint>

#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioClip;
class IWWWStream;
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
    // A preloading clip opens its resource's sound here, off the main thread; AwakeFromLoad
    // integrates it.
    void AwakeFromLoadThreaded() override;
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

    // A clip that plays the stream's download, kept under the stream's name for the kit to open
    // (the stream is retained until the clip goes). The type comes from the URL's extension when
    // zero; null, with the error logged, when the type is unknown or a tracker file is to be
    // streamed. Until a stream not streamed has all its data, the clip has no sound; it loads
    // again when played.
    static AudioClip* CreateWebStreamClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int32_t type);
    bool IsWebStreamClip() const { return m_Legacy != nullptr && m_Legacy->stream != nullptr; }

    // A clip not loaded from a resource: a script, web-stream or movie clip.
    bool IsLegacy() const { return m_Legacy != nullptr; }

    // Movie audio: PCM bytes queued by the movie's decoder, read by the kit (any thread).
    void QueueAudioData(const void* bytes, uint32_t length);
    // Moves length queued bytes to *destination when that many are queued; otherwise, or with
    // audio disabled, false and the queue is kept.
    bool GetQueuedAudioData(void** destination, uint32_t length);
    static AudioKit::Result moviepcmread(AudioKit::Sound* sound, void* data, uint32_t length);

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
        int32_t audioType = 0;     // AudioKit::SoundType of a web stream
        int32_t soundFormat = 0;   // AudioKit::SoundFormat; 0: the data's own
        IWWWStream* stream = nullptr;  // retained and registered while held
        bool streamed = false;
        bool compressed = false;
        dynamic_array<uint8_t> queuedPCM { kMemAudioData };  // under the clip-queue lock
    };

    void LoadFromResource();
    // The sound manager's flags for the clip's resource sound.
    uint32_t GetResourceSoundFlags() const;
    // Frees a sound opened on the loading thread that was never integrated.
    void DiscardPendingSound();
    // The clip's sound from its resource or, for a script clip, from its reader.
    void LoadSound();
    void CreateScriptSound();
    void CreateWebStreamSound();
    void ReleaseWebStream();

    LegacyData* m_Legacy = nullptr;
    SoundHandle::Instance* m_PendingSound = nullptr;  // opened by AwakeFromLoadThreaded, in no list yet

    AudioClipListNode m_ModifiedClipNode;
};

// Audio types of web-streamed and movie clips, as the kit's sound types number them.
enum AudioClipType : int32_t
{
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOggVorbis = 14,
    kAudioTypeMovie = 16,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
};

// The audio type a URL's extension names ("ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10, "xm" 21,
// "s3m" 17, "mod" 12), or 0.
int32_t GetAudioTypeFromURL(const char* url);

void RegisterAudioClipType();
