/*
 * Starts an audio manager for each test and takes it down again, so that sources can be played and
 * their output examined. The constructor sets the host device first, then writes the sound bank,
 * and only then wakes the manager, so the block length and the file are in place by that time. A
 * test builds its scene through the helpers and moves playback on by hand with Pump. The helpers
 * record what they make in two lists, from which the destructor clears the scene before it cleans
 * up the manager.
 */
#pragma once

// The scene fixture of the audio component tests: a running audio manager on the no-sound output
// (48 kHz stereo, 256-frame blocks), a container file holding a 48 kHz float sine, and helpers that
// make clips, sources and listeners on game objects of their own.
#include <cmath>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioTestSupport.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Audio/SoundBankWriter.h"

inline constexpr uint32_t kBlock = 256;
inline constexpr uint32_t kSineFrames = 4096;

// One period is 48 samples, so at 48 kHz the tone is 1 kHz with a peak of 1: sample 12 is the
// crest and sample 24 is back near 0. The 4096 frames hold about 85.3 periods, so a looped clip
// has a jump at its seam.
inline std::vector<float> Sine()
{
    std::vector<float> samples(kSineFrames);
    for (uint32_t i = 0; i < kSineFrames; ++i)
        samples[i] = std::sin(6.28318530718f * i / 48.0f);
    return samples;
}

class AudioSceneTest : public ::testing::Test
{
protected:
    AudioSceneTest()
    {
        AudioKit::ResetHostAudioDevices();
        AudioKit::GetHostAudioDevices().defaultBlockLength = kBlock;
        const std::vector<uint8_t> bank = WriteSoundBank({ { AudioKit::kFormatPCMFloat, 1, 48000, {}, Sine() } });
        resource.m_Source = folder.Child("sounds.bank").c_str();
        resource.m_Size = bank.size();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the manager starts.
        std::ofstream(resource.m_Source.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        Manager().Reset();
        Manager().AwakeFromLoad(0);
    }
    ~AudioSceneTest() override
    {
        // A child goes with its parent's hierarchy, so each is looked up by id first.
        for (auto it = gameObjects.rbegin(); it != gameObjects.rend(); ++it)
        {
            if (Object* gameObject = Object::IDToPointer(*it))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
        }
        // Clips go after the game objects, when no source of the scene is left to refer to them.
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        Manager().CleanupBeforeDestroy();
        AudioKit::ResetHostAudioDevices();
    }

    AudioManager& Manager() { return manager.Get(); }

    AudioClip& Clip()
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Has to agree with the bank written in the constructor: one channel of 32-bit samples,
        // 4096 / 48000 = about 0.085 s long.
        clip->SetFormat(48000, 1, 32, kSineFrames / 48000.0f);
        clip->SetResource(resource);
        objects.push_back(clip);
        return *clip;
    }
    // A source on a new game object at position; play on awake off unless asked.
    AudioSource& Source(const Vector3f& position, bool playOnAwake = false)
    {
        GameObject* gameObject = CreateGameObject("Source", "Transform", nullptr);
        gameObject->QueryTransform()->SetPosition(position);
        gameObjects.push_back(gameObject->GetInstanceID());
        AudioSource* source = static_cast<AudioSource*>(AddComponentUnchecked(*gameObject, &AudioSource::s_TypeRecord));
        source->SetPlayOnAwake(playOnAwake);
        return *source;
    }
    AudioListener& Listener(const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject("Listener", "Transform", nullptr);
        gameObject->QueryTransform()->SetPosition(position);
        gameObjects.push_back(gameObject->GetInstanceID());
        return *static_cast<AudioListener*>(AddComponentUnchecked(*gameObject, &AudioListener::s_TypeRecord));
    }
    // Four blocks are 1024 frames, about 21 ms of sound.
    std::vector<float> Pump(uint32_t blocks) { return PumpKitBlocks(Manager().GetFMODSystem(), kBlock, blocks); }

    // Members are destroyed in reverse order, so the manager goes before the scripting manager and
    // before the folder that holds its sound file.
    TemporaryFolder folder;
    StreamedResource resource;
    ScopedFixtureMonoManager scripting;
    ScopedManager<AudioManager, kAudioManagerSlot> manager;
    std::vector<InstanceID> gameObjects;
    std::vector<Object*> objects;
};
