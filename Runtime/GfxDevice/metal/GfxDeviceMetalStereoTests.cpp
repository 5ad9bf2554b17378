/*
 * Checks that activating an eye puts the right index and stereo block into the program's constant
 * buffers, by comparing buffer contents with the device's own stereo state. Setup opens a render
 * pass on a new device, the test registers the two buffers and sets matrices, and teardown closes
 * the pass.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalConstantBuffers.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
class GfxDeviceMetalStereoTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        m_Device->EnsureRenderPass();
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The pass has to end first, because the base TearDown destroys the device.
        m_Device->EndRenderPass(false);
        GfxDeviceMetalTest::TearDown();
    }

    MetalConstantBufferManager& Buffers() { return m_Device->GetConstantBuffers(); }
    int32_t EyeIndex() const
    {
        int32_t index = -1;
        std::memcpy(&index, m_Device->GetConstantBuffers().ContentsOf(m_Device->GetConstantBuffers().GetStereoEyeIndexIndex()), sizeof(index));
        return index;
    }
    bool GlobalsHold(int32_t block) const
    {
        const uint8_t* globals = m_Device->GetConstantBuffers().ContentsOf(m_Device->GetConstantBuffers().GetStereoGlobalsIndex());
        return std::memcmp(globals, m_Device->GetStereoDeviceState().GetConstantBlock(block), StereoDeviceState::kBlockSize) == 0;
    }

    GfxDeviceMetal* m_Device = nullptr;
};

TEST_F(GfxDeviceMetalStereoTest, EyeActivationCopiesTheEyesBlockAndIndexIntoTheProgramsBuffers)
{
    // The device bound itself as the stereo back end and left stereo off.
    EXPECT_EQ(m_Device->GetStereoDeviceState().impl, static_cast<ISinglePassStereoImpl*>(m_Device));
    EXPECT_EQ(m_Device->GetStereoDeviceState().GetCurrentEye(), 2);

    // Both buffers must exist before an activation, which skips a buffer whose index is negative.
    Buffers().AddConstantBuffer(MetalStereoGlobalsKey(), StereoDeviceState::kBlockSize, false, 1, 3);
    Buffers().AddConstantBuffer(MetalStereoEyeIndexKey(), 16, false, 1, 4);
    ASSERT_GE(Buffers().GetStereoGlobalsIndex(), 0);
    ASSERT_GE(Buffers().GetStereoEyeIndexIndex(), 0);
    Matrix4x4f view, cameraToWorld;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    cameraToWorld.SetTranslate(Vector3f(-1.0f, -2.0f, -3.0f));
    // Eyes 1 and 2 get different views; with equal ones, a copy from the wrong block could still
    // compare equal.
    m_Device->SetStereoMatrix(1, kBuiltinMatrixView, view);
    m_Device->SetStereoMatrix(1, 5, cameraToWorld);
    m_Device->SetStereoMatrix(2, kBuiltinMatrixView, cameraToWorld);

    struct Case
    {
        int32_t eye;
        int32_t block;
        int32_t index;
    };
    // The expected block goes 1, 0, 1, so each step has to replace what the previous one left. Eye
    // 0 shares block 1 with eye 1 but writes index 0.
    const Case cases[] = {{1, 1, 1}, {2, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        m_Device->ActivateEyeConstants(c.eye, false);
        EXPECT_EQ(EyeIndex(), c.index) << c.eye;
        EXPECT_TRUE(GlobalsHold(c.block)) << c.eye;
    }
    // The index alone leaves the globals as they were.
    m_Device->ActivateEyeConstants(1, true);
    EXPECT_EQ(EyeIndex(), 1);
    EXPECT_TRUE(GlobalsHold(1));
    // A full activation of eye 2 would copy block 0, so finding block 1 still there shows that the
    // copy was skipped.
    m_Device->ActivateEyeConstants(2, true);
    EXPECT_EQ(EyeIndex(), 0);
    EXPECT_TRUE(GlobalsHold(1));
}
}
