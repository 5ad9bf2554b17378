#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class Camera;
class CameraStackState;

// Knows every enabled camera and renders them once per frame: the cameras that draw into a
// render texture (off-screen) first, then per display the cameras that draw to it, each list in
// ascending depth with cameras of equal depth in the order they were added. With a render
// pipeline asset active, each list is handed to the managed pipeline instead. Lists hold instance
// ids, so a destroyed camera left in a list is skipped. While cameras cull or render, additions
// and removals are queued and applied when the pass ends. Main thread only.
class RenderManager
{
public:
    typedef dynamic_array<InstanceID> CameraList;
    // Handed on to a display camera's render, to run before its image effects; may be null.
    typedef void (*PreImageEffectsCallback)(Camera& camera);
    // The work done for one camera once it is current: cull it, then render it while it stays
    // enabled. CullAndRenderCamera by default; null renders nothing.
    typedef void (*CameraRenderFunction)(Camera& camera, PreImageEffectsCallback callback);

    RenderManager();
    ~RenderManager();

    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Enters the camera into the on-screen or off-screen list by its depth (re-adding moves it).
    void AddCamera(Camera* camera);
    // Leaving a list it is not in changes nothing. Outside rendering, a current camera that
    // leaves is replaced by the first on-screen camera (none when there is none).
    void RemoveCamera(Camera* camera);
    // Queued removals first, then queued additions.
    void ApplyPendingCameraChanges();

    // The off-screen cameras, then the reflection probes' end-of-frame work.
    void RenderCameras();
    // The on-screen cameras of one display.
    void RenderDisplayCameras(int32_t displayIndex, PreImageEffectsCallback callback = nullptr);

    // The camera being culled or rendered, else the last one rendered; null when it is gone.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera, CameraStackState* stackState = nullptr);
    // Non-null only while a camera stack renders.
    CameraStackState* GetCurrentStackState() const { return m_CurrentStackState; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    // A behaviour whose script has OnRenderObject joins at the front; it leaves by unlinking
    // its node.
    void AddOnRenderObjectBehaviour(ListNode& node);
    // Calls OnRenderObject on every listed behaviour that still exists on an active game
    // object; one disabled during the pass is not called.
    void InvokeOnRenderObject();

    // Each listed camera's current view-projection becomes its previous one.
    void StorePreviousViewProjections();
    bool AnyCameraNeedsMotionVectors() const;
    // Empties every listed camera's intermediate renderers.
    void ClearIntermediateRenderers();
    // On-screen cameras with an automatic aspect follow their new pixel rectangle.
    void UpdateCameraAspects();

    const CameraList& GetOnScreenCameras() const { return m_OnScreenCameras; }
    const CameraList& GetOffScreenCameras() const { return m_OffScreenCameras; }

    CameraRenderFunction SetCameraRenderFunction(CameraRenderFunction function);

    // Start-up makes the render manager and the halo and flare managers; shut-down destroys the
    // render manager.
    static void InitializeClass();
    static void CleanupClass();

private:
    void AddCameraNow(Camera& camera);
    void RemoveCameraID(InstanceID id);
    void RenderCameraList(const CameraList& cameras, int32_t displayIndex, PreImageEffectsCallback callback);
    // The enabled cameras of the list go to the project's render pipeline in one call.
    void RenderCameraListWithPipeline(const CameraList& cameras, int32_t displayIndex, PreImageEffectsCallback callback);

    CameraList m_OnScreenCameras;       // cameras without a target texture
    CameraList m_OffScreenCameras;      // cameras with one
    CameraList m_CamerasToAdd;          // queued while m_InsideRenderOrCull
    CameraList m_CamerasToRemove;
    ListElement m_OnRenderObjectBehaviours;
    InstanceID m_CurrentCamera = 0;     // kept after rendering ends
    CameraStackState* m_CurrentStackState = nullptr;
    CameraRenderFunction m_RenderCamera = nullptr;
    bool m_InsideRenderOrCull = false;
};

// Made on first use when the start-up pass has not made it.
RenderManager& GetRenderManager();
// Null before the manager is made and after shut-down; for callers that may run then.
RenderManager* GetRenderManagerPtr();

// The per-frame renderer work that must be done before any camera draws.
void UpdateAllRenderers();
