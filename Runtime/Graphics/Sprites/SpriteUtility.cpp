/*
 * Computes texture coordinates for packed sprites and builds their sliced or tiled meshes.
 * MakeTiledSpriteInput turns a sprite into a plain input, finding the texture corners of its
 * rectangle through GenerateSpriteMeshUVs. BuildTiledSpriteMesh cuts that input into segments,
 * counts their quads and sizes the mesh on the calling thread, then leaves the writing to a job.
 * Counting and writing both go through AxisTiles and WholeTiles, so storage sized by the one fits
 * the other. The caller's mesh reference is used up on every path through the build.
 */
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"

// Each local position is scaled and shifted by uvTransform into texture pixels, then divided by
// the texture size: with scale 100, offset 25 and width 100, x = -0.15 becomes pixel 10 and u =
// 0.1. The downscale multiplier goes on last because the mirror edges are in unscaled coordinates.
void GenerateSpriteMeshUVs(const uint8_t* positions, uint32_t positionStride, uint8_t* uvs, uint32_t uvStride, size_t count,
    Vector2f textureSize, const Vector2f& pivot, const Rectf& rect, const SpriteRenderData& renderData)
{
    const uint32_t rotation = renderData.GetPackingRotation();
    const float width = textureSize.x, height = textureSize.y;
    // The size tests are negated so that a NaN size returns here as well as a zero or negative
    // one.
    if (rotation > 3 || !(width > 0.0f) || !(height > 0.0f))
        return;
    const Rectf& tr = renderData.textureRect;
    const Vector4f& transform = renderData.uvTransform;
    // Right edge of the packed rectangle in texture pixels. The transform's offset less the
    // pivot's pixels is the left edge of the whole sprite, textureRectOffset moves on to the left
    // edge of textureRect, and its width to the right edge: 0 + 30 + 25 - 30 * 0.5 = 40.
    const float mirrorU = renderData.textureRectOffset.x + tr.width + transform.y - rect.width * pivot.x;
    const float mirrorV = renderData.textureRectOffset.y + tr.height + transform.w - rect.height * pivot.y;
    const bool mirrorX = rotation == 1 || rotation == 3;
    const bool mirrorY = rotation == 2 || rotation == 3;
    for (size_t i = 0; i < count; ++i)
    {
        float position[2];
        // Copied rather than cast because an arbitrary byte stride need not keep the floats
        // aligned. Only x and y are read.
        std::memcpy(position, positions + i * positionStride, sizeof(position));
        float u = (position[0] * transform.x + transform.y) / width;
        float v = (position[1] * transform.z + transform.w) / height;
        // Subtracting from the sum of both edges mirrors inside the rectangle: with edges at 0.1
        // and 0.4, u = 0.1 becomes 0.5 - 0.1 = 0.4 and 0.4 becomes 0.1.
        if (mirrorX)
            u = mirrorU / width + (mirrorU - tr.width) / width - u;
        if (mirrorY)
            v = mirrorV / height + (mirrorV - tr.height) / height - v;
        const float uv[2] = { u * renderData.downscaleMultiplier, v * renderData.downscaleMultiplier };
        std::memcpy(uvs + i * uvStride, uv, sizeof(uv));
    }
}

namespace
{
struct SliceSpan
{
    float sourceSize, drawnSize;
};

// Walks three spans of one axis; records (source position, drawn position, index) of the usable
// ones. Skipped spans still move the running positions by what they have that is positive.
int32_t WalkSpans(const SliceSpan spans[3], float sourceStart[3], float drawnStart[3], int32_t usable[3])
{
    float source = 0.0f, drawn = 0.0f;
    int32_t count = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (spans[i].sourceSize > 0.0f && spans[i].drawnSize > 0.0f)
        {
            // Results are packed at the front of the arrays; usable[] leads back to the span each
            // one came from.
            sourceStart[count] = source;
            drawnStart[count] = drawn;
            usable[count] = i;
            ++count;
        }
        // With source sizes 0.75, 0.5, 0.75 and drawn sizes 0.5, -0.5, 0.5 the middle span is
        // skipped, yet the last one starts at source 1.25 and drawn 0.5. Its texture stays where
        // it was while the drawn spans close up.
        source += std::max(spans[i].sourceSize, 0.0f);
        drawn += std::max(spans[i].drawnSize, 0.0f);
    }
    return count;
}

