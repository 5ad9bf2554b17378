/*
 * Skins a small vertex strip on the GPU through transform feedback and compares the captured
 * floats with what the CPU skinning function gives for the same input. Bone matrices reach the
 * device through a pose buffer, vertices and bone data through two stream buffers, and the result
 * lands in another buffer that is mapped for reading. The capability flag is process-wide, so each
 * test sets it before asking for a pose buffer and the fixture puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/SkinningTestStrip.h"
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"

namespace
{
// The device with the transform-feedback skinning capability switched on for the test (detection
// never reports it).
class GfxDeviceGLESSkinningTest : public GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESFixture::SetUp();
        // Read after the base set-up, because making the device fills the capabilities; a value
        // saved earlier would not be this context's.
        m_SavedFlag = GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning];
        // A surfaceless context has no default framebuffer, and GL refuses draws without one.
        Target(Color(4), nullptr);
        ClearColor(0, 0, 0);
    }

    void TearDown() override
    {
        GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] = m_SavedFlag;
        GfxDeviceGLESFixture::TearDown();
    }

    GfxBuffer* Buffer(uint32_t size, uint32_t mode, const void* data)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.mode = mode;
        return DeviceBuffer(desc, data);
    }

    // A failed assertion returns from this helper alone, so the caller then goes on with the old
    // contents of out.
    static void ReadBack(GfxBuffer* buffer, float* out, size_t bytes)
    {
        DataBufferGLES* storage = static_cast<BufferGLES*>(buffer)->Primary();
        ASSERT_NE(storage, nullptr);
        const void* mapped = storage->Map(0, bytes, GL_MAP_READ_BIT);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(out, mapped, bytes);
        // GL rejects draws that use a mapped buffer, and the test skins into this one again.
        storage->Unmap();
    }

    uint8_t m_SavedFlag = 0;
};
}

TEST_F(GfxDeviceGLESSkinningTest, WithoutTheCapabilityNoPoseBufferIsMade)
{
    GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] = 0;
    EXPECT_EQ(m_Device->AllocGPUSkinPoseBuffer(), nullptr);
    EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
    m_Device->DeleteGPUSkinPoseBuffer(nullptr);
}

TEST_F(GfxDeviceGLESSkinningTest, AStripSkinnedThroughTheSlotsMatchesTheCPUKernel)
{
    GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] = 1;
    const SkinningTestStrip strip;
    float expected[kVertexCount][10];
    SkinVertices2BonesPositionNormalTangent(strip.bones, strip.vertices, strip.vertices + kVertexCount, strip.influences, expected);

    GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(kBoneCount);
    std::memcpy(matrices->GetMatrices(), strip.bones, sizeof(strip.bones));
    // Create leaves one reference and this adds a second; the update drops one, so 2 - 1 = 1 is
    // left for the check and the final Release.
    matrices->Retain();
    m_Device->UpdateSkinPoseBuffer(pose, matrices);
    EXPECT_EQ(matrices->GetRefCount(), 1);   // the device dropped its reference
    matrices->Release();

    const VertexStreamSource streams[2] = {
        {Buffer(sizeof(strip.vertices), 0, strip.vertices), 40, 0},
        {Buffer(sizeof(strip.boneData), 0, strip.boneData), 16, 0},
    };
    // Known starting contents let the first read-back show that nothing has been written yet.
    const float zeros[kVertexCount][10] = {};
    GfxBuffer* skinned = Buffer(sizeof(zeros), 3, zeros);
    const VertexChannelsInfo layout = strip.Layout();
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(layout);

    // A call that is not the frame's last only queues its job.
    float captured[kVertexCount][10];
    m_Device->SkinOnGPU(streams, 2, pose, skinned, kVertexCount, 2, declaration, 7, false);
    ReadBack(skinned, &captured[0][0], sizeof(captured));
    EXPECT_EQ(std::memcmp(captured, zeros, sizeof(zeros)), 0);

    // Same arguments as the queued job, so the expected output is the same whichever of the two
    // writes last.
    m_Device->SkinOnGPU(streams, 2, pose, skinned, kVertexCount, 2, declaration, 7, true);
    ReadBack(skinned, &captured[0][0], sizeof(captured));
    for (int32_t vertex = 0; vertex < kVertexCount; ++vertex)
    {
        for (int32_t component = 0; component < 10; ++component)
            EXPECT_NEAR(captured[vertex][component], expected[vertex][component], 1e-5f) << "vertex " << vertex << " component " << component;
    }

    // A queued job of a buffer deleted before the run is dropped with it.
    m_Device->SkinOnGPU(streams, 2, pose, skinned, kVertexCount, 2, declaration, 7, false);
    // This also takes the buffer off the fixture's list; tear-down would otherwise delete it a
    // second time.
    DeleteDeviceBuffer(skinned);
    GfxBuffer* other = Buffer(sizeof(zeros), 3, zeros);
    m_Device->SkinOnGPU(streams, 2, pose, other, kVertexCount, 2, declaration, 7, true);
    ReadBack(other, &captured[0][0], sizeof(captured));
    EXPECT_NEAR(captured[kVertexCount - 1][0], expected[kVertexCount - 1][0], 1e-5f);
    // The fixture does not track pose buffers, so this one has to go while the device still
    // exists.
    m_Device->DeleteGPUSkinPoseBuffer(pose);
}
