/*
 * Keeps the list of scenes, one of which may be active, and moves them through loading, loaded,
 * unloading and unloaded. A scene links its root transforms in a ring and knows its manager
 * objects by instance id. A load lists the scene at once and queues an operation; FinishSceneLoad
 * or CancelSceneLoad settles it later. m_Scenes and m_LoadingScenes hold a reference each, so
 * taking a scene off either list goes with a Release. Unloads and active-scene changes reach
 * managed code through global callbacks, finished loads by a direct call.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Core class-table slots of VorelEngine.SceneManagement.SceneManager's notifications.
enum : uint32_t
{
    kCoreSceneManagerActiveSceneChanged = 283,
    kCoreSceneManagerSceneLoaded = 284,
    kCoreSceneManagerSceneUnloaded = 285,
};

// Scene managers occupy a run of kSceneManagerCount slots in the global manager table; slot 0 of a
// scene's managerIDs corresponds to this table slot.
const int32_t kFirstSceneManagerSlot = kOcclusionCullingSettingsSlot;
const char kDontDestroyOnLoadName[] = "DontDestroyOnLoad";

RuntimeSceneManager* s_SceneManager = nullptr;

// The managed side only hears about scenes once its class tables exist.
ScriptingMethodPtr SceneManagerMethod(uint32_t slot)
{
    const CoreScriptingClasses* classes = PeekCoreScriptingClasses();
    return classes != nullptr ? classes->Method(slot) : nullptr;
}

// A scene travels to managed code as a value holding its handle.
void InvokeSceneMethod(uint32_t slot, int32_t* handles, int32_t handleCount, const int32_t* mode)
{
    ScriptingMethodPtr method = SceneManagerMethod(slot);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // Arguments go in order, scenes first and then the mode, so the managed parameters must be
    // declared the same way.
    for (int32_t i = 0; i < handleCount; ++i)
        invocation.arguments.AddStruct(&handles[i]);
    if (mode != nullptr)
        invocation.arguments.AddEnum(*mode);
    invocation.Invoke();
}

void NotifySceneUnloaded(VorelScene* scene)
{
    int32_t handle = scene != nullptr ? scene->handle : 0;
    InvokeSceneMethod(kCoreSceneManagerSceneUnloaded, &handle, 1, nullptr);
}

void NotifyActiveSceneChanged(VorelScene* previous, VorelScene* next)
{
    // A missing scene travels as handle 0. That is the case for previous whenever SetActiveScene
    // runs while no scene is active.
    int32_t handles[2] = { previous != nullptr ? previous->handle : 0, next != nullptr ? next->handle : 0 };
    InvokeSceneMethod(kCoreSceneManagerActiveSceneChanged, handles, 2, nullptr);
}

// Scenes refer to their managers by id alone, so the collector learns from here that they are in
// use. The callback takes no user data and therefore goes through s_SceneManager, which is still
// null while the manager is being constructed.
void MarkSceneManagers(GenericSlowGarbageCollector& collector)
{
    if (s_SceneManager == nullptr)
        return;
    for (VorelScene* scene : s_SceneManager->GetScenes())
    {
        for (InstanceID id : scene->managerIDs)
        {
            if (id != 0)
                collector.MarkInstanceID(id);
        }
    }
}

// This scene is loaded from the start but never enters m_Scenes, so UnloadScene and SetActiveScene
// both refuse it through IsInList.
void InitDontDestroyScene(VorelScene& scene)
{
    scene.handle = Object::AllocateNextLowestInstanceID();
    scene.path = core::string(kDontDestroyOnLoadName);
    scene.name = core::string(kDontDestroyOnLoadName);
    scene.loadState = kSceneLoaded;
}

// Accepts a game object or a component; for other objects, and for null, the answer is null. A
// component that has no game object also gives null.
GameObject* GameObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        return static_cast<GameObject*>(object);
    if (object->IsDerivedFrom(&Component::s_TypeRecord))
        return static_cast<Component*>(object)->GetGameObjectPtr();
    return nullptr;
}

// Root first, then each child's sub-tree in order; a stack of its own, as the tree may be deeper
// than the thread's stack.
void CollectHierarchy(Transform& root, dynamic_array<InstanceID>& out)
{
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (transform == nullptr)
            continue;
        // A transform without a game object contributes no id, yet its children are still visited.
        if (GameObject* gameObject = transform->GetGameObjectPtr())
            out.push_back(gameObject->GetInstanceID());
        // Pushed in reverse because the stack pops the last entry first: for children A and B, B
        // is pushed before A, so A and its whole sub-tree come out ahead of B.
        for (size_t i = transform->m_Children.size(); i-- > 0;)
            pending.push_back(transform->m_Children[i]);
    }
}
}

// VorelScene

VorelScene::VorelScene(MemLabelId label)
    : ThreadSharedObject<VorelScene>(label)
    , path(label)
    , name(label)
    , sharedAssetsPath(label)
    , m_Roots(NewObjectWithLabel<TransformSceneRootNode>(label))
{
    // The head is a sentinel linked to itself when the ring is empty. Insertion and removal
    // therefore need no null checks, and walks stop on reaching the head again.
    m_Roots->previous = m_Roots->next = m_Roots;
}

VorelScene::~VorelScene()
{
    // Roots still linked here are only detached, not destroyed. Without this their nodes and
    // m_Scene would point into freed memory.
    DetachRoots();
    DeleteObjectWithLabel(m_Roots, GetMemoryLabel());
}

// Appends the root at the tail, so roots keep the order in which they were added. It is unlinked
// first because its single node can sit in just one ring; adding it again to the same scene moves
// it to the end.
void VorelScene::AddRoot(VorelScene& scene, Transform& root)
{
    RemoveRoot(root);
    TransformSceneRootNode& node = root.m_SceneRootNode;
    TransformSceneRootNode& head = *scene.m_Roots;
    node.owner = &root;
    // The old tail is read from head.previous before that link is overwritten. In an empty ring
    // the old tail is the head itself, so the next assignments make head.next and head.previous
    // both point to the node.
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
    root.m_Scene = &scene;
    if (root.GetGameObjectPtr() != nullptr)
        GetGlobalCallbacks().rootAddedToScene.Invoke(&root);
}

void VorelScene::RemoveRoot(Transform& root)
{
    TransformSceneRootNode& node = root.m_SceneRootNode;
    // A null previous link means the root is in no ring, so removing it twice does no harm.
    // Clearing both links below is what keeps this test valid.
    if (node.previous == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
    root.m_Scene = nullptr;
}

uint32_t VorelScene::GetRootCount() const
{
    uint32_t count = 0;
    for (const TransformSceneRootNode* node = m_Roots->next; node != m_Roots; node = node->next)
        ++count;
    return count;
}

void VorelScene::GetRoots(dynamic_array<Transform*>& roots) const
{
    for (const TransformSceneRootNode* node = m_Roots->next; node != m_Roots; node = node->next)
        roots.push_back(node->owner);
}

void VorelScene::DetachRoots()
{
    // RemoveRoot shortens the ring from the front, so the loop reads the first node afresh on each
    // pass.
    while (m_Roots->next != m_Roots)
        RemoveRoot(*m_Roots->next->owner);
}

void VorelScene::DestroyRoots()
{
    // Starts from the head on each pass, since destroying one object may unlink other roots and
    // leave a saved next pointer stale.
    while (m_Roots->next != m_Roots)
    {
        Transform& root = *m_Roots->next->owner;
        GameObject* gameObject = root.GetGameObjectPtr();
        // Destruction unlinks the root; one that survives (refused) must not stall the loop.
        RemoveRoot(root);
        if (gameObject != nullptr)
            DestroyObjectImmediate(gameObject);
    }
}

void VorelScene::MoveRootsTo(VorelScene& destination)
{
    // Within one scene AddRoot would put the root back at the tail of this same ring, and the loop
    // below would never see it empty.
    if (&destination == this)
        return;
    while (m_Roots->next != m_Roots)
        AddRoot(destination, *m_Roots->next->owner);
}

// Fills the scene's manager slots in two passes: managers found in queue 0 are adopted first, then
// the slots still vacant get a newly produced object with default settings. With an empty queue,
// as CreateScene passes, the second pass does all the work.
void VorelScene::RegisterLevelGameManagers(const LoadedObjectAwakeQueue& queue)
{
    const ManagerTable& table = GetManagerTable();
    const dynamic_array<AwakeQueueItem>& managers = queue.GetQueue(0);
    for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
    {
        const TypeRecord* type = table.types[kFirstSceneManagerSlot + slot];
        if (type == nullptr)
            continue;
        for (const AwakeQueueItem& item : managers)
        {
            if (item.type != type)
                continue;
            // The first manager of a type keeps the slot; a second one is reported and ignored.
            if (GetManager(slot) != nullptr)
                LogFormatted(kLogModeError, item.instanceID, __LINE__, "Multiple managers are loaded of type: %s", type->className);
            else
                managerIDs[slot] = item.instanceID;
        }
    }
    for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
    {
        const TypeRecord* type = table.types[kFirstSceneManagerSlot + slot];
        if (type == nullptr || GetManager(slot) != nullptr)
            continue;
        Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        // A type that cannot be produced leaves its slot at 0, which GetManager reports as null.
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(0);
        manager->SetName(type->className);
        managerIDs[slot] = manager->GetInstanceID();
    }
}

Object* VorelScene::GetManager(int32_t slot) const
{
    if (slot < 0 || slot >= kSceneManagerCount || managerIDs[slot] == 0)
        return nullptr;
    // Queued managers are registered before this is asked, so the map answers without loading.
    return Object::IDToPointerThreadSafe(managerIDs[slot], kIDToPointerNoLoad);
}

void VorelScene::ActivateManagers()
{
    for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
    {
        // A slot without a live manager is skipped, so the context keeps whatever entry it had
        // there.
        if (Object* manager = GetManager(slot))
            SetManagerInContext(kFirstSceneManagerSlot + slot, manager);
    }
}

void VorelScene::DestroyManagers()
{
    for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
    {
        if (Object* manager = GetManager(slot))
            Object::DestroySingleObject(manager);
        // Cleared even when the object was already gone, so a stale id is not looked up later and
        // a second call finds nothing to destroy.
        managerIDs[slot] = 0;
    }
}

// RuntimeSceneManager

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager)
    , m_LoadingScenes(kMemSceneManager)
    , m_IntegratingScenes(kMemSceneManager)
{
    InitDontDestroyScene(m_DontDestroyScene);
    GetCollectRootsCallbacks().Register(MarkSceneManagers);
    GetGlobalCallbacks().sceneUnloaded.Register(NotifySceneUnloaded);
    GetGlobalCallbacks().activeSceneChanged.Register(NotifyActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GetCollectRootsCallbacks().Unregister(MarkSceneManagers);
    GetGlobalCallbacks().sceneUnloaded.Unregister(NotifySceneUnloaded);
    GetGlobalCallbacks().activeSceneChanged.Unregister(NotifyActiveSceneChanged);
    // A scene that is still loading sits in both lists with a reference for each, so it is
    // released once per list.
    for (VorelScene* scene : m_LoadingScenes)
        scene->Release();
    for (VorelScene* scene : m_Scenes)
        scene->Release();
}

VorelScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle)
{
    for (VorelScene* scene : m_Scenes)
    {
        if (scene->handle == handle)
            return scene;
    }
    // The scene for persistent objects is not in m_Scenes and has to be compared separately.
    return handle == m_DontDestroyScene.handle ? &m_DontDestroyScene : nullptr;
}

// Resolves a scene to its files. An index of -1 means the name decides; with another index the
// name is ignored. For index 3 the shared assets are "sharedassets3.assets", and the scene file is
// "level3" unless the build settings list a file name for it. On false, out may be partly filled.
bool RuntimeSceneManager::GetSceneFilePaths(const char* name, int32_t buildIndex, SceneFilePaths& out)
{
    out = SceneFilePaths();
    const BuildSettings* settings = GetBuildSettings();
    if (buildIndex == -1)
        buildIndex = settings != nullptr && name != nullptr ? settings->FindSceneIndex(name) : -1;
    if (settings == nullptr || buildIndex < 0 || buildIndex >= static_cast<int32_t>(settings->scenes.size()))
        return false;
    out.path = settings->GetScenePathAt(buildIndex);
    const dynamic_array<core::string>& fileNames = settings->GetSceneFileNames();
    out.filePath = static_cast<size_t>(buildIndex) < fileNames.size() ? fileNames[buildIndex] : FormatString("level%d", buildIndex);
    if (out.path.empty() && out.filePath.empty())
        return false;
    out.sharedAssetsPath = FormatString("sharedassets%d.assets", buildIndex);
    out.buildIndex = buildIndex;
    return true;
}

// Starts a load, or logs the reason and returns null. The operation returned carries a reference
// that the caller must release, as LoadSceneSync does.
LoadSceneOperation* RuntimeSceneManager::LoadSceneByNameOrIndex(const char* name, int32_t buildIndex, int32_t loadMode, bool completeSynchronously)
{
    SceneFilePaths paths;
    if (GetSceneFilePaths(name, buildIndex, paths))
        return LoadSceneAsync(paths, GUID {}, loadMode, completeSynchronously);
    // buildIndex was passed by value, so it is still what the caller gave: a negative one here
    // means the lookup by name failed or no name was supplied.
    const bool noName = name == nullptr || name[0] == '\0';
    if (buildIndex < 0 && noName)
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex);
    else if (buildIndex < 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Scene '%s' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...", name);
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Scene with build index: %d couldn't be loaded because it has not been added to the build settings.\nTo add a scene to the build settings use the menu File->Build Settings...", buildIndex);
    return nullptr;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const SceneFilePaths& paths, const GUID& guid, int32_t loadMode, bool completeSynchronously)
{
    VorelScene* scene = NewObjectWithLabel<VorelScene>(kMemSceneManager, kMemSceneManager);
    scene->handle = Object::AllocateNextLowestInstanceID();
    scene->path = paths.path;
    scene->name = RemovePathExtension(GetLastPathComponent(paths.path));
    scene->sharedAssetsPath = paths.sharedAssetsPath;
    scene->guid = guid;
    scene->buildIndex = paths.buildIndex;
    // Listed before any data is loaded, so GetSceneByHandle can already find the scene; the
    // initial reference now belongs to this list.
    m_Scenes.push_back(scene);

    LoadSceneOperation* operation = LoadSceneOperation::Create(*scene, paths.filePath.c_str(), loadMode, completeSynchronously);
    scene->loadState = kSceneLoading;
    // The second reference is for m_LoadingScenes. It keeps the scene alive for that list even if
    // m_Scenes drops its own.
    scene->Retain();
    m_LoadingScenes.push_back(scene);
    GetPreloadManager().AddToQueue(operation);
    // The unused-asset pass is created after the load has been queued. Nobody here waits for it,
    // so its reference is dropped at once.
    if (loadMode == kLoadSceneSingle)
        UnloadUnusedAssetsOperation::Create(true, false)->Release();
    return operation;
}

void RuntimeSceneManager::LoadSceneSync(const SceneFilePaths& paths, const GUID& guid, int32_t loadMode)
{
    LoadSceneOperation* operation = LoadSceneAsync(paths, guid, loadMode, false);
    // Waits for everything queued, not just this load, so earlier asynchronous operations are
    // completed too.
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
}

VorelScene* RuntimeSceneManager::CreateScene()
{
    VorelScene* scene = NewObjectWithLabel<VorelScene>(kMemSceneManager, kMemSceneManager);
    scene->handle = Object::AllocateNextLowestInstanceID();
    scene->loadState = kSceneLoaded;
    m_Scenes.push_back(scene);
    // There is no file to read managers from, so an empty queue makes each slot with a registered
    // type get a default one.
    LoadedObjectAwakeQueue none(kMemTempAlloc);
    scene->RegisterLevelGameManagers(none);
    return scene;
}

VorelScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    VorelScene* scene = CreateScene();
    SetActiveScene(scene);
    return scene;
}

// Makes a listed, fully loaded scene active. Null, the scene that is already active, one in
// another state and one outside m_Scenes are refused without a message.
bool RuntimeSceneManager::SetActiveScene(VorelScene* scene)
{
    if (scene == nullptr || scene == m_ActiveScene || scene->loadState != kSceneLoaded || !IsInList(scene))
        return false;
    VorelScene* previous = m_ActiveScene;
    // The pointer and the manager context are switched before the callback, so listeners that
    // query either already see the new scene.
    m_ActiveScene = scene;
    scene->ActivateManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene);
    return true;
}

VorelScene* RuntimeSceneManager::GetActiveScene() const
{
    return m_ActiveScene != nullptr ? m_ActiveScene : GetLastLoadedScene();
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<VorelScene*>& out) const
{
    for (VorelScene* scene : m_Scenes)
    {
        // Scenes that are still loading or being unloaded count as well; only those marked
        // unloaded are left out.
        if (scene->loadState != kSceneUnloaded)
            out.push_back(scene);
    }
}

bool RuntimeSceneManager::UnloadScene(VorelScene* scene)
{
    if (scene == nullptr || !IsInList(scene))
        return false;
    // Also turns away a nested call for the same scene from a callback, because
    // UnloadSceneInternal marks it as unloading first.
    if (scene->loadState == kSceneLoading || scene->loadState == kSceneUnloading)
        return false;
    if (scene->loadState == kSceneLoaded)
    {
        uint32_t loaded = 0;
        for (VorelScene* other : m_Scenes)
            loaded += other->loadState == kSceneLoaded ? 1 : 0;
        // The count includes the scene itself, so 1 means no other loaded scene would remain. One
        // loaded scene beside one that is still loading is therefore refused.
        if (loaded == 1)
        {
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Unloading the last loaded scene %s(build index: %d), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.", scene->path.c_str(), scene->buildIndex);
            return false;
        }
    }
    UnloadSceneInternal(*scene);
    // The scene stays listed until its callbacks have run, so they can still find it by handle.
    // Releasing comes last because it may free the scene.
    RemoveFromList(m_Scenes, scene);
    scene->Release();
    return true;
}

void RuntimeSceneManager::UnloadSceneInternal(VorelScene& scene)
{
    scene.loadState = kSceneUnloading;
    if (m_ActiveScene == &scene)
    {
        // The replacement is chosen before anything is destroyed, so its managers are in the
        // context by the time this scene's managers go. It is the first other loaded scene in list
        // order; if there is none, no scene is active. Since the pointer is cleared first,
        // listeners get null as the previous scene.
        m_ActiveScene = nullptr;
        for (VorelScene* other : m_Scenes)
        {
            if (other != &scene && other->loadState == kSceneLoaded)
            {
                SetActiveScene(other);
                break;
            }
        }
    }
    scene.DestroyRoots();
    // Announced after the roots are gone but while the handle and the managers are still valid.
    GetGlobalCallbacks().sceneUnloaded.Invoke(&scene);
    scene.DestroyManagers();
    scene.loadState = kSceneUnloaded;
}

void RuntimeSceneManager::UnloadAllLoadedScenes()
{
    // Announces the unloads in a pass of its own, while the scenes still have their roots and
    // managers.
    for (VorelScene* scene : m_Scenes)
    {
        if (scene->loadState == kSceneLoaded)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene);
    }
    dynamic_array<VorelScene*> kept(kMemSceneManager);
    for (VorelScene* scene : m_Scenes)
    {
        if (scene->loadState == kSceneLoading)
        {
            // A loading scene moves to the new list together with its reference, which is why it
            // skips the Release below.
            kept.push_back(scene);
            continue;
        }
        if (scene->loadState == kSceneLoaded)
        {
            scene->DestroyManagers();
            // Unlike UnloadSceneInternal, this leaves the root objects alive and just unlinks them
            // from the scene.
            scene->DetachRoots();
            scene->loadState = kSceneUnloaded;
        }
        scene->Release();
    }
    m_Scenes = kept;
    // No change is announced here. With no active scene, the next FinishSceneLoad makes its scene
    // active.
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::AbortLoadingScenes()
{
    // Works on a copy and empties the member first, so callbacks run during the unload do not
    // alter the list being walked. The copy takes over the loading references, which the last
    // Release in the loop gives up.
    dynamic_array<VorelScene*> loading(m_LoadingScenes);
    m_LoadingScenes.clear();
    for (VorelScene* scene : loading)
    {
        UnloadSceneInternal(*scene);
        if (IsInList(scene))
        {
            RemoveFromList(m_Scenes, scene);
            scene->Release();
        }
        scene->Release();
    }
}

// Drops a scene whose load will not finish. In contrast to AbortLoadingScenes it destroys no roots
// or managers and sends no unload notification. A scene that is not in m_LoadingScenes is ignored.
void RuntimeSceneManager::CancelSceneLoad(VorelScene* scene)
{
    if (scene == nullptr || std::find(m_LoadingScenes.begin(), m_LoadingScenes.end(), scene) == m_LoadingScenes.end())
        return;
    scene->loadState = kSceneUnloaded;
    RemoveFromList(m_LoadingScenes, scene);
    scene->Release();
    // Compares pointers only, so it is valid even if the Release above was the last one.
    if (!IsInList(scene))
        return;
    RemoveFromList(m_Scenes, scene);
    scene->Release();
}

bool RuntimeSceneManager::MergeScenes(VorelScene* source, VorelScene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return false;
    source->MoveRootsTo(*destination);
    // Listeners run after the roots have moved but before the source is unloaded, so both scenes
    // still exist.
    GetGlobalCallbacks().scenesMerged.Invoke(source, destination);
    // The result is that of the unload. If it is refused, for instance because the source is the
    // only loaded scene, the roots have moved all the same.
    return UnloadScene(source);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LogFormatted(kLogModeScriptingWarning, gameObject->GetInstanceID(), __LINE__, "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    // AddRoot takes the transform out of its present scene, so that scene's DestroyRoots no longer
    // reaches it. Children follow through their parent, which is why only roots qualify.
    VorelScene::AddRoot(m_DontDestroyScene, *transform);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(dynamic_array<InstanceID>& out) const
{
    dynamic_array<Transform*> roots(kMemTempAlloc);
    m_DontDestroyScene.GetRoots(roots);
    for (Transform* root : roots)
        CollectHierarchy(*root, out);
}

void RuntimeSceneManager::PushIntegratingScene(VorelScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::FinishSceneLoad(VorelScene* scene, int32_t loadMode)
{
    // The integrating scenes form a stack: the most recently pushed entry is taken off, without
    // comparing it with scene.
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
    // Must come before SetActiveScene, which refuses a scene that is not marked as loaded.
    scene->loadState = kSceneLoaded;
    if (std::find(m_LoadingScenes.begin(), m_LoadingScenes.end(), scene) != m_LoadingScenes.end())
    {
        RemoveFromList(m_LoadingScenes, scene);
        scene->Release();
    }
    // An active scene stays active; the new one takes over only when there is none. In that case
    // the active-scene change is announced before the loaded notification.
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
    int32_t handle = scene->handle;
    InvokeSceneMethod(kCoreSceneManagerSceneLoaded, &handle, 1, &loadMode);
}

// Erases the first match and does nothing if there is none. It does not touch the reference count;
// callers release the list's reference themselves.
void RuntimeSceneManager::RemoveFromList(dynamic_array<VorelScene*>& list, VorelScene* scene)
{
    auto found = std::find(list.begin(), list.end(), scene);
    if (found != list.end())
        list.erase(found);
}

bool RuntimeSceneManager::IsInList(VorelScene* scene) const
{
    return std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end();
}

// Creates the manager on first use, and again if it is called after DestroySceneManager.
RuntimeSceneManager& GetSceneManager()
{
    if (s_SceneManager == nullptr)
        CreateSceneManager();
    return *s_SceneManager;
}

void CreateSceneManager()
{
    if (s_SceneManager == nullptr)
        s_SceneManager = NewObjectWithLabel<RuntimeSceneManager>(kMemSceneManager);
}

void DestroySceneManager()
{
    DeleteObjectWithLabel(s_SceneManager, kMemSceneManager);
    // Without this reset GetSceneManager would hand out the deleted object instead of creating a
    // new one.
    s_SceneManager = nullptr;
}