float ShrinkFactor(float size, float borderSum)
{
    return borderSum > std::fabs(size) ? std::fabs(size) / borderSum : 1.0f;
}

// Tile count (fractional for fixed-size tiles) and tile step of one axis of a segment.
void AxisTiles(float drawn, float source, int32_t drawMode, bool adaptive, float threshold, float& tiles, float& step)
{
    // Outside tiled mode a segment is a single quad stretched over its drawn size.
    if (drawMode != kSpriteDrawModeTiled)
    {
        tiles = 1.0f;
        step = drawn;
        return;
    }
    // Relies on a source size above zero, which WalkSpans ensures by dropping the other spans.
    const float ratio = drawn / source;
    if (!adaptive)
    {
        tiles = ratio;
        step = source;
        return;
    }
    // Adaptive tiles are whole and stretched to fill the length. With source 1 and threshold 0.5,
    // a ratio of 2.4 stays at 2 tiles of 1.2 each, while 2.6 goes up to 3 tiles of about 0.867.
    float whole = std::floor(ratio);
    if (ratio - whole > source * threshold)
        whole += 1.0f;
    // A ratio below 1 may round down to 0; one tile is then kept, which also keeps the step from
    // dividing by zero.
    tiles = std::max(whole, 1.0f);
    step = drawn / tiles;
}

// Whole quads of one axis, the partial last one included.
float WholeTiles(float tiles)
{
    // Must agree with the writer's loops, which run while the row or column is below the
    // fractional count: 2.5 gives 3 in both.
    return std::ceil(tiles);
}

// At 4 vertices and 6 indices a quad, the vertex limit is met first, at 16383 quads. The highest
// vertex index is then 65531, which fits the 16-bit indices.
constexpr int32_t kMaxSpriteVertices = 65534;
constexpr int32_t kMaxSpriteIndices = 196604;
// Counts beyond this are out of range anyway; keeps the float sums convertible.
constexpr float kCountCeiling = 1073741824.0f;
}

// The two axes are cut independently and a segment is made for each pair of a usable column and a
// usable row, so a dropped column disappears from all rows.
int32_t ComputeNineSliceSegments(const Vector4f& border, const Vector2f& origin, const Vector2f& size, const Vector2f& spriteSize,
    NineSliceSegment segments[9])
{
    const float shrinkX = ShrinkFactor(size.x, border.x + border.z);
    const float shrinkY = ShrinkFactor(size.y, border.y + border.w);
    // The middle span is measured with the full borders, not the squeezed ones. Borders wider than
    // the size make it negative, so WalkSpans drops it; borders that fit have a shrink factor of 1
    // and both measures agree.
    const SliceSpan columns[3] = {
        { border.x, shrinkX * border.x },
        { spriteSize.x - border.x - border.z, std::fabs(size.x) - (border.x + border.z) },
        { border.z, shrinkX * border.z },
    };
    const SliceSpan rows[3] = {
        { border.y, shrinkY * border.y },
        { spriteSize.y - border.y - border.w, std::fabs(size.y) - (border.y + border.w) },
        { border.w, shrinkY * border.w },
    };
    float columnSource[3], columnDrawn[3], rowSource[3], rowDrawn[3];
    int32_t columnIndex[3], rowIndex[3];
    const int32_t columnCount = WalkSpans(columns, columnSource, columnDrawn, columnIndex);
    const int32_t rowCount = WalkSpans(rows, rowSource, rowDrawn, rowIndex);
    // A negative size runs from the origin towards lower coordinates, but spans are laid out
    // upwards, so the start moves to the low end. Size -2 with pivot 0.5 has its origin at 1 and
    // is drawn from -1 to 1.
    const Vector2f flipShift(size.x < 0.0f ? size.x : 0.0f, size.y < 0.0f ? size.y : 0.0f);
    int32_t count = 0;
    for (int32_t r = 0; r < rowCount; ++r)
        for (int32_t c = 0; c < columnCount; ++c)
        {
            const SliceSpan& column = columns[columnIndex[c]];
            const SliceSpan& row = rows[rowIndex[r]];
            NineSliceSegment& segment = segments[count++];
            // Names the place in the full grid, so the numbers have gaps when a column or row was
            // dropped.
            segment.index = rowIndex[r] * 3 + columnIndex[c];
            segment.sourcePosition = Vector2f(columnSource[c], rowSource[r]);
            segment.sourceSize = Vector2f(column.sourceSize, row.sourceSize);
            segment.drawnSize = Vector2f(column.drawnSize, row.drawnSize);
            segment.drawnPosition = Vector2f(origin.x + columnDrawn[c] + flipShift.x, origin.y + rowDrawn[r] + flipShift.y);
        }
    return count;
}

