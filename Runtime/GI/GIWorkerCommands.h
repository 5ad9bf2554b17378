#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitCommands.h"
#include "Platform/GIKit/GIKitTypes.h"

class HLRTManager;

// The engine's commands to the GI kit's worker. Each is built on the caller's stack (nothing is
// allocated), copied into the worker's queue while the worker thread runs, and run at once on the
// main thread before it does. Borrowed addresses (falloff tables, albedo buffers, receivers)
// must stay valid until the worker ran the command.

typedef void (Enlighten::BaseSystem::*SystemGuidSetter)(const Geo::GeoGuid& value);
typedef void (Enlighten::BaseProbeSet::*ProbeSetGuidSetter)(const Geo::GeoGuid& value);
typedef void (Enlighten::BaseSystem::*SystemAlbedoSetter)(const Enlighten::SystemAlbedoData& value);

// Each runs the setter on the worker's object of that GUID; an unknown GUID does nothing.
void EnqueueSystemGuidCommand(HLRTManager* manager, Geo::GeoGuid system, SystemGuidSetter setter, Geo::GeoGuid value);
void EnqueueProbeSetGuidCommand(HLRTManager* manager, Geo::GeoGuid probeSet, ProbeSetGuidSetter setter, Geo::GeoGuid value);
void EnqueueSystemAlbedoCommand(HLRTManager* manager, uint64_t guidA, uint64_t guidB, SystemAlbedoSetter setter,
                                const Enlighten::SystemAlbedoData* data);

// Adds or replaces one light of the worker.
void QueueLightCommand(HLRTManager* manager, const Enlighten::DirectionalLight& light, Geo::GeoGuid guid);
void QueueLightCommand(HLRTManager* manager, const Enlighten::PointLight& light, Geo::GeoGuid guid);
void QueueLightCommand(HLRTManager* manager, const Enlighten::Spotlight& light, Geo::GeoGuid guid);

// Queues the copy of a system's input lighting buffer into *receiver (null when the worker has
// no such system or buffer). The caller flushes before it reads and frees the copy through the
// kit's allocator with the tag "inputBuffer".
void QueueCopyInputLightingBuffer(HLRTManager* manager, Geo::GeoGuid system, void** receiver);
