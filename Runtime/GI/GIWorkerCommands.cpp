/*
 * Turns engine calls into command objects for the GI kit's worker. Each public function fills a
 * kit command with a target GUID, or with a light or a receiver, and passes it to Enqueue, which
 * finds the worker through the manager. Setter commands carry a GUID and a member function pointer
 * instead of an object pointer, so the target is looked up only when the command runs.
 */
#include "Runtime/GI/GIWorkerCommands.h"

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/GI/HLRTManager.h"

namespace
{
template<class CommandType>
void Enqueue(HLRTManager* manager, const CommandType& command)
{
    // Without a manager or worker the command is dropped silently; callers get no result that
    // tells them so.
    if (manager == nullptr || manager->GetWorker() == nullptr)
        return;
    Enlighten::EnqueueWorkerCommand(manager->GetWorker(), command);
}

template<class LightType>
void QueueLight(HLRTManager* manager, const LightType& light, Geo::GeoGuid guid, uint8_t flagA)
{
    Enqueue(manager, Enlighten::UpdateLightCommandGeneric<LightType>(light, guid, flagA));
}
}

void EnqueueSystemGuidCommand(HLRTManager* manager, Geo::GeoGuid system, SystemGuidSetter setter, Geo::GeoGuid value)
{
    Enqueue(manager, Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(system, value, setter));
}

void EnqueueProbeSetGuidCommand(HLRTManager* manager, Geo::GeoGuid probeSet, ProbeSetGuidSetter setter, Geo::GeoGuid value)
{
    Enqueue(manager, Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(probeSet, value, setter));
}

void EnqueueSystemAlbedoCommand(HLRTManager* manager, uint64_t guidA, uint64_t guidB, SystemAlbedoSetter setter,
                                const Enlighten::SystemAlbedoData* data)
{
    // The data is dereferenced while the command is built, so null has to be turned away before
    // that and not in Enqueue.
    if (data == nullptr)
        return;
    const Geo::GeoGuid system { guidA, guidB };
    Enqueue(manager, Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(system, *data, setter));
}

void QueueLightCommand(HLRTManager* manager, const Enlighten::DirectionalLight& light, Geo::GeoGuid guid)
{
    QueueLight(manager, light, guid, 1);
}

void QueueLightCommand(HLRTManager* manager, const Enlighten::PointLight& light, Geo::GeoGuid guid)
{
    QueueLight(manager, light, guid, 0);
}

void QueueLightCommand(HLRTManager* manager, const Enlighten::Spotlight& light, Geo::GeoGuid guid)
{
    QueueLight(manager, light, guid, 0);
}

void QueueCopyInputLightingBuffer(HLRTManager* manager, Geo::GeoGuid system, void** receiver)
{
    // With no receiver nothing is queued. Otherwise *receiver is cleared before queueing, so it
    // reads null even when Enqueue drops the command for lack of a worker.
    if (receiver == nullptr)
        return;
    *receiver = nullptr;
    const Enlighten::CopyInputLightingBufferInfo info { system, receiver };
    Enqueue(manager, Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                         &Enlighten::MultithreadCpuWorker::CopyInputLightingBuffer, info));
}