// The index count comes before the vertex count in the parameters; both are int32_t, so swapping
// them compiles silently.
void CountTiledGeometry(float threshold, int32_t drawMode, bool adaptive, const NineSliceSegment* segments, int32_t count,
    int32_t& indexCount, int32_t& vertexCount)
{
    float vertices = 0.0f, indices = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        float tiles = 1.0f;
        if (drawMode == kSpriteDrawModeTiled)
        {
            float tilesX, tilesY, stepX, stepY;
            AxisTiles(segments[i].drawnSize.x, segments[i].sourceSize.x, drawMode, adaptive, threshold, tilesX, stepX);
            AxisTiles(segments[i].drawnSize.y, segments[i].sourceSize.y, drawMode, adaptive, threshold, tilesY, stepY);
            tiles = WholeTiles(tilesX) * WholeTiles(tilesY);
        }
        // Summed in float and clamped because tile counts can exceed int32_t, where the casts
        // below would be undefined.
        vertices = std::trunc(std::min(vertices + tiles * 4.0f, kCountCeiling));
        indices = std::trunc(std::min(indices + tiles * 6.0f, kCountCeiling));
    }
    vertexCount = static_cast<int32_t>(vertices);
    indexCount = static_cast<int32_t>(indices);
}

// The segments must come from the same input, in units, and the sprite size must not be zero, as
// it divides the source positions below. Quads are written one after another, with no vertices
// shared between tiles.
int32_t WriteTiledMeshGeometry(const TiledSpriteInput& input, const NineSliceSegment* segments, int32_t count,
    Vector3f* positions, Vector2f* uvs, int32_t vertexCapacity, uint16_t* indices, int32_t indexCapacity)
{
    const float unitsPerPixel = 1.0f / input.pixelsToUnits;
    const Vector2f spriteSize(input.rectSize.x * unitsPerPixel, input.rectSize.y * unitsPerPixel);
    const Vector4f& uvRect = input.uvRect;
    // Negative when packing mirrored the sprite; the interpolation below then runs backwards
    // without a special case.
    const Vector2f uvSpan(uvRect.z - uvRect.x, uvRect.w - uvRect.y);
    int32_t v = 0, i = 0;
    for (int32_t s = 0; s < count; ++s)
    {
        const NineSliceSegment& segment = segments[s];
        float tilesX, tilesY, stepX, stepY;
        AxisTiles(segment.drawnSize.x, segment.sourceSize.x, input.drawMode, input.adaptive, input.threshold, tilesX, stepX);
        AxisTiles(segment.drawnSize.y, segment.sourceSize.y, input.drawMode, input.adaptive, input.threshold, tilesY, stepY);
        const float quads = WholeTiles(tilesX) * WholeTiles(tilesY);
        // Checked for the whole segment before any of it is written, and in float so that a huge
        // tile count cannot overflow.
        if (v + quads * 4.0f > static_cast<float>(vertexCapacity) || i + quads * 6.0f > static_cast<float>(indexCapacity))
        {
            LogFormatted(1, 0, __LINE__, "Only allocated %d,%d but needs %d, %d for Sprite tiling generation", vertexCapacity, indexCapacity,
                static_cast<int32_t>(std::min(v + quads * 4.0f, kCountCeiling)), static_cast<int32_t>(std::min(i + quads * 6.0f, kCountCeiling)));
            break;
        }
        // Maps the segment's share of the sprite into uvRect: a border of 0.75 on a sprite 2 units
        // wide ends at 0.375 of the span.
        const float uA = uvRect.x + uvSpan.x * segment.sourcePosition.x / spriteSize.x;
        const float vA = uvRect.y + uvSpan.y * segment.sourcePosition.y / spriteSize.y;
        const float uB = uvRect.x + uvSpan.x * (segment.sourcePosition.x + segment.sourceSize.x) / spriteSize.x;
        const float vB = uvRect.y + uvSpan.y * (segment.sourcePosition.y + segment.sourceSize.y) / spriteSize.y;
        const Vector2f& at = segment.drawnPosition;
        for (int32_t row = 0; row < tilesY; ++row)
        {
            const float fy = (tilesY - row > 1.0f || input.adaptive) ? 1.0f : tilesY - row;
            const float topV = vB * fy + vA * (1.0f - fy);
            const float y0 = at.y + row * stepY, y1 = at.y + (row + fy) * stepY;
            for (int32_t column = 0; column < tilesX; ++column)
            {
                // The last fixed-size tile covers only the remaining fraction, and its texture is
                // cut by the same fraction: for 2.5 tiles, column 2 gets 0.5, so it ends half a
                // step on and halfway between uA and uB.
                const float fx = (tilesX - column > 1.0f || input.adaptive) ? 1.0f : tilesX - column;
                const float rightU = uB * fx + uA * (1.0f - fx);
                const float x0 = at.x + column * stepX, x1 = at.x + (column + fx) * stepX;
                positions[v] = Vector3f(x0, y0, 0.0f);
                positions[v + 1] = Vector3f(x1, y0, 0.0f);
                positions[v + 2] = Vector3f(x1, y1, 0.0f);
                positions[v + 3] = Vector3f(x0, y1, 0.0f);
                uvs[v] = Vector2f(uA, vA);
                uvs[v + 1] = Vector2f(rightU, vA);
                uvs[v + 2] = Vector2f(rightU, topV);
                uvs[v + 3] = Vector2f(uA, topV);
                // Wraps once v passes 65535. BuildTiledSpriteMesh keeps the counts below that;
                // another caller must limit vertexCapacity itself.
                const uint16_t base = static_cast<uint16_t>(v);
                // Vertices go round from the lower left through the lower right; the indices visit
                // them in the opposite sense, so both triangles are clockwise with y up.
                const uint16_t quad[6] = { base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1), base,
                    static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2) };
                std::copy(quad, quad + 6, indices + i);
                v += 4;
                i += 6;
            }
        }
    }
    return v;
}

