#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/PreloadManager/LoadOperation.h"

class LoadedObjectAwakeQueue;
struct LoadProgress;
struct VorelScene;

// Loads one scene: its preload assets and shared assets stay persistent, the scene's own
// objects are read into a reserved id range and awoken together, in awake-queue order, when
// the main thread integrates the scene.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(MemLabelId label, VorelScene& scene, const char* sceneFilePath, int32_t loadMode, bool completeSynchronously);
    ~LoadSceneOperation() override;

    // A new operation holding a reference to the scene; one reference for the caller.
    static LoadSceneOperation* Create(VorelScene& scene, const char* sceneFilePath, int32_t loadMode, bool completeSynchronously);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    void ReportTimings(float performMs, float integrateMs, float stepMs, float totalMs) override;
    void Perform() override;
    bool IntegrateStep(float budgetMilliseconds) override;
    void IntegrateMainThread() override;
    bool WantsBlockingLoad() override { return m_CompleteSynchronously; }

    VorelScene& GetScene() { return *m_Scene; }
    // Once performed: the scene's file is there but could not be read (damaged, too new or too
    // large), so the load brings no scene in and leaves the loaded ones as they were.
    bool IsSceneUnreadable() const { return m_SceneUnreadable; }
    int32_t GetLoadMode() const { return m_LoadMode; }

private:
    // The objects of the file to read (global managers left out) and the positions of those that
    // awake with the scene.
    void BuildLoadList(dynamic_array<int64_t>& localIDs, dynamic_array<int32_t>& awakePositions);
    void LoadPreloadAssets(LoadProgress& progress);
    // Names the damaged file, what was wrong with it and what follows; nothing for other errors.
    void ReportDamagedSceneFile();
    // Integration of a scene that could not be read: the scene leaves the scene manager's lists.
    void CancelUnreadableScene();
    void IntegrateSingle();
    void IntegrateAdditive();
    void CompleteSingleLoad();
    void AwakeSceneObjects();
    void FreeAwakeQueue();
    // With a GI manager and lightmap settings among the scene's managers, caches the scene's GI
    // data within the budget and answers whether all of it is; true without either.
    bool IsSceneGIDataCached(float budgetMilliseconds);

    VorelScene* m_Scene;  // one reference
    core::string m_SceneFilePath;
    LoadedObjectAwakeQueue* m_AwakeQueue;  // null once freed
    int32_t m_LoadMode;
    bool m_AllowSceneActivation = true;
    bool m_WaitedOneStep = false;
    bool m_CompleteSynchronously;
    bool m_SceneUnreadable = false;  // written by Perform, read on the main thread once performed
};
