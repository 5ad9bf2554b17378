/*
 * Checks transform-feedback skinning against the CPU kernels and checks how poses choose and reuse
 * their storage. The fixture class owns the GL objects; SkinOnGPU uploads the test strip, runs one
 * job at once and reads the output back as floats. A pose must have been created in m_Pose before
 * SkinOnGPU is called, because without a method no job is queued. The first test needs no context,
 * as it only feeds limits to ChooseTFMethodKind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/SkinningTestStrip.h"
#include "Runtime/GfxDevice/opengles/Programs/TransformFeedbackSkinningGLES.h"

namespace
{
class TransformFeedbackSkinningTest : public GLTestContext
{
protected:
    // A surfaceless context has no default framebuffer, and GL refuses draws without one even with
    // rasterisation off: a small colour target stands in for the device's.
    void SetUp() override
    {
        GLTestContext::SetUp();
        m_Framebuffer = m_Layer->GenFramebuffer();
        m_Layer->BindFramebuffer(0, m_Framebuffer);
        m_Renderbuffer = m_Layer->CreateRenderbuffer(1, 8, 4, 4);
        CallGL<FramebufferRenderbufferProc>(m_Layer->gl.glFramebufferRenderbuffer, GLenum(GL_DRAW_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0),
            GLenum(GL_RENDERBUFFER), m_Renderbuffer);
    }

    // Everything that holds GL objects goes before the base class tears the context down. The pose
    // and the output are released before the process-wide pool, because they may still hold
    // buffers from it. The destructor of m_Pose later finds a null method and has nothing left to
    // delete.
    void TearDown() override
    {
        m_Layer->DeleteFramebuffer(m_Framebuffer, GLContextObject{0, m_Layer->GetCurrentContext()});
        m_Layer->DeleteRenderbuffer(m_Renderbuffer);
        DestroyTFSkinPose(m_Pose);
        m_Output.reset();
        ReleaseTFSkinPrograms(*m_Layer);
        DataBufferPoolGLES::DestroyProcessPool();
        for (GLuint& buffer : m_Streams)
            m_Layer->DeleteBuffer(buffer);
        GLTestContext::TearDown();
    }

    // Skins the fixture on the GPU and returns the captured floats.
    dynamic_array<float> SkinOnGPU(uint32_t flags, uint32_t floatsPerVertex)
    {
        for (int32_t stream = 0; stream < 2; ++stream)
        {
            const void* data = stream == 0 ? static_cast<const void*>(m_Fixture.vertices) : static_cast<const void*>(m_Fixture.boneData);
            const uint64_t size = stream == 0 ? sizeof(m_Fixture.vertices) : sizeof(m_Fixture.boneData);
            // The source streams are uploaded on the first call and reused by later calls of the
            // same test, since the strip does not change.
            if (m_Streams[stream] == 0 || m_Streams[stream] == kGLUnknown)
                m_Streams[stream] = m_Layer->CreateBuffer(1, size, data, GL_STATIC_DRAW);
        }
        const GLVertexStream streams[2] = {{m_Streams[0], 40}, {m_Streams[1], 16}};
        GfxBufferDesc desc;
        // Exactly the captured size: 6 * 10 * 4 = 240 bytes with normals and tangents, 72 with
        // positions alone.
        desc.size = uint32_t(kVertexCount * floatsPerVertex * sizeof(float));
        desc.target = GfxBufferDesc::kTargetVertex;
        desc.mode = 3;
        // Replacing the previous output leaves no job pointing at it, because every call here runs
        // the queue to its end.
        m_Output = std::make_unique<BufferGLES>(desc);
        const VertexChannelsInfo layout = m_Fixture.Layout();
        SkinOnGPUTransformFeedback(*m_Layer, streams, 2, m_Pose, *m_Output, kVertexCount, 2, layout.channels, flags, true);
        return ReadBack(*m_Output);
    }

    static dynamic_array<float> ReadBack(BufferGLES& buffer)
    {
        dynamic_array<float> captured(kMemTempAlloc);
        // NAN compares as unequal to everything, so missing storage or a failed mapping fails the
        // EXPECT_NEAR checks instead of passing as zeros.
        captured.resize_initialized(size_t(buffer.desc.size / sizeof(float)), NAN);
        DataBufferGLES* storage = buffer.Primary();
        if (storage == nullptr)
            return captured;
        const void* mapped = storage->Map(0, buffer.desc.size, GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(captured.data(), mapped, buffer.desc.size);
        storage->Unmap();
        return captured;
    }

    SkinningTestStrip m_Fixture;
    TransformFeedbackSkinPoseBuffer m_Pose;
    std::unique_ptr<BufferGLES> m_Output;
    GLuint m_Streams[2] = {};
    GLContextObject m_Framebuffer = {};
    GLuint m_Renderbuffer = 0;
};
}

TEST(TransformFeedbackSkinning, MethodFollowsTheContextLimits)
{
    struct Case
    {
        int32_t roundedBones, vertexUniformComponents;
        bool uniformBuffers;
        int32_t blockSize, expected;
    };
    // The counts sit on both sides of each limit, in steps of 8 like the rounded counts that
    // CreateTFSkinPose passes. The last case repeats 88 bones without uniform buffers, so the
    // block is skipped although its size would do.
    const Case cases[] = {
        {32, 1024, true, 16384, kTFMethodUniform},
        {80, 1024, true, 16384, kTFMethodUniform},   // (256 - 10) / 3 = 82
        {88, 1024, true, 16384, kTFMethodUniformBuffer},
        {336, 1024, true, 16384, kTFMethodUniformBuffer},   // 16384 / 48 = 341
        {344, 1024, true, 16384, kTFMethodTexture},
        {88, 1024, false, 16384, kTFMethodTexture},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ChooseTFMethodKind(test.roundedBones, test.vertexUniformComponents, test.uniformBuffers, test.blockSize), test.expected)
            << test.roundedBones << " bones";
}

TEST_F(TransformFeedbackSkinningTest, EveryMethodMatchesTheCPUKernelWithNormalsAndTangents)
{
    float expected[kVertexCount][10];
    // Vertex 0 shows the blend: it lies at the origin, bone 0 moves it to (2, -1, 0.5) and bone 1
    // to (0, 3, 0), and weights 0.25 and 0.75 give (0.5, 2, 0.125).
    SkinVertices2BonesPositionNormalTangent(m_Fixture.bones, m_Fixture.vertices, m_Fixture.vertices + kVertexCount, m_Fixture.influences, expected);

    for (int32_t kind : {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture})
    {
        DestroyTFSkinPose(m_Pose);
        // Installing the method by hand forces each kind in turn; left to itself, CreateTFSkinPose
        // would choose by the context's limits. It keeps the installed method only if that can
        // hold 8 bones, which the assertion on the kind confirms.
        m_Pose.method = CreateTFMethod(*m_Layer, kind);
        CreateTFSkinPose(*m_Layer, m_Pose, m_Fixture.bones, kBoneCount);
        ASSERT_EQ(m_Pose.method->GetKind(), kind);
        EXPECT_EQ(m_Pose.roundedBoneCount, 8);

        const dynamic_array<float> captured = SkinOnGPU(kTFSkinPositions | kTFSkinNormals | kTFSkinTangents, 10);
        for (int32_t vertex = 0; vertex < kVertexCount; ++vertex)
        {
            for (int32_t component = 0; component < 10; ++component)
                EXPECT_NEAR(captured[size_t(vertex * 10 + component)], expected[vertex][component], 1e-5f)
                    << "method " << kind << " vertex " << vertex << " component " << component;
        }
    }
}

TEST_F(TransformFeedbackSkinningTest, PositionsAloneAreCapturedTightly)
{
    float source[kVertexCount][3];
    // The position kernel reads tightly packed positions, so the first three of each vertex's ten
    // floats are copied out. The GPU still reads the 40-byte stream.
    for (int32_t vertex = 0; vertex < kVertexCount; ++vertex)
        std::memcpy(source[vertex], m_Fixture.vertices[vertex], sizeof(source[vertex]));
    float expected[kVertexCount][3];
    SkinVertices2BonesPosition(m_Fixture.bones, source, source + kVertexCount, m_Fixture.influences, expected);

    CreateTFSkinPose(*m_Layer, m_Pose, m_Fixture.bones, kBoneCount);
    const dynamic_array<float> captured = SkinOnGPU(kTFSkinPositions, 3);
    for (int32_t vertex = 0; vertex < kVertexCount; ++vertex)
    {
        // Without normals and tangents the captured vertices are 3 floats apart, so vertex 1
        // starts at index 3.
        for (int32_t component = 0; component < 3; ++component)
            EXPECT_NEAR(captured[size_t(vertex * 3 + component)], expected[vertex][component], 1e-5f) << vertex;
    }
}

TEST_F(TransformFeedbackSkinningTest, APoseKeepsItsMethodWhileItHoldsTheNewBoneCount)
{
    Matrix4x4f bones[44];
    for (Matrix4x4f& bone : bones)
        bone = Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // With 1024 vertex uniform components the array takes rounded counts below 82, so both 40 and
    // 48 fit and the second pose has no reason to change the method.
    CreateTFSkinPose(*m_Layer, m_Pose, bones, 40);
    const TFMethod* first = m_Pose.method;
    EXPECT_EQ(m_Pose.roundedBoneCount, 40);
    CreateTFSkinPose(*m_Layer, m_Pose, bones, 44);
    EXPECT_EQ(m_Pose.roundedBoneCount, 48);
    EXPECT_EQ(m_Pose.method, first);
}

TEST_F(TransformFeedbackSkinningTest, SuccessivePosesNeverRewriteWhatTheGPUMayStillRead)
{
    // The texture method rotates through three textures; the fourth pose reuses the first.
    TFMethod* textures = CreateTFMethod(*m_Layer, kTFMethodTexture);
    GLuint bound[4] = {};
    for (GLuint& texture : bound)
    {
        // Room for 8 bones. The contents do not matter here, only which GL object each pose ends
        // up in.
        textures->Map(8 * 12);
        textures->Commit();
        textures->Bind(*m_Layer, 0);
        // Read before AfterDraw, which unbinds the texture and moves on to the next slot.
        texture = m_Layer->GetBoundTexture(0);
        textures->AfterDraw(*m_Layer);
    }
    EXPECT_NE(bound[0], bound[1]);
    EXPECT_NE(bound[1], bound[2]);
    EXPECT_NE(bound[0], bound[2]);
    // The first texture already has 8 rows, so the fourth pose uploads into it without recreating
    // it and the name stays the same.
    EXPECT_EQ(bound[3], bound[0]);
    delete textures;

    // The uniform-block method takes a fresh buffer for each pose instead of waiting for the
    // one a draw used.
    TFMethod* blocks = CreateTFMethod(*m_Layer, kTFMethodUniformBuffer);
    GLuint buffers[2] = {};
    for (GLuint& buffer : buffers)
    {
        blocks->Map(8 * 12);
        blocks->Commit();
        blocks->Bind(*m_Layer, 0);
        buffer = m_Layer->GetBoundIndexedBuffer(0, 0);
        blocks->AfterDraw(*m_Layer);
    }
    // Rules out that nothing was bound at all; the next check alone would accept a first buffer of
    // 0.
    EXPECT_NE(buffers[0], 0u);
    EXPECT_NE(buffers[0], buffers[1]);
    delete blocks;
}
