#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

class SharedMeshData;
class SharedMeshRenderingData;
class Texture2D;
struct BoneWeights4;

// What drawing a sprite needs: its textures, where it lies in them, how it was packed, and the
// sprite mesh. The mesh records are shared by reference with draws in flight and copied before
// a change while shared; texture coordinates and GPU buffers are rebuilt lazily when flagged.
class SpriteRenderData
{
public:
    // Bits of settingsRaw this system reads; the others are kept as stored.
    enum : uint32_t
    {
        kSettingPacked = 1u << 0,
        kSettingPackingModeRect = 1u << 1,
        kSettingRotationShift = 2,
        kSettingRotationMask = 0xFu << 2,
        kSettingKeepStoredUVs = 1u << 7,
        kSettingRenderableWithoutTexture = 1u << 8,
    };

    SpriteRenderData();
    ~SpriteRenderData() { Release(); }
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // Frees the GPU buffers and drops both records; a second call does nothing.
    void Release();
    // The mesh with one more reference for the caller, who releases it.
    SharedMeshData* AcquireMeshData() const;
    SharedMeshData* AcquireUniqueMeshData();
    SharedMeshData* GetMeshData() const { return m_MeshData; }
    SharedMeshRenderingData* GetGpuMesh() const { return m_GpuMesh; }
    // Replaces a shared record by a private copy (mesh) or an empty record (GPU side).
    void MakeMeshDataUnique();
    void MakeGpuMeshUnique();
    // Drops the GPU buffers and flags everything for rebuilding, after the mesh was rewritten.
    void InvalidateMesh();
    void SetAllDirty() { m_UVsDirty = true; m_GpuDirty = true; }
    // Regenerates the texture coordinates when flagged (or forced); postponed while the texture
    // does not resolve, skipped unforced while the stored coordinates are to be kept.
    void RegenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    void UploadIfDirty();
    // Replaces the mesh's bone weights and indices by count records (none removes them).
    void ApplySourceSkin(const BoneWeights4* weights, uint32_t count);

    // 0 none, 1 mirrored horizontally, 2 mirrored vertically, 3 rotated by 180 degrees.
    uint32_t GetPackingRotation() const { return (settingsRaw & kSettingRotationMask) >> kSettingRotationShift; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "SpriteRenderData"; }

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect { 0.0f, 0.0f, 0.0f, 0.0f };  // in texture pixels
    Vector2f textureRectOffset { 0.0f, 0.0f };     // left and bottom trim inside the sprite rectangle, pixels
    Vector2f atlasRectOffset { -1.0f, -1.0f };
    Vector4f uvTransform { 1.0f, 0.0f, 1.0f, 0.0f };  // x scale, x offset, y scale, y offset
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;
    bool m_UVsDirty = true;
    bool m_GpuDirty = true;

private:
    // Loaded meshes must be self-consistent; an inconsistent one is logged and emptied.
    void CheckLoadedMesh();

    SharedMeshData* m_MeshData = nullptr;
    SharedMeshRenderingData* m_GpuMesh = nullptr;
};

// Sprite meshes keep positions in stream 0 and texture coordinates in stream 1, 16-bit indices.
// Resizing to n vertices keeps positions and first texture coordinates and drops every other channel.
void ResizeSpriteVertices(SharedMeshData& mesh, uint32_t vertexCount);
void ResizeSpriteIndices(SharedMeshData& mesh, uint32_t indexCount);
// Device buffers for the mesh, named "Sprite-Mesh-VB" and "Sprite-Mesh-IB"; no index buffer
// without indices.
void UploadSpriteMesh(const SharedMeshData& mesh, SharedMeshRenderingData& gpuMesh);
