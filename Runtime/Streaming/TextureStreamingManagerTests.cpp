/*
 * Checks, frame by frame, how the streaming manager turns textures, renderers and a viewpoint into
 * level requests. The fixture's helpers create the objects and register them with its own manager;
 * a test then calls Frame() and finishes uploads by hand. Timing matters throughout: a frame
 * starts a job, the following frame issues requests from that job's results, and a finished upload
 * counts as loaded only after another frame. This is why the expectations sit between particular
 * Frame() calls and cannot be moved freely.
 */
#include "Runtime/Streaming/TextureStreamingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedReadManager.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// A manager of its own over streamed 32 x 32 RGBA textures (six levels in a ".resS" file) shown
// by quads at the origin, seen from a viewpoint added every frame. The engine's own manager stays
// inactive, so the objects' hooks leave it alone.
class TextureStreamingManagerTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // A skip here leaves the manager and the mesh null, and TearDown still runs, so it has to
        // cope with both.
        if (!m_Device)
            GTEST_SKIP() << "a device is already up";
        // Set before the manager is activated: with the flag off, activation alone does not set a
        // manager up.
        GetGraphicsCaps().hasMipStreaming = true;
        // Filler bytes, since no test looks at pixels. The length is that of six levels, from 32 x
        // 32 down to 1 x 1.
        m_Chain = std::string(size_t(CalculateMipChainSize(32, 32, kTexFormatRGBA32, 6)), 'x');
        m_Path = m_Folder.WriteFile("textures.resS", m_Chain);
        m_Mesh = CreateTestQuad(-0.5f, -0.5f, 1.0f);
        m_Manager = std::make_unique<TextureStreamingManager>();
        // A new 32 x 32 texture therefore starts at level 3, which is 4 x 4, and has room to climb
        // to level 0.
        m_Manager->SetMaxLevelReduction(3);
        m_Manager->SetMaxFileIORequests(4);
        m_Manager->SetAddAllCameras(false);
        // The budget is given in megabytes. 64 is far more than a handful of 32 x 32 textures
        // takes, so it lowers no target in the tests that leave it alone.
        m_Manager->SetMemoryBudget(64.0f);
        m_Manager->SetActive(true);
    }

    void TearDown() override
    {
        // Users go before what they use: first the manager, while the textures and renderers it
        // tracks still exist, then the game objects, then the materials and textures, then the
        // shared mesh, and the device last of all.
        m_Manager.reset();
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        for (Object* object : m_Assets)
            Object::DestroySingleObject(object);
        if (m_Mesh != nullptr)
            Object::DestroySingleObject(m_Mesh);
        TextureDeviceTest::TearDown();
    }

    Texture2D* AddTexture(bool streamed = true, int32_t size = 32)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipmapMask));
        texture->SetStreamingMipmaps(streamed);
        texture->GetStreamData().path = m_Path.c_str();
        // The stream range covers the whole 32 x 32 chain for any size passed in, so a smaller
        // texture has more file data than it needs.
        texture->GetStreamData().size = uint32_t(m_Chain.size());
        // Registered last, because the manager counts a texture as streamed or non-streamed by the
        // flag set above.
        m_Manager->AddTexture(*texture);
        return texture;
    }

    Material* AddMaterial(const std::vector<Texture2D*>& textures, Vector2f tiling = Vector2f(1.0f, 1.0f))
    {
        Material* material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemMaterial, kCreateObjectDefault));
        m_Assets.push_back(material);
        for (size_t index = 0; index < textures.size(); ++index)
        {
            // Texture slots are keyed from 1, so textures[0] is under key 1 and textures[1] under
            // key 2. A test that erases a key relies on this.
            VorelTexEnv& texEnv = material->GetSavedProperties().m_TexEnvs[int32_t(index) + 1];
            texEnv.m_Texture = textures[index];
            texEnv.m_Scale = tiling;
        }
        return material;
    }

    Renderer* AddRenderer(Material* material, bool withMesh = true)
    {
        GameObject* object = CreateGameObject("Shown", "Transform", nullptr);
        m_Objects.push_back(object);
        Renderer* renderer = static_cast<Renderer*>(AddComponentByType(*object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        if (withMesh)
            static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(m_Mesh);
        if (material != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
        }
        // The mesh and material are in place before the manager sees the renderer. Without them it
        // is tracked all the same, and merely has nothing to show.
        m_Manager->AddRenderer(*renderer);
        return renderer;
    }

    // One frame seen from a point on the z axis.
    void Frame(float viewerZ = 0.0f)
    {
        // The viewpoint is added before the update that uses it, and again for each frame. A large
        // negative z puts the viewer far from the quads.
        m_Manager->AddViewpoint({ false, Vector3f(0.0f, 0.0f, viewerZ), 60.0f, 5.0f, 1080, 0 });
        m_Manager->Update();
    }

    // Waits for the texture's upload through its handle. The manager is not told: its loaded level
    // and pending count change only in the next Frame().
    void FinishUpload(Texture2D& texture)
    {
        AsyncUploadRecord* record = nullptr;
        uint64_t fence = 0;
        AsyncUploadManager::GetUploadHandle(texture, record, fence);
        AsyncUploadManager::FinishUpload(record, fence);
    }

    // Looks the record up through the renderer's current index, so the renderer has to be
    // registered when this is called.
    const TextureStreamingRenderer& Record(const Renderer& renderer) const
    {
        return m_Manager->GetData().GetRenderers()[renderer.GetTextureStreamingIndex()];
    }

    ScopedReadManager m_Reads;
    TemporaryFolder m_Folder;
    std::string m_Chain;
    std::string m_Path;
    Mesh* m_Mesh = nullptr;
    std::unique_ptr<TextureStreamingManager> m_Manager;
    // Kept apart from the assets because game objects are destroyed by another call, and before
    // the materials they show.
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
}

// Follows one texture from level 3 to level 0: the first frame computes the target, the second
// requests it, the third sees it loaded, and the fourth reports its new size.
TEST_F(TextureStreamingManagerTest, TexturesStartAtTheMaximumReductionAndLoadWhatTheCameraNeeds)
{
    Texture2D* texture = AddTexture();
    AddRenderer(AddMaterial({ texture }));
    EXPECT_EQ(m_Manager->GetLoadedLevel(*texture), 3);
    Frame();
    // Waits for the job so that its target can be read now. The request count is still 0 because
    // requests are issued only by the next update.
    m_Manager->SyncJob();
    EXPECT_EQ(m_Manager->GetResults().textureResults[texture->GetStreamingIndex()].targetLevel, 0);
    EXPECT_EQ(m_Manager->GetStatistics().requestsIssued, 0u);
    Frame();
    EXPECT_EQ(m_Manager->GetRequestedLevel(*texture), 0);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 1);
    EXPECT_EQ(m_Manager->GetLoadedLevel(*texture), 3);
    FinishUpload(*texture);
    Frame();
    EXPECT_EQ(m_Manager->GetLoadedLevel(*texture), 0);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 0);
    EXPECT_EQ(m_Manager->GetStatistics().requestsIssued, 1u);
    // The figures are those of the job of the frame before.
    const TextureStreamingTexture& record = m_Manager->GetData().GetTextures()[texture->GetStreamingIndex()];
    // The third frame reports the job started in the second, when level 3 was still loaded,
    // although the loaded level is already 0.
    EXPECT_EQ(m_Manager->GetStatistics().currentBytes, uint64_t(record.GetSize(3)));
    Frame();
    EXPECT_EQ(m_Manager->GetStatistics().currentBytes, uint64_t(record.GetSize(0)));
    EXPECT_EQ(m_Manager->GetStatistics().fullResolutionBytes, uint64_t(record.GetSize(0)));
}

