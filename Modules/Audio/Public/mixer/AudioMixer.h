#pragma once

#include <cstdint>

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class AudioMixerGroup;
class AudioMixerSnapshot;
struct AudioMixerConstant;
struct AudioMixerRuntime;
struct GUID;
struct MixerOutputTap;
namespace AudioKit { class ChannelGroup; }

namespace audio::memory
{
// One engine allocation per request under the mixer's own label.
using HeapAllocator = anvora::memory::HeapAllocator;
}

// A mixer asset: a tree of groups with volumes, pitches and effect chains, moved between stored
// parameter sets (snapshots). Its stored constant describes everything; the DSP graph is built
// from it on first need and released at kit shutdown (rebuilt later) or destruction. Main thread.
class AudioMixer : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
    // Stored: "m_OutputGroup", "m_MasterGroup", "m_Snapshots", "m_StartSnapshot",
    // "m_SuspendThreshold", "m_EnableSuspend", "m_UpdateMode", "m_MixerConstant".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioMixer(MemLabelId label);
    ~AudioMixer() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    virtual void OnSnapshotTransition(AudioMixerSnapshot* snapshot);
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloatOverride(const char* name);
    virtual bool CanChangeParameters() const { return true; }
    virtual void OnParametersChanged() {}
    virtual int32_t GetStartSnapshotIndex() const;
    virtual void OnRuntimeCreated() {}
    virtual void ResetToStartSnapshot();
    virtual void ClearAllFloatOverrides();
    // The constant cannot be rebuilt at run time: always null.
    virtual AudioMixerConstant* BuildConstant() { return nullptr; }

    // Makes sure the DSP graph exists; false while audio is disabled or it cannot be built.
    bool PrepareRuntime();
    // Moves snapshot transitions by deltaTime and pushes changes; once per frame.
    void Update(float deltaTime);
    bool GetFloat(const char* name, float* destination);
    void TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach);
    // The kit group on which what routes to the group must play, or null.
    AudioKit::ChannelGroup* FindGroupChannel(const GUID& guid);
    // Hangs the master group under the output group's channel, or "FX_UseVol".
    void ConnectOutput();
    // ConnectOutput, then every mixer routed into this one reconnects.
    void ConnectOutputs();
    // Resumes this mixer and every one downstream of it.
    void WakeOutputChain();
    // The graph, the taps, the constant, and every mixer routed into this one.
    void ReleaseRuntime();
    // The taps and the graph only; rebuilt on next use.
    void ReleaseGraph();
    // Whether this mixer's output goes into a group of owner.
    bool RoutesInto(const AudioMixer* owner) const;
    int32_t SnapshotIndex(const AudioMixerSnapshot* snapshot) const;

    // 0: transitions run on the frame's scaled delta time; otherwise on real time.
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    AudioMixerConstant* GetConstant() const { return m_MixerConstant; }
    RuntimeBaseAllocator& GetAllocator() { return m_Allocator; }
    // Tap records are allocated under the Audio label by whoever adds them; the mixer frees them
    // with the graph.
    dynamic_array<MixerOutputTap*>& GetOutputTaps() { return m_OutputTaps; }

    // Fields as loading would set them.
    void SetOutputGroup(AudioMixerGroup* group);
    void SetMasterGroup(AudioMixerGroup* group);
    void SetSnapshots(const dynamic_array<PPtr<AudioMixerSnapshot> >& snapshots) { m_Snapshots = snapshots; }
    void SetStartSnapshot(AudioMixerSnapshot* snapshot);
    AudioMixerSnapshot* GetStartSnapshot() const;
    void SetSuspendThreshold(float decibels) { m_SuspendThreshold = decibels; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    // Takes a constant allocated through GetAllocator(), releasing any previous one.
    void SetConstant(AudioMixerConstant* constant);

private:
    void ApplyMuteSolo();
    void UpdateOutputTaps();
    void ReleaseOutputTaps();
    // The mixer owning m_OutputGroup, or null.
    AudioMixer* GetOutputMixer() const;
    // PrepareRuntime, logging "Mixer is not initialized" when it fails.
    bool RequireRuntime();
    // The exposed index of name, warning when absent; -1 then.
    int32_t FindExposed(const char* name);

    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot> > m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold;
    bool m_EnableSuspend;
    int32_t m_UpdateMode;

    audio::memory::HeapAllocator m_Allocator;
    AudioMixerConstant* m_MixerConstant;        // null until loaded and after release
    bool m_ConstantChecked;                     // the constant was checked once after loading
    bool m_ConstantValid;
    AudioMixerRuntime* m_Runtime;               // null until first needed
    AudioMixerListNode m_ListNode;
    dynamic_array<MixerOutputTap*> m_OutputTaps;
};

void RegisterAudioMixerType();
