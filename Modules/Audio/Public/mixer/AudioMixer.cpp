/*
 * Turns a mixer asset into a live audio graph and keeps that graph in step with parameters,
 * snapshots, routing and mute state. The graph, m_Runtime, is built lazily from m_MixerConstant:
 * methods that need it go through RequireRuntime, which builds it on first use and fails while
 * audio is disabled. The constant is read from serialized data, handed in through SetConstant or
 * built on demand, and it must outlive the graph made from it, so code that replaces it releases
 * the graph first. Mixers can feed groups of other mixers, so connecting, waking and releasing
 * reach beyond a single object.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include <cmath>
#include <cstdio>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"

TypeRecord AudioMixer::s_TypeRecord {};

namespace
{
void LogMixerError(const char* message)
{
    // The file and line recorded here are those of this helper and the object id is 0, so the
    // message text itself has to identify the mixer.
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeError, 0);
}

bool AudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled audio, so code that has passed this check may rely on
    // the manager being there.
    return manager == nullptr || manager->IsAudioDisabled();
}

AudioKit::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}
}

AudioMixer::AudioMixer(MemLabelId label)
    : NamedObject(label)
    , m_Snapshots(label)
    , m_SuspendThreshold(-80.0f)
    , m_EnableSuspend(true)
    , m_UpdateMode(0)
    , m_Allocator(label)
    , m_MixerConstant(nullptr)
    , m_ConstantChecked(false)
    , m_ConstantValid(false)
    , m_Runtime(nullptr)
    , m_ListNode(this)
    , m_OutputTaps(label)
{
}

// Frees only the constant. The graph and the output taps must already be gone, which
// CleanupBeforeDestroy takes care of through ReleaseRuntime.
AudioMixer::~AudioMixer()
{
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
}

void AudioMixer::CleanupBeforeDestroy()
{
    ReleaseRuntime();
    m_ListNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioMixer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Adds the mixer's own list node to the manager; CleanupBeforeDestroy unlinks it again before
    // the object goes away.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioMixer(m_ListNode);
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    // A start snapshot that no longer resolves falls back to the first snapshot, or to an empty
    // reference when the mixer has none.
    if (static_cast<AudioMixerSnapshot*>(m_StartSnapshot) == nullptr)
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixer::SetOutputGroup(AudioMixerGroup* group)
{
    m_OutputGroup = group;
}

void AudioMixer::SetMasterGroup(AudioMixerGroup* group)
{
    m_MasterGroup = group;
}

void AudioMixer::SetStartSnapshot(AudioMixerSnapshot* snapshot)
{
    m_StartSnapshot = snapshot;
}

AudioMixerSnapshot* AudioMixer::GetStartSnapshot() const
{
    return m_StartSnapshot;
}

// Takes ownership of the constant, which must come from m_Allocator because it is later destroyed
// with it. It must not be the constant already held, since that one is destroyed before the new
// pointer is stored.
void AudioMixer::SetConstant(AudioMixerConstant* constant)
{
    ReleaseGraph();
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = constant;
    m_ConstantChecked = false;
}

template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The names, the order and the Align calls form the stored layout, so changing them changes
    // how existing data is read.
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Align();
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    // A pass that only remaps object references has seen the references above and ends here
    // without visiting the constant.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        void* previousUserData = transfer.GetUserData();
        // The constant's arrays come from and go back to this mixer's allocator.
        transfer.SetUserData(&m_Allocator);
        if constexpr (TransferFunction::IsReading())
        {
            // A constant read again replaces the old one, and the graph built from it.
            ReleaseGraph();
            DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
            m_MixerConstant = CreateAudioMixerConstant(m_Allocator);
            // Clearing the flag makes PrepareRuntime validate the newly read data before a graph
            // is built from it.
            m_ConstantChecked = false;
            if (m_MixerConstant != nullptr)
                transfer.Transfer(*m_MixerConstant, "m_MixerConstant");
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            // Writing works without a stored constant by building one. If that fails too, the
            // error is logged and an empty constant is written, so the field is still present in
            // the output.
            AudioMixerConstant* written = m_MixerConstant != nullptr ? m_MixerConstant : BuildConstant();
            AudioMixerConstant empty;
            if (written == nullptr)
            {
                char message[512];
                std::snprintf(message, sizeof(message), "Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
                LogMixerError(message);
                written = &empty;
            }
            transfer.Transfer(*written, "m_MixerConstant");
        }
        else
        {
            // Transfers that neither read nor write still visit the field, with a default constant
            // standing in when the mixer has none.
            AudioMixerConstant layout;
            transfer.Transfer(m_MixerConstant != nullptr ? *m_MixerConstant : layout, "m_MixerConstant");
        }
        transfer.Align();
        // Restores the caller's user data, so whatever is transferred next does not pick up this
        // mixer's allocator.
        transfer.SetUserData(previousUserData);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)

bool AudioMixer::PrepareRuntime()
{
    // Tested before the existing graph, so a mixer with a live runtime also reports failure while
    // audio is disabled.
    if (AudioDisabled())
        return false;
    if (m_Runtime != nullptr)
        return true;
    if (m_MixerConstant == nullptr)
    {
        // A failed build leaves the pointer null, so the next call tries again. A constant that
        // fails validation is different: the result is remembered until the constant is replaced
        // or released.
        m_MixerConstant = BuildConstant();
        if (m_MixerConstant == nullptr)
            return false;
        m_ConstantChecked = false;
    }
    // The stored constant is file input the runtime trusts, so it is checked once.
    if (!m_ConstantChecked)
    {
        m_ConstantValid = IsAudioMixerConstantValid(*m_MixerConstant);
        m_ConstantChecked = true;
    }
    AudioKit::System* system = KitSystem();
    if (!m_ConstantValid || system == nullptr)
        return false;
    // The constant has to be in place by now, because looking up the start snapshot index without
    // one yields 0.
    m_Runtime = AudioMixerRuntime::Create(*m_MixerConstant, system, m_Allocator, GetStartSnapshotIndex(), m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // m_Runtime must be set before these steps: they call RequireRuntime themselves, which would
    // otherwise come back here and build a second graph.
    UpdateOutputTaps();
    OnRuntimeCreated();
    ApplyMuteSolo();
    AudioMixerRuntime::RefreshBypass(*m_Runtime);
    return true;
}

// Like PrepareRuntime, but logs an error on failure. Disabled audio is an expected state and stays
// silent.
bool AudioMixer::RequireRuntime()
{
    if (PrepareRuntime())
        return true;
    if (!AudioDisabled())
        LogMixerError("Mixer is not initialized");
    return false;
}

// Works out the effective mute of each group and then reconnects the outputs. While any group is
// soloed, mute flags are ignored and only solo decides. For example, with A soloed, its child C
// finds A on its parent chain and stays audible, while A's sibling B finds no solo and is muted.
// With no solo anywhere, a group is muted if it or an ancestor is.
void AudioMixer::ApplyMuteSolo()
{
    const AudioMixerConstant& constant = *m_MixerConstant;
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        anySolo = anySolo || constant.groups[g].solo;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        // A soloed or muted ancestor counts as the group's own; the chain ends at the master.
        bool soloed = false;
        bool muted = false;
        // The walk starts at the group itself and relies on parent indexes being valid and ending
        // in -1.
        for (int32_t at = static_cast<int32_t>(g); at != -1; at = constant.groups[at].parentConstantIndex)
        {
            soloed = soloed || constant.groups[at].solo;
            muted = muted || constant.groups[at].mute;
        }
        AudioMixerRuntime::SetGroupMute(*m_Runtime, g, anySolo ? !soloed : muted);
    }
    // The mixer being fed goes first, which also builds its graph if needed, before this mixer
    // looks up its destination group there.
    if (AudioMixer* downstream = GetOutputMixer())
        downstream->ConnectOutputs();
    ConnectOutputs();
}

void AudioMixer::ConnectOutputs()
{
    if (!RequireRuntime())
        return;
    ConnectOutput();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RerouteTargetsOf(this);
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    AudioMixerGroup* group = m_OutputGroup;
    return group != nullptr ? group->GetAudioMixer() : nullptr;
}

bool AudioMixer::RoutesInto(const AudioMixer* owner) const
{
    AudioMixerGroup* group = m_OutputGroup;
    // Compares instance ids rather than the mixer objects themselves. An owner of null or an unset
    // output group gives false.
    return owner != nullptr && group != nullptr && group->GetAudioMixerID() == owner->GetInstanceID();
}

void AudioMixer::ConnectOutput()
{
    if (!RequireRuntime())
        return;
    // The manager's channel group is the default destination. It stays in use without a message
    // when no output group is set or the group has no mixer; only a failed lookup in an existing
    // mixer is logged.
    AudioKit::ChannelGroup* destination = GetAudioManager().GetChannelGroup_FX_UseVolume();
    if (AudioMixerGroup* group = m_OutputGroup)
    {
        if (AudioMixer* owner = group->GetAudioMixer())
        {
            // This can build the other mixer's graph, since FindGroupChannel requires a runtime of
            // its own.
            AudioKit::ChannelGroup* found = owner->FindGroupChannel(group->GetGroupID());
            if (found != nullptr)
                destination = found;
            else
            {
                char message[512];
                std::snprintf(message, sizeof(message), "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName());
                LogMixerError(message);
            }
        }
    }
    AudioMixerRuntime::AttachMaster(*m_Runtime, destination);
}

AudioKit::ChannelGroup* AudioMixer::FindGroupChannel(const GUID& guid)
{
    if (!RequireRuntime())
        return nullptr;
    return m_Runtime->FindGroupChannel(guid);
}

void AudioMixer::Update(float deltaTime)
{
    if (AudioDisabled())
        return;
    if (!RequireRuntime())
        return;
    // Converts decibels to a power ratio, hence the division by 10 and not 20: the default of -80
    // gives an exponent of -8, about 0.00000001. With suspending turned off the threshold passed
    // on is 0.
    const float threshold = m_EnableSuspend ? MixerFastPow10(m_SuspendThreshold / 10.0f) : 0.0f;
    AudioMixerRuntime::Update(*m_Runtime, KitSystem(), deltaTime, threshold);
}

int32_t AudioMixer::FindExposed(const char* name)
{
    // Reads the constant without a null check, so callers must have passed RequireRuntime first.
    // An unknown name logs a warning against this mixer and returns a negative index.
    const int32_t index = FindMixerExposedIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Exposed name does not exist: %s", name);
        LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
    }
    return index;
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    // Requires CanChangeParameters as well as a runtime, as TransitionToSnapshot does; clearing an
    // override does not.
    if (name == nullptr || !RequireRuntime() || !CanChangeParameters())
        return false;
    const int32_t index = FindExposed(name);
    if (index < 0)
        return false;
    m_Runtime->SetOverride(index, value);
    return true;
}

bool AudioMixer::ClearFloatOverride(const char* name)
{
    if (name == nullptr || !RequireRuntime())
        return false;
    const int32_t index = FindExposed(name);
    if (index < 0)
        return false;
    m_Runtime->ClearOverride(index);
    return true;
}

bool AudioMixer::GetFloat(const char* name, float* destination)
{
    if (destination == nullptr || name == nullptr || !RequireRuntime())
        return false;
    const int32_t index = FindExposed(name);
    if (index < 0)
        return false;
    const float value = m_Runtime->GetExposedValue(index);
    // A value of negative infinity is reported as failure, and the destination is left untouched
    // as in the other failure cases.
    if (std::isinf(value) && value < 0.0f)
        return false;
    *destination = value;
    return true;
}

void AudioMixer::OnSnapshotTransition(AudioMixerSnapshot*)
{
}

// Matches by name against the constant. Index 0 doubles as the fallback for a null snapshot, a
// missing constant and an unknown name, and only the unknown name is logged.
int32_t AudioMixer::SnapshotIndex(const AudioMixerSnapshot* snapshot) const
{
    if (snapshot == nullptr || m_MixerConstant == nullptr)
        return 0;
    const int32_t index = FindMixerSnapshotIndex(*m_MixerConstant, snapshot->GetName());
    if (index >= 0)
        return index;
    char message[512];
    std::snprintf(message, sizeof(message), "Snapshot name does not exist: %s", snapshot->GetName());
    LogMixerError(message);
    return 0;
}

int32_t AudioMixer::GetStartSnapshotIndex() const
{
    AudioMixerSnapshot* start = m_StartSnapshot;
    return start != nullptr ? SnapshotIndex(start) : 0;
}

void AudioMixer::TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach)
{
    if (!RequireRuntime() || !CanChangeParameters())
        return;
    AudioMixerRuntime::TransitionToSnapshot(*m_Runtime, SnapshotIndex(snapshot), timeToReach);
    OnSnapshotTransition(snapshot);
}

void AudioMixer::ResetToStartSnapshot()
{
    // Does not build a graph: a mixer without one picks up the start snapshot when its runtime is
    // created.
    if (m_Runtime == nullptr)
        return;
    ClearAllFloatOverrides();
    AudioMixerRuntime::TransitionToSnapshot(*m_Runtime, GetStartSnapshotIndex(), 0.0f);
    // A zero-length update processes the jump within this call instead of waiting for the next
    // regular update.
    Update(0.0f);
}

void AudioMixer::ClearAllFloatOverrides()
{
    if (m_Runtime == nullptr)
        return;
    for (uint32_t i = 0; i < m_Runtime->exposedCount; ++i)
        m_Runtime->ClearOverride(static_cast<int32_t>(i));
}

void AudioMixer::WakeOutputChain()
{
    // A routing loop between mixers ends once every listed mixer had its turn.
    uint32_t remaining = 64;
    // Starts with this mixer and follows the outputs for at most 64 steps, stopping early at the
    // first mixer whose runtime cannot be prepared.
    for (AudioMixer* mixer = this; mixer != nullptr && remaining-- != 0; mixer = mixer->GetOutputMixer())
    {
        if (!mixer->RequireRuntime())
            return;
        AudioMixerRuntime::SetSuspended(*mixer->m_Runtime, false);
    }
}

void AudioMixer::ReleaseGraph()
{
    if (m_Runtime == nullptr)
        return;
    // Taps hold DSPs that were added to this graph's channel groups, so they are released before
    // the graph is destroyed. The tap objects are deleted too, not just detached.
    ReleaseOutputTaps();
    AudioMixerRuntime::Destroy(m_Runtime, KitSystem(), m_Allocator);
    m_Runtime = nullptr;
}

void AudioMixer::ReleaseRuntime()
{
    // Nothing left to release also ends a routing loop between mixers.
    if (m_Runtime == nullptr && m_MixerConstant == nullptr)
        return;
    ReleaseGraph();
    DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    // Both pointers must be null before the manager is called, because releasing dependent mixers
    // can lead back to this one.
    m_MixerConstant = nullptr;
    m_ConstantChecked = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ReleaseDependentMixers(this);
}

void AudioMixer::UpdateOutputTaps()
{
    if (!RequireRuntime())
        return;
    for (size_t i = 0; i < m_OutputTaps.size();)
    {
        MixerOutputTap* tap = m_OutputTaps[i];
        // A null buffer marks a tap as finished, and its DSP and the tap itself are freed here.
        if (tap->buffer.load() == nullptr)
        {
            if (tap->dsp != nullptr)
                AUDIO_KIT_CHECK(tap->dsp->release(), "sink->m_DSP->release()");
            DeleteWithLabel(tap, kMemAudio);
            // The last tap moves into the freed slot and the index stays put, so the moved tap is
            // examined next. With A, B, C and A finished, the list becomes C, B and C is handled
            // at index 0. Tap order is therefore not kept.
            m_OutputTaps[i] = m_OutputTaps.back();
            m_OutputTaps.pop_back();
            continue;
        }
        // Reached only by taps that still have a buffer; one that already has a DSP is skipped, so
        // repeated calls do not add a second.
        if (tap->dsp == nullptr && tap->group != nullptr)
        {
            EffectPluginHolder* holder = BuildEffectPluginHolder(GetOutputTapDescriptor());
            tap->dsp = CreateEffectPluginDSP(holder, KitSystem(), tap, nullptr, nullptr, nullptr);
            // The holder is needed only for creation and is released whether or not a DSP came
            // back.
            ReleaseEffectPluginHolder(holder);
            AudioKit::ChannelGroup* outputGroup = FindGroupChannel(tap->group->GetGroupID());
            if (tap->dsp != nullptr && outputGroup != nullptr)
                AUDIO_KIT_CHECK(outputGroup->addDSP(tap->dsp, nullptr), "outputGroup->addDSP(sink->m_DSP, NULL)");
        }
        ++i;
    }
}

void AudioMixer::ReleaseOutputTaps()
{
    for (MixerOutputTap* tap : m_OutputTaps)
    {
        if (tap->dsp != nullptr)
            AUDIO_KIT_CHECK(tap->dsp->release(), "sink->m_DSP->release()");
        DeleteWithLabel(tap, kMemAudio);
    }
    m_OutputTaps.clear();
}

void RegisterAudioMixerType()
{
    // Mixers stored under their former class id load as mixers.
    static const int32_t kFormerID[] = { 241 };
    static const TypeAttribute kAttributes[] = { { &kFormerPersistentTypeIDAttribute, kFormerID } };
    // The trailing 1 is the number of entries in kAttributes and has to grow with that array.
    RegisterObjectClass<AudioMixer>({ "AudioMixer", "", "Audio", 240, kConcreteClass }, {}, { kAttributes, 1 });
}
