/*
 * Keeps a sprite's mesh in two reference-counted records, one with the vertices and indices and
 * one with the GPU buffers, and fills the second from the first on demand. Mesh changes made here
 * go through MakeMeshDataUnique, so another holder of the old record does not see them.
 * RegenerateUVs rewrites the texture coordinates and flags the buffers, so it belongs before
 * UploadIfDirty, which clears that flag. Transfer serves writing, reading, type trees and
 * reference remapping with one body, converts older stored layouts, and ends a read with a
 * consistency check that empties a bad mesh.
 */
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshDataCheck.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Stored/StoredMatrix.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// One bit per channel number, so masks combine with | and invert with ~ to tell Resize which
// channels to add and which to drop.
const uint32_t kSpriteChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
const uint32_t kSkinChannels = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// A vertex of the oldest stored form; its texture coordinate was dropped in version 2.
struct SpriteVertex
{
    Vector3f pos { 0.0f, 0.0f, 0.0f };
    Vector2f uv { 0.0f, 0.0f };

    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Current data ends after pos. Only a converting read of version 1 goes on to uv;
        // otherwise uv keeps its zeros.
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersion(1))
                transfer.Transfer(uv, "uv");
        }
    }
};

// Returns null when the device creates no buffer, before any data or name is passed on. A buffer
// that is returned belongs to the caller, which stores it in a GPU record.
GfxBuffer* CreateNamedBuffer(GfxDevice& device, int32_t target, uint32_t size, uint32_t stride, const void* data, const char* name)
{
    GfxBufferDesc desc;
    desc.target = target;
    desc.size = size;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer == nullptr)
        return nullptr;
    device.InitializeBuffer(buffer, data, 0);
    device.SetBufferName(buffer, name);
    return buffer;
}
}

// This object holds one reference to each record from construction on, so the pointers are null
// only after Release.
SpriteRenderData::SpriteRenderData()
    : m_MeshData(NewObjectWithLabel<SharedMeshData>(kMemGeometry))
    , m_GpuMesh(NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry))
{
}

// Also run by the destructor. Each pointer is cleared once its reference is dropped; from that
// state the two Make...Unique methods build fresh records.
void SpriteRenderData::Release()
{
    if (m_GpuMesh != nullptr)
    {
        // Buffers go only with the last holder; a shared record is still being drawn from.
        if (m_GpuMesh->GetRefCount() == 1 && IsGfxDevice())
            m_GpuMesh->ReleaseBuffers(GetGfxDevice());
        m_GpuMesh->Release();
        m_GpuMesh = nullptr;
    }
    if (m_MeshData != nullptr)
    {
        m_MeshData->Release();
        m_MeshData = nullptr;
    }
}

// Gives null after Release. While the caller keeps the extra reference the count is above one, so
// MakeMeshDataUnique puts a copy here and leaves the caller's record untouched.
SharedMeshData* SpriteRenderData::AcquireMeshData() const
{
    if (m_MeshData != nullptr)
        m_MeshData->AddRef();
    return m_MeshData;
}

// The record is made private before the caller's reference is added; the other way round that
// reference alone would force a copy. Release the result before the next change made through this
// object, or that change goes to a different record.
SharedMeshData* SpriteRenderData::AcquireUniqueMeshData()
{
    MakeMeshDataUnique();
    return AcquireMeshData();
}

void SpriteRenderData::MakeMeshDataUnique()
{
    if (m_MeshData == nullptr)
    {
        m_MeshData = NewObjectWithLabel<SharedMeshData>(kMemGeometry);
        return;
    }
    if (m_MeshData->GetRefCount() == 1)
        return;
    // The copy is taken while our own reference still keeps the source alive; after Release
    // another holder could drop the last one.
    SharedMeshData* copy = NewObjectWithLabel<SharedMeshData>(kMemGeometry, *m_MeshData);
    m_MeshData->Release();
    m_MeshData = copy;
}

// Nothing is copied, unlike for the mesh: a replacement record starts without buffers, so the
// caller has to upload again or flag the data dirty.
void SpriteRenderData::MakeGpuMeshUnique()
{
    if (m_GpuMesh != nullptr && m_GpuMesh->GetRefCount() == 1)
        return;
    if (m_GpuMesh != nullptr)
        m_GpuMesh->Release();
    m_GpuMesh = NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry);
}

