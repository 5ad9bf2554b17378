/*
 * Checks that LowerResBlitTexture reports its size like a plain 2D texture, and that destroying it
 * releases the native record under its id exactly once.
 */
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// A global, because the release callback is a plain function pointer and cannot carry state; the
// test clears it first.
std::vector<TextureID> s_ReleasedRecords;

void RecordRelease(TextureID id)
{
    s_ReleasedRecords.push_back(id);
}

class LowerResBlitTextureTest : public TextureDeviceTest
{
};
}

TEST_F(LowerResBlitTextureTest, IsATwoDimensionalSingleSliceTextureOfTheScreensSize)
{
    ScopedTexture<LowerResBlitTexture> blit;
    blit->SetSize(320, 180, 1.0f / 320.0f, -1.0f / 180.0f);
    Texture& texture = *blit.texture;
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_EQ(texture.GetImageCount(), 1);
    EXPECT_EQ(texture.GetDataWidth(), 320);
    EXPECT_EQ(texture.GetDataHeight(), 180);
    EXPECT_EQ(blit->GetTexelHeight(), -1.0f / 180.0f);
    ImageReference image;
    EXPECT_FALSE(texture.ExtractImage(image));
}

TEST_F(LowerResBlitTextureTest, DestructionClearsItsEntryInTheTextureResourceTable)
{
    if (!m_Device)
        GTEST_SKIP() << "a device is already up";
    s_ReleasedRecords.clear();
    // Copied out of the inner scope, since the texture is destroyed at its end.
    TextureID id;
    {
        ScopedTexture<LowerResBlitTexture> blit;
        id = blit->GetTextureID();
        EXPECT_TRUE(id.IsValid());
        EXPECT_EQ(blit->GetTextureID(), id);
        blit->SetNativeRecordRelease(RecordRelease);
    }
    // Equality with a one-element list also rules out a second call.
    EXPECT_EQ(s_ReleasedRecords, std::vector<TextureID> { id });
}
