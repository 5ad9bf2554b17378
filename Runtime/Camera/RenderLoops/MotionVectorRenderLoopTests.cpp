#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"

namespace
{
enum : uint32_t
{
    kLastPositions = 1u << 9,
    kMirrored = 1u << 2,
};

float ReadSheetFloat(const ShaderPropertySheet& sheet, const char* name)
{
    FastPropertyName property;
    property.Init(name);
    const int32_t offset = sheet.FindFloatProperty(property.index);
    float value = -1.0f;
    if (offset >= 0)
        std::memcpy(&value, sheet.GetValueBuffer() + offset, sizeof(value));
    return value;
}

const Vector4f& ReadBuiltinVector(const char* name)
{
    return GetGfxDevice().GetBuiltinParamValues().vectors[GetBuiltinVectorIndex(name)];
}

// A motion loop over hand-made nodes: the built-in motion shader's first pass is its
// "MOTIONVECTORS" pass; "Test/Opaque" has none, "Test/OwnMotion" has one of its own.
class MotionVectorLoopTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        if (m_Device == nullptr)
            return;
        m_MotionShader = MakeShader({ "MOTIONVECTORS", nullptr, nullptr }, "Opaque");
        m_Plain = MakeShader({ "FORWARDBASE" }, "Opaque");
        m_OwnMotion = MakeShader({ "FORWARDBASE", "MOTIONVECTORS" }, "Opaque");
        m_Matrices.previousViewProjection.SetTranslate(Vector3f(1, 0, 0));
        m_Matrices.nonJitteredViewProjection.SetTranslate(Vector3f(0, 2, 0));
    }
    void TearDown() override
    {
        if (m_Loop != nullptr)
            m_Loop->Release();
        if (m_Context != nullptr)
            m_Context->Release();
        RenderPassTest::TearDown();
    }

    // A node of the motion mode (0 camera only, 1 per object, 2 no motion) whose last matrix is
    // its own moved by `moved` along x.
    RenderNode& AddMotionNode(Shader* shader, uint32_t mode, float moved, uint32_t flags = 0)
    {
        RenderNode& node = AddNode(-static_cast<float>(m_Scene->nodes.nodeCount + 1), { { shader, -1 } });
        node.rendererFlags |= (mode << kMotionVectorsShift) | flags;
        node.previousWorldMatrix = node.worldMatrix;
        node.previousWorldMatrix.Get(0, 3) += moved;
        return node;
    }

    // The loop over the scene's opaque objects, its records added with the motion shader's pass.
    MotionVectorRenderLoop& MakeLoop()
    {
        m_Context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
        m_Context->m_NodeQueue = &m_Scene->nodes;
        m_Context->BuildObjectLists(m_Context->m_NoReplacement);
        SharedMaterialData* material = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
        material->shader = m_MotionShader;
        m_Loop = NewObjectWithLabel<MotionVectorRenderLoop>(kMemTempJobAlloc, kMemTempJobAlloc, *m_Context, material);
        const Tintrix::SubShader& subShader = m_MotionShader->GetRuntime()->GetActiveSubShader();
        m_Loop->AddRecords(m_Matrices, m_MotionShader, *subShader.GetPass(0), 0);
        return *m_Loop;
    }

    // Runs the draw job over the record alone, as a render job would.
    MotionVectorRenderLoopScratch* DrawRecord(uint32_t record)
    {
        MotionVectorRenderLoopScratch* scratch = NewObjectWithLabel<MotionVectorRenderLoopScratch>(kMemTempJobAlloc, kMemTempJobAlloc, *m_Context, m_PassContext, record, record + 1);
        scratch->device = &GetGfxDevice();
        MotionVectorRenderLoop::DrawJob(scratch, m_Loop);
        return scratch;
    }

    Shader* m_MotionShader = nullptr;
    Shader* m_Plain = nullptr;
    Shader* m_OwnMotion = nullptr;
    MotionVectorCameraMatrices m_Matrices { Matrix4x4f::identity, Matrix4x4f::identity };
    RenderLoopContext* m_Context = nullptr;
    MotionVectorRenderLoop* m_Loop = nullptr;
    ShaderPassContext m_PassContext;
};
}

