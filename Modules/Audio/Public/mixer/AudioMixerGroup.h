#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"

class AudioMixer;

// A group of a mixer through which sources and other mixers are routed; found in the mixer's
// constant by its GUID.
class AudioMixerGroup : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
    // Stored: "m_AudioMixer", "m_GroupID", "m_Children".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioMixerGroup(MemLabelId label);

    // A group created or cloned at run time takes a fresh GUID; a loaded one keeps its own.
    void AwakeFromLoad(int32_t mode) override;

    AudioMixer* GetAudioMixer() const;
    // The owning mixer's id; still answers while that mixer is being destroyed.
    InstanceID GetAudioMixerID() const { return m_AudioMixer.GetInstanceID(); }
    void SetAudioMixer(AudioMixer* mixer);
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& guid) { m_GroupID = guid; }
    dynamic_array<PPtr<AudioMixerGroup> >& GetChildren() { return m_Children; }

private:
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
    dynamic_array<PPtr<AudioMixerGroup> > m_Children;
};

void RegisterAudioMixerGroupType();
