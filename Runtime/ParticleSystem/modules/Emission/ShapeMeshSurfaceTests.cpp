/*
 * Checks the shape module's primitive table, its response to sources that change, vanish or cannot
 * be used, and the particles it emits from meshes, renderers and sprites. Table tests go through
 * UseMesh, which resolves the source without holding its data, while step and emission tests pair
 * PrepareForEmission with ReleaseMeshData. The ShapeMeshSampling tests at the end call the free
 * sampling functions on values written by hand and need no mesh. Engine objects are created by
 * hand here, so each test must also destroy them.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeMeshSampling.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Player/SingleStepPlayerLoop.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
using Triple = std::array<uint32_t, 3>;

// The unit quad in the xy plane facing +z: two triangles of area 0.5.
std::vector<TestMeshVertex> QuadVertices()
{
    // Each vertex is a position, a normal and a texture coordinate. The index list 0 1 2, 2 1 3
    // used with it splits the square along the diagonal between vertices 1 and 2.
    return {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}, {{1, 1, 0}, {0, 0, 1}, {1, 1}}};
}

// A mesh destroyed at scope end.
struct ScopedMesh
{
    // Owns the mesh, so it must not be copied: both copies would destroy the same object. The
    // tests declare it ahead of the module that uses it, so the module is destroyed first.
    explicit ScopedMesh(Mesh* created) : mesh(created) {}
    ~ScopedMesh() { Object::DestroySingleObject(mesh); }
    Mesh* mesh;
};

SubMesh MakeSubMesh(uint32_t firstIndex, uint32_t count, int32_t topology)
{
    SubMesh subMesh;
    // The submesh start is a byte offset and the test indices are 16 bits wide, so first index 3
    // becomes byte 6.
    subMesh.firstByte = firstIndex * 2;
    subMesh.indexCount = count;
    subMesh.topology = topology;
    // Matches the four vertices of QuadVertices, the only vertex set this helper is used with.
    subMesh.vertexCount = 4;
    return subMesh;
}

// The module's primitives as index triples, in a fixed order.
std::vector<Triple> Triples(const ShapeModule& shape)
{
    std::vector<Triple> triples;
    for (const ShapePrimitive& primitive : shape.m_Primitives)
        triples.push_back({primitive.index[0], primitive.index[1], primitive.index[2]});
    // The table is sorted by weight with a sort that does not keep the order of equals, so
    // triangles of the same area may come in either order. Sorting the triples removes that, while
    // the corner order inside each triple stays as built and is still tested.
    std::sort(triples.begin(), triples.end());
    return triples;
}

// A mesh shape over `mesh` with the table built.
void UseMesh(ShapeModule& shape, Mesh* mesh, int32_t placement = kMeshPlacementVertex)
{
    // Calls ResolveSurfaceSource directly, so no data reference is taken and no ReleaseMeshData
    // has to follow. The placement must be set before that call, because it decides whether a
    // lookup is built.
    shape.type = kShapeMesh;
    shape.placementMode = placement;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.ResolveSurfaceSource();
}
}

TEST(ShapeMeshSurface, UnitQuadTableAndLookupByPlacement)
{
    ScopedMesh quad(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3}));
    for (int32_t placement : {kMeshPlacementVertex, kMeshPlacementEdge, kMeshPlacementTriangle})
    {
        ShapeModule shape(kMemParticles);
        UseMesh(shape, quad.mesh, placement);
        // Loading finds the same source again.
        ParticleSystemMainSettings settings(kMemParticles);
        shape.AwakeFromLoad(settings);
        EXPECT_EQ(quad.mesh, shape.m_CachedMesh);
        EXPECT_FLOAT_EQ(1.0f, shape.m_SurfaceTotal);
        ASSERT_EQ(2u, shape.m_Primitives.size());
        EXPECT_EQ(3, shape.m_PrimitiveVertexCount);
        ASSERT_EQ(1u, shape.m_MaterialColors.size());
        EXPECT_EQ(0xFFFFFFFFu, shape.m_MaterialColors[0]);
        if (placement == kMeshPlacementVertex)
        {
            EXPECT_TRUE(shape.m_PrimitiveLookup.empty());
            continue;
        }
        // Two primitives give two entries with a share of 0.5. Target 0 lies in the first
        // triangle, giving {0, 0}; target 0.5 is not below the first weight, so the walk moves on
        // to {0.5, 1}. These values are exact in binary, which allows the plain equality checks.
        ASSERT_EQ(2u, shape.m_PrimitiveLookup.size());
        EXPECT_EQ(0.0f, shape.m_PrimitiveLookup[0].cumulative);
        EXPECT_EQ(0u, shape.m_PrimitiveLookup[0].primitive);
        EXPECT_EQ(0.5f, shape.m_PrimitiveLookup[1].cumulative);
        EXPECT_EQ(1u, shape.m_PrimitiveLookup[1].primitive);
    }
}

TEST(ShapeMeshSurface, StripsBecomeTrianglesAndSegments)
{
    // The corners field is the expected m_PrimitiveVertexCount. A segment also fills three
    // indices, with its second end repeated, so the triple alone does not tell how many corners
    // count.
    struct Case { std::vector<uint16_t> indices; int32_t topology; std::vector<Triple> expected; int32_t corners; };
    // In the second case the pair (1, 1) is dropped but still counts as a step. The pair (1, 2) is
    // therefore at the even position 2 and stays (1, 2, 2); without that count it would come out
    // reversed as (2, 1, 1).
    const Case cases[] = {
        {{0, 1, 2, 3}, kPrimitiveLineStrip, {{0, 1, 1}, {2, 1, 1}, {2, 3, 3}}, 2},
        {{0, 1, 1, 2}, kPrimitiveLineStrip, {{0, 1, 1}, {1, 2, 2}}, 2},  // the repeated pair is skipped
        {{0, 1, 2, 3}, kPrimitiveTriangleStrip, {{0, 1, 2}, {2, 1, 3}}, 3},
        {{0, 1, 2, 3}, kPrimitiveLines, {{0, 1, 1}, {2, 3, 3}}, 2},
    };
    for (const Case& test : cases)
    {
        ScopedMesh mesh(CreateTestMesh(QuadVertices(), test.indices, {MakeSubMesh(0, uint32_t(test.indices.size()), test.topology)}));
        ShapeModule shape(kMemParticles);
        UseMesh(shape, mesh.mesh);
        // The cases list primitives in strip order, so they are sorted in the same way as the
        // result of Triples before the comparison.
        std::vector<Triple> expected = test.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Triples(shape)) << test.topology;
        EXPECT_EQ(test.corners, shape.m_PrimitiveVertexCount) << test.topology;
    }
}

TEST(ShapeMeshSurface, MaterialIndexKeepsOneSubMeshAndIsLimitedToTheMesh)
{
    // Three submeshes: one triangle each.
    ScopedMesh mesh(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3, 0, 1, 3},
        {MakeSubMesh(0, 3, kPrimitiveTriangles), MakeSubMesh(3, 3, kPrimitiveTriangles), MakeSubMesh(6, 3, kPrimitiveTriangles)}));
    ShapeModule shape(kMemParticles);
    // Set before UseMesh, since the filter is applied while the table is built.
    shape.m_UseMeshMaterialIndex = true;
    shape.m_MeshMaterialIndex = 1;
    UseMesh(shape, mesh.mesh);
    ASSERT_EQ(1u, shape.m_Primitives.size());
    EXPECT_EQ((Triple{2, 1, 3}), Triples(shape)[0]);
    // Slots count only the submeshes in use, so the middle submesh gets slot 0, and one colour is
    // enough for the table.
    EXPECT_EQ(0u, shape.m_Primitives[0].slot);
    EXPECT_EQ(1u, shape.m_MaterialColors.size());

    // Three submeshes make 2 the highest index, so 7 comes down to 2.
    shape.m_MeshMaterialIndex = 7;
    shape.CheckConsistency();
    EXPECT_EQ(2, shape.m_MeshMaterialIndex);
}

TEST(ShapeMeshSurface, DataTheTableCannotWalkEmptiesItAndForgetsTheMesh)
{
    // The indices here are all in range, so it is the topology alone that makes the table refuse
    // this mesh.
    ScopedMesh quadTopology(CreateTestMesh(QuadVertices(), {0, 1, 3, 2}, {MakeSubMesh(0, 4, kPrimitiveQuads)}));
    ScopedMesh badIndex(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3}));
    ScopedMesh badRange(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3}));
    // Edited behind the mesh's back, as a corrupted file could leave them.
    uint16_t pastTheVertices = 9;
    // Byte 2 holds the second 16-bit index, which turns from 1 into 9 while the mesh has only four
    // vertices.
    std::memcpy(badIndex.mesh->GetSharedData().indexBuffer.data() + 2, &pastTheVertices, 2);
    // The buffer holds six indices in 12 bytes. Starting at byte 10 leaves room for one of them,
    // not the six the submesh asks for.
    badRange.mesh->GetSharedData().subMeshes[0].firstByte = 10;
    for (Mesh* mesh : {quadTopology.mesh, badIndex.mesh, badRange.mesh})
    {
        ShapeModule shape(kMemParticles);
        // Triangle placement is used so that a table built by mistake would also fill the lookup,
        // which makes the check for an empty lookup meaningful.
        UseMesh(shape, mesh, kMeshPlacementTriangle);
        EXPECT_TRUE(shape.m_Primitives.empty());
        EXPECT_TRUE(shape.m_PrimitiveLookup.empty());
        EXPECT_EQ(0.0f, shape.m_SurfaceTotal);
        EXPECT_EQ(nullptr, shape.m_CachedMesh);
    }
}

TEST(ShapeMeshSurface, UnreadableMeshInThePlayerLoopIsDroppedWithAWarning)
{
    ScopedMesh quad(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3}));
    quad.mesh->SetName("Locked");
    quad.mesh->m_IsReadable = false;
    // The frame callback below captures nothing, so it can reach the module only through a static.
    // The pointer has to be set before the frame runs.
    static ShapeModule* s_Shape = nullptr;
    ShapeModule outside(kMemParticles);
    UseMesh(outside, quad.mesh);
    // The same locked mesh still gives both triangles here, which shows that the refusal depends
    // on being inside the player loop and not on the flag alone.
    EXPECT_EQ(2u, outside.m_Primitives.size()) << "outside the game loop the data is still there";

    ShapeModule shape(kMemParticles);
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(quad.mesh);
    s_Shape = &shape;
    LogRecorder log;
    RunSingleStepPlayerLoopFrame([] { s_Shape->ResolveSurfaceSource(); });

    EXPECT_EQ(1u, log.WithPrefix("Mesh Locked requires Read/Write Enabled to be set in the importer to work on the particle system shape module").size());
    // The reference itself is cleared along with the cached pointer, so resolving again would find
    // no mesh to warn about.
    EXPECT_TRUE(shape.m_Mesh.IsNull());
    EXPECT_EQ(nullptr, shape.m_CachedMesh);
    EXPECT_TRUE(shape.m_Primitives.empty());
}

TEST(ShapeMeshSurface, AChangedMeshRebuildsTheSystemsTableAndADeletedOneIsForgotten)
{
    // Held as a plain pointer instead of a ScopedMesh because the test destroys the mesh itself
    // before the end.
    Mesh* quad = CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3});
    GameObject* owner = CreateGameObject("Emitter", "Transform", nullptr);
    // News of a mesh change reaches the module through its owner's entry in the mesh's user list,
    // so a whole particle system is needed here instead of a bare module.
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
    ShapeModule& shape = system->GetModules().shape;
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(quad);
    shape.PrepareForEmission(Matrix4x4f::identity);
    // Gives the step's reference back before the mesh is edited, so the module holds no data while
    // the change arrives.
    shape.ReleaseMeshData();
    EXPECT_FLOAT_EQ(1.0f, shape.m_SurfaceTotal);

    // Twice the size: four times the area, without another preparation.
    std::vector<Vector3f> doubled;
    for (const TestMeshVertex& vertex : QuadVertices())
        doubled.push_back(Vector3f(2.0f * vertex.position[0], 2.0f * vertex.position[1], 0.0f));
    // Nothing on the module is called between this edit and the check, so the new total can only
    // come from the mesh's notice. The square now measures 2 by 2, two triangles of area 2 each.
    quad->SetVertices(doubled.data(), uint32_t(doubled.size()));
    EXPECT_FLOAT_EQ(4.0f, shape.m_SurfaceTotal);

    Object::DestroySingleObject(quad);
    // The module's cached pointer is not an owning one, so it has to be cleared when the mesh
    // goes; otherwise it would point at a destroyed object.
    EXPECT_EQ(nullptr, shape.m_CachedMesh);
    DestroyObjectImmediate(owner);
}

TEST(ShapeMeshSurface, ZeroAreaWarnsEveryStepOutsideVertexPlacement)
{
    // Three points on one line give a cross product of zero, so the table has a primitive but its
    // total is exactly 0.
    std::vector<TestMeshVertex> line = MakeTestVertices(3);  // all on the x axis
    ScopedMesh flat(CreateTestMesh(line, {0, 1, 2}));
    for (int32_t placement : {kMeshPlacementVertex, kMeshPlacementTriangle})
    {
        ShapeModule shape(kMemParticles);
        shape.type = kShapeMesh;
        shape.placementMode = placement;
        shape.m_Mesh = PPtr<Mesh>(flat.mesh);
        LogRecorder log;
        // The second step finds the source unchanged and skips the rebuild. The warning must still
        // come, since the check for it lies outside the rebuild.
        for (int step = 0; step < 2; ++step)
        {
            shape.PrepareForEmission(Matrix4x4f::identity);
            // A surface without area is still a usable source, so its data is held in both
            // placements.
            EXPECT_NE(nullptr, shape.m_MeshData);
            shape.ReleaseMeshData();
            EXPECT_EQ(nullptr, shape.m_MeshData);
        }
        EXPECT_EQ(placement == kMeshPlacementVertex ? 0u : 2u, log.WithPrefix("Particle System is trying to spawn on a mesh with zero surface area").size());
    }
}

TEST(ShapeMeshSurface, EmissionStartsOnTheSurfaceAlongItsNormalAndDropsTransparentVertices)
{
    ScopedMesh quad(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3}));
    // Only vertex 1, the corner at (1, 0), is fully transparent.
    const PackedColorRGBA colors[4] = {{255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    quad.mesh->SetColors32(colors, 4);
    ParticleSystemMainSettings settings(kMemParticles);
    ParticleSystemState state(kMemParticles);
    for (int32_t placement : {kMeshPlacementVertex, kMeshPlacementEdge, kMeshPlacementTriangle})
    {
        ShapeModule shape(kMemParticles);
        shape.type = kShapeMesh;
        shape.placementMode = placement;
        shape.m_Mesh = PPtr<Mesh>(quad.mesh);
        shape.PrepareForEmission(Matrix4x4f::identity);
        ASSERT_NE(nullptr, shape.m_MeshData);
        ParticleArrays particles(kMemParticles);
        particles.Resize(64);
        for (size_t index = 0; index < 64; ++index)
        {
            // Position and velocity start at zero, so what is checked afterwards comes from the
            // shape alone.
            for (int axis = 0; axis < 3; ++axis)
                particles.position[axis][index] = particles.velocity[axis][index] = 0.0f;
            particles.agePercent[index] = 0.0f;
            particles.color[index] = 0xFFFFFFFFu;
        }
        shape.Emit(particles, ShapeEmitArguments{settings, state, {}, Matrix4x4f::identity, 0, false, 64});
        shape.ReleaseMeshData();
        size_t removed = 0;
        for (size_t index = 0; index < 64; ++index)
        {
            const float x = particles.position[0][index], y = particles.position[1][index];
            EXPECT_TRUE(x >= -1e-5f && x <= 1.0f + 1e-5f && y >= -1e-5f && y <= 1.0f + 1e-5f) << placement;
            EXPECT_NEAR(0.0f, particles.position[2][index], 1e-6f);
            // The quad's normals all point along +z with length 1, so a particle's starting
            // direction is (0, 0, 1) wherever it lands.
            EXPECT_NEAR(1.0f, particles.velocity[2][index], 1e-6f);
            // Ages were set to 0 above, so a value over 100 percent shows that emission marked the
            // particle for removal.
            const bool dead = particles.agePercent[index] > 100.0f;
            removed += dead;
            // Only particles at the transparent vertex lose all alpha: the other corners'
            // weights fall below one 255th there.
            if (dead)
            {
                // Each other corner's weight must be below 1/255, about 0.0039, to add no alpha.
                // Two such corners move the point by less than 0.008, which the tolerance of 0.01
                // covers.
                EXPECT_NEAR(1.0f, x, 0.01f) << placement;
                EXPECT_NEAR(0.0f, y, 0.01f) << placement;
            }
        }
        // Corner 1 belongs to both triangles, so 64 vertex draws are expected to hit it. Edge and
        // triangle draws come close enough only by chance, so for them no removal is demanded.
        EXPECT_TRUE(placement != kMeshPlacementVertex || removed > 0) << "a vertex draw lands on the transparent corner";
    }
}

TEST(ShapeMeshSurface, RendererMaterialsColourTheirSubMeshes)
{
    // A material whose shader declares one colour property, set to `color`; null for none.
    std::vector<Object*> created;
    auto makeMaterial = [&](const char* property, const ColorRGBAf& color) -> Material* {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = property;
        SerializedProperty declared;
        declared.m_Name = property;
        declared.m_Type = 0;
        parsed.m_PropInfo.m_Props.push_back(declared);
        parsed.m_SubShaders.push_back(SerializedSubShader());
        parsed.m_SubShaders.back().m_Passes.push_back(SerializedPass());
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        Material* material = Material::CreateMaterial(shader, 0);
        FastPropertyName name;
        name.Init(property);
        material->SetColor(name.index, color);
        // The material is stored before its shader, so the cleanup loop at the end destroys the
        // user before what it uses.
        created.push_back(material);
        created.push_back(shader);
        return material;
    };
    ScopedMesh mesh(CreateTestMesh(QuadVertices(), {0, 1, 2, 2, 1, 3, 0, 1, 3},
        {MakeSubMesh(0, 3, kPrimitiveTriangles), MakeSubMesh(3, 3, kPrimitiveTriangles), MakeSubMesh(6, 3, kPrimitiveTriangles)}));
    GameObject* owner = MakeGameObject("Shape source");
    // The renderer has no mesh of its own; the filter on the same object supplies the one the
    // shape module is expected to find.
    static_cast<MeshFilter*>(AddComponentByType(*owner, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh.mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*owner, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    // The second material has a colour, but under a name that BuildMaterialColors does not look
    // for, so its grey must not show up in the table.
    Material* materials[2] = {makeMaterial("_Color", ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)), makeMaterial("_Other", ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f))};
    renderer->SetMaterialCount(2);  // the third submesh has no material
    for (int32_t slot = 0; slot < 2; ++slot)
        renderer->SetMaterialIDRaw(materials[slot]->GetInstanceID(), slot);

    ShapeModule shape(kMemParticles);
    shape.type = kShapeMeshRenderer;
    shape.m_MeshRenderer = PPtr<MeshRenderer>(renderer);
    // The colours are filled only when m_UseMeshColors is on. The test leaves that setting at its
    // default and depends on it being on.
    shape.PrepareForEmission(Matrix4x4f::identity);
    EXPECT_EQ(mesh.mesh, shape.m_CachedMesh);
    ASSERT_EQ(3u, shape.m_MaterialColors.size());
    EXPECT_EQ(0xFF0080FFu, shape.m_MaterialColors[0]);  // r 255, g 128, b 0, a 255
    EXPECT_EQ(0xFFFFFFFFu, shape.m_MaterialColors[1]);  // neither colour property
    // Submesh index 2 is not below the material count of 2, so no material is looked up and the
    // slot stays white.
    EXPECT_EQ(0xFFFFFFFFu, shape.m_MaterialColors[2]);
    shape.ReleaseMeshData();

    // The renderer refers to the materials, so its object is destroyed ahead of them.
    DestroyObjectImmediate(owner);
    for (Object* object : created)
        Object::DestroySingleObject(object);
}

TEST(ShapeMeshSurface, SpritesEmitFromTheirMeshData)
{
    // A 2 x 1 sprite quad of two triangles.
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
    SharedMeshData* mesh = sprite->GetRenderData().AcquireUniqueMeshData();
    ResizeSpriteVertices(*mesh, 4);
    ResizeSpriteIndices(*mesh, 6);
    // The vertices run around the rectangle from (-1, -0.5), so 0 1 3 and 1 2 3 are its two
    // halves, each with an area of 1.
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    std::memcpy(mesh->indexBuffer.data(), indices, sizeof(indices));
    uint32_t stride = 0;
    uint8_t* positions = mesh->vertexData.GetChannelPointer(kVertexChannelPosition, 0, stride);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Vector3f p((i == 2 || i == 3) ? 1.0f : -1.0f, (i == 1 || i == 2) ? 0.5f : -0.5f, 0.0f);
        std::memcpy(positions + i * stride, &p, sizeof(p));
    }
    // The start offset and topology are left at their defaults; the two triangles expected below
    // depend on these meaning byte 0 and a triangle list.
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    // Returns the reference obtained from AcquireUniqueMeshData once the data is complete; the
    // sprite keeps its own.
    mesh->Release();

    ShapeModule shape(kMemParticles);
    shape.type = kShapeSprite;
    shape.placementMode = kMeshPlacementTriangle;
    shape.m_Sprite = PPtr<Sprite>(sprite);
    shape.PrepareForEmission(Matrix4x4f::identity);
    EXPECT_EQ(sprite, shape.m_CachedSprite);
    ASSERT_NE(nullptr, shape.m_MeshData);
    EXPECT_EQ(2u, shape.m_Primitives.size());
    EXPECT_FLOAT_EQ(2.0f, shape.m_SurfaceTotal);

    ParticleSystemMainSettings settings(kMemParticles);
    ParticleSystemState state(kMemParticles);
    ParticleArrays particles(kMemParticles);
    particles.Resize(16);
    for (size_t index = 0; index < 16; ++index)
    {
        for (int axis = 0; axis < 3; ++axis)
            particles.position[axis][index] = 0.0f;
        particles.color[index] = 0xFFFFFFFFu;
        particles.agePercent[index] = 0.0f;
    }
    shape.Emit(particles, ShapeEmitArguments{settings, state, {}, Matrix4x4f::identity, 0, false, 16});
    shape.ReleaseMeshData();
    for (size_t index = 0; index < 16; ++index)
    {
        EXPECT_LE(std::fabs(particles.position[0][index]), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(particles.position[1][index]), 0.5f + 1e-5f);
        // The age stays exactly 0 because no particle loses its alpha here: nothing in this
        // sprite's setup makes a corner transparent.
        EXPECT_EQ(0.0f, particles.agePercent[index]);
    }

    // Gone: nothing is held or emitted.
    Object::DestroySingleObject(sprite);
    // The sprite reference now resolves to null, which differs from the cached pointer, so the
    // source is resolved again and the table emptied. The old pointer is only compared, not
    // followed.
    shape.PrepareForEmission(Matrix4x4f::identity);
    EXPECT_EQ(nullptr, shape.m_MeshData);
    EXPECT_EQ(nullptr, shape.m_CachedSprite);
    EXPECT_TRUE(shape.m_Primitives.empty());
}

TEST(ShapeMeshSampling, CornerWeightsAndColourBlends)
{
    struct Case { float s; std::array<float, 3> expected; };
    // Each edge takes a third of the range. At 0.5 the point is halfway along the second edge,
    // between corners 1 and 2, and at 1 it is back at corner 0.
    const Case perimeter[] = {{0.0f, {1, 0, 0}}, {1.0f / 3.0f, {0, 1, 0}}, {1.0f, {1, 0, 0}}, {0.5f, {0, 0.5f, 0.5f}}};
    for (const Case& test : perimeter)
    {
        float w[3];
        MeshPerimeterWeights(test.s, w);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(test.expected[k], w[k], 1e-6f) << test.s << " corner " << k;
    }
    float w[3];
    // The sum 1.3 is over 1, so both values are folded to 1 - 0.7 = 0.3 and 1 - 0.6 = 0.4, and the
    // third weight is the remaining 0.3. The second call sums to 0.5 and is not folded.
    MeshTriangleWeights(0.7f, 0.6f, w);
    EXPECT_NEAR(0.3f, w[0], 1e-6f);
    EXPECT_NEAR(0.4f, w[1], 1e-6f);
    EXPECT_NEAR(0.3f, w[2], 1e-6f);
    MeshTriangleWeights(0.2f, 0.3f, w);
    EXPECT_NEAR(0.5f, w[2], 1e-6f);

    // Halfway along an edge between white corners: 127 + 127 in every byte; sums saturate.
    const uint32_t white[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const float half[3] = {0.5f, 0.5f, 0.0f};
    EXPECT_EQ(0xFEFEFEFEu, BlendCornerColors(white, half));
    // In each byte 0xC0 + 0x80 is 0x140, which stops at 0xFF; a plain sum would also carry into
    // the next channel.
    EXPECT_EQ(0xFFFFFFFFu, AddPackedColorsSaturated(0xC0C0C0C0u, 0x80808080u));

    struct Wrap { float in, out; };
    // An input of 1 becomes 0.9999 instead of wrapping to 0, so the far edge of a texture stays at
    // the far edge. For -0.25 the scaled value is -0.249975, and its fraction counted up from -1
    // is 0.750025.
    for (const Wrap& test : {Wrap{1.0f, 0.9999f}, Wrap{1.5f, 0.49985f}, Wrap{-0.25f, 0.750025f}})
        EXPECT_NEAR(test.out, WrapMeshTextureCoordinate(test.in), 1e-6f) << test.in;
}

TEST(ShapeMeshSampling, WeightedSearchFindsThePrimitiveHoldingTheTarget)
{
    // The weights descend as in a built table, and their running sums end at 0.5, 0.8 and 1.0, the
    // borders between the primitives.
    const ShapePrimitive primitives[3] = {{0.5f, {0, 1, 2}, 0}, {0.3f, {0, 1, 2}, 0}, {0.2f, {0, 1, 2}, 0}};
    // Written by hand so that the middle entry starts at 0.5, beyond a target of 0.45. That forces
    // the search to step back from its starting entry.
    const ShapePrimitiveLookupEntry lookup[3] = {{0.0f, 0}, {0.5f, 1}, {0.5f, 1}};
    ShapeMeshSource source{};
    source.primitives = primitives;
    source.primitiveCount = 3;
    source.total = 1.0f;
    struct Case { size_t lookupCount; float u; uint32_t expected; };
    // A target of exactly 0.5 lies on the border between the first two primitives and goes to the
    // earlier one. The target 1.5 exceeds the total of 1, so no primitive holds it and the result
    // falls back to 0.
    const Case cases[] = {
        {0, 0.1f, 0}, {0, 0.5f, 0}, {0, 0.6f, 1}, {0, 0.95f, 2},  // from the start
        {3, 0.45f, 0},                                          // the entry lies past the target: backwards
        {3, 0.55f, 1}, {3, 0.9f, 2},
        {0, 1.5f, 0},                                           // never reached
    };
    for (const Case& test : cases)
    {
        source.lookup = lookup;
        // The lookup pointer is set in every case; a count of 0 is what makes the search start at
        // the first primitive.
        source.lookupCount = test.lookupCount;
        EXPECT_EQ(test.expected, FindWeightedPrimitive(source, test.u)) << test.u << " lookup " << test.lookupCount;
    }
}