// Which opaque objects draw into the motion texture, and with what: mode 0 never; an object that
// has not moved (within 1e-5) only when it forces zero motion, carries last-frame positions or
// has a motion pass of its own, which it then draws with instead of the built-in pass.
TEST_F(MotionVectorLoopTest, RecordsFollowModeMovementLastPositionsAndOwnPass)
{
    struct Case
    {
        const char* what;
        bool own;
        uint32_t mode;
        float moved;
        uint32_t flags;
        bool recorded;
    };
    const Case cases[] = {
        { "camera motion only", false, 0, 1.0f, 0, false },
        { "camera motion only, own pass", true, 0, 1.0f, 0, false },
        { "still", false, 1, 0.0f, 0, false },
        { "moved within 1e-5", false, 1, 5e-6f, 0, false },
        { "moved", false, 1, 0.01f, 0, true },
        { "still, no motion forced", false, 2, 0.0f, 0, true },
        { "still, last positions", false, 1, 0.0f, kLastPositions, true },
        { "still, own pass", true, 1, 0.0f, 0, true },
    };
    for (const Case& c : cases)
        AddMotionNode(c.own ? m_OwnMotion : m_Plain, c.mode, c.moved, c.flags);
    const MotionVectorRenderLoop& loop = MakeLoop();

    std::vector<std::string> recorded, expected;
    for (const MotionVectorDrawRecord& record : loop.m_Records)
    {
        const Case& c = cases[loop.m_Objects[record.objectIndex].nodeIndex];
        recorded.push_back(c.what);
        const Shader* shader = c.own ? m_OwnMotion : m_MotionShader;
        EXPECT_EQ(record.shader, shader) << c.what;
        EXPECT_EQ(record.passIndex, c.own ? 1 : 0) << c.what;
        EXPECT_EQ(record.pass, shader->GetRuntime()->GetActiveSubShader().GetPass(record.passIndex)) << c.what;
        EXPECT_EQ(record.material->shader, shader) << c.what;
        const RenderNode& node = m_Scene->nodes.nodes[loop.m_Objects[record.objectIndex].nodeIndex];
        EXPECT_TRUE(record.previousObjectToWorld.ApproxEqual(node.previousWorldMatrix, 0.0f)) << c.what;
        EXPECT_TRUE(record.previousViewProjection.ApproxEqual(m_Matrices.previousViewProjection, 0.0f)) << c.what;
        EXPECT_TRUE(record.nonJitteredViewProjection.ApproxEqual(m_Matrices.nonJitteredViewProjection, 0.0f)) << c.what;
    }
    for (const Case& c : cases)
        if (c.recorded)
            expected.push_back(c.what);
    EXPECT_EQ(recorded, expected);
}

// Each record draws its node alone with the per-object values: the LOD fade (its size, its 1/16
// step; cross-fading only while positive), the mirrored sign, whether it has last positions and
// whether it forces no motion.
TEST_F(MotionVectorLoopTest, DrawJobSetsEachNodesValuesAndDrawsItAlone)
{
    struct Case
    {
        float lodFade;
        uint32_t mode;
        uint32_t flags;
        Vector4f fadeVector;
        bool crossFade;
        float sign, lastPositions, forceNoMotion;
    };
    const Case cases[] = {
        { -0.3f, 1, 0, Vector4f(0.3f, 0.25f, 0, 0), false, 1, 0, 0 },
        { 0.5f, 2, kMirrored, Vector4f(0.5f, 0.5f, 0, 0), true, -1, 0, 1 },
        { 1.0f, 1, kLastPositions, Vector4f(1.0f, 0.9375f, 0, 0), true, 1, 1, 0 },
    };
    for (const Case& c : cases)
    {
        RenderNode& node = AddMotionNode(m_Plain, c.mode, 1.0f, c.flags & kLastPositions);
        node.lodFade = c.lodFade;
        node.transformFlags = c.flags & kMirrored;
    }
    MakeLoop();
    ASSERT_EQ(m_Loop->m_Records.size(), 3u);
    for (uint32_t index = 0; index < 3; ++index)
    {
        const Case& c = cases[index];
        SCOPED_TRACE(c.lodFade);
        Draws().clear();
        MotionVectorRenderLoopScratch* scratch = DrawRecord(index);
        EXPECT_EQ(Draws(), (std::vector<std::string> { std::to_string(index) + "/0" }));
        EXPECT_EQ(ReadBuiltinVector("vorel_LODFade"), c.fadeVector);
        EXPECT_EQ(scratch->passContext.keywords.IsEnabled(kShaderKeywordLODFadeCrossfade), c.crossFade);
        EXPECT_EQ(ReadBuiltinVector("vorel_WorldTransformParams").w, c.sign);
        EXPECT_EQ(ReadSheetFloat(scratch->passContext.properties, "_HasLastPositionData"), c.lastPositions);
        EXPECT_EQ(ReadSheetFloat(scratch->passContext.properties, "_ForceNoMotion"), c.forceNoMotion);
        scratch->Release();
    }
}

