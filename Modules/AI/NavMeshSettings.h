#pragma once

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class GenericSlowGarbageCollector;
class NavMeshData;
struct VorelScene;

// A scene's navigation data. Its class initialisation creates the navigation manager; a loaded
// scene's data joins the runtime mesh once the scene's managers are current, before its objects
// awake.
class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
public:
    explicit NavMeshSettings(MemLabelId label) : LevelGameManager(label) {}

    // Stored after the manager's fields: "m_NavMeshData".
    DECLARE_OBJECT_SERIALIZE()

    // Whether m_NavMeshData resolves to an object.
    bool HasNavMeshData() const;

    static void InitializeClass();
    static void CleanupClass();
    static void OnSceneLoaded(VorelScene* scene, int32_t loadMode);
    static void OnSceneUnloaded(VorelScene* scene);
    // The source's data now belongs to the destination, so unloading the source keeps it.
    static void OnScenesMerged(VorelScene* source, VorelScene* destination);
    static void MarkUsedNavMeshData(GenericSlowGarbageCollector& collector);

    PPtr<NavMeshData> m_NavMeshData;

protected:
    ~NavMeshSettings() override = default;
};

void RegisterNavMeshSettingsType();