// Six textures compete for four request places. Further frames must add nothing until an upload
// finishes, and then only as many requests as places became free.
TEST_F(TextureStreamingManagerTest, NoNewRequestWhileTheAllowedRequestsArePending)
{
    std::vector<Texture2D*> textures;
    for (int32_t index = 0; index < 6; ++index)
        textures.push_back(AddTexture());
    AddRenderer(AddMaterial(textures));
    Frame();
    Frame();
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 4);
    Frame();
    Frame();
    EXPECT_EQ(m_Manager->GetStatistics().requestsIssued, 4u);

    // Finishing one upload may finish those queued before it too.
    for (Texture2D* texture : textures)
    {
        // A requested level of 0 picks out the textures with a request under way; the two still
        // waiting have not been asked for.
        if (m_Manager->GetRequestedLevel(*texture) == 0)
        {
            FinishUpload(*texture);
            break;
        }
    }
    int32_t completed = 0;
    for (Texture2D* texture : textures)
        completed += m_Manager->GetRequestedLevel(*texture) == 0 && texture->IsStreamedUploadComplete() ? 1 : 0;
    ASSERT_GE(completed, 1);
    Frame();
    // Only two textures are left to request. With one upload completed, one request follows,
    // giving 5 issued and 4 pending; with all four completed, two follow, giving 6 issued and 2
    // pending.
    const int32_t issued = std::min(completed, 2);
    EXPECT_EQ(m_Manager->GetStatistics().requestsIssued, 4u + issued);
    EXPECT_EQ(m_Manager->GetPendingRequestCount(), 4 - completed + issued);
}

