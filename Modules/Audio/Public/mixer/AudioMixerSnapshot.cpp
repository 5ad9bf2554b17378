/*
 * Gives a snapshot its identity, its stored form and its way into the mixer. The object holds no
 * parameter values: TransitionTo passes the snapshot to the given mixer, which finds the matching
 * values. The registration ties the class to its type id and lets older data load.
 */
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"

TypeRecord AudioMixerSnapshot::s_TypeRecord {};

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelId label) : NamedObject(label), m_SnapshotID {}
{
}

void AudioMixerSnapshot::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The mode is a set of flags. Objects loaded from disk lack these bits and keep the stored
    // GUID, which a clone must not share.
    if (mode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        CreateGUID(&m_SnapshotID);
}

void AudioMixerSnapshot::TransitionTo(AudioMixer* mixer, float timeToReach)
{
    if (mixer != nullptr)
        mixer->TransitionToSnapshot(this, timeToReach);
}

AudioMixer* AudioMixerSnapshot::GetAudioMixer() const
{
    return m_AudioMixer;
}

void AudioMixerSnapshot::SetAudioMixer(AudioMixer* mixer)
{
    m_AudioMixer = mixer;
}

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names and their order make up the stored layout, so changing them affects data already
    // written.
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)

void RegisterAudioMixerSnapshotType()
{
    // Snapshots stored under their former class id load as snapshots.
    static const int32_t kFormerID[] = { 245 };
    static const TypeAttribute kAttributes[] = { { &kFormerPersistentTypeIDAttribute, kFormerID } };
    RegisterObjectClass<AudioMixerSnapshot>({ "AudioMixerSnapshot", "", "Audio", 272, kConcreteClass }, {}, { kAttributes, 1 });
}
