/*
 * Builds blank canvas records, derives their canvas-space bounds, and ties renderer handles to
 * them. Attaching adds a record and a list entry; detaching blanks both in place, so the indices
 * held by other handles stay valid until the order is rebuilt. Mesh references are counted by
 * hand, so each release here is followed by nulling the pointer, which keeps a record from
 * releasing twice.
 */
#include "Runtime/UI/Batching/CanvasRenderData.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kFlatTolerance = 0.001f;
}

MinMaxAABB EmptyMinMaxAABB()
{
    return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
}

bool IsEmptyMinMaxAABB(const MinMaxAABB& box)
{
    // The negated comparisons make a box with a NaN corner count as empty too. A box whose minimum
    // equals its maximum, such as a flat rectangle with z from 0 to 0, is not empty.
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

void EncapsulateMinMaxAABB(MinMaxAABB& box, const MinMaxAABB& other)
{
    // Adding an empty box changes nothing, because +infinity loses every fmin and -infinity every
    // fmax. Both functions also pass over a NaN when the other operand is a number.
    box.m_Min = Vector3f(std::fmin(box.m_Min.x, other.m_Min.x), std::fmin(box.m_Min.y, other.m_Min.y), std::fmin(box.m_Min.z, other.m_Min.z));
    box.m_Max = Vector3f(std::fmax(box.m_Max.x, other.m_Max.x), std::fmax(box.m_Max.y, other.m_Max.y), std::fmax(box.m_Max.z, other.m_Max.z));
}

CanvasRenderData::CanvasRenderData()
{
    // Has to come first, as it wipes the whole object, padding included; the fields whose blank
    // value is not zero are set after it.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    for (SubMesh& subMesh : subMeshes)
        subMesh = SubMesh();
    matrix = Matrix4x4f::identity;
    localBounds = EmptyMinMaxAABB();
    canvasBounds = EmptyMinMaxAABB();
    color = ColorRGBAf(1, 1, 1, 1);
    inheritedAlpha = 1.0f;
    flat = 1;
}

void UpdateCanvasBounds(CanvasRenderData& record)
{
    // An empty box stays empty: its infinite corners would turn into NaN through the matrix.
    if (IsEmptyMinMaxAABB(record.localBounds))
        record.canvasBounds = EmptyMinMaxAABB();
    else
        record.canvasBounds = TransformAABBSlow(record.localBounds, record.matrix);
    const Vector3f& low = record.canvasBounds.m_Min;
    const Vector3f& high = record.canvasBounds.m_Max;
    // Negating half of the bounds turns a 2D overlap test into four less-or-equal comparisons: one
    // record's first four lanes against another's last four. A box from (1, 2) to (5, 6) gives 1,
    // 2, -5, -6 and 5, 6, -1, -2.
    const float lanes[8] = { low.x, low.y, -high.x, -high.y, high.x, high.y, -low.x, -low.y };
    std::memcpy(record.lanes, lanes, sizeof(lanes));
    record.flat = std::fabs(low.z) <= kFlatTolerance && std::fabs(high.z) <= kFlatTolerance;
}

CanvasRenderDataBlock::CanvasRenderDataBlock()
    : worldToCanvas(Matrix4x4f::identity), handles(kMemDynamicArray), records(kMemDynamicArray)
{
}

void AttachCanvasHandle(CanvasRenderDataBlock& block, CanvasRendererHandle& handle)
{
    handle.renderData = &block;
    // Both positions are read before the pushes. They can differ, because a nested canvas adds a
    // record but no handle: after one renderer and one nested canvas, the next renderer gets
    // record 2 and list entry 1.
    handle.recordIndex = static_cast<int32_t>(block.records.size());
    handle.handleIndex = static_cast<int32_t>(block.handles.size());
    handle.absoluteDepth = -1;
    block.records.push_back(CanvasRenderData());
    block.records.back().ownIndex = handle.recordIndex;
    block.handles.push_back(&handle);
}

void DetachCanvasHandle(CanvasRendererHandle& handle)
{
    // Entries of destroyed renderers point here until the next order rebuild drops them.
    static CanvasRendererHandle s_DetachedHandle;
    CanvasRenderDataBlock* block = handle.renderData;
    if (block == nullptr)
        return;
    if (handle.recordIndex >= 0 && static_cast<size_t>(handle.recordIndex) < block->records.size())
    {
        CanvasRenderData& record = block->records[static_cast<size_t>(handle.recordIndex)];
        if (record.meshData != nullptr)
            record.meshData->Release();
        record.meshData = nullptr;
        record.subMeshCount = 0;
        record.cull = 1;
    }
    if (handle.handleIndex >= 0 && static_cast<size_t>(handle.handleIndex) < block->handles.size())
        block->handles[static_cast<size_t>(handle.handleIndex)] = &s_DetachedHandle;
    block->flags |= kCanvasOrderDirty | kCanvasBatchesDirty;
    handle.Detach();
}

void ReleaseCanvasRecords(CanvasRenderDataBlock& block, bool freeStorage)
{
    for (CanvasRendererHandle* handle : block.handles)
        handle->Detach();
    for (CanvasRenderData& record : block.records)
    {
        if (record.meshData != nullptr)
            record.meshData->Release();
        record.meshData = nullptr;
    }
    if (freeStorage)
    {
        block.handles.clear_dealloc();
        block.records.clear_dealloc();
    }
    else
    {
        block.handles.clear();
        block.records.clear();
    }
    block.vertexTotal = 0;
    block.indexTotal = 0;
    block.flags = 0;
}

UI::CanvasBuffers::~CanvasBuffers()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (vertexBuffer != nullptr)
        device.DeleteBuffer(vertexBuffer);
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
}

CanvasBatchSet::CanvasBatchSet()
    : batches(kMemDynamicArray), drawCalls(kMemDynamicArray), bounds(EmptyMinMaxAABB())
{
}
