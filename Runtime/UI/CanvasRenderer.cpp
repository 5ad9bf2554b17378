/*
 * Turns changes to one UI element's look or place into updates of the records its canvas draws
 * from. A setter stores the value, ORs bits into m_DirtyFlags and asks the installed host to queue
 * the renderer; SyncToCanvas later copies just the marked parts through SyncRecord and flags the
 * canvas batches. Changes to parent, sibling order or nesting instead flag the canvas order as
 * dirty, and InsertIntoCanvas then attaches the renderer's entries during the rebuild. Transform
 * changes arrive through three change systems registered in InitializeClass and drained by
 * FlushTransformChanges. Teardown has to detach the record handles while m_Canvas and the counted
 * shares are still intact.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/UI/Canvas.h"

TypeRecord UI::CanvasRenderer::s_TypeRecord {};

namespace UI
{
namespace
{
// Borrowed pointer: the table is not copied, so it must outlive its installation. Null means no
// canvas code is present, and the functions here test for that before calling through it.
const CanvasRendererHost* s_Host = nullptr;
// The three handles stay at -1 until InitializeClass registers the systems. A valid handle is also
// the system's bit number in a hierarchy's hasChangedMask, which ConsumeOwnTransformChanges relies
// on.
TransformChangeSystemHandle s_TransformSystem = -1;
TransformChangeSystemHandle s_ParentSystem = -1;
TransformChangeSystemHandle s_SiblingSystem = -1;

// The renderers on the transforms a system reports changed; clears the system's bits.
template<class Visit>
void ForEachChangedRenderer(TransformChangeSystemHandle system, Visit visit)
{
    if (system < 0 || gTransformChangeDispatch == nullptr)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransforms(system, changed);
    for (const TransformAccess& access : changed)
    {
        // A reported transform need not carry a renderer, so each step from transform to game
        // object to component may yield null and the entry is then skipped.
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        Component* renderer = gameObject != nullptr ? gameObject->QueryComponentByType(&CanvasRenderer::s_TypeRecord) : nullptr;
        if (renderer != nullptr)
            visit(*static_cast<CanvasRenderer*>(renderer));
    }
}

// Callbacks are registered against CanvasRenderer's type record, which is what makes the
// static_cast of the receiver valid here and in the next callback.
void OnCanvasGroupChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void OnCanvasHierarchyChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// Null when there is no canvas or no host, so callers test the block before touching it.
CanvasRenderDataBlock* RenderDataOf(Canvas* canvas)
{
    return canvas != nullptr && s_Host != nullptr ? s_Host->getRenderData(*canvas) : nullptr;
}
}

void SetCanvasRendererHost(const CanvasRendererHost* host)
{
    s_Host = host;
}

const CanvasRendererHost* GetCanvasRendererHost()
{
    return s_Host;
}

CanvasRenderer::CanvasRenderer(MemLabelId label)
    : Component(label), m_MeshBounds(EmptyMinMaxAABB()), m_Materials(kMemDynamicArray), m_PopMaterials(kMemDynamicArray)
{
}

// CleanupBeforeDestroy releases the mesh data and nulls the pointer, so the reference is dropped
// here only if that step did not run.
CanvasRenderer::~CanvasRenderer()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
}

// Bits accumulate until a sync succeeds. They are recorded even when Queue gives up, so a change
// made without a canvas is not lost and goes out with a later sync.
void CanvasRenderer::MarkDirty(uint16_t flags)
{
    m_DirtyFlags = static_cast<uint16_t>(m_DirtyFlags | flags);
    Queue();
}

void CanvasRenderer::Queue()
{
    if (m_Canvas == nullptr || s_Host == nullptr)
        return;
    // A canvas whose game object is missing or inactive gets no sync requests; the dirty bits
    // simply wait on the renderer.
    GameObject* canvasObject = m_Canvas->GetGameObjectPtr();
    if (canvasObject == nullptr || !canvasObject->IsActive())
        return;
    s_Host->queueSync(*m_Canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // Marked even when unchanged: managed code relies on a set colour reaching the canvas.
    m_Color = color;
    MarkDirty(kColorChangeMask);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (m_Cull == cull)
        return;
    m_Cull = cull;
    MarkDirty(kCullChangeMask);
}

void CanvasRenderer::SetCullTransparentMesh(bool cull)
{
    if (m_CullTransparentMesh == cull)
        return;
    m_CullTransparentMesh = cull;
    MarkDirty(kCullChangeMask);
}

// The early return needs clipping to be on already. After DisableRectClipping the old rectangle is
// still stored, so enabling the same one again must still mark the change.
void CanvasRenderer::EnableRectClipping(const float rect[4])
{
    if (m_RectClipping && std::equal(rect, rect + 4, m_ClipRect))
        return;
    m_RectClipping = true;
    std::copy(rect, rect + 4, m_ClipRect);
    MarkDirty(kClippingChangeMask);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    MarkDirty(kClippingChangeMask);
}

// Returns true only if a slot really changed, which is the caller's cue to mark the renderer
// dirty. The list is never grown here: with a count of 2, indices 0 and 1 work and index 2 logs an
// error, so the count must be set first.
bool CanvasRenderer::SetMaterialIn(dynamic_array<InstanceID>& materials, InstanceID material, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= materials.size())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed setting material. Index is out of bounds.");
        return false;
    }
    if (materials[static_cast<size_t>(index)] == material)
        return false;
    materials[static_cast<size_t>(index)] = material;
    return true;
}

void CanvasRenderer::SetMaterial(InstanceID material, int32_t index)
{
    if (SetMaterialIn(m_Materials, material, index))
        MarkDirty(kMaterialsChangeMask);
}

void CanvasRenderer::SetPopMaterial(InstanceID material, int32_t index)
{
    if (SetMaterialIn(m_PopMaterials, material, index))
        MarkDirty(kMaterialsChangeMask);
}

// An index out of range gives 0, the same value as a slot that was never filled.
InstanceID CanvasRenderer::GetMaterial(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Materials.size() ? m_Materials[static_cast<size_t>(index)] : 0;
}

InstanceID CanvasRenderer::GetPopMaterial(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_PopMaterials.size() ? m_PopMaterials[static_cast<size_t>(index)] : 0;
}

// Negative counts are treated as 0, so -3 empties the list. Slots added by growing hold 0, and an
// unchanged size returns false so that no sync is queued.
bool CanvasRenderer::ResizeMaterials(dynamic_array<InstanceID>& materials, int32_t count)
{
    const size_t wanted = static_cast<size_t>(std::max(count, 0));
    if (materials.size() == wanted)
        return false;
    materials.resize_initialized(wanted, 0);
    return true;
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    if (ResizeMaterials(m_Materials, count))
        MarkDirty(kMaterialsChangeMask);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    if (ResizeMaterials(m_PopMaterials, count))
        MarkDirty(kMaterialsChangeMask);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    TextureID id;
    Vector4f texelSize(0, 0, 0, 0);
    bool alpha8 = false;
    if (texture != nullptr)
    {
        id = texture->GetTextureID();
        const float width = static_cast<float>(texture->GetDataWidth());
        const float height = static_cast<float>(texture->GetDataHeight());
        // Holds the reciprocal size followed by the size: a 256 by 128 texture gives (0.00390625,
        // 0.0078125, 256, 128). A zero dimension gives 0 instead of a division by zero.
        texelSize = Vector4f(width > 0 ? 1.0f / width : 0.0f, height > 0 ? 1.0f / height : 0.0f, width, height);
        // The type test must come first, because the cast to Texture2D is valid only for textures
        // derived from it.
        alpha8 = texture->IsDerivedFrom(&Texture2D::s_TypeRecord) && texture->GetDimension() == 2
            && static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
    }
    const bool changed = id != m_Texture || alpha8 != m_Alpha8;
    m_Texture = id;
    m_TexelSize = texelSize;
    m_Alpha8 = alpha8;
    if (changed)
        MarkDirty(kMaterialsChangeMask);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const TextureID id = texture != nullptr ? texture->GetTextureID() : TextureID();
    if (id == m_AlphaTexture)
        return;
    m_AlphaTexture = id;
    MarkDirty(kMaterialsChangeMask);
}

// There is no test for an unchanged mesh: passing the same one again takes its current data and
// bounds anew and marks the renderer.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    m_MeshBounds = EmptyMinMaxAABB();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetBounds();
        // Converts centre and half-size to corners: a centre of 5 with an extent of 2 on one axis
        // becomes 3 to 7.
        m_MeshBounds = MinMaxAABB(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent);
        // This only warns. The mesh is kept whole, and the limit is applied wherever submeshes are
        // counted or copied into a record.
        if (mesh->GetSubMeshCount() > kMaxCanvasSubMeshes)
            LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                mesh->GetName(), static_cast<int32_t>(kMaxCanvasSubMeshes));
    }
    MarkDirty(kMeshChangeMask);
}

// Cull switches and clipping keep their values. The mask includes kSyncWhileInactive, so
// SyncToCanvas lets the cleared state through to the records even if the element itself is
// inactive.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Materials.clear();
    m_Texture = TextureID();
    m_AlphaTexture = TextureID();
    m_TexelSize = Vector4f(0, 0, 0, 0);
    m_Alpha8 = false;
    MarkDirty(kClearChangeMask);
}

// The pop instruction concerns a second entry in the canvas, so changing it dirties the order
// instead of a field of the existing record.
void CanvasRenderer::SetHasPopInstruction(bool pop)
{
    if (m_HasPopInstruction == pop)
        return;
    m_HasPopInstruction = pop;
    MarkCanvasOrderDirty(m_Canvas);
}

void CanvasRenderer::MarkCanvasOrderDirty(Canvas* canvas) const
{
    if (CanvasRenderDataBlock* block = RenderDataOf(canvas))
        block->flags |= kCanvasOrderDirty;
}

// The given canvas is not marked, so callers that need that do it themselves. For nested canvases
// A > B > C, called with C, an empty B is marked and passed, then A is marked and ends the walk if
// it holds records.
void CanvasRenderer::MarkAncestorOrdersDirty(Canvas& canvas) const
{
    if (s_Host == nullptr)
        return;
    for (Canvas* ancestor = s_Host->getParentCanvas(canvas); ancestor != nullptr; ancestor = s_Host->getParentCanvas(*ancestor))
    {
        CanvasRenderDataBlock* block = s_Host->getRenderData(*ancestor);
        block->flags |= kCanvasOrderDirty;
        if (!block->records.empty())
            break;
    }
}

Canvas* CanvasRenderer::FindNearestCanvas() const
{
    GameObject* gameObject = GetGameObjectPtr();
    // Starts at the renderer's own transform, so a canvas on the same object wins. The continue
    // below still advances to the parent, and a canvas not added to the manager is passed over in
    // favour of one further up.
    for (Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Canvas* canvas = static_cast<Canvas*>(owner->QueryComponentByType(&Canvas::s_TypeRecord));
        if (canvas != nullptr && canvas->IsAddedToManager())
            return canvas;
    }
    return nullptr;
}

// Dropping the queued sync keeps the canvas from holding a request for a renderer that has left
// it. Since the counts are zeroed without touching the canvas totals, DetachHandles must run first
// wherever the share has to be subtracted.
void CanvasRenderer::LeaveCanvas()
{
    if (m_Canvas != nullptr && s_Host != nullptr)
        s_Host->dropSync(*m_Canvas, *this);
    m_CountedVertices = 0;
    m_CountedIndices = 0;
}

// The old canvas must be left before m_Canvas is overwritten, as LeaveCanvas uses it to find the
// queue to drop from.
void CanvasRenderer::ChangeCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    LeaveCanvas();
    m_Canvas = canvas;
}

void CanvasRenderer::InsertIntoCanvas(CanvasRenderer& renderer, Canvas& canvas, bool pop)
{
    CanvasRenderDataBlock* block = RenderDataOf(&canvas);
    if (block == nullptr)
        return;
    renderer.ChangeCanvas(&canvas);
    AttachCanvasHandle(*block, pop ? renderer.m_PopHandle : renderer.m_MainHandle);
    // With the counts at zero, the next sync subtracts nothing and adds the full share to the
    // totals.
    renderer.m_CountedVertices = 0;
    renderer.m_CountedIndices = 0;
    // A new entry has none of this renderer's state yet, so the mask sets every copy bit. It
    // leaves out kSyncWhileInactive, so an inactive renderer keeps the bits until it is active.
    renderer.MarkDirty(kInsertionMask);
}

// Replaces this renderer's old share of the block totals with its current one. With a total of
// 100, an old share of 40 and a 24-vertex mesh that also has a pop entry, the new share is 48 and
// the total becomes 108. Repeating the call on the same block changes nothing, so several sync
// steps may each call it.
void CanvasRenderer::UpdateCountedGeometry(CanvasRenderDataBlock& block)
{
    int32_t vertices = 0;
    int32_t indices = 0;
    // A culled renderer, or one without a mesh, has a share of zero.
    if (!m_Cull && m_MeshData != nullptr)
    {
        const size_t count = std::min<size_t>(m_MeshData->subMeshes.size(), kMaxCanvasSubMeshes);
        for (size_t i = 0; i < count; ++i)
        {
            vertices += static_cast<int32_t>(m_MeshData->subMeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_MeshData->subMeshes[i].indexCount);
        }
    }
    // The pop entry uses the same mesh a second time, so the geometry counts double.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    // The totals are unsigned, so a share larger than the total is clamped to 0 instead of
    // wrapping to a huge number.
    if (block.vertexTotal < static_cast<uint32_t>(m_CountedVertices))
        block.vertexTotal = 0;
    else
        block.vertexTotal -= static_cast<uint32_t>(m_CountedVertices);
    if (block.indexTotal < static_cast<uint32_t>(m_CountedIndices))
        block.indexTotal = 0;
    else
        block.indexTotal -= static_cast<uint32_t>(m_CountedIndices);
    block.vertexTotal += static_cast<uint32_t>(vertices);
    block.indexTotal += static_cast<uint32_t>(indices);
    m_CountedVertices = vertices;
    m_CountedIndices = indices;
}

// A submesh needs a material to be drawn: three submeshes with two materials give 2. SyncRecord
// recomputes this in both the mesh step and the materials step, because either side can change the
// minimum.
int32_t CanvasRenderer::ClampedSubMeshCount(const dynamic_array<InstanceID>& materials) const
{
    if (m_MeshData == nullptr)
        return 0;
    const size_t count = std::min({ m_MeshData->subMeshes.size(), materials.size(), static_cast<size_t>(kMaxCanvasSubMeshes) });
    return static_cast<int32_t>(count);
}

void CanvasRenderer::SyncToCanvas()
{
    // Returning here or just below leaves the dirty bits set, so the pending changes survive until
    // the renderer is attached and allowed to sync.
    if (!m_MainHandle.IsAttached() || m_DirtyFlags == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (!active && (m_DirtyFlags & kSyncWhileInactive) == 0)
        return;
    CanvasRenderDataBlock& block = *m_MainHandle.renderData;
    // One snapshot serves both records, so the main and pop entries receive the same set of
    // changes before the word is cleared.
    const uint16_t flags = m_DirtyFlags;
    SyncRecord(block, m_MainHandle, false, flags);
    if (m_PopHandle.IsAttached())
        SyncRecord(*m_PopHandle.renderData, m_PopHandle, true, flags);
    m_DirtyFlags = 0;
}

void CanvasRenderer::SyncRecord(CanvasRenderDataBlock& block, CanvasRendererHandle& handle, bool pop, uint16_t flags)
{
    // The index is checked against the block's current records, and a handle without a valid entry
    // is skipped.
    if (handle.recordIndex < 0 || static_cast<size_t>(handle.recordIndex) >= block.records.size())
        return;
    CanvasRenderData& record = block.records[static_cast<size_t>(handle.recordIndex)];
    // Matrix, canvas bounds and clipping dirty the batches only when this bit is set; the other
    // steps always do. Each change mask in the header carries the bit.
    const bool rebuild = (flags & kRebuildBatches) != 0;
    bool batchesDirty = false;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;

    if (flags & kIndexDirty)
    {
        record.ownIndex = handle.recordIndex;
        batchesDirty = true;
    }
    if ((flags & kTransformDirty) && transform != nullptr)
    {
        // Combines local-to-world with world-to-canvas, so the record's matrix takes mesh
        // positions straight into canvas space.
        MultiplyAffine(block.worldToCanvas, transform->GetLocalToWorldMatrix(), &record.matrix);
        batchesDirty |= rebuild;
    }
    if (flags & kCullDirty)
    {
        UpdateCountedGeometry(block);
        record.cull = m_Cull;
        record.cullTransparent = m_CullTransparentMesh;
        batchesDirty = true;
    }
    const dynamic_array<InstanceID>& materials = pop ? m_PopMaterials : m_Materials;
    if (flags & kMeshDirty)
    {
        UpdateCountedGeometry(block);
        // The record owns a reference separate from the renderer's. Releasing before AddRef is
        // fine even when both point at the same data, since m_MeshData still holds its own count.
        if (record.meshData != nullptr)
            record.meshData->Release();
        record.meshData = m_MeshData;
        if (m_MeshData != nullptr)
        {
            m_MeshData->AddRef();
            const size_t count = std::min<size_t>(m_MeshData->subMeshes.size(), kMaxCanvasSubMeshes);
            for (size_t i = 0; i < count; ++i)
                record.subMeshes[i] = m_MeshData->subMeshes[i];
        }
        record.subMeshCount = ClampedSubMeshCount(materials);
        batchesDirty = true;
    }
    if (flags & kMeshBoundsDirty)
    {
        record.localBounds = m_MeshBounds;
        batchesDirty = true;
    }
    if (flags & kRectBoundsDirty)
    {
        // UpdateCanvasBounds is given only the record, so this step comes after those that refresh
        // its matrix and local bounds.
        UpdateCanvasBounds(record);
        batchesDirty |= rebuild;
    }
    if (flags & kClippingDirty)
    {
        record.clipping = m_RectClipping;
        std::copy(m_ClipRect, m_ClipRect + 4, record.clipRect);
        batchesDirty |= rebuild;
    }
    if (flags & kColorDirty)
    {
        record.color = m_Color;
        batchesDirty = true;
    }
    if (flags & kInheritedAlphaDirty)
    {
        // The alpha product stops short of the canvas's own transform. Without a host or a
        // transform the element counts as fully opaque.
        Transform* stop = m_Canvas != nullptr && m_Canvas->GetGameObjectPtr() != nullptr ? m_Canvas->GetGameObject().QueryTransform() : nullptr;
        record.inheritedAlpha = s_Host != nullptr && transform != nullptr ? s_Host->groupAlpha(*transform, stop) : 1.0f;
        batchesDirty = true;
    }
    if (flags & kMaterialsDirty)
    {
        const size_t count = std::min<size_t>(materials.size(), kMaxCanvasSubMeshes);
        // Runs over all slots, not just the filled ones, so that materials left from a longer list
        // are reset to 0.
        for (size_t i = 0; i < kMaxCanvasSubMeshes; ++i)
            record.materials[i] = i < count ? materials[i] : 0;
        record.subMeshCount = ClampedSubMeshCount(materials);
        record.texture = m_Texture;
        record.alphaTexture = m_AlphaTexture;
        record.texelSize = m_TexelSize;
        record.alpha8 = m_Alpha8;
        batchesDirty = true;
    }
    if (batchesDirty)
        block.flags |= kCanvasBatchesDirty;
}

void CanvasRenderer::DetachHandles()
{
    if (!m_MainHandle.IsAttached() && !m_PopHandle.IsAttached())
        return;
    // The batch job may still be using the records, so it has to finish before entries are
    // removed.
    if (m_Canvas != nullptr && s_Host != nullptr)
        s_Host->completeBatchFence(*m_Canvas);
    CanvasRenderDataBlock* block = m_MainHandle.IsAttached() ? m_MainHandle.renderData : m_PopHandle.renderData;
    // Take this renderer's share out of the totals before its entries go.
    const bool wasCulled = m_Cull;
    // A culled renderer counts as zero, so forcing the flag makes UpdateCountedGeometry subtract
    // the old share and add nothing. The real setting is restored right after.
    m_Cull = true;
    UpdateCountedGeometry(*block);
    m_Cull = wasCulled;
    DetachCanvasHandle(m_MainHandle);
    DetachCanvasHandle(m_PopHandle);
}

void CanvasRenderer::RefindCanvas()
{
    Canvas* canvas = FindNearestCanvas();
    ChangeCanvas(canvas);
    // Read from the handle, not from m_Canvas: the main entry can still sit in the previous
    // canvas, whose order must then be rebuilt as well as the new one's.
    CanvasRenderDataBlock* mainBlock = m_MainHandle.renderData;
    if (canvas != nullptr)
    {
        CanvasRenderDataBlock* block = RenderDataOf(canvas);
        if (block != nullptr)
            block->flags |= kCanvasOrderDirty;
        if (mainBlock != nullptr && mainBlock != block)
            mainBlock->flags |= kCanvasOrderDirty;
        MarkAncestorOrdersDirty(*canvas);
        return;
    }
    // With no canvas above, the block still holding the entry is told to rebuild its order. If
    // there is no entry either, the change is only recorded in the dirty bits, as Queue does
    // nothing without a canvas.
    if (mainBlock != nullptr)
        mainBlock->flags |= kCanvasOrderDirty;
    else
        MarkDirty(kTransformChangeMask);
}

void CanvasRenderer::OnTransformChanged()
{
    // On a pixel-snapping canvas a plain move also sends the dimensions message, and its listeners
    // run before the transform bits are marked.
    if (m_Canvas != nullptr && s_Host != nullptr && s_Host->isPixelSnapping(*m_Canvas))
    {
        MessageData data;
        GetGameObject().SendMessageAny(kRectTransformDimensionsChange, data);
    }
    MarkDirty(kTransformChangeMask);
}

void CanvasRenderer::OnSiblingChanged()
{
    if (m_MainHandle.IsAttached())
        m_MainHandle.renderData->flags |= kCanvasOrderDirty;
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    MarkDirty(kGroupChangeMask);
}

// Ancestors are marked first because the walk starts from m_Canvas, which is then forgotten. The
// handles stay attached; until a canvas is set again, changes gather in the dirty word without
// being queued.
void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas != nullptr)
        MarkAncestorOrdersDirty(*m_Canvas);
    LeaveCanvas();
    m_Canvas = nullptr;
}

// Parent changes go first so that m_Canvas is up to date when the move step asks about pixel
// snapping and queues a sync.
void CanvasRenderer::FlushTransformChanges()
{
    ForEachChangedRenderer(s_ParentSystem, [](CanvasRenderer& renderer) { renderer.RefindCanvas(); });
    ForEachChangedRenderer(s_SiblingSystem, [](CanvasRenderer& renderer) { renderer.OnSiblingChanged(); });
    ForEachChangedRenderer(s_TransformSystem, [](CanvasRenderer& renderer) { renderer.OnTransformChanged(); });
}

// Sets only the move and sibling systems; the parent system is registered for the component type
// in InitializeClass. When interest is withdrawn, a transform without a hierarchy has nothing to
// clear.
void CanvasRenderer::SetTransformInterest(bool interested)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr || gTransformChangeDispatch == nullptr || (!interested && !transform->HasHierarchy()))
        return;
    const TransformAccess access = interested ? transform->GetTransformAccess() : transform->GetTransformAccessNoSync();
    if (s_TransformSystem >= 0)
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_TransformSystem, interested);
    if (s_SiblingSystem >= 0)
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_SiblingSystem, interested);
}

void CanvasRenderer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Runs once per active period, because Deactivate resets the flag. Reactivation therefore
    // restores the transform interest and marks the matrix again.
    if (!m_Registered)
    {
        m_Registered = true;
        SetTransformInterest(true);
        MarkDirty(kFirstRegistrationMask);
    }
    // An attached main handle means the canvas already has this renderer's entry, so no search or
    // order rebuild is needed.
    if ((mode & 1) != 0 || m_MainHandle.IsAttached())
        return;
    Canvas* canvas = FindNearestCanvas();
    ChangeCanvas(canvas);
    if (canvas == nullptr)
        return;
    MarkCanvasOrderDirty(canvas);
    MarkAncestorOrdersDirty(*canvas);
}

void CanvasRenderer::ConsumeOwnTransformChanges()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccessNoSync();
    uint64_t& changed = access.hierarchy->hasChangedMask[access.index];
    auto take = [&changed](TransformChangeSystemHandle system) {
        if (system < 0)
            return false;
        // System 5, for example, owns bit 0x20. Only that bit is cleared, so changes pending for
        // other systems on the same transform stay reported.
        const uint64_t bit = uint64_t(1) << system;
        const bool pending = (changed & bit) != 0;
        changed &= ~bit;
        return pending;
    };
    // All three bits are taken before any is acted on, and the canvas is found again before a move
    // is marked so that the sync is queued on the right one.
    const bool parentChanged = take(s_ParentSystem);
    const bool siblingChanged = take(s_SiblingSystem);
    const bool moved = take(s_TransformSystem);
    if (parentChanged || siblingChanged)
        RefindCanvas();
    if (moved)
        MarkDirty(kTransformChangeMask);
}

void CanvasRenderer::Deactivate(int32_t mode)
{
    if (m_Registered)
    {
        m_Registered = false;
        // Pending changes are consumed before interest is withdrawn, so a move or reparenting made
        // just before deactivation is still acted on.
        if (mode == 0)
            ConsumeOwnTransformChanges();
        SetTransformInterest(false);
    }
    Super::Deactivate(mode);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    MarkCanvasOrderDirty(m_Canvas);
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    // Has to precede LeaveCanvas, which zeroes the counts this call subtracts from the totals. If
    // the handles are already detached it returns at once, so running both this and
    // WillDestroyComponent is harmless.
    DetachHandles();
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    m_MeshBounds = EmptyMinMaxAABB();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Materials.clear();
    m_Texture = TextureID();
    m_AlphaTexture = TextureID();
    // Nothing is left to sync, and no bits should carry over from the discarded state.
    m_DirtyFlags = 0;
    LeaveCanvas();
    Super::CleanupBeforeDestroy();
}

void CanvasRenderer::WillDestroyComponent()
{
    // While the canvas is still known, so its batch job can be completed first.
    DetachHandles();
    LeaveCanvas();
    m_Canvas = nullptr;
    Super::WillDestroyComponent();
}

void CanvasRenderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kCanvasGroupChanged, OnCanvasGroupChangedMessage, nullptr);
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kCanvasHierarchyChanged, OnCanvasHierarchyChangedMessage, nullptr);
    s_TransformSystem = TransformChangeDispatch::RegisterSystem("gCanvasRendererTransformGlobalTRSChangeSystem",
        TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) | TransformChangeFlag(kChangeScale));
    // Registered by component type, unlike the other two, so SetTransformInterest does not deal
    // with it.
    s_ParentSystem = TransformChangeDispatch::RegisterSystemForType("gCanvasRendererParentHierarchyChangeSystem", &s_TypeRecord, TransformChangeFlag(kChangeParent));
    s_SiblingSystem = TransformChangeDispatch::RegisterSystem("gCanvasRendererSiblingHierarchyChangeSystem", TransformChangeFlag(kChangeSiblingOrder));
}

void CanvasRenderer::CleanupClass()
{
    TransformChangeDispatch::UnregisterSystem(s_TransformSystem);
    TransformChangeDispatch::UnregisterSystem(s_ParentSystem);
    TransformChangeDispatch::UnregisterSystem(s_SiblingSystem);
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", 0x800000);
    // Pads after the one-byte bool so that whatever follows in the stream starts aligned.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
}

// Passes the static setup and teardown functions to class registration; the message callbacks and
// change systems exist only once InitializeClass has run.
void RegisterCanvasRendererType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = UI::CanvasRenderer::InitializeClass;
    callbacks.cleanup = UI::CanvasRenderer::CleanupClass;
    RegisterObjectClass<UI::CanvasRenderer>({ "CanvasRenderer", "UI", "UI", 222, kConcreteClass }, callbacks);
}