void SpriteRenderData::InvalidateMesh()
{
    // Settling the shared case first means that ReleaseBuffers acts on a record no draw holds.
    MakeGpuMeshUnique();
    if (IsGfxDevice())
        m_GpuMesh->ReleaseBuffers(GetGfxDevice());
    SetAllDirty();
}

void SpriteRenderData::RegenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!m_UVsDirty && !force)
        return;
    // The reference may not resolve yet. Returning before anything is changed leaves m_UVsDirty
    // set, so a later call tries again.
    Texture2D* resolved = texture;
    if (resolved == nullptr)
        return;
    // m_UVsDirty stays set here as well, so once the bit is cleared an unforced call regenerates.
    if ((settingsRaw & kSettingKeepStoredUVs) != 0 && !force)
        return;
    // An unforced call arrives with this bit already clear. A forced one clears it, which ends the
    // protection for later unforced calls too.
    settingsRaw &= ~kSettingKeepStoredUVs;
    MakeMeshDataUnique();
    VertexData& vertices = m_MeshData->vertexData;
    uint32_t positionStride = 0, uvStride = 0;
    const uint8_t* positions = vertices.GetChannelPointer(kVertexChannelPosition, 0, positionStride);
    uint8_t* uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0, 0, uvStride);
    // If either channel is missing nothing is computed, yet the flags below change as usual, so
    // the attempt is not repeated on each call.
    if (positions != nullptr && uvs != nullptr)
    {
        const Vector2f textureSize(static_cast<float>(resolved->GetGPUWidth()), static_cast<float>(resolved->GetGPUHeight()));
        GenerateSpriteMeshUVs(positions, positionStride, uvs, uvStride, vertices.vertexCount, textureSize, pivot, rect, *this);
    }
    m_UVsDirty = false;
    // The coordinates are part of the vertex data, so buffers uploaded earlier are now out of
    // date.
    m_GpuDirty = true;
}

void SpriteRenderData::UploadIfDirty()
{
    if (!m_GpuDirty || m_MeshData == nullptr)
        return;
    MakeGpuMeshUnique();
    if (IsGfxDevice())
    {
        m_GpuMesh->ReleaseBuffers(GetGfxDevice());
        // The extra reference keeps the record alive, and marks it as shared, until the buffers
        // are filled.
        SharedMeshData* held = AcquireMeshData();
        UploadSpriteMesh(*held, *m_GpuMesh);
        held->Release();
    }
    // Cleared without a device too; InvalidateMesh or SetAllDirty asks for another upload.
    m_GpuDirty = false;
}

void SpriteRenderData::ApplySourceSkin(const BoneWeights4* weights, uint32_t count)
{
    MakeMeshDataUnique();
    VertexData& vertices = m_MeshData->vertexData;
    if (count == 0)
    {
        // With no records weights is not read, so it may be null. The vertex count stays and only
        // the skin channels go.
        vertices.Resize(vertices.vertexCount, 0, kSkinChannels, SpriteStreamLayout, DefaultChannelFormats);
    }
    else
    {
        // Stream 0 takes channel bits 0 to 2, stream 1 bits 3 to 11, stream 2 the skin. For mask
        // 0x11, 0x11 & 0xff8 is 0x10, so stream 1 is used; for mask 0x1 it stays empty and the
        // skin is still in stream 2.
        const VertexStreamsLayout skinned = {
            { 0x7u, (vertices.channelMask & 0xff8u) != 0 ? 0xff8u : 0u, kSkinChannels, 0u } };
        // More records than vertices enlarge the mesh: 6 vertices and 10 records give 10 vertices.
        // The loop below writes just the first count vertices.
        vertices.Resize(std::max(vertices.vertexCount, count), kSkinChannels, 0, skinned, DefaultChannelFormats);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t stride = 0;
            if (uint8_t* at = vertices.GetChannelPointer(kVertexChannelBlendWeights, i, stride))
                std::memcpy(at, weights[i].weight, sizeof(weights[i].weight));
            if (uint8_t* at = vertices.GetChannelPointer(kVertexChannelBlendIndices, i, stride))
                std::memcpy(at, weights[i].boneIndex, sizeof(weights[i].boneIndex));
        }
    }
    m_GpuDirty = true;
}

