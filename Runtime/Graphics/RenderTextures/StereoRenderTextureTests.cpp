/*
 * Checks how StereoRenderTexture borrows eye textures from the render buffer manager and gives
 * them back. Each test allocates from a small descriptor, then compares the two eye pointers, the
 * manager's free count or the recorded log to see what was borrowed, refused or returned.
 */
#include "Runtime/Graphics/RenderTextures/StereoRenderTexture.h"

#include <gtest/gtest.h>

#include <optional>

#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Borrows from the engine's render buffer manager; every texture goes with the test.
class StereoRenderTextureTest : public RenderTextureDeviceTest
{
protected:
    void TearDown() override
    {
        // The textures go back to the manager before the base class ends its own set-up; without a
        // device there is nothing to release.
        if (m_Device)
            GetRenderBufferManager().ReleaseAll();
        RenderTextureDeviceTest::TearDown();
    }

    static RenderTextureDescriptor Describe(int32_t stereoUsage)
    {
        RenderTextureDescriptor desc;
        desc.width = 32;
        desc.height = 16;
        desc.depthFormat = 0;
        desc.stereoUsage = stereoUsage;
        return desc;
    }

    uint32_t FreeCount() const { return GetRenderBufferManager().GetFreeCount(); }
};
}

TEST_F(StereoRenderTextureTest, OnlyATexturePerEyeUsageBorrowsTwo)
{
    struct Case
    {
        int32_t stereoUsage;
        bool twoTextures;
    };
    // Usage 1 alone gives each eye its own texture; with 0 and 2 both eyes share one pointer.
    const Case cases[] = { { 0, false }, { 1, true }, { 2, false } };
    for (const Case& test : cases)
    {
        StereoRenderTexture eyes;
        EXPECT_TRUE(eyes.IsEmpty());
        eyes.Allocate(Describe(test.stereoUsage));
        ASSERT_FALSE(eyes.IsEmpty()) << test.stereoUsage;
        RenderTexture* left = eyes.GetEyeTexture(0);
        RenderTexture* right = eyes.GetEyeTexture(1);
        EXPECT_EQ(left != right, test.twoTextures) << test.stereoUsage;
        EXPECT_NE(right, nullptr);
        EXPECT_EQ(left->GetDataWidth(), 32);

        // Read while the textures are still borrowed, so the rise after Release equals the number
        // held: 2 for usage 1, otherwise 1.
        const uint32_t freeBefore = FreeCount();
        eyes.Release();
        EXPECT_EQ(FreeCount(), freeBefore + (test.twoTextures ? 2u : 1u)) << test.stereoUsage;
        EXPECT_TRUE(eyes.IsEmpty());
        EXPECT_EQ(eyes.GetEyeTexture(1), nullptr);
    }
}

TEST_F(StereoRenderTextureTest, AllocatingTwiceOrReleasingNothingLogsAndChangesNothing)
{
    StereoRenderTexture eyes;
    LogRecorder log;
    // Releasing the empty record logs entry 0; the second Allocate below logs entry 1.
    eyes.Release();
    eyes.Allocate(Describe(1));
    RenderTexture* left = eyes.GetEyeTexture(0);
    RenderTexture* right = eyes.GetEyeTexture(1);
    eyes.Allocate(Describe(0));
    EXPECT_EQ(eyes.GetEyeTexture(0), left);
    EXPECT_EQ(eyes.GetEyeTexture(1), right);
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 2u);
    EXPECT_EQ(log.entries[0].message, "Can't release a temp StereoRenderTexture that is not allocated.");
    EXPECT_EQ(log.entries[1].message, "StereoRenderTexture already allocated.");
    EXPECT_EQ(log.entries[1].instanceID, 0);
}

TEST_F(StereoRenderTextureTest, DestroyingAnAllocatedRecordReturnsBothTextures)
{
    const uint32_t freeBefore = FreeCount();
    std::optional<StereoRenderTexture> eyes;
    eyes.emplace();
    eyes->Allocate(Describe(1));
    // An unchanged count means both textures were newly made, not taken from the free ones, so
    // destruction must add exactly two.
    EXPECT_EQ(FreeCount(), freeBefore);
    LogRecorder log;
    eyes.reset();
    EXPECT_EQ(FreeCount(), freeBefore + 2);
    EXPECT_TRUE(log.entries.empty());
}