// With a budget of zero the manager brings its textures back to level 0 without measuring
// distances, still within the limit on requests.
TEST_F(TextureStreamingManagerTest, AZeroBudgetRunsNoJobAndRestoresAFewTexturesAFrame)
{
    m_Manager->SetMaxFileIORequests(2);
    std::vector<Texture2D*> textures;
    for (int32_t index = 0; index < 5; ++index)
        textures.push_back(AddTexture());
    AddRenderer(AddMaterial(textures));
    m_Manager->SetMemoryBudget(0.0f);
    EXPECT_TRUE(m_Manager->IsRestorePending());

    std::vector<int32_t> issuedPerFrame;
    // The bound of 6 ends the loop even if the restore never finishes, so a failure shows up in
    // the list below and not as a hang.
    for (int32_t frame = 0; frame < 6 && m_Manager->IsRestorePending(); ++frame)
    {
        const uint64_t before = m_Manager->GetStatistics().requestsIssued;
        // From this far away a distance-based choice would not call for full resolution, so
        // reaching level 0 shows that the viewpoint plays no part.
        Frame(-1000.0f);
        issuedPerFrame.push_back(int32_t(m_Manager->GetStatistics().requestsIssued - before));
        for (Texture2D* texture : textures)
            FinishUpload(*texture);
    }
    // Five textures at two a frame give 2, 2 and 1. The last frame issues nothing: it only finds
    // the final upload finished and ends the restore.
    EXPECT_EQ(issuedPerFrame, (std::vector<int32_t> { 2, 2, 1, 0 }));
    for (Texture2D* texture : textures)
        EXPECT_EQ(m_Manager->GetLoadedLevel(*texture), 0);
    // No job measured anything: the totals are the full-resolution ones.
    EXPECT_EQ(m_Manager->GetResults().loadListLength, 0);
    // With no job to measure it, the current total holds the largest 64-bit value and not a sum.
    EXPECT_EQ(m_Manager->GetStatistics().currentBytes, ~0ull);
    EXPECT_EQ(m_Manager->GetStatistics().fullResolutionBytes, 5 * m_Manager->GetData().GetTextures()[0].GetSize(0));
}

// Non-streamed textures count in full and live in a list of their own, with their own indices, so
// they never appear among a renderer's entries.
TEST_F(TextureStreamingManagerTest, TexturesThatDoNotStreamCountTheirWholeSize)
{
    Texture2D* first = AddTexture(false);
    Texture2D* second = AddTexture(false);
    Texture2D* streamed = AddTexture(true);
    const uint64_t size = first->GetCompleteImageSize();
    AddRenderer(AddMaterial({ first, streamed }));
    Frame();
    EXPECT_EQ(m_Manager->GetStatistics().nonStreamedBytes, 2 * size);
    EXPECT_EQ(m_Manager->GetLoadedLevel(*first), 0);

    EXPECT_TRUE(m_Manager->RemoveTexture(*first));
    // A second removal is harmless and returns false, because the first one reset the index to -1.
    EXPECT_FALSE(m_Manager->RemoveTexture(*first));
    EXPECT_EQ(first->GetStreamingIndex(), -1);
    // The list closes the gap, so the remaining texture moves to place 0 and its stored index has
    // to follow.
    EXPECT_EQ(second->GetStreamingIndex(), 0);
    EXPECT_EQ(m_Manager->GetNonStreamedTextures()[0], second);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetStatistics().nonStreamedBytes, size);
    // Only the streamed texture has an entry.
    Frame();
    const TextureStreamingData& data = m_Manager->GetData();
    ASSERT_EQ(data.GetRenderers()[0].GetEntryCount(), 1u);
    EXPECT_EQ(data.GetEntries()[data.GetRenderers()[0].firstEntry].textureIndex, streamed->GetStreamingIndex());
}

