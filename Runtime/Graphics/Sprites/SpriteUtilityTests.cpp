/*
 * Checks sprite texture coordinates and the sliced and tiled meshes against values worked out by
 * hand. Most mesh tests describe a sprite with Input and pass it to BuildTiledSpriteGeometry,
 * which runs the build, waits for its job and copies the result out of the mesh. The cutting and
 * writing functions are also called directly where a test needs the segments themselves or storage
 * that is too small. With the default 100 pixels per unit, a 100 pixel sprite is 1 unit wide,
 * which keeps the expected numbers short.
 */
#include "Runtime/Graphics/Sprites/SpriteUtility.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
TEST(SpriteMeshUVs, PackingRotationMirrorsInsideTheTextureRectangle)
{
    // A 30 x 40 pixel sprite at (10, 20) of a 100 x 100 texture, pivot in the centre, 100 pixels per unit.
    SpriteRenderData data;
    data.textureRect = Rectf(10.0f, 20.0f, 30.0f, 40.0f);
    // Scale 100 on both axes, and the pivot's place in texture pixels: 10 + 15 = 25 across and 20
    // + 20 = 40 up. The lower left position then lands on -15 + 25 = 10 and -20 + 40 = 20.
    data.uvTransform = Vector4f(100.0f, 25.0f, 100.0f, 40.0f);
    const Rectf rect(0.0f, 0.0f, 30.0f, 40.0f);
    const Vector2f pivot(0.5f, 0.5f);
    const Vector3f positions[2] = { Vector3f(-0.15f, -0.2f, 0.0f), Vector3f(0.15f, 0.2f, 0.0f) };
    struct Case
    {
        // Holds the packing rotation shifted left by two bits, where GetPackingRotation finds it.
        uint32_t settings;
        float downscale;
        Vector2f lowerLeft, upperRight;
    } cases[] = {
        { 0u << 2, 1.0f, { 0.1f, 0.2f }, { 0.4f, 0.6f } },
        { 1u << 2, 1.0f, { 0.4f, 0.2f }, { 0.1f, 0.6f } },
        { 2u << 2, 1.0f, { 0.1f, 0.6f }, { 0.4f, 0.2f } },
        { 3u << 2, 1.0f, { 0.4f, 0.6f }, { 0.1f, 0.2f } },
        { 0u << 2, 0.5f, { 0.05f, 0.1f }, { 0.2f, 0.3f } },
        { 5u << 2, 1.0f, { -7.0f, -7.0f }, { -7.0f, -7.0f } },  // left as stored
    };
    for (const Case& test : cases)
    {
        data.settingsRaw = test.settings;
        data.downscaleMultiplier = test.downscale;
        // No case that writes can produce -7, so the value shows whether the coordinates were left
        // alone.
        Vector2f uvs[2] = { Vector2f(-7.0f, -7.0f), Vector2f(-7.0f, -7.0f) };
        GenerateSpriteMeshUVs(positions, uvs, 2, Vector2f(100.0f, 100.0f), pivot, rect, data);
        EXPECT_NEAR(uvs[0].x, test.lowerLeft.x, 1e-5f) << test.settings;
        EXPECT_NEAR(uvs[0].y, test.lowerLeft.y, 1e-5f) << test.settings;
        EXPECT_NEAR(uvs[1].x, test.upperRight.x, 1e-5f) << test.settings;
        EXPECT_NEAR(uvs[1].y, test.upperRight.y, 1e-5f) << test.settings;
    }
}

// The mesh a build leaves, read back after its job.
struct SpriteMeshGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    uint32_t subMeshIndexCount = 0;
};

// Runs one build and copies out what it left, returning whether a job was scheduled. The reference
// from creation goes to the build and the added one keeps the mesh readable until the release at
// the end.
bool BuildTiledSpriteGeometry(const TiledSpriteInput& input, SpriteMeshGeometry& geometry)
{
    SharedMeshData* mesh = NewObjectWithLabel<SharedMeshData>(kMemGeometry);
    mesh->AddRef();  // the test's own reference, kept past the job's
    JobFence fence;
    const bool scheduled = BuildTiledSpriteMesh(fence, mesh, input);
    // The job may still be writing until the fence completes, so nothing is read from the mesh
    // before this. It is also called when the build scheduled no job.
    CompleteJobFence(fence);
    const VertexData& vertices = mesh->vertexData;
    uint32_t stride = 0;
    const uint8_t* positions = vertices.GetChannelPointer(kVertexChannelPosition, 0, stride);
    const uint8_t* uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0, 0, stride);
    // A mesh left empty may have no channel pointer; the count then falls to 0 and the vector
    // stays empty. The stride is not used, as the copy takes each channel for a tightly packed
    // array.
    geometry.positions.assign(reinterpret_cast<const Vector3f*>(positions), reinterpret_cast<const Vector3f*>(positions) + (positions ? vertices.vertexCount : 0));
    geometry.uvs.assign(reinterpret_cast<const Vector2f*>(uvs), reinterpret_cast<const Vector2f*>(uvs) + (uvs ? vertices.vertexCount : 0));
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->indexBuffer.data());
    // The buffer size is in bytes, two for each index.
    geometry.indices.assign(indices, indices + mesh->indexBuffer.size() / 2);
    geometry.subMeshIndexCount = mesh->subMeshes.empty() ? 0 : mesh->subMeshes[0].indexCount;
    mesh->Release();
    return scheduled;
}

