/*
 * Implements a mixer group as a serialized object: a reference to its mixer, a GUID and its child
 * groups. Transfer carries these fields through load, save and clone; AwakeFromLoad then settles
 * whether the GUID that arrived is kept or replaced.
 */
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"

TypeRecord AudioMixerGroup::s_TypeRecord {};

AudioMixerGroup::AudioMixerGroup(MemLabelId label) : NamedObject(label), m_GroupID {}, m_Children(label)
{
}

void AudioMixerGroup::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // A clone receives its source's m_GroupID through Transfer, so without a new one two groups
    // would answer to the same GUID.
    if (mode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        CreateGUID(&m_GroupID);
}

AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    return m_AudioMixer;
}

void AudioMixerGroup::SetAudioMixer(AudioMixer* mixer)
{
    m_AudioMixer = mixer;
}

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    // Children are stored as references, not as nested objects; the Align after them pads the
    // stream to its boundary for whatever is stored next.
    transfer.Transfer(m_Children, "m_Children");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

void RegisterAudioMixerGroupType()
{
    // Groups stored under their former class id load as groups.
    static const int32_t kFormerID[] = { 243 };
    static const TypeAttribute kAttributes[] = { { &kFormerPersistentTypeIDAttribute, kFormerID } };
    RegisterObjectClass<AudioMixerGroup>({ "AudioMixerGroup", "", "Audio", 273, kConcreteClass }, {}, { kAttributes, 1 });
}
