/*
 * Follows mesh renderers from finding their mesh, through bounds, transforms and node preparation,
 * to the draw calls of a batch, with a recording device in place of a real one. The base fixture
 * owns the game objects and meshes that its helpers make, and tests read results from the
 * renderers, the node queue, reference counts and the device's lists. The batch fixture skips
 * scene and preparation: it fills nodes by hand and passes them straight to the batched draw
 * callback. Meshes must be uploaded before job preparation, or their renderers are deferred to the
 * main thread. Tests that loop over cases share one device, so they clear its recorded draws
 * between cases.
 */
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/Rendering/VisibleRendererLists.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Keeps the instanced batches it is given beside the ordinary draws.
class BatchRecordingDevice : public DrawRecordingDevice
{
public:
    // Does not forward to the base class, so an instanced batch leaves the ordinary draw list
    // untouched and a test can tell the two paths apart.
    void DrawInstancedBatch(const GfxInstancedBatch& batch) override
    {
        // Copies only the batch description. Its entries, layout and queue are still pointers to
        // the caller's objects, so they can be compared or followed only while those objects live.
        instanced.push_back(batch);
    }

    std::vector<GfxInstancedBatch> instanced;
};

class MeshRendererTest : public ::testing::Test
{
protected:
    // Runs before each test, so recorded draws and statistics start fresh. The fixture keeps the
    // pointer just to read the records; it does not delete the device itself.
    void SetUp() override
    {
        device = new BatchRecordingDevice();
        InitializeGfxDevice(device);
    }
    // Game objects go first, so renderers and filters leave while the meshes they refer to still
    // exist. Meshes go next, while the device that holds their uploaded buffers is still there,
    // and the device goes last. Queues local to a test body are already gone by then, along with
    // the nodes in them.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }

    // Records the object for TearDown, so a test must not destroy it itself unless it also takes
    // it out of the list. Components may be destroyed singly, as the filter is in the first test.
    GameObject* Make(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        m_Created.push_back(gameObject);
        return gameObject;
    }