// Centres the pivot and leaves the rest at its defaults: 100 pixels per unit, texture coordinates
// from 0 to 1, fixed-size tiles.
TiledSpriteInput Input(Vector2f rectPixels, Vector4f border, Vector2f size, int32_t drawMode)
{
    TiledSpriteInput input;
    input.rectSize = rectPixels;
    input.border = border;
    input.pivot = Vector2f(0.5f, 0.5f);
    input.size = size;
    input.drawMode = drawMode;
    return input;
}

// At its own size nothing is stretched, so each drawn size equals its source size, and drawn
// positions differ from source ones only by the origin of -0.5. All three columns (0.1, 0.6, 0.3)
// and rows (0.2, 0.4, 0.4) have room, so index runs from 0 to 8 without gaps.
TEST(TiledSpriteMesh, SlicedAtTheSpriteSizeDrawsNineQuadsOfSourceSize)
{
    const TiledSpriteInput input = Input({ 100.0f, 100.0f }, { 10.0f, 20.0f, 30.0f, 40.0f }, { 1.0f, 1.0f }, kSpriteDrawModeSliced);
    NineSliceSegment segments[9];
    const int32_t count = ComputeNineSliceSegments(Vector4f(0.1f, 0.2f, 0.3f, 0.4f), Vector2f(-0.5f, -0.5f), input.size,
        Vector2f(1.0f, 1.0f), segments);
    ASSERT_EQ(count, 9);
    for (int32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(segments[i].index, i);
        EXPECT_NEAR(segments[i].drawnSize.x, segments[i].sourceSize.x, 1e-6f);
        EXPECT_NEAR(segments[i].drawnSize.y, segments[i].sourceSize.y, 1e-6f);
        EXPECT_NEAR(segments[i].drawnPosition.x, segments[i].sourcePosition.x - 0.5f, 1e-6f);
    }
    SpriteMeshGeometry mesh;
    EXPECT_TRUE(BuildTiledSpriteGeometry(input, mesh));
    // Nine quads of 4 vertices and 6 indices. The ninth quad starts at vertex 32, and its third
    // vertex, 34, is the upper right corner.
    EXPECT_EQ(mesh.positions.size(), 36u);
    EXPECT_EQ(mesh.indices.size(), 54u);
    // The top right quad ends at the top right corner with the texture's corner.
    EXPECT_NEAR(mesh.positions[34].x, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh.positions[34].y, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[34].x, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[34].y, 1.0f, 1e-6f);
}

