#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Math/Vector3f.h"

class SharedMeshData;

// Texture coordinates of local sprite positions for a texture of the given GPU size, written
// scaled by the downscale multiplier. A packing rotation above 3 (or an unusable texture size)
// writes nothing, leaving the stored coordinates.
// Positions and coordinates are read and written at their byte strides.
void GenerateSpriteMeshUVs(const uint8_t* positions, uint32_t positionStride, uint8_t* uvs, uint32_t uvStride, size_t count,
    Vector2f textureSize, const Vector2f& pivot, const Rectf& rect, const SpriteRenderData& renderData);
inline void GenerateSpriteMeshUVs(const Vector3f* positions, Vector2f* uvs, size_t count, Vector2f textureSize,
    const Vector2f& pivot, const Rectf& rect, const SpriteRenderData& renderData)
{
    GenerateSpriteMeshUVs(reinterpret_cast<const uint8_t*>(positions), sizeof(Vector3f), reinterpret_cast<uint8_t*>(uvs), sizeof(Vector2f), count,
        textureSize, pivot, rect, renderData);
}

// Draw modes of sliced and tiled sprite meshes.
enum SpriteDrawMode : int32_t
{
    kSpriteDrawModeSimple = 0,
    kSpriteDrawModeSliced = 1,
    kSpriteDrawModeTiled = 2,
};

// One of up to nine pieces a border cuts a sprite into; index = row * 3 + column, rows bottom to
// top. Source values are in units from the sprite's lower left corner, drawn ones in local space.
struct NineSliceSegment
{
    int32_t index;
    Vector2f sourcePosition;
    Vector2f sourceSize;
    Vector2f drawnPosition;
    Vector2f drawnSize;
};

// Cuts the sprite (border and size in units: left, bottom, right, top) for drawing at `size`;
// borders wider than the size are squeezed and a column or row left with no room is dropped.
// Returns the segment count (at most 9).
int32_t ComputeNineSliceSegments(const Vector4f& border, const Vector2f& origin, const Vector2f& size, const Vector2f& spriteSize,
    NineSliceSegment segments[9]);

// Exact vertex and index counts of the mesh the segments make.
void CountTiledGeometry(float threshold, int32_t drawMode, bool adaptive, const NineSliceSegment* segments, int32_t count,
    int32_t& indexCount, int32_t& vertexCount);

// What a sliced or tiled mesh is built from: the sprite's values and the renderer's settings.
struct TiledSpriteInput
{
    Vector2f rectSize { 0.0f, 0.0f };                 // pixels
    Vector4f border { 0.0f, 0.0f, 0.0f, 0.0f };       // pixels: left, bottom, right, top
    Vector2f pivot { 0.0f, 0.0f };
    float pixelsToUnits = 100.0f;
    Vector4f uvRect { 0.0f, 0.0f, 1.0f, 1.0f };       // texture coordinates of the rectangle's corners
    Vector2f size { 0.0f, 0.0f };                     // drawn size in local units
    int32_t drawMode = kSpriteDrawModeSliced;
    bool adaptive = false;
    float threshold = 0.5f;
};

// Writes the tiles of every segment into storage sized for `vertexCapacity` vertices and
// `indexCapacity` indices; logs and stops at the first segment that does not fit. Returns the
// vertex count written.
int32_t WriteTiledMeshGeometry(const TiledSpriteInput& input, const NineSliceSegment* segments, int32_t count,
    Vector3f* positions, Vector2f* uvs, int32_t vertexCapacity, uint16_t* indices, int32_t indexCapacity);

// Sizes the mesh (positions, first texture coordinates, 16-bit indices, one submesh) from the
// exact counts on the calling thread and schedules a job on the fence that writes it; the job
// takes over the caller's reference to the mesh. Counts out of range (or nothing to draw) write
// a single quad over the drawn size at once instead and answer false; too large a mesh is
// logged. An unusable pixels-per-unit leaves the mesh empty.
bool BuildTiledSpriteMesh(JobFence& fence, SharedMeshData* mesh, const TiledSpriteInput& input);

// The input for drawing the sprite at `size`; false (logged once per sprite) when its
// pixels-per-unit is unusable.
bool MakeTiledSpriteInput(const Sprite& sprite, const Vector2f& size, int32_t drawMode, bool adaptive, float threshold,
    TiledSpriteInput& input);
