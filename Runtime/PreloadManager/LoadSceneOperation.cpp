/*
 * Brings one scene in across two threads. Perform checks the file, reads the shared assets and the
 * scene's objects, and parts them between the time-sliced integration queues and the awake queue.
 * IntegrateStep drains the first and waits for GI data; IntegrateMainThread then unloads the old
 * scenes unless the load is additive, and registers and awakes what the awake queue holds. An
 * unreadable file sets m_SceneUnreadable in Perform, which turns the integration into a cancel.
 */
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <algorithm>
#include <cmath>

#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/IntegrationQueues.h"
#include "Runtime/PreloadManager/SceneLoadTimes.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializedFile.h"

namespace
{
// Held while a single load destroys the old scenes, so that don't-destroy objects are spared.
const uint32_t kTemporaryKeepHideFlag = 4;

// Classes integrated on their own, outside the scene's awake queue.
bool IsDirectlyIntegratedType(const TypeRecord* type)
{
    // Material and Sprite are listed here but not in EnqueueForIntegration, so the load callback
    // does not queue them; they are left to the QueueAwaitingForIntegration call near the end of
    // Perform.
    static const TypeRecord* const types[] = {
        FindTypeByName("Material", 0), FindTypeByName("Sprite", 0), FindTypeByName("AnimationClip", 0),
        FindTypeByName("Texture", 0), FindTypeByName("AudioClip", 0), FindTypeByName("Mesh", 0),
    };
    for (const TypeRecord* direct : types)
    {
        if (direct != nullptr && type->IsDerivedFrom(direct))
            return true;
    }
    return false;
}

void AwakePhysicsManager()
{
    if (Object* physics = GetManagerFromContext(kPhysicsManagerSlot))
        physics->AwakeFromLoad(0);
}
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label, VorelScene& scene, const char* sceneFilePath, int32_t loadMode, bool completeSynchronously)
    : LoadOperation(label)
    , m_Scene(&scene)
    , m_SceneFilePath(sceneFilePath)
    , m_AwakeQueue(NewObjectWithLabel<LoadedObjectAwakeQueue>(label, label))
    , m_LoadMode(loadMode)
    , m_CompleteSynchronously(completeSynchronously)
{
    // Balanced by the Release in the destructor, so the scene outlives the operation's use of it.
    m_Scene->Retain();
}

LoadSceneOperation::~LoadSceneOperation()
{
    FreeAwakeQueue();
    m_Scene->Release();
}

LoadSceneOperation* LoadSceneOperation::Create(VorelScene& scene, const char* sceneFilePath, int32_t loadMode, bool completeSynchronously)
{
    // The label goes in twice: once for the allocation itself, once as the constructor's first
    // argument.
    return NewObjectWithLabel<LoadSceneOperation>(kMemSceneLoad, kMemSceneLoad, scene, sceneFilePath, loadMode, completeSynchronously);
}

SceneLoadTimingCallbacks& GetSceneLoadTimingCallbacks()
{
    static SceneLoadTimingCallbacks s_Callbacks;
    return s_Callbacks;
}

void LoadSceneOperation::ReportTimings(float performMs, float integrateMs, float stepMs, float totalMs)
{
    // The manager measures in milliseconds while the listeners get seconds: 250 ms arrives as
    // 0.25.
    SceneLoadTimes times;
    times.sceneName = m_Scene->name;
    times.buildIndex = m_Scene->buildIndex;
    times.backgroundTime = performMs / 1000.0;
    times.integrateTime = integrateMs / 1000.0;
    times.timeSlicedIntegrateTime = stepMs / 1000.0;
    times.totalTime = totalMs / 1000.0;
    GetSceneLoadTimingCallbacks().Invoke(times);
}

