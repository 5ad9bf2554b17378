/*
 * Starts the engine, loads the first scene, unloads old scenes and shuts everything down again.
 * Start-up with data has two stages: PlayerInitEngineNoGraphics stores the data folder and loads
 * the first managers, then PlayerInitEngineGraphics brings up rendering and loads the managers
 * still absent, so they must run in that order. PlayerQuit is the way down: it asks for
 * permission, then PlayerCleanup destroys the objects before the classes, modules and graphics
 * behind them, and ReleaseEngineServices ends the remaining services. File-level flags let the
 * graphics steps and debugger prompts be called again without repeating their work.
 */
#include "Runtime/Misc/Player.h"

#include <algorithm>
#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/DebugAlert.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/AsyncReadbackManager.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/NativeInputSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Loading/AsyncReadManager.h"
#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoop/DefaultPlayerLoop.h"
#include "Runtime/Misc/EngineRuntime.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"
#include "Runtime/Shaders/Tintrix/GrabPass.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char kDataArchiveName[] = "data.vorel3d";
const char kGlobalGameManagersName[] = "globalgamemanagers";
const char kGlobalGameManagersAssetsName[] = "globalgamemanagers.assets";
// Objects carrying it survive scene unloads and the first shutdown passes.
const uint32_t kDontUnloadHideFlag = 4;

bool s_GraphicsInitialized = false;
bool s_BuiltinResourcesRegistered = false;
bool s_NativeDebuggerAsked = false;
bool s_ManagedDebuggerAsked = false;
// Set from outside through SetFirstSceneUnreadable and cleared at the start of LoadFirstScene, so
// it describes the latest attempt.
bool s_FirstSceneUnreadable = false;
core::string s_DataFolder;

void IgnoreAlertCompletion()
{
}

bool IsKeptThroughUnload(const Object& object)
{
    return (object.GetHideFlags() & kDontUnloadHideFlag) != 0;
}

// An object without a transform has no parent that could take it along, so it counts as a root.
bool IsRootOrDetached(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

bool IsManager(const Object& object)
{
    const ManagerTable& table = GetManagerTable();
    return std::find(std::begin(table.managers), std::end(table.managers), &object) != std::end(table.managers);
}

// The live game objects that are not stored in a file; with includeKept false, also without
// the hide flag that keeps an object through unloads.
void CollectGameObjects(dynamic_array<InstanceID>& ids, bool includeKept)
{
    dynamic_array<InstanceID> all(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&GameObject::s_TypeRecord, all, true);
    for (InstanceID id : all)
    {
        const Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
        if (object == nullptr || object->IsPersistent())
            continue;
        if (includeKept || !IsKeptThroughUnload(*object))
            ids.push_back(id);
    }
}

// Destroys, with their hierarchies, those of the game objects that are roots or have no transform.
void DestroyRootGameObjects(const dynamic_array<InstanceID>& ids)
{
    // Ids are kept instead of pointers because destroying one root also frees its children, which
    // may come later in the list; they then resolve to null and are skipped. An entry that still
    // has a parent is left alone.
    for (InstanceID id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad));
        if (gameObject != nullptr && IsRootOrDetached(*gameObject))
            DestroyObjectImmediate(gameObject);
    }
}

void DisableScriptComponentsBeforeUnload()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&MonoBehaviour::s_TypeRecord, ids, true);
    // Scripts are disabled in their execution order; the stable sort keeps scripts of equal order
    // in the sequence in which they were found.
    std::stable_sort(ids.begin(), ids.end(), CompareScriptExecutionOrder);
    for (InstanceID id : ids)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(id));
        if (behaviour != nullptr && !behaviour->IsAddedToManager())
            behaviour->DisableBeforeUnload();
    }
}

// Destroys every live object that passes the filter, without taking the creation lock again.
template<class Filter>
void DestroyObjectsWhere(Filter filter)
{
    // The caller must hold the object-creation lock. The ids are gathered up front and resolved
    // one by one, so an object that went with an earlier one is skipped.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&Object::s_TypeRecord, ids, true);
    for (InstanceID id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && filter(*object))
            Object::DestroyObjectNoLock(object);
    }
}

// Before the object-creation lock is taken: the persistent manager's locks come before it.
void ForgetManagersExceptPlayerSettings()
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr)
        return;
    // Goes from the highest slot down and stops above kPlayerSettingsSlot, so the player settings
    // are not touched here.
    for (int32_t slot = kManagerCount - 1; slot > kPlayerSettingsSlot; --slot)
    {
        if (Object* manager = GetManagerFromContext(slot))
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
    }
}

