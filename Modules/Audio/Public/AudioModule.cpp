/*
 * Adapts the engine's audio interface to the current AudioManager and hooks audio work into the
 * player loop. Registration hands the module registry two functions: one creates the adapter,
 * publishes it through SetIAudio and installs three loop steps, the other undoes this. The steps
 * reach the adapter through s_AudioModule. The adapter declares no fields and looks the manager up
 * afresh in each call that needs it, so calls made while no manager exists do nothing or return a
 * neutral value.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/IAudio.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indexes into nativeSteps. Initialization and cleanup use the same constants, so a changed value
// moves both the install and the clear.
enum : uint32_t
{
    kStepAudioFixedUpdate = 41,      // "FixedUpdate/AudioFixedUpdate"
    kStepUpdateAudio = 80,           // "PostLateUpdate/UpdateAudio"
    kStepUpdateVideoTextures = 89,   // "PostLateUpdate/UpdateVideoTextures"
};

class AudioModule : public IAudio
{
public:
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(paused);
    }
    void SetPlayerPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPlayerPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    // The manager is updated before its sound manager. The latter may be absent even when the
    // manager exists, hence the second check.
    void Update() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return;
        manager->Update();
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
    // Without a manager the clock reads 0, as do the sample rate, block length and driver count
    // below, so a caller that divides by one of them has to allow for zero.
    uint64_t GetDSPClock() override { return GetAudioManagerPtr() != nullptr ? GetAudioManagerPtr()->GetDSPClock() : 0; }
    int32_t GetOutputSampleRate() override { return GetAudioManagerPtr() != nullptr ? GetAudioManagerPtr()->GetOutputSampleRate() : 0; }
    int32_t GetMixerBlockLength() override { return GetAudioManagerPtr() != nullptr ? GetAudioManagerPtr()->GetDSPBufferSize() : 0; }
    void UpdateVideoTextures() override {}
    AudioClip* CreateWebStreamClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int32_t type) override
    {
        return AudioClip::CreateWebStreamClip(stream, url, streamed, compressed, type);
    }
    // Judges by the URL alone. A type of 0 and MPEG are both refused; whatever else
    // GetAudioTypeFromURL returns is accepted.
    bool IsURLTypeSupported(const char* url) override
    {
        const int32_t type = GetAudioTypeFromURL(url);
        return type != 0 && type != kAudioTypeMPEG;
    }
    AudioKit::DSP* GetScriptFilterDSP(AudioCustomFilter* filter) override { return filter != nullptr ? filter->GetOrCreateDSP() : nullptr; }
    // The filter is allocated under kMemAudio and must go back through DestroyScriptFilter, which
    // frees with the same label.
    AudioCustomFilter* CreateScriptFilter(MonoBehaviour* behaviour) override
    {
        return behaviour != nullptr ? NewObjectWithLabel<AudioCustomFilter>(kMemAudio, behaviour) : nullptr;
    }
    void DestroyScriptFilter(AudioCustomFilter* filter) override
    {
        if (filter != nullptr)
            DeleteObjectWithLabel(filter, kMemAudio);
    }
    // Unlike GetScriptFilterDSP, this does not ask the filter to create a DSP, so the result can
    // be null for a valid filter.
    AudioKit::DSP* GetScriptFilterDSPNoCreate(AudioCustomFilter* filter) override { return filter != nullptr ? filter->GetDSP() : nullptr; }
    void SetBypass(AudioKit::DSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            AUDIO_KIT_CHECK(dsp->setBypass(bypass), "dsp->setBypass(bypass)");
    }
    void AwakeManager(int32_t mode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(mode);
    }
    bool SetOutputDeviceByGUID(const uint8_t* guid) override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr && manager->SetOutputDeviceByGUID(guid);
    }
    void SetRequestedDeviceGUID(const uint8_t* guid) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetRequestedDeviceGUID(guid);
    }
    int32_t GetNumDrivers() override { return GetAudioManagerPtr() != nullptr ? GetAudioManagerPtr()->GetNumDrivers() : 0; }
    // A missing manager counts as disabled, so callers need no separate check for it.
    bool IsAudioDisabled() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager == nullptr || manager->IsAudioDisabled();
    }
};

AudioModule* s_AudioModule = nullptr;

// Runs only in frames where the world is playing, whereas UpdateAudioStep below has no such
// condition and keeps the manager updated outside play too.
void AudioFixedUpdateStep()
{
    if (IsWorldPlayingThisFrame() && s_AudioModule != nullptr)
        s_AudioModule->FixedUpdate();
}

void UpdateAudioStep()
{
    if (s_AudioModule != nullptr)
        s_AudioModule->Update();
}

void UpdateVideoTexturesStep()
{
    if (IsGraphicsActive() && s_AudioModule != nullptr)
        s_AudioModule->UpdateVideoTextures();
}

// The adapter is created and published before the steps are installed, so a step that runs finds
// s_AudioModule set.
void InitializeAudioModule()
{
    s_AudioModule = NewObjectWithLabel<AudioModule>(kMemAudio);
    SetIAudio(s_AudioModule);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kStepAudioFixedUpdate] = AudioFixedUpdateStep;
    table.nativeSteps[kStepUpdateAudio] = UpdateAudioStep;
    table.nativeSteps[kStepUpdateVideoTextures] = UpdateVideoTexturesStep;
}

// Takes things down from the outside in: the loop steps go first, then the published interface,
// then the sample providers, and the adapter last.
void CleanupAudioModule()
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kStepAudioFixedUpdate] = nullptr;
    table.nativeSteps[kStepUpdateAudio] = nullptr;
    table.nativeSteps[kStepUpdateVideoTextures] = nullptr;
    // The interface is cleared only if it still points to this adapter, so another implementation
    // set in the meantime stays in place.
    if (GetIAudio() == s_AudioModule)
        SetIAudio(nullptr);
    FreeAudioSampleProviders();
    DeleteObjectWithLabel(s_AudioModule, kMemAudio);
    s_AudioModule = nullptr;
}

// Pairs a component type with the type it depends on: both the listener and the source need a
// Transform.
const ComponentDependency kDependencies[] = {
    { &AudioListener::s_TypeRecord, &Transform::s_TypeRecord },
    { &AudioSource::s_TypeRecord, &Transform::s_TypeRecord },
};

const ModuleSpec kAudioModuleSpec = { "Audio", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_Audio()
{
    GetModuleRegistry().AddModule(kAudioModuleSpec, &InitializeAudioModule, &CleanupAudioModule);
}
