#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class AudioMixer;
class AudioSource;
class ScriptingPCMBuffers;
class SoundManager;
struct EffectPluginHolder;
struct SpatializerBlock;

// A mixer's membership in the audio manager's mixer list.
struct AudioMixerListNode : ListElement
{
    explicit AudioMixerListNode(AudioMixer* owner = nullptr) : mixer(owner) {}
    AudioMixer* mixer;
};

// The project's audio settings and the audio system: the kit's system object, its master group,
// the four groups that separate volume and effects, the master DSP and the sound manager. Applies
// its settings to the kit, pauses and resumes, runs the per-frame audio update and resets the whole
// system when its configuration or the output device changes. Main thread only.
class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    // Stored: "m_Volume", "Rolloff Scale", "Doppler Factor", "Default Speaker Mode", "m_SampleRate",
    // "m_DSPBufferSize", "m_VirtualVoiceCount", "m_RealVoiceCount", "m_SpatializerPlugin",
    // "m_AmbisonicDecoderPlugin", "m_DisableAudio", "m_VirtualizeEffects".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioManager(MemLabelId label);
    ~AudioManager() override;

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    void Update();
    void FixedUpdate();
    void SetPause(bool paused);
    void SetPlayerPause(bool paused);
    bool GetPause() const { return m_AudioPaused; }
    bool GetPlayerPause() const { return m_PlayerPaused; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }

    uint64_t GetDSPClock() const;
    int32_t GetOutputSampleRate() const;
    int32_t GetDSPBufferSize() const;
    int32_t GetNumDrivers() const;
    int32_t GetSpeakerModeChannelCount() const;
    bool IsAudioDisabled() const { return m_DisableAudio; }

    // Shuts the kit down and starts it again; previous (optional) receives the output it ran on.
    void ResetSoundSystem(AudioKit::OutputType* previous = nullptr);
    void NotifyConfigurationChanged();

    // Start-up and output devices.
    bool InitFMOD(AudioKit::OutputType requested);
    bool InitOutput(bool skipCustomRate, AudioKit::OutputType output);
    void ShutdownFMOD();
    bool SetOutputDeviceByGUID(const uint8_t* guid);
    void SetRequestedDeviceGUID(const uint8_t* guid);
    void RerouteGlobalReverb();
    // The kit's device-list change: follow the current device, or reset at the next update.
    void OnDeviceListChanged();

    // Live sources, sources waiting for a scheduled start, listeners and mixers. Each entry is
    // appended at the end, first leaving any list it is in; entries leave by unlinking their node.
    void AddAudioSource(ListNode& node);
    void AddAudioListener(ListNode& node);
    void AddAudioMixer(AudioMixerListNode& node);
    // Queues the source for a start at time (seconds; positive: DSP time, negative: from now).
    void ScheduleSource(AudioSource& source, ListNode& scheduledNode, double time);
    // Every source and mixer routed into a group of mixer reconnects its output; with null, all.
    void RerouteTargetsOf(AudioMixer* mixer);
    // Every mixer routed into a group of mixer releases its runtime.
    void ReleaseDependentMixers(AudioMixer* mixer);
    // The most recently enabled listener, or null.
    Behaviour* GetCurrentListener() const;
    // Whether a source counts as paused, given whether it ignores the audio pause.
    bool IsSourcePaused(bool ignoresAudioPause) const { return m_PlayerPaused || (m_AudioPaused && !ignoresAudioPause); }

    AudioKit::System* GetFMODSystem() const { return m_FMODSystem; }
    AudioKit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    AudioKit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }

    // The effect plug-in list (created on first use) and the spatializer block.
    dynamic_array<EffectPluginHolder*>& GetEffectPluginList();
    SpatializerBlock* GetSpatializerBlock() { return m_SpatializerBlock; }
    // The managed arrays of script PCM readers and filters, created on first use; null while audio
    // is disabled.
    ScriptingPCMBuffers* GetScriptingPCMBuffers();
    const core::string& GetSpatializerPluginSetting() const { return m_SpatializerPlugin; }
    const core::string& GetAmbisonicDecoderPluginSetting() const { return m_AmbisonicDecoderPlugin; }

    // Settings, as loading would set them; CheckConsistency is not run.
    void SetVolume(float volume) { m_Volume = volume; }
    void SetSpeakerMode(int32_t mode) { m_SpeakerMode = mode; }
    void SetSampleRate(int32_t rate) { m_SampleRate = rate; }
    void SetDSPBufferSizeSetting(int32_t length) { m_DSPBufferSize = length; }
    void SetVirtualVoiceCount(int32_t count) { m_VirtualVoiceCount = count; }
    void SetRealVoiceCount(int32_t count) { m_RealVoiceCount = count; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    void SetSpatializerPlugin(const char* name) { m_SpatializerPlugin = name; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    void SetVirtualizeEffects(bool virtualize) { m_VirtualizeEffects = virtualize; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    int32_t GetSpeakerModeSetting() const { return m_SpeakerMode; }
    int32_t GetSampleRateSetting() const { return m_SampleRate; }
    int32_t GetDSPBufferSizeSetting() const { return m_DSPBufferSize; }
    int32_t GetRealVoiceCountSetting() const { return m_RealVoiceCount; }
    float GetVolume() const { return m_Volume; }
    int32_t GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int32_t GetActiveSampleRate() const { return m_ActiveSampleRate; }
    bool IsRunningOnFallback() const { return m_RunningOnFallback; }
    const uint8_t* GetCurrentDeviceGUID() const { return m_CurrentDeviceGUID; }
    const core::string& GetLastErrorText() const { return m_LastErrorText; }
    int32_t GetLastErrorCode() const { return m_LastErrorCode; }
    // Keeps a kit error of a sound creation as the last error, without a message of its own.
    void SetLastError(AudioKit::Result result)
    {
        m_LastErrorText = AudioKit::ResultText(result);
        m_LastErrorCode = result;
    }

private:
    void ApplyPauseState();
    void UpdateMixers();
    void ProcessScheduledSources();
    void UnlinkAllEntries();
    bool ReportKitError(AudioKit::Result result, const char* message);

    // Settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_SpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

    // The running kit; all null while stopped.
    AudioKit::System* m_FMODSystem;
    AudioKit::ChannelGroup* m_ChannelGroup_FMODMaster;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    AudioKit::DSP* m_MasterDSP;
    EffectPluginHolder* m_MasterDSPHolder;
    SoundManager* m_SoundManager;

    float m_AppliedVolume;
    // The configuration the running kit was started with.
    int32_t m_ActiveSpeakerMode;
    int32_t m_ActiveSampleRate;
    int32_t m_ActiveDSPBufferSize;
    int32_t m_ActiveVirtualVoiceCount;
    int32_t m_ActiveRealVoiceCount;
    uint32_t m_DefaultDSPBufferSize;   // the kit's block length at the first start; 0 until then

    bool m_AudioPaused;
    bool m_PlayerPaused;
    uint64_t m_PauseStartTicks;         // DSP clock when audio became paused; 0 while running
    uint64_t m_PausedTicks;

    core::string m_LastErrorText;
    int32_t m_LastErrorCode;
    uint8_t m_CurrentDeviceGUID[16];    // all zero: the default device
    uint8_t m_RequestedDeviceGUID[16];

    bool m_ConfigurationChanged;
    bool m_DeviceWasChanged;
    bool m_ResetPending;
    int32_t m_NotificationDepth;
    bool m_RunningOnFallback;

    // Heads of the intrusive lists; sources and listeners link their own ListNode.
    ListElement m_Sources;
    ListElement m_ScheduledSources;
    ListElement m_Listeners;
    ListElement m_Mixers;

    dynamic_array<EffectPluginHolder*>* m_EffectPlugins;
    ScriptingPCMBuffers* m_ScriptingPCMBuffers;
    SpatializerBlock* m_SpatializerBlock;
};

// The manager in its slot; the second form answers null before the global managers are loaded.
AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

void RegisterAudioManagerType();
