/*
 * Keeps a mesh's geometry on the CPU and mirrors it into device buffers. An edit typically moves
 * to a private copy of the shared data if someone else holds it, changes that copy, drops stale
 * skin caches, sets dirty flags and notifies the users. The upload reads those flags, creates,
 * updates or deletes the stream and index buffers, and clears the flags. Serialization stores the
 * geometry raw or compressed, converts older layouts on reading and replaces inconsistent data
 * with an empty mesh. Extraction and bounds read the same shared data through its channel layout.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Compression/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshDataCheck.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/TriangleStripToList.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Stored/StoredMatrix.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Mesh::s_TypeRecord {};

namespace
{
// The two channels that together form one BoneWeights4 per vertex, which is why they are added,
// removed and placed in a stream as a pair.
const uint32_t kSkinChannels = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// A format other than the 32-bit one counts as two bytes, so the result is never zero and can be a
// divisor even before the format has been checked.
uint32_t IndexSize(uint32_t indexFormat)
{
    return indexFormat == kIndexFormat32 ? 4 : 2;
}

// Copies bytes instead of dereferencing a cast pointer, so the index need not be aligned. The
// range is not tested here: the caller must know that index i lies inside the buffer.
uint32_t ReadIndex(const uint8_t* indices, uint32_t indexFormat, uint32_t i)
{
    if (indexFormat == kIndexFormat32)
    {
        uint32_t index;
        std::memcpy(&index, indices + size_t(i) * 4, 4);
        return index;
    }
    uint16_t index;
    std::memcpy(&index, indices + size_t(i) * 2, 2);
    return index;
}
}

// fetch_sub returns the count before the subtraction, so equality means that this call dropped the
// last references: with 3 held, Release(3) deletes while Release(1) leaves 2. The acquire-release
// order makes the writes of other holders visible before the delete.
void SharedMeshData::Release(int32_t count)
{
    if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
        DeleteObjectWithLabel(this, kMemGeometry);
}

// Deletes the record without calling ReleaseBuffers, so whoever owns the device buffers has to
// release them beforehand, as the mesh destructor does.
void SharedMeshRenderingData::Release(int32_t count)
{
    if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
        DeleteObjectWithLabel(this, kMemGeometry);
}

// The pointers are reset as their buffers go, because CleanupBeforeDestroy and the destructor can
// both call this for the same record and the second call must find nothing to delete.
void SharedMeshRenderingData::ReleaseBuffers(GfxDevice& device)
{
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
    for (VertexStreamSource& stream : streams)
    {
        if (stream.buffer != nullptr)
        {
            // The ID is read from the buffer's own description, so it has to be given back before
            // the buffer is deleted.
            if (stream.buffer->desc.bufferID != 0)
                device.FreeComputeBufferID(stream.buffer->desc.bufferID);
            device.DeleteBuffer(stream.buffer);
        }
        stream = VertexStreamSource();
    }
    vertexFormat = nullptr;
}

Mesh::Mesh(MemLabelId label)
    : NamedObject(label)
    , m_SharedData(NewObjectWithLabel<SharedMeshData>(kMemGeometry))
    , m_RenderingData(NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry))
    , m_Users(this)
    , m_CollisionMesh(*this)
{
    // Gives a new mesh the same single submesh that Clear leaves behind, so submesh index 0 is
    // valid from the start.
    m_SharedData->subMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // With another reference outstanding the record and its pointers are still in use elsewhere,
    // so the buffers are deleted only when this mesh is the sole holder.
    if (m_RenderingData->GetRefCount() == 1 && IsGfxDevice())
        m_RenderingData->ReleaseBuffers(GetGfxDevice());
    m_RenderingData->Release();
    m_SharedData->Release();
}

void Mesh::CleanupBeforeDestroy()
{
    // Users drop the mesh before their links go, so none keeps a pointer to it.
    NotifyUsers(kDidModifyMeshDelete);
    m_Users.Clear();
    m_AssetUsers.Notify(AssetUserList::kAssetDeleted);
    m_CollisionMesh.Release();
    // Gives the mesh its own record first, so that resetting the pointers below does not alter one
    // that another holder is reading.
    UnshareRenderingData();
    if (IsGfxDevice())
        m_RenderingData->ReleaseBuffers(GetGfxDevice());
    // The CPU data may still be there while its buffers are gone, so both kinds count as not
    // uploaded.
    m_DirtyFlags |= kVertexDataDirty | kIndexDataDirty;
    Super::CleanupBeforeDestroy();
}

void Mesh::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Before the upload, which may drop the CPU copy an unreadable mesh does not keep.
    m_CollisionMesh.Precook(m_MeshUsageFlags);
    // Without a device nothing is uploaded or freed, and the dirty flags that are set wait for a
    // later upload.
    if (IsGfxDevice())
        ProcessAfterLoad(GetGfxDevice());
}

// Adds a reference that the receiver must give back. While it is held, UnshareMeshData makes this
// mesh move to a copy, so the acquired record keeps its contents.
SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireSharedRenderingData() const
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

// Call this before writing to the shared data. A sole holder goes on in place; otherwise the mesh
// moves to a copy and drops its reference on the old record, which the other holders keep reading.
// References and pointers taken from m_SharedData before the call may still point into the old
// record, so fetch them again afterwards.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = NewObjectWithLabel<SharedMeshData>(kMemGeometry, *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// The new record takes over the existing device buffer pointers and creates no buffers, so both
// records name the same ones until the mesh changes its own.
void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry);
    copy->indexBuffer = m_RenderingData->indexBuffer;
    std::copy(m_RenderingData->streams, m_RenderingData->streams + 4, copy->streams);
    copy->vertexFormat = m_RenderingData->vertexFormat;
    m_RenderingData->Release();
    m_RenderingData = copy;
}

void Mesh::SetVertexData(const VertexChannelsInfo& layout, const void* vertices, uint32_t vertexCount)
{
    UnshareMeshData();
    VertexData& data = m_SharedData->vertexData;
    data.channels = layout;
    data.vertexCount = vertexCount;
    // The order counts: channels and vertex count are in place before the streams are derived from
    // them, and dataSize is read for the allocation only after that.
    data.UpdateStreams();
    data.FreeData();
    data.ReallocateData(data.dataSize);
    // Copies the smaller of stride times count and the bytes really allocated, so the copy cannot
    // run past the buffer. With 5 vertices of 12 bytes that is at most 60 bytes, which the caller
    // must supply.
    const size_t size = std::min<size_t>(size_t(data.stride) * vertexCount, data.bytes.size());
    if (size != 0)
        std::memcpy(data.bytes.data(), vertices, size);
    ResetCachedSkinData();
    // The extra bit keeps the mask from being 0, so a layout without channels marks the vertex
    // data dirty as well.
    SetChannelsDirty(data.channelMask | 1u, false);
}

// Replaces the index bytes and the whole submesh list as given, so the caller must pass submeshes
// whose ranges fit the indices and the vertices. The count is in indices, not bytes: 6 indices of
// 16 bits copy 12 bytes.
void Mesh::SetIndexData(MeshIndexFormat format, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, int32_t subMeshCount)
{
    UnshareMeshData();
    const size_t size = size_t(indexCount) * IndexSize(format);
    m_SharedData->indexFormat = format;
    m_SharedData->indexBuffer.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_SharedData->indexBuffer.data(), indices, size);
    m_SharedData->subMeshes.resize_uninitialized(0);
    for (int32_t i = 0; i < subMeshCount; ++i)
        m_SharedData->subMeshes.push_back(subMeshes[i]);
    SetChannelsDirty(0, true);
}

// Frees the CPU bytes without setting a dirty flag or notifying users, so the device buffers stay
// in use.
void Mesh::DiscardVertexData()
{
    UnshareMeshData();
    m_SharedData->vertexData.FreeData();
}

// A non-zero channel mask marks the vertex data as a whole for upload; which bits are set matters
// here only for position, which also drops the per-bone boxes. The collision mesh is marked and
// the users are notified whatever the arguments are, so call this once the edit is complete.
void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_DirtyFlags |= kVertexDataDirty;
    if (indicesChanged)
        m_DirtyFlags |= kIndexDataDirty;
    // Per-bone boxes follow the positions.
    if (indicesChanged || (changedChannels & (1u << kVertexChannelPosition)) != 0)
        m_CachedBoneBounds.clear_dealloc();
    m_CollisionMesh.MarkDirty();
    NotifyUsers(kDidModifyMesh);
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyUsers(kDidModifyMeshBounds);
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetData(this, &Mesh::s_TypeRecord);
    m_Users.SendMessage(message, data);
}

// The value -1 means not scanned yet, as VerifyBoneIndices reads it. The largest index and the
// boxes belong to this mesh, while the influence caches live in the shared record.
void Mesh::ResetCachedSkinData()
{
    m_CachedMaxBoneIndex = -1;
    m_CachedBoneBounds.clear_dealloc();
    m_SharedData->FreeBoneInfluenceCaches();
}

// Scans the skin once and keeps the outcome: -1 is not scanned, -2 is a negative index found, and
// other values are the largest index. Since the scan does not depend on boneCount, later calls
// with other counts reuse it: a largest index of 3 passes for 4 bones and fails for 3. An empty
// skin leaves 0, which passes for one bone and fails for none.
bool Mesh::VerifyBoneIndices(int32_t boneCount)
{
    if (m_CachedMaxBoneIndex == -1)
    {
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        ExtractBoneWeights4(m_SharedData->vertexData, skin);
        int32_t largest = 0;
        for (const BoneWeights4& vertex : skin)
        {
            for (int32_t bone : vertex.boneIndex)
            {
                if (bone < 0)
                {
                    m_CachedMaxBoneIndex = -2;
                    return false;
                }
                largest = std::max(largest, bone);
            }
        }
        m_CachedMaxBoneIndex = largest;
    }
    return m_CachedMaxBoneIndex >= 0 && m_CachedMaxBoneIndex < boneCount;
}

// The cache counts as current when it has as many boxes as there are bind poses, so edits must
// clear it rather than leave old boxes. Without bind poses an empty cache matches at once. After a
// bad bone index it stays empty, so the next call tries, and logs, again.
const dynamic_array<MinMaxAABB>& Mesh::GetCachedBoneBounds()
{
    const dynamic_array<Matrix4x4f>& bindPose = m_SharedData->bindPose;
    if (m_CachedBoneBounds.size() == bindPose.size())
        return m_CachedBoneBounds;
    if (!VerifyBoneIndices(static_cast<int32_t>(bindPose.size())))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Bone index is not within the number of bones.");
        m_CachedBoneBounds.clear_dealloc();
        return m_CachedBoneBounds;
    }
    ComputeBoneBounds(m_SharedData->vertexData, m_Shapes, bindPose, m_CachedBoneBounds);
    return m_CachedBoneBounds;
}

// Counts the stored indices; the triangle lists that an upload adds for strips and quads are not
// part of this buffer.
uint32_t Mesh::GetTotalIndexCount() const
{
    return static_cast<uint32_t>(m_SharedData->indexBuffer.size() / IndexSize(m_SharedData->indexFormat));
}

// Metrics exist for UV sets 0 and 1. Another set logs an error and yields 1, so callers get a
// usable number in either case.
float Mesh::GetMeshMetric(int32_t uvSet) const
{
    if (uvSet == 0 || uvSet == 1)
        return m_MeshMetrics[uvSet];
    LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid uvSetIndex %d for GetMeshMetric on %s", uvSet, GetName());
    return 1.0f;
}

VertexStreamsLayout Mesh::GetStreamLayoutForChannels(uint32_t channels) const
{
    // Skinned or blend-shaped meshes get split streams: channels 0 to 2 in stream 0, channels 3 to
    // 11 (mask 0xFF8) in the next and the skin in the last. If none of channels 3 to 11 is asked
    // for, the skin moves up from stream 2 to stream 1, so no empty stream lies between.
    if ((channels & (1u << kVertexChannelBlendIndices)) != 0 || !m_Shapes.channels.empty())
    {
        VertexStreamsLayout layout = {{0x7, 0, 0, 0}};
        int32_t next = 1;
        if ((channels & 0xFF8) != 0)
            layout.channelMasks[next++] = 0xFF8;
        layout.channelMasks[next] = kSkinChannels;
        return layout;
    }
    VertexStreamsLayout layout = m_SharedData->vertexData.GetStreamMasks();
    // Stream 0 takes those of the 14 channels that streams 1 to 3 do not claim, so a newly added
    // channel lands there. If stream 1 holds 0x8 and the others nothing, stream 0 gets 0x3FF7.
    layout.channelMasks[0] = 0x3FFF & ~(layout.channelMasks[1] | layout.channelMasks[2] | layout.channelMasks[3]);
    return layout;
}

// Adds and removes channels and changes the vertex count in one step; a channel named in both
// masks is kept. Naming a channel that already exists as added forces its format, so the call goes
// ahead even when count and mask stay the same. It sets the dirty flag but notifies nobody, which
// is left to the caller.
void Mesh::ResizeVertexData(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const ChannelFormatDimension* formats)
{
    const VertexData& current = m_SharedData->vertexData;
    const uint32_t newMask = addChannels | (current.channelMask & ~removeChannels);
    const bool formatForced = (addChannels & current.channelMask) != 0;
    if (vertexCount == current.vertexCount && newMask == current.channelMask && !formatForced)
        return;
    // From here on current may refer to the record left behind, so it is not read again.
    UnshareMeshData();
    ResetCachedSkinData();
    m_SharedData->vertexData.Resize(vertexCount, addChannels, removeChannels, GetStreamLayoutForChannels(newMask), formats);
    m_DirtyFlags |= kVertexDataDirty;
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    // Read before the vertex data is emptied, because afterwards the mask may be gone and
    // SetChannelsDirty still has to learn which channels changed.
    const uint32_t oldChannels = data.vertexData.channelMask;
    data.subMeshes.resize_uninitialized(0);
    data.subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    data.indexBuffer.clear_dealloc();
    if (data.vertexData.vertexCount != 0)
    {
        // Keeping the layout means resizing to zero vertices with the same streams. Otherwise a
        // default VertexData is swapped in, and the old bytes go when the temporary ends.
        if (keepVertexLayout)
            data.vertexData.Resize(0, 0, 0, data.vertexData.GetStreamMasks(), DefaultChannelFormats);
        else
        {
            VertexData empty;
            data.vertexData.Swap(empty);
        }
        m_DirtyFlags |= kVertexDataDirty;
    }
    ResetCachedSkinData();
    SetChannelsDirty(oldChannels, true);
}

// A count of 0 removes the skin channels; otherwise they are added in their default format and
// filled. Weights beyond the vertex count are ignored: 10 weights for 8 vertices copy 8.
void Mesh::SetBoneWeights(const BoneWeights4* weights, uint32_t count)
{
    UnshareMeshData();
    ResetCachedSkinData();
    const uint32_t vertexCount = m_SharedData->vertexData.vertexCount;
    if (count == 0)
    {
        ResizeVertexData(vertexCount, 0, kSkinChannels);
        return;
    }
    ResizeVertexData(vertexCount, kSkinChannels, 0);
    // Weights and bone indices share a stream with the weights in front, so the pointer to the
    // weights is also the start of the whole BoneWeights4 row. With another stride the rows would
    // not line up, and the copy is skipped.
    uint32_t stride = 0;
    uint8_t* skin = m_SharedData->vertexData.GetChannelPointer(kVertexChannelBlendWeights, 0, stride);
    // The skin stream holds exactly one BoneWeights4 per vertex.
    if (skin != nullptr && stride == sizeof(BoneWeights4))
        std::memcpy(skin, weights, size_t(std::min(count, vertexCount)) * sizeof(BoneWeights4));
}

// Converts the CPU copy itself and not just the uploaded bytes, so that buffers and channel layout
// keep describing the same data. Channels the device can fetch as they are cause no work.
void Mesh::ApplyDeviceVertexFormats()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Capabilities that cannot fetch even floats were never filled in by a device.
    if (caps.vertexFormatComponentMasks[kChannelFormatFloat32] == 0)
        return;
    const VertexData& current = m_SharedData->vertexData;
    VertexFormatKey key;
    uint32_t changed = 0;
    ResolveDeviceVertexFormats(caps, current, key, changed);
    if (changed == 0)
        return;
    ChannelFormatDimension formats[kShaderChannelCount];
    // Unpacks a key entry: the low 8 bits are the format and the 3 bits from bit 8 the dimension,
    // so 0x0304 gives format 4 and dimension 3.
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
        formats[i] = ChannelFormatDimension{uint8_t(key.channels[i] & 0xff), uint8_t((key.channels[i] >> 8) & 7)};
    UnshareMeshData();
    VertexData converted;
    converted.InitConverted(m_SharedData->vertexData.channelMask, m_SharedData->vertexData, m_SharedData->vertexData.GetStreamMasks(), formats);
    m_SharedData->vertexData.Swap(converted);
    m_DirtyFlags |= kVertexDataDirty;
}

// The steps depend on their order: convert the formats, upload, then drop the CPU copy. Converting
// later would leave buffers in the old format, and dropping earlier would leave nothing to send.
void Mesh::ProcessAfterLoad(GfxDevice& device)
{
    ResetCachedSkinData();
    ApplyDeviceVertexFormats();
    if (m_DirtyFlags & (kVertexDataDirty | kIndexDataDirty))
        UploadMeshData(device);
    if (m_IsReadable || (m_SharedData->vertexData.channelMask & (1u << kVertexChannelBlendIndices)) != 0)
        return;
    // An unreadable mesh lives on the device; a skinned one keeps its CPU data for skinning.
    UnshareMeshData();
    // The device may still hold the uploaded record, so the bytes are freed in the mesh's own one.
    // No dirty flag is set: an upload that finds the vertex data dirty but without bytes deletes
    // the stream buffers.
    if (!m_KeepVertices)
        m_SharedData->vertexData.FreeData();
    if (!m_KeepIndices)
        m_SharedData->indexBuffer.clear_dealloc();
}

namespace
{
// Appends the triangles of a strip or quad submesh to the index bytes and records their range.
template<class Index>
void AppendTriangulated(dynamic_array<uint8_t>& bytes, SubMesh& subMesh)
{
    dynamic_array<Index> triangles(kMemTempAlloc);
    // This points into bytes, so the triangles are collected in an array of their own and bytes is
    // resized only after the last read, since a resize can move its storage.
    const Index* source = reinterpret_cast<const Index*>(bytes.data() + subMesh.firstByte);
    if (subMesh.topology == kPrimitiveQuads)
    {
        // A quad a, b, c, d becomes the triangles a, b, c and a, c, d. Up to three leftover
        // indices are dropped: 10 indices hold two quads and give 12 triangle indices.
        for (uint32_t i = 0; i + 3 < subMesh.indexCount; i += 4)
        {
            const Index quad[6] = {source[i], source[i + 1], source[i + 2], source[i], source[i + 2], source[i + 3]};
            for (Index index : quad)
                triangles.push_back(index);
        }
    }
    else
    {
        // The triangles are counted first, so the array has its final size before the conversion
        // writes through the raw pointer.
        triangles.resize_uninitialized(size_t(CountStripTriangles(source, subMesh.indexCount)) * 3);
        ConvertStripToTriangles(source, subMesh.indexCount, triangles.data());
    }
    // Taken before the resize, when the end of the buffer is where the new list will begin. Eight
    // 16-bit quad indices alone in the buffer fill 16 bytes, so their 12 triangle indices start at
    // byte 16 and the buffer ends up with 40.
    subMesh.triangulatedFirstByte = static_cast<uint32_t>(bytes.size());
    subMesh.triangulatedIndexCount = static_cast<uint32_t>(triangles.size());
    const size_t added = triangles.size() * sizeof(Index);
    bytes.resize_uninitialized(bytes.size() + added);
    if (added != 0)
        std::memcpy(bytes.data() + subMesh.triangulatedFirstByte, triangles.data(), added);
}

// A strip of fewer than three indices or a quad list of fewer than four holds no triangle, so it
// gets no list.
bool NeedsTriangulation(const SubMesh& subMesh)
{
    return (subMesh.topology == kPrimitiveTriangleStrip && subMesh.indexCount >= 3) || (subMesh.topology == kPrimitiveQuads && subMesh.indexCount >= 4);
}
}

// Updates in place only if the whole description matches and the mode is 1 or 2; otherwise the old
// buffer is deleted and a new one made. The buffer parameter refers to the owner's slot, so the
// new pointer lands there directly, and so does null when the device refuses. The description is
// compared byte by byte, so any differing field leads to a new buffer.
void Mesh::UploadBuffer(GfxDevice& device, GfxBuffer*& buffer, const GfxBufferDesc& desc, const void* data)
{
    if (buffer != nullptr && std::memcmp(&buffer->desc, &desc, sizeof(desc)) == 0 && (desc.mode == 1 || desc.mode == 2))
    {
        device.UpdateBuffer(buffer, data, 0);
        return;
    }
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    buffer = device.CreateBuffer(desc);
    if (buffer == nullptr)
        return;
    device.InitializeBuffer(buffer, data, 0);
    device.SetBufferName(buffer, GetName());
}

void Mesh::UploadMeshData(GfxDevice& device)
{
    const Vector3f& centre = m_LocalAABB.m_Center;
    // One sum covers three coordinates, because a NaN or an infinity in one of them survives
    // squaring and adding. A centre whose square overflows is caught as well: 1e20 squared is
    // beyond the range of a float.
    if (!std::isfinite(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z))
    {
        const Vector3f& extent = m_LocalAABB.m_Extent;
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) due to errors exporting.\n"
            "Mesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make sure the mesh is exported without any errors.",
            GetName(), centre.x - extent.x, centre.y - extent.y, centre.z - extent.z, centre.x + extent.x, centre.y + extent.y, centre.z + extent.z);
        // Zero bounds pass the test above on the next call, which then finds the flags set by
        // Clear and empties the device buffers.
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Clear(true);
        return;
    }

    // Data whose buffers are missing (never made, or refused by the device) is uploaded again.
    if (!m_SharedData->vertexData.bytes.empty() && m_RenderingData->streams[0].buffer == nullptr)
        m_DirtyFlags |= kVertexDataDirty;
    if (!m_SharedData->indexBuffer.empty() && m_RenderingData->indexBuffer == nullptr)
        m_DirtyFlags |= kIndexDataDirty;

    // Strips and quads get a triangle-list twin after the stored indices; only the device sees it.
    dynamic_array<uint8_t> triangulated(kMemTempAlloc);
    const bool indicesDirty = (m_DirtyFlags & kIndexDataDirty) != 0;
    if (indicesDirty && !m_SharedData->indexBuffer.empty()
        && std::any_of(m_SharedData->subMeshes.begin(), m_SharedData->subMeshes.end(), NeedsTriangulation))
    {
        // The loop writes the range of each new list into its submesh, so the record must not be
        // shared. The stored index buffer itself is left as it is.
        UnshareMeshData();
        // Starting from a copy of the stored indices keeps the firstByte offsets valid, since the
        // lists are appended behind them.
        triangulated = m_SharedData->indexBuffer;
        for (SubMesh& subMesh : m_SharedData->subMeshes)
        {
            if (!NeedsTriangulation(subMesh))
                continue;
            if (m_SharedData->indexFormat == kIndexFormat32)
                AppendTriangulated<uint32_t>(triangulated, subMesh);
            else
                AppendTriangulated<uint16_t>(triangulated, subMesh);
        }
    }

    // The device may consume the upload later: it holds the data until then.
    SharedMeshData* held = AcquireSharedMeshData();
    // The slots are rewritten below, so the mesh needs a record of its own before the first
    // change.
    UnshareRenderingData();
    const VertexData& vertices = held->vertexData;
    // Mode 1 lets UploadBuffer update a buffer of unchanged description in place; with mode 0 the
    // buffer is made anew on each upload.
    const uint32_t usage = (m_DirtyFlags & kDynamicUsage) ? 1 : 0;
    if (m_DirtyFlags & kVertexDataDirty)
    {
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            VertexStreamSource& slot = m_RenderingData->streams[s];
            const StreamInfo& stream = vertices.streams[s];
            // A stream without channels, vertices or bytes loses its buffer. This is how a cleared
            // mesh gives its device memory back.
            if (stream.channelMask == 0 || vertices.vertexCount == 0 || vertices.bytes.empty())
            {
                if (slot.buffer != nullptr)
                {
                    if (slot.buffer->desc.bufferID != 0)
                        device.FreeComputeBufferID(slot.buffer->desc.bufferID);
                    device.DeleteBuffer(slot.buffer);
                }
                slot = VertexStreamSource();
                continue;
            }
            GfxBufferDesc desc;
            desc.target = GfxBufferDesc::kTargetVertex;
            desc.size = vertices.vertexCount * stream.stride;
            desc.stride = stream.stride;
            desc.mode = usage;
            // Carried over from the old buffer. Without it a non-zero ID would make the
            // descriptions differ, and a buffer that is made anew would lose the ID.
            if (slot.buffer != nullptr)
                desc.bufferID = slot.buffer->desc.bufferID;
            UploadBuffer(device, slot.buffer, desc, vertices.bytes.data() + stream.offset);
            slot.stride = stream.stride;
        }
        m_RenderingData->vertexFormat = &GetMeshVertexFormat(vertices.channels);
    }
    if (indicesDirty)
    {
        // The temporary array is empty unless some submesh needed a list, and then it holds the
        // stored indices as well, so either choice is complete.
        const dynamic_array<uint8_t>& indices = triangulated.empty() ? held->indexBuffer : triangulated;
        if (indices.empty())
        {
            if (m_RenderingData->indexBuffer != nullptr)
                device.DeleteBuffer(m_RenderingData->indexBuffer);
            m_RenderingData->indexBuffer = nullptr;
        }
        else
        {
            GfxBufferDesc desc;
            desc.target = GfxBufferDesc::kTargetIndex;
            desc.stride = IndexSize(held->indexFormat);
            desc.size = static_cast<uint32_t>(indices.size());
            desc.mode = usage;
            UploadBuffer(device, m_RenderingData->indexBuffer, desc, indices.data());
        }
    }
    // Gives away the reference acquired above, so held and vertices must not be used after this
    // call.
    device.ReleaseSharedMeshData(held);
    // The flags are cleared even when the device refused a buffer; the test for a missing first
    // stream or index buffer sets them again on the next call.
    m_DirtyFlags &= ~(kVertexDataDirty | kIndexDataDirty);
}

DrawBuffersRange Mesh::GetSubMeshDrawRange(int32_t subMeshIndex, bool tessellation) const
{
    // The leading :: is needed because the member of the same name hides the free function.
    return ::GetSubMeshDrawRange(*m_SharedData, subMeshIndex, tessellation);
}

// Returns a text for the first problem found, or null. The tests build on one another: a submesh's
// range is known to fit before its indices are read. The range is summed in 64 bits so that large
// values cannot wrap to small ones; a firstByte of 4 with six 16-bit indices needs 16 bytes.
const char* FindSharedMeshDataProblem(const SharedMeshData& data)
{
    const VertexData& vertices = data.vertexData;
    const char* problem = nullptr;
    const uint32_t indexSize = IndexSize(data.indexFormat);
    if (data.indexFormat > kIndexFormat32)
        problem = "unknown index format";
    else if (!vertices.IsLayoutConsistent())
        problem = "vertex bytes do not match the channel layout";
    else if (data.indexBuffer.size() % indexSize != 0)
        problem = "index buffer is not a whole number of indices";
    for (size_t i = 0; problem == nullptr && i < data.subMeshes.size(); ++i)
    {
        const SubMesh& subMesh = data.subMeshes[i];
        if (subMesh.topology < kPrimitiveTriangles || subMesh.topology > kPrimitivePoints)
            problem = "submesh topology is unknown";
        else if (uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize > data.indexBuffer.size())
            problem = "submesh range lies outside the index buffer";
        for (uint32_t k = 0; problem == nullptr && k < subMesh.indexCount; ++k)
        {
            // Added in 64 bits: index 0xFFFFFFFF with base vertex 1 becomes 2 to the power of 32
            // and is refused, where a 32-bit sum would wrap to vertex 0.
            const uint64_t index = uint64_t(ReadIndex(data.indexBuffer.data() + subMesh.firstByte, data.indexFormat, k)) + subMesh.baseVertex;
            if (index >= vertices.vertexCount)
                problem = "an index refers past the last vertex";
        }
    }
    return problem;
}

// Returns false after emptying the mesh. Loading has to pass through here before the geometry is
// used, because code such as ExtractIndices and IndicesFitVertexCount takes the submesh ranges as
// given.
bool Mesh::CheckLoadedData()
{
    const char* problem = FindSharedMeshDataProblem(*m_SharedData);
    if (problem == nullptr)
        return true;
    LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Mesh '%s' has inconsistent data (%s) and is loaded empty.", GetName(), problem);
    m_SharedData->indexBuffer.clear_dealloc();
    Clear(false);
    return false;
}

namespace
{
// The stored forms of what the mesh keeps in engine types.
struct StoredColor32
{
    uint32_t rgba;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

// Fills one channel of the first min(count, vertex count) vertices from a stored array.
template<class T>
void FillChannel(VertexData& vertices, int32_t channel, const dynamic_array<T>& values)
{
    uint32_t stride = 0;
    uint8_t* at = vertices.GetChannelPointer(channel, 0, stride);
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(values.size()), vertices.vertexCount);
    // A null channel pointer skips the loop, and an array shorter than the vertex count leaves the
    // remaining vertices as they were.
    for (uint32_t i = 0; at != nullptr && i < count; ++i, at += stride)
        std::memcpy(at, &values[i], sizeof(T));
}
}

// Reading and writing share this one function, so the order of the transfer calls is the stored
// layout: moving, adding or dropping one changes the format. Fields that need conversion pass
// through locals, which are filled before the transfer when writing and copied back at the end
// when reading.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    // A mesh holds no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    if constexpr (TransferFunction::IsReading())
        UnshareMeshData();
    // Bound after the unsharing, so that it refers to the record being read into and not to the
    // one left behind.
    SharedMeshData& data = *m_SharedData;
    transfer.Transfer(data.subMeshes, "m_SubMeshes");
    transfer.Transfer(m_Shapes, "m_Shapes");

    dynamic_array<StoredMatrix> bindPose(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        bindPose.resize_uninitialized(data.bindPose.size());
        // Copies raw bytes, which relies on StoredMatrix and Matrix4x4f having the same size and
        // element order.
        if (!bindPose.empty())
            std::memcpy(bindPose.data(), data.bindPose.data(), bindPose.size() * sizeof(StoredMatrix));
    }
    transfer.Transfer(bindPose, "m_BindPose");
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_KeepVertices, "m_KeepVertices");
    transfer.Transfer(m_KeepIndices, "m_KeepIndices");
    // Pads after the flags, so that the index format starts on an aligned position.
    transfer.Align();
    int32_t indexFormat = static_cast<int32_t>(data.indexFormat);
    transfer.Transfer(indexFormat, "m_IndexFormat");
    // A compressed mesh stores empty raw data and its geometry compressed; copies within the
    // program (which skip hierarchy references) always travel raw.
    bool writeCompressed = false;
    if constexpr (TransferFunction::IsWriting())
        writeCompressed = CompressedMesh::IsCompressionLevel(m_MeshCompression) && (transfer.GetFlags() & kTransferSkipHierarchyReferences) == 0;
    dynamic_array<uint8_t> noIndices(kMemTempAlloc);
    // When reading, writeCompressed is false and the real buffer is the target. When a compressed
    // mesh is written, the empty array keeps the field in its place.
    transfer.Transfer(writeCompressed ? noIndices : data.indexBuffer, "m_IndexBuffer");

    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    bool separateChannels = false;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Versions up to 8 kept the skin outside the vertex data. It waits in the local until the
        // vertices are complete, near the end of this function.
        if (transfer.IsStoredVersionAtMost(8))
            transfer.Transfer(skin, "m_Skin");
        // Versions up to 5 stored an array per channel instead of one vertex block; the branch
        // below builds the block from those arrays.
        separateChannels = transfer.IsStoredVersionAtMost(5);
    }
    if (separateChannels)
    {
        if constexpr (TransferFunction::IsConvertingRead())
        {
            dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
            dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
            dynamic_array<StoredVector4> tangents(kMemTempAlloc);
            dynamic_array<StoredColor32> colors(kMemTempAlloc);
            transfer.Transfer(positions, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
            transfer.Transfer(uv1, "m_UV1");
            transfer.Transfer(tangents, "m_Tangents");
            transfer.Transfer(normals, "m_Normals");
            transfer.Transfer(colors, "m_Colors");
            // Only arrays with content become channels, so stored positions and normals alone give
            // a vertex of just those two. The number of positions sets the vertex count.
            uint32_t channels = positions.empty() ? 0 : 1u << kVertexChannelPosition;
            channels |= normals.empty() ? 0 : 1u << kVertexChannelNormal;
            channels |= tangents.empty() ? 0 : 1u << kVertexChannelTangent;
            channels |= uv.empty() ? 0 : 1u << kVertexChannelTexCoord0;
            channels |= uv1.empty() ? 0 : 1u << (kVertexChannelTexCoord0 + 1);
            channels |= colors.empty() ? 0 : 1u << kVertexChannelColor;
            VertexData vertices;
            vertices.Resize(static_cast<uint32_t>(positions.size()), channels, 0, SingleStreamLayout, DefaultChannelFormats);
            FillChannel(vertices, kVertexChannelPosition, positions);
            FillChannel(vertices, kVertexChannelNormal, normals);
            FillChannel(vertices, kVertexChannelTangent, tangents);
            FillChannel(vertices, kVertexChannelTexCoord0, uv);
            FillChannel(vertices, kVertexChannelTexCoord0 + 1, uv1);
            FillChannel(vertices, kVertexChannelColor, colors);
            data.vertexData.Swap(vertices);
        }
    }
    else
    {
        VertexData noVertices;
        transfer.Transfer(writeCompressed ? noVertices : data.vertexData, "m_VertexData");
    }
    CompressedMesh compressed;
    // Compressing reads the mesh, whose own arrays stay in place; just the stored raw fields are
    // left empty. For a raw mesh the compressed field is written empty.
    if (writeCompressed)
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh");
    transfer.Transfer(m_LocalAABB, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
    // These locals are not used beyond the transfer; they keep the two fields in their place, so
    // that what follows is read from the right position.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh");
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh");
    transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
    transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");

    if constexpr (TransferFunction::IsReading())
    {
        // A value other than the 32-bit one is taken as 16-bit, so the index size used below is
        // settled whatever was stored.
        data.indexFormat = indexFormat == kIndexFormat32 ? kIndexFormat32 : kIndexFormat16;
        data.bindPose.resize_uninitialized(bindPose.size());
        if (!bindPose.empty())
            std::memcpy(data.bindPose.data(), bindPose.data(), bindPose.size() * sizeof(StoredMatrix));
        // The index buffer is transferred as plain bytes, so its elements can be swapped only
        // here, once their size is known: the 16-bit bytes 01 02 become 02 01. A trailing partial
        // index is left alone for the load check to find.
        if (transfer.ConvertEndianess())
        {
            const uint32_t indexSize = IndexSize(data.indexFormat);
            for (size_t i = 0; i + indexSize <= data.indexBuffer.size(); i += indexSize)
                std::reverse(data.indexBuffer.data() + i, data.indexBuffer.data() + i + indexSize);
            data.vertexData.SwapEndianness();
        }
        // A skin goes onto vertices only when they are backed by their bytes; otherwise the load
        // check below refuses the vertex data whole.
        if (!skin.empty() && data.vertexData.IsLayoutConsistent())
        {
            // Comes after the byte swap on purpose: the weights were read as typed values, and
            // merging them earlier would have them swapped along with the vertices. The sizes must
            // agree exactly, or the skin is left out with an error.
            if (skin.size() == data.vertexData.vertexCount)
                SetBoneWeights(skin.data(), static_cast<uint32_t>(skin.size()));
            else
                LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Serialized bone weights have unexpected size");
        }
        // A failed decode keeps the empty raw data, which the check then clears consistently.
        if (m_MeshCompression != 0 && !compressed.IsEmpty())
            compressed.Decompress(*this);
        // Runs after decompression, so that decoded geometry has to pass the same tests as raw
        // geometry.
        CheckLoadedData();
        ResetCachedSkinData();
        // Whatever buffers the mesh had belong to the old contents, so both kinds are uploaded
        // again.
        m_DirtyFlags |= kVertexDataDirty | kIndexDataDirty;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

void RegisterMeshType()
{
    RegisterObjectClass<Mesh>({ "Mesh", "", "Core", 43, kConcreteClass }, {}, kNoVisitClassAttributes);
}

namespace
{
const char* const kTexCoordNames[8] = {"uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8"};

// Starts inside out, with low at plus and high at minus infinity, so the first point sets both
// corners. The empty flag keeps Box from adding opposite infinities, which would give NaN.
struct RunningBox
{
    Vector3f low = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f high = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool empty = true;

    void Add(const Vector3f& point)
    {
        // With the running corner as first argument, a NaN coordinate loses the comparison and
        // leaves the corner as it was.
        low = Vector3f(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
        high = Vector3f(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        empty = false;
    }

    // The zero box when nothing was added.
    AABB Box() const
    {
        if (empty)
            return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        // Turns corners into centre and half size: 1 and 5 on an axis give centre 3 and extent 2.
        return AABB((low + high) * 0.5f, (high - low) * 0.5f);
    }
};

// The float position of a vertex; false when positions are not stored as three or more floats.
bool ReadPosition(const VertexData& vertices, uint32_t vertex, Vector3f& out)
{
    const ChannelInfo& channel = vertices.channels.channels[kVertexChannelPosition];
    // The component count is in the low three bits of the dimension, hence the mask. The vertex
    // test lets callers pass an index straight from the index buffer.
    if (channel.format != kChannelFormatFloat32 || (channel.dimension & 7) < 3 || vertex >= vertices.vertexCount)
        return false;
    uint32_t stride = 0;
    const uint8_t* at = vertices.GetChannelPointer(kVertexChannelPosition, vertex, stride);
    if (at == nullptr)
        return false;
    std::memcpy(&out, at, sizeof(Vector3f));
    return true;
}
}

// Reads the indices of the submeshes with their base vertex added in 64 bits. A largest index of 7
// with base 2 refers to vertex 9 and so needs 10 vertices; a mesh without indices fits any count,
// even 0.
bool Mesh::IndicesFitVertexCount(uint32_t vertexCount) const
{
    const SharedMeshData& data = *m_SharedData;
    for (const SubMesh& subMesh : data.subMeshes)
    {
        const uint8_t* indices = data.indexBuffer.data() + subMesh.firstByte;
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            if (uint64_t(ReadIndex(indices, data.indexFormat, i)) + subMesh.baseVertex >= vertexCount)
                return false;
        }
    }
    return true;
}

// Sets the vertex count along with the positions. A shorter array is refused while indices still
// reach past its end, so shrink the triangles before the vertices.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount && !IndicesFitVertexCount(count))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
        return;
    }
    UnshareMeshData();
    const uint32_t positionBit = 1u << kVertexChannelPosition;
    const ChannelInfo& position = m_SharedData->vertexData.channels.channels[kVertexChannelPosition];
    const bool positionReady = position.format == kChannelFormatFloat32 && (position.dimension & 7) == 3;
    // Positions not stored as three floats are added anew, which makes ResizeVertexData convert
    // them even if the count stays the same. When they are ready, the added mask is 0 and only a
    // new count has an effect.
    if (count != oldCount || !positionReady)
        ResizeVertexData(count, positionReady ? 0 : positionBit, 0);
    VertexData& vertices = m_SharedData->vertexData;
    // Vertices added at the end have no values yet in the other channels: growing from 4 to 6
    // fills vertices 4 and 5. Position is left out because it is written just below.
    if (count > oldCount && oldCount != 0)
        vertices.FillChannelRange(oldCount, count - oldCount, vertices.channelMask & ~positionBit);
    uint32_t stride = 0;
    uint8_t* at = vertices.GetChannelPointer(kVertexChannelPosition, 0, stride);
    const uint32_t written = std::min(vertices.vertexCount, count);
    for (uint32_t i = 0; at != nullptr && positions != nullptr && i < written; ++i, at += stride)
        std::memcpy(at, &positions[i], sizeof(Vector3f));
    SetChannelsDirty(positionBit, false);
    // Bounds follow only a change of the count. A caller that moves the same number of vertices
    // has to call RecalculateBounds when it wants them to match.
    if (count != oldCount)
        RecalculateBounds();
}

// The shared path of normals, tangents, UVs and colours. Null or empty input removes the channel,
// and a count other than the vertex count is refused, so the vertices must be set first.
void Mesh::SetChannelFromArray(int32_t channel, ChannelFormatDimension format, const char* name, const void* data, uint32_t count)
{
    const uint32_t bit = 1u << channel;
    const uint32_t vertexCount = GetVertexCount();
    if (data == nullptr || count == 0)
    {
        ResizeVertexData(vertexCount, 0, bit);
        SetChannelsDirty(bit, false);
        return;
    }
    if (count != vertexCount)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name);
        return;
    }
    const ChannelInfo& current = m_SharedData->vertexData.channels.channels[channel];
    // An unchanged format is written in place. A new one goes through ResizeVertexData, with this
    // channel named as added so that its format is forced.
    if (current.format != format.format || (current.dimension & 7) != format.dimension)
    {
        ChannelFormatDimension formats[kShaderChannelCount];
        std::copy(DefaultChannelFormats, DefaultChannelFormats + kShaderChannelCount, formats);
        formats[channel] = format;
        ResizeVertexData(vertexCount, bit, 0, formats);
    }
    // Still needed when no resize took place, since the loop writes straight into the shared
    // bytes.
    UnshareMeshData();
    const uint32_t elementSize = GetVertexFormatSize(format.format) * format.dimension;
    uint32_t stride = 0;
    uint8_t* at = m_SharedData->vertexData.GetChannelPointer(channel, 0, stride);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    // The source is packed and advances by the element size, the target by the stride of its
    // stream: two-float UVs in a 32-byte vertex step 8 bytes here and 32 there.
    for (uint32_t i = 0; at != nullptr && i < vertexCount; ++i, at += stride, source += elementSize)
        std::memcpy(at, source, elementSize);
    SetChannelsDirty(bit, false);
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelFromArray(kVertexChannelNormal, {kChannelFormatFloat32, 3}, "normals", normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelFromArray(kVertexChannelTangent, {kChannelFormatFloat32, 4}, "tangents", tangents, count);
}

// An invalid set or dimension is ignored without a message. The count is in vertices, not floats:
// 4 vertices of dimension 2 read 8 floats.
void Mesh::SetUV(int32_t uvSet, const float* uvs, int32_t dimension, uint32_t count)
{
    if (uvSet < 0 || uvSet > 7 || dimension < 1 || dimension > 4)
        return;
    SetChannelFromArray(kVertexChannelTexCoord0 + uvSet, {kChannelFormatFloat32, uint8_t(dimension)}, kTexCoordNames[uvSet], uvs, count);
}

void Mesh::SetColors32(const PackedColorRGBA* colors, uint32_t count)
{
    SetChannelFromArray(kVertexChannelColor, {kChannelFormatColor32, 4}, "colors", colors, count);
}

// Writes the same channel as SetColors32 but as four floats, so the later of the two calls decides
// the stored format.
void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    SetChannelFromArray(kVertexChannelColor, {kChannelFormatFloat32, 4}, "colors", colors, count);
}

// Writes one packed element of the asked format per vertex, and out must have room for them. When
// the channel or the bytes are missing, out is left untouched, so callers that need to know test
// this first.
void Mesh::ExtractChannel(int32_t channel, ChannelFormatDimension format, void* out) const
{
    const VertexData& vertices = m_SharedData->vertexData;
    if (vertices.GetDataPtr() == nullptr || !vertices.channels.channels[channel].IsValid())
        return;
    // Serves only to describe the packed layout of the output; the converted values go to out.
    VertexData target;
    target.SetSingleChannel(vertices.vertexCount, channel, format);
    ConvertVertexChannels(vertices.vertexCount, 1u << channel, vertices.streams, vertices.channels, vertices.GetDataPtr(), target.streams, target.channels,
        static_cast<uint8_t*>(out));
}

// Replaces one submesh's part of the common index buffer. The input is checked in full first, so a
// refusal leaves the mesh unchanged; then the buffer is widened if needed, the bytes behind the
// part are moved, and the new indices are written. It relies on the submeshes lying back to back
// in list order.
bool Mesh::SetSubMeshIndices(const void* indices, uint32_t count, int32_t subMeshIndex, int32_t topology, bool indices16, bool calculateBounds, uint32_t baseVertex)
{
    SharedMeshData* data = m_SharedData;
    const char* refusal = nullptr;
    if (indices == nullptr && count != 0)
        refusal = "failed setting triangles. triangles is NULL";
    else if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        refusal = "Failed setting triangles. Submesh index is out of bounds.";
    else if (topology == kPrimitiveTriangles && count % 3 != 0)
        refusal = "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.";
    if (refusal != nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s", refusal);
        return false;
    }
    auto inputIndex = [&](uint32_t i) -> uint32_t {
        return indices16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    // Tracks the index without the base vertex, because that is the value to be stored and the one
    // that must fit into 16 bits.
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = inputIndex(i);
        largest = std::max(largest, index);
        if (uint64_t(index) + baseVertex >= data->vertexData.vertexCount)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d", int32_t(count),
                int32_t(data->vertexData.vertexCount));
            return false;
        }
    }
    UnshareMeshData();
    // Fetched again because the unsharing may have moved the mesh to another record.
    data = m_SharedData;
    // A 16-bit buffer widens to 32 bits rather than cut an index that does not fit.
    if (data->indexFormat == kIndexFormat16 && largest > 0xFFFF)
    {
        dynamic_array<uint8_t> wide(kMemGeometry);
        wide.resize_uninitialized(data->indexBuffer.size() * 2);
        for (uint32_t i = 0; i < data->indexBuffer.size() / 2; ++i)
        {
            const uint32_t index = ReadIndex(data->indexBuffer.data(), kIndexFormat16, i);
            std::memcpy(wide.data() + size_t(i) * 4, &index, 4);
        }
        data->indexBuffer = wide;
        // Offsets are in bytes, so they double with the index size: byte 12 of the 16-bit buffer
        // is byte 24 of the wide one.
        for (SubMesh& subMesh : data->subMeshes)
            subMesh.firstByte *= 2;
        data->indexFormat = kIndexFormat32;
    }
    const uint32_t indexSize = IndexSize(data->indexFormat);
    SubMesh& subMesh = data->subMeshes[subMeshIndex];
    // Computed with the index size after any widening, to match the doubled offsets and the new
    // buffer length.
    const size_t oldBytes = size_t(subMesh.indexCount) * indexSize;
    const size_t newBytes = size_t(count) * indexSize;
    const size_t tailStart = subMesh.firstByte + oldBytes;
    const size_t tailBytes = data->indexBuffer.size() - tailStart;
    // The buffer grows before the move and shrinks after it, so both ends of the move stay inside.
    // Going from 3 to 6 16-bit indices at the front of 12 bytes, it grows to 18 and the last 6
    // bytes move from 6 to 12.
    if (newBytes > oldBytes)
        data->indexBuffer.resize_initialized(data->indexBuffer.size() + newBytes - oldBytes, 0);
    uint8_t* buffer = data->indexBuffer.data();
    // The old and new places of the tail can overlap, which memmove allows and memcpy does not.
    if (tailBytes != 0)
        std::memmove(buffer + subMesh.firstByte + newBytes, buffer + tailStart, tailBytes);
    if (newBytes < oldBytes)
        data->indexBuffer.resize_uninitialized(data->indexBuffer.size() - (oldBytes - newBytes));
    buffer = data->indexBuffer.data();
    // Starts at the highest value so that the first index replaces it, or at 0 when there are no
    // indices.
    uint32_t smallest = count != 0 ? ~0u : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = inputIndex(i);
        smallest = std::min(smallest, index);
        if (indexSize == 4)
            std::memcpy(buffer + subMesh.firstByte + size_t(i) * 4, &index, 4);
        else
        {
            // Loses nothing, because an index above 0xFFFF would have widened the buffer above.
            const uint16_t narrow = static_cast<uint16_t>(index);
            std::memcpy(buffer + subMesh.firstByte + size_t(i) * 2, &narrow, 2);
        }
    }
    subMesh.indexCount = count;
    subMesh.topology = topology;
    subMesh.baseVertex = count != 0 ? baseVertex : 0;
    subMesh.firstVertex = smallest;
    // Covers the span from the smallest to the largest index, used or not: indices 4, 6 and 9 give
    // first vertex 4 and count 6.
    subMesh.vertexCount = count != 0 ? largest - smallest + 1 : 0;
    // Each later submesh starts where the one before it ends, so the change of size is passed
    // along the list in order.
    for (size_t i = size_t(subMeshIndex) + 1; i < data->subMeshes.size(); ++i)
        data->subMeshes[i].firstByte = data->subMeshes[i - 1].firstByte + indexSize * data->subMeshes[i - 1].indexCount;
    // Just this submesh's box is computed; the box of the whole mesh is built from the vertices
    // and does not depend on the indices.
    if (calculateBounds)
    {
        RecalculateSubMeshBounds(subMeshIndex);
        NotifyUsers(kDidModifyMeshBounds);
        m_AssetUsers.Notify(AssetUserList::kAssetChanged);
    }
    SetChannelsDirty(0, true);
    return true;
}

// Widens the indices to 32 bits whatever the stored format is. With the base vertex applied they
// refer to the whole mesh: index 2 with base 100 gives 102. A bad submesh index logs an error and
// leaves out empty.
void Mesh::ExtractIndices(int32_t subMeshIndex, bool applyBaseVertex, dynamic_array<uint32_t>& out) const
{
    out.clear();
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& subMesh = GetSubMesh(subMeshIndex);
    const uint32_t added = applyBaseVertex ? subMesh.baseVertex : 0;
    out.resize_uninitialized(subMesh.indexCount);
    const uint8_t* indices = m_SharedData->indexBuffer.data() + subMesh.firstByte;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        out[i] = ReadIndex(indices, m_SharedData->indexFormat, i) + added;
}

void Mesh::SetSubMeshCount(int32_t count, bool recalculateBounds)
{
    if (count < 0)
        return;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const int32_t current = GetSubMeshCount();
    if (count == 0)
    {
        data.indexBuffer.clear_dealloc();
        data.subMeshes.clear();
        return;
    }
    if (count < current)
    {
        // Cuts the buffer where the first removed submesh begins, which drops the later ones too
        // because they lie behind it.
        data.indexBuffer.resize_uninitialized(data.subMeshes[count].firstByte);
        data.subMeshes.resize_uninitialized(count);
        return;
    }
    for (int32_t i = current; i < count; ++i)
    {
        SubMesh added;
        // Starting at the end of the buffer keeps the submeshes in the order of their bytes, as
        // SetSubMeshIndices requires.
        added.firstByte = static_cast<uint32_t>(data.indexBuffer.size());
        data.subMeshes.push_back(added);
    }
    if (recalculateBounds)
        RecalculateBounds();
}

// Writes into the shared record, so the caller must have unshared it. Only vertices that the
// indices refer to count, positions that cannot be read are skipped, and if none is left the box
// is zero.
void Mesh::RecalculateSubMeshBounds(int32_t subMeshIndex)
{
    SharedMeshData& data = *m_SharedData;
    SubMesh& subMesh = data.subMeshes[subMeshIndex];
    RunningBox box;
    const uint8_t* indices = data.indexBuffer.data() + subMesh.firstByte;
    Vector3f position;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        if (ReadPosition(data.vertexData, ReadIndex(indices, data.indexFormat, i) + subMesh.baseVertex, position))
            box.Add(position);
    }
    subMesh.localAABB = box.Box();
}

// Builds the mesh box from the vertices, whether indexed or not, and then renews the box of each
// submesh. Users are not notified; RecalculateBounds does that.
void Mesh::RecalculateMeshBounds()
{
    UnshareMeshData();
    const VertexData& vertices = m_SharedData->vertexData;
    RunningBox box;
    Vector3f position;
    for (uint32_t i = 0; i < vertices.vertexCount; ++i)
    {
        if (ReadPosition(vertices, i, position))
            box.Add(position);
    }
    // Widens the box by the position each shape vertex reaches with its full offset: a coordinate
    // of 1 with an offset of 2 adds 3 beside the 1.
    for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
    {
        if (ReadPosition(vertices, shapeVertex.index, position))
            box.Add(position + shapeVertex.vertex);
    }
    m_LocalAABB = box.Box();
    for (int32_t i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
}

void Mesh::RecalculateBounds()
{
    RecalculateMeshBounds();
    NotifyUsers(kDidModifyMeshBounds);
    m_AssetUsers.Notify(AssetUserList::kAssetChanged);
}

namespace
{
// Resizes out to one element per vertex and fills it from the channel; empty when the channel
// or the vertex bytes are missing.
template<class Element>
void ExtractWholeMeshChannel(const Mesh& mesh, int32_t channel, ChannelFormatDimension format, dynamic_array<Element>& out, uint32_t elementsPerVertex = 1)
{
    const VertexData& vertices = mesh.GetVertexData();
    if (vertices.GetDataPtr() == nullptr || !vertices.channels.channels[channel].IsValid())
    {
        out.resize_uninitialized(0);
        return;
    }
    // Sized before the call because ExtractChannel writes through a raw pointer. UVs of dimension
    // 2 on 4 vertices need 8 floats, hence the factor.
    out.resize_uninitialized(size_t(vertices.vertexCount) * elementsPerVertex);
    mesh.ExtractChannel(channel, format, out.data());
}

Vector3f MeshCopyTransformDirection(const Matrix3x3f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z, m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// A vector of almost no length is returned as it is, since dividing by its length would give
// infinities or NaN.
Vector3f MeshCopyRenormalised(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-30f ? v * (1.0f / length) : v;
}

// Calls edit on the first three floats of the channel of every vertex; nothing when the channel
// is not stored as three or more floats.
template<class Edit>
void EditMeshFloat3Channel(VertexData& vertices, int32_t channel, Edit edit)
{
    const ChannelInfo& info = vertices.channels.channels[channel];
    if (info.format != kChannelFormatFloat32 || (info.dimension & 7) < 3)
        return;
    uint32_t stride = 0;
    uint8_t* at = vertices.GetChannelPointer(channel, 0, stride);
    for (uint32_t i = 0; at != nullptr && i < vertices.vertexCount; ++i, at += stride)
    {
        Vector3f value;
        // Copied out and back rather than edited through a cast pointer, so the channel need not
        // be aligned for a Vector3f.
        std::memcpy(&value, at, sizeof(value));
        value = edit(value);
        std::memcpy(at, &value, sizeof(value));
    }
}
}

void Mesh::ExtractVertices(dynamic_array<Vector3f>& out) const
{
    ExtractWholeMeshChannel(*this, kVertexChannelPosition, {kChannelFormatFloat32, 3}, out);
}

void Mesh::ExtractColors32(dynamic_array<PackedColorRGBA>& out) const
{
    ExtractWholeMeshChannel(*this, kVertexChannelColor, {kChannelFormatColor32, 4}, out);
}

void Mesh::ExtractColors(dynamic_array<ColorRGBAf>& out) const
{
    ExtractWholeMeshChannel(*this, kVertexChannelColor, {kChannelFormatFloat32, 4}, out);
}

void Mesh::ExtractUV(int32_t uvSet, int32_t dimension, dynamic_array<float>& out) const
{
    if (uvSet < 0 || uvSet > 7 || dimension < 1 || dimension > 4)
    {
        out.resize_uninitialized(0);
        return;
    }
    ExtractWholeMeshChannel(*this, kVertexChannelTexCoord0 + uvSet, {kChannelFormatFloat32, uint8_t(dimension)}, out, uint32_t(dimension));
}

// Submeshes of lines or points add nothing to the list, but each of them logs an error.
void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.resize_uninitialized(0);
    for (int32_t i = 0; i < GetSubMeshCount(); ++i)
        AppendSubMeshTriangles(i, out);
}

// Appends without clearing out and applies the base vertex, so the triangles of several submeshes
// can share one list that indexes the whole mesh. When it refuses a submesh, out keeps what it
// had.
void Mesh::AppendSubMeshTriangles(int32_t subMeshIndex, dynamic_array<uint32_t>& out) const
{
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& subMesh = GetSubMesh(subMeshIndex);
    if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip && subMesh.topology != kPrimitiveQuads)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ExtractIndices(subMeshIndex, true, indices);
    if (subMesh.topology == kPrimitiveTriangles)
    {
        const size_t start = out.size();
        out.resize_uninitialized(start + indices.size());
        if (!indices.empty())
            std::memcpy(out.data() + start, indices.data(), indices.size() * sizeof(uint32_t));
        return;
    }
    if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        AppendStripAsTriangles32(indices.data(), indices.size(), out);
        return;
    }
    // Splits quads the way the upload does: corners 0, 1, 2 and 0, 2, 3, with an incomplete last
    // quad dropped.
    for (size_t i = 0; i + 3 < indices.size(); i += 4)
    {
        for (size_t corner : {i, i + 1, i + 2, i, i + 2, i + 3})
            out.push_back(indices[corner]);
    }
}

// Counts by topology, with incomplete primitives left out: 7 triangle indices count as 2
// triangles, and a strip of 5 as 3.
uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
    {
        const uint32_t count = subMesh.indexCount;
        switch (subMesh.topology)
        {
            case kPrimitiveTriangles: total += count / 3; break;
            // Too short a strip holds no primitive rather than wrapping around.
            case kPrimitiveTriangleStrip: total += count >= 3 ? count - 2 : 0; break;
            // A quad counts as two triangles. Dividing first drops the leftovers: 10 indices give
            // 2 quads and so 4.
            case kPrimitiveQuads: total += count / 4 * 2; break;
            case kPrimitiveLines: total += count / 2; break;
            case kPrimitiveLineStrip: total += count >= 1 ? count - 1 : 0; break;
            case kPrimitivePoints: total += count; break;
            default: break;
        }
    }
    return total;
}

// Reverses the bytes of each index in place and leaves the index format alone, so a second call
// restores the buffer.
void Mesh::SwapIndexByteOrder()
{
    UnshareMeshData();
    dynamic_array<uint8_t>& buffer = m_SharedData->indexBuffer;
    const uint32_t indexSize = IndexSize(m_SharedData->indexFormat);
    for (size_t i = 0; i + indexSize <= buffer.size(); i += indexSize)
        std::reverse(buffer.data() + i, buffer.data() + i + indexSize);
    SetChannelsDirty(0, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // A mesh copied onto itself would be read and overwritten at once, so the call does nothing.
    if (&source == this)
        return;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const SharedMeshData& from = source.GetSharedData();
    data.vertexData = from.vertexData;
    data.indexBuffer = from.indexBuffer;
    data.indexFormat = from.indexFormat;
    data.subMeshes = from.subMeshes;
    m_LocalAABB = source.m_LocalAABB;

    Matrix3x3f normalMatrix(matrix);
    const Matrix3x3f tangentMatrix(matrix);
    // Normals need the inverse transpose to stay at right angles to the surface. With x scaled by
    // 2, the surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes
    // (0.5, 1, 0), whose product is still 0. Tangents lie in the surface and take the matrix
    // itself.
    normalMatrix.InvertTranspose();
    EditMeshFloat3Channel(data.vertexData, kVertexChannelPosition, [&](const Vector3f& p) { return MultiplyPoint3(matrix, p); });
    EditMeshFloat3Channel(data.vertexData, kVertexChannelNormal, [&](const Vector3f& n) { return MeshCopyRenormalised(MeshCopyTransformDirection(normalMatrix, n)); });
    // The tangent's w (its handedness) stays: only x, y, z are read and written.
    EditMeshFloat3Channel(data.vertexData, kVertexChannelTangent, [&](const Vector3f& t) { return MeshCopyRenormalised(MeshCopyTransformDirection(tangentMatrix, t)); });
    // The vertices were replaced as a whole, so the largest bone index and the influence caches of
    // the previous skin no longer apply.
    ResetCachedSkinData();
    SetChannelsDirty(data.vertexData.channelMask | 1u, true);
}