// One renderer a frame makes two slices that take turns. A change to the first renderer is picked
// up only when slice 0 comes round again.
TEST_F(TextureStreamingManagerTest, ADisabledRendererKeepsItsEntriesAndIsRebuiltOnItsSlicesNextFrame)
{
    Texture2D* a = AddTexture();
    Texture2D* b = AddTexture();
    Material* material = AddMaterial({ a, b });
    Renderer* first = AddRenderer(material);
    Renderer* second = AddRenderer(AddMaterial({ a }));
    m_Manager->SetRenderersPerFrame(1);
    Frame();   // slice 0: the first renderer
    Frame();   // slice 1: the second
    EXPECT_EQ(Record(*first).GetEntryCount(), 2u);
    EXPECT_EQ(Record(*second).GetEntryCount(), 1u);

    first->SetEnabled(false);
    // Removes texture b from the material, so a rebuild would give one entry. As long as the count
    // stays 2, the old entries are still in use.
    material->GetSavedProperties().m_TexEnvs.erase(2);
    Frame();
    EXPECT_FALSE(Record(*first).IsActive());
    EXPECT_EQ(Record(*first).GetEntryCount(), 2u);

    first->SetEnabled(true);
    Frame();   // the second renderer's slice: nothing for the first yet
    EXPECT_FALSE(Record(*first).IsActive());
    EXPECT_EQ(Record(*first).GetEntryCount(), 2u);
    // Slice 0 again: the renderer is active once more and its entries now match the changed
    // material.
    Frame();
    EXPECT_TRUE(Record(*first).IsActive());
    EXPECT_EQ(Record(*first).GetEntryCount(), 1u);
}

// A thousand renderers at 100 a frame make 10 slices. Ten frames visit each of them once and bring
// the turn back to slice 0.
TEST_F(TextureStreamingManagerTest, EachRendererIsEvaluatedOnceEverySliceCountFrames)
{
    for (int32_t index = 0; index < 1000; ++index)
        AddRenderer(nullptr, false);
    AddTexture();
    m_Manager->SetRenderersPerFrame(100);
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_EQ(m_Manager->GetSliceCount(), 10);
    // Disabling changes no record by itself; a record turns inactive when its slice is next
    // evaluated, which makes the progress countable.
    for (GameObject* object : m_Objects)
        object->QueryComponentByType(&Renderer::s_TypeRecord)->SetEnabled(false);

    const dynamic_array<Renderer*>& renderers = m_Manager->GetRenderers();
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        Frame();
        int32_t inactive = 0;
        for (int32_t index = 0; index < 1000; ++index)
            inactive += Record(*renderers[index]).IsActive() ? 0 : 1;
        EXPECT_EQ(inactive, (frame + 1) * 100) << "frame " << frame;
        // Checks the edge of the slice as well as the total: after frame 0, renderer 99 is
        // inactive and renderer 100 still active.
        EXPECT_FALSE(Record(*renderers[frame * 100 + 99]).IsActive());
        // The last slice has no successor; index 1000 would be past the end.
        if (frame < 9)
        {
            EXPECT_TRUE(Record(*renderers[frame * 100 + 100]).IsActive());
        }
    }
}