void DestroyManagersExceptPlayerSettings()
{
    for (int32_t slot = kManagerCount - 1; slot > kPlayerSettingsSlot; --slot)
    {
        Object* manager = GetManagerFromContext(slot);
        if (manager == nullptr)
            continue;
        // The slot is emptied before the object goes, so code that runs during its destruction
        // cannot fetch a half-destroyed manager from the context.
        SetManagerInContext(slot, nullptr);
        Object::DestroyObjectNoLock(manager);
    }
}

// The services that outlive the player clean-up, released last.
void ReleaseEngineServices()
{
    NativeInputSystem::Shutdown();
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    if (GetScriptingDomain() != nullptr)
        MonoManager::ShutdownScriptingRuntime();
    // A device's render thread may use the job queues and their pools until the device goes: its
    // shutdown destroys them after the device then.
    if (!IsGfxDevice())
        ShutdownJobQueues();
    DestroySceneManager();
    ClearTypeIDRemaps();
}
}

void WaitForNativeDebugger()
{
    if (s_NativeDebuggerAsked || !BootConfigBoolParameter("wait-for-native-debugger", false).Get())
        return;
    ShowDebugAlert("You can attach a native debugger now if you want", IgnoreAlertCompletion);
    s_NativeDebuggerAsked = true;
}

