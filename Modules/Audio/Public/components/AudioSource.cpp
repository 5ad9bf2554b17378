/*
 * Plays sound for a game object through three kinds of channel: one main channel, a list of
 * one-shots, and channels handed in from outside. They feed a dry group, which normally sits
 * inside a wet group carrying the script filters, which in turn feeds a mixer group or one of the
 * manager's groups. Settings reach the channels through m_Cache: RefreshParameterCache computes it
 * from the transform, listener and curves, and ApplyCacheToChannel copies it to one channel. The
 * groups must exist before a channel is routed, and the cache must be fresh before it is applied.
 * Update or FixedUpdate repeats that pass while channels live.
 */
#include "Modules/Audio/Public/components/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/components/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AudioSource::s_TypeRecord {};

// One one-shot play; freed by the tick once its channel has ended, or by Stop(true).
struct AudioSource::OneShot : ListElement
{
    SoundChannel channel;
};

namespace
{
const float kSpeedOfSound = 340.0f;
// The value is 64 + 16 + 2, one bit for each of the three modes.
const uint32_t kScriptFilterChannelMode = 82;  // software mixing, 3D, normal loop
const float kMaxReverbZoneMix = 1.1f;

// The file and line logged are those of this helper, so only the text and the instance ID tell one
// caller from another.
void Warn(const char* message, int32_t instanceID)
{
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeScriptingWarning, instanceID);
}

Keyframe FlatKey(float time, float value)
{
    return Keyframe(time, value);
}

// The old keys are dropped first. One key makes the curve a constant for EvaluateOverDistance,
// which then ignores the key's time.
void SetSingleKey(AnimationCurve& curve, float time, float value)
{
    curve.m_Curve.clear();
    curve.AddKey(FlatKey(time, value));
}

// A curve of exactly one key holds its value at every distance; others are evaluated.
float EvaluateOverDistance(AnimationCurve& curve, float distance, float maxDistance)
{
    // A maximum distance of 0 would divide by zero below, so the first key stands in for the whole
    // curve, and an empty curve gives 0.
    if (curve.m_Curve.size() == 1 || maxDistance <= 0.0f)
        return curve.m_Curve.size() >= 1 ? curve.m_Curve[0].value : 0.0f;
    // Key times are fractions of the maximum distance: at distance 50 with a maximum of 500 the
    // curve is read at 0.1.
    return curve.Evaluate(distance / maxDistance);
}

// Whether every number of the key is one a curve can use: time, value and weights finite, slopes
// not NaN (an infinite slope is a step). A product with 0 is NaN exactly for an infinity or a NaN.
bool IsUsableKey(const Keyframe& key)
{
    // Negative numbers give -0, which still equals 0. The test relies on IEEE arithmetic; a build
    // with fast-math options that assume finite numbers could fold it to true.
    const float finite = key.time * 0.0f + key.value * 0.0f + key.inWeight * 0.0f + key.outWeight * 0.0f;
    return finite == 0.0f && !std::isnan(key.inSlope) && !std::isnan(key.outSlope);
}

bool HasOnlyUsableKeys(const AnimationCurve& curve)
{
    // An empty curve passes, because having no keys is dealt with separately by CheckConsistency.
    for (const Keyframe& key : curve.m_Curve)
    {
        if (!IsUsableKey(key))
            return false;
    }
    return true;
}

// One number of a curve key, to name the one that makes a key unusable.
struct KeyMember
{
    const char* name;
    float Keyframe::*member;
    bool infiniteAllowed;
};

// The order decides which number is reported when several in a key are damaged. The last column
// has to agree with IsUsableKey, which accepts an infinity in the two slopes only.
const KeyMember kKeyMembers[] = {
    { "time", &Keyframe::time, false },
    { "value", &Keyframe::value, false },
    { "inSlope", &Keyframe::inSlope, true },
    { "outSlope", &Keyframe::outSlope, true },
    { "inWeight", &Keyframe::inWeight, false },
    { "outWeight", &Keyframe::outWeight, false },
};

// The first number that makes an unusable key so.
const KeyMember& FindDamagedMember(const Keyframe& key)
{
    for (const KeyMember& member : kKeyMembers)
    {
        const float number = key.*member.member;
        if (member.infiniteAllowed ? std::isnan(number) : !IsFinite(number))
            return member;
    }
    // Not reached for a key that IsUsableKey rejects, since the table covers every number tested
    // there; it only gives the function a result on all paths.
    return kKeyMembers[0];
}

// Stored numbers that are not finite, replaced by their defaults and listed for one error.
struct NonFiniteRepairs
{
    core::string list;   // "m_Volume nan, Pan2D inf"

    void Note(const core::string& what)
    {
        if (!list.empty())
            list += ", ";
        list += what;
    }

    void Field(float& value, float fallback, const char* name)
    {
        if (IsFinite(value))
            return;
        // Noted before the assignment, because the message prints the damaged number.
        Note(FormatString("%s %g", name, value));
        value = fallback;
    }

    // Drops the damaged keys, naming the first; a curve left empty gets its default keys from
    // the consistency check.
    void Curve(AnimationCurve& curve, const char* name)
    {
        const auto damaged = [](const Keyframe& key) { return !IsUsableKey(key); };
        Keyframe* first = std::find_if(curve.m_Curve.begin(), curve.m_Curve.end(), damaged);
        if (first == curve.m_Curve.end())
            return;
        // The message is built before the erase, which moves later keys over this one. With
        // damaged keys at 1 and 3 of four, the list names key 1 and the curve keeps keys 0 and 2
        // in their order.
        const KeyMember& member = FindDamagedMember(*first);
        Note(FormatString("%s key %d %s %g", name, int32_t(first - curve.m_Curve.begin()), member.name, (*first).*member.member));
        curve.m_Curve.erase(std::remove_if(first, curve.m_Curve.end(), damaged), curve.m_Curve.end());
    }
};

AudioKit::Vector ToKit(const Vector3f& v)
{
    return AudioKit::Vector { v.x, v.y, v.z };
}

// Null means that nothing can be played: no manager, audio disabled, or no sound system. Play,
// PlayOneShotHelper, EnsureChannelGroups and HostExternalChannel then return without a message.
AudioManager* GetRunningAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    return manager;
}

const Vector3f& ListenerPosition(const AudioListener& listener) { return listener.GetLastPosition(); }
}

