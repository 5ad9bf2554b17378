#pragma once
// Loading scenes by name, and the scene notifications the engine raises.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/events/EventListener.h"
#include "managed/engine-api/scenes/Scene.h"

namespace VorelEngine
{
struct AsyncOperation;
}

namespace VorelEngine::SceneManagement
{
struct SceneManager : OrvaneObject
{
    using SceneLoadedListener = Events::EventListener<Scene, LoadSceneMode>;
    using SceneUnloadedListener = Events::EventListener<Scene>;
    using ActiveSceneChangedListener = Events::EventListener<Scene, Scene>;

    // Listener lists, null while empty; only scripts change them.
    static SceneLoadedListener* sceneLoaded;
    static SceneUnloadedListener* sceneUnloaded;
    static ActiveSceneChangedListener* activeSceneChanged;

    // The new load, or null when the scene is not in the build (the engine has logged it).
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(OrvaneString* sceneName, int32_t sceneBuildIndex, bool isAdditive,
        bool mustCompleteNextFrame);
    // A load that replaces the loaded scenes, completed at the next frame.
    static void LoadScene(OrvaneString* sceneName);
    static void LoadScene(OrvaneString* sceneName, LoadSceneMode mode);

    static void add_sceneLoaded(SceneLoadedListener* listener);
    static void remove_sceneLoaded(SceneLoadedListener* listener);
    static void add_sceneUnloaded(SceneUnloadedListener* listener);
    static void remove_sceneUnloaded(SceneUnloadedListener* listener);
    static void add_activeSceneChanged(ActiveSceneChangedListener* listener);
    static void remove_activeSceneChanged(ActiveSceneChangedListener* listener);

    // Called by the engine.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);
};
}