namespace
{
// What the tiling job writes from; one block of job memory, freed by the job.
struct TiledMeshJobData
{
    // Held by value, so the job does not depend on the caller's input staying alive.
    TiledSpriteInput input;
    SharedMeshData* mesh;  // one reference, released by the job
    int32_t segmentCount;
    NineSliceSegment segments[9];
};

// Positions and first texture coordinates of a mesh sized by ResizeSpriteVertices: each
// channel alone in its stream, so both are plain arrays.
bool GetSpriteMeshArrays(SharedMeshData& mesh, Vector3f*& positions, Vector2f*& uvs)
{
    uint32_t positionStride = 0, uvStride = 0;
    positions = reinterpret_cast<Vector3f*>(mesh.vertexData.GetChannelPointer(kVertexChannelPosition, 0, positionStride));
    uvs = reinterpret_cast<Vector2f*>(mesh.vertexData.GetChannelPointer(kVertexChannelTexCoord0, 0, uvStride));
    // With any other stride, plain array indexing would land on the wrong bytes, so callers write
    // nothing when this is false.
    return positions != nullptr && uvs != nullptr && positionStride == sizeof(Vector3f) && uvStride == sizeof(Vector2f);
}

void SetSingleSubMesh(SharedMeshData& mesh, uint32_t indexCount, uint32_t vertexCount)
{
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh.subMeshes.clear();
    mesh.subMeshes.push_back(subMesh);
}

// Fills the storage BuildTiledSpriteMesh has already sized, taking the capacities from the mesh
// itself. The reference is released after the last write, since the mesh may be destroyed by it.
void TiledMeshJob(void* userData)
{
    TiledMeshJobData* data = static_cast<TiledMeshJobData*>(userData);
    SharedMeshData& mesh = *data->mesh;
    Vector3f* positions = nullptr;
    Vector2f* uvs = nullptr;
    // Sprite indices are always 16-bit: the room is the index bytes / 2.
    if (GetSpriteMeshArrays(mesh, positions, uvs))
        WriteTiledMeshGeometry(data->input, data->segments, data->segmentCount, positions, uvs, static_cast<int32_t>(mesh.vertexData.vertexCount),
            reinterpret_cast<uint16_t*>(mesh.indexBuffer.data()), static_cast<int32_t>(mesh.indexBuffer.size() / 2));
    mesh.Release();
    FreeWithLabel(data, kMemTempJobAlloc);
}
}