AudioSource::AudioSource(MemLabelId label)
    : AudioBehaviour(label)
    , m_PlayOnAwake(true)
    , m_Volume(1.0f)
    , m_Pitch(1.0f)
    , m_Loop(false)
    , m_Mute(false)
    , m_Spatialize(false)
    , m_SpatializePostEffects(false)
    , m_Priority(128)
    , m_DopplerLevel(1.0f)
    , m_MinDistance(1.0f)
    , m_MaxDistance(500.0f)
    , m_Pan2D(0.0f)
    , m_RolloffMode(kRolloffLogarithmic)
    , m_BypassEffects(false)
    , m_BypassListenerEffects(false)
    , m_BypassReverbZones(false)
    , m_dryGroup(nullptr)
    , m_wetGroup(nullptr)
    , m_ExternalChannels(kMemAudio)
    , m_TickChannels(kMemAudio)
    , m_SpatializerDSP(nullptr)
    , m_PlayedFilter(nullptr)
    , m_ExemptFromListenerVolume(false)
    , m_ExemptFromListenerPause(false)
    , m_PendingPlayOnAwake(false)
    , m_StartScheduled(false)
    , m_EndScheduled(false)
    , m_Paused(true)
    , m_AllVirtual(false)
    , m_Converted(false)
    , m_VelocityUpdateMode(0)
    , m_PauseClock(0)
    , m_StartSamplePosition(0)
    , m_ScheduledTime(0.0)
    , m_Node(this)
    , m_ScheduledNode(this)
    , m_Cache {}
{
    // The list is circular and its head lives in the source, so each walk ends on coming back to
    // &m_OneShots. It has to be set up before anything walks it.
    m_OneShots.InitializeAsHead();
    // A newly constructed source is fully 3D with a blend of 1, while ResetCurves sets 0, which is
    // 2D. The roll-off curve gets no keys here; CheckConsistency adds its two when it finds it
    // empty.
    m_PanLevelCustomCurve.AddKey(FlatKey(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(FlatKey(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(FlatKey(0.0f, 1.0f));
}

AudioSource::~AudioSource()
{
    // Frees the records without stopping their channels; the stopping is done by Stop(true), which
    // ReleaseEverything calls.
    while (!m_OneShots.IsEmptyHead())
    {
        OneShot* record = static_cast<OneShot*>(m_OneShots.next);
        record->RemoveFromList();
        DeleteObjectWithLabel(record, kMemAudio);
    }
    // The nodes are members of the source, so the lists they are linked into would otherwise keep
    // pointers into freed memory.
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::ResetCurves()
{
    m_RolloffCustomCurve.m_Curve.clear();
    m_RolloffCustomCurve.AddKey(FlatKey(0.0f, 1.0f));
    m_RolloffCustomCurve.AddKey(FlatKey(1.0f, 0.0f));
    SetSingleKey(m_PanLevelCustomCurve, 0.0f, 0.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 0.0f, 1.0f);
}

// Restores the settings and the cache only. Channels, groups, schedule flags and the pause state
// stay as they are.
void AudioSource::Reset()
{
    Super::Reset();
    m_audioClip = PPtr<AudioClip>();
    m_OutputAudioMixerGroup = PPtr<AudioMixerGroup>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    ResetCurves();
    m_Cache = SourceParameterCache {};
    m_ExtensionProperties.clear();
}

// Tests without logging or changing anything, so intact data costs one sum and a walk over the
// keys. A single NaN or infinity turns the whole sum into NaN. A number added to
// ReplaceNonFiniteSettings has to be added here too, or damage in it alone goes unnoticed.
bool AudioSource::AreStoredNumbersUsable() const
{
    const float fields = m_Volume * 0.0f + m_Pitch * 0.0f + m_DopplerLevel * 0.0f + m_MinDistance * 0.0f + m_MaxDistance * 0.0f + m_Pan2D * 0.0f;
    return fields == 0.0f && HasOnlyUsableKeys(m_RolloffCustomCurve) && HasOnlyUsableKeys(m_PanLevelCustomCurve) && HasOnlyUsableKeys(m_SpreadCustomCurve)
        && HasOnlyUsableKeys(m_ReverbZoneMixCustomCurve);
}

void AudioSource::ReplaceNonFiniteSettings()
{
    if (AreStoredNumbersUsable())
        return;
    NonFiniteRepairs repairs;
    // The fallbacks are the values Reset uses, and the names are those Transfer stores the fields
    // under, so the message leads straight to the stored data.
    repairs.Field(m_Volume, 1.0f, "m_Volume");
    repairs.Field(m_Pitch, 1.0f, "m_Pitch");
    repairs.Field(m_DopplerLevel, 1.0f, "DopplerLevel");
    repairs.Field(m_MinDistance, 1.0f, "MinDistance");
    repairs.Field(m_MaxDistance, 500.0f, "MaxDistance");
    repairs.Field(m_Pan2D, 0.0f, "Pan2D");
    repairs.Curve(m_RolloffCustomCurve, "rolloffCustomCurve");
    repairs.Curve(m_PanLevelCustomCurve, "panLevelCustomCurve");
    repairs.Curve(m_SpreadCustomCurve, "spreadCustomCurve");
    repairs.Curve(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if (!repairs.list.empty())
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "AudioSource '%s' has stored values that are not finite numbers, replaced by their defaults: %s",
            GetName(), repairs.list.c_str());
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // std::clamp keeps a NaN, so the numbers are made finite before the ranges are applied.
    ReplaceNonFiniteSettings();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The small gap keeps the linear roll-off from dividing by zero at short distances. At a
    // minimum of 500 it is lost in float rounding and both distances can be equal, which is why
    // ComputeDistanceAttenuation tests the span again.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // Catches curves stored without keys as well as those that lost all of them to the repair
    // above.
    if (m_RolloffCustomCurve.m_Curve.empty())
    {
        m_RolloffCustomCurve.AddKey(FlatKey(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(FlatKey(1.0f, 0.0f));
    }
    if (m_PanLevelCustomCurve.m_Curve.empty())
        m_PanLevelCustomCurve.AddKey(FlatKey(0.0f, 0.0f));
    if (m_SpreadCustomCurve.m_Curve.empty())
        m_SpreadCustomCurve.AddKey(FlatKey(0.0f, 0.0f));
    if (m_ReverbZoneMixCustomCurve.m_Curve.empty())
        m_ReverbZoneMixCustomCurve.AddKey(FlatKey(0.0f, 1.0f));
    // Only a constant curve is limited in place. The results of a curve with several keys are
    // clamped when RefreshParameterCache evaluates it.
    if (m_PanLevelCustomCurve.m_Curve.size() == 1)
        m_PanLevelCustomCurve.m_Curve[0].value = std::clamp(m_PanLevelCustomCurve.m_Curve[0].value, 0.0f, 1.0f);
    if (m_SpreadCustomCurve.m_Curve.size() == 1)
        m_SpreadCustomCurve.m_Curve[0].value = std::clamp(m_SpreadCustomCurve.m_Curve[0].value, 0.0f, 1.0f);
    if (m_ReverbZoneMixCustomCurve.m_Curve.size() == 1)
        m_ReverbZoneMixCustomCurve.m_Curve[0].value = std::clamp(m_ReverbZoneMixCustomCurve.m_Curve[0].value, 0.0f, kMaxReverbZoneMix);
    // Older data played clips without a 3D flag in 2D.
    AudioClip* clip = GetClip();
    // m_Converted is set by Transfer for data of another stored version. This has to follow the
    // refill above, which guarantees that key 0 exists in both curves. A blend with several keys
    // is kept.
    if (m_Converted && clip != nullptr && m_PanLevelCustomCurve.m_Curve.size() == 1 && !clip->IsLegacy3D())
    {
        m_PanLevelCustomCurve.m_Curve[0].value = 0.0f;
        m_ReverbZoneMixCustomCurve.m_Curve[0].value = 0.0f;
    }
    // The keys were changed directly through m_Curve, so anything a curve has cached from its old
    // keys must be dropped.
    for (AnimationCurve* curve : { &m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve })
        curve->InvalidateCaches();
}

bool AudioSource::IsActiveAndEnabled() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && GetEnabled();
}

void AudioSource::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActiveAndEnabled())
    {
        // Taking the position first makes the refresh in ApplySettings see no movement. Otherwise
        // a source loaded at x = 100 with a cached position of 0 and 50 updates a second would get
        // a velocity of 5000 and a false Doppler shift.
        if (mode & (1 | 4 | 8))
        {
            if (Transform* transform = QueryTransform())
                m_Cache.position = transform->GetPosition();
        }
        ApplySettings();
    }
    else if (QueryTransform() != nullptr)
        RefreshParameterCache();
}

void AudioSource::CleanupBeforeDestroy()
{
    for (SoundChannel& channel : m_ExternalChannels)
    {
        if (channel.IsValid())
            channel->Stop();
    }
    // Cleared before the next call, which leaves the effects attached as long as external channels
    // are listed.
    m_ExternalChannels.clear();
    DetachEffectsWhenIdle(false);
    // Filters beside the source must not keep pointing at it once it is gone.
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        if (filter != nullptr && filter->GetSource() == this)
            filter->SetSource(nullptr);
    }
    m_PlayedFilter = nullptr;
    Super::CleanupBeforeDestroy();
}

AudioClip* AudioSource::GetClip() const
{
    return m_audioClip;
}

// Compares IDs, so setting the same clip again does not disturb playback. A different clip stops
// the main channel and cancels a waiting play on awake, while one-shots play on.
void AudioSource::SetClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_audioClip.GetInstanceID())
        return;
    Stop(false);
    m_audioClip = PPtr<AudioClip>(id);
}

AudioMixerGroup* AudioSource::GetOutputAudioMixerGroup() const
{
    return m_OutputAudioMixerGroup;
}

// Changes the reference only. The channel groups move when RouteChannelGroups next runs, from
// ApplySettings or EnsureChannelGroups.
void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    m_OutputAudioMixerGroup = PPtr<AudioMixerGroup>(group);
}

