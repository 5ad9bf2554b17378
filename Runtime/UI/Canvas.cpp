/*
 * Runs a UI canvas: its place among other canvases, its render order, its batches and its life
 * cycle. A canvas is listed by its parent or, when it is top-level or overrides sorting, by the
 * manager; LeavePlace and JoinPlace move it between the two. Most changes just set dirty flags,
 * which UpdateCanvas works off in a fixed order: matrices, render order, queued renderers,
 * batches, then child canvases. The batch job is given the records directly, so its fence is
 * completed before they are rebuilt or released. Canvas renderers reach this code through a table
 * of host functions.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/UI/Batching/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/Batching/CanvasGeometryJobs.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasLayout.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

TypeRecord UI::Canvas::s_TypeRecord {};

namespace UI
{
namespace
{
// Lower limit the setters apply to the scale factor and to the reference pixels per unit;
// CheckConsistency holds the scale factor to the higher limit below.
constexpr float kMinimumScaleFactor = 0.0001f;
constexpr float kConsistentScaleFactor = 0.001f;

// The systems stay at -1 until InitializeClass registers them, and code that reads changes from
// the first two skips the work while they are negative.
TransformChangeSystemHandle s_TRSSystem = -1;
TransformChangeSystemHandle s_SiblingSystem = -1;
TransformHierarchySystemHandle s_ParentSystem = -1;

Canvas* CanvasOn(const GameObject& gameObject)
{
    return static_cast<Canvas*>(gameObject.QueryComponentByType(&Canvas::s_TypeRecord));
}

// The nearest canvas on the transform's game object or above it.
Canvas* NearestCanvasFrom(Transform* transform)
{
    for (Transform* current = transform; current != nullptr; current = current->GetParent())
    {
        if (Canvas* canvas = current->GetGameObjectPtr() != nullptr ? CanvasOn(current->GetGameObject()) : nullptr)
            return canvas;
    }
    return nullptr;
}

// Runs for transforms whose parent changed. It goes through the components of each game object and
// lets the canvases among them look for their parent canvas again.
void FindParentCanvasForTransforms(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        Transform* transform = transforms[index].hierarchy->transforms[transforms[index].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        for (uint32_t component = 0; component < gameObject->GetComponentCount(); ++component)
        {
            Component& candidate = gameObject->GetComponentAtIndex(component);
            if (candidate.IsDerivedFrom(&Canvas::s_TypeRecord))
                static_cast<Canvas&>(candidate).FindParentCanvas();
        }
    }
}

// Receives the message that SendToHierarchy broadcasts when a canvas above appears, leaves or
// changes its override. The order is marked dirty in either case, but a canvas not added to the
// manager does not look for a parent, as it holds no place to move from.
void OnCanvasHierarchyChanged(void* receiver, int32_t, MessageData&)
{
    Canvas& canvas = *static_cast<Canvas*>(receiver);
    canvas.MarkOrderDirty();
    if (canvas.IsAddedToManager())
        canvas.FindParentCanvas();
}

void RemoveFrom(dynamic_array<Canvas*>& list, Canvas* canvas)
{
    auto found = std::find(list.begin(), list.end(), canvas);
    if (found != list.end())
        list.erase(found);
}

bool Contains(const dynamic_array<Canvas*>& list, const Canvas* canvas)
{
    return std::find(list.begin(), list.end(), canvas) != list.end();
}

CanvasRenderer* RendererOn(const GameObject& gameObject)
{
    return static_cast<CanvasRenderer*>(gameObject.QueryComponentByType(&CanvasRenderer::s_TypeRecord));
}

// Goes down the child lists, because a nested canvas that inherits its sorting is listed by its
// parent and not by the manager.
void ReleaseTreeBatchResources(Canvas& canvas)
{
    canvas.ReleaseBatchResources();
    for (Canvas* child : canvas.GetChildCanvases())
        ReleaseTreeBatchResources(*child);
}

// The canvas buffers belong to the device: a device about to go releases them, and the next
// update builds every canvas again on the new device.
void ReleaseBatchResourcesOnDeviceShutdown(int32_t event)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (event != kGfxDeviceEventShutdown || manager == nullptr)
        return;
    for (Canvas* canvas : manager->GetCanvases())
        ReleaseTreeBatchResources(*canvas);
}

// What canvas renderers reach of their canvas and of the manager.
CanvasRenderDataBlock* HostRenderData(Canvas& canvas) { return &canvas.GetRenderData(); }
Canvas* HostParentCanvas(Canvas& canvas) { return canvas.GetParentCanvas(); }
void HostCompleteBatchFence(Canvas& canvas) { canvas.CompleteBatchFence(); }
// Snapping applies to screen-space canvases only. Both answers are inherited: the mode comes from
// the root, pixel perfection from the nearest canvas that overrides it.
bool HostIsPixelSnapping(Canvas& canvas) { return canvas.GetEffectiveRenderMode() != kRenderModeWorldSpace && canvas.GetPixelPerfect(); }

void HostQueueSync(Canvas& canvas, CanvasRenderer& renderer)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->QueueRendererSync(&canvas, &renderer);
}

void HostDropSync(Canvas& canvas, CanvasRenderer& renderer)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->DropRendererSync(&canvas, &renderer);
}

// Starts the product at 1, so the result covers just the groups up to the stop transform;
// GetCanvasAlpha starts from the parent canvas' alpha instead.
float HostGroupAlpha(Transform& transform, Transform* stop) { return GroupAlphaProduct(transform, stop, 1.0f); }

// The functions are matched to the table's members by position, so their order here must follow
// the declaration of CanvasRendererHost.
const CanvasRendererHost kRendererHost = {
    HostRenderData, HostParentCanvas, HostCompleteBatchFence, HostIsPixelSnapping, HostQueueSync, HostDropSync, HostGroupAlpha,
};

}

// The order of the calls is the order of the stored fields, so moving, adding or removing one
// changes the format and needs a new version with a conversion.
template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    // A remap pass is about object references, and the camera is the last one among these fields,
    // so the plain values after it are skipped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 1);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data stored at version 2 or lower gets these three channels whatever the read above left
        // in the field; newer data keeps its stored flags.
        if (transfer.IsStoredVersionAtMost(2))
            m_AdditionalShaderChannelsFlag = kCanvasChannelTexCoord1 | kCanvasChannelNormal | kCanvasChannelTangent;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)

// Hierarchy

Canvas& Canvas::GetRootCanvas()
{
    // Climbs to the very top, also through canvases that override sorting. Render mode, camera,
    // scale factor and canvas space are taken from there.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

Canvas& Canvas::GetSortingRoot()
{
    // Stops at the first canvas that overrides sorting, the canvas itself included. That canvas
    // begins its own depth numbering, so it can lie below the root that GetRootCanvas returns.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

bool Canvas::GetPixelPerfect() const
{
    // The value comes from the nearest canvas, starting with this one, that overrides it; without
    // an override on the way it is the root's.
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

// Finds the list the canvas is in from m_ParentCanvas and m_OverrideSorting, so it must run before
// either of them changes. Called after the change, it would search the wrong list and leave a
// stale pointer in the right one.
void Canvas::LeavePlace()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(this);
        return;
    }
    RemoveFrom(m_ParentCanvas->m_ChildCanvases, this);
    m_ParentCanvas->MarkOrderDirty();
    if (manager != nullptr)
        manager->DropCanvasSyncs(this);
}

// Counterpart of LeavePlace, run once the parent and the override flag have their new values. A
// nested canvas is not listed twice, and its parent's order is marked dirty so that the next
// rebuild gives it a placeholder record.
void Canvas::JoinPlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->AddCanvas(this);
        return;
    }
    if (!Contains(m_ParentCanvas->m_ChildCanvases, this))
        m_ParentCanvas->m_ChildCanvases.push_back(this);
    m_ParentCanvas->MarkOrderDirty();
}

// Searches from the transform above, so a canvas cannot find itself, and changes lists only if the
// parent differs. With A above B above C and B being destroyed, C passes B by and ends up under A.
void Canvas::FindParentCanvas()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    Canvas* found = nullptr;
    for (Transform* from = transform != nullptr ? transform->GetParent() : nullptr; from != nullptr;)
    {
        Canvas* candidate = NearestCanvasFrom(from);
        if (candidate == nullptr)
            break;
        // An inactive canvas still counts as a parent while it is added to the manager; one that
        // is being destroyed does not count in either case.
        const bool alive = !candidate->m_BeingDestroyed && (candidate->GetGameObject().IsActive() || candidate->IsAddedToManager());
        if (alive)
        {
            found = candidate;
            break;
        }
        from = candidate->GetGameObject().QueryTransform()->GetParent();
    }

    if (found != m_ParentCanvas)
    {
        // The old chain of parents has this canvas in its cached bounds and the new chain lacks
        // it, so both are marked before the link changes.
        if (m_ParentCanvas != nullptr)
            m_ParentCanvas->MarkBoundsDirtyUpward();
        if (found != nullptr)
            found->MarkBoundsDirtyUpward();
        LeavePlace();
        m_ParentCanvas = found;
        JoinPlace();
    }
    // Done even when the parent stayed the same, because a canvas further up may have changed and
    // with it the root whose space the records use.
    RefreshWorldToCanvasMatrix();
    MarkOrderAndBatchesDirty();
}

void Canvas::ApplyOverrideSorting(bool overrideSorting)
{
    // Keeps the cached copy in step, so that AwakeFromLoad does not take this change for a value
    // written directly and apply it a second time.
    m_CachedOverrideSorting = overrideSorting;
    // Without a parent the canvas belongs in the manager's list whatever the flag says, so there
    // is nothing to move.
    if (m_ParentCanvas != nullptr && overrideSorting != m_OverrideSorting)
    {
        LeavePlace();
        m_OverrideSorting = overrideSorting;
        JoinPlace();
    }
    m_OverrideSorting = overrideSorting;
    SendToHierarchy(kCanvasHierarchyChanged);
    RefreshWorldToCanvasMatrix();
    MarkOrderAndBatchesDirty();
}

// Each ancestor's cached box may include this canvas, so the whole chain up to the root is marked.
void Canvas::MarkBoundsDirtyUpward()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

// Render mode and camera

void Canvas::SetRenderMode(int32_t mode)
{
    m_RenderMode = mode;
    MarkOrderAndBatchesDirty();
}

int32_t Canvas::GetEffectiveRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    // A camera canvas without a camera acts as an overlay. Callers that depend on the mode should
    // ask here rather than read m_RenderMode, which counts on the root alone.
    if (root.m_RenderMode == kRenderModeScreenSpaceCamera && root.GetCamera() == nullptr)
        return kRenderModeScreenSpaceOverlay;
    return root.m_RenderMode;
}

Camera* Canvas::GetCamera() const
{
    return m_Camera;
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = camera;
}

Camera* Canvas::GetWorldCamera() const
{
    return GetRootCanvas().GetCamera();
}

void Canvas::SetPlaneDistance(float distance)
{
    m_PlaneDistance = distance;
}

// Root values

void Canvas::SetScaleFactor(float factor)
{
    // The factor belongs to the root, so setting it on a nested canvas changes the whole tree.
    Canvas& root = GetRootCanvas();
    // std::max with NaN as its first argument returns the NaN, so the clamp below would not stop
    // it, and it would compare unequal to the stored factor on every later call.
    if (std::isnan(factor))
        return;
    factor = std::max(factor, kMinimumScaleFactor);
    if (factor == root.m_ScaleFactor)
        return;
    // Stored before the layout and the broadcast, so that whoever reads the factor during them
    // gets the new one.
    root.m_ScaleFactor = factor;
    LayoutScreenSpaceCanvas(root, true);
    root.SendToHierarchy(kRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float pixelsPerUnit)
{
    Canvas& root = GetRootCanvas();
    pixelsPerUnit = std::max(pixelsPerUnit, kMinimumScaleFactor);
    if (pixelsPerUnit == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = pixelsPerUnit;
    root.SendToHierarchy(kRectTransformDimensionsChange);
}

// Sorting

void Canvas::SetOverrideSorting(bool overrideSorting)
{
    if (m_ParentCanvas == nullptr || overrideSorting == m_OverrideSorting)
        return;
    ApplyOverrideSorting(overrideSorting);
}

void Canvas::SetSortingOrder(int32_t order)
{
    // A nested canvas without the override is ordered through its parent and ignores the call.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    // The order is kept in 16 bits, so callers have to stay within -32768 to 32767.
    m_SortingOrder = static_cast<int16_t>(order);
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
    }
}

void Canvas::SetSortingLayerID(int32_t uniqueID)
{
    // Overlay canvases are ordered without layers, as in ChildOrderLess, so the call has no effect
    // on them.
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        return;
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    const TagManager* tags = GetTagManagerPtr();
    // An unknown layer falls back to 0 before the comparison below, so passing one to a canvas
    // already on layer 0 changes nothing.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(uniqueID)))
        uniqueID = 0;
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    RefreshSortingLayerValue();
}

void Canvas::RefreshSortingLayerValue()
{
    const TagManager* tags = GetTagManagerPtr();
    // Sorting compares this cached value and not the id, so it has to be refreshed whenever the id
    // changes; AwakeFromLoad does the same after a load.
    m_SortingLayerValue = tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID))) : 0;
}

bool Canvas::ChildOrderLess(const Canvas* a, const Canvas* b)
{
    // The layer decides first, except for overlay canvases, then the sorting order, then the place
    // in the hierarchy. Canvases compared here share a parent and therefore an effective mode, so
    // asking a alone is enough.
    if (a->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // An unassigned (-1) injection order never comes before an assigned one.
    const bool assignedA = a->m_InjectionOrder >= 0.0f;
    const bool assignedB = b->m_InjectionOrder >= 0.0f;
    // With a at -1 and b at 0 this returns false and b goes first, where a plain comparison of -1
    // with 0 would put a first. Two unassigned canvases compare equal.
    if (assignedA != assignedB)
        return assignedA;
    return a->m_InjectionOrder < b->m_InjectionOrder;
}

void Canvas::SortChildCanvases()
{
    // The stable sort keeps canvases that compare equal, such as two unplaced ones with the same
    // layer and order, in their present sequence.
    std::stable_sort(m_ChildCanvases.begin(), m_ChildCanvases.end(), ChildOrderLess);
}

// Render data

void Canvas::RefreshWorldToCanvasMatrix()
{
    // Uses the root's transform and not this canvas' own, so all canvases of a tree keep their
    // records in one shared space. That is what lets GetBounds merge a child's box without
    // transforming it.
    const Canvas& root = GetRootCanvas();
    const GameObject* gameObject = root.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    m_RenderData.worldToCanvas = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

// Recurses up the parents and multiplies in the canvas groups between this canvas and its parent.
// With a parent alpha of 0.5 and groups here that amount to 0.4, the result is 0.2.
float Canvas::GetCanvasAlpha() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    const float inherited = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    if (transform == nullptr)
        return inherited;
    // The walk stops at the parent canvas, whose own groups are already part of the inherited
    // value and would otherwise count twice.
    const Transform* stop = m_ParentCanvas != nullptr ? m_ParentCanvas->GetGameObject().QueryTransform() : nullptr;
    return GroupAlphaProduct(*transform, stop, inherited);
}

void Canvas::CompleteBatchFence()
{
    CompleteJobFence(m_BatchSet.batchFence);
}

void Canvas::CompleteBatchJobs()
{
    CompleteCanvasBatches(m_BatchSet);
}

void Canvas::RemoveBatchRenderer(CanvasBatchIntermediateRenderer* renderer)
{
    auto found = std::find(m_BatchRenderers.begin(), m_BatchRenderers.end(), renderer);
    if (found != m_BatchRenderers.end())
        m_BatchRenderers.erase(found);
}

void Canvas::SupersedeBatchRenderers(InstanceID cameraID)
{
    // Runs backwards because erasing shifts the later entries down. The decrement in the condition
    // lets the unsigned index visit 2, 1 and 0 for three entries and then end the loop without
    // wrapping.
    for (size_t index = m_BatchRenderers.size(); index-- > 0;)
    {
        CanvasBatchIntermediateRenderer* renderer = m_BatchRenderers[index];
        if (renderer->GetCameraID() != cameraID)
            continue;
        // Unlisted before its records are released, so a RemoveBatchRenderer call for it from then
        // on finds nothing to erase.
        m_BatchRenderers.erase(m_BatchRenderers.begin() + index);
        renderer->ReleaseDrawRecords();
    }
}

void Canvas::ClearRenderData(bool freeStorage)
{
    // The batch job was handed a pointer to the records, so it has to finish before they go.
    CompleteBatchFence();
    ReleaseCanvasRecords(m_RenderData, freeStorage);
}

void Canvas::ReleaseBatchSet()
{
    ::ReleaseBatchSet(m_BatchSet);
    MarkBoundsDirtyUpward();
}

MinMaxAABB Canvas::GetBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    // Starts from the canvas' own batches and adds the child canvases recursively. Children that
    // override sorting are not in the child list and so are left out. The result is kept until
    // MarkBoundsDirtyUpward passes this canvas.
    m_Bounds = m_BatchSet.bounds;
    for (Canvas* child : m_ChildCanvases)
        EncapsulateMinMaxAABB(m_Bounds, child->GetBounds());
    m_BoundsDirty = false;
    return m_Bounds;
}

void Canvas::RefreshCanvasMatrices()
{
    const GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr || s_TRSSystem < 0 || gTransformChangeDispatch == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    // Cheap test of the canvas' own change bit, so the full query below runs only if this canvas
    // has moved. For system 3 the mask is 8.
    if (access.hierarchy == nullptr || (access.hierarchy->hasChangedMask[access.index] & (uint64_t(1) << s_TRSSystem)) == 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // The query covers the whole system and not just this canvas, so every canvas in the result is
    // refreshed here, whichever one started it.
    TransformChangeDispatch::GetChangedTransforms(s_TRSSystem, changed);
    for (const TransformAccess& moved : changed)
    {
        Transform* movedTransform = moved.hierarchy->transforms[moved.index];
        GameObject* movedObject = movedTransform != nullptr ? movedTransform->GetGameObjectPtr() : nullptr;
        if (Canvas* canvas = movedObject != nullptr ? CanvasOn(*movedObject) : nullptr)
        {
            canvas->RefreshWorldToCanvasMatrix();
            canvas->MarkOrderAndBatchesDirty();
        }
    }
}

// Adds a record for the child but no handle, which is why record and handle indices drift apart.
// NumberAbsoluteDepths uses that gap to find where nested canvases lie.
void Canvas::AppendNestedCanvasRecord(Canvas& child, int32_t& injectionCounter)
{
    GameObject& childObject = child.GetGameObject();
    Transform* childTransform = childObject.QueryTransform();
    CanvasRenderData record;
    // The record goes to the end of the list, so its index is the size before the push.
    record.ownIndex = static_cast<int32_t>(m_RenderData.records.size());
    record.nestedCanvas = 1;
    child.RefreshWorldToCanvasMatrix();
    MultiplyMatrices4x4(m_RenderData.worldToCanvas, childTransform->GetLocalToWorldMatrix(), &record.matrix);
    if (RectTransform* rect = static_cast<RectTransform*>(childObject.QueryComponentByType(&RectTransform::s_TypeRecord)))
    {
        const Rectf area = rect->GetRect();
        // A rectangle with a negative size has its corners swapped, hence the minimum and maximum:
        // x 10 with width -4 spans 6 to 10. Without a RectTransform the bounds stay empty.
        record.localBounds = MinMaxAABB(Vector3f(std::min(area.x, area.x + area.width), std::min(area.y, area.y + area.height), 0.0f),
            Vector3f(std::max(area.x, area.x + area.width), std::max(area.y, area.y + area.height), 0.0f));
    }
    UpdateCanvasBounds(record);
    m_RenderData.records.push_back(record);
    // Numbers the children 0, 1, 2 in the order they are met. A value of 0 or more also tells
    // CollectEntries that the child already has its placeholder.
    child.m_InjectionOrder = static_cast<float>(injectionCounter++);
}

// Walks the hierarchy depth first and appends entries in drawing order. For a renderer P with a
// pop instruction and children A and B, the result is P, A, B and P's pop entry. Subtrees that
// belong to a nested canvas are represented by one placeholder and not entered.
void Canvas::CollectEntries(Transform& transform, int32_t& injectionCounter)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    CanvasRenderer* ownRenderer = nullptr;
    if (CanvasRenderer* renderer = gameObject->IsActive() ? RendererOn(*gameObject) : nullptr)
    {
        Canvas* nearest = renderer->FindNearestCanvas();
        if (nearest == this)
        {
            CanvasRenderer::InsertIntoCanvas(*renderer, *this, false);
            ownRenderer = renderer;
        }
        else
        {
            // The renderer may belong to a canvas several levels down, so this climbs to the one
            // directly below this canvas. If the climb finds none, the subtree is skipped without
            // a placeholder.
            Canvas* child = nearest;
            while (child != nullptr && child->m_ParentCanvas != this)
                child = child->m_ParentCanvas;
            // Adds the placeholder once, however many of the child's renderers are met. A child
            // that overrides sorting is missing from the list and gets none, since it is not drawn
            // as part of this canvas.
            if (child != nullptr && child->m_InjectionOrder < 0.0f && Contains(m_ChildCanvases, child))
                AppendNestedCanvasRecord(*child, injectionCounter);
            return;
        }
    }
    else if (Canvas* nested = gameObject->IsActive() ? CanvasOn(*gameObject) : nullptr; nested != nullptr && nested != this)
    {
        // A nested canvas without a renderer of its own still takes its place in the order.
        if (nested->m_ParentCanvas == this)
        {
            if (nested->m_InjectionOrder < 0.0f && Contains(m_ChildCanvases, nested))
                AppendNestedCanvasRecord(*nested, injectionCounter);
            return;
        }
    }
    for (uint32_t index = 0; index < transform.GetChildCount(); ++index)
    {
        if (Transform* child = transform.GetChild(static_cast<int32_t>(index)))
            CollectEntries(*child, injectionCounter);
    }
    // Comes after the children so that they lie between the renderer's main entry and its pop
    // entry.
    if (ownRenderer != nullptr && ownRenderer->GetHasPopInstruction() && gameObject->IsActive())
        CanvasRenderer::InsertIntoCanvas(*ownRenderer, *this, true);
}

void Canvas::RebuildRenderOrder()
{
    // When a nested canvas moves among its siblings, it is the parent's order that changes. This
    // runs before the dirty test below, so a mark set on this very canvas takes effect in the same
    // call.
    if (s_SiblingSystem >= 0 && gTransformChangeDispatch != nullptr)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        TransformChangeDispatch::GetChangedTransforms(s_SiblingSystem, changed);
        for (const TransformAccess& access : changed)
        {
            Transform* transform = access.hierarchy->transforms[access.index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Canvas* canvas = gameObject != nullptr ? CanvasOn(*gameObject) : nullptr;
            if (canvas != nullptr && canvas->m_ParentCanvas != nullptr)
                canvas->m_ParentCanvas->MarkOrderDirty();
        }
    }
    if ((m_RenderData.flags & kCanvasOrderDirty) == 0)
        return;
    CompleteBatchFence();
    // ReleaseCanvasRecords zeroes the flags, so they are saved and put back; otherwise the dirty
    // bits would be lost on the way.
    const uint16_t flags = m_RenderData.flags;
    ReleaseCanvasRecords(m_RenderData, false);
    m_RenderData.flags = flags;
    // Back to unplaced, or CollectEntries would take every child for one that already has its
    // placeholder.
    for (Canvas* child : m_ChildCanvases)
        child->m_InjectionOrder = -1.0f;
    int32_t injectionCounter = 0;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (Transform* transform = gameObject->QueryTransform())
            CollectEntries(*transform, injectionCounter);
    }
    // Has to follow the collection, which assigns the injection orders that settle ties between
    // equal sorting orders.
    SortChildCanvases();
    // Numbers the whole sorting tree again from 0, because more or fewer entries here shift the
    // depths of everything drawn after them in other canvases too.
    GetSortingRoot().NumberAbsoluteDepths(0);
    m_RenderData.flags = static_cast<uint16_t>((m_RenderData.flags & ~kCanvasOrderDirty) | kCanvasBatchesDirty);
}

// Gives each handle its depth-first place and returns the next free number. With a renderer at
// record 0, a nested canvas with two renderers at record 1 and a renderer at record 2, the first
// gets 0, the nested ones 1 and 2, and the last 3. Children are taken in their sorted order.
int32_t Canvas::NumberAbsoluteDepths(int32_t counter)
{
    size_t nextChild = 0;
    int32_t recordsPassed = 0;
    for (CanvasRendererHandle* handle : m_RenderData.handles)
    {
        // A record index beyond the records passed means nested-canvas records lie before it.
        while (handle->recordIndex > recordsPassed && nextChild < m_ChildCanvases.size())
        {
            counter = m_ChildCanvases[nextChild++]->NumberAbsoluteDepths(counter);
            ++recordsPassed;
        }
        handle->absoluteDepth = counter++;
        recordsPassed = handle->recordIndex + 1;
    }
    // Children whose placeholders come after the last handle have no later handle to trigger them,
    // so they are numbered here.
    while (nextChild < m_ChildCanvases.size())
        counter = m_ChildCanvases[nextChild++]->NumberAbsoluteDepths(counter);
    return counter;
}

int32_t Canvas::ComputeRectCellSize(float bucketSize) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    RectTransform* rect = gameObject != nullptr ? static_cast<RectTransform*>(gameObject->QueryComponentByType(&RectTransform::s_TypeRecord)) : nullptr;
    if (rect == nullptr)
        return 120;
    const Rectf area = rect->GetRect();
    // The limit is the largest float below 2 to the power of 31, which keeps the conversion to
    // int32_t in range.
    const float size = std::min(std::fabs(std::max(area.width, area.height)) * bucketSize, 2147483520.0f);
    const int32_t cell = static_cast<int32_t>(size);
    // The fraction is cut off and the cell is at least 1. A 1920 by 1080 rectangle with bucket
    // size 0.1 gives 192; a longest side of 15 gives 1.5 and so 1.
    return cell < 2 ? 1 : cell;
}

// The order of the steps matters: the earlier job is finished before its records change, matrices
// and pending transform changes are brought up to date before the order is rebuilt, and batches
// are built from the result.
void Canvas::UpdateCanvas()
{
    CompleteBatchFence();
    RefreshCanvasMatrices();
    const float alpha = GetCanvasAlpha();
    CanvasRenderer::FlushTransformChanges();
    RebuildRenderOrder();
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        dynamic_array<CanvasRenderer*> queued(kMemTempAlloc);
        // Taken after the rebuild, which may have given the renderers new record indices; syncing
        // earlier would address records that the rebuild then discards.
        manager->TakeQueuedRenderers(this, queued);
        for (CanvasRenderer* renderer : queued)
            renderer->SyncToCanvas();
    }
    if ((m_RenderData.flags & kCanvasBatchesDirty) != 0)
    {
        const Canvas& root = GetRootCanvas();
        CanvasBatchSettings settings;
        settings.screenSpace = GetEffectiveRenderMode() != kRenderModeWorldSpace;
        // The bucket size is the root's, with 0 standing for the default of 0.1, while the cell
        // size and the shader channels come from this canvas.
        settings.bucketSize = root.m_SortingBucketNormalizedSize != 0.0f ? root.m_SortingBucketNormalizedSize : 0.1f;
        settings.rectCellSize = ComputeRectCellSize(settings.bucketSize);
        settings.channelFlags = static_cast<uint32_t>(m_AdditionalShaderChannelsFlag);
        // A fully transparent canvas is built with no records, so its batch set no longer holds
        // the geometry of an earlier build.
        const uint32_t recordCount = alpha > 0.0f ? static_cast<uint32_t>(m_RenderData.records.size()) : 0u;
        BuildCanvasBatches(m_BatchSet, static_cast<int32_t>(recordCount), m_RenderData.records.data(), m_RenderData.vertexTotal, m_RenderData.indexTotal,
            settings, alpha);
        m_RenderData.flags &= static_cast<uint16_t>(~kCanvasBatchesDirty);
        MarkBoundsDirtyUpward();
    }
    // Children follow their parent, since the parent's rebuild may have sorted and numbered them.
    // Canvases that override sorting are not reached from here.
    for (Canvas* child : m_ChildCanvases)
        child->UpdateCanvas();
}

// Life cycle

void Canvas::SendToHierarchy(const MessageIdentifier& message)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessage(message, data);
}

void Canvas::LayoutTree()
{
    LayoutScreenSpaceCanvas(*this, true);
    SendToHierarchy(kRectTransformDimensionsChange);
}

void Canvas::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    MarkOrderAndBatchesDirty();
    if ((mode & 5) != 0 && IsAddedToManager())
        LayoutTree();
    if ((mode & 13) != 0)
        RefreshSortingLayerValue();
    if ((mode & 3) != 0)
    {
        // The cached copies take over the loaded values, so the comparisons further down find no
        // difference in them. Those comparisons are there to notice values written straight into
        // the fields, past the setters.
        m_CachedPlaneDistance = m_PlaneDistance;
        m_CachedPixelPerfect = m_PixelPerfect;
        m_CachedOverrideSorting = m_OverrideSorting;
        m_CachedBucketSize = m_SortingBucketNormalizedSize;
    }
    if ((mode & 16) == 0)
        return;
    if (m_PlaneDistance != m_CachedPlaneDistance)
    {
        m_CachedPlaneDistance = m_PlaneDistance;
        // A nested canvas records the new distance but needs no new sort, as it is not a top-level
        // entry.
        if (m_ParentCanvas == nullptr)
        {
            if (CanvasManager* manager = GetCanvasManagerPtr())
                manager->SortCanvases();
            MarkOrderAndBatchesDirty();
        }
    }
    if (m_PixelPerfect != m_CachedPixelPerfect)
    {
        m_CachedPixelPerfect = m_PixelPerfect;
        SendToHierarchy(kRectTransformDimensionsChange);
    }
    if (m_OverrideSorting != m_CachedOverrideSorting)
    {
        // The stored value was written directly: move between the lists from the cached state.
        const bool wanted = m_OverrideSorting;
        // The canvas still sits in the list that matches the old flag. Putting the old value back
        // lets LeavePlace remove it from there before ApplyOverrideSorting sets the wanted one.
        m_OverrideSorting = m_CachedOverrideSorting;
        ApplyOverrideSorting(wanted);
    }
    // Clamped before the comparison, so the cached copy holds the value in use: a written 1.5
    // becomes 1, and writing 1.5 again causes no rebuild.
    m_SortingBucketNormalizedSize = std::clamp(m_SortingBucketNormalizedSize, 0.0f, 1.0f);
    if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
    {
        m_CachedBucketSize = m_SortingBucketNormalizedSize;
        MarkOrderAndBatchesDirty();
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_ScaleFactor < kConsistentScaleFactor)
        m_ScaleFactor = kConsistentScaleFactor;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        // Brings the lists in line with the flag: a nested canvas is in its parent's list exactly
        // when it does not override sorting. The flag is taken as right and the canvas is moved to
        // suit it.
        const bool inChildList = Contains(m_ParentCanvas->m_ChildCanvases, this);
        if (m_OverrideSorting && inChildList)
        {
            RemoveFrom(m_ParentCanvas->m_ChildCanvases, this);
            m_ParentCanvas->MarkOrderDirty();
            manager->AddCanvas(this);
        }
        else if (!m_OverrideSorting && !inChildList)
        {
            manager->RemoveCanvas(this);
            m_ParentCanvas->m_ChildCanvases.push_back(this);
            m_ParentCanvas->MarkOrderDirty();
        }
    }
    if (manager != nullptr && GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        manager->SortCanvases();
    GameObject* gameObject = GetGameObjectPtr();
    // Canvas layout and cell sizes work on a rectangle, so a game object without a RectTransform
    // is given one.
    if (gameObject != nullptr && gameObject->QueryComponentByType(&RectTransform::s_TypeRecord) == nullptr)
        AddComponentByClassName(*gameObject, "RectTransform", nullptr);
    MarkOrderAndBatchesDirty();
}

// Turns the reporting of moves, sibling changes and parent changes for this canvas' transform on
// or off. AddToManager and RemoveFromManager call it as a pair, and without interest the change
// queries above do not see the canvas.
void Canvas::SetHierarchyInterest(bool interested)
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (gTransformChangeDispatch != nullptr)
    {
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_TRSSystem, interested);
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_SiblingSystem, interested);
    }
    if (gTransformHierarchyChangeDispatch != nullptr)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_ParentSystem, interested);
}

void Canvas::AddToManager()
{
    SetHierarchyInterest(true);
    // Entered as a top-level canvas at first. The broadcast below then makes it look for a parent,
    // and FindParentCanvas moves it to that parent's list if there is one.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(this);
    // Cleared before the broadcast, because canvases below would otherwise pass this one by when
    // they look for their parent.
    m_BeingDestroyed = false;
    SendToHierarchy(kCanvasHierarchyChanged);
    LayoutScreenSpaceCanvas(*this, true);
    RefreshWorldToCanvasMatrix();
    MarkOrderAndBatchesDirty();
    // Read after the broadcast, which may have just set the parent.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkOrderAndBatchesDirty();
}

void Canvas::RemoveFromManager()
{
    // Needs the parent link to find the right list, so it comes before the link is cleared.
    LeavePlace();
    SendToHierarchy(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    ClearRenderData(true);
    SetHierarchyInterest(false);
}

void Canvas::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    // Set before the broadcast, so that nested canvases answering it already skip this one and
    // attach further up.
    m_BeingDestroyed = true;
    SendToHierarchy(kCanvasHierarchyChanged);
}

void Canvas::CleanupBeforeDestroy()
{
    // Nested canvases looking for their parent while this one leaves must pass it by.
    m_BeingDestroyed = true;
    ClearRenderData(false);
    // Marks the bounds of the parents as well, so it has to run while the parent link is still
    // set.
    ReleaseBatchSet();
    // Renderers still queued for cameras draw nothing of a canvas that is gone.
    while (!m_BatchRenderers.empty())
    {
        CanvasBatchIntermediateRenderer* renderer = m_BatchRenderers.back();
        m_BatchRenderers.pop_back();
        renderer->ReleaseDrawRecords();
    }
    m_BatchRenderers.clear_dealloc();
    Super::CleanupBeforeDestroy();
    // A canvas destroyed while listed anywhere must not be reached again.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveCanvas(this);
    if (m_ParentCanvas != nullptr)
        RemoveFrom(m_ParentCanvas->m_ChildCanvases, this);
    // Children that found no other parent become top-level canvases.
    dynamic_array<Canvas*> orphans(kMemTempAlloc);
    // Works on a copy, because the child list is freed before the children are moved.
    for (Canvas* child : m_ChildCanvases)
        orphans.push_back(child);
    m_ChildCanvases.clear_dealloc();
    m_ParentCanvas = nullptr;
    for (Canvas* child : orphans)
    {
        // With no parent, JoinPlace puts the child in the manager's list. The link is cleared for
        // children outside the manager too, so that none keeps a pointer to this canvas.
        child->m_ParentCanvas = nullptr;
        if (child->IsAddedToManager())
            child->JoinPlace();
    }
}

void Canvas::ReleaseBatchResources()
{
    ReleaseBatchSet();
    // Makes the next UpdateCanvas build everything again, including the buffers just given up.
    MarkOrderAndBatchesDirty();
}

// Sets up what all canvases share: the change systems, the hierarchy message, the device callback,
// the manager and the renderer host. CleanupClass takes it down again.
void Canvas::InitializeClass()
{
    s_TRSSystem = TransformChangeDispatch::RegisterSystem("gTransformGlobalTRSChangeSystem",
        TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) | TransformChangeFlag(kChangeScale));
    s_SiblingSystem = TransformChangeDispatch::RegisterSystem("gSiblingHierarchyChangeSystem", TransformChangeFlag(kChangeSiblingOrder));
    s_ParentSystem = TransformHierarchyChangeDispatch::RegisterSystem("gParentHierarchyChangeSystem", kHierarchyParentChanged, FindParentCanvasForTransforms);
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kCanvasHierarchyChanged, OnCanvasHierarchyChanged, nullptr);
    GetGlobalCallbacks().gfxDeviceEvent.Register(ReleaseBatchResourcesOnDeviceShutdown);
    CreateCanvasManager();
    InstallRendererHost();
}

void Canvas::InstallRendererHost()
{
    SetCanvasRendererHost(&kRendererHost);
}

void Canvas::CleanupClass()
{
    // The device callback and the renderer host both use the manager, so they are disconnected
    // before it is destroyed.
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(ReleaseBatchResourcesOnDeviceShutdown);
    SetCanvasRendererHost(nullptr);
    DestroyCanvasManager();
    if (gTransformHierarchyChangeDispatch != nullptr)
        TransformHierarchyChangeDispatch::UnregisterSystem(s_ParentSystem);
    if (gTransformChangeDispatch != nullptr)
    {
        TransformChangeDispatch::UnregisterSystem(s_SiblingSystem);
        TransformChangeDispatch::UnregisterSystem(s_TRSSystem);
    }
}
}

void RegisterCanvasType()
{
    // The two callbacks tie the shared setup and teardown to the registered class, so they are
    // filled in before the registration.
    ClassCallbacks callbacks;
    callbacks.initialize = UI::Canvas::InitializeClass;
    callbacks.cleanup = UI::Canvas::CleanupClass;
    RegisterObjectClass<UI::Canvas>({ "Canvas", "UI", "UI", 223, kConcreteClass }, callbacks);
}
