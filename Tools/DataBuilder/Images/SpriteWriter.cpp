/*
 * Fills textures with generated pixels and makes a sprite that shows one whole texture. The two
 * texture fillers set up the texture first, then build a block of pixels in memory and hand it
 * over level by level; a false result means nothing was written to the pixels. The sprite filler
 * reads the texture's size, so the texture has to be set up before it is called, and the sprite's
 * rectangle, UV transform and mesh all derive from that size.
 */
#include "Tools/DataBuilder/Images/SpriteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

bool FillSolidTexture(Texture2D& texture, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (width < 1 || height < 1 || !texture.InitTexture(width, height, kTexFormatRGBA32))
        return false;
    const std::vector<PackedColorRGBA> pixels(size_t(width) * height, PackedColorRGBA(red, green, blue, alpha));
    texture.SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
    return true;
}

namespace
{
// The sprite's alpha at a distance from its centre, in radii: (1 - r²)², 0 from the rim out.
float RoundSpriteAlpha(float radii)
{
    // Clamping before squaring matters: past the rim 1 - r² is negative and its square would rise
    // again. At r = 0.5 the result is 0.75² = 0.5625.
    const float inside = std::max(0.0f, 1.0f - radii * radii);
    return inside * inside;
}

// The next mip level: each pixel the mean of the 2 x 2 pixels above it.
std::vector<PackedColorRGBA> HalveLevel(const std::vector<PackedColorRGBA>& level, int32_t side)
{
    const int32_t half = side / 2;
    std::vector<PackedColorRGBA> halved(size_t(half) * half);
    for (int32_t y = 0; y < half; ++y)
    {
        for (int32_t x = 0; x < half; ++x)
        {
            const PackedColorRGBA* row = &level[size_t(2 * y) * side + 2 * x];
            // Only alpha is averaged, since every pixel is white; adding 2 rounds to nearest. For
            // size 4, each quarter of the top level holds 195, 36, 36 and 0: (267 + 2) / 4 = 67.
            const int32_t sum = row[0].a + row[1].a + row[side].a + row[side + 1].a;
            halved[size_t(y) * half + x] = PackedColorRGBA(255, 255, 255, uint8_t((sum + 2) / 4));
        }
    }
    return halved;
}
}

bool FillRoundSpriteTexture(Texture2D& texture, int32_t size)
{
    // A power of two has a single bit set, so size & (size - 1) is 0; for 6 it is 6 & 5 = 4. Every
    // level then halves evenly down to one pixel.
    if (size < 4 || size > 1024 || (size & (size - 1)) != 0 || !texture.InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipmapMask))
        return false;
    std::vector<PackedColorRGBA> level(size_t(size) * size);
    const float radius = 0.5f * float(size);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            // Pixels are sampled at their centres, so none lies exactly in the middle: at size 4
            // the inner four have r² = 0.125 and alpha 195.
            const float dx = (float(x) + 0.5f - radius) / radius, dy = (float(y) + 0.5f - radius) / radius;
            const float alpha = RoundSpriteAlpha(std::sqrt(dx * dx + dy * dy));
            level[size_t(y) * size + x] = PackedColorRGBA(255, 255, 255, uint8_t(std::lround(alpha * 255.0f)));
        }
    }
    // side is already the new level's side when the body runs, so HalveLevel gets side * 2, the
    // side of the level still held in level.
    for (int32_t mip = 0, side = size; mip < texture.GetMipmapCount(); ++mip, side = std::max(side / 2, 1))
    {
        if (mip > 0)
            level = HalveLevel(level, side * 2);
        texture.SetPixels32(mip, level.data(), int32_t(level.size()));
    }
    GLTextureSettings& settings = texture.GetSettingsForEdit();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
    return true;
}

// The quad is centred on the origin to match the central pivot. pixelsPerUnit is a divisor here
// and must not be zero.
void FillWholeTextureSprite(Sprite& sprite, Texture2D& texture, float pixelsPerUnit, float borderPixels)
{
    const float width = static_cast<float>(texture.GetDataWidth());
    const float height = static_cast<float>(texture.GetDataHeight());
    sprite.m_Rect = Rectf(0.0f, 0.0f, width, height);
    sprite.m_PixelsToUnits = pixelsPerUnit;
    sprite.m_Pivot = Vector2f(0.5f, 0.5f);
    sprite.m_Border = Vector4f(borderPixels, borderPixels, borderPixels, borderPixels);

    SpriteRenderData& data = sprite.GetRenderData();
    data.texture = &texture;
    data.textureRect = sprite.m_Rect;
    // A unit position times pixelsPerUnit, moved by half the rectangle, is the texture pixel.
    data.uvTransform = Vector4f(pixelsPerUnit, width * 0.5f, pixelsPerUnit, height * 0.5f);

    // The mesh acquired here is held until the Release at the end, after the last write to it.
    SharedMeshData* mesh = data.AcquireUniqueMeshData();
    ResizeSpriteVertices(*mesh, 4);
    ResizeSpriteIndices(*mesh, 6);
    // Two triangles sharing the diagonal from corner 1 (top left) to corner 3 (bottom right).
    const uint16_t indices[6] = { 0, 1, 3, 1, 2, 3 };
    std::memcpy(mesh->indexBuffer.data(), indices, sizeof(indices));
    // Half the size in units: 64 pixels at 32 per unit give 1, so the quad runs from -1 to 1.
    const float halfWidth = width * 0.5f / pixelsPerUnit, halfHeight = height * 0.5f / pixelsPerUnit;
    // Counter-clockwise from the bottom left: left and right in x, bottom and top in y.
    const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } };
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint32_t stride = 0;
        const Vector3f position((corners[i][0] * 2.0f - 1.0f) * halfWidth, (corners[i][1] * 2.0f - 1.0f) * halfHeight, 0.0f);
        std::memcpy(mesh->vertexData.GetChannelPointer(kVertexChannelPosition, i, stride), &position, sizeof(position));
        const Vector2f uv(corners[i][0], corners[i][1]);
        std::memcpy(mesh->vertexData.GetChannelPointer(kVertexChannelTexCoord0, i, stride), &uv, sizeof(uv));
    }
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    // Centre and half extents, flat in z, which enclose the quad exactly.
    subMesh.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(halfWidth, halfHeight, 0.0f));
    mesh->subMeshes.clear();
    mesh->subMeshes.push_back(subMesh);
    mesh->Release();
}
