/*
 * Keeps two depth-sorted lists of camera ids, one for cameras with a target texture and one for
 * those without, and renders a list either through camera stacks or through the scriptable
 * pipeline. Both routes raise m_InsideRenderOrCull while they work; AddCamera and RemoveCameraID
 * then only queue the id, and ApplyPendingCameraChanges replays the queues once the flag is down.
 * Pointers are looked up from ids when needed, so a camera that is gone gives null and is passed
 * over. Around this, the code tracks the current camera, calls script render callbacks, does
 * upkeep on the listed cameras and ties the one manager object to start-up and shut-down.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/FlareManager.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/ScriptableRenderContext.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ParticleSystem/IParticleSystem.h"

namespace
{
// Made by GetRenderManager and freed by CleanupClass; null outside that span.
RenderManager* s_RenderManager = nullptr;

void DestroyRenderManager(void*)
{
    RenderManager::CleanupClass();
}

StaticInitRegistration s_RenderManagerCleanup(nullptr, &DestroyRenderManager, 0);

// Resolves the id afresh on each call, so a camera destroyed since it was listed comes back as
// null and not as a stale pointer.
Camera* FindCamera(InstanceID id)
{
    return PPtr<Camera>(id);
}

// The remaining ids keep their order, so the depth sorting survives a removal. An id that is not
// listed changes nothing.
void RemoveAll(RenderManager::CameraList& list, InstanceID id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// A listed camera takes part while it is enabled on an active game object.
bool IsCameraEnabled(const Camera& camera)
{
    return camera.IsAddedToManager();
}
}

RenderManager::RenderManager()
    : m_OnScreenCameras(kMemRenderer), m_OffScreenCameras(kMemRenderer), m_CamerasToAdd(kMemRenderer), m_CamerasToRemove(kMemRenderer),
      m_RenderCamera(CullAndRenderCamera)
{
    m_OnRenderObjectBehaviours.InitializeAsHead();
}

RenderManager::~RenderManager()
{
    // The nodes belong to the behaviours, so they are unlinked, not freed; otherwise they would
    // keep pointing at a head that no longer exists.
    while (!m_OnRenderObjectBehaviours.IsEmptyHead())
        m_OnRenderObjectBehaviours.next->RemoveFromList();
}

// Camera lists

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const InstanceID id = camera->GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The last request wins: adding a camera whose removal is queued cancels that removal. An
        // id queued twice still ends up listed once, because AddCameraNow takes it out of the
        // lists before inserting it.
        RemoveAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    AddCameraNow(*camera);
}

void RenderManager::AddCameraNow(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    for (CameraList* list : { &m_CamerasToAdd, &m_CamerasToRemove, &m_OnScreenCameras, &m_OffScreenCameras })
        RemoveAll(*list, id);

    // The list and position follow the target texture and depth at this moment. A later change of
    // either takes effect only when the camera is added again.
    CameraList& list = camera.GetTargetTexture() != nullptr ? m_OffScreenCameras : m_OnScreenCameras;
    const float depth = camera.GetDepth();
    // Stops at the first listed camera of strictly greater depth, so equal depths keep the order
    // of adding. With depths -1, 0, 0, 2 a new camera of depth 0 goes in at position 3, before the
    // 2; when none is greater it goes to the end. Ids whose camera is gone are stepped over.
    size_t position = 0;
    for (; position < list.size(); ++position)
    {
        const Camera* listed = FindCamera(list[position]);
        if (listed != nullptr && listed->GetDepth() > depth)
            break;
    }
    list.insert(list.begin() + position, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera != nullptr)
        RemoveCameraID(camera->GetInstanceID());
}

void RenderManager::RemoveCameraID(InstanceID id)
{
    // Dropping a queued addition makes the last request win, and clearing the removal queue keeps
    // the id from being queued there twice.
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(id);
        return;
    }
    RemoveAll(m_OnScreenCameras, id);
    RemoveAll(m_OffScreenCameras, id);
    // The id has already left both lists, so the replacement cannot be the camera being removed.
    // During rendering this point is not reached until the queued removal is applied.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnScreenCameras.empty() ? 0 : m_OnScreenCameras[0];
}

// Call this only once m_InsideRenderOrCull is false, or both loops would just queue the ids again.
// AddCamera and RemoveCameraID take an id out of the opposite queue, so no id is in both and the
// order of the loops cannot lose a request.
void RenderManager::ApplyPendingCameraChanges()
{
    // Removal by id, so that a camera destroyed while queued leaves the lists too.
    CameraList removals(m_CamerasToRemove);
    // The loop walks a copy because RemoveCameraID erases from this queue itself.
    m_CamerasToRemove.clear();
    for (InstanceID id : removals)
        RemoveCameraID(id);

    // Copied for the same reason: AddCameraNow erases each id from m_CamerasToAdd.
    CameraList additions(m_CamerasToAdd);
    m_CamerasToAdd.clear();
    for (InstanceID id : additions)
    {
        if (Camera* camera = FindCamera(id))
            AddCamera(camera);
    }
}

// Rendering

namespace
{
// What the managed pipeline's per-camera render needs to render one camera as the engine would.
struct PipelineCameraRender
{
    RenderManager::CameraRenderFunction function;
    RenderManager::PreImageEffectsCallback callback;
};

void RenderCameraForPipeline(Camera& camera, void* userData)
{
    // userData is a local of RenderCameraListWithPipeline, so it is valid only until the pipeline
    // call there returns.
    const PipelineCameraRender& render = *static_cast<const PipelineCameraRender*>(userData);
    GetRenderManager().SetCurrentCamera(&camera, GetRenderManager().GetCurrentStackState());
    if (render.function != nullptr)
        render.function(camera, render.callback);
}
}

void RenderManager::RenderCameraListWithPipeline(const CameraList& cameras, int32_t displayIndex, PreImageEffectsCallback callback)
{
    dynamic_array<Camera*> enabled(kMemTempAlloc);
    for (InstanceID id : cameras)
    {
        Camera* camera = FindCamera(id);
        // A negative index, as RenderCameras passes, turns the display test off.
        if (camera != nullptr && IsCameraEnabled(*camera) && (displayIndex < 0 || camera->GetTargetDisplay() == displayIndex))
            enabled.push_back(camera);
    }
    m_InsideRenderOrCull = true;
    // The render function is read once for the whole list here, whereas the stack route reads
    // m_RenderCamera again for each camera.
    PipelineCameraRender render = { m_RenderCamera, callback };
    RenderCamerasWithScriptablePipeline(enabled, RenderCameraForPipeline, &render);
    m_InsideRenderOrCull = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameraList(const CameraList& cameras, int32_t displayIndex, PreImageEffectsCallback callback)
{
    if (IsScriptableRenderPipelineActive())
    {
        RenderCameraListWithPipeline(cameras, displayIndex, callback);
        return;
    }
    m_InsideRenderOrCull = true;
    // Changes are queued meanwhile, so the list stays as it is while it is walked.
    // Only the cameras that render make up the stacks, so that each stack's first and last
    // camera are ones that draw.
    dynamic_array<Camera*> listed(kMemTempAlloc);
    for (InstanceID id : cameras)
    {
        Camera* camera = FindCamera(id);
        if (camera != nullptr && IsCameraEnabled(*camera) && (displayIndex < 0 || camera->GetTargetDisplay() == displayIndex))
            listed.push_back(camera);
    }
    // Cameras of one target share a stack: its state gives them their target and lends the
    // deferred paths their textures until the stack's last camera is done.
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(listed, stacks);
    CameraStackState state;
    for (size_t stackIndex = 0; stackIndex < stacks.size(); ++stackIndex)
    {
        state.Reset();
        m_CurrentStackState = &state;
        state.Setup(stacks[stackIndex], stackIndex == 0);
        for (InstanceID id : stacks[stackIndex].cameras)
        {
            // An earlier camera's scripts may have disabled or destroyed it.
            Camera* camera = FindCamera(id);
            if (camera == nullptr || !IsCameraEnabled(*camera))
                continue;
            RendererScene& scene = GetRendererScene();
            // The skip above comes before this call, so a camera that is passed over never leaves
            // a begin without its matching end.
            scene.BeginCameraRender();
            // Both the stack state and the manager must name this camera before the render
            // function runs, since it expects the camera to be current already.
            state.SetCurrentCamera(camera);
            SetCurrentCamera(camera, &state);
            if (m_RenderCamera != nullptr)
                m_RenderCamera(*camera, callback);
            // Uses the id, not the pointer, because scripts run during the render may have
            // destroyed the camera.
            if (IntermediateRendererRegistry* intermediates = GetIntermediateRendererManager())
                intermediates->ClearCameraList(id, 0);
            scene.EndCameraRender();
        }
        state.ReleaseTemporaries();
        // The state is a local of this function, so the member must not keep its address.
        // m_CurrentCamera stays set on purpose, as the last camera rendered.
        m_CurrentStackState = nullptr;
    }
    m_InsideRenderOrCull = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras()
{
    // On-screen cameras are not drawn here; for them to sample textures rendered this frame, this
    // has to run before RenderDisplayCameras.
    RenderCameraList(m_OffScreenCameras, -1, nullptr);
    GetReflectionProbes().Update();
}

void RenderManager::RenderDisplayCameras(int32_t displayIndex, PreImageEffectsCallback callback)
{
    // Only display 0 is driven by the engine on this platform.
    if (displayIndex != 0)
        return;
    // Cameras that take their aspect from the screen follow it when it is resized or turned.
    UpdateCameraAspects();
    RenderCameraList(m_OnScreenCameras, displayIndex, callback);
}

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera != 0 ? FindCamera(m_CurrentCamera) : nullptr;
}

// Writes both fields together. Leaving out stackState clears it, so a caller that switches cameras
// within a stack has to pass the current state back in.
void RenderManager::SetCurrentCamera(Camera* camera, CameraStackState* stackState)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    m_CurrentStackState = stackState;
}

RenderManager::CameraRenderFunction RenderManager::SetCameraRenderFunction(CameraRenderFunction function)
{
    // After the swap, function holds the previous value, so a caller can keep it and restore it
    // later.
    std::swap(m_RenderCamera, function);
    return function;
}

// OnRenderObject

void RenderManager::AddOnRenderObjectBehaviour(ListNode& node)
{
    // Unlinking first makes a second add move the behaviour to the front instead of linking its
    // node twice.
    node.RemoveFromList();
    m_OnRenderObjectBehaviours.PushFront(node);
}

void RenderManager::InvokeOnRenderObject()
{
    // Scripts called in the loop may unlink nodes, including the one being visited, which a plain
    // walk over next pointers would not survive.
    SafeIterator walk(m_OnRenderObjectBehaviours);
    while (ListNode* node = walk.Next())
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(node->data);
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const GameObject* gameObject = behaviour->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        // Read before Start runs, because the pointer may be stale afterwards. The check below
        // compares IDToPointer with it without dereferencing it, and node is looked at only if the
        // object still exists.
        const InstanceID id = behaviour->GetInstanceID();
        if (!behaviour->IsStartCalled())
        {
            behaviour->RunStartOnce();
            // Start may have disabled or destroyed it.
            if (Object::IDToPointer(id) != behaviour || !node->IsInList())
                continue;
        }
        if (ScriptingMethodPtr method = behaviour->GetMethod(kRenderObject))
            behaviour->InvokeScriptMethod(method);
    }
}

// Per-camera services

void RenderManager::StorePreviousViewProjections()
{
    for (const CameraList* list : { &m_OnScreenCameras, &m_OffScreenCameras })
    {
        for (InstanceID id : *list)
        {
            // There is no enabled test here, so listed cameras advance even when they did not
            // render.
            if (Camera* camera = FindCamera(id))
                camera->AdvancePreviousViewProjection();
        }
    }
}

bool RenderManager::AnyCameraNeedsMotionVectors() const
{
    for (const CameraList* list : { &m_OnScreenCameras, &m_OffScreenCameras })
    {
        for (InstanceID id : *list)
        {
            const Camera* camera = FindCamera(id);
            if (camera != nullptr && IsCameraEnabled(*camera) && (camera->GetDepthTextureMode() & Camera::kDepthTextureMotionVectors) != 0)
                return true;
        }
    }
    return false;
}

void RenderManager::ClearIntermediateRenderers()
{
    IntermediateRendererRegistry* intermediates = GetIntermediateRendererManager();
    if (intermediates == nullptr)
        return;
    for (const CameraList* list : { &m_OnScreenCameras, &m_OffScreenCameras })
    {
        // Needs only the id, so entries left by a destroyed camera that is still listed are
        // cleared as well.
        for (InstanceID id : *list)
            intermediates->ClearCameraList(id, 0);
    }
}

void RenderManager::UpdateCameraAspects()
{
    for (InstanceID id : m_OnScreenCameras)
    {
        if (Camera* camera = FindCamera(id))
            camera->UpdateImplicitAspect();
    }
}

// Start-up and shut-down

namespace
{
// Draws queued for cameras in a frame that did not render them (a batch-mode frame) go before
// the next frame queues its own.
void ClearCameraIntermediateRenderers()
{
    // Tests the pointer instead of calling GetRenderManager, which would make a new manager if
    // none existed.
    if (s_RenderManager != nullptr)
        s_RenderManager->ClearIntermediateRenderers();
}
}

void RenderManager::InitializeClass()
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepClearIntermediateRenderers] = ClearCameraIntermediateRenderers;
    // Called for its side effect: the first call creates the manager.
    GetRenderManager();
    CreateHaloManager();
    CreateFlareManager();
}

void RenderManager::CleanupClass()
{
    // A reference into the step table. It is reset only while it still holds this function, so a
    // step installed by other code stays in place.
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepClearIntermediateRenderers];
    if (step == ClearCameraIntermediateRenderers)
        step = nullptr;
    DestroyFlareManager();
    DestroyHaloManager();
    if (s_RenderManager == nullptr)
        return;
    RenderManager* manager = s_RenderManager;
    // Cleared before the delete, so that code reached from the destructor gets null from
    // GetRenderManagerPtr and not a half-destroyed manager.
    s_RenderManager = nullptr;
    DeleteObjectWithLabel(manager, kMemNewDelete);
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

RenderManager& GetRenderManager()
{
    // CleanupClass frees the object under this same memory label; the two have to be changed
    // together.
    if (s_RenderManager == nullptr)
        s_RenderManager = NewObjectWithLabel<RenderManager>(kMemNewDelete);
    return *s_RenderManager;
}

// The particle and proxy volume managers may be absent and are skipped when null, while the scene,
// renderer update and light managers are used without a test.
void UpdateAllRenderers()
{
    // Particle update jobs write what the particle renderers' bounds and geometry read.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->PrepareForRendering();
    RendererScene& scene = GetRendererScene();
    RendererUpdateManager& updates = GetRendererUpdateManager();
    updates.UpdateRendererTypes(scene);
    updates.ScheduleRendererTypeJobs(scene);
    GetLightManager().ProcessTransformChanges();
    if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->Update();
}