void WaitForManagedDebugger()
{
    if (s_ManagedDebuggerAsked)
        return;
    // Either source is enough. The environment variable counts by being set; its value is not
    // looked at.
    const bool asked = BootConfigBoolParameter("wait-for-managed-debugger", false).Get() || std::getenv("VOREL_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
    if (!asked)
        return;
    ShowDebugAlert("You can attach a managed debugger now if you want", IgnoreAlertCompletion);
    s_ManagedDebuggerAsked = true;
}

void PlayerInitEngineWithoutData()
{
    // Must come before GetDefaultResourcesPaths, which writes its remaps into the persistent
    // manager.
    InitPersistentManager();
    GetDefaultResourcesPaths(GetFileSystem().GetCurrentDirectory());
    InitializeEngine();
    // Messages reach their handlers without the graphics stage's other work.
    GetMessageHandler().Initialize();
}

void PlayerShutdownEngineWithoutData()
{
    // A program that ran the static clean-ups itself has no objects or registry left to tear down.
    if (GetTypeRegistry() != nullptr)
        PlayerQuit(true);
    CleanupEngineRuntime();
}

// Returns false at the first step that fails and logs it. Steps already done are not undone, and
// the graphics stage must not follow a failure.
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& bundlePath)
{
    WaitForNativeDebugger();
    s_DataFolder = dataFolder;
    GetFileSystem().SetCurrentDirectory(dataFolder.c_str());
    InitPersistentManager();
    GetDefaultResourcesPaths(bundlePath);
    if (!InitializeEngine())
    {
        PrintToConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    GetFileSystem().InstallPlayerDataArchive(dataFolder.c_str(), AppendPath(dataFolder, kDataArchiveName).c_str());
    const core::string managersPath = AppendPath(dataFolder, kGlobalGameManagersName);
    FileEntry managersFile(managersPath.c_str());
    if (!managersFile.Exists())
    {
        PrintToConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    const core::string error = LoadGlobalManagers(managersPath.c_str());
    if (!error.empty())
    {
        PrintToConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Invoke();
    return true;
}

void GetDefaultResourcesPaths(const core::string& bundlePath)
{
    PersistentManager& persistent = GetPersistentManager();
    // A bundlePath of /app sends the first name to /app/Data/vorel default resources. The second
    // name maps to itself, so it stays relative.
    persistent.SetPathRemap("library/vorel default resources", AppendPath(bundlePath, "Data/vorel default resources").c_str());
    persistent.SetPathRemap("Resources/vorel_builtin_extra", "Resources/vorel_builtin_extra");
}

bool InitializeEngine()
{
    SetMainThreadID(GetCurrentThreadID());
    InitializeJobSystem();
    TypeRegistry* types = GetTypeRegistry();
    RegisterEngineClasses();
    // Classes are registered first and the registry is then finished, because the steps below,
    // from the message identifiers to InitializeAllClasses, work on the registered types.
    types->FinishRegistration();
    GetScriptExecutionOrderRegistry();
    RegisterTypeIDRemaps();
    InitializeAsyncReadManager();
    GetMessageHandler().PrepareMessageIdentifiers(&Object::s_TypeRecord);
    InitializeManagerTypes();
    ModuleRegistry& modules = GetModuleRegistry();
    RegisterModules(modules);
    modules.m_InitializeCallbacks.Invoke();
    InitializeScreenManager();
    types->InitializeAllClasses();
    RegisterNativePlayerLoopSteps();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintToConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const char* gpuError = CheckGPUSupport();
    // Null and an empty text both mean that the GPU is supported.
    if (gpuError != nullptr && gpuError[0] != '\0')
    {
        PrintToConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuError);
        return false;
    }
    WaitForManagedDebugger();
    // One bit for each slot that is still empty. With four slots of which 0 and 2 are filled, bits
    // 1 and 3 are set and the mask is 2 + 8 = 10. Being 32 bits wide, it allows
    // kGlobalManagerCount to be 32 at most.
    uint32_t remainingSlots = 0;
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        if (!HasManagerInContext(slot))
            remainingSlots |= 1u << slot;
    }
    const core::string error = LoadAllGlobalManagers(AppendPath(s_DataFolder, kGlobalGameManagersName).c_str(),
        AppendPath(s_DataFolder, kGlobalGameManagersAssetsName).c_str(), remainingSlots);
    if (!error.empty())
    {
        PrintToConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(IsLinearColorSpaceActive());
    GetGlobalCallbacks().afterGraphicsStartup.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_GraphicsInitialized)
        return true;
    PrintToConsole("Initialize engine version: %s\n", EngineVersionString());
    EnsureDynamicScaleSurfaceRegistry();
    CreateFrameTimingManager();
    AsyncReadbackManager::Create();
    GetTypeRegistry()->PostInitializeAllClasses();
    GetMessageHandler().Initialize();
    RegisterBuiltinResources(GetBuiltinResourceManager());
    s_BuiltinResourcesRegistered = true;
    ResolveStaticVertexFormats();
    GetErrorShader();
    Tintrix::SetBuiltinTimeShaderParams(-1.0f);
    // Set before the callback, so a listener that calls this function again gets true at once
    // instead of starting over.
    s_GraphicsInitialized = true;
    GetGlobalCallbacks().afterGraphicsInitialized.Invoke();
    return true;
}

bool CleanupEngineGraphics()
{
    if (!s_GraphicsInitialized)
        return true;
    Shader::ReleaseDefaultShaders();
    if (s_BuiltinResourcesRegistered)
        GetBuiltinResourceManager().DestroyAllResources();
    s_BuiltinResourcesRegistered = false;
    ClearStaticVertexFormats();
    AsyncReadbackManager::Destroy();
    DestroyFrameTimingManager();
    s_GraphicsInitialized = false;
    return true;
}

LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous)
{
    // Comes first so that the callback's listeners, and the load after them, find an active scene.
    GetSceneManager().CreateAndActivateEmptyScene();
    GetGlobalCallbacks().firstSceneAboutToLoad.Invoke();
    return LoadFirstScene(asynchronous);
}

bool PlayerFirstSceneUnreadable()
{
    return s_FirstSceneUnreadable;
}

void SetFirstSceneUnreadable(bool unreadable)
{
    s_FirstSceneUnreadable = unreadable;
}

// A null result does not tell failure from success: it comes back for a scene that is not in the
// build and also after a synchronous load.
LoadSceneOperation* LoadFirstScene(bool asynchronous)
{
    s_FirstSceneUnreadable = false;
    if (TimeManager* time = GetTimeManager())
        time->Restart(true);
    RuntimeSceneManager& scenes = GetSceneManager();
    SceneFilePaths paths;
    if (!RuntimeSceneManager::GetSceneFilePaths(nullptr, 0, paths))
    {
        // Logs why the scene is not in the build.
        if (LoadSceneOperation* missing = scenes.LoadSceneByNameOrIndex(nullptr, 0, kLoadSceneFirstScene, false))
            missing->Release();
        return nullptr;
    }
    if (!asynchronous)
    {
        scenes.LoadSceneSync(paths, GUID {}, kLoadSceneFirstScene);
        return nullptr;
    }
    return scenes.LoadSceneAsync(paths, GUID {}, kLoadSceneFirstScene, false);
}