    static MeshRenderer* AddRenderer(GameObject& gameObject)
    {
        return static_cast<MeshRenderer*>(AddComponentByType(gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }

    static MeshFilter* AddFilter(GameObject& gameObject)
    {
        return static_cast<MeshFilter*>(AddComponentByType(gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr));
    }

    // Five submeshes of two vertices each; submesh i spans x = 2i to 2i + 1.
    Mesh* MakeFivePartMesh()
    {
        // Two 16-bit indices take four bytes, so submesh 3 starts at byte 12 and at vertex 6. The
        // index values run from 0 to 9 over the whole mesh and are not relative to each submesh's
        // first vertex.
        std::vector<SubMesh> parts;
        for (uint32_t i = 0; i < 5; ++i)
        {
            SubMesh part;
            part.firstByte = i * 4;
            part.indexCount = 2;
            part.topology = kPrimitiveLines;
            part.firstVertex = i * 2;
            part.vertexCount = 2;
            parts.push_back(part);
        }
        std::vector<uint16_t> indices;
        for (uint16_t i = 0; i < 10; ++i)
            indices.push_back(i);
        Mesh* mesh = CreateBoundedTestMesh(MakeTestVertices(10), indices, parts);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // A renderer drawing a five-part mesh through its filter.
    MeshRenderer* MakeDrawnRenderer(const char* name, Mesh*& mesh)
    {
        // The filter has its mesh before the renderer is added, so the renderer must pick the mesh
        // up as it joins the object. The mesh is handed back through the reference and stays owned
        // by the fixture.
        GameObject* gameObject = Make(name);
        mesh = MakeFivePartMesh();
        AddFilter(*gameObject)->SetMesh(mesh);
        return AddRenderer(*gameObject);
    }

    BatchRecordingDevice* device = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<Mesh*> m_Meshes;
};

// Takes a centre and half-sizes, not corners: a span of x = 4 to 9 is centre 6.5 and extent 2.5.
// The checks do not stop the test, so one call reports all the components that differ.
void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
{
    EXPECT_FLOAT_EQ(box.m_Center.x, center.x);
    EXPECT_FLOAT_EQ(box.m_Center.y, center.y);
    EXPECT_FLOAT_EQ(box.m_Center.z, center.z);
    EXPECT_FLOAT_EQ(box.m_Extent.x, extent.x);
    EXPECT_FLOAT_EQ(box.m_Extent.y, extent.y);
    EXPECT_FLOAT_EQ(box.m_Extent.z, extent.z);
}

TEST_F(MeshRendererTest, FilterAndRendererFindEachOtherInEitherOrder)
{
    // Adding the filter first tests that the renderer looks for an existing filter; adding it last
    // tests that the filter tells a renderer already there.
    for (bool filterFirst : { true, false })
    {
        GameObject* gameObject = Make("Holder");
        Mesh* mesh = MakeFivePartMesh();
        MeshFilter* filter = nullptr;
        MeshRenderer* renderer = nullptr;
        if (filterFirst)
        {
            filter = AddFilter(*gameObject);
            filter->SetMesh(mesh);
            renderer = AddRenderer(*gameObject);
        }
        else
        {
            renderer = AddRenderer(*gameObject);
            filter = AddFilter(*gameObject);
            filter->SetMesh(mesh);
        }
        ASSERT_NE(renderer, nullptr) << filterFirst;
        EXPECT_EQ(renderer->GetCachedMesh(), mesh) << filterFirst;
        EXPECT_EQ(renderer->GetMeshID(), mesh->GetInstanceID()) << filterFirst;
        ExpectBox(renderer->m_LocalAABB, Vector3f(4.5f, 0, 0), Vector3f(4.5f, 0, 0));

        // Removing only the filter must reset both the cached pointer and the id. The mesh itself
        // is still alive here, so this is a different path from the mesh being destroyed.
        DestroyObjectImmediate(filter);
        EXPECT_EQ(renderer->GetCachedMesh(), nullptr) << filterFirst;
        EXPECT_EQ(renderer->GetMeshID(), 0) << filterFirst;
    }
}

TEST_F(MeshRendererTest, DestroyedMeshIsForgottenAndDrawsNothing)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = MakeDrawnRenderer("Holder", mesh);
    // The same mesh serves as main and stream mesh, so it holds two links to one renderer. A
    // single destruction must then clear both cached pointers.
    renderer->SetAdditionalVertexStreams(mesh);
    ASSERT_EQ(renderer->GetCachedStreamMesh(), mesh);

    // The test destroys the mesh itself, so the fixture's list is emptied first; otherwise
    // TearDown would destroy it a second time through a dangling pointer.
    m_Meshes.clear();
    Object::DestroySingleObject(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetCachedStreamMesh(), nullptr);
    ExpectBox(renderer->m_LocalAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    RenderNodeQueue queue(kMemRenderer);
    RenderNodeContext context;
    // The node slot is taken before the renderer is asked, as the context needs an index to fill.
    // The result of -1 reports that nothing was put there.
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    context.allocator = &queue.GetAllocator();
    EXPECT_EQ(renderer->AddAsRenderNode(queue, context), -1);
}

TEST_F(MeshRendererTest, StaticBatchRangeBoundsItsSubMeshesUntilTheMeshChanges)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = MakeDrawnRenderer("Holder", mesh);
    renderer->SetMaterialCount(5);
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), 0);
    // Marks the renderer as covering three submeshes from submesh 2 on. A count above zero is what
    // makes the mesh id appear as the static batch id, which was 0 just before.
    renderer->SetStaticBatchInfo(2, 3);
    renderer->UpdateLocalBounds();
    // Submeshes 2, 3 and 4 span x = 4 to 9.
    ExpectBox(renderer->m_LocalAABB, Vector3f(6.5f, 0, 0), Vector3f(2.5f, 0, 0));
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), mesh->GetInstanceID());

    // A range chosen for the old combined mesh means nothing in another one, even though this mesh
    // has the same five submeshes. The change of mesh must therefore drop the range.
    renderer->SetMeshID(MakeFivePartMesh()->GetInstanceID());
    EXPECT_EQ(renderer->m_StaticBatchSubMeshCount, 0);
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), 0);
}