// Index 0 is roll-off, 1 blend, 2 spread and 3 reverb zone mix; others are clamped, so -1 gives
// roll-off and 7 gives reverb zone mix. The reference is to the live curve, so a caller that
// writes m_Curve directly must also invalidate its caches.
AnimationCurve& AudioSource::GetCustomCurve(int32_t index)
{
    AnimationCurve* curves[] = { &m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve };
    return *curves[std::clamp(index, 0, 3)];
}

// Live channels are not touched here; they get the volume from m_Cache.finalVolume at the next
// refresh and apply.
void AudioSource::SetVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume != m_Volume)
        m_Volume = volume;
}

// Unlike the volume, an accepted pitch goes to the main channel and the one-shots at once. A
// rejected one leaves both the field and the channels at the old value.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        Warn("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        Warn("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    AudioClip* clip = GetClip();
    // Negative pitch plays backwards, which needs decoded samples at hand. A compressed clip is
    // therefore refused unless it is decompressed on load; without a clip any finite pitch is
    // accepted.
    if (clip != nullptr && pitch < 0.0f && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != AudioClip::kDecompressOnLoad)
    {
        Warn("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are stored in an "
             "uncompressed format or will be decompressed at load time.",
            GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    if (m_Channel.IsValid())
    {
        m_Channel->m_Pitch = pitch;
        m_Channel->UpdatePitch();
    }
    for (ListElement* element = m_OneShots.next; element != &m_OneShots; element = element->next)
    {
        const SoundChannel& channel = static_cast<OneShot*>(element)->channel;
        if (channel.IsValid())
        {
            channel->m_Pitch = pitch;
            channel->UpdatePitch();
        }
    }
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel.IsValid())
        m_Channel->SetLoop(loop);
    for (ListElement* element = m_OneShots.next; element != &m_OneShots; element = element->next)
    {
        const SoundChannel& channel = static_cast<OneShot*>(element)->channel;
        // One-shots stay unlooped whatever the setting. A looping one would never end, and the
        // tick would never free its record.
        if (channel.IsValid())
            channel->SetLoop(false);
    }
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // No spatializer plug-in is hosted, so a source never holds a spatializer DSP to drop.
    if (!m_Spatialize && m_SpatializerDSP != nullptr)
    {
        AUDIO_KIT_CHECK(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
        m_SpatializerDSP = nullptr;
    }
}

// --- groups and routing ---

void AudioSource::EnsureChannelGroups()
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr)
        return;
    AudioKit::System* system = manager->GetFMODSystem();
    // Each group is created once and kept until ReleaseEverything clears the pointer. The routing
    // below runs every time, so a changed bypass flag or mixer group takes effect at the next
    // play.
    if (m_dryGroup == nullptr)
        AUDIO_KIT_CHECK(system->createChannelGroup("ASrcDryGroup", &m_dryGroup), "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (m_wetGroup == nullptr)
        AUDIO_KIT_CHECK(system->createChannelGroup("ASrcWetGroup", &m_wetGroup), "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    SetSpatialize(m_Spatialize);
    RouteChannelGroups();
    if (AudioMixerGroup* group = GetOutputAudioMixerGroup())
    {
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->WakeOutputChain();
    }
}

// A mixer group wins if its mixer has a channel group for it, and the two listener flags then have
// no say. In all other cases the flags pick one of the manager's four groups: with or without
// listener effects, and following or ignoring the listener volume.
AudioKit::ChannelGroup* AudioSource::GetOutputGroup() const
{
    if (AudioMixerGroup* group = GetOutputAudioMixerGroup())
    {
        if (AudioMixer* mixer = group->GetAudioMixer())
        {
            if (AudioKit::ChannelGroup* channelGroup = mixer->FindGroupChannel(group->GetGroupID()))
                return channelGroup;
        }
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_BypassListenerEffects)
        return m_ExemptFromListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    return m_ExemptFromListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
}

bool AudioSource::RoutesInto(const AudioMixer* mixer) const
{
    AudioMixerGroup* group = GetOutputAudioMixerGroup();
    return mixer != nullptr && group != nullptr && group->GetAudioMixerID() == mixer->GetInstanceID();
}

// Builds dry into wet into output, or dry straight into output when effects are bypassed. The
// filters sit on the wet group, so taking the dry group out of it is all that bypassing needs.
// Parents are compared first, so repeated calls from ApplySettings do not move groups that are
// already in place.
void AudioSource::RouteChannelGroups()
{
    if (m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    AudioKit::ChannelGroup* output = GetOutputGroup();
    if (output == nullptr)
        return;
    AudioKit::ChannelGroup* parent = nullptr;
    if (m_BypassEffects)
    {
        AUDIO_KIT_CHECK(m_dryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
        if (parent != output)
            AUDIO_KIT_CHECK(output->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        AUDIO_KIT_CHECK(m_dryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
        if (parent != m_wetGroup)
            AUDIO_KIT_CHECK(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    }
    // The wet group hangs under the output in both cases, so clearing the bypass flag later only
    // has to move the dry group back.
    AUDIO_KIT_CHECK(m_wetGroup->getParentGroup(&parent), "m_wetGroup->getParentGroup(&parentGroup)");
    if (parent != output)
        AUDIO_KIT_CHECK(output->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    RebuildEffectChain();
}

void AudioSource::RebuildEffectChain()
{
    if (m_wetGroup == nullptr)
        return;
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        AudioKit::DSP* dsp = behaviour->GetOrCreateDSPFromCustomFilter();
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        // The filter being played as the main sound is a source of samples, not an effect, and
        // must not go on the wet group as well.
        if (dsp == nullptr || filter == m_PlayedFilter)
            continue;
        filter->SetSource(this);
        filter->SetListener(nullptr);
        // Removing first lets this run any number of times without adding a DSP twice, and puts
        // the chain back in the order of the script components.
        AUDIO_KIT_CHECK(dsp->remove(), "dsp->remove()");
        AUDIO_KIT_CHECK(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

// Does nothing while the main channel or a one-shot record exists, even when forced, because their
// sound still runs through the filters. The force flag only overrides external channels that are
// still listed.
void AudioSource::DetachEffectsWhenIdle(bool force)
{
    if (m_Channel.IsValid() || !m_OneShots.IsEmptyHead())
        return;
    if (!force && !m_ExternalChannels.empty())
        return;
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        AudioKit::DSP* dsp = behaviour->GetDSPFromAudioCustomFilter();
        if (dsp == nullptr)
            continue;
        AUDIO_KIT_CHECK(dsp->remove(), "dsp->remove()");
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        // A filter that has since been given to another owner keeps that owner.
        if (filter->GetSource() == this)
            filter->SetSource(nullptr);
    }
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::ApplySettings()
{
    RouteChannelGroups();
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    // Passing a field to its own setter looks idle but pushes the value to the live channels; the
    // same goes for SetLoop below.
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    // Comes last so that the cache holds the clamped values. Play, PlayOneShotHelper and
    // HostExternalChannel rely on this when they call ApplyCacheToChannel right afterwards.
    RefreshParameterCache();
}

// --- playback ---

void AudioSource::NotifyManagedPlay()
{
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(this);
    if (wrapper != nullptr)
        InvokeAudioSettingsOnAudioSourcePlay(wrapper);
}

// Resumes the main channel if it is paused, and otherwise starts the clip, or a script filter when
// there is no clip. A running main channel is cut off and started anew; one-shots are left alone.
// Resuming ignores the delay and sends no managed notification.
void AudioSource::Play(double delay)
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr)
        return;
    if (!IsActiveAndEnabled())
    {
        Warn("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioClip* clip = GetClip();
    if (clip != nullptr && clip->IsAmbisonic() && m_Spatialize)
    {
        Warn("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance attenuation, and "
             "SetSpatializerFloat script calls may not work as expected.",
            GetInstanceID());
    }
    // Has to come before any channel is made or resumed, since each is put into m_dryGroup below.
    EnsureChannelGroups();
    if (clip != nullptr && clip->GetLoadState() == 0)
        clip->LoadAudioData();

    if (m_Channel.IsValid())
    {
        m_Channel->setChannelGroup(m_dryGroup);
        if (m_Channel->m_Paused)
        {
            ApplySettings();
            ApplyCacheToChannel(m_Channel);
            m_Paused = false;
            ApplyPauseState();
            return;
        }
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        // A clip that yields no channel still notifies managed code, but schedules nothing.
        if (!m_Channel.IsValid())
        {
            NotifyManagedPlay();
            return;
        }
    }
    else if (!PlayScriptFilter())
        return;

    // With neither clip nor filter there is no channel here, and only the notification remains to
    // be done.
    if (m_Channel.IsValid())
    {
        m_Channel->setChannelGroup(m_dryGroup);
        // Runs once m_PlayedFilter is known, so that the filter chosen by PlayScriptFilter is left
        // out of the effects.
        RebuildEffectChain();
        ApplySettings();
        ApplyCacheToChannel(m_Channel);
        m_Paused = false;
        m_Channel->SetPositionPCM(m_StartSamplePosition);
        // The start goes through the manager, which applies the delay; the scheduled node in its
        // list makes GetIsPlaying true from now on.
        manager->ScheduleSource(*this, m_ScheduledNode, delay);
    }
    NotifyManagedPlay();
}

// Plays the first script filter of the game object on a kit channel of its own, as the main
// channel; false (logged) when the kit has no channel for it. Nothing to play is not a failure.
bool AudioSource::PlayScriptFilter()
{
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        AudioKit::DSP* dsp = behaviour->GetOrCreateDSPFromCustomFilter();
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        m_PlayedFilter = filter;
        filter->SetSource(this);
        // EnsureChannelGroups has just rebuilt the effects and may have put this DSP on the wet
        // group. It is taken off there before it is played as a sound of its own.
        AUDIO_KIT_CHECK(dsp->remove(), "dsp->remove()");
        AudioManager* manager = GetAudioManagerPtr();
        AudioKit::Channel* kitChannel = nullptr;
        const AudioKit::Result result = manager->GetFMODSystem()->playDSP(-1, dsp, true, &kitChannel);
        // Running out of channels can happen in normal use and is only a warning; any other
        // failure is logged as an error with its text.
        if (result == AudioKit::kErrChannelAlloc)
        {
            Warn("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
            return false;
        }
        if (result != AudioKit::kOK)
        {
            LogString(FormatString("Sound could not be played. FMOD Error: %s", AudioKit::ResultText(result)), 0, __FILE__, __LINE__, kLogModeError,
                GetInstanceID());
            return false;
        }
        AUDIO_KIT_CHECK(kitChannel->setMode(kScriptFilterChannelMode), "fmodChannel->setMode(mode)");
        // Playing at the output rate makes the filter deliver one sample for each output sample,
        // without resampling.
        AUDIO_KIT_CHECK(kitChannel->setFrequency(static_cast<float>(manager->GetOutputSampleRate())), "fmodChannel->setFrequency(samplerate)");
        // The sound handle is empty because the samples come from the DSP, not from a clip.
        m_Channel = SoundChannel::Create(SoundHandle(), true);
        m_Channel->SetFMODChannel(kitChannel);
        return true;
    }
    return true;
}

// Gives each call a channel and record of its own, so one-shots can overlap each other and the
// main channel. If the clip yields no channel, nothing is recorded and managed code is not
// notified.
void AudioSource::PlayOneShotHelper(AudioClip* clip, float volumeScale)
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr || clip == nullptr)
        return;
    if (!IsActiveAndEnabled())
    {
        Warn("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (clip->IsAmbisonic() && m_Spatialize)
    {
        Warn("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance attenuation, and "
             "SetSpatializerFloat script calls will not work as expected.",
            GetInstanceID());
    }
    EnsureChannelGroups();
    if (clip->GetLoadState() == 0)
        clip->LoadAudioData();
    SoundChannel channel = clip->CreateChannel(true, 0);
    if (!channel.IsValid())
        return;
    RebuildEffectChain();
    OneShot* record = NewObjectWithLabel<OneShot>(kMemAudio);
    record->channel = channel;
    channel->m_Flags |= 1u;
    channel->m_OneShotVolumeScale = volumeScale;
    channel->SetLoop(false);
    channel->setChannelGroup(m_dryGroup);
    if (Transform* transform = QueryTransform())
    {
        const AudioKit::Vector position = ToKit(transform->GetPosition());
        channel->set3DAttributes(&position, nullptr);
    }
    // Linked before ApplySettings, because SetPitch walks this list and so reaches the new channel
    // too.
    m_OneShots.PushBack(*record);
    ApplySettings();
    ApplyCacheToChannel(channel);
    // The source has to be in the manager's list for its ticks, which free the record once the
    // sound has ended.
    manager->AddAudioSource(m_Node);
    m_Paused = false;
    ApplyPauseState();
    NotifyManagedPlay();
}

// Ends the main channel and, on request, the one-shots; external channels are not stopped.
// Clearing the pending flag means that a stop before the first Update also cancels play on awake.
void AudioSource::Stop(bool stopOneShots)
{
    m_PendingPlayOnAwake = false;
    m_StartScheduled = false;
    m_EndScheduled = false;
    if (m_Channel.IsValid())
        m_Channel->Stop();
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        while (!m_OneShots.IsEmptyHead())
        {
            OneShot* record = static_cast<OneShot*>(m_OneShots.next);
            if (record->channel.IsValid())
                record->channel->Stop();
            record->RemoveFromList();
            DeleteObjectWithLabel(record, kMemAudio);
        }
    }
    // A filter played as the main sound is not on the wet group, so it is taken out here, whether
    // or not the effects can be detached below.
    if (m_PlayedFilter != nullptr)
    {
        if (AudioKit::DSP* dsp = m_PlayedFilter->GetDSP())
            AUDIO_KIT_CHECK(dsp->remove(), "dsp->remove()");
        m_PlayedFilter->SetSource(nullptr);
        m_PlayedFilter = nullptr;
    }
    DetachEffectsWhenIdle(false);
}

bool AudioSource::GetIsPlaying() const
{
    // Looks at the source's own pause flag only, so a pause by the manager does not turn the
    // answer to false while a start is scheduled or a one-shot is listed.
    if ((m_ScheduledNode.IsInList() || !m_OneShots.IsEmptyHead()) && !m_Paused)
        return true;
    // A play on awake that still waits for Update already counts as playing.
    if (!m_Channel.IsValid())
        return m_PendingPlayOnAwake;
    SoundChannelInstance* instance = m_Channel.operator->();
    if (instance == nullptr || instance->m_Paused)
        return false;
    if (instance->isPlaying())
        return true;
    // A channel waiting for its sound to load counts as playing.
    SoundHandle::Instance* sound = instance->GetSound().GetInstance();
    return sound != nullptr && std::find(sound->m_Pending.begin(), sound->m_Pending.end(), instance) != sound->m_Pending.end();
}

// Counts records, so a one-shot that has ended is included until the next tick frees its record.
size_t AudioSource::GetOneShotCount() const
{
    size_t count = 0;
    for (const ListElement* element = m_OneShots.next; element != &m_OneShots; element = element->next)
        ++count;
    return count;
}

// Index 0 is the oldest one-shot, since new ones go to the end of the list. An index past the end
// gives an invalid channel.
SoundChannel AudioSource::GetOneShotChannel(size_t index) const
{
    for (const ListElement* element = m_OneShots.next; element != &m_OneShots; element = element->next, --index)
    {
        if (index == 0)
            return static_cast<const OneShot*>(element)->channel;
    }
    return SoundChannel();
}

AudioKit::Channel* AudioSource::GetChannel() const
{
    SoundChannelInstance* instance = m_Channel.IsValid() ? m_Channel.operator->() : nullptr;
    return instance != nullptr ? instance->GetFMODChannel() : nullptr;
}

void AudioSource::ShiftDelays(uint64_t shift)
{
    SoundChannelInstance* instance = m_Channel.IsValid() ? m_Channel.operator->() : nullptr;
    if (instance == nullptr)
        return;
    const struct
    {
        bool set;
        AudioKit::DelayType type;
    } kDelays[] = { { m_StartScheduled, AudioKit::kDelayDSPClockStart }, { m_EndScheduled, AudioKit::kDelayDSPClockEnd } };
    for (const auto& delay : kDelays)
    {
        // A delay that was not scheduled is skipped; shifting its unset value would turn it into a
        // real time.
        if (!delay.set)
            continue;
        // The audio manager sets a scheduled start on the kit channel itself, so read it there.
        uint32_t high = 0, low = 0;
        if (AudioKit::Channel* kitChannel = instance->GetFMODChannel())
            AUDIO_KIT_CHECK(kitChannel->getDelay(delay.type, &high, &low), "m_Channel->getDelay(delaytype, &hi, &lo)");
        else
            instance->getDelay(delay.type, &high, &low);
        // The clock is 64 bits wide but passed as two halves, so they are joined first to let the
        // carry through: high 0, low 4294967040 plus a shift of 512 becomes high 1, low 256.
        const uint64_t shifted = ((static_cast<uint64_t>(high) << 32) | low) + shift;
        instance->setDelay(delay.type, static_cast<uint32_t>(shifted >> 32), static_cast<uint32_t>(shifted));
    }
}

void AudioSource::ApplyPauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsSourcePaused(m_ExemptFromListenerPause);
    // A value of 0 means no manager pause is in progress. The clock is taken on the first call
    // during a pause and kept by later ones, so the full length of the pause is measured.
    if (paused && m_PauseClock == 0)
        m_PauseClock = manager->GetDSPClock();
    else if (!paused && m_PauseClock != 0)
    {
        // Scheduled times move by the length of the pause. Paused at clock 48000 and resumed at
        // 96000, a start set for 60000 moves to 108000, still 12000 samples ahead.
        if (m_StartScheduled || m_EndScheduled)
            ShiftDelays(manager->GetDSPClock() - m_PauseClock);
        m_PauseClock = 0;
    }
    if (m_Channel.IsValid())
    {
        // A channel is silent if either the manager or the source is paused, so ending one pause
        // does not lift the other.
        m_Channel->m_Paused = paused || m_Paused;
        m_Channel->UpdatePauseState();
    }
    for (ListElement* element = m_OneShots.next; element != &m_OneShots; element = element->next)
    {
        const SoundChannel& channel = static_cast<OneShot*>(element)->channel;
        if (channel.IsValid())
        {
            channel->m_Paused = paused || m_Paused;
            channel->UpdatePauseState();
        }
    }
}

// Takes in a channel made elsewhere and gives it this source's routing, position, volume and the
// rest of the cache. SetPitch and SetLoop do not visit these channels, so their base pitch and
// looping stay as they were handed in.
void AudioSource::HostExternalChannel(const SoundChannel& channel)
{
    AudioManager* manager = GetRunningAudioManager();
    if (manager == nullptr || !channel.IsValid())
        return;
    EnsureChannelGroups();
    channel->setChannelGroup(m_dryGroup);
    ApplySettings();
    ApplyCacheToChannel(channel);
    manager->AddAudioSource(m_Node);
    m_ExternalChannels.push_back(channel);
}

// --- lifecycle ---

void AudioSource::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddAudioSource(m_Node);
    if (m_PlayOnAwake)
    {
        if (manager->GetCurrentListener() != nullptr)
        {
            m_PendingPlayOnAwake = false;
            Play(0.0);
        }
        else
        {
            // Without a listener the start waits for the next Update, which no longer asks for
            // one. The clip is loaded in the meantime to shorten the wait.
            m_PendingPlayOnAwake = true;
            if (AudioClip* clip = GetClip())
                clip->LoadAudioData();
        }
    }
    if (m_ExternalChannels.empty())
        return;
    // Channels can be hosted before the source is in the manager. They are moved to the current
    // dry group here, and those that have ended drop out of the list.
    EnsureChannelGroups();
    dynamic_array<SoundChannel> live(kMemAudio);
    for (SoundChannel& channel : m_ExternalChannels)
    {
        if (!channel.IsValid())
            continue;
        channel->setChannelGroup(m_dryGroup);
        ApplyCacheToChannel(channel);
        channel->setMute(m_Mute);
        live.push_back(channel);
    }
    m_ExternalChannels = live;
    ApplySettings();
}

void AudioSource::ReleaseEverything()
{
    // Stopping everything first empties the one-shot list and the main channel, without which the
    // forced detach further down would return early.
    Stop(true);
    for (MonoBehaviour* behaviour : ScriptComponentsBeside(*this))
    {
        // The filter DSPs go before the wet group they are attached to.
        if (AudioCustomFilter* filter = behaviour->GetAudioCustomFilter())
            filter->ReleaseDSP();
    }
    if (m_SpatializerDSP != nullptr)
    {
        AUDIO_KIT_CHECK(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
        m_SpatializerDSP = nullptr;
    }
    if (m_dryGroup != nullptr)
        AUDIO_KIT_CHECK(m_dryGroup->release(), "m_dryGroup->release()");
    if (m_wetGroup != nullptr)
        AUDIO_KIT_CHECK(m_wetGroup->release(), "m_wetGroup->release()");
    // Cleared pointers keep a second call, such as Cleanup after RemoveFromManager, from releasing
    // the groups twice, and make EnsureChannelGroups create new ones later.
    m_dryGroup = nullptr;
    m_wetGroup = nullptr;
    m_TickChannels.clear();
    for (SoundChannel& channel : m_ExternalChannels)
    {
        // External channels are muted, not stopped, and then dropped from the list.
        if (channel.IsValid())
            channel->setMute(true);
    }
    DetachEffectsWhenIdle(true);
    m_ExternalChannels.clear();
}

void AudioSource::RemoveFromManager()
{
    ReleaseEverything();
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::Cleanup()
{
    ReleaseEverything();
}

void AudioSource::DetermineVelocityMode()
{
    // 0 is undecided, 1 ticks in FixedUpdate and 2 in Update. The choice is made once and then
    // kept.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = IsMovedByPhysics() ? 1 : 2;
}

void AudioSource::Update()
{
    DetermineVelocityMode();
    if (m_PendingPlayOnAwake && IsActiveAndEnabled())
    {
        // Cleared before the call, so a play that fails is not tried again on each frame.
        m_PendingPlayOnAwake = false;
        RefreshParameterCache();
        Play(0.0);
    }
    // Exactly one of Update and FixedUpdate ticks a source. Velocity comes from the change in
    // position per step, so it has to be sampled at the rate at which the object really moves.
    if (m_VelocityUpdateMode == 2)
        TickChannels();
}

void AudioSource::FixedUpdate()
{
    DetermineVelocityMode();
    if (m_VelocityUpdateMode == 1)
        TickChannels();
}

// --- per-frame update ---

void AudioSource::TickChannels()
{
    if (!IsActiveAndEnabled())
        return;
    if (m_Channel.IsValid())
        m_TickChannels.push_back(m_Channel);
    else
    {
        m_StartScheduled = false;
        m_EndScheduled = false;
        // Once the main channel has ended the node must leave the list, or GetIsPlaying would go
        // on answering true.
        m_ScheduledNode.RemoveFromList();
    }
    for (ListElement* element = m_OneShots.next; element != &m_OneShots;)
    {
        OneShot* record = static_cast<OneShot*>(element);
        // Steps on before the record may be deleted, since its next pointer goes with it.
        element = element->next;
        if (record->channel.IsValid())
            m_TickChannels.push_back(record->channel);
        else
        {
            record->RemoveFromList();
            DeleteObjectWithLabel(record, kMemAudio);
        }
    }
    for (const SoundChannel& channel : m_ExternalChannels)
    {
        if (channel.IsValid())
            m_TickChannels.push_back(channel);
    }
    // An idle source stops here and saves the cost of evaluating its curves.
    if (m_TickChannels.empty())
        return;
    RefreshParameterCache();
    bool allVirtual = true;
    // The call stands left of && on purpose: the other way round, the first audible channel would
    // keep all later ones from being updated.
    for (const SoundChannel& channel : m_TickChannels)
        allVirtual = ApplyCacheToChannel(channel) && allVirtual;
    m_TickChannels.clear();

    AudioManager* manager = GetAudioManagerPtr();
    allVirtual = allVirtual && manager != nullptr && manager->GetVirtualizeEffects();
    if (allVirtual != m_AllVirtual)
    {
        if (m_SpatializerDSP != nullptr)
            AUDIO_KIT_CHECK(m_SpatializerDSP->setActive(!allVirtual), "m_SpatializerDSP->setActive(active)");
        m_AllVirtual = allVirtual;
    }
}

// Gives a gain from 0 to 1. Linear with distances 1 and 500 gives (500 - 250.5) / 499 = 0.5 at
// 250.5. Logarithmic with a minimum of 1 gives 0.25 at distance 4, and ignores the maximum. Custom
// or linear settings with no usable range leave the gain at 1.
float AudioSource::ComputeDistanceAttenuation(float distance) const
{
    float attenuation = 1.0f;
    if (m_RolloffMode == kRolloffCustom && m_MaxDistance > 0.0f)
        attenuation = const_cast<AnimationCurve&>(m_RolloffCustomCurve).Evaluate(distance / m_MaxDistance);
    else if (m_RolloffMode == kRolloffLinear && m_MaxDistance - m_MinDistance > 0.0f)
        attenuation = (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
    else if (m_RolloffMode == kRolloffLogarithmic)
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        float scaled = distance;
        // The roll-off scale stretches only the part beyond the minimum distance: with scale 2,
        // minimum 1 and distance 4 it becomes 1 + 2 * 3 = 7, a gain of about 0.14.
        if (scale != 1.0f && distance > m_MinDistance)
            scaled = m_MinDistance + scale * (distance - m_MinDistance);
        // The lower bound avoids a division by zero at the listener's position. Closer than the
        // minimum the quotient exceeds 1, and the clamp below brings it back to 1.
        attenuation = m_MinDistance / std::max(scaled, 0.000001f);
    }
    return std::clamp(attenuation, 0.0f, 1.0f);
}

void AudioSource::RefreshParameterCache()
{
    AudioManager* manager = GetAudioManagerPtr();
    Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_Cache.position;
    TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
    // Needs the position of the previous refresh, so the cache is overwritten only on the next
    // line. A move of 0.5 in a 0.02 s step gives 0.5 * 50 = 25 units a second; a second refresh
    // without movement gives 0.
    m_Cache.velocity = (position - m_Cache.position) * inverseDelta;
    m_Cache.position = position;

    AudioListener* listener = manager != nullptr ? static_cast<AudioListener*>(manager->GetCurrentListener()) : nullptr;
    if (listener != nullptr)
    {
        m_Cache.listenerToSource = position - ListenerPosition(*listener);
        m_Cache.distance = Magnitude(m_Cache.listenerToSource);
        m_Cache.relativeVelocity = m_Cache.velocity - listener->GetVelocity();
    }
    else
    {
        // Without a listener the curves and the roll-off are read at distance 0, and the zero
        // direction leaves the Doppler pitch at 1.
        m_Cache.listenerToSource = Vector3f::zero;
        m_Cache.distance = 0.0f;
        m_Cache.relativeVelocity = Vector3f::zero;
    }
    const float distance = m_Cache.distance;

    m_Cache.spatialBlendLevel = std::clamp(EvaluateOverDistance(m_PanLevelCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f);
    // The curve's 0 to 1 stands for 0 to 360 degrees, so 0.25 is a spread of 90.
    m_Cache.spread = std::clamp(EvaluateOverDistance(m_SpreadCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f) * 360.0f;
    m_Cache.stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;

    m_Cache.reverbZoneMix = m_BypassReverbZones ? 0.0f : std::clamp(EvaluateOverDistance(m_ReverbZoneMixCustomCurve, distance, m_MaxDistance), 0.0f, kMaxReverbZoneMix);
    m_Cache.reverbRoomLevel = ComputeReverbRoomLevel(m_Cache.reverbZoneMix);
    m_Cache.dopplerPitch = 1.0f;
    if (m_DopplerLevel > 0.0f)
    {
        const float factor = manager != nullptr ? manager->GetDopplerFactor() : 1.0f;
        m_Cache.dopplerPitch = ComputeDopplerPitch(m_Cache.listenerToSource, m_Cache.relativeVelocity, m_Cache.spatialBlendLevel, m_Cache.dopplerLevel, factor);
    }
    m_Cache.dopplerLevel = m_DopplerLevel;

    m_Cache.sourceMatrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    m_Cache.listenerMatrix = listener != nullptr ? listener->GetWorldToLocalMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannelCount = manager != nullptr ? manager->GetSpeakerModeChannelCount() : 2;
    m_Cache.distanceAttenuation = ComputeDistanceAttenuation(distance);

    m_Cache.finalVolume = m_Volume;
    if (m_dryGroup != nullptr)
        AUDIO_KIT_CHECK(m_dryGroup->setAudibilityFactor(1.0f), "m_dryGroup->setAudibilityFactor(audibilityFactor)");
    m_Cache.mute = m_Mute ? 1 : 0;
    m_Cache.priority = m_Priority;
}

// Copies the cache to one channel and tells whether that channel is virtual. An invalid channel
// also answers true, so it does not make the source count as audible.
bool AudioSource::ApplyCacheToChannel(const SoundChannel& channel)
{
    SoundChannelInstance* instance = channel.IsValid() ? channel.operator->() : nullptr;
    if (instance == nullptr)
        return true;
    const SourceParameterCache& cache = m_Cache;
    const bool spatialized = m_SpatializerDSP != nullptr;
    // Mixes the attenuated and the plain level by the blend: attenuation 0.25 at blend 0.5 gives
    // 0.125 + 0.5 = 0.625. A 2D source with blend 0 therefore ignores distance.
    instance->m_DistanceVolume = spatialized ? 1.0f : cache.distanceAttenuation * cache.spatialBlendLevel + (1.0f - cache.spatialBlendLevel);
    instance->UpdateVolume();

    const AudioKit::Vector position = ToKit(cache.position);
    const AudioKit::Vector velocity = ToKit(cache.velocity);
    AUDIO_KIT_CHECK(instance->set3DAttributes(&position, &velocity), "channel.set3DAttributes(&pos, &vel)");
    if (spatialized)
    {
        AUDIO_KIT_CHECK(instance->set3DPanLevel(0.0f), "channel.set3DPanLevel(0.0f)");
        AUDIO_KIT_CHECK(instance->setPan(0.0f), "channel.setPan(0.0f)");
    }
    else
    {
        AUDIO_KIT_CHECK(instance->set3DPanLevel(cache.spatialBlendLevel), "channel.set3DPanLevel(cache.spatialBlendLevel)");
        AUDIO_KIT_CHECK(instance->set3DSpread(cache.spread), "channel.set3DSpread(cache.spread)");
        AUDIO_KIT_CHECK(instance->setPan(cache.stereoPan), "channel.setPan(cache.stereoPan)");
    }
    AUDIO_KIT_CHECK(instance->set3DMinMaxDistance(cache.minDistance, cache.maxDistance), "channel.set3DMinMaxDistance(cache.minDistance, cache.maxDistance)");

    // Read first and written back, so that only the room level changes and the other reverb
    // properties of the channel survive.
    AudioKit::ReverbChannelProperties properties {};
    AUDIO_KIT_CHECK(instance->getReverbProperties(&properties), "channel.getReverbProperties(&props)");
    properties.room = spatialized ? -10000 : cache.reverbRoomLevel;
    AUDIO_KIT_CHECK(instance->setReverbProperties(&properties), "channel.setReverbProperties(&props)");

    instance->m_DopplerPitch = cache.dopplerPitch;
    instance->UpdatePitch();
    instance->m_OwnerVolume = cache.finalVolume;
    instance->UpdateVolume();
    AUDIO_KIT_CHECK(instance->setMute(cache.mute != 0), "channel.setMute(cache.mute)");
    AUDIO_KIT_CHECK(instance->setPriority(cache.priority), "channel.setPriority(cache.priority)");
    if (spatialized)
        instance->m_Flags |= 2u;
    else
        instance->m_Flags &= ~2u;
    return instance->isVirtual();
}


// Turns the mix into hundredths of a decibel: 0.5 gives -602, 1 gives 0, and -10000 (-100 dB)
// stands for silence. Above 1 the scale is linear instead, reaching 1000 (+10 dB) at the limit of
// 1.1.
int32_t ComputeReverbRoomLevel(float reverbZoneMix)
{
    // A curve evaluated to NaN or infinity passes the clamps before this: no reverb then.
    if (!IsFinite(reverbZoneMix) || reverbZoneMix <= 0.0f)
        return -10000;
    if (reverbZoneMix > 1.0f)
        return static_cast<int32_t>((std::min(reverbZoneMix, kMaxReverbZoneMix) - 1.0f) * 10000.0f);
    return static_cast<int32_t>(2000.0f * std::log10(reverbZoneMix));
}

// Returns the pitch factor for motion along the line between listener and source. With level and
// factor 1, a source receding at 34 gives (340 - 34) / 340 = 0.9 at full blend and 0.95 at blend
// 0.5.
float ComputeDopplerPitch(const Vector3f& listenerToSource, const Vector3f& relativeVelocity, float blend, float level, float factor)
{
    if (blend <= 0.0f)
        return 1.0f;
    const float length = Magnitude(listenerToSource);
    // Positive means moving apart, since the direction points from the listener to the source.
    // Motion across the line adds nothing, and a source at the listener's position has no
    // direction and counts as still.
    const float receding = length > 0.0f ? Dot(listenerToSource, relativeVelocity) / length : 0.0f;
    // Receding faster than sound would give a negative pitch, so the result is held just above 0.
    const float shifted = std::max(1e-6f, (kSpeedOfSound - factor * level * receding) / kSpeedOfSound);
    return 1.0f - blend + blend * shifted;
}

// --- stored form ---

namespace
{
// The roll-off curve equivalent to the version-1 settings (minimum and maximum volume, roll-off
// factor) over 0..maxDistance.
void BuildLegacyRolloffCurve(AnimationCurve& curve, float volume, float minVolume, float maxVolume, float factor, float maxDistance)
{
    // The gain is volume / (1 + (d - 1) * factor), held between the two limits, so distance 1
    // gives the plain volume and factor 0.1 halves it at distance 11. Where a factor above 1
    // brings the denominator to 0 or less near the source, the plain volume is used.
    auto level = [&](float d) {
        const float denominator = (d - 1.0f) * factor + 1.0f;
        return std::max(minVolume, std::min(maxVolume, volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f)));
    };
    curve.m_Curve.clear();
    const float start = 1.0f - factor;
    curve.AddKey(FlatKey(0.0f, std::max(minVolume, std::min(maxVolume, volume * (start > 0.0f ? 1.0f / start : 1.0f)))));
    // Distances double, so the keys lie close together where the curve is steep. For a maximum of
    // 500 they run from 0.1 to 409.6, 13 keys besides the two ends.
    for (float d = 0.1f; d < maxDistance; d *= 2.0f)
    {
        Keyframe key = FlatKey(d, level(d));
        // Slopes are measured over a tenth of the distance on each side separately, so a corner
        // where a limit cuts in keeps a different slope on either side.
        const float step = d / 10.0f;
        key.inSlope = (key.value - level(d - step)) / step;
        key.outSlope = (level(d + step) - key.value) / step;
        curve.AddKey(key);
    }
    curve.AddKey(FlatKey(maxDistance, level(maxDistance)));
}
}

// Reads and writes the stored form through the same code. The order of the calls, the names and
// the Align calls after runs of small flags make up the layout, so moving one changes the format.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Remembered for CheckConsistency, which decides with the clip's 3D flag whether converted
        // data plays in 2D.
        if (!transfer.IsStoredVersion(4))
            m_Converted = true;
        if (transfer.IsStoredVersionAtMost(1))
        {
            float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
            transfer.Transfer(m_audioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            // Comes after the volume and the limits have been read, since the curve is computed
            // from them. The maximum distance is not among the fields read here, so the object's
            // present value is used.
            BuildLegacyRolloffCurve(m_RolloffCustomCurve, m_Volume, minVolume, maxVolume, rolloffFactor, m_MaxDistance);
            m_RolloffMode = kRolloffCustom;
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Up to version 2 the key times were distances; now they are fractions of the maximum, so
        // a key at 250 with a maximum of 500 moves to 0.5. This has to follow the reading of
        // m_MaxDistance and the curves.
        if (transfer.IsStoredVersionAtMost(2) && m_MaxDistance > 0.0f)
        {
            const float scale = 1.0f / m_MaxDistance;
            m_RolloffCustomCurve.ScaleTime(scale);
            m_PanLevelCustomCurve.ScaleTime(scale);
            m_SpreadCustomCurve.ScaleTime(scale);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void RegisterAudioSourceType()
{
    RegisterObjectClass<AudioSource>({ "AudioSource", "", "Audio", 82, kConcreteClass });
}