bool PlayerQuit(bool force)
{
    // The player is held in the application's pause state while the quit is decided. A refusal
    // sets it running again, before anything has been torn down.
    SetPlayerPause(kPlayerPausedByApplication, false);
    if (!RequestApplicationQuit(force))
    {
        SetPlayerPause(kPlayerRunning, false);
        return false;
    }
    // Listeners are told while objects and managers still exist. The preload manager goes before
    // the objects, so that no load is left to bring in new ones during the clean-up.
    GetGlobalCallbacks().applicationQuit.Invoke();
    DestroyPreloadManager();
    PrefsSync();
    PlayerCleanup();
    ReleaseEngineServices();
    return true;
}

void PlayerCleanup()
{
    // Pending graphics jobs may still use objects, so they must finish before the first one is
    // destroyed.
    if (IsGfxDevice())
        WaitForPendingGfxJobs();
    // Comes before CleanupAllClasses, since finding and destroying objects relies on their
    // registered types.
    DestroyAllObjectsAtShutdown();
    ClearTypeIDRemaps();
    if (TypeRegistry* types = GetTypeRegistry())
        types->CleanupAllClasses();
    if (MessageHandler* messages = GetMessageHandlerPtr())
        messages->Cleanup();
    ModuleRegistry& modules = GetModuleRegistry();
    // The callbacks belong to the registry, so they must run before it is destroyed.
    modules.m_CleanupCallbacks.Invoke();
    DestroyModuleRegistry();
    CleanupEngineGraphics();
    ReleaseScreenManager();
    ShutdownJobSystem();
}

void DestroyAllObjectsAtShutdown()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeObjectsDestroyedAtShutdown.Invoke();
    dynamic_array<InstanceID> gameObjects(kMemTempAlloc);
    CollectSceneGameObjects(gameObjects);
    DestroyRootGameObjects(gameObjects);
    gameObjects.clear();
    // The first round took the roots without the keep flag; this one takes the flagged roots too,
    // so kept objects outlast the ordinary scene content.
    CollectGameObjects(gameObjects, true);
    DestroyRootGameObjects(gameObjects);
    DisableScriptComponentsBeforeUnload();
    ForgetManagersExceptPlayerSettings();

    // From here until the unlock no other thread can add objects between the passes. Game objects
    // and scripts were dealt with above, where their callbacks could still run without this lock
    // being held.
    Object::LockObjectCreation();
    // The passes take unflagged objects first, then kept ones, then the managers. IsManager looks
    // in the manager table, so the slots must stay filled until both filtered passes are over.
    DestroyObjectsWhere([](const Object& object) { return !IsManager(object) && !IsKeptThroughUnload(object); });
    callbacks.afterSceneObjectsDestroyedAtShutdown.Invoke();
    DestroyObjectsWhere([](const Object& object) { return !IsManager(object); });
    DestroyManagersExceptPlayerSettings();
    // DestroyManagersExceptPlayerSettings left this slot alone. With the slot empty, the
    // unfiltered pass below destroys the player settings together with whatever remains.
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    DestroyObjectsWhere([](const Object&) { return true; });
    Tintrix::ResetGrabPassTextures();
    GetRenderBufferManager().ReleaseAll();
    Object::UnlockObjectCreation();
    callbacks.afterAllObjectsDestroyedAtShutdown.Invoke();
}

void CollectSceneGameObjects(dynamic_array<InstanceID>& ids)
{
    CollectGameObjects(ids, false);
}

void UnloadOldScenes()
{
    if (IsGfxDevice())
        WaitForPendingGfxJobs();
    // Taken after the wait, so the reported time leaves out the pending graphics jobs.
    const uint64_t start = GetHighResolutionTicks();
    dynamic_array<InstanceID> doomed(kMemTempAlloc);
    CollectSceneGameObjects(doomed);
    // Whole hierarchies go first from their roots; whatever outlived its root goes after.
    DestroyRootGameObjects(doomed);
    // A child without the keep flag under a kept parent is one such case: the parent is not in the
    // list, and the root pass skips the child because it has a parent. Entries that are already
    // gone resolve to null.
    for (InstanceID id : doomed)
    {
        if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
            DestroyObjectImmediate(object);
    }
    GetSceneManager().UnloadAllLoadedScenes();
    GetGlobalCallbacks().afterOldScenesUnloaded.Invoke();
    // Goes from nanoseconds to seconds to milliseconds: 2500000 ns becomes 0.0025 s and is printed
    // as 2.500000 ms.
    const double milliseconds = static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - start)) * 1e-9 * 1000.0;
    PrintToConsole("UnloadTime: %f ms\n", milliseconds);
}