TEST(TiledSpriteMesh, BordersWiderThanTheSizeAreSqueezedAndTheCentreDropped)
{
    // 2 x 1 units with 0.75 unit borders left and right, drawn at 1 x 1.
    const TiledSpriteInput input = Input({ 200.0f, 100.0f }, { 75.0f, 0.0f, 75.0f, 0.0f }, { 1.0f, 1.0f }, kSpriteDrawModeSliced);
    SpriteMeshGeometry mesh;
    ASSERT_TRUE(BuildTiledSpriteGeometry(input, mesh));
    // The missing top and bottom borders drop two rows, and the centre column has 1 - 1.5 units
    // left and is dropped too. That leaves two quads, the second starting at vertex 4.
    ASSERT_EQ(mesh.positions.size(), 8u);
    EXPECT_NEAR(mesh.positions[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(mesh.positions[1].x, 0.0f, 1e-6f);  // 2/3 of 0.75
    EXPECT_NEAR(mesh.positions[4].x, 0.0f, 1e-6f);
    EXPECT_NEAR(mesh.positions[5].x, 0.5f, 1e-6f);
    // The full border texture is squeezed in: the right quad starts at 1.25 of 2 units.
    EXPECT_NEAR(mesh.uvs[1].x, 0.375f, 1e-6f);
    // The right border starts at 2 - 0.75 = 1.25 units, and 1.25 / 2 = 0.625. The dropped centre
    // leaves a gap in the texture but none in the drawn positions.
    EXPECT_NEAR(mesh.uvs[4].x, 0.625f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[5].x, 1.0f, 1e-6f);
}

TEST(TiledSpriteMesh, TileCountsOfFixedAndAdaptiveTiles)
{
    struct Case
    {
        float width;
        bool adaptive;
        size_t quads;
        // Left and right x of the last tile, and the texture coordinate at its right side.
        float lastLeft, lastRight, lastRightU;
    } cases[] = {
        { 2.5f, false, 3, 2.0f, 2.5f, 0.5f },  // the last tile is half wide, its uvs cut mid-region
        { 2.4f, true, 2, 1.2f, 2.4f, 1.0f },   // 0.4 left over is not above the threshold
        { 2.6f, true, 3, 2.6f * 2.0f / 3.0f, 2.6f, 1.0f },
    };
    for (const Case& test : cases)
    {
        TiledSpriteInput input = Input({ 100.0f, 100.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { test.width, 1.0f }, kSpriteDrawModeTiled);
        // Drawing starts at x = 0, so the expected positions are plain multiples of the tile step:
        // 2.4 / 2 = 1.2 and 2.6 / 3 for the adaptive cases.
        input.pivot = Vector2f(0.0f, 0.0f);
        input.adaptive = test.adaptive;
        input.threshold = 0.5f;
        SpriteMeshGeometry mesh;
        ASSERT_TRUE(BuildTiledSpriteGeometry(input, mesh));
        ASSERT_EQ(mesh.positions.size(), test.quads * 4) << test.width;
        ASSERT_EQ(mesh.indices.size(), test.quads * 6);
        const size_t last = (test.quads - 1) * 4;
        EXPECT_NEAR(mesh.positions[last].x, test.lastLeft, 1e-5f) << test.width;
        EXPECT_NEAR(mesh.positions[last + 1].x, test.lastRight, 1e-5f) << test.width;
        EXPECT_NEAR(mesh.uvs[last].x, 0.0f, 1e-6f);
        EXPECT_NEAR(mesh.uvs[last + 1].x, test.lastRightU, 1e-5f) << test.width;
        const uint16_t base = static_cast<uint16_t>(last);
        // The second index of a quad is its upper right vertex, so this shows that indices are
        // offset by the quad's first vertex.
        EXPECT_EQ(mesh.indices[(test.quads - 1) * 6 + 1], base + 2);
    }
}

// Covers both reasons for the single quad: too many vertices, which is logged with the exact
// counts, and nothing to draw, which is silent. A zero width leaves no usable column, and an empty
// rectangle skips the cutting altogether.
TEST(TiledSpriteMesh, OutOfRangeCountsFallBackToOneQuad)
{
    struct Case
    {
        TiledSpriteInput input;
        bool logged;
    } cases[] = {
        // 200 x 100 one-unit tiles: 80,000 vertices.
        { Input({ 100.0f, 100.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 200.0f, 100.0f }, kSpriteDrawModeTiled), true },
        // Nothing to draw.
        { Input({ 100.0f, 100.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f }, kSpriteDrawModeTiled), false },
        { Input({ 0.0f, 0.0f }, { 10.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f }, kSpriteDrawModeSliced), false },
    };
    for (const Case& test : cases)
    {
        LogRecorder log;
        SpriteMeshGeometry mesh;
        EXPECT_FALSE(BuildTiledSpriteGeometry(test.input, mesh));
        const auto errors = log.WithPrefix("Cannot generate 9 slice");
        if (test.logged)
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].message, "Cannot generate 9 slice most likely because the size is too big. Requires 80000 vertices and 120000 indices");
        }
        else
            EXPECT_TRUE(errors.empty());
        ASSERT_EQ(mesh.positions.size(), 4u);
        EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()), (std::vector<uint16_t> { 0, 1, 3, 1, 2, 3 }));
        // A zero size or rectangle must not turn into a 0 / 0 in the positions.
        for (const Vector3f& position : mesh.positions)
            EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    }
}

TEST(TiledSpriteMesh, BadPixelsPerUnitAndShortStorageWriteNothingUnsafe)
{
    // NaN fails the finite test, while 0 and -100 are finite and fail the test for being above
    // zero.
    for (float ppu : { 0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        TiledSpriteInput input = Input({ 100.0f, 100.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 2.5f, 1.0f }, kSpriteDrawModeTiled);
        input.pixelsToUnits = ppu;
        SpriteMeshGeometry mesh;
        EXPECT_FALSE(BuildTiledSpriteGeometry(input, mesh));
        EXPECT_TRUE(mesh.positions.empty() && mesh.indices.empty());
    }

    // Room for one quad but three needed: logged, and nothing written past the storage.
    const TiledSpriteInput input = Input({ 100.0f, 100.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 2.5f, 1.0f }, kSpriteDrawModeTiled);
    NineSliceSegment segments[9];
    // The origin is the pivot's share of the size, -0.5 * 2.5 and -0.5 * 1, as the build would
    // work it out.
    const int32_t count = ComputeNineSliceSegments(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector2f(-1.25f, -0.5f), input.size,
        Vector2f(1.0f, 1.0f), segments);
    // The arrays hold one element more than the capacities passed below, and the marker in the
    // spare index shows whether the writer went past its limit.
    Vector3f positions[5];
    Vector2f uvs[5];
    uint16_t indices[7];
    indices[6] = 0xBEEF;
    LogRecorder log;
    // The result is 0, not 4: a segment that does not fit is left out whole, even though its first
    // quad would have had room.
    EXPECT_EQ(WriteTiledMeshGeometry(input, segments, count, positions, uvs, 4, indices, 6), 0);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Only allocated 4,6 but needs 12, 18 for Sprite tiling generation");
    EXPECT_EQ(indices[6], 0xBEEF);
}
}
