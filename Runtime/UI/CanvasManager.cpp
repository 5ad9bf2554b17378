/*
 * Keeps the list of canvases and drives them through the frame. CreateCanvasManager fills player
 * loop steps and hooks that lay canvases out, place them before their cameras, update them, and
 * emit or draw their batches. Camera and world-space canvases become intermediate renderers queued
 * on a camera, while overlay canvases are drawn straight to the device per display. Both routes
 * walk a canvas' batches in order and descend into a nested canvas where a marker batch stands, so
 * drawing order follows the batch list. Apart from this, the manager queues renderers awaiting
 * sync per canvas.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/Batching/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/CanvasLayout.h"
#include "Content/Shaders/UIDefaultShaderNames.h"

namespace UI
{
namespace
{
// Set between CreateCanvasManager and DestroyCanvasManager, null otherwise. The hooks reach the
// list through ListedCanvases, which returns an empty one when this is null.
CanvasManager* s_Manager = nullptr;

// Default steps and frame hooks the canvas fills.
enum : uint32_t
{
    // The two step values index nativeSteps directly. The hook values are slot numbers that
    // SetHook shifts down by kFrameHookFirstSlot before indexing frameHooks.
    kStepEarlyUpdateCanvasRectTransform = 25,
    kStepPostLateUpdateCanvasRectTransform = 78,
    kHookPlaceCameraCanvases = 225,
    kHookUpdateCanvases = 226,
    kHookEmitOnScreen = 227,
    kHookEmitOffScreen = 228,
};
const uint32_t kCanvasMaterialHideFlags = 61;

// A copy of the list: managed code and updates may add or remove canvases while it is walked.
CanvasManager::CanvasList ListedCanvases()
{
    CanvasManager::CanvasList canvases(kMemTempAlloc);
    if (s_Manager == nullptr)
        return canvases;
    canvases.reserve(s_Manager->GetCanvases().size());
    for (Canvas* canvas : s_Manager->GetCanvases())
        canvases.push_back(canvas);
    return canvases;
}

void LayoutListedCanvases()
{
    for (Canvas* canvas : ListedCanvases())
        LayoutScreenSpaceCanvas(*canvas, false);
}

void PlaceCameraCanvases()
{
    for (Canvas* canvas : ListedCanvases())
    {
        if (canvas->GetEffectiveRenderMode() == kRenderModeScreenSpaceCamera)
            PlaceCameraCanvas(*canvas);
    }
}

void SendWillRenderCanvases()
{
    // Without the managed side or the method there is nobody to tell, and the native update goes
    // on regardless.
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    ScriptingMethodPtr method = GetOrBuildUIScriptingClasses().Method(0);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    InvokeScriptingTableMethod(invocation, nullptr);
}

void UpdateCanvases()
{
    // Managed code runs before the list is copied, so canvases it adds or changes are still
    // updated in this pass.
    SendWillRenderCanvases();
    for (Canvas* canvas : ListedCanvases())
        canvas->UpdateCanvas();
}

void EmitCameraList(const RenderManager::CameraList& cameras)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(cameras.size());
    for (InstanceID id : cameras)
        ids.push_back(id);
    EmitCanvasGeometry(ids);
}

void EmitOnScreen() { EmitCameraList(GetRenderManager().GetOnScreenCameras()); }
void EmitOffScreen() { EmitCameraList(GetRenderManager().GetOffScreenCameras()); }

void ClearOverlayInVRWarning()
{
    if (s_Manager != nullptr)
        s_Manager->OverlayInVRWarningShown() = false;
}

template<class Hook>
void SetHook(uint32_t slot, Hook hook, bool install)
{
    // The table holds a single function pointer type, so hooks with other signatures are cast to
    // it. Whoever calls the slot has to cast back to the hook's real signature.
    PlayerLoopFrameHook& entry = GetPlayerLoopStepTable().frameHooks[slot - kFrameHookFirstSlot];
    entry = install ? reinterpret_cast<PlayerLoopFrameHook>(hook) : nullptr;
}

void InstallCanvasHooks(bool install)
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kStepEarlyUpdateCanvasRectTransform] = install ? LayoutListedCanvases : nullptr;
    table.nativeSteps[kStepPostLateUpdateCanvasRectTransform] = install ? LayoutListedCanvases : nullptr;
    SetHook(kHookPlaceCameraCanvases, PlaceCameraCanvases, install);
    SetHook(kHookUpdateCanvases, UpdateCanvases, install);
    SetHook(kHookEmitOnScreen, EmitOnScreen, install);
    SetHook(kHookEmitOffScreen, EmitOffScreen, install);
    SetHook(kFrameHookCanvasDisplay, static_cast<DisplayFrameHook>(RenderOverlayCanvases), install);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Unregistering first, even when installing, keeps a repeated install from leaving two
    // registrations that would emit twice.
    callbacks.cameraCanvasHook.Unregister(EmitCanvasesForCamera);
    callbacks.directorAndCanvasHook.Unregister(ClearOverlayInVRWarning);
    if (!install)
        return;
    callbacks.cameraCanvasHook.Register(EmitCanvasesForCamera);
    callbacks.directorAndCanvasHook.Register(ClearOverlayInVRWarning);
}

// Bounds that enclose nothing have one corner still at its infinite starting value on all three
// axes. They must not reach the centre computation, where adding +infinity and -infinity gives
// NaN.
bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const bool lowEmpty = bounds.m_Min.x == infinity && bounds.m_Min.y == infinity && bounds.m_Min.z == infinity;
    const bool highEmpty = bounds.m_Max.x == -infinity && bounds.m_Max.y == -infinity && bounds.m_Max.z == -infinity;
    return lowEmpty || highEmpty;
}

void CreateBatchRenderer(Canvas& canvas, const CanvasBatch& batch, Camera& camera, int32_t counter, int32_t layer, const Matrix4x4f& matrix)
{
    const MinMaxAABB bounds = canvas.GetSortingRoot().GetBounds();
    if (IsEmptyBounds(bounds))
        return;
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create();
    if (renderer == nullptr)
        return;
    renderer->Setup(canvas, canvas.GetBatchSet(), batch, static_cast<uint16_t>(counter), camera.GetInstanceID());
    // Turns the corners into centre and half size: (0, 0, 0) to (4, 2, 0) becomes centre (2, 1, 0)
    // and extent (2, 1, 0).
    const AABB box((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    renderer->Initialize(matrix, box, batch.material, layer, 0, false);
    const uint64_t sorting = ComputeCanvasSortingValue(canvas.GetSortingLayerValue(), canvas.GetSortingOrder());
    // The low word holds layer and order, the high word the constant group bits.
    renderer->m_SortingKey = static_cast<uint32_t>(sorting);
    renderer->m_SortingGroupWord = static_cast<uint32_t>(sorting >> 32);
    // A camera that accepts the renderer keeps it; a refused one still belongs to this function
    // and is deleted here.
    if (!AddIntermediateRendererForCamera(camera, renderer))
        delete renderer;
}

bool IsCameraActiveAndEnabled(const Camera& camera)
{
    const GameObject* gameObject = camera.GetGameObjectPtr();
    return camera.GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

// World-space canvases show in any camera, camera canvases only in their own, and overlays in
// none, since those are drawn per display.
bool CanvasSeesCamera(const Canvas& canvas, const Camera& camera)
{
    const int32_t mode = canvas.GetEffectiveRenderMode();
    return mode == kRenderModeWorldSpace || (mode == kRenderModeScreenSpaceCamera && canvas.GetWorldCamera() == &camera);
}

Material* MakeCanvasMaterial(InstanceID& kept, const char* shaderName, const char* materialName)
{
    // The ID is resolved again on each call, so a material destroyed in the meantime is simply
    // created anew.
    if (Material* existing = PPtr<Material>(kept))
        return existing;
    Shader* shader = ScriptMapper::FindShader(shaderName);
    if (shader == nullptr)
        shader = GetErrorShader();
    Material* material = Material::CreateMaterial(shader, kCanvasMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(materialName);
    // Recorded only once creation has succeeded, so a failed attempt is retried on the next call.
    kept = material->GetInstanceID();
    return material;
}

void DrawOverlayBatch(Canvas& canvas, const CanvasBatch& batch)
{
    Material* material = PPtr<Material>(batch.material);
    const CanvasBatchSet& batchSet = canvas.GetBatchSet();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr || batchSet.buffers == nullptr)
        return;
    const bool usesClipRect = BatchUsesClipRect(batchSet, batch);
    // The material can be shared with batches that clip differently. The keyword is therefore
    // switched before SetPass, which picks up the material's state, and put back after the last
    // pass.
    const bool keywordWas = material->IsKeywordEnabled(kClipRectKeyword);
    if (usesClipRect != keywordWas)
        usesClipRect ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);
    const int32_t passCount = material->GetPassCount();
    for (int32_t pass = 0; pass < passCount; ++pass)
    {
        const int32_t channels = material->SetPass(pass, *context);
        // A pass that could not be set has no valid channel mask, so its draws are skipped while
        // later passes still get their turn.
        if (channels == -1)
            continue;
        // The draw calls form a half-open run: first 4 with count 3 draws 4, 5 and 6.
        for (int32_t index = batch.firstDrawCall; index < batch.firstDrawCall + batch.drawCallCount; ++index)
        {
            const CanvasDrawCall& drawCall = batchSet.drawCalls[static_cast<size_t>(index)];
            CanvasDrawRecord record;
            record.range = drawCall.range;
            record.properties = drawCall.properties;
            DrawCanvasRecord(batchSet.buffers->vertexBuffer, batchSet.stride, batchSet.buffers->indexBuffer, batchSet.channelMask,
                static_cast<uint32_t>(channels), record);
        }
    }
    if (usesClipRect != keywordWas)
        keywordWas ? material->EnableKeyword(kClipRectKeyword) : material->DisableKeyword(kClipRectKeyword);
}

void PrepareOverlayPass(int32_t display)
{
    GfxDevice& device = GetGfxDevice();
    // Only the stencil is cleared, so masks start fresh while the colours already rendered stay
    // visible under the overlay.
    device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const Vector2f size = GetDisplaySize(display);
    device.SetViewport(RectInt(0, 0, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)));
    static const int32_t screenParams = GetBuiltinVectorIndex("_ScreenParams");
    // An empty display would divide by zero here. For 1024 by 768 the last two components are 1 +
    // 1/1024 and 1 + 1/768.
    if (size.x > 0.0f && size.y > 0.0f)
        device.SetBuiltinVector(screenParams, Vector4f(size.x, size.y, 1.0f + 1.0f / size.x, 1.0f + 1.0f / size.y));
    // Overlays set 8 where the camera paths set 4. The property is global, so each route sets its
    // own value before its work.
    SetGUIZTestMode(8.0f);
}

InstanceID s_DefaultMaterial = 0;
InstanceID s_ETC1Material = 0;

// Lower mode values come first. Camera canvases then go from far to near, so a plane distance of
// 100 precedes 10, and overlays go from low to high sorting order. The instance ID settles what is
// left, so two different canvases never tie.
bool CanvasOrderLess(const Canvas* a, const Canvas* b)
{
    const int32_t modeA = a->GetEffectiveRenderMode();
    const int32_t modeB = b->GetEffectiveRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == kRenderModeScreenSpaceCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (modeA == kRenderModeScreenSpaceOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}
}

CanvasManager::CanvasManager() : m_Canvases(kMemDynamicArray)
{
}

CanvasManager::~CanvasManager()
{
    // Frees the list's storage only; the canvases themselves are not owned here.
    m_Canvases.clear_dealloc();
}

void CanvasManager::AddCanvas(Canvas* canvas)
{
    if (canvas == nullptr || ContainsCanvas(canvas))
        return;
    if (canvas->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay)
    {
        m_Canvases.push_back(canvas);
        return;
    }
    const int32_t order = canvas->GetSortingOrder();
    // An overlay goes before the first canvas with a higher order and after those with an equal
    // one: adding order 5 to 0, 5, 9 gives 0, 5, 5, 9. The search looks at listed canvases of any
    // mode.
    auto later = std::find_if(m_Canvases.begin(), m_Canvases.end(), [order](const Canvas* listed) { return listed->GetSortingOrder() > order; });
    m_Canvases.insert(later, canvas);
}

void CanvasManager::RemoveCanvas(Canvas* canvas)
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    if (found != m_Canvases.end())
        m_Canvases.erase(found);
    // Queued syncs are dropped even for an unlisted canvas, because the map would otherwise keep
    // its pointer as a key.
    DropCanvasSyncs(canvas);
}

bool CanvasManager::ContainsCanvas(const Canvas* canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), canvas) != m_Canvases.end();
}

void CanvasManager::SortCanvases()
{
    // AddCanvas finds a place only once, at insertion. A later change of mode, plane distance or
    // order shows in the list only after this sort.
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), CanvasOrderLess);
}

int32_t CanvasManager::GetRenderOrder(const Canvas* canvas) const
{
    auto found = std::find(m_Canvases.begin(), m_Canvases.end(), canvas);
    // A canvas that is not listed yields the list's size, so with three canvases the result 3
    // means absent.
    return static_cast<int32_t>(found - m_Canvases.begin());
}

void CanvasManager::QueueRendererSync(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas != nullptr && renderer != nullptr)
        m_SyncSets[canvas].insert(renderer);
}

void CanvasManager::DropRendererSync(Canvas* canvas, CanvasRenderer* renderer)
{
    auto found = m_SyncSets.find(canvas);
    // This can leave an empty set behind, which is why HasQueuedRenderers checks for content and
    // not just for an entry.
    if (found != m_SyncSets.end())
        found->second.erase(renderer);
}

void CanvasManager::DropCanvasSyncs(Canvas* canvas)
{
    m_SyncSets.erase(canvas);
}

void CanvasManager::TakeQueuedRenderers(Canvas* canvas, dynamic_array<CanvasRenderer*>& output)
{
    // Cleared before the lookup, so a canvas with nothing queued gives an empty output and not
    // stale pointers.
    output.clear();
    auto found = m_SyncSets.find(canvas);
    if (found == m_SyncSets.end())
        return;
    for (CanvasRenderer* renderer : found->second)
        output.push_back(renderer);
    // Erasing the whole entry hands the renderers over once; anything queued afterwards starts a
    // new set.
    m_SyncSets.erase(found);
}

bool CanvasManager::HasQueuedRenderers(const Canvas* canvas) const
{
    // The map is keyed by non-const pointers, so the cast serves the lookup alone and the canvas
    // is not modified.
    auto found = m_SyncSets.find(const_cast<Canvas*>(canvas));
    return found != m_SyncSets.end() && !found->second.empty();
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_Manager;
}

void CreateCanvasManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = NewObjectWithLabel<CanvasManager>(kMemManager);
    SetIUISystem(s_Manager);
    CanvasBatchIntermediateRenderer::StaticInitialize();
    // Hooks go in last, when the manager and the batch renderer's static state that they rely on
    // are ready.
    InstallCanvasHooks(true);
}

void DestroyCanvasManager()
{
    if (s_Manager == nullptr)
        return;
    // The reverse of creation: hooks and the interface pointer go first, so nothing can reach the
    // manager while it is being deleted.
    InstallCanvasHooks(false);
    SetIUISystem(nullptr);
    DeleteObjectWithLabel(s_Manager, kMemManager);
    s_Manager = nullptr;
}

void SetGUIZTestMode(float mode)
{
    static FastPropertyName name;
    // The name is looked up on first use and its index reused from then on.
    if (name.index < 0)
        name.Init("vorel_GUIZTestMode");
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
        context->properties.SetFloat(name.index, mode, 0);
}

void EmitCanvasGeometry(const dynamic_array<int32_t>& cameraIDs)
{
    SetGUIZTestMode(4.0f);
    // One counter runs through all canvases and cameras of this call, so later batches carry
    // higher numbers.
    int32_t counter = 0;
    for (Canvas* canvas : ListedCanvases())
    {
        const int32_t mode = canvas->GetEffectiveRenderMode();
        if (mode != kRenderModeScreenSpaceCamera && mode != kRenderModeWorldSpace)
            continue;
        for (int32_t id : cameraIDs)
        {
            // The ID list may name a camera that no longer exists; it resolves to null and is
            // passed over.
            Camera* camera = PPtr<Camera>(id);
            if (camera != nullptr && CanvasSeesCamera(*canvas, *camera))
                EmitCanvas(*canvas, *camera, counter, false);
        }
    }
}

void EmitCanvasesForCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    int32_t counter = 0;
    for (Canvas* canvas : ListedCanvases())
    {
        if (CanvasSeesCamera(*canvas, *camera))
            EmitCanvas(*canvas, *camera, counter, true);
    }
}

void EmitCanvas(Canvas& canvas, Camera& camera, int32_t& counter, bool force)
{
    // Background batch jobs write the batch set read below, so they have to finish first.
    canvas.CompleteBatchJobs();
    if (!force && !IsCameraActiveAndEnabled(camera))
        return;
    // The player loop and the camera about to render both emit: the later emission stands.
    canvas.SupersedeBatchRenderers(camera.GetInstanceID());
    const GameObject* gameObject = canvas.GetGameObjectPtr();
    const int32_t layer = gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
    const GameObject* rootObject = canvas.GetRootCanvas().GetGameObjectPtr();
    const Transform* rootTransform = rootObject != nullptr ? rootObject->QueryTransform() : nullptr;
    // Nested canvases use the root's matrix as well, not that of their own transform.
    const Matrix4x4f matrix = rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    const dynamic_array<CanvasBatch>& batches = canvas.GetBatchSet().batches;
    // A canvas with no batches has no markers either, so its children are emitted directly in list
    // order.
    if (batches.empty())
    {
        for (Canvas* child : children)
            EmitCanvas(*child, camera, counter, force);
        return;
    }
    size_t nextChild = 0;
    for (const CanvasBatch& batch : batches)
    {
        if (batch.kind == kCanvasBatchNestedCanvas)
        {
            // The nth marker stands for the nth child. For batches A, marker, B, the child's
            // batches are numbered after A and before B. A marker without a matching child is
            // skipped.
            if (nextChild < children.size())
                EmitCanvas(*children[nextChild++], camera, counter, force);
            continue;
        }
        // Counting before use makes the first batch number 1. Sharing the counter by reference
        // lets nested canvases continue the same sequence.
        ++counter;
        CreateBatchRenderer(canvas, batch, camera, counter, layer, matrix);
    }
}

uint64_t ComputeCanvasSortingValue(int32_t sortingLayerValue, int32_t sortingOrder)
{
    // Adding 0x8000 maps -32768..32767 onto 0..65535, so negative values sort below positive ones
    // when compared unsigned. Layer 0 with order 0 gives 0xFFFFF00080008000, and layer 1 with
    // order -1 gives 0xFFFFF00080017FFF: the layer outweighs the order.
    const uint64_t layer = static_cast<uint16_t>(sortingLayerValue + 0x8000);
    const uint64_t order = static_cast<uint16_t>(sortingOrder + 0x8000);
    return (uint64_t(0xFFFFF) << 44) | (layer << 16) | order;
}

void RenderOverlayCanvases(int32_t display)
{
    if (!IsGfxDevice())
        return;
    bool prepared = false;
    for (Canvas* canvas : ListedCanvases())
    {
        if (canvas->GetTargetDisplay() != display || canvas->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay)
            continue;
        // The stencil clear and viewport happen once, and only if this display has an overlay
        // canvas; a second clear would wipe the stencil between canvases.
        if (!prepared)
            PrepareOverlayPass(display);
        prepared = true;
        DrawOverlayCanvas(*canvas);
    }
}

void DrawOverlayCanvas(Canvas& canvas)
{
    canvas.CompleteBatchJobs();
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    const dynamic_array<CanvasBatch>& batches = canvas.GetBatchSet().batches;
    if (batches.empty())
    {
        for (Canvas* child : children)
            DrawOverlayCanvas(*child);
        return;
    }
    size_t nextChild = 0;
    for (const CanvasBatch& batch : batches)
    {
        // Nested canvases are drawn at their marker, so they cover the batches before it and are
        // covered by those after it.
        if (batch.kind == kCanvasBatchNestedCanvas)
        {
            if (nextChild < children.size())
                DrawOverlayCanvas(*children[nextChild++]);
            continue;
        }
        // Set again for each batch, since a nested canvas drawn in between loads matrices of its
        // own.
        SetOverlayMatrices(canvas);
        DrawOverlayBatch(canvas, batch);
    }
}

Material* GetDefaultCanvasMaterial()
{
    // Callers get the same material as long as it exists, so a change made to it shows wherever it
    // is used.
    return MakeCanvasMaterial(s_DefaultMaterial, kDefaultShaderName, "Default UI Material");
}

Material* GetETC1SupportedCanvasMaterial()
{
    return MakeCanvasMaterial(s_ETC1Material, "UI/DefaultETC1", "ETC1 Supported UI Material");
}
}