TEST_F(MeshRendererTest, TransformUpdatesKeepLastFramesMatrixAsPrevious)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = MakeDrawnRenderer("Moving", mesh);
    RendererUpdateManager& manager = GetRendererUpdateManager();
    RendererScene& scene = GetRendererScene();
    Transform& transform = *renderer->GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(1, 0, 0));

    // Entering the scene: both matrices are the first one written.
    manager.ScheduleRendererTypeJobs(scene);
    EXPECT_FLOAT_EQ(renderer->m_WorldMatrix.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(renderer->m_PreviousWorldMatrix.Get(0, 3), 1.0f);
    ExpectBox(scene.GetBounds()[renderer->GetSceneHandle()], Vector3f(5.5f, 0, 0), Vector3f(4.5f, 0, 0));

    // Two updates in one frame keep the matrix from before the first.
    manager.AdvanceFrame();
    transform.SetPosition(Vector3f(2, 0, 0));
    manager.ScheduleRendererTypeJobs(scene);
    transform.SetPosition(Vector3f(3, 0, 0));
    manager.ScheduleRendererTypeJobs(scene);
    EXPECT_FLOAT_EQ(renderer->m_WorldMatrix.Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(renderer->m_PreviousWorldMatrix.Get(0, 3), 1.0f);

    // It stops moving: the next frame's catch-up makes previous equal to current.
    manager.AdvanceFrame();
    manager.ScheduleRendererTypeJobs(scene);
    EXPECT_FLOAT_EQ(renderer->m_PreviousWorldMatrix.Get(0, 3), 3.0f);

    // A query of a renderer that did not move reads the current data.
    AABB world;
    renderer->GetWorldAABB(world);
    ExpectBox(world, Vector3f(7.5f, 0, 0), Vector3f(4.5f, 0, 0));
}

TEST_F(MeshRendererTest, JobPreparationLeavesMeshesThatNeedAnUploadToTheMainThread)
{
    Mesh* readyMesh = nullptr;
    MeshRenderer* ready = MakeDrawnRenderer("Ready", readyMesh);
    // This is the one mesh among the four that is up to date on the device when the jobs run, so
    // it is the only one a job can turn into a node.
    readyMesh->UploadMeshData(GetGfxDevice());
    Mesh* dirtyMesh = nullptr;
    MeshRenderer* dirty = MakeDrawnRenderer("Dirty", dirtyMesh);
    Mesh* culledMesh = nullptr;
    MeshRenderer* culled = MakeDrawnRenderer("Culled", culledMesh);
    ASSERT_EQ(dirtyMesh->GetRenderingData().indexBuffer, nullptr);
    // Uploaded once, then edited: its buffers exist but no longer hold its data.
    Mesh* editedMesh = nullptr;
    MeshRenderer* edited = MakeDrawnRenderer("Edited", editedMesh);
    editedMesh->UploadMeshData(GetGfxDevice());
    const uint16_t triangle[] = {0, 1, 2};
    SubMesh whole;
    whole.indexCount = 3;
    whole.vertexCount = 3;
    // Replacing the indices sets the index dirty flag while the old buffer remains. A job that
    // only looked for a missing buffer would take this mesh as ready and draw stale indices.
    editedMesh->SetIndexData(kIndexFormat16, triangle, 3, &whole, 1);

    VisibleRendererLists visible;
    visible.Add(dirty);
    // A node waiting for removal from the scene must be passed over entirely: it is neither
    // prepared nor deferred, and its mesh is not uploaded.
    visible.Add(culled, kRendererListDynamic, kSceneNodeRemovalPending);
    visible.Add(ready);
    visible.Add(edited);
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext* context = ScheduleRenderNodePreparation(queue, visible.Get(), 0);
    ASSERT_NE(context, nullptr);
    // Waits for the jobs without finishing the preparation, so the checks below see what the jobs
    // alone produced, before the main thread handles the deferred renderers.
    CompleteJobFence(context->fence);
    ASSERT_EQ(context->jobCount, 1);
    // The ready renderer is third in the visible list but gets node 0, so prepared nodes are
    // packed without gaps for skipped entries. The two deferred ones are the dirty and the edited
    // renderer.
    EXPECT_EQ(queue.m_PreparedCount, 1u);
    EXPECT_EQ(queue.nodes[0].instanceID, ready->GetInstanceID());
    EXPECT_EQ(context->rows[0].deferred.size(), 2u);
    EXPECT_EQ(dirtyMesh->GetRenderingData().indexBuffer, nullptr);
    EXPECT_NE(editedMesh->GetDirtyFlags() & Mesh::kIndexDataDirty, 0);

    // The deferred renderers get their nodes on the main thread, after their meshes are uploaded.
    EXPECT_TRUE(FinishRenderNodePreparation(context));
    ASSERT_EQ(queue.nodeCount, 3u);
    EXPECT_EQ(editedMesh->GetDirtyFlags() & Mesh::kIndexDataDirty, 0);
    EXPECT_EQ(queue.nodes[0].instanceID, ready->GetInstanceID());
    EXPECT_EQ(queue.nodes[1].instanceID, dirty->GetInstanceID());
    EXPECT_NE(dirtyMesh->GetRenderingData().indexBuffer, nullptr);
    const RenderNode& node = queue.nodes[1];
    EXPECT_EQ(node.meshID, dirtyMesh->GetInstanceID());
    EXPECT_EQ(node.meshFlags, 3);
    EXPECT_EQ(node.drawCallback, &MeshRenderer::DrawNode);
    EXPECT_EQ(node.drawBatchedCallback, &MeshRenderer::DrawNodesInstanced);
    EXPECT_EQ(node.releaseCallback, &MeshRenderer::ReleaseNodeData);
    ASSERT_NE(node.meshData, nullptr);
    EXPECT_EQ(node.meshData->sharedData, &dirtyMesh->GetSharedData());
    EXPECT_EQ(culledMesh->GetRenderingData().indexBuffer, nullptr);
}

TEST_F(MeshRendererTest, JobPreparedNodesHoldOneReferenceEachOnTheirMeshesBlocks)
{
    Mesh* shared = nullptr;
    std::vector<MeshRenderer*> renderers { MakeDrawnRenderer("First", shared) };
    Mesh* other = nullptr;
    MeshRenderer* between = MakeDrawnRenderer("Other", other);
    // Both meshes are uploaded up front so that no renderer is deferred and all the nodes come
    // from the job path.
    for (Mesh* mesh : { shared, other })
        mesh->UploadMeshData(GetGfxDevice());
    for (const char* name : { "Second", "Third", "After" })
    {
        GameObject* gameObject = Make(name);
        AddFilter(*gameObject)->SetMesh(shared);
        renderers.push_back(AddRenderer(*gameObject));
    }
    // The baselines are taken after the uploads and after the renderers are linked, so any later
    // difference comes from the nodes alone.
    const int32_t sharedData = shared->GetSharedData().GetRefCount();
    const int32_t sharedRendering = shared->GetRenderingData().GetRefCount();
    const int32_t otherData = other->GetSharedData().GetRefCount();

    // A run of one mesh, another mesh, then the first again.
    VisibleRendererLists visible;
    // The order is shared three times, other once, shared once. References may be taken for a run
    // of equal meshes together, so the break and the return to the first mesh check that runs are
    // counted right: 3 + 1 = 4 for shared and 1 for other.
    visible.Add(renderers[0]);
    visible.Add(renderers[1]);
    visible.Add(renderers[2]);
    visible.Add(between);
    visible.Add(renderers[3]);
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext* context = ScheduleRenderNodePreparation(queue, visible.Get(), 0);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(FinishRenderNodePreparation(context));
    ASSERT_EQ(queue.nodeCount, 5u);
    EXPECT_EQ(shared->GetSharedData().GetRefCount(), sharedData + 4);
    EXPECT_EQ(shared->GetRenderingData().GetRefCount(), sharedRendering + 4);
    EXPECT_EQ(other->GetSharedData().GetRefCount(), otherData + 1);
    for (uint32_t i = 0; i < queue.nodeCount; ++i)
    {
        ASSERT_NE(queue.nodes[i].meshData, nullptr);
        // The node's renderer decides which mesh is expected, not its position. This catches a run
        // that carried its mesh over to the neighbour after it.
        const bool ofOther = queue.nodes[i].instanceID == between->GetInstanceID();
        EXPECT_EQ(queue.nodes[i].meshData->sharedData, ofOther ? &other->GetSharedData() : &shared->GetSharedData());
        EXPECT_EQ(queue.nodes[i].meshData->instanceID, queue.nodes[i].instanceID);
    }

    // Clearing must run the release of each node's mesh data. The counts return exactly to the
    // baselines, so no reference is leaked and none is dropped twice.
    queue.Clear(true);
    EXPECT_EQ(shared->GetSharedData().GetRefCount(), sharedData);
    EXPECT_EQ(shared->GetRenderingData().GetRefCount(), sharedRendering);
    EXPECT_EQ(other->GetSharedData().GetRefCount(), otherData);
}

TEST_F(MeshRendererTest, MeshChangesReachEveryRendererDrawingIt)
{
    Mesh* mesh = nullptr;
    MeshRenderer* first = MakeDrawnRenderer("First", mesh);
    GameObject* other = Make("Second");
    AddFilter(*other)->SetMesh(mesh);
    MeshRenderer* second = AddRenderer(*other);
    EXPECT_EQ(mesh->GetUserList().GetSize(), 2u);

    const AABB wide(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    // A box that none of the edits produces. If it is still there after an edit, the renderer was
    // not told of the change.
    const AABB stale(Vector3f(-9, -9, -9), Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        void (*edit)(Mesh&, const AABB&);
        bool takesWideBox;
    };
    const Case cases[] = {
        {"bounds set", [](Mesh& m, const AABB& box) { m.SetBounds(box); }, true},
        {"indices replaced", [](Mesh& m, const AABB&) {
             const uint16_t line[] = {0, 1};
             SubMesh part;
             part.indexCount = 2;
             part.topology = kPrimitiveLines;
             m.SetIndexData(kIndexFormat16, line, 2, &part, 1);
         }, false},
        {"vertices replaced", [](Mesh& m, const AABB&) {
             // The case before cut the indices down to 0 and 1, so four vertices still cover them.
             // The cases share one mesh, and their order matters.
             const std::vector<TestMeshVertex> vertices = MakeTestVertices(4);
             m.SetVertexData(MakePositionNormalUVLayout(), vertices.data(), 4);
         }, false},
    };
    for (const Case& test : cases)
    {
        first->m_LocalAABB = stale;
        second->m_LocalAABB = stale;
        // Read before the edit, because replacing indices or vertices is expected to leave the
        // mesh's bounds alone. Since the first case set the wide box on this same mesh, the later
        // two cases expect that box as well.
        const AABB expected = test.takesWideBox ? wide : mesh->GetBounds();
        test.edit(*mesh, wide);
        for (MeshRenderer* renderer : {first, second})
        {
            SCOPED_TRACE(test.name);
            ExpectBox(renderer->m_LocalAABB, expected.m_Center, expected.m_Extent);
        }
    }

    // A renderer given another mesh leaves the first one's users.
    first->SetMeshID(MakeFivePartMesh()->GetInstanceID());
    EXPECT_EQ(mesh->GetUserList().GetSize(), 1u);
    // With the link moved to the other mesh's user list, a change to the old mesh must not reach
    // this renderer, so the stale box is expected to survive. The second renderer still follows.
    first->m_LocalAABB = stale;
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    ExpectBox(first->m_LocalAABB, stale.m_Center, stale.m_Extent);
    ExpectBox(second->m_LocalAABB, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
}

TEST_F(MeshRendererTest, NodesCarryTheStreamMeshUnlessStaticallyBatched)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = MakeDrawnRenderer("Holder", mesh);
    renderer->SetMaterialCount(1);
    Mesh* streams = MakeFivePartMesh();
    renderer->SetAdditionalVertexStreams(streams);
    EXPECT_EQ(streams->GetUserList().GetSize(), 1u);

    // The unbatched pass comes first, since it is the one expected to upload the stream mesh. With
    // a static batch count of 1 the renderer still has its stream mesh, but the node's record must
    // leave it out.
    for (uint16_t staticCount : {0, 1})
    {
        renderer->SetStaticBatchInfo(0, staticCount);
        VisibleRendererLists visible;
        visible.Add(renderer);
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodes(visible.Get(), 0, queue);
        ASSERT_EQ(queue.nodeCount, 1u) << staticCount;
        const MeshRenderingData* record = queue.nodes[0].meshData;
        ASSERT_NE(record, nullptr) << staticCount;
        EXPECT_EQ(record->sharedData, &mesh->GetSharedData()) << staticCount;
        EXPECT_EQ(record->additionalSharedData, staticCount == 0 ? &streams->GetSharedData() : nullptr) << staticCount;
        // The unbatched preparation put the stream mesh on the device.
        EXPECT_EQ(streams->GetDirtyFlags() & Mesh::kVertexDataDirty, 0) << staticCount;
    }
}

TEST_F(MeshRendererTest, FilterReadsItsMeshUnderTheFormerFieldName)
{
    MeshFilter* source = AddFilter(*Make("Holder"));
    // The id need not belong to a loaded mesh; it is only a recognisable number to carry through
    // writing and reading.
    source->SetMeshID(-4242);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    // Only the name in the type tree changes; the bytes stay as written. The data then looks as if
    // it had been saved under the former field name, and the converting read has to match it to
    // the present field.
    tree.SetName(FindTypeTreeNode(tree, "m_Mesh"), "m_LodMesh");

    // Made without a game object, so the fixture does not know of it and the test destroys it by
    // hand.
    MeshFilter* target = static_cast<MeshFilter*>(Object::Produce(&MeshFilter::s_TypeRecord, &MeshFilter::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(ReadConvertingBytes(*target, bytes, tree));
    EXPECT_EQ(target->GetMeshID(), -4242);
    Object::DestroySingleObject(target);
}

// Batched drawing over nodes made as the mesh renderer's preparation makes them.
class MeshRendererBatchTest : public MeshRendererTest
{
protected:
    const uint32_t kPositionNormalUV = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);

    // vertexCount vertices with triangles over groups of four (a cube for 24); 32-bit indices on request.
    Mesh* MakeBoxMesh(int32_t vertexCount, bool indices32 = false)
    {
        std::vector<uint16_t> indices;
        // Stops when fewer than four vertices remain, so a leftover group gets no triangles. 24
        // vertices give 6 groups and 36 indices; 200 give 50 groups and 300.
        for (uint16_t quad = 0; quad + 3 < vertexCount; quad += 4)
        {
            for (uint16_t corner : {0, 1, 2, 0, 2, 3})
                indices.push_back(static_cast<uint16_t>(quad + corner));
        }
        Mesh* mesh = CreateTestMesh(MakeTestVertices(vertexCount), indices);
        if (indices32)
        {
            // Widens the same index values and keeps the submesh, so the index format is the only
            // thing that differs between the two kinds of mesh.
            std::vector<uint32_t> wide(indices.begin(), indices.end());
            SubMesh whole = mesh->GetSubMesh(0);
            mesh->SetIndexData(kIndexFormat32, wide.data(), static_cast<uint32_t>(wide.size()), &whole, 1);
        }
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // Four triangle submeshes, one after the other in the index buffer.
    Mesh* MakeCombinedMesh()
    {
        // Three 16-bit indices take six bytes, so submesh 3 starts at byte 18 and vertex 9. Each
        // range ends where the next begins, which lets neighbouring submeshes be drawn as one
        // range.
        std::vector<SubMesh> parts;
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < 4; ++i)
        {
            SubMesh part;
            part.firstByte = i * 6;
            part.indexCount = 3;
            part.firstVertex = i * 3;
            part.vertexCount = 3;
            parts.push_back(part);
            for (uint16_t v = 0; v < 3; ++v)
                indices.push_back(static_cast<uint16_t>(i * 3 + v));
        }
        Mesh* mesh = CreateTestMesh(MakeTestVertices(12), indices, parts);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // Uploads first, because the batched draw callback works from the record's buffers and does
    // not go through the preparation that would upload them. A nonzero static batch count marks
    // the node as statically batched; the x offset goes into its world matrix.
    uint32_t AddMeshNode(RenderNodeQueue& queue, Mesh& mesh, float x, uint16_t staticBatchCount = 0, Mesh* streamMesh = nullptr)
    {
        mesh.UploadMeshData(GetGfxDevice());
        if (streamMesh != nullptr)
            streamMesh->UploadMeshData(GetGfxDevice());
        const uint32_t index = queue.AddNode();
        RenderNode& node = queue.nodes[index];
        node.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
        node.rendererFlags = kRendererMesh;
        node.subMeshCount = staticBatchCount;
        node.meshID = mesh.GetInstanceID();
        // The record is built in place in the queue's own memory, so it is never deleted on its
        // own. The release callback set below gives back the references it holds.
        MeshRenderingData* record = new (AllocateRenderNodeData(queue.GetAllocator(), sizeof(MeshRenderingData))) MeshRenderingData();
        FillMeshRenderingData(*record, mesh, streamMesh, mesh.GetInstanceID(), nullptr, nullptr);
        node.meshData = record;
        node.drawCallback = MeshRenderer::DrawNode;
        node.drawBatchedCallback = MeshRenderer::DrawNodesInstanced;
        node.releaseCallback = MeshRenderer::ReleaseNodeData;
        return index;
    }

    // The batch only points at the entries, so the vector must outlive it; callers keep it in a
    // local variable. No instancing layout is set, which leaves the batch on the non-instanced
    // path.
    static RenderNodeBatch MakeBatch(const std::vector<BatchDrawEntry>& entries, bool dynamicBatching = true)
    {
        RenderNodeBatch batch;
        batch.entries = entries.data();
        batch.entryCount = static_cast<uint32_t>(entries.size());
        batch.dynamicBatching = dynamicBatching;
        return batch;
    }
};

TEST_F(MeshRendererBatchTest, SmallNeighboursShareOneDynamicBatchUnlessSomethingForbidsIt)
{
    // Each case after the first changes one condition, so a second draw can be traced to that
    // condition. In two of them only the first node is altered: one unsuitable entry is enough to
    // keep the pair apart.
    struct Case
    {
        const char* name;
        bool indices32;
        bool streamMesh;
        bool passBatches;
        bool neverBatched;
        size_t draws;
        uint32_t batches;
    };
    const Case cases[] = {
        {"16-bit cubes", false, false, true, false, 1, 1},
        {"32-bit cubes", true, false, true, false, 2, 0},
        {"a stream mesh on the first", false, true, true, false, 2, 0},
        {"a pass that may not batch", false, false, false, false, 2, 0},
        {"the first never batched", false, false, true, true, 2, 0},
    };
    for (const Case& test : cases)
    {
        device->draws.clear();
        // Statistics build up over a frame and the device serves all the cases, so they are reset
        // together with the draw list.
        device->GetFrameStats() = GfxDeviceStats();
        RenderNodeQueue queue(kMemRenderer);
        Mesh* first = MakeBoxMesh(24, test.indices32);
        Mesh* second = MakeBoxMesh(24, test.indices32);
        const uint32_t a = AddMeshNode(queue, *first, 0, 0, test.streamMesh ? MakeBoxMesh(24) : nullptr);
        const uint32_t b = AddMeshNode(queue, *second, 100);
        if (test.neverBatched)
            queue.nodes[a].meshFlags |= 1 << 2;
        const std::vector<BatchDrawEntry> entries = {{a, 0}, {b, 0}};
        MeshRenderer::DrawNodesInstanced(queue, MakeBatch(entries, test.passBatches), kPositionNormalUV);

        EXPECT_EQ(device->draws.size(), test.draws) << test.name;
        const GfxDeviceStats& stats = device->GetFrameStats();
        EXPECT_EQ(stats.dynamicBatches, test.batches) << test.name;
        if (test.batches == 0)
            continue;
        EXPECT_EQ(stats.dynamicBatchedVertices, 48u) << test.name;
        // The second cube's vertices follow the first's, moved by its own matrix.
        const float* moved = device->draws[0].Vertex(24 + 5);
        EXPECT_FLOAT_EQ(moved[0], 105.0f) << test.name;
        ASSERT_EQ(device->draws[0].ranges.size(), 1u) << test.name;
        // Each 24-vertex cube has 36 indices, so the two joined give 72 in a single range.
        EXPECT_EQ(device->draws[0].ranges[0].indexCount, 72) << test.name;
    }
}

TEST_F(MeshRendererBatchTest, VertexChannelProductLimitsBatchingOverTheWidenedChannels)
{
    // Colour and uv1 widen to colour, uv0 and uv1: five channels, 200 x 5 above the limit of 900.
    const uint32_t colourAndUV1 = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelColor) | (1u << (kVertexChannelTexCoord0 + 1));
    struct Case
    {
        uint32_t channels;
        size_t draws;
    };
    // Position, normal and uv0 give 200 x 3 = 600, within the limit, so the pair shares one draw.
    // The second mask names four channels, and 200 x 4 = 800 would also fit; only counting the
    // added uv0 gives 1000 and splits the pair.
    for (const Case& test : {Case{kPositionNormalUV, 1}, Case{colourAndUV1, 2}})
    {
        device->draws.clear();
        RenderNodeQueue queue(kMemRenderer);
        const uint32_t a = AddMeshNode(queue, *MakeBoxMesh(200), 0);
        const uint32_t b = AddMeshNode(queue, *MakeBoxMesh(200), 10);
        const std::vector<BatchDrawEntry> entries = {{a, 0}, {b, 0}};
        MeshRenderer::DrawNodesInstanced(queue, MakeBatch(entries), test.channels);
        EXPECT_EQ(device->draws.size(), test.draws) << std::hex << test.channels;
    }
}

TEST_F(MeshRendererBatchTest, StaticBatchedNodesOfOneMeshTakeOneCall)
{
    RenderNodeQueue queue(kMemRenderer);
    Mesh* combined = MakeCombinedMesh();
    Mesh* other = MakeCombinedMesh();
    // The first three entries use submeshes 0 to 2 of one mesh with the same matrix, so their
    // ranges join into 3 x 3 = 9 indices. The fourth has another mesh and matrix and must start
    // its own call, at byte 18 for submesh 3.
    const std::vector<BatchDrawEntry> entries = {
        {AddMeshNode(queue, *combined, 7, 1), 0},
        {AddMeshNode(queue, *combined, 7, 1), 1},
        {AddMeshNode(queue, *combined, 7, 1), 2},
        {AddMeshNode(queue, *other, 9, 1), 3},
    };
    MeshRenderer::DrawNodesInstanced(queue, MakeBatch(entries), kPositionNormalUV);

    ASSERT_EQ(device->draws.size(), 2u);
    const DrawRecordingDevice::Draw& run = device->draws[0];
    ASSERT_EQ(run.ranges.size(), 1u);
    EXPECT_EQ(run.ranges[0].indexCount, 9);
    EXPECT_EQ(run.ranges[0].vertexCount, 9);
    EXPECT_FLOAT_EQ(run.world.Get(0, 3), 7.0f);
    ASSERT_EQ(device->draws[1].ranges.size(), 1u);
    EXPECT_EQ(device->draws[1].ranges[0].firstIndexByte, 18);
    EXPECT_FLOAT_EQ(device->draws[1].world.Get(0, 3), 9.0f);
}

TEST_F(MeshRendererBatchTest, InstancingPassDrawsEveryEntryInstanced)
{
    RenderNodeQueue queue(kMemRenderer);
    // Mixes a plain mesh, a statically batched submesh and a mesh with 32-bit indices. The other
    // paths would treat these differently, but with instancing they all go into one call.
    const std::vector<BatchDrawEntry> entries = {
        {AddMeshNode(queue, *MakeBoxMesh(24), 0), 0},
        {AddMeshNode(queue, *MakeCombinedMesh(), 0, 1), 2},
        {AddMeshNode(queue, *MakeBoxMesh(24, true), 0), 0},
    };
    Instancing::PropsLayout layout;
    RenderNodeBatch batch = MakeBatch(entries);
    // Setting the layout is what selects instancing, even though dynamic batching is still allowed
    // in this batch.
    batch.instancingLayout = &layout;
    MeshRenderer::DrawNodesInstanced(queue, batch, kPositionNormalUV);

    EXPECT_TRUE(device->draws.empty());
    ASSERT_EQ(device->instanced.size(), 1u);
    const GfxInstancedBatch& instanced = device->instanced[0];
    EXPECT_EQ(instanced.entryCount, 3);
    // The device receives the caller's own array and not a copy, together with the queue and a
    // callback for finding each submesh's buffers.
    EXPECT_EQ(instanced.entries, entries.data());
    EXPECT_EQ(instanced.propsLayout, &layout);
    EXPECT_EQ(instanced.queue, &queue);
    EXPECT_EQ(instanced.prepareSubMesh, &MeshRenderer::PrepareInstancedSubMesh);
}
}
