#pragma once
// The sound of a game script test: a running audio manager on the kit's no-sound output, clips
// over one short sine, mixers built by the data builder, and read-back of the one-shots that
// reached the kit, oldest first. Made after the scene fixture's set-up and gone before its
// tear-down destroys the objects; the clips and mixers go with it.
#include <deque>
#include <string>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"
#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioMixer.h"
#include "managed/engine-api/audio/AudioMixerSnapshot.h"
#include "managed/engine-api/audio/AudioSource.h"


namespace GameTesting
{
struct PlayedOneShot
{
    int clip;       // the clip's number among MakeClip's, from 1; 0 for a clip made elsewhere
    float volume;   // the one-shot's volume scale
};

// A mixer's managed objects: the mixer and its snapshots in description order.
struct GameMixer
{
    VorelEngine::Audio::AudioMixer* mixer = nullptr;
    std::vector<VorelEngine::Audio::AudioMixerSnapshot*> snapshots;
    ::AudioMixer* native = nullptr;
};

class GameAudioKit
{
public:
    GameAudioKit();
    ~GameAudioKit();
    GameAudioKit(const GameAudioKit&) = delete;
    GameAudioKit& operator=(const GameAudioKit&) = delete;

    // A new clip, numbered from 1 in the order made.
    VorelEngine::AudioClip* MakeClip();
    // The one-shots the source has started that still play.
    std::vector<PlayedOneShot> OneShots(VorelEngine::AudioSource* source) const;
    // Only their clip numbers, in order.
    std::vector<int> OneShotClips(VorelEngine::AudioSource* source) const;
    // A mixer of one group whose exposed parameters each drive a slot of their own; snapshot k
    // (from 0) holds the value -10 * k in every exposed parameter.
    GameMixer MakeMixer(const std::vector<std::string>& exposed, int snapshotCount);
    // Advances the mixer's snapshot blends.
    static void UpdateMixer(const GameMixer& mixer, float seconds);
    static float MixerValue(const GameMixer& mixer, OrvaneString* name);

private:
    AudioManager& Manager();

    TemporaryFolder m_Folder;
    ScopedManager<AudioManager, kAudioManagerSlot> m_Manager;
    std::vector<::AudioClip*> m_Clips;
    std::deque<AudioMixerObjects> m_Mixers;
};
}
