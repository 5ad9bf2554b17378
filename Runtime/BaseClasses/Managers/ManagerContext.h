#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class Object;
struct TypeRecord;

// The fixed slot of each manager kind. Slots below kGlobalManagerCount are global managers,
// stored in the global settings file at local id slot + 1; the rest come with each scene.
enum ManagerContextSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot,
    kTagManagerSlot,
    kAudioManagerSlot,
    kScriptMapperSlot,
    kMonoManagerSlot,
    kGraphicsSettingsSlot,
    kTimeManagerSlot,
    kDelayedCallManagerSlot,
    kPhysicsManagerSlot,
    kBuildSettingsSlot,
    kQualitySettingsSlot,
    kResourceManagerSlot,
    kNavMeshProjectSettingsSlot,
    kPhysics2DSettingsSlot,
    kClusterInputManagerSlot,
    kRuntimeInitializeOnLoadManagerSlot,
    kCloudWebServicesManagerSlot,
    kVorelAnalyticsManagerSlot,
    kVorelConnectSettingsSlot,
    kCrashReportManagerSlot,
    kPerformanceReportingManagerSlot,
    kStreamingManagerSlot,
    kOcclusionCullingSettingsSlot,
    kRenderSettingsSlot,
    kLightmapSettingsSlot,
    kNavMeshSettingsSlot,
    kManagerCount,
    kGlobalManagerCount = kOcclusionCullingSettingsSlot,
};

// The current manager of each kind and the class each slot holds (null when the class is not
// built into this engine). Read without locking on the main thread.
struct ManagerTable
{
    Object* managers[kManagerCount];
    const TypeRecord* types[kManagerCount];
};

ManagerTable& GetManagerTable();
// Null for an empty slot or a slot number outside the table.
Object* GetManagerFromContext(int32_t slot);
bool HasManagerInContext(int32_t slot);
void SetManagerInContext(int32_t slot, Object* manager);
// The class name a slot holds, whether or not the class is built in.
const char* GetManagerClassName(int32_t slot);

// Looks every slot's class up by name.
void InitializeManagerTypes();

// Loads the managers that start-up needs from the global settings file; an error text, empty
// on success.
core::string LoadGlobalManagers(const char* path);
// Loads the global managers of the slots in slotMask, then the preload data of preloadPath and
// the whole preload file; an error text, empty on success.
core::string LoadAllGlobalManagers(const char* path, const char* preloadPath, uint32_t slotMask);
