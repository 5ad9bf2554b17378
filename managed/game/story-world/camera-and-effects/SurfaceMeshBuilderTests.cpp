/*
 * Checks generated surfaces by reading the finished meshes back from the builder's child objects
 * and comparing vertex counts, winding, area and packed texture coordinates with values worked out
 * by hand. A test makes a material through the kit, puts a builder on a fresh object, asks for the
 * mesh with EventHandler2 or Bake, and takes a snapshot with Chunks, which Points and Areas reduce
 * to numbers. Frame runs where per-frame work or the removal of old chunks has to happen before
 * the next check. The kit belongs to the fixture and outlives the scene objects that use its
 * materials.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector4.h"
#include "managed/game/story-world/camera-and-effects/SurfaceMeshBuilder.h"
#include "managed/game/testing/GameMaterialKit.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using System::Collections::Generic::List;
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// One generated chunk as the test reads it back.
struct Chunk
{
    GameObject* object;
    ::Mesh* mesh;
    // Filled when the snapshot is taken; the rebuild test still reads these vertices after the
    // chunk's object is gone.
    OrvaneArrayOf<Vector3>* vertices;
    OrvaneArrayOf<int32_t>* indices;
    OrvaneArrayOf<Vector2>* offsets;
};

class SurfaceMeshBuilderTest : public GameTesting::StorySceneTest
{
protected:
    void TearDown() override
    {
        // The scene objects go first, while the kit's materials they refer to still exist.
        DestroyObjects();
        m_Kit.reset();
        StorySceneTest::TearDown();
    }

    // A surface material with every property the builder reads; with the gate unless told not to.
    VorelEngine::Material* MakeSurfaceMaterial(bool gate = true)
    {
        GameTesting::MaterialProperties properties;
        properties.colours = { Lit(TextSurfacePropDirection) };
        for (GameLiteral name : { TextSurfacePropScale, TextSurfacePropBaseA, TextSurfacePropBaseB, TextSurfacePropBaseC, TextSurfacePropBaseD,
                 TextSurfacePropScaledA, TextSurfacePropScaledB, TextSurfacePropScaledC, TextSurfacePropScaledD, TextSurfacePropTextureSize,
                 TextSurfacePropAmountA, TextSurfacePropAmountB, TextSurfacePropAngle })
            properties.floats.push_back(Lit(name));
        if (gate)
            properties.floats.push_back(Lit(TextSurfacePropGate));
        properties.textures = { Lit(TextSurfacePropTexture) };
        return Kit().MakeMaterial(properties);
    }
    GameTesting::GameMaterialKit& Kit()
    {
        // Made on first use, so a kit comes into being inside the running test and not together
        // with the fixture.
        if (m_Kit == nullptr)
            m_Kit = std::make_unique<GameTesting::GameMaterialKit>();
        return *m_Kit;
    }
    SurfaceMeshBuilder* MakeBuilder(VorelEngine::Material* material, int32_t layout = 0, int32_t size = 30)
    {
        GameObject* object = MakeObject("Surface");
        // The object stays inactive while the fields are filled in, so the component starts up on
        // activation with its material, layout and sizes already in place.
        object->SetActive(false);
        SurfaceMeshBuilder* builder = Add<SurfaceMeshBuilder>(object);
        builder->material = material;
        builder->layout = layout;
        builder->sizeX = size;
        // Equal sizes make the hexagon regular: size 1 gives three rows of 2, 3 and 2 points.
        builder->sizeZ = size;
        object->SetActive(true);
        return builder;
    }
    static std::vector<Chunk> Chunks(SurfaceMeshBuilder* builder)
    {
        std::vector<Chunk> chunks;
        VorelEngine::Transform* own = builder->get_transform();
        for (int32_t index = 0; index < own->get_childCount(); ++index)
        {
            GameObject* object = own->GetChild(index)->get_gameObject();
            auto* filter = static_cast<::MeshFilter*>(object->GetComponent<VorelEngine::MeshFilter>()->m_CachedPtr);
            ::Mesh* native = filter->GetMesh();
            // Wraps the very mesh the filter holds, so the managed getters below read what will be
            // drawn.
            auto* mesh = reinterpret_cast<VorelEngine::Mesh*>(GetOrCreateScriptingWrapper(native));
            chunks.push_back({ object, native, mesh->get_vertices(), mesh->GetIndices(0), mesh->get_uv() });
        }
        return chunks;
    }
    // Distinct positions: the lattice points when nothing jitters.
    static size_t Points(const Chunk& chunk)
    {
        std::set<std::tuple<float, float, float>> distinct;
        for (int64_t index = 0; index < chunk.vertices->Length(); ++index)
        {
            const Vector3 v = chunk.vertices->Elements()[index];
            // Rounding to 1e-4 makes corners that differ only by float error count as one point.
            distinct.insert({ std::round(v.x * 1e4f), std::round(v.y * 1e4f), std::round(v.z * 1e4f) });
        }
        return distinct.size();
    }
    // Twice the signed area in the x-z plane of each triangle.
    static std::vector<float> Areas(const Chunk& chunk)
    {
        std::vector<float> areas;
        for (int64_t t = 0; t + 2 < chunk.indices->Length(); t += 3)
        {
            const Vector3 a = chunk.vertices->Elements()[chunk.indices->Elements()[t]];
            const Vector3 b = chunk.vertices->Elements()[chunk.indices->Elements()[t + 1]];
            const Vector3 c = chunk.vertices->Elements()[chunk.indices->Elements()[t + 2]];
            // Negative means clockwise with x to the right and z up: (0,0), (0,1), (1,0) gives 0 *
            // 0 - 1 * 1 = -1.
            areas.push_back((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
        }
        return areas;
    }

    std::unique_ptr<GameTesting::GameMaterialKit> m_Kit;
};

TEST_F(SurfaceMeshBuilderTest, TheDefaultHexagonIsOneHiddenChunkOfUnsharedVertices)
{
    VorelEngine::Material* material = MakeSurfaceMaterial();
    SurfaceMeshBuilder* builder = MakeBuilder(material);
    // Set after the builder has started but before the request, so the chunk's layer below shows
    // that it is taken over when the mesh is built.
    builder->get_gameObject()->set_layer(4);
    Frame();
    EXPECT_TRUE(Chunks(builder).empty()) << "nothing is built before a request";
    builder->EventHandler2();
    const std::vector<Chunk> chunks = Chunks(builder);
    ASSERT_EQ(chunks.size(), 1u);
    const Chunk& chunk = chunks[0];
    EXPECT_EQ(Utf8(chunk.object->get_name()), Lit(ObjectSurfaceChunk));
    EXPECT_EQ(chunk.mesh->GetName(), Lit(ObjectSurfaceChunk));
    EXPECT_EQ(static_cast<::GameObject*>(chunk.object->m_CachedPtr)->GetHideFlags(), 61u);
    EXPECT_EQ(chunk.mesh->GetHideFlags(), 61u);
    EXPECT_EQ(chunk.object->get_layer(), 4);
    // A hexagon of size n has 6 n² triangles: 6 * 30 * 30 = 5400, and three vertices for each make
    // 16200.
    EXPECT_EQ(chunk.mesh->GetVertexCount(), 16200u);
    EXPECT_EQ(chunk.indices->Length(), 16200);
    EXPECT_EQ(chunk.offsets->Length(), 16200);
    // The lattice itself has 1 + 3 n (n + 1) points: 1 + 3 * 30 * 31 = 2791.
    EXPECT_EQ(Points(chunk), 2791u);
    for (int32_t index = 0; index < 16200; ++index)
        ASSERT_EQ(chunk.indices->Elements()[index], index) << "no vertex is shared";
    auto* renderer = static_cast<::Renderer*>(chunk.object->GetComponent<VorelEngine::Renderer>()->m_CachedPtr);
    // Equal ids mean the chunk draws with the same material object and not a copy, so the property
    // values the builder writes to it each frame reach the surface.
    EXPECT_EQ(renderer->GetMaterialID(0), static_cast<::Object*>(material->m_CachedPtr)->GetInstanceID()) << "the builder's own material";
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetCastShadows(), 0u);
    EXPECT_EQ(chunk.object->get_transform()->get_localPosition(), Vector3::get_zero());

    // Every triangle is a unit one, wound the same way (clockwise seen from above).
    int clockwise = 0;
    for (float area : Areas(chunk))
    {
        // An equilateral triangle of side 1 has an area of about 0.433, and Areas returns twice
        // that. The sign is left to the count below.
        ASSERT_NEAR(std::fabs(area), 0.8660254f, 1e-3f);
        clockwise += area < 0.0f;
    }
    EXPECT_EQ(clockwise, 5400);
    Frame();
    EXPECT_EQ(Chunks(builder).size(), 1u) << "the request is done; later frames build nothing";
}

TEST_F(SurfaceMeshBuilderTest, LatticesHaveTheirPointsAndTrianglesAndCoverTheirArea)
{
    // In the rectangle, every second row has one point more than its neighbours. Size 1 has rows
    // of 3, 4 and 3 points, 10 in all; each of its two strips holds 3 + 4 - 2 = 5 triangles, which
    // makes 30 vertices. Layout 7 stands for any value other than 0 and must also give a
    // rectangle.
    const struct
    {
        int32_t layout;
        int32_t size;
        size_t points;
        int32_t vertices;
        float area;  // twice the covered area
    } cases[] = {
        { 0, 1, 7, 18, 6 * 0.8660254f },
        { 1, 1, 10, 30, 2 * 4 * 0.75f },
        { 7, 2, 3 * 5 + 2 * 6, 3 * 4 * 9, 2 * 16 * 0.75f },
        { 0, 10, 331, 1800, 600 * 0.8660254f },
    };
    for (const auto& c : cases)
    {
        SurfaceMeshBuilder* builder = MakeBuilder(MakeSurfaceMaterial(), c.layout, c.size);
        builder->EventHandler2();
        const std::vector<Chunk> chunks = Chunks(builder);
        ASSERT_EQ(chunks.size(), 1u) << c.layout << " " << c.size;
        EXPECT_EQ(Points(chunks[0]), c.points) << c.layout << " " << c.size;
        EXPECT_EQ(chunks[0].vertices->Length(), c.vertices) << c.layout << " " << c.size;
        float covered = 0.0f;
        for (float area : Areas(chunks[0]))
        {
            EXPECT_LT(area, -1e-3f) << "wound as the others, not degenerate";
            covered -= area;
        }
        // Clockwise areas are negative, so subtracting them above leaves a positive sum. A missing
        // triangle would lower it even if all the points were there.
        EXPECT_NEAR(covered, c.area, 1e-2f) << c.layout << " " << c.size;
    }
}

TEST_F(SurfaceMeshBuilderTest, ChunksHoldAtMost65535VerticesEachNumberedFromZero)
{
    SurfaceMeshBuilder* builder = MakeBuilder(MakeSurfaceMaterial());
    // Bake is called directly with three points that every triangle reuses, so the number of
    // triangles alone decides how many chunks there are.
    auto* points = OrvaneNew<List<Vector3>>();
    points->ctor();
    for (Vector3 p : { Vector3 { 0, 0, 0 }, Vector3 { 1, 0, 0 }, Vector3 { 0, 0, 1 } })
        points->Add(p);
    // 21845 * 3 = 65535 fills one chunk exactly; one more triangle must open a second chunk
    // holding just its own 3 vertices.
    for (int32_t triangleCount : { 21845, 21846 })
    {
        auto* triangles = OrvaneNew<List<int32_t>>();
        triangles->ctor();
        for (int32_t t = 0; t < triangleCount; ++t)
        {
            triangles->Add(0);
            triangles->Add(1);
            triangles->Add(2);
        }
        builder->Bake(points, triangles, 0.0f);
        // The second pass expects two chunks, not three, so the chunk of the first pass must have
        // gone by the end of this frame.
        Frame();
        const std::vector<Chunk> chunks = Chunks(builder);
        ASSERT_EQ(chunks.size(), triangleCount == 21845 ? 1u : 2u);
        EXPECT_EQ(chunks[0].mesh->GetVertexCount(), 65535u);
        EXPECT_EQ(chunks[0].indices->Elements()[65534], 65534);
        if (chunks.size() == 2)
        {
            EXPECT_EQ(chunks[1].mesh->GetVertexCount(), 3u);
            EXPECT_EQ(chunks[1].indices->Length(), 3);
            // Indices start again in each chunk: this vertex is number 65537 of the whole surface
            // but 2 here.
            EXPECT_EQ(chunks[1].indices->Elements()[2], 2);
        }
    }
}

TEST_F(SurfaceMeshBuilderTest, OffsetsPackTheOtherCornersInXAndZ)
{
    // An offset of 0 becomes (0 + 5) * 10000 = 50000 in the whole part and 0.5 in the fraction; a
    // dz of -1 gives 0.4 in the next case.
    EXPECT_EQ(SurfaceMeshBuilder::PackOffset(0.0f, 0.0f), 50000.5f);
    EXPECT_EQ(SurfaceMeshBuilder::PackOffset(1.0f, -1.0f), 60000.4f);
    // The far end of the range: the whole part is 0, and a dz of 5 fills the fraction up to a full
    // 1.
    EXPECT_EQ(SurfaceMeshBuilder::PackOffset(-5.0f, 5.0f), 1.0f);
    // A product that lands exactly on a half rounds to the even neighbour.
    int halves = 0;
    for (int step = 1; step < 400; step += 2)
    {
        // Chosen so that the product below comes out near step / 2, such as 0.5, 1.5 or 2.5, which
        // should pack as 0, 2 and 2.
        const float dx = static_cast<float>(step) / 20000.0f - 5.0f;
        const float product = (dx + 5.0f) * 10000.0f;
        // Near 5 a float is too coarse to hit every half exactly, so steps that miss are left out.
        if (product != std::floor(product) + 0.5f)
            continue;
        ++halves;
        // A dz of -5 adds nothing to the fraction, so the floor is the rounded dx alone.
        const float whole = std::floor(SurfaceMeshBuilder::PackOffset(dx, -5.0f));
        EXPECT_EQ(std::fmod(whole, 2.0f), 0.0f) << product;
        EXPECT_LE(std::fabs(whole - product), 0.5f) << product;
    }
    // Keeps the loop from passing without having tested a single half.
    EXPECT_GT(halves, 0);

    SurfaceMeshBuilder* builder = MakeBuilder(MakeSurfaceMaterial(), 0, 1);
    builder->EventHandler2();
    const Chunk chunk = Chunks(builder)[0];
    for (int32_t corner = 0; corner < 3; ++corner)
    {
        // The first three vertices are the first triangle. Each corner stores its offset from the
        // next corner in x and from the one after that in y, wrapping round at the end.
        const Vector3 self = chunk.vertices->Elements()[corner];
        const Vector3 next = chunk.vertices->Elements()[(corner + 1) % 3];
        const Vector3 other = chunk.vertices->Elements()[(corner + 2) % 3];
        EXPECT_EQ(chunk.offsets->Elements()[corner].x, SurfaceMeshBuilder::PackOffset(self.x - next.x, self.z - next.z)) << corner;
        EXPECT_EQ(chunk.offsets->Elements()[corner].y, SurfaceMeshBuilder::PackOffset(self.x - other.x, self.z - other.z)) << corner;
    }
}

TEST_F(SurfaceMeshBuilderTest, TheMaterialGatesEverythingAndTakesItsScaledProperties)
{
    // No gate: nothing is built, even on request, and no property moves.
    VorelEngine::Material* ungated = MakeSurfaceMaterial(false);
    // The gate is the property's presence here: this material lacks it, so the scale of 3 must not
    // reach the material.
    SurfaceMeshBuilder* idle = MakeBuilder(ungated);
    idle->scale = 3.0f;
    Frame();
    EXPECT_EQ(ungated->GetFloat(GameText(TextSurfacePropScale)), 0.0f);
    idle->pendingSize = 1;
    // The extra frames make sure that the refused request is not carried out later either.
    idle->EventHandler2();
    Frames(2);
    EXPECT_TRUE(Chunks(idle).empty());

    VorelEngine::Camera* camera = MakeMainCamera();
    VorelEngine::Material* material = MakeSurfaceMaterial();
    material->SetFloat(GameText(TextSurfacePropGate), 0.1f);
    material->SetFloat(GameText(TextSurfacePropBaseA), 2.0f);
    material->SetFloat(GameText(TextSurfacePropBaseD), -0.5f);
    material->SetFloat(GameText(TextSurfacePropAmountA), 2.0f);
    material->SetFloat(GameText(TextSurfacePropAmountB), 3.0f);
    material->SetFloat(GameText(TextSurfacePropAngle), 90.0f);
    SurfaceMeshBuilder* builder = MakeBuilder(material);
    builder->scale = 3.0f;
    Frame();
    EXPECT_EQ(camera->get_depthTextureMode(), VorelEngine::DepthTextureMode_None) << "a gate of exactly 0.1 asks for no depth";
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropScale)), 3.0f);
    // Each base value times the scale: 2 * 3 = 6, and below -0.5 * 3 = -1.5.
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropScaledA)), 6.0f);
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropScaledD)), -1.5f);
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropTextureSize)), 0.0f) << "no texture, no size";
    const VorelEngine::Color direction = material->GetColor(GameText(TextSurfacePropDirection));
    // An angle of 90 degrees has a cosine of 0 and a sine of 1; the tolerance covers the inexact
    // float angle.
    EXPECT_NEAR(direction.r, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.g, 1.0f, 1e-6f);
    EXPECT_NEAR(direction.a, 6.0f, 1e-5f);

    static_cast<::Material*>(material->m_CachedPtr)
        ->SetTextureProperty(VorelEngine::Shader::PropertyToID(GameText(TextSurfacePropTexture)),
            static_cast<::Texture*>(Kit().MakeTexture(8, 64)->m_CachedPtr));
    material->SetFloat(GameText(TextSurfacePropGate), 0.2f);
    // A mode that is already set must survive, because the depth flag is added to it and does not
    // replace it.
    camera->set_depthTextureMode(VorelEngine::DepthTextureMode_DepthNormals);
    Frame();
    // 64 * 3 = 192; the unequal sides show which one is used, as 8 would have given 24.
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropTextureSize)), 192.0f);
    EXPECT_EQ(camera->get_depthTextureMode(), VorelEngine::DepthTextureMode_DepthNormals | VorelEngine::DepthTextureMode_Depth);
    EXPECT_EQ(builder->depthCamera, camera);

    // One pending value takes the other's -1 with it.
    builder->pendingSize = 10;
    builder->EventHandler2();
    EXPECT_EQ(builder->sizeX, 10);
    EXPECT_EQ(builder->sizeZ, 10);
    EXPECT_EQ(builder->scale, -1.0f);
    EXPECT_EQ(builder->pendingSize, -1);
    // No frame has run since the request, so EventHandler2 itself has written the new scale to the
    // material.
    EXPECT_EQ(material->GetFloat(GameText(TextSurfacePropScale)), -1.0f);
    ASSERT_EQ(Chunks(builder).size(), 1u);
    EXPECT_EQ(Chunks(builder)[0].vertices->Length(), 1800);
}

TEST_F(SurfaceMeshBuilderTest, ARebuildReplacesTheChunksWithFreshJitterAndTheClearKeepsTheBuildersOwnFilter)
{
    SurfaceMeshBuilder* builder = MakeBuilder(MakeSurfaceMaterial(), 0, 1);
    // A filter on the builder's own object, which the clear must tell apart from those of the
    // chunks.
    Add<VorelEngine::MeshFilter>(builder->get_gameObject());
    builder->jitter = 0.5f;
    builder->EventHandler2();
    const Chunk first = Chunks(builder)[0];
    builder->EventHandler2();
    Frame();
    const std::vector<Chunk> chunks = Chunks(builder);
    ASSERT_EQ(chunks.size(), 1u) << "the earlier chunk is gone";
    EXPECT_FALSE(Game::Alive(first.object));
    // Each point moves by at most a quarter of the unit spacing; a fresh draw moves it elsewhere.
    bool moved = false;
    for (int64_t index = 0; index < chunks[0].vertices->Length(); ++index)
    {
        const Vector3 now = chunks[0].vertices->Elements()[index];
        // Both builds use the same layout and sizes, so equal indices belong to the same lattice
        // point.
        const Vector3 before = first.vertices->Elements()[index];
        EXPECT_EQ(now.y, 0.0f);
        moved = moved || now.x != before.x;
    }
    EXPECT_TRUE(moved);
    // Still 7 positions among 18 vertices: triangles that meet at a point share its displacement,
    // so jitter opens no cracks.
    EXPECT_EQ(Points(chunks[0]), 7u);

    builder->EventHandler1();
    Frame();
    EXPECT_TRUE(Chunks(builder).empty());
    EXPECT_TRUE(Game::Alive(builder->get_gameObject()));
    EXPECT_TRUE(Game::Alive(builder->GetComponent<VorelEngine::MeshFilter>()));
}
}