// Runs at the end of a read. Transfer has made the record private by then, so m_MeshData is not
// null and emptying it touches no other holder.
void SpriteRenderData::CheckLoadedMesh()
{
    SharedMeshData& mesh = *m_MeshData;
    // The stored form has no index format: sprite indices are always 16-bit.
    mesh.indexFormat = kIndexFormat16;
    const char* problem = FindSharedMeshDataProblem(mesh);
    if (problem == nullptr)
        return;
    LogFormatted(kLogModeError, 0, __LINE__, "Sprite render data has inconsistent mesh data (%s) and is loaded empty.", problem);
    // Swapping with an empty object resets the whole vertex state at once; the rejected data is
    // freed with the local.
    VertexData empty;
    mesh.vertexData.Swap(empty);
    mesh.indexBuffer.clear_dealloc();
    mesh.subMeshes.clear_dealloc();
    mesh.bindPose.clear_dealloc();
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    // Fields are passed in their stored order, which a plain binary read depends on. Moving or
    // inserting one without a new version breaks existing data.
    transfer.SetVersion(3);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // The two textures are the only object references, so remapping stops before it could cause a
    // copy of the mesh.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    MakeMeshDataUnique();
    SharedMeshData& mesh = *m_MeshData;

    transfer.Transfer(mesh.subMeshes, "m_SubMeshes", 1);
    bool currentMesh = true;
    // Finding m_SubMeshes, or any version after 1, selects the mesh layout. Version 1 data without
    // that field holds vertex and index lists instead.
    if constexpr (TransferFunction::IsConvertingRead())
        currentMesh = transfer.DidReadLastField() || !transfer.IsStoredVersionAtMost(1);
    if (currentMesh)
    {
        transfer.Align();
        transfer.Transfer(mesh.indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(mesh.vertexData, "m_VertexData", 1);
        // Bind poses pass through a temporary array in their stored type. The byte copies in both
        // directions require the two matrix types to have the same size and layout.
        dynamic_array<StoredMatrix> bindPose(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
        {
            bindPose.resize_uninitialized(mesh.bindPose.size());
            if (!bindPose.empty())
                std::memcpy(bindPose.data(), mesh.bindPose.data(), bindPose.size() * sizeof(StoredMatrix));
        }
        transfer.Transfer(bindPose, "m_Bindpose", 1);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            mesh.bindPose.resize_uninitialized(bindPose.size());
            if (!bindPose.empty())
                std::memcpy(mesh.bindPose.data(), bindPose.data(), bindPose.size() * sizeof(StoredMatrix));
            // The index buffer is transferred as bytes, so its 16-bit values are swapped by hand:
            // index 1 stored as 00 01 becomes 01 00. A single byte left over at the end is not
            // touched.
            if (transfer.ConvertEndianess())
            {
                for (size_t i = 0; i + 2 <= mesh.indexBuffer.size(); i += 2)
                    std::swap(mesh.indexBuffer[i], mesh.indexBuffer[i + 1]);
                mesh.vertexData.SwapEndianness();
            }
        }
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(2))
            {
                // If the field is absent skin stays empty, and ApplySourceSkin then removes skin
                // channels the vertex data may carry.
                dynamic_array<BoneWeights4> skin(kMemDynamicArray);
                transfer.Transfer(skin, "m_SourceSkin");
                ApplySourceSkin(skin.data(), static_cast<uint32_t>(skin.size()));
            }
        }
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // With either list empty the mesh is left as it is.
        if (!vertices.empty() && !indices.empty())
        {
            const uint32_t vertexCount = static_cast<uint32_t>(vertices.size());
            const uint32_t indexCount = static_cast<uint32_t>(indices.size());
            ResizeSpriteIndices(mesh, indexCount);
            std::memcpy(mesh.indexBuffer.data(), indices.data(), size_t(indexCount) * 2);
            ResizeSpriteVertices(mesh, vertexCount);
            for (uint32_t i = 0; i < vertexCount; ++i)
            {
                uint32_t stride = 0;
                if (uint8_t* at = mesh.vertexData.GetChannelPointer(kVertexChannelPosition, i, stride))
                    std::memcpy(at, &vertices[i].pos, sizeof(Vector3f));
                if (uint8_t* at = mesh.vertexData.GetChannelPointer(kVertexChannelTexCoord0, i, stride))
                    std::memcpy(at, &vertices[i].uv, sizeof(Vector2f));
            }
            // One sub-mesh spans the whole mesh, so four vertices and six indices give counts of 4
            // and 6. Its other fields keep their defaults; no bounds are computed.
            SubMesh subMesh;
            subMesh.indexCount = indexCount;
            subMesh.vertexCount = vertexCount;
            mesh.subMeshes.clear();
            mesh.subMeshes.push_back(subMesh);
        }
    }
    transfer.Align();

    StoredRect storedRect { textureRect };
    transfer.Transfer(storedRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    StoredVector4 storedTransform { uvTransform.x, uvTransform.y, uvTransform.z, uvTransform.w };
    transfer.Transfer(storedTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    if constexpr (TransferFunction::IsReading())
    {
        // storedTransform is a separate value, so what was read has to be copied back.
        uvTransform = Vector4f(storedTransform.x, storedTransform.y, storedTransform.z, storedTransform.w);
        CheckLoadedMesh();
    }
}

// The template's body is visible only in this source, so a stream type used elsewhere needs its
// instantiation here to link.
template void SpriteRenderData::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void SpriteRenderData::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void SpriteRenderData::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void SpriteRenderData::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);
template void SpriteRenderData::Transfer<RemapPPtr>(RemapPPtr&);

