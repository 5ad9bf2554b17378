#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/DrawRecordingDevice.h"
#include "Runtime/Testing/MeshFixtures.h"
#include "Runtime/Testing/SerializationTestUtilities.h"
#include "Runtime/Testing/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new DrawRecordingDevice();
        InitializeGfxDevice(device);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }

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
        Mesh* mesh = CreateTestMesh(MakeTestVertices(10), indices, parts);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // A renderer drawing a five-part mesh through its filter.
    MeshRenderer* MakeDrawnRenderer(const char* name, Mesh*& mesh)
    {
        GameObject* gameObject = Make(name);
        mesh = MakeFivePartMesh();
        AddFilter(*gameObject)->SetMesh(mesh);
        return AddRenderer(*gameObject);
    }

    DrawRecordingDevice* device = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<Mesh*> m_Meshes;
};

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

        DestroyObjectImmediate(filter);
        EXPECT_EQ(renderer->GetCachedMesh(), nullptr) << filterFirst;
        EXPECT_EQ(renderer->GetMeshID(), 0) << filterFirst;
    }
}

TEST_F(MeshRendererTest, DestroyedMeshIsForgottenAndDrawsNothing)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = MakeDrawnRenderer("Holder", mesh);
    renderer->SetAdditionalVertexStreams(mesh);
    ASSERT_EQ(renderer->GetCachedStreamMesh(), mesh);

    m_Meshes.clear();
    Object::DestroySingleObject(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetCachedStreamMesh(), nullptr);
    ExpectBox(renderer->m_LocalAABB, Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    RenderNodeQueue queue(kMemRenderer);
    RenderNodeContext context;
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
    renderer->SetStaticBatchInfo(2, 3);
    renderer->UpdateLocalBounds();
    // Submeshes 2, 3 and 4 span x = 4 to 9.
    ExpectBox(renderer->m_LocalAABB, Vector3f(6.5f, 0, 0), Vector3f(2.5f, 0, 0));
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), mesh->GetInstanceID());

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
    readyMesh->UploadMeshData(GetGfxDevice());
    Mesh* dirtyMesh = nullptr;
    MeshRenderer* dirty = MakeDrawnRenderer("Dirty", dirtyMesh);
    Mesh* culledMesh = nullptr;
    MeshRenderer* culled = MakeDrawnRenderer("Culled", culledMesh);
    ASSERT_EQ(dirtyMesh->GetRenderingData().indexBuffer, nullptr);

    const RenderNodeVisibleEntry entries[] = {
        { dirty, 0, 0, 0 },
        { culled, 1u << 29, 0, 0 },
        { ready, 0, 0, 0 },
    };
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext context(entries, 3, queue, 0);
    MeshRenderer::PrepareRenderNodesThreaded(context);
    EXPECT_EQ(context.position, 3u);
    ASSERT_EQ(queue.nodeCount, 1u);
    EXPECT_EQ(queue.nodes[0].instanceID, ready->GetInstanceID());
    EXPECT_EQ(context.deferred.size(), 1u);
    EXPECT_EQ(dirtyMesh->GetRenderingData().indexBuffer, nullptr);
    queue.Cleanup(true);

    // The whole preparation: the deferred renderer gets its node after its mesh is uploaded.
    PrepareRenderNodes(entries, 3, queue, 0);
    ASSERT_EQ(queue.nodeCount, 2u);
    EXPECT_EQ(queue.nodes[0].instanceID, ready->GetInstanceID());
    EXPECT_EQ(queue.nodes[1].instanceID, dirty->GetInstanceID());
    EXPECT_NE(dirtyMesh->GetRenderingData().indexBuffer, nullptr);
    const RenderNode& node = queue.nodes[1];
    EXPECT_EQ(node.meshID, dirtyMesh->GetInstanceID());
    EXPECT_EQ(node.meshFlags, 3);
    EXPECT_EQ(node.drawCallback, &MeshRenderer::DrawNode);
    EXPECT_EQ(node.releaseCallback, &MeshRenderer::ReleaseNodeData);
    ASSERT_NE(node.meshData, nullptr);
    EXPECT_EQ(node.meshData->sharedData, &dirtyMesh->GetSharedData());
    EXPECT_EQ(culledMesh->GetRenderingData().indexBuffer, nullptr);
}

TEST_F(MeshRendererTest, FilterReadsItsMeshUnderTheFormerFieldName)
{
    MeshFilter* source = AddFilter(*Make("Holder"));
    source->SetMeshID(-4242);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    tree.SetName(FindTypeTreeNode(tree, "m_Mesh"), "m_LodMesh");

    MeshFilter* target = static_cast<MeshFilter*>(Object::Produce(&MeshFilter::s_TypeRecord, &MeshFilter::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(ReadConvertingBytes(*target, bytes, tree));
    EXPECT_EQ(target->GetMeshID(), -4242);
    Object::DestroySingleObject(target);
}
}