void LoadSceneOperation::BuildLoadList(dynamic_array<int64_t>& localIDs, dynamic_array<int32_t>& awakePositions)
{
    dynamic_array<int64_t> stored(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    GetPersistentManager().ListObjectsAndTypesInFile(m_SceneFilePath.c_str(), stored, types);
    // Positions index localIDs, not the file's own list, because Perform looks them up in ids,
    // which runs parallel to localIDs. A file holding a global manager, a game object and a mesh
    // gives two local ids, and the one awake position is 0, the game object's.
    for (size_t i = 0; i < stored.size(); ++i)
    {
        const TypeRecord* type = types[i];
        if (type != nullptr && type->IsDerivedFrom(&GlobalGameManager::s_TypeRecord))
            continue;
        // An object whose type is unknown is still read, but it does not join the awake list.
        if (type != nullptr && !IsDirectlyIntegratedType(type))
            awakePositions.push_back(static_cast<int32_t>(localIDs.size()));
        localIDs.push_back(stored[i]);
    }
}

void LoadSceneOperation::LoadPreloadAssets(LoadProgress& progress)
{
    PersistentManager& persistent = GetPersistentManager();
    const char* sharedAssets = m_Scene->sharedAssetsPath.c_str();
    dynamic_array<InstanceID> preloadIDs(kMemTempAlloc);
    if (m_Scene->sharedAssetsPath.empty())
    {
        progress.total = 0.0f;
        return;
    }
    // The lookup that does not load comes first, so a preload object already in memory is not read
    // again. The type is checked before the cast because local id 1 alone does not prove that the
    // object is a PreloadData.
    const InstanceID preloadID = persistent.GetInstanceIDFromPathAndLocalID(sharedAssets, 1);
    Object* preload = Object::IDToPointerThreadSafe(preloadID, kIDToPointerNoLoad);
    if (preload == nullptr)
        preload = persistent.LoadObject(preloadID, kPersistentLockNone);
    if (preload != nullptr && preload->IsDerivedFrom(&PreloadData::s_TypeRecord))
        static_cast<PreloadData*>(preload)->GetAssets(preloadIDs);
    // The total has to grow before the load it describes starts: 500 scene objects and 120 preload
    // assets make 620.
    progress.total += static_cast<float>(preloadIDs.size());
    persistent.LoadObjectsThreaded(preloadIDs.data(), static_cast<int32_t>(preloadIDs.size()), &progress, 0);
    persistent.LoadFileCompletelyThreaded(sharedAssets, nullptr, nullptr, -1, 0, &progress, kPersistentLockNone);
    persistent.QueueAwaitingForIntegration(*GetIntegrationQueues(), kPersistentLockNone);
}

void LoadSceneOperation::Perform()
{
    PersistentManager& persistent = GetPersistentManager();
    const char* scenePath = m_SceneFilePath.c_str();

    // Opening first is what records an invalid or too new file; a missing one says nothing.
    const bool opened = persistent.GetSerializedFileByPath(scenePath, kPersistentLockNone) != nullptr;
    const core::string error = persistent.GetLoadErrorMessage(scenePath);
    if (!error.empty())
        LogFormatted(kLogModeError, 0, __LINE__, "%s", error.c_str());
    // A file that is merely missing has no error recorded, so GetLoadError still answers
    // kSerializedFileOpened and the load goes on past this check.
    if (!opened && persistent.GetLoadError(scenePath) != kSerializedFileOpened)
    {
        // A file that is there but cannot be read brings nothing in: the scenes loaded stay.
        m_SceneUnreadable = true;
        ReportDamagedSceneFile();
        // Both ways out of Perform leave the progress at 0.9; the main thread sets 1.0 once the
        // scene is integrated or cancelled.
        SetProgress(0.9f);
        return;
    }
    // An unreadable file has returned by now, so the GI manager is not told of a load that brings
    // nothing in.
    if (IEnlighten* gi = GetIEnlighten())
        gi->BeginSceneLoad();

    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<int32_t> awakePositions(kMemTempAlloc);
    // Held for the listing only. It is released before LoadPreloadAssets, whose calls pass
    // kPersistentLockNone.
    persistent.Lock(kPersistentLockMain);
    BuildLoadList(localIDs, awakePositions);
    persistent.Unlock(kPersistentLockMain);

    LoadProgress progress;
    progress.output = GetProgressOutput();
    progress.scale = 0.9f;
    progress.total = static_cast<float>(localIDs.size());
    progress.callbacks.push_back({ EnqueueForIntegration, GetIntegrationQueues() });
    LoadPreloadAssets(progress);

    // Held again until the files are closed, and the calls in between that take a lock argument
    // are told so with kPersistentLockMain. Changing the extent of the lock means changing those
    // arguments too.
    persistent.Lock(kPersistentLockMain);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.resize_initialized(localIDs.size(), 0);
    // With no local ids there are no awake positions either, since each position is followed by
    // its id in BuildLoadList; the loop below then never indexes the empty ids.
    if (!localIDs.empty())
        persistent.LoadFileCompletelyThreaded(scenePath, localIDs.data(), ids.data(), static_cast<int32_t>(localIDs.size()), PersistentManager::kLoadReserveRange, &progress, kPersistentLockMain);
    dynamic_array<InstanceID> awakeIDs(kMemTempAlloc);
    for (int32_t position : awakePositions)
        awakeIDs.push_back(ids[position]);
    // The scene's own objects must leave the awaiting set before the next call queues what remains
    // there. Otherwise they would awake one by one in the time slices instead of together when the
    // scene integrates.
    persistent.MoveAwaitingToAwakeQueue(awakeIDs.data(), static_cast<int32_t>(awakeIDs.size()), *m_AwakeQueue, kPersistentLockMain);
    persistent.QueueAwaitingForIntegration(*GetIntegrationQueues(), kPersistentLockMain);
    // The streams can close only now that both files have been read; a file marked as kept open
    // stays as it is.
    if (!persistent.IsKeptOpen(scenePath))
        persistent.UnloadStream(scenePath, true);
    if (!m_Scene->sharedAssetsPath.empty() && !persistent.IsKeptOpen(m_Scene->sharedAssetsPath.c_str()))
        persistent.UnloadStream(m_Scene->sharedAssetsPath.c_str(), true);
    persistent.Unlock(kPersistentLockMain);
    SetProgress(0.9f);
}

void LoadSceneOperation::ReportDamagedSceneFile()
{
    const core::string damage = GetPersistentManager().GetDamagedFileMessage(m_SceneFilePath.c_str());
    if (damage.empty())
        return;
    // The wording follows CancelUnreadableScene: a first scene that fails is recorded as
    // unreadable, while any later load leaves the present scenes alone.
    const char* consequence = m_LoadMode == kLoadSceneFirstScene ? "the game cannot start without it" : "the scenes already loaded play on";
    LogFormatted(kLogModeError, 0, __LINE__, "Scene '%s' was not loaded: %s; %s. Reinstalling the game restores its files.", m_Scene->name.c_str(),
        damage.c_str(), consequence);
}

bool LoadSceneOperation::IntegrateStep(float budgetMilliseconds)
{
    // Runs before the status is looked at, so queued objects are integrated while the loading
    // thread is still reading.
    if (!LoadOperation::IntegrateStep(budgetMilliseconds))
        return false;
    // While the loading thread performs the load it still fills the awake queue, which the GI
    // check reads; the scene cannot integrate before then anyway.
    if (GetStatus() != kPerformed)
        return false;
    // The step in which the queues first drain never integrates the scene.
    if (!m_WaitedOneStep)
    {
        // The flag is not reset, so this costs an operation a single extra step however long its
        // GI data takes afterwards.
        m_WaitedOneStep = true;
        return false;
    }
    return IsSceneGIDataCached(budgetMilliseconds);
}

// Rounds the budget up and clamps it before the cast: 2.3 becomes 3, and zero or less becomes 1.
// The 2147483647.0f that PreloadManager::Stop passes is 2147483648 as a float, one too many for
// int32_t, and is cut to 2147483520, the largest float that fits.
bool LoadSceneOperation::IsSceneGIDataCached(float budgetMilliseconds)
{
    IEnlighten* gi = GetIEnlighten();
    if (gi == nullptr || m_AwakeQueue == nullptr)
        return true;
    LightmapSettings* settings = nullptr;
    // The first match wins, and its type must be LightmapSettings exactly; a derived type is
    // passed over.
    for (const AwakeQueueItem& item : m_AwakeQueue->GetQueue(0))
        if (settings == nullptr && item.type == &LightmapSettings::s_TypeRecord)
            settings = static_cast<LightmapSettings*>(item.object);  // read, not yet registered
    if (settings == nullptr)
        return true;
    // Whole milliseconds, at least one: a budget rounded down to none would never finish.
    const int32_t budget = int32_t(std::clamp(std::ceil(budgetMilliseconds), 1.0f, 2147483520.0f));
    return gi->PreloadSceneGIData(budget, m_Scene->handle, settings);
}

void LoadSceneOperation::IntegrateMainThread()
{
    // Tested before anything else so that a failed load neither hides the keyboard nor unloads a
    // scene.
    if (m_SceneUnreadable)
    {
        CancelUnreadableScene();
        return;
    }
    // A scene change ends editing: the keyboard reports lost focus.
    KeyboardHide();
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.PushIntegratingScene(m_Scene);
    // IntegrateStep has to have answered true before this method runs, which means both queues are
    // empty and freeing them loses no object.
    FreeIntegrationQueues();
    if (m_LoadMode == kLoadSceneAdditive)
    {
        IntegrateAdditive();
    }
    else
    {
        IntegrateSingle();
        if (m_LoadMode == kLoadSceneFirstScene)
            AwakePhysicsManager();
    }
    scenes.FinishSceneLoad(m_Scene, m_LoadMode);
    // Comes after the scene is awake and finished, so the code run here finds the first scene's
    // objects in place.
    if (m_LoadMode == kLoadSceneFirstScene)
        RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(GetRuntimeInitializeOnLoadManager(), false);
    FreeAwakeQueue();
    SetProgress(1.0f);
}

// Takes the place of the whole integration in every load mode, so it must also free both kinds of
// queue and complete the progress itself.
void LoadSceneOperation::CancelUnreadableScene()
{
    GetSceneManager().CancelSceneLoad(m_Scene);
    if (m_LoadMode == kLoadSceneFirstScene)
        SetFirstSceneUnreadable(true);
    FreeIntegrationQueues();
    FreeAwakeQueue();
    SetProgress(1.0f);
}

// Leaves what is loaded alone: no unloading, no kLevelWasLoaded message and no garbage collection,
// unlike IntegrateSingle.
void LoadSceneOperation::IntegrateAdditive()
{
    m_AwakeQueue->RegisterObjects();
    AwakeSceneObjects();
}

// The order matters: mark the objects to keep, unload, remove the marks, and only then register
// and awake the new scene. Bringing the new objects in earlier would put them among those being
// unloaded.
void LoadSceneOperation::IntegrateSingle()
{
    dynamic_array<InstanceID> kept(kMemTempAlloc);
    dynamic_array<InstanceID> flagged(kMemTempAlloc);
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    for (InstanceID id : kept)
    {
        Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
        // An object that already carried the flag is not added to flagged, so the loop after the
        // unloading does not take away a flag that was not set here.
        if (object == nullptr || (object->GetHideFlags() & kTemporaryKeepHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kTemporaryKeepHideFlag);
        flagged.push_back(id);
    }

    UnloadOldScenes();

    for (InstanceID id : flagged)
    {
        // Looked up again by id, because an object may have gone during the unloading and a
        // pointer kept from the first loop would then dangle.
        if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
            object->SetHideFlags(object->GetHideFlags() & ~kTemporaryKeepHideFlag);
    }

    CompleteSingleLoad();
    // The first scene replaces no other, and no message is sent for it.
    if (m_LoadMode != kLoadSceneFirstScene)
    {
        MessageData data;
        data.SetData(m_Scene->buildIndex, &PlainTypes::Int);
        SendMessageToEveryone(kLevelWasLoaded, data);
    }
    if (TimeManager* time = GetTimeManager())
        time->OnSceneLoaded();
}

void LoadSceneOperation::CompleteSingleLoad()
{
    ResetTouchesForFrame();
    m_AwakeQueue->RegisterObjects();
    AwakeSceneObjects();
    GetGlobalCallbacks().singleSceneLoadCompleted.Invoke();
    // Every returned temporary texture and buffer goes with the old scene.
    GetRenderBufferManager().GarbageCollect(0);
    // Runs after the old scenes are unloaded and the new one is awake, so script objects that only
    // the old scenes held can be collected. Without a scripting domain there is nothing to
    // collect.
    if (GetScriptingDomain() != nullptr)
        ForceGarbageCollection();
    AwakePhysicsManager();
}

void LoadSceneOperation::AwakeSceneObjects()
{
    // Both callers have run RegisterObjects by now. The scene's managers are registered, and
    // activated unless the load is additive, before any queued object awakes, so that awaking
    // objects meet the managers of their own scene.
    m_Scene->RegisterLevelGameManagers(*m_AwakeQueue);
    if (m_LoadMode != kLoadSceneAdditive)
        m_Scene->ActivateManagers();
    GetGlobalCallbacks().beforeSceneIntegration.Invoke(m_Scene, m_LoadMode);
    m_AwakeQueue->AwakeFromLoadSorted();
    GetGlobalCallbacks().afterSceneIntegration.Invoke(m_Scene, m_LoadMode);
}

void LoadSceneOperation::FreeAwakeQueue()
{
    // Integration, cancelling and the destructor all end here; the null makes repeated calls
    // harmless and is also what IsSceneGIDataCached tests.
    if (m_AwakeQueue == nullptr)
        return;
    DeleteObjectWithLabel(m_AwakeQueue, GetMemoryLabel());
    m_AwakeQueue = nullptr;
}
