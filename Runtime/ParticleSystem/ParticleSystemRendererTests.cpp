/*
 * Checks the particle renderer's settings, stored form, mesh cache, vertex layout, bounds and
 * update data against worked values. Tests on the shared fixture start from a new game object with
 * a transform and a renderer, and some add meshes or a particle system to it. Many settings are
 * written straight into public fields, so a test must then call the step that takes them over:
 * UpdateCachedMeshes after a mesh slot changes, BuildVertexLayout after that, and only then
 * whatever reads the layout. The stored-form tests turn a renderer, or a small struct holding the
 * older fields, into bytes and read those into a renderer.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/IParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Player/SingleStepPlayerLoop.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Holds one game object with the renderer under test, and the meshes a test makes. No particle
// system is added here, so a test that needs one adds it to m_Owner itself.
class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_Renderer = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(*m_Owner, &ParticleSystemRenderer::s_TypeRecord));
    }
    void TearDown() override
    {
        // The game object goes first and takes the renderer with it, so the remaining meshes are
        // destroyed when the fixture's renderer no longer has them cached.
        DestroyObjectImmediate(m_Owner);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
    }

    // A one-submesh mesh spanning x = offset to offset + 2.
    Mesh* MakeMesh(float offset, std::vector<SubMesh> subMeshes = {})
    {
        std::vector<TestMeshVertex> vertices = MakeTestVertices(3);
        // The vertices are moved before the mesh is created, so its bounds include the offset:
        // with offset 10 the mesh runs from x = 10 to x = 12.
        for (TestMeshVertex& vertex : vertices)
            vertex.position[0] += offset;
        Mesh* mesh = CreateBoundedTestMesh(vertices, { 0, 1, 2 }, std::move(subMeshes));
        // From here on the fixture owns the mesh; a test that wants it gone earlier has to go
        // through DestroyMesh.
        m_Meshes.push_back(mesh);
        return mesh;
    }
    void DestroyMesh(Mesh* mesh)
    {
        // Taken off the list before it is destroyed, or TearDown would destroy it a second time.
        // The mesh must be on the list, because erasing the end iterator is undefined.
        m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), mesh));
        Object::DestroySingleObject(mesh);
    }

    GameObject* m_Owner = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// The renderer's stored form written by an older version: the fields it had, by name.
struct OlderRenderer
{
    // Decides which upgrade steps the read applies; the upgrade test sets it to each value from 1
    // to 6.
    int32_t version = 3;
    uint16_t renderMode = kParticleRenderBillboard;
    int32_t renderAlignment = kParticleSpaceView;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    bool useCustomStreams = false;
    // Chooses the one form in which the streams are written: the mask when true, the list when
    // false, never both.
    bool storeStreamMask = false;
    int32_t streamMask = 0;
    std::vector<uint8_t> streams;  // stored as the list when the mask is not

    static const char* GetTypeString() { return "ParticleSystemRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is set only while the type tree is built, so the converting read learns it
        // from the tree and not from the bytes.
        if constexpr (TransferFunction::IsTypeTreeBuild())
            transfer.SetVersion(version);
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(renderAlignment, "m_RenderAlignment");
        transfer.Transfer(pivot, "m_Pivot");
        transfer.Transfer(useCustomStreams, "m_UseCustomVertexStreams");
        transfer.Align();
        if (storeStreamMask)
            transfer.Transfer(streamMask, "m_VertexStreamMask");
        else
        {
            // The list is copied into the engine's array type for the transfer, and the Align
            // after it pads the single-byte kinds.
            dynamic_array<uint8_t> list(kMemTempAlloc);
            for (uint8_t stream : streams)
                list.push_back(stream);
            transfer.Transfer(list, "m_VertexStreams");
            transfer.Align();
        }
    }
};

// Bytes and type tree come from the same object, so both follow the same choice between mask and
// list; a tree built from another setting would not describe the bytes. A failed ASSERT_TRUE
// leaves only this helper, and the calling test goes on to its own checks.
void ReadOlder(OlderRenderer& older, ParticleSystemRenderer& read)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(older);
    TypeTree tree;
    BuildTypeTree(older, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

std::vector<uint8_t> StreamList(const ParticleSystemRenderer& renderer)
{
    std::vector<uint8_t> list;
    // Stops at the end mark or at the end of the array, whichever comes first, so a list without a
    // mark cannot be read past its storage.
    for (uint32_t index = 0; index < kParticleStreamListSize && renderer.m_VertexStreams[index] != kParticleStreamEnd; ++index)
        list.push_back(renderer.m_VertexStreams[index]);
    return list;
}
}

TEST_F(ParticleRendererTest, IsRendererTypeEightWithTheDefaultSettings)
{
    EXPECT_EQ(kRendererParticleSystem, m_Renderer->GetRendererType());
    EXPECT_EQ(0.5f, m_Renderer->m_MaxParticleSize);
    EXPECT_EQ(2.0f, m_Renderer->m_LengthScale);
    EXPECT_TRUE(m_Renderer->m_EnableGPUInstancing);
    EXPECT_EQ((std::vector<uint8_t> { 0, 1, 3, 4 }), StreamList(*m_Renderer));
}

TEST_F(ParticleRendererTest, LoadGivesAtLeastTwoMaterialSlots)
{
    // Each pair is the count before loading and the count after it. Loading only raises the count
    // to two: 0 and 1 become 2, while 3 stays 3.
    const int32_t cases[][2] = { { 0, 2 }, { 1, 2 }, { 3, 3 } };
    for (const auto& entry : cases)
    {
        m_Renderer->SetMaterialCount(entry[0]);
        m_Renderer->AwakeFromLoad(0);
        EXPECT_EQ(entry[1], m_Renderer->GetMaterialCount()) << entry[0];
    }
}

TEST_F(ParticleRendererTest, ConsistencyKeepsSizeClampsOrderedAndNormalDirectionInRange)
{
    struct Case { float min, max, normal, expectedMin, expectedMax, expectedNormal; };
    // The minimum is settled first and the maximum then follows it. A negative or NaN minimum
    // becomes 0; a maximum of 0.1 below a minimum of 0.3 is raised to 0.3, and a NaN maximum takes
    // the minimum, 0.2. The normal direction is cut to the nearer end of 0-1, so 2 gives 1 and -1
    // gives 0.
    const Case cases[] = {
        { -1.0f, 0.5f, 2.0f, 0.0f, 0.5f, 1.0f },
        { std::nanf(""), 0.5f, 0.5f, 0.0f, 0.5f, 0.5f },
        { 0.3f, 0.1f, -1.0f, 0.3f, 0.3f, 0.0f },
        { 0.2f, std::nanf(""), 0.0f, 0.2f, 0.2f, 0.0f },
    };
    for (const Case& c : cases)
    {
        m_Renderer->m_MinParticleSize = c.min;
        m_Renderer->m_MaxParticleSize = c.max;
        m_Renderer->m_NormalDirection = c.normal;
        m_Renderer->CheckConsistency();
        EXPECT_EQ(c.expectedMin, m_Renderer->m_MinParticleSize) << c.min;
        EXPECT_EQ(c.expectedMax, m_Renderer->m_MaxParticleSize) << c.max;
        EXPECT_EQ(c.expectedNormal, m_Renderer->m_NormalDirection) << c.normal;
    }
}

TEST_F(ParticleRendererTest, StoredFormReadsBackClampedWithTheMeshSlotsAndStreams)
{
    Mesh* mesh = MakeMesh(0.0f);
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    // Both values are out of range when they are set; the renderer that reads the bytes must end
    // up with 0 and 1.
    m_Renderer->m_MinParticleSize = -1.0f;
    m_Renderer->m_NormalDirection = 2.0f;
    m_Renderer->m_Pivot = Vector3f(1.0f, 2.0f, 3.0f);
    // Slots 0 and 1 stay null, so finding the mesh in slot 2 again shows that the stored form
    // keeps slot positions, unlike the cache, which packs meshes to the front.
    m_Renderer->m_Meshes[2] = PPtr<Mesh>(mesh);
    const uint8_t streams[] = { 0, 3, 10 };
    m_Renderer->SetVertexStreams(streams, 3);
    m_Renderer->m_MaskInteraction = 2;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Renderer);

    GameObject* other = CreateGameObject("Other", "Transform", nullptr);
    // A second renderer still has its defaults, so the values checked below can only have come
    // from the bytes.
    auto* read = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(*other, &ParticleSystemRenderer::s_TypeRecord));
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(kParticleRenderMesh, read->m_RenderMode);
    EXPECT_EQ(0.0f, read->m_MinParticleSize);
    EXPECT_EQ(1.0f, read->m_NormalDirection);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), read->m_Pivot);
    EXPECT_EQ(mesh, static_cast<Mesh*>(read->m_Meshes[2]));
    EXPECT_EQ((std::vector<uint8_t> { 0, 3, 10 }), StreamList(*read));
    EXPECT_EQ(2, read->m_MaskInteraction);
    // A read must leave the hash at 0, so that the next BuildVertexLayout builds from the streams
    // just read even without force.
    EXPECT_EQ(0u, read->GetLayoutHash());
    DestroyObjectImmediate(other);
}

TEST_F(ParticleRendererTest, EmptyStreamListStoresCountZeroAndReadsBackAsTheEnd)
{
    const dynamic_array<uint8_t> withFour = WriteBinaryBytes(*m_Renderer);
    m_Renderer->SetVertexStreams(nullptr, 0);
    const dynamic_array<uint8_t> empty = WriteBinaryBytes(*m_Renderer);
    // Both forms hold the count, so the sizes differ only by the four default kinds at one byte
    // each. Four bytes already fill an aligned unit, which is why no padding enters the
    // difference.
    EXPECT_EQ(withFour.size() - 4, empty.size());  // the four kinds, no padding, and nothing else
    // Another list is put in place before the read, so the end mark in slot 0 must come from the
    // stored count of zero and not from the earlier clearing.
    const uint8_t streams[] = { 0, 1 };
    m_Renderer->SetVertexStreams(streams, 2);
    ASSERT_TRUE(ReadBinaryBytes(*m_Renderer, empty));
    EXPECT_EQ(kParticleStreamEnd, m_Renderer->m_VertexStreams[0]);
}

TEST_F(ParticleRendererTest, StoredStreamListLongerThanTheAreaKeepsFortyFive)
{
    OlderRenderer older;
    // Version 6 stores the list as it stands, so what is tested is the length limit and not an
    // upgrade.
    older.version = 6;
    older.useCustomStreams = true;
    // The kinds run 0 to 44 and then 0 to 14. Keeping the first 45 makes 44 the last kind, and
    // index 45 is left for the end mark.
    for (int index = 0; index < 60; ++index)
        older.streams.push_back(static_cast<uint8_t>(index % 45));
    ReadOlder(older, *m_Renderer);
    const std::vector<uint8_t> list = StreamList(*m_Renderer);
    ASSERT_EQ(45u, list.size());
    EXPECT_EQ(44, list[44]);
    EXPECT_EQ(kParticleStreamEnd, m_Renderer->m_VertexStreams[45]);
}

TEST_F(ParticleRendererTest, OlderVersionsAreUpgradedOnReading)
{
    struct Case
    {
        int32_t version;
        uint16_t renderMode;
        int32_t alignment;
        bool storeMask;
        int32_t mask;
        bool custom;
        // Expected result of each case, and also its input when storeMask is false. With a mask
        // only the mask is written, and this is the list it must expand to.
        std::vector<uint8_t> streams;
        int32_t expectedAlignment;
        Vector3f expectedPivot;
        bool expectedCustom;
        bool expectedInstancing;
        bool expectedColorSpace;
    };
    const Vector3f pivot(2.0f, 0.0f, 1.0f);
    // Versions 1 and 2 turn the mask into a list, and a bit need not be one kind: 27 has four bits
    // but gives five kinds, and 31 adds bit 2 and with it kind 2. In version 1 a mask other than
    // 27 also turns custom streams on; version 2 keeps the stored flag. Version 3 halves the
    // stretch pivot, (2, 0, 1) to (1, 0, 0.5), and moves mesh alignment from world (1) to local
    // (2). Instancing is off below version 5 and the colour space setting below version 6.
    const Case cases[] = {
        { 1, kParticleRenderBillboard, 0, true, 27, false, { 0, 1, 3, 4, 5 }, 0, pivot, false, false, false },
        { 1, kParticleRenderBillboard, 0, true, 31, false, { 0, 1, 2, 3, 4, 5 }, 0, pivot, true, false, false },
        { 2, kParticleRenderBillboard, 0, true, 31, false, { 0, 1, 2, 3, 4, 5 }, 0, pivot, false, false, false },
        { 1, kParticleRenderBillboard, 0, true, 1 << 13 | 1 << 5, false, { 5, 8, 9, 25, 27 }, 0, pivot, true, false, false },
        { 3, kParticleRenderStretch, 0, false, 0, false, { 0 }, 0, Vector3f(1.0f, 0.0f, 0.5f), false, false, false },
        { 3, kParticleRenderMesh, 1, false, 0, false, { 0 }, 2, pivot, false, false, false },
        { 4, kParticleRenderMesh, 1, false, 0, false, { 0 }, 1, pivot, false, false, false },
        { 5, kParticleRenderBillboard, 3, false, 0, true, { 0 }, 3, pivot, true, true, false },
        { 6, kParticleRenderBillboard, 3, false, 0, true, { 0 }, 3, pivot, true, true, true },
    };
    for (const Case& c : cases)
    {
        // Each case starts from the defaults, so nothing from the case before shows through. The
        // two last flags are not among the written fields, so a true in versions 5 and 6 is the
        // default left alone by the upgrade.
        m_Renderer->Reset();
        OlderRenderer older;
        older.version = c.version;
        older.renderMode = c.renderMode;
        older.renderAlignment = c.alignment;
        older.pivot = pivot;
        older.useCustomStreams = c.custom;
        older.storeStreamMask = c.storeMask;
        older.streamMask = c.mask;
        older.streams = c.streams;
        ReadOlder(older, *m_Renderer);
        EXPECT_EQ(c.streams, StreamList(*m_Renderer)) << c.version << " mask " << c.mask;
        EXPECT_EQ(c.expectedAlignment, m_Renderer->m_RenderAlignment) << c.version;
        EXPECT_EQ(c.expectedPivot, m_Renderer->m_Pivot) << c.version;
        EXPECT_EQ(c.expectedCustom, m_Renderer->m_UseCustomVertexStreams) << c.version << " mask " << c.mask;
        EXPECT_EQ(c.expectedInstancing, m_Renderer->m_EnableGPUInstancing) << c.version;
        EXPECT_EQ(c.expectedColorSpace, m_Renderer->m_ApplyActiveColorSpace) << c.version;
    }
}

TEST_F(ParticleRendererTest, MeshCachePacksValidMeshesAndCoversTheirBounds)
{
    Mesh* first = MakeMesh(0.0f);
    Mesh* second = MakeMesh(10.0f);
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(first);
    m_Renderer->m_Meshes[2] = PPtr<Mesh>(second);
    m_Renderer->UpdateCachedMeshes();
    // Slots 0 and 2 are packed into cache entries 0 and 1. The bounds are the union of 0 to 2 and
    // 10 to 12, so x runs from 0 to 12 across the gap.
    EXPECT_EQ(first, m_Renderer->GetCachedMesh(0));
    EXPECT_EQ(second, m_Renderer->GetCachedMesh(1));
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(2));
    EXPECT_EQ(0.0f, m_Renderer->GetMeshBounds().m_Min.x);
    EXPECT_EQ(12.0f, m_Renderer->GetMeshBounds().m_Max.x);
    EXPECT_EQ(2, m_Renderer->GetMeshCount());

    // Destroying a mesh empties its cache entry without packing again, so a null entry can now
    // stand before a live one. GetMeshCount falls to 1 because it counts the slots that still
    // resolve to a mesh.
    DestroyMesh(first);
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(0));
    EXPECT_EQ(second, m_Renderer->GetCachedMesh(1));
    EXPECT_EQ(1, m_Renderer->GetMeshCount());
}

TEST_F(ParticleRendererTest, MeshWithSeveralSubmeshesIsReportedAndLeftOut)
{
    SubMesh a, b;
    a.indexCount = 3;
    a.vertexCount = 3;
    // Two submeshes over the same three indices are enough, because the count of submeshes alone
    // rules the mesh out.
    b = a;
    Mesh* split = MakeMesh(0.0f, { a, b });
    Mesh* plain = MakeMesh(5.0f);
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(split);
    m_Renderer->m_Meshes[1] = PPtr<Mesh>(plain);
    m_Renderer->m_Meshes[3] = PPtr<Mesh>(InstanceID(987654));  // names no object
    LogRecorder log;
    m_Renderer->UpdateCachedMeshes();
    EXPECT_EQ(1u, log.WithPrefix("Particle system meshes will only work with exactly one (1) sub mesh").size());
    // The rejected mesh takes up no cache entry, so the mesh from slot 1 moves to entry 0.
    EXPECT_EQ(plain, m_Renderer->GetCachedMesh(0));
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(1));
}

TEST_F(ParticleRendererTest, MeshWithoutCpuDataInTheGameLoopIsReportedAndDropped)
{
    Mesh* locked = MakeMesh(0.0f);
    locked->SetName("Locked");
    locked->m_IsReadable = false;
    m_Owner->SetName("Sparks");
    m_Renderer->m_Meshes[1] = PPtr<Mesh>(locked);
    m_Renderer->UpdateCachedMeshes();
    EXPECT_EQ(locked, m_Renderer->GetCachedMesh(0)) << "outside the game loop the data is still there";

    // The lambda below captures nothing, so it can reach a static local but not m_Renderer. The
    // pointer is assigned in a separate statement because a static's initializer runs only once,
    // while each run of the test has a new renderer.
    static ParticleSystemRenderer* s_Renderer = nullptr;
    s_Renderer = m_Renderer;
    LogRecorder log;
    // The same call that kept the mesh above now runs inside a player loop frame, where a mesh
    // that is not readable has to be dropped.
    RunSingleStepPlayerLoopFrame([] { s_Renderer->UpdateCachedMeshes(); });
    EXPECT_EQ(1u, log.WithPrefix("No mesh data available for mesh Locked on particle system Sparks. Make sure Read/Write Enabled").size());
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(0));
    // The setting itself is cleared, not just the cache entry, so later updates no longer find
    // this mesh in the slot.
    EXPECT_TRUE(m_Renderer->m_Meshes[1].IsNull());
}

// A mesh renderer whose mesh is gone (destroyed, or never loaded) says so once and draws nothing;
// the other modes need no mesh.
TEST_F(ParticleRendererTest, MeshModeWithItsMeshMissingIsReportedOnce)
{
    m_Owner->SetName("Sparks");
    Mesh* lost = MakeMesh(0.0f);
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(lost);
    DestroyMesh(lost);
    // Recording starts after the mesh is destroyed, so only messages from the two updates count.
    // The first must log nothing, which leaves the one message found later to the switch to mesh
    // mode.
    LogRecorder log;
    m_Renderer->UpdateCachedMeshes();
    EXPECT_TRUE(log.entries.empty()) << "billboards need no mesh";
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    m_Renderer->UpdateCachedMeshes();
    EXPECT_EQ(1u, log.WithPrefix("Particle system Sparks renders meshes but has no mesh to draw; it draws nothing").size());
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh(0));
    EXPECT_EQ(0, m_Renderer->GetMeshCount());
}

TEST_F(ParticleRendererTest, LayoutIsRebuiltOnlyOnceItsHashWasCleared)
{
    // A new renderer has hash 0, so this builds without force. The stride of 36 is 12 + 12 + 4 + 8
    // bytes for the four default kinds.
    m_Renderer->BuildVertexLayout(false);
    const uint32_t hash = m_Renderer->GetLayoutHash();
    ASSERT_NE(0u, hash);
    EXPECT_EQ(36, m_Renderer->GetVertexLayout().stride);
    ASSERT_NE(nullptr, m_Renderer->GetVertexFormat());

    m_Renderer->m_UseCustomVertexStreams = true;  // settings changed behind its back keep the built layout
    // Replaces the fourth default kind, 8 bytes, with one of 12, so the stride goes from 36 to 40
    // once the layout is forced. Until then the hash is not 0 and the old stride stays.
    m_Renderer->m_VertexStreams[3] = kParticleStreamCenter;
    m_Renderer->BuildVertexLayout(false);
    EXPECT_EQ(36, m_Renderer->GetVertexLayout().stride);
    m_Renderer->BuildVertexLayout(true);
    EXPECT_EQ(12 + 12 + 4 + 12, m_Renderer->GetVertexLayout().stride);
    EXPECT_EQ(3, m_Renderer->GetVertexLayout().channels[kVertexChannelTexCoord0].dimension);

    const uint8_t streams[] = { kParticleStreamPosition, kParticleStreamCenter };
    m_Renderer->SetVertexStreams(streams, 2);
    EXPECT_EQ(0u, m_Renderer->GetLayoutHash());
    // SetVertexStreams has cleared the hash, so force is not needed here; two streams of 12 bytes
    // give 24.
    m_Renderer->BuildVertexLayout(false);
    EXPECT_EQ(24, m_Renderer->GetVertexLayout().stride);
    EXPECT_NE(hash, m_Renderer->GetLayoutHash());
}

TEST_F(ParticleRendererTest, MeshModeCountsUVSetsUpToTheHighestPresent)
{
    // UV sets 0 and 2 are present and set 1 is left out. The offsets 12 and 20 below follow from
    // three position floats and two floats for each set.
    struct Vertex { float position[3]; float uv0[2]; float uv2[2]; };
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo { 0, 12, kChannelFormatFloat32, 2 };
    layout.channels[kVertexChannelTexCoord0 + 2] = ChannelInfo { 0, 20, kChannelFormatFloat32, 2 };
    const Vertex vertices[3] = {};
    Mesh* mesh = MakeMesh(0.0f);
    // Replaces the three vertices made by MakeMesh and keeps their number, so the indices 0, 1, 2
    // stay in range.
    mesh->SetVertexData(layout, vertices, 3);
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    m_Renderer->m_EnableGPUInstancing = false;
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(mesh);
    m_Renderer->UpdateCachedMeshes();
    m_Renderer->BuildVertexLayout(true);
    const ParticleVertexLayout& built = m_Renderer->GetVertexLayout();
    // The highest set present is 2, so three sets are counted although set 1 is missing. Kind 4 of
    // the default list is then followed by 5 and 6, one for each further set.
    EXPECT_EQ(3, built.uvSetCount);
    EXPECT_EQ((std::vector<uint8_t> { 0, 3, 4, 5, 6, kParticleStreamEnd }), std::vector<uint8_t>(built.streams, built.streams + 6));

    m_Renderer->m_Meshes[0] = PPtr<Mesh>();  // mesh mode without a mesh draws nothing
    m_Renderer->UpdateCachedMeshes();
    // Built without force, so the empty list also shows that UpdateCachedMeshes cleared the layout
    // hash.
    m_Renderer->BuildVertexLayout(false);
    EXPECT_EQ(kParticleStreamEnd, m_Renderer->GetVertexLayout().streams[0]);
}

TEST(ParticleRendererUpdate, RendererUpdateFirstCompletesTheParticleJobs)
{
    struct CountingParticles : IParticleSystem
    {
        void PrepareForRendering() override { ++calls; }
        int calls = 0;
    } counting;
    // The installed interface is kept and put back before the check, because `counting` lives on
    // the stack and must not stay installed once the test returns.
    IParticleSystem* installed = GetIParticleSystem();
    SetIParticleSystem(&counting);
    UpdateAllRenderers();
    SetIParticleSystem(installed);
    EXPECT_EQ(1, counting.calls);
}

TEST_F(ParticleRendererTest, SheetPreparationHandsTheTextureSheetToTheGenerators)
{
    auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    UVModule& uv = system->GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.frameOverTime.minMaxState = kMinMaxCurveScalar;
    // A constant curve gives each particle the same sheet position, whatever its age. 0.6875 has
    // an exact binary form.
    uv.frameOverTime.scalar = 0.6875f;
    uv.flipV = 0.5f;
    ParticleGeometryContext context;
    ParticleSheetModuleData sheet;
    PrepareParticleSheet(uv, *m_Renderer, context, sheet);
    // The low bits hold 4 tiles across, the next field 2 tiles down. They give 4 x 2 = 8 frames, a
    // tile width of 1/4 and a height of 1/2.
    EXPECT_EQ(4u | 2u << kParticleSheetTilesYShift | 0x3Fu << 24 | kParticleSheetOn | kParticleSheetFlipOn, context.sheetFlags);
    EXPECT_EQ(8.0f, context.sheetFrameCount);
    EXPECT_EQ(0.25f, context.tileWidth);
    EXPECT_EQ(0.5f, context.tileHeight);
    EXPECT_FALSE(sheet.spriteMode);
    EXPECT_EQ(0.5f, sheet.flipV);

    uv.uvChannelMask = 0;  // feeding no coordinate: neither animation nor flips
    PrepareParticleSheet(uv, *m_Renderer, context, sheet);
    // Only the tile counts remain: the six bits from bit 24 up and both on flags are gone,
    // although the module is still enabled and flipV is still 0.5.
    EXPECT_EQ(4u | 2u << kParticleSheetTilesYShift, context.sheetFlags);

    ParticleArrays& particles = system->GetParticles();
    MakeTestParticles(particles, 3);
    particles.color[1] = 0x80402010u;
    ParticleScratchBuffers buffers(kMemTempJobAlloc);
    const ParticleJobScratch scratch = buffers.Fill(system->GetModules(), particles, false);
    // The channel mask is still 0 here and the positions are filled all the same, so Fill does not
    // go by the mask; one tile is what leaves them out below.
    ASSERT_NE(nullptr, scratch.sheetFrames);
    EXPECT_EQ(0x80402010u, scratch.colors[1]);
    // The position stays a fraction of the sheet; scaled by the 8 frames it would be 5.5. Index 2
    // is the last of the three particles.
    EXPECT_NEAR(0.6875f, scratch.sheetFrames[2], 1e-6f);
    EXPECT_EQ(nullptr, scratch.drawOrder);

    uv.tilesX = uv.tilesY = 1;  // a one-tile sheet has no per-particle position
    EXPECT_EQ(nullptr, buffers.Fill(system->GetModules(), particles, false).sheetFrames);
}

TEST_F(ParticleRendererTest, TransformUpdateTakesTheParticleBoundsOrAPointWithoutASystem)
{
    Transform* transform = m_Owner->QueryTransform();
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    GetRendererUpdateManager().UpdateSingleRenderer(*m_Renderer);
    EXPECT_EQ(Vector3f(1, 2, 3), m_Renderer->m_WorldAABB.m_Center);
    // Without a system the box has no size and sits at the transform, whose position is also the
    // last column of the world matrix.
    EXPECT_EQ(Vector3f(0, 0, 0), m_Renderer->m_WorldAABB.m_Extent);
    EXPECT_EQ(Vector3f(1, 2, 3), Vector3f(m_Renderer->m_WorldMatrix.Get(0, 3), m_Renderer->m_WorldMatrix.Get(1, 3), m_Renderer->m_WorldMatrix.Get(2, 3)));

    struct Case { int32_t space; Vector3f center; Vector3f extent; };
    // The box set below runs from (-1, 0, -1) to (1, 2, 1), so its centre is (0, 1, 0) and its
    // extent 1. In world space it is taken as it is. In local space the scale of 2 and the
    // position (5, 1, 3) give the centre (5, 1 + 2 x 1, 3) = (5, 3, 3) and the extent 2.
    const Case cases[] = {
        { kSimulationSpaceWorld, Vector3f(0, 1, 0), Vector3f(1, 1, 1) },  // the particles' own box
        { kSimulationSpaceLocal, Vector3f(5, 3, 3), Vector3f(2, 2, 2) },  // carried by the emitter, scaled by 2
    };
    auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    for (const Case& c : cases)
    {
        system->GetMainSettings().moveWithTransform = c.space;
        system->GetState().boundsMin = Vector3f(-1, 0, -1);
        system->GetState().boundsMax = Vector3f(1, 2, 1);
        // Moving to the origin first makes the next line a real change of position in both cases;
        // the second case would otherwise set the position the transform already has.
        transform->SetLocalPosition(Vector3f(0, 0, 0));
        transform->SetLocalPosition(Vector3f(5, 1, 3));
        system->UpdateEmitterTransform();  // a stopped system has no transform interest of its own
        GetRendererUpdateManager().UpdateSingleRenderer(*m_Renderer);
        EXPECT_EQ(c.center, m_Renderer->m_WorldAABB.m_Center) << c.space;
        EXPECT_EQ(c.extent, m_Renderer->m_WorldAABB.m_Extent) << c.space;
    }
    // With the system's transform interest the update brings its emitter up to date itself.
    m_Renderer->SetRenderingEnabled(true);
    transform->SetLocalPosition(Vector3f(7, 1, 3));
    GetRendererUpdateManager().UpdateSingleRenderer(*m_Renderer);
    // The local-space case is still in force, so the centre is (7, 1 + 2 x 1, 3). It would keep x
    // = 5 if the emitter had not followed the move.
    EXPECT_EQ(Vector3f(7, 3, 3), m_Renderer->m_WorldAABB.m_Center);
}

TEST_F(ParticleRendererTest, LoadPublishesWhetherTheRendererInteractsWithMasks)
{
    FastPropertyName name;
    name.Init("_MaskInteractionEnabled");
    for (int32_t interaction : { 0, 1, 2 })
    {
        m_Renderer->m_MaskInteraction = interaction;
        m_Renderer->AwakeFromLoad(0);
        const ShaderPropertySheet* sheet = m_Renderer->m_CustomProperties;
        ASSERT_NE(nullptr, sheet);
        const int32_t index = sheet->FindPropertyIndex(name.index, kShaderPropertyFloat);
        // The property must exist for interaction 0 too, with the value 0, and 1 and 2 both give
        // 1: the sheet tells whether there is an interaction, not which one.
        ASSERT_GE(index, 0);
        EXPECT_EQ(interaction != 0 ? 1.0f : 0.0f, sheet->GetFloatAt(index)) << interaction;
    }
}

TEST_F(ParticleRendererTest, StripMeshesAreCachedWithTheirTrianglesAsAList)
{
    SubMesh strip;
    // A strip of 4 indices holds 4 - 2 = 2 triangles, so the cached list must have 6 indices.
    strip.indexCount = 4;
    strip.vertexCount = 4;
    strip.topology = kPrimitiveTriangleStrip;
    Mesh* list = MakeMesh(0.0f);
    std::vector<TestMeshVertex> vertices = MakeTestVertices(4);
    Mesh* stripped = CreateBoundedTestMesh(vertices, { 0, 1, 2, 3 }, { strip });
    // This mesh is not made by MakeMesh, so it is put on the list by hand; DestroyMesh below needs
    // to find it there.
    m_Meshes.push_back(stripped);
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(list);
    m_Renderer->m_Meshes[1] = PPtr<Mesh>(stripped);
    m_Renderer->UpdateCachedMeshes();
    EXPECT_TRUE(m_Renderer->GetStripTriangles(0).empty());
    const dynamic_array<uint32_t>& triangles = m_Renderer->GetStripTriangles(1);
    // The second triangle swaps its first two indices to keep the winding of the first.
    EXPECT_EQ((std::vector<uint32_t> { 0, 1, 2, 2, 1, 3 }), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    DestroyMesh(stripped);
    // The triangles of a slot go when its mesh is destroyed, so the reference taken above no
    // longer shows the strip's indices.
    EXPECT_TRUE(m_Renderer->GetStripTriangles(1).empty());
}

TEST_F(ParticleRendererTest, UpdateJobsTakeWhatTheRendererNeedsOfTheParticles)
{
    auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    m_Renderer->m_UseCustomVertexStreams = true;
    const uint8_t streams[] = { kParticleStreamPosition, kParticleStreamNoiseB2 };
    m_Renderer->SetVertexStreams(streams, 2);
    // The noise needs are read from the built layout and not from the stream list, so the job must
    // be created after this call to see the new streams.
    m_Renderer->BuildVertexLayout(false);
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(*system, 0.0f);
    EXPECT_FALSE(job->rendererNeeds.meshParticles);
    EXPECT_FALSE(job->rendererNeeds.accumulatedNoise);
    EXPECT_TRUE(job->rendererNeeds.currentNoise);
    DestroyUpdateJobData(job);

    m_Renderer->m_RenderMode = kParticleRenderMesh;
    // The job takes its needs when it is created, so the changed mode needs a new job. The layout
    // is not rebuilt first, because the mesh need comes straight from m_RenderMode.
    job = CreateUpdateJobData(*system, 0.0f);
    EXPECT_TRUE(job->rendererNeeds.meshParticles);
    DestroyUpdateJobData(job);
}