// Returns true only when a job was scheduled; on false the fence is untouched and the mesh is
// already final. A caller who wants to read the mesh afterwards needs a reference of its own.
bool BuildTiledSpriteMesh(JobFence& fence, SharedMeshData* mesh, const TiledSpriteInput& input)
{
    if (!std::isfinite(input.pixelsToUnits) || !(input.pixelsToUnits > 0.0f))
    {
        ResizeSpriteVertices(*mesh, 0);
        ResizeSpriteIndices(*mesh, 0);
        mesh->subMeshes.clear();
        mesh->Release();
        return false;
    }
    TiledMeshJobData* data = static_cast<TiledMeshJobData*>(
        AllocateWithLabel(sizeof(TiledMeshJobData), alignof(TiledMeshJobData), kMemTempJobAlloc, 0, __FILE__, __LINE__));
    data->input = input;
    data->mesh = mesh;
    const float unitsPerPixel = 1.0f / input.pixelsToUnits;
    const Vector4f border(input.border.x * unitsPerPixel, input.border.y * unitsPerPixel, input.border.z * unitsPerPixel,
        input.border.w * unitsPerPixel);
    const Vector2f spriteSize(input.rectSize.x * unitsPerPixel, input.rectSize.y * unitsPerPixel);
    // The pivot's share of the drawn size, taken directly so an empty rectangle gives no 0 / 0.
    const Vector2f origin(-input.pivot.x * input.size.x, -input.pivot.y * input.size.y);

    data->segmentCount = 0;
    int32_t indexCount = 0, vertexCount = 0;
    // An empty sprite keeps both counts at zero and takes the single quad path, so the writer
    // never divides by its size.
    if (spriteSize.x > 0.0f && spriteSize.y > 0.0f)
    {
        data->segmentCount = ComputeNineSliceSegments(border, origin, input.size, spriteSize, data->segments);
        CountTiledGeometry(input.threshold, input.drawMode, input.adaptive, data->segments, data->segmentCount, indexCount, vertexCount);
    }

    if (vertexCount < 1 || vertexCount > kMaxSpriteVertices || indexCount < 1 || indexCount > kMaxSpriteIndices)
    {
        // Zero counts mean there was nothing to draw, which is not reported.
        if (vertexCount != 0 && indexCount != 0)
            LogFormatted(1, 0, __LINE__, "Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d indices",
                vertexCount, indexCount);
        ResizeSpriteVertices(*mesh, 4);
        ResizeSpriteIndices(*mesh, 6);
        Vector3f* positions = nullptr;
        Vector2f* uvs = nullptr;
        if (GetSpriteMeshArrays(*mesh, positions, uvs))
        {
            const Vector4f& uv = input.uvRect;
            const Vector2f& size = input.size;
            // Corners go lower left, upper left, upper right, lower right, unlike the tiles'
            // order; kQuad matches this one.
            positions[0] = Vector3f(origin.x, origin.y, 0.0f);
            positions[1] = Vector3f(origin.x, origin.y + size.y, 0.0f);
            positions[2] = Vector3f(origin.x + size.x, origin.y + size.y, 0.0f);
            positions[3] = Vector3f(origin.x + size.x, origin.y, 0.0f);
            uvs[0] = Vector2f(uv.x, uv.y);
            uvs[1] = Vector2f(uv.x, uv.w);
            uvs[2] = Vector2f(uv.z, uv.w);
            uvs[3] = Vector2f(uv.z, uv.y);
            static const uint16_t kQuad[6] = { 0, 1, 3, 1, 2, 3 };
            std::memcpy(mesh->indexBuffer.data(), kQuad, sizeof(kQuad));
        }
        SetSingleSubMesh(*mesh, 6, 4);
        // No job will run on this path, so the mesh reference and the job block are given up here.
        mesh->Release();
        FreeWithLabel(data, kMemTempJobAlloc);
        return false;
    }

    // The storage and submesh must be in place before scheduling, because the job only writes into
    // them.
    ResizeSpriteVertices(*mesh, static_cast<uint32_t>(vertexCount));
    ResizeSpriteIndices(*mesh, static_cast<uint32_t>(indexCount));
    SetSingleSubMesh(*mesh, static_cast<uint32_t>(indexCount), static_cast<uint32_t>(vertexCount));
    ScheduleJob(fence, TiledMeshJob, data, 0);
    return true;
}

