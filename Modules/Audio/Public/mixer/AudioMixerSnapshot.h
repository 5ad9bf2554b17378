#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"

class AudioMixer;

// A stored set of mixer parameter values, known inside its mixer by the CRC-32 of its name.
class AudioMixerSnapshot : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
    // Stored: "m_AudioMixer", "m_SnapshotID".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioMixerSnapshot(MemLabelId label);

    // A snapshot created or cloned at run time takes a fresh GUID; a loaded one keeps its own.
    void AwakeFromLoad(int32_t mode) override;

    // Starts a transition of mixer to this snapshot over timeToReach seconds.
    void TransitionTo(AudioMixer* mixer, float timeToReach);

    AudioMixer* GetAudioMixer() const;
    void SetAudioMixer(AudioMixer* mixer);
    const GUID& GetSnapshotID() const { return m_SnapshotID; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};

void RegisterAudioMixerSnapshotType();