void ResizeSpriteVertices(SharedMeshData& mesh, uint32_t vertexCount)
{
    mesh.vertexData.Resize(vertexCount, kSpriteChannels, ~kSpriteChannels, SpriteStreamLayout, DefaultChannelFormats);
}

void ResizeSpriteIndices(SharedMeshData& mesh, uint32_t indexCount)
{
    mesh.indexFormat = kIndexFormat16;
    mesh.indexBuffer.resize_initialized(size_t(indexCount) * 2);
}

void UploadSpriteMesh(const SharedMeshData& mesh, SharedMeshRenderingData& gpuMesh)
{
    GfxDevice& device = GetGfxDevice();
    const VertexData& vertices = mesh.vertexData;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        VertexStreamSource& slot = gpuMesh.streams[s];
        // The record can be refilled in place: the old buffer goes first, and resetting the slot
        // keeps a skipped stream from pointing at it.
        if (slot.buffer != nullptr)
            device.DeleteBuffer(slot.buffer);
        slot = VertexStreamSource();
        const StreamInfo& stream = vertices.streams[s];
        if (vertices.vertexCount == 0 || stream.stride == 0 || vertices.GetDataPtr() == nullptr)
            continue;
        // Size is for this stream alone: four positions of 12 bytes take 48 bytes, starting at the
        // stream's offset in the shared vertex block.
        slot.buffer = CreateNamedBuffer(device, GfxBufferDesc::kTargetVertex, vertices.vertexCount * stream.stride, stream.stride,
            vertices.GetDataPtr() + stream.offset, "Sprite-Mesh-VB");
        // A failed buffer gets stride 0, the same state as an unused stream.
        slot.stride = slot.buffer != nullptr ? stream.stride : 0;
    }
    gpuMesh.vertexFormat = &GetMeshVertexFormat(vertices.channels);
    if (gpuMesh.indexBuffer != nullptr)
        device.DeleteBuffer(gpuMesh.indexBuffer);
    gpuMesh.indexBuffer = nullptr;
    // Two bytes make an index, so 12 bytes give 6; zero indices leave the pointer null.
    const uint32_t indexCount = static_cast<uint32_t>(mesh.indexBuffer.size() / 2);
    if (indexCount != 0)
        gpuMesh.indexBuffer = CreateNamedBuffer(device, GfxBufferDesc::kTargetIndex, indexCount * 2, 2, mesh.indexBuffer.data(), "Sprite-Mesh-IB");
}
