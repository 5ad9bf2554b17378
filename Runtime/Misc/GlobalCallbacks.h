#pragma once

#include <cstdint>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Callbacks/CallbackArray.h"

class BaseRenderer;
class Camera;
class Transform;
struct CameraRenderContext;
struct CullingRendererList;
struct IndexList;
struct VorelScene;
struct MonoScriptCache;

// The process-wide record of callback lists through which subsystems hook into fixed points of
// the engine's life. The subsystem that owns a point invokes its list; others register on it
// during their start-up and leave it at their clean-up. All lists start empty before any
// static constructor runs and live until the process ends. Main thread only, except where a
// list says otherwise. The order of the lists is fixed; the reserved ones keep their places.
struct GlobalCallbacks
{
    CallbackArray<> singleSceneLoadCompleted;                      // 0
    CallbackArray<> managedRuntimeHook;                            // 1
    CallbackArray<VorelScene*> sceneUnloaded;                      // 2
    CallbackArray<> afterOldScenesUnloaded;                        // 3
    CallbackArray<> preloadOperationsFinished;                     // 4
    CallbackArray<VorelScene*, int32_t> beforeSceneIntegration;    // 5: scene, load mode
    CallbackArray<VorelScene*, int32_t> afterSceneIntegration;     // 6: scene, load mode
    CallbackArray<Transform*> rootAddedToScene;                    // 7
    CallbackArray<int32_t> splashStateChanged;                     // 8
    CallbackArray<> unusedAssetsUnloaded;                          // 9
    CallbackArray<MonoScriptCache*> scriptCacheBuilt;              // 10
    CallbackArray<> cleanupAfterSceneLoad;                         // 11
    CallbackArray<> reserved12[2];                                 // 12-13
    CallbackArray<> afterFirstGlobalManagersLoaded;                // 14
    CallbackArray<> afterGfxDeviceCreated;                         // 15
    CallbackArray<> afterGraphicsInitialized;                      // 16
    CallbackArray<> afterGraphicsStartup;                          // 17
    CallbackArray<> graphicsCapsKnown;                             // 18
    CallbackArray<> beforeGfxDeviceCreated;                        // 19
    CallbackArray<> beforeObjectsDestroyedAtShutdown;              // 20
    CallbackArray<> afterSceneObjectsDestroyedAtShutdown;          // 21
    CallbackArray<> afterAllObjectsDestroyedAtShutdown;            // 22
    // Runs before the scripting domain unloads.
    CallbackArray<> beforeDomainUnload;                            // 23
    CallbackArray<> reserved24;                                    // 24
    CallbackArray<> audioManagerHook;                              // 25
    CallbackArray<> afterAssembliesLoaded;                         // 26
    CallbackArray<> animationHook;                                 // 27
    CallbackArray<> reserved28;                                    // 28
    // Runs once the managed domain has loaded and its assemblies are set up (after list 26).
    CallbackArray<> afterManagedDomainLoaded;                      // 29
    CallbackArray<> audioConfigurationChanged;                     // 30
    CallbackArray<const char*> onlineServicesEvent;                // 31
    CallbackArray<bool> pauseChanged;                              // 32: paused
    CallbackArray<> reserved33;                                    // 33
    CallbackArray<> lowMemory;                                     // 34
    CallbackArray<> applicationQuit;                               // 35
    CallbackArray<> reserved36;                                    // 36
    CallbackArray<> directorAndCanvasHook;                         // 37
    CallbackArray<> xrInputHook;                                   // 38
    CallbackArray<> directorAndLightingHook;                       // 39
    CallbackArray<> exitingPlayMode;                               // 40
    CallbackArray<> firstSceneAboutToLoad;                         // 41
    CallbackArray<Camera*> beforeCameraRender;                     // 42
    CallbackArray<Camera*> cameraCanvasHook;                       // 43
    CallbackArray<Camera*> cameraLightingHook;                     // 44
    CallbackArray<Camera*> cameraImageEffectHook;                  // 45
    CallbackArray<> reserved46[7];                                 // 46-52
    CallbackArray<> particleSystemManagerHook;                     // 53
    CallbackArray<> reserved54[4];                                 // 54-57
    // Every log entry passed to the handlers, with its log type and whether the caller is the
    // main thread. Invoked from whichever thread logs.
    CallbackArray<const LogEntry&, LogType, bool> logHandlers;     // 58
    CallbackArray<VorelScene*, VorelScene*> activeSceneChanged;    // 59: previous, new
    CallbackArray<VorelScene*> sceneManagerNotice;                 // 60
    CallbackArray<void*> lightingUpdateHook;                       // 61: the lighting's update data
    CallbackArray<> lightsAndProbesChanged;                        // 62
    CallbackArray<int32_t> sceneIntegrationProgress;               // 63
    CallbackArray<int32_t> gfxDeviceEvent;                         // 64: event code
    CallbackArray<VorelScene*, VorelScene*> scenesMerged;          // 65: source, destination
    // After a camera's scene culling: its five visible index lists and the five renderer
    // sources they index.
    CallbackArray<const IndexList*, const CullingRendererList*> afterCulling;   // 66
    // Per renderer type (13 types), before a render: the type's visible renderers, their count
    // and the render's context.
    CallbackArray<BaseRenderer* const*, int32_t, const CameraRenderContext&> rendererWillRender[13];  // 67-79
};

enum { kGlobalCallbackListCount = 80 };

GlobalCallbacks& GetGlobalCallbacks();
