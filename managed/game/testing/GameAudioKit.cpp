/*
 * Gives a test a working audio manager, clips with real sound data and mixers, and reads back what
 * a source is playing. The constructor starts the manager on freshly reset devices and the
 * destructor takes everything down in the opposite order. MakeClip keeps each native clip in a
 * list, and OneShots compares sound handles with that list to turn a playing channel back into a
 * clip number. Callers get managed wrappers, while the kit keeps the native objects and destroys
 * them.
 */
#include "managed/game/testing/GameAudioKit.h"

#include <cmath>
#include <fstream>

#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Tools/DataBuilder/Audio/SoundBankWriter.h"

namespace GameTesting
{
namespace
{
// Ten milliseconds of sound at 48000 Hz: 480 / 48000 = 0.01 s.
constexpr uint32_t kSineFrames = 480;

template<class Managed>
Managed* Wrap(Object* native)
{
    // The cast is unchecked, so the caller must name the managed type that belongs to the native
    // object.
    return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(native));
}
}

GameAudioKit::GameAudioKit()
{
    AudioKit::ResetHostAudioDevices();
    Manager().Reset();
    Manager().AwakeFromLoad(0);
}

GameAudioKit::~GameAudioKit()
{
    // Mixers and clips are destroyed while the manager is still up; its cleanup and the device
    // reset come after them.
    for (AudioMixerObjects& objects : m_Mixers)
        objects.Destroy();
    for (::AudioClip* clip : m_Clips)
        Object::DestroySingleObject(clip);
    Manager().CleanupBeforeDestroy();
    AudioKit::ResetHostAudioDevices();
}

AudioManager& GameAudioKit::Manager()
{
    return m_Manager.Get();
}

VorelEngine::AudioClip* GameAudioKit::MakeClip()
{
    auto* clip = static_cast<::AudioClip*>(Object::Produce(&::AudioClip::s_TypeRecord, &::AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // A bank of its own, since the engine shares one sound among the clips of one resource.
    std::vector<float> sine(kSineFrames);
    // One cycle takes 48 frames, so the 480 frames hold ten whole cycles.
    for (uint32_t i = 0; i < kSineFrames; ++i)
        sine[i] = std::sin(6.28318530718f * static_cast<float>(i) / 48.0f);
    const std::vector<uint8_t> bank = WriteSoundBank({ { AudioKit::kFormatPCMFloat, 1, 48000, {}, sine } });
    StreamedResource resource;
    // The number is taken before the clip joins the list, so the first file is clip1.bank,
    // matching the clip number that OneShots reports.
    resource.m_Source = m_Folder.Child("clip" + std::to_string(m_Clips.size() + 1) + ".bank").c_str();
    resource.m_Size = bank.size();
    // The stream is a temporary that closes at the end of this statement, so the bank is complete
    // on disk before the clip is pointed at it.
    std::ofstream(resource.m_Source.c_str(), std::ios::binary).write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
    clip->SetFormat(48000, 1, 32, kSineFrames / 48000.0f);
    clip->SetResource(resource);
    m_Clips.push_back(clip);
    return Wrap<VorelEngine::AudioClip>(clip);
}

std::vector<int> GameAudioKit::OneShotClips(VorelEngine::AudioSource* source) const
{
    std::vector<int> clips;
    for (const PlayedOneShot& shot : OneShots(source))
        clips.push_back(shot.clip);
    return clips;
}

std::vector<PlayedOneShot> GameAudioKit::OneShots(VorelEngine::AudioSource* source) const
{
    std::vector<PlayedOneShot> played;
    auto* native = source != nullptr ? static_cast<::AudioSource*>(source->m_CachedPtr) : nullptr;
    // A null source, or one whose native object is gone, gives an empty list.
    if (native == nullptr)
        return played;
    for (size_t index = 0; index < native->GetOneShotCount(); ++index)
    {
        SoundChannel channel = native->GetOneShotChannel(index);
        if (!channel.IsValid())
            continue;
        // The clip number stays 0 unless a handle matches below; a match at index 1 gives clip 2.
        PlayedOneShot shot { 0, channel->m_OneShotVolumeScale };
        for (size_t clip = 0; clip < m_Clips.size(); ++clip)
        {
            if (channel->GetSound() == m_Clips[clip]->GetSoundHandle())
                shot.clip = static_cast<int>(clip) + 1;
        }
        played.push_back(shot);
    }
    return played;
}

GameMixer GameAudioKit::MakeMixer(const std::vector<std::string>& exposed, int snapshotCount)
{
    AudioMixerDescription description;
    description.name = "GameMixer";
    // Master is entry 0 and has no parent (-1); the groups added below name 0 as their parent. Two
    // exposed names give Master, Group0 and Group1, each name driving the volume of its own group.
    description.groups.push_back({ "Master", -1 });
    for (size_t index = 0; index < exposed.size(); ++index)
    {
        const std::string group = "Group" + std::to_string(index);
        description.groups.push_back({ group, 0 });
        description.exposed.push_back({ exposed[index], group + ".volume" });
    }
    for (int snapshot = 0; snapshot < snapshotCount; ++snapshot)
    {
        MixerSnapshotDescription values { "Snapshot" + std::to_string(snapshot), {}, {} };
        for (size_t index = 0; index < exposed.size(); ++index)
            values.values.push_back({ "Group" + std::to_string(index) + ".volume", -10.0f * static_cast<float>(snapshot) });
        description.snapshots.push_back(values);
    }
    // The kit owns the mixer objects, so the returned GameMixer only borrows them and must not be
    // used after the kit is gone.
    m_Mixers.push_back(CreateAudioMixerObjects(description));
    const AudioMixerObjects& objects = m_Mixers.back();
    GameMixer mixer;
    mixer.native = objects.mixer;
    mixer.mixer = Wrap<VorelEngine::Audio::AudioMixer>(objects.mixer);
    for (::AudioMixerSnapshot* snapshot : objects.snapshots)
        mixer.snapshots.push_back(Wrap<VorelEngine::Audio::AudioMixerSnapshot>(snapshot));
    return mixer;
}

void GameAudioKit::UpdateMixer(const GameMixer& mixer, float seconds)
{
    mixer.native->Update(seconds);
}

float GameAudioKit::MixerValue(const GameMixer& mixer, OrvaneString* name)
{
    float value = 0.0f;
    mixer.mixer->GetFloat(name, &value);
    return value;
}
}