// On false the input is left as it was. Without a texture the coordinates span 0 to 1.
bool MakeTiledSpriteInput(const Sprite& sprite, const Vector2f& size, int32_t drawMode, bool adaptive, float threshold,
    TiledSpriteInput& input)
{
    if (!sprite.HasUsablePixelsToUnits())
        return false;
    input.rectSize = Vector2f(sprite.m_Rect.width, sprite.m_Rect.height);
    input.border = sprite.m_Border;
    input.pivot = sprite.m_Pivot;
    input.pixelsToUnits = sprite.m_PixelsToUnits;
    input.size = size;
    input.drawMode = drawMode;
    input.adaptive = adaptive;
    input.threshold = threshold;
    input.uvRect = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    if (Texture2D* texture = sprite.GetTexture())
    {
        // The rectangle's lower left and upper right corners in local units.
        const float k = 1.0f / sprite.m_PixelsToUnits;
        const Rectf& r = sprite.m_Rect;
        // For a 30 x 40 pixel rectangle, pivot 0.5 and 100 pixels per unit these are (-0.15, -0.2)
        // and (0.15, 0.2).
        const Vector3f corners[2] = {
            Vector3f(-sprite.m_Pivot.x * r.width * k, -sprite.m_Pivot.y * r.height * k, 0.0f),
            Vector3f((r.width - sprite.m_Pivot.x * r.width) * k, (r.height - sprite.m_Pivot.y * r.height) * k, 0.0f),
        };
        // Preset because GenerateSpriteMeshUVs may return without writing.
        Vector2f uvs[2] = { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f) };
        const Vector2f textureSize(static_cast<float>(texture->GetGPUWidth()), static_cast<float>(texture->GetGPUHeight()));
        GenerateSpriteMeshUVs(corners, uvs, 2, textureSize, sprite.m_Pivot, sprite.m_Rect, sprite.GetRenderData());
        input.uvRect = Vector4f(uvs[0].x, uvs[0].y, uvs[1].x, uvs[1].y);
    }
    return true;
}
