#include "managed/engine-api/scenes/SceneManager.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::AsyncOperation;

AsyncOperation* (*s_LoadSceneAsyncNameIndexInternal)(OrvaneString*, int32_t, bool, bool) = nullptr;

}

namespace VorelEngine::SceneManagement
{
SceneManager::SceneLoadedListener* SceneManager::sceneLoaded = nullptr;
SceneManager::SceneUnloadedListener* SceneManager::sceneUnloaded = nullptr;
SceneManager::ActiveSceneChangedListener* SceneManager::activeSceneChanged = nullptr;

AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(OrvaneString* sceneName, int32_t sceneBuildIndex, bool isAdditive,
    bool mustCompleteNextFrame)
{
    return OrvaneInternalCall(s_LoadSceneAsyncNameIndexInternal,
        "VorelEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)")(
        sceneName, sceneBuildIndex, isAdditive, mustCompleteNextFrame);
}

void SceneManager::LoadScene(OrvaneString* sceneName) { LoadSceneAsyncNameIndexInternal(sceneName, -1, false, true); }

void SceneManager::LoadScene(OrvaneString* sceneName, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode_Additive, true);
}

void SceneManager::add_sceneLoaded(SceneLoadedListener* listener) { OrvaneEventAdd(sceneLoaded, listener); }
void SceneManager::remove_sceneLoaded(SceneLoadedListener* listener) { OrvaneEventRemove(sceneLoaded, listener); }
void SceneManager::add_sceneUnloaded(SceneUnloadedListener* listener) { OrvaneEventAdd(sceneUnloaded, listener); }
void SceneManager::remove_sceneUnloaded(SceneUnloadedListener* listener) { OrvaneEventRemove(sceneUnloaded, listener); }
void SceneManager::add_activeSceneChanged(ActiveSceneChangedListener* listener) { OrvaneEventAdd(activeSceneChanged, listener); }
void SceneManager::remove_activeSceneChanged(ActiveSceneChangedListener* listener) { OrvaneEventRemove(activeSceneChanged, listener); }

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    if (sceneLoaded != nullptr)
        sceneLoaded->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (sceneUnloaded != nullptr)
        sceneUnloaded->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    if (activeSceneChanged != nullptr)
        activeSceneChanged->Invoke(previousActiveScene, newActiveScene);
}
}

ORVANE_CLASS(VorelEngine::SceneManagement::SceneManager, "VorelEngine.SceneManagement", "SceneManager", kCoreModule, System::Object)
{
    using VorelEngine::SceneManagement::SceneManager;
    ORVANE_STATIC_FIELD(sceneLoaded, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(sceneUnloaded, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(activeSceneChanged, kOrvaneFieldPrivate);
    ORVANE_METHOD("LoadSceneAsyncNameIndexInternal", &SceneManager::LoadSceneAsyncNameIndexInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged, kOrvaneStatic, kOrvaneNotVirtual);
}
