/*
 * Holds the audio settings and the lists of live sources, listeners and mixers, runs the per-frame
 * update and restarts the kit when its configuration changes. AwakeFromLoad starts the kit if
 * needed, compares the settings with the m_Active copies, restarts on a difference and then
 * applies volume and rolloff. Update advances the mixers and scheduled starts, then listeners and
 * sources, then the kit itself, and only after that carries out a pending reset. ResetSoundSystem
 * uses the same lists to bring sources and listeners back after the restart. A null m_FMODSystem
 * means the kit is stopped, and the update and pause code then does nothing.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioHostState.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord AudioManager::s_TypeRecord {};

namespace
{
const float kDefaultVolume = 1.0f;
const int32_t kDefaultSpeakerMode = 2;
const int32_t kDefaultVirtualVoiceCount = 512;
const int32_t kDefaultRealVoiceCount = 32;
// Largest speaker mode CheckConsistency lets through. InitOutput leaves this one as set even when
// the driver reports a lower mode.
const int32_t kNeverReducedSpeakerMode = 7;
// Reserved when the list is created, so the first 1024 holders are added without the array moving.
const uint32_t kEffectPluginListCapacity = 1024;

// One block for the whole process. InitFMOD hands its address to the master DSP, so it has to
// outlive each kit restart.
AudioHostState s_HostState {};

// Unlinks every entry of the list headed by head.
void UnlinkAll(ListElement& head)
{
    // Unlinking the first node makes head.next the following one, so no iterator is held that
    // could go stale.
    while (!head.IsEmptyHead())
        head.next->RemoveFromList();
}

}

AudioHostState& GetAudioHostState()
{
    return s_HostState;
}

// Nothing is started here: the null m_FMODSystem is what makes AwakeFromLoad call InitFMOD. A
// sample rate or block length of 0 means not chosen, and InitOutput then uses the kit's own value.
AudioManager::AudioManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Volume(kDefaultVolume)
    , m_RolloffScale(1.0f)
    , m_DopplerFactor(1.0f)
    , m_SpeakerMode(kDefaultSpeakerMode)
    , m_SampleRate(0)
    , m_DSPBufferSize(0)
    , m_VirtualVoiceCount(kDefaultVirtualVoiceCount)
    , m_RealVoiceCount(kDefaultRealVoiceCount)
    , m_DisableAudio(false)
    , m_VirtualizeEffects(true)
    , m_FMODSystem(nullptr)
    , m_ChannelGroup_FMODMaster(nullptr)
    , m_ChannelGroup_FX_IgnoreVolume(nullptr)
    , m_ChannelGroup_FX_UseVolume(nullptr)
    , m_ChannelGroup_NoFX_IgnoreVolume(nullptr)
    , m_ChannelGroup_NoFX_UseVolume(nullptr)
    , m_MasterDSP(nullptr)
    , m_MasterDSPHolder(nullptr)
    , m_SoundManager(nullptr)
    , m_AppliedVolume(1.0f)
    , m_ActiveSpeakerMode(kDefaultSpeakerMode)
    , m_ActiveSampleRate(0)
    , m_ActiveDSPBufferSize(0)
    , m_ActiveVirtualVoiceCount(kDefaultVirtualVoiceCount)
    , m_ActiveRealVoiceCount(kDefaultRealVoiceCount)
    , m_DefaultDSPBufferSize(0)
    , m_AudioPaused(false)
    , m_PlayerPaused(false)
    , m_PauseStartTicks(0)
    , m_PausedTicks(0)
    , m_LastErrorCode(0)
    , m_CurrentDeviceGUID()
    , m_RequestedDeviceGUID()
    , m_ConfigurationChanged(false)
    , m_DeviceWasChanged(false)
    , m_ResetPending(false)
    , m_NotificationDepth(0)
    , m_RunningOnFallback(false)
    , m_EffectPlugins(nullptr)
    , m_ScriptingPCMBuffers(nullptr)
    , m_SpatializerBlock(static_cast<SpatializerBlock*>(NewWithLabel(sizeof(SpatializerBlock), kMemAudio, 16, __FILE__, __LINE__)))
{
    // Each head has to be initialised before a node is linked, because the walks in this class end
    // on reaching the head again.
    m_Sources.InitializeAsHead();
    m_ScheduledSources.InitializeAsHead();
    m_Listeners.InitializeAsHead();
    m_Mixers.InitializeAsHead();
    InitSpatializerBlock(*m_SpatializerBlock);
}

// Frees only the spatializer block. The kit, the PCM buffers and the plug-in holders are released
// by CleanupBeforeDestroy, which therefore has to run first.
AudioManager::~AudioManager()
{
    UnlinkAllEntries();
    DeleteWithLabel(m_SpatializerBlock, kMemAudio);
}

// Restores the stored settings and both device GUIDs but leaves the running kit and the m_Active
// copies alone. A difference this makes is acted on by the next AwakeFromLoad.
void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = kDefaultVolume;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_SpeakerMode = kDefaultSpeakerMode;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = kDefaultVirtualVoiceCount;
    m_RealVoiceCount = kDefaultRealVoiceCount;
    m_SpatializerPlugin = core::string();
    m_AmbisonicDecoderPlugin = core::string();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
    std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
}

// Brings each setting into the range the start-up code expects: a speaker mode of 9 becomes 7, a
// sample rate of 192000 becomes 96000. Zero stays valid for the rate and the block length.
// InitOutput calls this as well, because the setters store their values unchecked.
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_SpeakerMode = std::clamp(m_SpeakerMode, 1, kNeverReducedSpeakerMode);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

void AudioManager::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD(AudioKit::kOutputAutoDetect);
        // A fresh start begins with the audio pause off, even if SetPause was called while no kit
        // existed. The player pause keeps its state.
        m_AudioPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // These five values can only be given to the kit before it is initialised, so a change in any
    // of them needs a full restart. Volume and rolloff are applied to the running kit below. Right
    // after a successful start the two sets are equal and no second start follows.
    if (m_SampleRate != m_ActiveSampleRate || m_DSPBufferSize != m_ActiveDSPBufferSize || m_VirtualVoiceCount != m_ActiveVirtualVoiceCount
        || m_SpeakerMode != m_ActiveSpeakerMode || m_RealVoiceCount != m_ActiveRealVoiceCount)
    {
        ResetSoundSystem();
        // InitFMOD releases the system object when not even the no-sound output starts, so the
        // pointer has to be tested again.
        if (m_FMODSystem == nullptr)
            return;
    }
    // Only the two UseVolume groups receive the volume. Sounds routed straight into an
    // IgnoreVolume group keep their level.
    m_AppliedVolume = m_Volume;
    AUDIO_KIT_CHECK(m_ChannelGroup_FX_UseVolume->setVolume(m_AppliedVolume), "m_ChannelGroup_FX_UseVolume->setVolume(m_Volume)");
    AUDIO_KIT_CHECK(m_ChannelGroup_NoFX_UseVolume->setVolume(m_AppliedVolume), "m_ChannelGroup_NoFX_UseVolume->setVolume(m_Volume)");
    // The kit's own Doppler scale is held at 0, so m_DopplerFactor does not reach the kit through
    // this call.
    AUDIO_KIT_CHECK(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale), "m_FMODSystem->set3DSettings(0, 1, m_RolloffScale)");
}

// The order matters: a source leaving the schedule queue joins m_Sources before that list is
// walked, so it gets its first update in the same frame.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    UpdateMixers();
    ProcessScheduledSources();
    for (SafeIterator it(m_Listeners); ListNode* node = it.Next();)
        node->data->Update();
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
        node->data->Update();
    AudioHostState& host = GetAudioHostState();
    host.outputSampleRate = static_cast<uint32_t>(GetOutputSampleRate());
    // The bits are gathered in a local and stored in one write, so a reader on the mixer thread
    // cannot see the updated bit without the matching pause bit.
    uint32_t flags = kAudioHostUpdated;
    if (m_PlayerPaused)
        flags |= kAudioHostPlayerPaused;
    host.flags.store(flags);
    AUDIO_KIT_CHECK(m_FMODSystem->update(), "m_FMODSystem->update()");
    // The request comes from a kit callback, and a reset closes the very system that calls it, so
    // the reset waits until update() has returned.
    if (m_ResetPending)
    {
        // Cleared before the reset, so a request raised while the kit restarts survives to the
        // next frame.
        m_ResetPending = false;
        ResetSoundSystem();
    }
    // After a reset this finds the flag already cleared by ResetSoundSystem. It reports device
    // switches that needed no restart.
    NotifyConfigurationChanged();
    InvokeAudioSettingsOnAudioManagerUpdate();
}

// Listeners run before sources, as in Update. Mixers and the schedule queue advance per frame
// only.
void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    for (SafeIterator it(m_Listeners); ListNode* node = it.Next();)
        node->data->FixedUpdate();
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
        node->data->FixedUpdate();
}

// Without a time manager both deltas are 0, so the mixers are still updated but no time passes for
// them.
void AudioManager::UpdateMixers()
{
    TimeManager* time = GetTimeManager();
    const float scaledDelta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float realDelta = time != nullptr ? time->GetFrameUnscaledDeltaTime() : 0.0f;
    // A mixer's update may release mixers that route into it; those stay listed, so a plain walk holds.
    for (ListElement* element = m_Mixers.next; element != &m_Mixers;)
    {
        // Read before the update, so a mixer may unlink its own node during the call; the
        // following node has to stay linked.
        ListElement* next = element->next;
        AudioMixer* mixer = static_cast<AudioMixerListNode*>(element)->mixer;
        // Update mode 0 follows scaled time, other modes real time. At half speed and a 0.02 s
        // frame, mode 0 receives 0.01 and the others 0.02.
        mixer->Update(mixer->GetUpdateMode() == 0 ? scaledDelta : realDelta);
        element = next;
    }
}

// Empties the queue completely. Each source gets its start delay, if it has a channel and a time
// other than 0, and then moves to the live list.
void AudioManager::ProcessScheduledSources()
{
    while (!m_ScheduledSources.IsEmptyHead())
    {
        ListNode* node = static_cast<ListNode*>(m_ScheduledSources.next);
        // Unlinking is what moves the loop on, since the next pass takes the head's first node
        // again.
        node->RemoveFromList();
        AudioSource* source = static_cast<AudioSource*>(node->data);
        AudioKit::Channel* channel = source->GetChannel();
        const double time = source->GetScheduledTime();
        if (channel != nullptr && time != 0.0)
        {
            const double rate = static_cast<double>(GetOutputSampleRate());
            // A positive time is on a clock that leaves pauses out, while the kit's clock runs on
            // through them, so m_PausedTicks is added. At 48000 Hz, time 2.0 with 4800 paused
            // ticks starts at 96000 + 4800 = 100800. A negative time counts from now: -0.5 starts
            // 24000 frames after the current clock.
            const uint64_t start = time > 0.0 ? static_cast<uint64_t>(time * rate) + m_PausedTicks : static_cast<uint64_t>(-time * rate) + GetDSPClock();
            // The kit takes the 64-bit start as two 32-bit halves, high half first, matching the
            // order getDSPClock returns them in.
            AUDIO_KIT_CHECK(channel->setDelay(AudioKit::kDelayDSPClockStart, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start)),
                "m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, hi, lo)");
            source->MarkStartScheduled();
        }
        // Every source leaving the queue is active and runs (or waits out its delay) unless paused.
        AddAudioSource(source->GetActiveNode());
        source->ApplyPauseState();
    }
}

void AudioManager::SetPause(bool paused)
{
    if (m_AudioPaused == paused)
        return;
    m_AudioPaused = paused;
    ApplyPauseState();
}

void AudioManager::SetPlayerPause(bool paused)
{
    if (m_PlayerPaused == paused)
        return;
    m_PlayerPaused = paused;
    // A kit that fell back to no sound is restarted when the player resumes, so a device that has
    // become usable can be found. This precedes ApplyPauseState, so the sources woken by the reset
    // receive the pause state too.
    if (!paused && m_RunningOnFallback)
    {
        ResetSoundSystem();
        m_RunningOnFallback = false;
    }
    ApplyPauseState();
}

// The audio pause and the player pause may overlap but are counted as one span, from the first one
// set to the last one lifted. Pausing at clock 48000 and resuming at 72000 adds 24000 to
// m_PausedTicks. The sources are told in either case, because one that ignores the audio pause
// still has to follow the player pause.
void AudioManager::ApplyPauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = GetDSPClock();
    const bool paused = m_AudioPaused || m_PlayerPaused;
    if (paused && m_PauseStartTicks == 0)
        m_PauseStartTicks = clock;
    else if (!paused && m_PauseStartTicks != 0)
    {
        m_PausedTicks += clock - m_PauseStartTicks;
        m_PauseStartTicks = 0;
    }
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
        static_cast<AudioSource*>(node->data)->ApplyPauseState();
}

void AudioManager::AddAudioSource(ListNode& node)
{
    node.RemoveFromList();
    m_Sources.PushBack(node);
}

// Adding a listener that is already linked moves it to the tail, which makes it the one
// GetCurrentListener returns.
void AudioManager::AddAudioListener(ListNode& node)
{
    node.RemoveFromList();
    m_Listeners.PushBack(node);
}

void AudioManager::AddAudioMixer(AudioMixerListNode& node)
{
    node.RemoveFromList();
    m_Mixers.PushBack(node);
}

// A null mixer matches every entry, and the short-circuit keeps RoutesInto from being called with
// it.
void AudioManager::RerouteTargetsOf(AudioMixer* mixer)
{
    for (ListElement* element = m_Mixers.next; element != &m_Mixers;)
    {
        ListElement* next = element->next;
        AudioMixer* routed = static_cast<AudioMixerListNode*>(element)->mixer;
        if (mixer == nullptr || routed->RoutesInto(mixer))
            routed->ConnectOutput();
        element = next;
    }
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
    {
        // The list stores plain Behaviour pointers, so the type is checked before the downcast.
        if (!node->data->IsDerivedFrom(&AudioSource::s_TypeRecord))
            continue;
        AudioSource* source = static_cast<AudioSource*>(node->data);
        if (mixer == nullptr || source->RoutesInto(mixer))
            source->RouteChannelGroups();
    }
}

void AudioManager::ReleaseDependentMixers(AudioMixer* mixer)
{
    for (ListElement* element = m_Mixers.next; element != &m_Mixers;)
    {
        ListElement* next = element->next;
        AudioMixer* routed = static_cast<AudioMixerListNode*>(element)->mixer;
        if (routed->RoutesInto(mixer))
            routed->ReleaseRuntime();
        element = next;
    }
}

// Only queues the request; the delay is set on the channel by ProcessScheduledSources at the next
// Update. Scheduling a queued source again replaces its earlier time and moves it to the end of
// the queue.
void AudioManager::ScheduleSource(AudioSource& source, ListNode& scheduledNode, double time)
{
    scheduledNode.RemoveFromList();
    source.SetScheduledTime(time);
    m_ScheduledSources.PushBack(scheduledNode);
}

Behaviour* AudioManager::GetCurrentListener() const
{
    // On an empty list prev is the head itself, which is not a ListNode, so the cast below would
    // be invalid.
    if (m_Listeners.IsEmptyHead())
        return nullptr;
    return static_cast<ListNode*>(m_Listeners.prev)->data;
}

void AudioManager::UnlinkAllEntries()
{
    UnlinkAll(m_Listeners);
    UnlinkAll(m_Sources);
    UnlinkAll(m_ScheduledSources);
    UnlinkAll(m_Mixers);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    uint32_t high = 0, low = 0;
    if (!AUDIO_KIT_CHECK(m_FMODSystem->getDSPClock(&high, &low), "m_FMODSystem->getDSPClock(&hi, &lo)"))
        return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(high) << 32) | low;
}

// Asks the kit instead of returning m_SampleRate, which may be 0 or may have been refused during
// InitOutput. Callers get 0 when the kit is stopped or the query fails.
int32_t AudioManager::GetOutputSampleRate() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int32_t rate = 0;
    if (!AUDIO_KIT_CHECK(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), "m_FMODSystem->getSoftwareFormat(&sampleRate, NULL, NULL, NULL, NULL, NULL)"))
        return 0;
    return rate;
}

int32_t AudioManager::GetDSPBufferSize() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    uint32_t blockSize = 0;
    if (!AUDIO_KIT_CHECK(m_FMODSystem->getDSPBufferSize(&blockSize, nullptr), "m_FMODSystem->getDSPBufferSize(&blockSize, NULL)"))
        return 0;
    return static_cast<int32_t>(blockSize);
}

int32_t AudioManager::GetNumDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int32_t numDrivers = 0;
    if (!AUDIO_KIT_CHECK(m_FMODSystem->getNumDrivers(&numDrivers), "m_FMODSystem->getNumDrivers(&numDrivers)"))
        return 0;
    return numDrivers;
}

// Modes 1 to 6 index the table at mode - 1, so mode 6 gives 8 channels. Any other mode, 7
// included, and a stopped kit count as stereo.
int32_t AudioManager::GetSpeakerModeChannelCount() const
{
    static const int32_t kChannels[] = { 1, 2, 4, 5, 6, 8 };
    if (m_FMODSystem == nullptr || m_ActiveSpeakerMode < 1 || m_ActiveSpeakerMode > 6)
        return 2;
    return kChannels[m_ActiveSpeakerMode - 1];
}

void AudioManager::ResetSoundSystem(AudioKit::OutputType* previous)
{
    if (m_FMODSystem == nullptr)
        return;
    // Has to be asked before the shutdown, while the old output is still the selected one.
    if (previous != nullptr)
        AUDIO_KIT_CHECK(m_FMODSystem->getOutput(previous), "m_FMODSystem->getOutput(previous)");
    ShutdownFMOD();
    InitFMOD(AudioKit::kOutputAutoDetect);
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::FindAllDerivedObjects(&AudioClip::s_TypeRecord, clips, false);
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (Object* clip : clips)
    {
        // ShutdownFMOD unloaded the clips, so persistent ones are read from disk again. A clip
        // that is not persistent has no stored copy to reload.
        static_cast<AudioClip*>(clip)->GetModifiedClipNode().RemoveFromList();
        if (clip->IsPersistent() && persistent != nullptr)
            persistent->ReloadFromDisk(clip);
    }
    // Sources wake after the clips are reloaded, so they do not start on unloaded sound data.
    for (SafeIterator it(m_Sources); ListNode* node = it.Next();)
        node->data->AwakeFromLoad(0);
    for (SafeIterator it(m_Listeners); ListNode* node = it.Next();)
        static_cast<AudioListener*>(node->data)->ApplyFilters();
    // Puts back the bypass state that ShutdownFMOD saved before releasing the old units. It runs
    // after sources and listeners are set up again.
    for (MonoBehaviour* behaviour : ScriptFilterBehaviours())
    {
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        AUDIO_KIT_CHECK(filter->GetDSP()->setBypass(filter->m_SavedBypassState), "dsp->setBypass(customFilter->m_SavedBypassState)");
    }
    m_ConfigurationChanged = true;
    NotifyConfigurationChanged();
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    // Both flags are cleared before the handlers run, so a handler that resets the system raises a
    // notification of its own instead of having it wiped afterwards.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigurationChanged = false;
    m_DeviceWasChanged = false;
    // The outermost call sees depth 0 and a reset made inside a handler sees 1; both run the
    // handlers. A third level sees 2 and only logs, which ends the recursion.
    const int32_t depth = m_NotificationDepth++;
    if (depth < 2)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke();
        InvokeAudioSettingsOnAudioConfigurationChanged(deviceWasChanged);
    }
    else
    {
        LogString(core::string("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted "
                               "after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response "
                               "to device changes."),
            0, __FILE__, __LINE__, kLogModeError, 0);
    }
    --m_NotificationDepth;
}

// The list and its holders belong to the manager and stay through kit restarts until
// CleanupBeforeDestroy.
dynamic_array<EffectPluginHolder*>& AudioManager::GetEffectPluginList()
{
    if (m_EffectPlugins == nullptr)
    {
        m_EffectPlugins = NewObjectWithLabel<dynamic_array<EffectPluginHolder*>>(kMemAudio, kMemAudio);
        m_EffectPlugins->reserve(kEffectPluginListCapacity);
    }
    return *m_EffectPlugins;
}

ScriptingPCMBuffers* AudioManager::GetScriptingPCMBuffers()
{
    if (m_DisableAudio)
        return nullptr;
    if (m_ScriptingPCMBuffers == nullptr)
    {
        int32_t outputChannels = 2;
        int32_t maxInputChannels = 8;
        if (m_FMODSystem != nullptr)
            m_FMODSystem->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
        const uint32_t blockLength = static_cast<uint32_t>(GetDSPBufferSize());
        // Sized for one mixer block at the widest channel count in use: 1024 frames with 2 outputs
        // and 8 inputs give 1024 * 8 = 8192 samples.
        m_ScriptingPCMBuffers = NewObjectWithLabel<ScriptingPCMBuffers>(kMemAudio, blockLength * static_cast<uint32_t>(std::max(outputChannels, maxInputChannels)));
    }
    return m_ScriptingPCMBuffers;
}

void AudioManager::CleanupBeforeDestroy()
{
    // With the lists emptied first, the walks over sources, listeners and mixers in ShutdownFMOD
    // find nothing to touch.
    UnlinkAllEntries();
    if (m_FMODSystem != nullptr)
    {
        ShutdownFMOD();
        AUDIO_KIT_CHECK(m_FMODSystem->release(), "m_FMODSystem->release()");
        m_FMODSystem = nullptr;
    }
    if (m_ScriptingPCMBuffers != nullptr)
    {
        DeleteObjectWithLabel(m_ScriptingPCMBuffers, kMemAudio);
        m_ScriptingPCMBuffers = nullptr;
    }
    // The holders go after the kit is closed and released, so no running unit can still be using
    // one.
    if (m_EffectPlugins != nullptr)
    {
        for (EffectPluginHolder* holder : *m_EffectPlugins)
            ReleaseEffectPluginHolder(holder);
        DeleteObjectWithLabel(m_EffectPlugins, kMemAudio);
        m_EffectPlugins = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// The quoted names are the stored keys and partly differ from the members, as "Rolloff Scale"
// does, so renaming a member must leave its key alone.
template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The settings hold no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    // The record ends in two one-byte flags, so the stream is padded before whatever follows.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

AudioManager& GetAudioManager()
{
    // Dereferences the slot unchecked. Code that may run while the slot is empty needs
    // GetAudioManagerPtr.
    return *static_cast<AudioManager*>(GetManagerFromContext(kAudioManagerSlot));
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(kAudioManagerSlot));
}

void RegisterAudioManagerType()
{
    RegisterObjectClass<AudioManager>({ "AudioManager", "", "Audio", 11, kConcreteClass });
}
