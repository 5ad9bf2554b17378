/*
 * Checks array textures on a test device that records its uploads: allocation, refused sizes,
 * damaged serialized data, asynchronous upload requests and the stored field order. The fixture
 * fixes the device limits after the base set-up, and the expected error texts quote those limits,
 * so the two have to change together. The refusal tests count the logged errors as well as looking
 * at the result, so a second message for one fault also fails them.
 */
#include "Runtime/Graphics/Textures/Texture2DArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
class Texture2DArrayTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // Without a device from the base set-up, the capabilities are left as they are.
        if (!m_Device)
            return;
        GetGraphicsCaps().has3DAndArrayTextures = true;
        GetGraphicsCaps().maxTextureSize = 2048;
        GetGraphicsCaps().maxTextureArraySlices = 256;
    }
};
}

TEST_F(Texture2DArrayTest, AllocatesEverySliceFilledWithOnes)
{
    ScopedTexture<Texture2DArray> texture;
    ASSERT_TRUE(texture->InitTexture(64, 64, 4, kTexFormatRGBA32, false));
    // One slice is 64 x 64 x 4 = 16384 bytes, and four of them make 65536.
    ASSERT_EQ(texture->GetDataSize(), 65536u);
    EXPECT_EQ(texture->GetSliceSize(), 16384u);
    for (uint64_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetPixelData()[i], 0xFF);
    texture->ApplyPixelChanges(false);
    ASSERT_EQ(m_Device->device->uploads.size(), 1u);
    // Comparing the pointers, not the bytes, shows that the device was given the texture's own
    // buffer and no copy.
    EXPECT_EQ(m_Device->device->uploads[0].data, texture->GetPixelData());
    EXPECT_EQ(m_Device->device->uploads[0].depth, 4);
}

TEST_F(Texture2DArrayTest, RefusesSizesAndFormatsOutsideTheLimits)
{
    struct Case
    {
        int32_t width, height, depth, format;
        const char* message;
    };
    // Each row breaks a single limit, so exactly one error is expected from each call.
    const Case cases[] = {
        {64, 64, 0, kTexFormatRGBA32, "Texture2DArray has out of range depth (got 0 max supported 256)"},
        {4096, 64, 1, kTexFormatRGBA32, "Texture2DArray has out of range width (got 4096 max supported 2048)"},
        {64, 64, 1, 35, "Invalid texture format (35) for Texture2DArray"},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2DArray> texture;
        LogRecorder log;
        EXPECT_FALSE(texture->InitTexture(test.width, test.height, test.depth, test.format, false));
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << test.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, test.message);
    }
}

TEST_F(Texture2DArrayTest, ImageDataThatDisagreesWithTheSizesIsRefused)
{
    ScopedTexture<Texture2DArray> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);

    ScopedTexture<Texture2DArray> good;
    ASSERT_TRUE(ReadBinaryBytes(*good, bytes));
    EXPECT_EQ(good->GetDataSize(), 128u);

    // Three slices claimed over two slices' bytes.
    ScopedTexture<Texture2DArray> probe;
    ASSERT_TRUE(probe->InitTexture(4, 4, 3, kTexFormatRGBA32, false));
    dynamic_array<uint8_t> probeBytes = WriteBinaryBytes(*probe);
    // Both streams have the same layout up to the pixels, so the first offset holding 2 in one and
    // 3 in the other is the depth. The probe's stream is longer by one slice, which keeps the
    // index within it. After the change the sizes ask for 3 x 64 = 192 bytes while 128 are stored.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == 2 && probeBytes[i] == 3)
        {
            bytes[i] = 3;
            break;
        }
    }
    ScopedTexture<Texture2DArray> read;
    LogRecorder log;
    ReadBinaryBytes(*read, bytes);
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    // The refused bytes leave no buffer behind, so there is nothing that could be read with the
    // wrong slice count.
    EXPECT_EQ(read->GetPixelData(), nullptr);
}

TEST(Texture2DArray, AsyncUploadRequestsCarryTheSlices)
{
    // The test installs a device of its own, which it cannot do while another one is active.
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedTextureTestDevice device;
    GetGraphicsCaps().has3DAndArrayTextures = true;
    GetGraphicsCaps().maxTextureSize = 64;
    GetGraphicsCaps().maxTextureArraySlices = 8;
    ScopedTexture<Texture2DArray> texture;
    // The full chain of 8 x 8 has four levels, 256 + 64 + 16 + 4 = 340 bytes a slice, so the
    // request should cover 3 x 340 = 1020 bytes.
    ASSERT_TRUE(texture->InitTexture(8, 8, 3, kTexFormatRGBA32, true));
    texture->GetStreamData().path = "archive:/data.resS";
    AsyncTextureUploadRecord request;
    texture->FillAsyncUploadRecord(request, 0);
    EXPECT_EQ(request.sliceCount, 3);
    EXPECT_EQ(request.sliceSize, texture->GetSliceSize());
    EXPECT_EQ(request.dataSize, texture->GetSliceSize() * 3);
    // The four bits from bit 14 carry the value of GetDimension, which is 5 for arrays.
    EXPECT_EQ((request.samplerWord >> 14) & 0xFu, 5u);
    EXPECT_NE(request.flags & AsyncTextureUploadRecord::kHasMips, 0u);
    // Filling the request is enough to mark the texture as uploaded; UploadTexture is not called
    // here.
    EXPECT_TRUE(texture->IsUploaded());
}

namespace
{
// The stored field names of a texture, in order.
template<class T>
std::vector<std::string> StoredFieldNames()
{
    ScopedTexture<T> texture;
    TypeTree tree;
    BuildTypeTree(*texture, tree);
    std::vector<std::string> names;
    // The loop visits the root's direct children only, so the fields nested inside
    // m_TextureSettings or m_StreamData do not appear in the list.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    return names;
}
}

TEST_F(Texture2DArrayTest, ArrayAndVolumeTexturesStoreTheReadableFlagUnderItsFileName)
{
    const std::vector<std::string> array = StoredFieldNames<Texture2DArray>();
    // The order counts as much as the names. The first three come from the base class, whose
    // Transfer runs before the array writes its own fields.
    const std::vector<std::string> arrayExpected = {"m_Name", "m_ForcedFallbackFormat", "m_DownscaleFallback", "m_Width", "m_Height", "m_Depth",
        "m_Format", "m_MipCount", "m_DataSize", "m_TextureSettings", "m_ColorSpace", "m_IsReadable", "image data", "m_StreamData"};
    EXPECT_EQ(array, arrayExpected);
    const std::vector<std::string> volume = StoredFieldNames<Texture3D>();
    EXPECT_NE(std::find(volume.begin(), volume.end(), "m_IsReadable"), volume.end());
}