// A lightmapped renderer gets its material's textures first, then the lightmap's color and
// direction textures.
TEST_F(TextureStreamingManagerTest, LightmapsGetEntriesOnTheSecondChannelWithTheLightmapScale)
{
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> lightmaps;
    Texture2D* color = AddTexture();
    Texture2D* direction = AddTexture();
    Texture2D* albedo = AddTexture();
    dynamic_array<LightmapData> data(kMemTempAlloc);
    // The renderer uses element 1 and element 0 stays empty, so reading the wrong element would
    // yield no lightmap entries.
    data.resize_initialized(2);
    data[1].m_Lightmap = color;
    data[1].m_DirLightmap = direction;
    lightmaps.Get().SetLightmaps(data);
    Renderer* renderer = AddRenderer(AddMaterial({ albedo }));
    renderer->m_LightmapIndex = 1;
    renderer->m_LightmapTilingOffset = Vector4f(2.0f, 2.0f, 0.0f, 0.0f);
    Frame();

    const TextureStreamingData& streaming = m_Manager->GetData();
    const TextureStreamingRenderer& record = Record(*renderer);
    ASSERT_EQ(record.GetEntryCount(), 3u);
    const TextureStreamingEntry* entries = streaming.GetEntries().data() + record.firstEntry;
    EXPECT_EQ(entries[0].textureIndex, albedo->GetStreamingIndex());
    EXPECT_EQ(entries[1].textureIndex, color->GetStreamingIndex());
    EXPECT_EQ(entries[2].textureIndex, direction->GetStreamingIndex());
    // Tiling of 2 by 2 packs four times the texture area onto the same surface, hence the division
    // by 4. A result close to zero is replaced by 1, and the expectation allows for both cases.
    const float lightmapMetric = m_Mesh->GetMeshMetric(1) / 4.0f;
    EXPECT_FLOAT_EQ(entries[1].metric, lightmapMetric < 1e-6f ? 1.0f : lightmapMetric);
    EXPECT_TRUE(streaming.GetTextures()[color->GetStreamingIndex()].IsReferenced());
}

// The target may lie beyond a small texture's last level; loaded and requested levels must still
// stop at the last one.
TEST_F(TextureStreamingManagerTest, RequestsNeverNameALevelTheTextureLacks)
{
    // 8 x 8 has four levels: the reduction of 6 stops at level 3.
    m_Manager->SetMaxLevelReduction(6);
    Texture2D* texture = AddTexture(true, 8);
    AddRenderer(AddMaterial({ texture }));
    EXPECT_EQ(m_Manager->GetLoadedLevel(*texture), 3);
    // Too small a budget to keep level 3 (24 bytes): the target goes to the reduction, 6.
    m_Manager->SetMemoryBudget(20.0f / (1024.0f * 1024.0f));
    Frame(-1.0e6f);
    // The second frame is the one that would act on the first frame's target, so without it a
    // count of 0 requests would prove nothing.
    Frame(-1.0e6f);
    m_Manager->SyncJob();
    EXPECT_EQ(m_Manager->GetResults().textureResults[texture->GetStreamingIndex()].targetLevel, 6);
    EXPECT_EQ(m_Manager->GetStatistics().requestsIssued, 0u);
    EXPECT_EQ(m_Manager->GetRequestedLevel(*texture), 3);
}

// After a shutdown, an index of -1 on each object shows that it is no longer tracked, and
// registration starts afresh from 0 once streaming is active again.
TEST_F(TextureStreamingManagerTest, ShutdownForgetsEveryTextureAndRenderer)
{
    Texture2D* streamed = AddTexture();
    Texture2D* plain = AddTexture(false);
    Renderer* renderer = AddRenderer(AddMaterial({ streamed, plain }));
    Frame();
    m_Manager->Shutdown();
    EXPECT_EQ(streamed->GetStreamingIndex(), -1);
    EXPECT_EQ(plain->GetStreamingIndex(), -1);
    EXPECT_EQ(renderer->GetTextureStreamingIndex(), -1);
    EXPECT_FALSE(m_Manager->IsSetUp());
    EXPECT_TRUE(m_Manager->GetData().GetTextures().empty());
    // Hooks do nothing until streaming is switched on again.
    m_Manager->AddTexture(*streamed);
    EXPECT_EQ(streamed->GetStreamingIndex(), -1);
    m_Manager->SetActive(true);
    m_Manager->AddRenderer(*renderer);
    EXPECT_EQ(renderer->GetTextureStreamingIndex(), 0);
}

// Quality settings apply before the device says it can stream: the manager that was asked to run
// then sets itself up on its first update after the device can.
TEST_F(TextureStreamingManagerTest, AManagerActivatedBeforeTheDeviceCouldStreamSetsUpOnceItCan)
{
    GetGraphicsCaps().hasMipStreaming = false;
    // A separate manager is needed because the fixture's own was activated while the device could
    // already stream.
    TextureStreamingManager manager;
    manager.SetActive(true);
    manager.Update();
    EXPECT_FALSE(manager.IsSetUp());
    GetGraphicsCaps().hasMipStreaming = true;
    // There is no second SetActive() call: the first must have been remembered for this update to
    // do the set-up.
    manager.Update();
    EXPECT_TRUE(manager.IsSetUp());
}
