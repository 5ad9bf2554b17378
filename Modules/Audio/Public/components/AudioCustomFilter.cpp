/*
 * Puts a script component's audio callback into the kit's mixing graph and takes it out again
 * while the mixer may be running. GetOrCreateDSP makes the unit together with a heap record
 * pointing back at the filter, and the process callback reaches the filter through that record,
 * holding its mutex for the whole block. ReleaseDSP stops the source, clears the record's pointer
 * and then releases the unit, whose release callback gets rid of the record. The order matters
 * because the record must outlive the unit's last callback, while the filter need not. Two helpers
 * at the end collect script components for callers.
 */
#include "Modules/Audio/Public/components/AudioCustomFilter.h"

#include <cstring>
#include <mutex>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// The kit keeps this as the unit's user data. The callback and the main thread meet on its mutex:
// the filter pointer is cleared under it, so a running callback finishes before the filter goes.
struct AudioCustomFilter::UserRecord
{
    AudioCustomFilter* filter = nullptr;
    std::mutex mutex;
};

namespace
{
void FreeUserRecord(void* record)
{
    DeleteObjectWithLabel(static_cast<AudioCustomFilter::UserRecord*>(record), kMemAudio);
}

// The record may still be in a callback's hands on the mixer thread when the kit lets the unit
// go, so it is freed later, off the kit's lock.
AudioKit::Result ReleaseScriptFilterRecord(AudioKit::DSP* dsp)
{
    void* record = nullptr;
    const AudioKit::Result result = dsp->getUserData(&record);
    if (result != AudioKit::kOK || record == nullptr)
        return result;
    // Without a job queue the record is deleted on the spot, so it is freed on either path.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(FreeUserRecord, record, JobFence(), kJobScheduleDefault);
    else
        FreeUserRecord(record);
    return AudioKit::kOK;
}

// Mixer thread. The kit hands the unit its input as the output's start; the output is overwritten
// only with what a script that ran without an exception returned, so a throwing or absent script
// passes the block through.
AudioKit::Result ProcessScriptFilter(AudioKit::DSP* dsp, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    void* data = nullptr;
    const AudioKit::Result result = dsp->getUserData(&data);
    if (result != AudioKit::kOK)
        return result;
    AudioCustomFilter::UserRecord* record = static_cast<AudioCustomFilter::UserRecord*>(data);
    if (record == nullptr)
        return AudioKit::kOK;
    std::lock_guard<std::mutex> lock(record->mutex);
    AudioCustomFilter* filter = record->filter;
    // ReleaseDSP cuts the link before it releases the unit, so a block can still arrive in
    // between; it passes through unchanged.
    if (filter == nullptr)
        return AudioKit::kOK;
    // The length counts frames, the script's array counts single samples: 1024 frames of 2
    // channels make 2048 floats, so each copy below moves 8192 bytes.
    const uint32_t count = length * static_cast<uint32_t>(inChannels);
    MonoBehaviour* behaviour = filter->GetOwner();
    // Checked apart from the unit's bypass flag, so a disabled script is not run even when its
    // unit is not bypassed.
    if (!behaviour->GetEnabled())
        return AudioKit::kOK;
    // The mixer thread must be attached to the script's domain before it touches managed arrays or
    // runs managed code; the attachment lasts until the function returns.
    ScopedThreadAttach attach(filter->GetDomain());
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingPCMBuffers* buffers = manager != nullptr ? manager->GetScriptingPCMBuffers() : nullptr;
    if (buffers == nullptr)
        return AudioKit::kOK;
    // The array belongs to the manager's buffers, not to this filter, so the lock is held from
    // fetching it until the result has been copied out. It is taken after the record's mutex; keep
    // that order.
    std::lock_guard<std::mutex> arrayLock(buffers->GetFilterMutex());
    ScriptingArrayPtr array = buffers->GetFilterArray(count);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingMethodPtr method = behaviour->GetMethod(kAudioFilterRead);
    if (array == nullptr || instance == nullptr || method == nullptr)
        return AudioKit::kOK;
    float* samples = static_cast<float*>(GetScriptingArrayElementAddress(array, 0, sizeof(float)));
    std::memcpy(samples, in, count * sizeof(float));
    ScriptingInvocation invocation(instance, method);
    invocation.arguments.AddArray(array);
    invocation.arguments.AddInt(inChannels);
    invocation.contextInstanceID = behaviour->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        std::memcpy(out, samples, count * sizeof(float));
    return AudioKit::kOK;
}
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner)
    : m_Owner(owner)
{
    GetOrCreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
}

AudioKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP != nullptr)
        return m_DSP;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    // The callback must find the filter array without making it on the mixer thread.
    manager->GetScriptingPCMBuffers();
    // Made before the unit because the description carries it as user data.
    UserRecord* record = NewObjectWithLabel<UserRecord>(kMemAudio);
    record->filter = this;
    AudioKit::DSPDescription description {};
    description.read = ProcessScriptFilter;
    description.release = ReleaseScriptFilterRecord;
    description.userData = record;
    AudioKit::DSP* dsp = nullptr;
    if (!AUDIO_KIT_CHECK(manager->GetFMODSystem()->createDSP(&description, &dsp), "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)"))
    {
        // No unit exists to run the release callback, so the record is deleted here.
        DeleteObjectWithLabel(record, kMemAudio);
        return nullptr;
    }
    AUDIO_KIT_CHECK(dsp->setBypass(true), "m_DSP->setBypass(true)");
    m_DSP = dsp;
    m_Record = record;
    m_Domain = GetScriptingDomain();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The link is cleared before Stop, so whatever Stop sets off finds a filter that has no
    // source.
    if (AudioSource* source = m_Source)
    {
        m_Source = nullptr;
        source->Stop(true);
    }
    {
        // The lock must end with this block: the release call below leads to the record's
        // deletion, and a mutex may not be destroyed while held.
        std::lock_guard<std::mutex> lock(m_Record->mutex);
        m_Record->filter = nullptr;
    }
    // The members are emptied before the release, so a second ReleaseDSP returns at its first
    // check. The owner stays, which is what lets GetOrCreateDSP build a new unit later.
    AudioKit::DSP* dsp = m_DSP;
    m_DSP = nullptr;
    m_Record = nullptr;
    m_Domain = nullptr;
    m_Listener = nullptr;
    AUDIO_KIT_CHECK(dsp->release(), "m_DSP->release()");
}

dynamic_array<MonoBehaviour*> ScriptFilterBehaviours()
{
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindAllDerivedObjects(&MonoBehaviour::s_TypeRecord, behaviours, false);
    dynamic_array<MonoBehaviour*> withUnit(kMemTempAlloc);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetDSPFromAudioCustomFilter() != nullptr)
            withUnit.push_back(behaviour);
    }
    return withUnit;
}

dynamic_array<MonoBehaviour*> ScriptComponentsBeside(const Component& component)
{
    dynamic_array<MonoBehaviour*> scripts(kMemTempAlloc);
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return scripts;
    for (uint32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& candidate = gameObject->GetComponentAtIndex(i);
        if (candidate.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            scripts.push_back(static_cast<MonoBehaviour*>(&candidate));
    }
    return scripts;
}
