/*
 * Keeps one process-wide table that pairs each slot with a manager pointer and the class expected
 * there, and fills it from serialized files. InitializeManagerTypes has to run first:
 * LoadGlobalManagers fails on a slot with no type, and LoadAllGlobalManagers skips it. Both
 * loaders turn path and slot into an instance id, load that object and report failure as text. The
 * slot accessors check the range, so a bad slot number reads as empty and is ignored on writes.
 */
#include "Runtime/BaseClasses/Managers/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Zero-initialised before any code runs.
ManagerTable s_ManagerTable;

// Indexed by slot, so the order has to match ManagerContextSlot. Types are looked up by these
// strings, so a misplaced name would give a slot the wrong class.
const char* const kManagerClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NavMeshProjectSettings", "Physics2DSettings",
    "ClusterInputManager", "RuntimeInitializeOnLoadManager", "CloudWebServicesManager",
    "VorelAnalyticsManager", "VorelConnectSettings", "CrashReportManager",
    "PerformanceReportingManager", "StreamingManager", "OcclusionCullingSettings", "RenderSettings",
    "LightmapSettings", "NavMeshSettings",
};

// The managers start-up cannot go on without, in load order.
const int32_t kStartupManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
    kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot,
};

bool IsValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kManagerCount;
}

InstanceID StoredObjectID(const char* path, int64_t localID)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    // Id 0 stands for no object here, and LoadStoredObject turns it into null without a lookup.
    return persistent != nullptr ? persistent->GetInstanceIDFromPathAndLocalID(path, localID) : 0;
}

Object* LoadStoredObject(const char* path, int64_t localID)
{
    const InstanceID id = StoredObjectID(path, localID);
    return id != 0 ? Object::IDToPointer(id) : nullptr;
}

core::string FailedToLoad(int32_t slot)
{
    return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, "
        "or built with mismatching\r\neditor and platform support versions.", kManagerClassNames[slot], slot);
}

bool LoadStartupManager(const char* path, int32_t slot)
{
    // Slot 10, kBuildSettingsSlot, is read from local id 11.
    Object* manager = LoadStoredObject(path, slot + 1);
    // Stored before the class check, so after a failure the slot holds whatever was loaded, a
    // wrong object or null.
    s_ManagerTable.managers[slot] = manager;
    const TypeRecord* expected = s_ManagerTable.types[slot];
    return manager != nullptr && expected != nullptr && manager->IsDerivedFrom(expected);
}
}

ManagerTable& GetManagerTable()
{
    return s_ManagerTable;
}

Object* GetManagerFromContext(int32_t slot)
{
    return IsValidSlot(slot) ? s_ManagerTable.managers[slot] : nullptr;
}

bool HasManagerInContext(int32_t slot)
{
    return GetManagerFromContext(slot) != nullptr;
}

void SetManagerInContext(int32_t slot, Object* manager)
{
    if (IsValidSlot(slot))
        s_ManagerTable.managers[slot] = manager;
}

const char* GetManagerClassName(int32_t slot)
{
    return IsValidSlot(slot) ? kManagerClassNames[slot] : "";
}

void InitializeManagerTypes()
{
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        s_ManagerTable.types[slot] = FindTypeByName(kManagerClassNames[slot], 0);
}

core::string LoadGlobalManagers(const char* path)
{
    for (int32_t slot : kStartupManagerSlots)
    {
        // Stops at the first failure; slots loaded earlier stay filled.
        if (!LoadStartupManager(path, slot))
            return FailedToLoad(slot);
    }
    return core::string();
}

core::string LoadAllGlobalManagers(const char* path, const char* preloadPath, uint32_t slotMask)
{
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // With 23 global slots the shift reaches at most 22, within the 32-bit mask. A skipped
        // slot keeps its manager, while a selected one is overwritten even when the load gives
        // null.
        if ((slotMask & (1u << slot)) == 0 || s_ManagerTable.types[slot] == nullptr)
            continue;
        s_ManagerTable.managers[slot] = LoadStoredObject(path, slot + 1);
    }

    Object* preload = LoadStoredObject(preloadPath, 1);
    if (preload == nullptr || !preload->IsDerivedFrom(&PreloadData::s_TypeRecord))
        return core::string("PreloadData is missing. It should always be there.");

    // Not null here: the preload object could only be loaded through it.
    PersistentManager& persistent = *GetPersistentManagerPtr();
    const dynamic_array<InstanceID>& assets = static_cast<PreloadData*>(preload)->m_Assets;
    persistent.LoadObjectsThreaded(assets.data(), static_cast<int32_t>(assets.size()));
    if (persistent.LoadFileCompletely(preloadPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
