#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Utilities/GUID.h"

class LoadedObjectAwakeQueue;
class LoadSceneOperation;
class Object;
class Transform;
struct TransformSceneRootNode;

// How a scene load treats the scenes already loaded.
enum LoadSceneMode : int32_t
{
    kLoadSceneSingle = 0,      // old scenes unloaded, the new scene active with its managers
    kLoadSceneAdditive = 1,    // added beside the loaded scenes
    kLoadSceneFirstScene = 2,  // start-up: as single, and runs the initialize-on-load methods
};

enum SceneLoadState : int32_t
{
    kSceneUnloaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

enum : int32_t { kSceneManagerCount = 4 };  // manager-table slots 23 to 26

// One scene: its identity, load state, per-scene managers and the list of its root transforms,
// linked through each root's own scene-root node. Shared by reference count between the scene
// list, the loading list and the scene's load operation; main thread only, except that the
// loading thread reads the paths and the handle.
struct VorelScene : public ThreadSharedObject<VorelScene>
{
    explicit VorelScene(MemLabelId label = kMemSceneManager);
    // Roots still listed are unlinked and lose their scene.
    ~VorelScene() override;

    // Links root at the end of scene's root list and makes scene its scene; a root listed in
    // another scene (or this one) is moved. Announces the root when it has a game object.
    static void AddRoot(VorelScene& scene, Transform& root);
    // Unlinks root from its scene's list and clears its scene; nothing when it is in none.
    static void RemoveRoot(Transform& root);

    uint32_t GetRootCount() const;
    // The roots in list order.
    void GetRoots(dynamic_array<Transform*>& roots) const;
    // Every root forgets this scene; the game objects stay.
    void DetachRoots();
    // Destroys each root's game object at once until the list is empty.
    void DestroyRoots();
    // Moves every root to the end of destination's list.
    void MoveRootsTo(VorelScene& destination);

    // Takes the first manager of each per-scene manager class from the queue's manager queue;
    // a second one is reported and left alone. Classes the scene has none of get a new default.
    void RegisterLevelGameManagers(const LoadedObjectAwakeQueue& queue);
    // Puts the scene's managers into manager-table slots 23 to 26.
    void ActivateManagers();
    void DestroyManagers();
    // slot 0..3; null when the scene has no live manager there.
    Object* GetManager(int32_t slot) const;

    int32_t handle = -1;
    core::string path;
    core::string name;
    core::string sharedAssetsPath;  // empty when the scene has none
    GUID guid {};
    int32_t buildIndex = -1;
    int32_t loadState = kSceneUnloaded;
    InstanceID managerIDs[kSceneManagerCount] = {};  // 0 when none

private:
    TransformSceneRootNode* m_Roots;  // circular sentinel; an empty list points at itself
};

// Where a scene of the build lies.
struct SceneFilePaths
{
    core::string path;              // as in the build settings
    core::string filePath;          // "level<i>"
    core::string sharedAssetsPath;  // "sharedassets<i>.assets"
    int32_t buildIndex = -1;
};

// Every scene known to the player, the active one, the scenes being loaded and integrated, and
// the don't-destroy-on-load scene that survives single loads. Reports loads, unloads and
// active-scene changes to managed code. Main thread only.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // A scene of the list with that handle, else the don't-destroy scene when it is its handle.
    virtual VorelScene* GetSceneByHandle(int32_t handle);
    // Moves source's roots to destination, then unloads source.
    virtual bool MergeScenes(VorelScene* source, VorelScene* destination);

    // Null, with an error, when the scene is not in the build. One reference for the caller.
    LoadSceneOperation* LoadSceneByNameOrIndex(const char* name, int32_t buildIndex, int32_t loadMode, bool completeSynchronously);
    static bool GetSceneFilePaths(const char* name, int32_t buildIndex, SceneFilePaths& out);
    // Queues the load; one reference for the caller.
    LoadSceneOperation* LoadSceneAsync(const SceneFilePaths& paths, const GUID& guid, int32_t loadMode, bool completeSynchronously);
    void LoadSceneSync(const SceneFilePaths& paths, const GUID& guid, int32_t loadMode);

    VorelScene* CreateScene();
    VorelScene* CreateAndActivateEmptyScene();

    // Only a loaded scene that is not active yet.
    bool SetActiveScene(VorelScene* scene);
    // The active scene, else the scene being integrated, else null.
    VorelScene* GetActiveScene() const;
    // The innermost scene being integrated; null outside a scene's integration.
    VorelScene* GetLastLoadedScene() const { return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back(); }
    void GetLoadedScenes(dynamic_array<VorelScene*>& out) const;
    const dynamic_array<VorelScene*>& GetScenes() const { return m_Scenes; }
    uint32_t GetLoadingSceneCount() const { return static_cast<uint32_t>(m_LoadingScenes.size()); }
    VorelScene& GetDontDestroyOnLoadScene() { return m_DontDestroyScene; }

    bool UnloadScene(VorelScene* scene);
    // Single loads: loaded scenes lose their managers and roots (not destroyed here) and leave
    // the list; loading ones stay.
    void UnloadAllLoadedScenes();
    void AbortLoadingScenes();
    // A loading scene whose file could not be read leaves the loading list and the scene list,
    // unloaded and never announced; the loaded scenes and the active one stay as they are.
    void CancelSceneLoad(VorelScene* scene);

    bool DontDestroyOnLoad(Object* object);
    void CollectDontDestroyOnLoadObjects(dynamic_array<InstanceID>& out) const;

    void PushIntegratingScene(VorelScene* scene);
    void FinishSceneLoad(VorelScene* scene, int32_t loadMode);

private:
    void UnloadSceneInternal(VorelScene& scene);
    void RemoveFromList(dynamic_array<VorelScene*>& list, VorelScene* scene);
    bool IsInList(VorelScene* scene) const;

    dynamic_array<VorelScene*> m_Scenes;             // one reference each, in creation order
    dynamic_array<VorelScene*> m_LoadingScenes;      // one reference each
    VorelScene* m_ActiveScene = nullptr;             // may be null; no reference of its own
    dynamic_array<VorelScene*> m_IntegratingScenes;  // innermost last
    VorelScene m_DontDestroyScene;                   // never in the scene list
};

// Valid between CreateSceneManager and DestroySceneManager; created on first use.
RuntimeSceneManager& GetSceneManager();
void CreateSceneManager();
void DestroySceneManager();
