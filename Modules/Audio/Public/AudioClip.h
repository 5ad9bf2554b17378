#pragma once

#include <cstdint>

#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class AudioClip;

// A clip's membership in the sound manager's list of modified clips.
struct AudioClipListNode : ListElement
{
    explicit AudioClipListNode(AudioClip* owner) : clip(owner) {}
    AudioClip* clip;
};

// Sound data that audio sources play.
class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    explicit AudioClip(MemLabelId label) : SampleClip(label), m_ModifiedClipNode(this) {}
    ~AudioClip() override { m_ModifiedClipNode.RemoveFromList(); }

    // The sound the clip plays; released when a streamed play ends, so the next play reopens it.
    SoundHandle& GetSoundHandle() { return m_Sound; }

    AudioClipListNode& GetModifiedClipNode() { return m_ModifiedClipNode; }
    // Whether the clip loads its audio data with the clip ("m_PreloadAudioData").
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    // Releases the clip's sound (kit shutdown).
    void Unload();
    // Frees the clip's audio data; answers true.
    bool UnloadAudioData();
    // Drops what the clip holds of the managed domain before it unloads.
    void OnBeforeDomainUnload();

private:
    SoundHandle m_Sound;
    AudioClipListNode m_ModifiedClipNode;
    bool m_PreloadAudioData = true;
};

// The audio type a URL's extension names ("ogg" 14, "mp2"/"mp3" 13, "wav" 20, "it" 10, "xm" 21,
// "s3m" 17, "mod" 12), or 0.
int32_t GetAudioTypeFromURL(const char* url);

void RegisterAudioClipType();
