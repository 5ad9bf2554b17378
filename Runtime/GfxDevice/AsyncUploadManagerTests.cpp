#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureSize.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ScopedReadManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/TextureTestDevice.h"

namespace
{
const uint64_t kStreamOffset = 12;

// A mipmapped 32 x 32 RGBA32 texture whose levels live in a file after a few other bytes; byte i of
// the chain is i % 251.
class AsyncUploadManagerTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        m_Chain.resize(size_t(CalculateMipChainSize(32, 32, kTexFormatRGBA32, 6)));
        for (size_t i = 0; i < m_Chain.size(); ++i)
            m_Chain[i] = char(i % 251);
        m_Path = m_Folder.WriteFile("texture.resS", std::string(kStreamOffset, 'x') + m_Chain);
    }

    void Stream(Texture2D& texture, const std::string& path)
    {
        ASSERT_TRUE(texture.InitTexture(32, 32, kTexFormatRGBA32, Texture2D::kMipmapMask));
        texture.SetName("streamed");
        texture.GetStreamData().path = path.c_str();
        texture.GetStreamData().offset = kStreamOffset;
        texture.GetStreamData().size = uint32_t(m_Chain.size());
        Device().uploads.clear();
    }

    ScopedReadManager m_Reads;
    TemporaryFolder m_Folder;
    std::string m_Chain;
    std::string m_Path;
};
}

TEST_F(AsyncUploadManagerTest, AStreamedTextureIsReadAndUploadedWithoutItsSkippedLevels)
{
    ScopedTexture<Texture2D> texture;
    Stream(*texture, m_Path);
    ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
    EXPECT_FALSE(texture->IsStreamedUploadComplete());
    AsyncUploadRecord* record = nullptr;
    uint64_t fence = 0;
    AsyncUploadManager::GetPendingUpload(*texture, record, fence);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(AsyncUploadManager::FenceDiffers(record, fence));

    // A slice of 0 ms uploads nothing, however far the read has come.
    Device().AsyncResourceUpload(0, 4);
    EXPECT_TRUE(Device().uploads.empty());
    EXPECT_FALSE(texture->IsStreamedUploadComplete());

    // Completing the stream data finishes the upload at once.
    EXPECT_TRUE(texture->CompleteStreamedData());
    EXPECT_TRUE(texture->IsStreamedUploadComplete());
    EXPECT_TRUE(AsyncUploadManager::FenceDiffers(record, fence));
    ASSERT_EQ(Device().uploads.size(), 1u);
    const TextureTestDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(upload.texture, texture->GetMainTextureID());
    EXPECT_EQ(upload.width, 16);
    EXPECT_EQ(upload.height, 16);
    EXPECT_EQ(upload.mipCount, 5);
    EXPECT_EQ(std::string(upload.bytes.begin(), upload.bytes.end()), m_Chain.substr(32 * 32 * 4));
    EXPECT_EQ(Texture::FindTextureByID(texture->GetMainTextureID()), texture.texture);
    // The device copy came from the stream: the CPU block is given up.
    EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
}

TEST_F(AsyncUploadManagerTest, UnreadableOrVanishedTexturesCompleteWithoutAnUpload)
{
    // A file that cannot be read, or a stored stream shorter than the levels it claims: the
    // failure is logged and the upload ends, nothing read past the stream.
    for (bool shortStream : {false, true})
    {
        ScopedTexture<Texture2D> texture;
        Stream(*texture, shortStream ? m_Path : m_Folder.Child("missing.resS"));
        if (shortStream)
            texture->GetStreamData().size = 16;
        ASSERT_TRUE(texture->ScheduleStreamedUpload(0));
        LogRecorder log;
        EXPECT_TRUE(texture->CompleteStreamedData());
        EXPECT_EQ(log.WithPrefix("async texture load: failed to load streamed from ").size(), 1u) << shortStream;
        EXPECT_TRUE(texture->IsStreamedUploadComplete());
        EXPECT_TRUE(Device().uploads.empty());
    }

    // A texture destroyed while its data is read: nothing is uploaded, its handle reads finished.
    AsyncUploadRecord* record = nullptr;
    uint64_t fence = 0;
    {
        ScopedTexture<Texture2D> texture;
        Stream(*texture, m_Path);
        ASSERT_TRUE(texture->ScheduleStreamedUpload(0));
        texture->GetPendingUpload(record, fence);
    }
    AsyncUploadManager::FinishUpload(record, fence);
    EXPECT_TRUE(AsyncUploadManager::FenceDiffers(record, fence));
    EXPECT_TRUE(Device().uploads.empty());

    // Without stream data nothing is queued.
    ScopedTexture<Texture2D> plain;
    ASSERT_TRUE(plain->InitTexture(4, 4, kTexFormatRGBA32));
    EXPECT_FALSE(plain->ScheduleStreamedUpload(0));
    EXPECT_TRUE(plain->IsStreamedUploadComplete());
}

TEST_F(AsyncUploadManagerTest, StreamedVolumesAndArraysGoUpWholeWhereTheDeviceHasThem)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().has3DAndArrayTextures = true;
    GetGraphicsCaps().maxTextureArraySlices = 16;
    ScopedTexture<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    ScopedTexture<Texture2DArray> array;
    ASSERT_TRUE(array->InitTexture(4, 4, 3, kTexFormatRGBA32, false));
    GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCubeMapArrays;
    ScopedTexture<CubemapArray> cubes;
    ASSERT_TRUE(cubes->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    for (Texture* texture : {static_cast<Texture*>(volume.texture), static_cast<Texture*>(array.texture), static_cast<Texture*>(cubes.texture)})
    {
        Device().cubeArrayUploads.clear();
        texture->GetStreamData().path = m_Path.c_str();
        texture->GetStreamData().offset = kStreamOffset;
        texture->GetStreamData().size = uint32_t(m_Chain.size());
        Device().uploads.clear();
        ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
        EXPECT_TRUE(texture->CompleteStreamedData());
        const std::vector<TextureTestDevice::Upload>& uploads = texture == cubes.texture ? Device().cubeArrayUploads : Device().uploads;
        ASSERT_EQ(uploads.size(), 1u) << texture->GetDimension();
        const TextureTestDevice::Upload& upload = uploads[0];
        EXPECT_EQ(upload.texture, texture->GetTextureID());
        EXPECT_EQ(upload.width, 4);
        EXPECT_EQ(upload.depth, texture == volume.texture ? 4 : texture == array.texture ? 3 : 2);
        EXPECT_EQ(upload.mipCount, 1);
    }

    // Without volume support the step counts as done and uploads nothing.
    GetGraphicsCaps().has3DTextures = false;
    Device().uploads.clear();
    ASSERT_TRUE(volume->ScheduleStreamedUpload(1));
    EXPECT_TRUE(volume->CompleteStreamedData());
    EXPECT_TRUE(volume->IsStreamedUploadComplete());
    EXPECT_TRUE(Device().uploads.empty());
}