// Records draw in order of sorting key, queue, distance bucket, instancing key (high first),
// nearness, canvas order (high first), then list order, each node once, after the sort job.
TEST_F(MotionVectorLoopTest, RecordsDrawSortedKeyByKey)
{
    for (int32_t i = 0; i < 8; ++i)
        AddMotionNode(m_Plain, 1, 1.0f);
    MotionVectorRenderLoop& loop = MakeLoop();
    ASSERT_EQ(loop.m_Records.size(), 8u);
    // Entries that tie on every key before the one that tells them apart, written here in
    // their expected order by object index.
    struct Keys
    {
        int32_t sortingKey;
        int16_t queue;
        float distance;
        uint32_t instancing;
        uint16_t canvas;
    };
    const Keys keys[8] = {
        { 0, 1000, -4.0f, 0, 0 },
        { 0, 1000, -4.0f, 0, 0 },       // list order after 0
        { 0, 1000, -5.0f, 0, 9 },       // farther than 0 and 1, the higher canvas order of 2 and 3
        { 0, 1000, -5.0f, 0, 2 },
        { 0, 1000, -100.0f, 7, 0 },     // a farther bucket (exponent) after the -4 to -5 one
        { 0, 1000, -99.0f, 3, 0 },      // nearer, but a lower instancing key
        { 0, 2000, -1.0f, 9, 0 },       // a later queue
        { 1, 0, -1.0f, 0, 0 },          // a later sorting key
    };
    const uint32_t order[8] = { 7, 3, 6, 0, 5, 2, 4, 1 };   // objects listed out of order
    for (uint32_t slot = 0; slot < 8; ++slot)
    {
        const Keys& k = keys[order[slot]];
        ObjectListEntry& object = loop.m_Objects[slot];
        object.sortingKey = k.sortingKey;
        object.renderQueue = k.queue;
        object.sortDistance = k.distance;
        object.instancingKey = k.instancing;
        m_Scene->nodes.nodes[object.nodeIndex].canvasSortOrder = k.canvas;
    }
    // The two equal entries tie: list order puts slot 3 (keys 0) before slot 7 (keys 1).
    loop.ScheduleSort();
    CompleteJobFence(loop.m_SortFence);
    std::vector<uint32_t> sorted;
    std::vector<std::string> drawOrder;
    for (const MotionVectorDrawRecord& record : loop.m_Records)
    {
        sorted.push_back(order[record.objectIndex]);
        drawOrder.push_back(std::to_string(loop.m_Objects[record.objectIndex].nodeIndex) + "/0");
    }
    EXPECT_EQ(sorted, (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    Draws().clear();
    loop.RunJobs(m_PassContext);
    EXPECT_EQ(Draws(), drawOrder);
}

// One render job per worker (one without workers), each of at least 128 records.
TEST(MotionVectorRenderLoop, RecordsPerJobSplitOverTheWorkers)
{
    struct Case
    {
        uint32_t records;
        int32_t workers;
        std::vector<uint32_t> jobs;
    };
    const Case cases[] = {
        { 300, 2, { 151, 149 } },
        { 100, 2, { 100 } },
        { 300, 0, { 300 } },
        { 1000, 8, { 128, 128, 128, 128, 128, 128, 128, 104 } },
    };
    for (const Case& c : cases)
    {
        const uint32_t perJob = MotionVectorRenderLoop::GetRecordsPerJob(c.records, c.workers);
        std::vector<uint32_t> jobs;
        for (uint32_t first = 0; first < c.records; first += perJob)
            jobs.push_back(std::min(perJob, c.records - first));
        EXPECT_EQ(jobs, c.jobs) << c.records << " on " << c.workers;
    }
}

// The motion is measured with the view-projection the device draws with: the camera's matrices
// loaded into the device give its non-jittered view-projection, with the device's flip, which is
// also where a reset starts both of the camera's stored ones.
TEST_F(MotionVectorLoopTest, CameraViewProjectionIsTheDevicesOwn)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    camera->SetFov(50.0f);
    for (const bool flipped : { false, true })
    {
        SCOPED_TRACE(flipped);
        m_Device->SetInvertProjectionMatrix(flipped);
        RenderLoop::SetCameraMatrices(*camera, false);
        const Matrix4x4f& drawn = m_Device->GetBuiltinParamValues().matrices[kBuiltinMatrixViewProjection];
        EXPECT_TRUE(MotionVectorPass::GetNonJitteredViewProjection(*camera).ApproxEqual(drawn, 1e-6f));
        camera->ResetPreviousViewProjection();
        EXPECT_TRUE(camera->GetPreviousViewProjection().ApproxEqual(drawn, 1e-6f));
        EXPECT_TRUE(camera->GetCurrentViewProjection().ApproxEqual(drawn, 1e-6f));
    }
    m_Device->SetInvertProjectionMatrix(false);
    Object::DestroySingleObject(camera);
}
