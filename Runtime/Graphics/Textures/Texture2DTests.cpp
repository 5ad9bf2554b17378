/*
 * Drives 2D textures through creation, upload, pixel access, serialization and asynchronous
 * requests, and checks what a recording test device received. Most cases change a capability or a
 * global limit first and then create the texture, because the GPU size is already settled by
 * InitTexture while level skipping shows up at upload. A gradient whose pixels spell out their own
 * coordinates lets a test tell scaled, padded, clipped and reloaded images apart by single bytes.
 * The fixture resets the limits for each test, and the log recorder counts messages, so silent
 * failures and repeated errors are both caught.
 */
#include "Runtime/Graphics/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <sstream>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Starts each test with a size limit of 16384, non-power-of-two level 2 and no skipped mip levels;
// tests that need tighter limits set them before they create a texture.
class Texture2DTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().nonPowerOfTwoLevel[0] = 2;
        // The limit is static and outlives the test, so the earlier value is kept here and put
        // back in TearDown.
        m_SavedLimit = Texture::GetMasterTextureLimit();
        Texture::SetMasterTextureLimit(0, false);
    }
    void TearDown() override
    {
        // Mirrors the early return in SetUp: without a device no limit was saved, and restoring
        // would write the default 0 over the real one.
        if (!m_Device)
            return;
        Texture::SetMasterTextureLimit(m_SavedLimit, false);
        TextureDeviceTest::TearDown();
    }

    int32_t m_SavedLimit = 0;
};

// Level 0 of image 0 with pixel (x, y) = (x, y, 7, 255).
void FillGradient(Texture2D& texture)
{
    ImageReference view;
    // A failed ASSERT leaves this helper only; the calling test continues with an unfilled
    // texture.
    ASSERT_TRUE(texture.GetPixelsRaw(view, 0, 0));
    for (int32_t y = 0; y < view.GetHeight(); ++y)
        for (int32_t x = 0; x < view.GetWidth(); ++x)
        {
            // The step of four bytes fits RGBA32 only. Coordinates are stored in a byte, so images
            // up to 256 pixels a side keep distinct values.
            uint8_t* pixel = view.GetRowPtr(y) + x * 4;
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = 7;
            pixel[3] = 255;
        }
}

// The texture written by the data builder into the folder and read back through the persistent
// manager; null when either step fails.
Texture2D* WriteAndReadBack(Texture2D& texture, const TemporaryFolder& folder)
{
    const std::string path = folder.Child("texture.assets");
    SerializedFileWriter writer;
    // The local ID 1 given here has to match the one in the lookup below.
    writer.AddObject(1, texture);
    if (!writer.WriteToFile(path.c_str()))
        return nullptr;
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    // The caller destroys the returned object. The folder has to outlive it when the test reloads
    // pixels from the file.
    return dynamic_cast<Texture2D*>(GetPersistentManager().ReadObject(id));
}

const uint8_t* Pixel(const TextureTestDevice::Upload& upload, int32_t x, int32_t y)
{
    // Indexes level 0 of a recorded upload, taking four bytes a pixel and rows without padding.
    // For width 128, pixel (50, 60) starts at (60 x 128 + 50) x 4 = 30920.
    return upload.bytes.data() + (size_t(y) * size_t(upload.width) + size_t(x)) * 4;
}
}

TEST_F(Texture2DTest, InitTextureRefusesOutOfRangeSizesAndFormats)
{
    struct Case
    {
        int32_t width, height, format;
        const char* message;
    };
    // 16385 is one more than the fixture's limit, and the negative width shows that the lower
    // bound is checked too.
    const Case cases[] = {
        {16385, 1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-1, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 4, 35, "Invalid texture format (35) for Texture2D"},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        LogRecorder log;
        EXPECT_FALSE(texture->InitTexture(test.width, test.height, test.format));
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << test.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, test.message);
        // A refused call must not leave shared data behind that a later upload could pick up.
        EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
    }
    ScopedTexture<Texture2D> largest;
    // The limit itself is allowed; the first row above is the nearest size that is not.
    EXPECT_TRUE(largest->InitTexture(16384, 1, kTexFormatAlpha8));
}

TEST_F(Texture2DTest, UploadHandsTheDeviceTheTexturesOwnPixels)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
    texture->UploadTexture();
    ASSERT_EQ(Device().uploads.size(), 1u);
    // The pointers are compared, so an upload through a temporary copy would fail here even with
    // equal bytes.
    EXPECT_EQ(Device().uploads[0].data, texture->GetSharedTextureData()->pixels.data());
    // Masking first allows other upload flags to be set beside this one.
    EXPECT_EQ(Device().uploads[0].flags & kUploadKeepsSource, kUploadKeepsSource);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetMainTextureID()), texture.texture);
    EXPECT_TRUE(texture->IsUploaded());
    // The device's reference is dropped when it releases the data.
    EXPECT_EQ(texture->GetSharedTextureData()->GetRefCount(), 1);
}

TEST_F(Texture2DTest, RestrictedNonPowerOfTwoMipmapsGetAScaledAndAPaddedCopy)
{
    // The level has to be lowered before InitTexture, which works out the GPU size. Level 1 with
    // mipmaps rounds 100 up to the next power of two, 128.
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = 1;
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, Texture2D::kMipmapMask));
    EXPECT_EQ(texture->GetGPUWidth(), 128);
    EXPECT_EQ(texture->GetGPUHeight(), 128);
    FillGradient(*texture);
    texture->UploadTexture();
    ASSERT_EQ(Device().uploads.size(), 2u);
    const TextureTestDevice::Upload& scaled = Device().uploads[0];
    const TextureTestDevice::Upload& padded = Device().uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetMainTextureID());
    EXPECT_EQ(scaled.width, 128);
    EXPECT_EQ(scaled.height, 128);
    // Scaled: the last texel holds the image's last one.
    EXPECT_GE(Pixel(scaled, 127, 127)[0], 98);
    EXPECT_NE(padded.texture, texture->GetMainTextureID());
    // GetTextureID gives the padded copy once there is one, while GetMainTextureID stays with the
    // scaled image. Code that mixes up the two samples the wrong layout.
    EXPECT_EQ(texture->GetTextureID(), padded.texture);
    EXPECT_EQ(padded.width, 128);
    // The comparison is exact here, so the padded upload may carry no other flag.
    EXPECT_EQ(padded.flags, uint32_t(kUploadKeepsSource));
    // Padded: the image unscaled at the top-left corner, its edge repeated beyond it.
    EXPECT_EQ(Pixel(padded, 50, 60)[0], 50);
    EXPECT_EQ(Pixel(padded, 50, 60)[1], 60);
    // Column 120 lies beyond the last image column, 99, so it repeats that column's red value. The
    // next check does the same for rows.
    EXPECT_EQ(Pixel(padded, 120, 10)[0], 99);
    EXPECT_EQ(Pixel(padded, 10, 120)[1], 99);
    // Texel size follows the 100-pixel image and not the 128-pixel GPU texture.
    EXPECT_FLOAT_EQ(texture->GetTexelSize().x, 1.0f / 100);

    ScopedTexture<Texture2D> withoutMips;
    ASSERT_TRUE(withoutMips->InitTexture(100, 100, kTexFormatRGBA32));
    // At the same level 1 a texture without mipmaps keeps its size, so one upload is enough and
    // the total rises from two to three.
    EXPECT_EQ(withoutMips->GetGPUWidth(), 100);
    withoutMips->UploadTexture();
    EXPECT_EQ(Device().uploads.size(), 3u);
    EXPECT_FALSE(withoutMips->HasPaddedCopy());
}

TEST_F(Texture2DTest, NonReadableTexturesDropTheirPixelsAfterUpload)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    texture->SetIsReadable(false);
    // Waking the texture uploads it, and since it is not readable the pixels are released
    // afterwards. The readable flag must therefore be cleared before this call.
    texture->AwakeFromLoad(0);
    EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
    EXPECT_TRUE(texture->IsUploaded());
    LogRecorder log;
    // With the pixels gone this can only log an error; the upload count below stays at the one
    // made on waking.
    texture->ApplyPixelChanges(true, false);
    EXPECT_EQ(log.WithPrefix("No texture data available to upload").size(), 1u);
    EXPECT_EQ(Device().uploads.size(), 1u);
}

TEST_F(Texture2DTest, UploadSkipsLevelsForTheGlobalLimitAndTheDeviceMaximum)
{
    struct Case
    {
        const char* name;
        int32_t size;
        bool mips;
        int32_t limit;
        int32_t maxSize;
        int32_t uploadedSize;
        int32_t uploadedMips;
        int32_t format;
    };
    // Limit 2 takes 32 down to 32 >> 2 = 8, leaving the levels 8, 4, 2 and 1. For 16 it would
    // reach 4, but skipping stops at 8. A size of 4096 over a maximum of 2048 drops one level and
    // keeps twelve. Without mips there is no lower level to start from, so a single texel is
    // uploaded instead.
    const Case cases[] = {
        {"limit 2 on 32", 32, true, 2, 16384, 8, 4, 54},
        {"limit 2 on 16 keeps 8 x 8", 16, true, 2, 16384, 8, 4, 54},
        {"over the maximum starts lower", 4096, true, 0, 2048, 2048, 12, 54},
        {"over the maximum without mips", 4096, false, 0, 2048, 1, 1, 88},
    };
    for (const Case& test : cases)
    {
        // The device is shared by all rows, so the uploads of the row before are cleared to keep
        // the count at one.
        Device().uploads.clear();
        GetGraphicsCaps().maxTextureSize = test.maxSize;
        Texture::SetMasterTextureLimit(test.limit, false);
        ScopedTexture<Texture2D> texture;
        // The rows with mips check only sizes and format, and the last row expects fixed bytes, so
        // the texture's own pixel values do not matter.
        const int32_t flags = Texture2D::kNoFill | (test.mips ? Texture2D::kMipmapMask : 0);
        ASSERT_TRUE(texture->InitTexture(test.size, test.size, kTexFormatAlpha8, flags)) << test.name;
        texture->UploadTexture();
        ASSERT_EQ(Device().uploads.size(), 1u) << test.name;
        const TextureTestDevice::Upload& upload = Device().uploads[0];
        EXPECT_EQ(upload.width, test.uploadedSize) << test.name;
        EXPECT_EQ(upload.mipCount, test.uploadedMips) << test.name;
        EXPECT_EQ(upload.format, test.format) << test.name;
        if (!test.mips)
        {
            // These four bytes are not from the texture; they are the one-texel image sent when no
            // level fits the device.
            EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF})) << test.name;
        }
    }
}

TEST_F(Texture2DTest, AFailedCrunchUnpackUploadsNothingAndKeepsThePixels)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatDXT1, Texture2D::kCrunched));
    // The kCrunched flag turns the requested DXT1 into its crunched counterpart.
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatDXT1Crunched);
    texture->SetIsReadable(false);
    // Replaces the texture's data with a 16-byte block that was never written as a Crunch stream,
    // so unpacking has to fail.
    SharedTextureData* crunched = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, 4, 4, kTexFormatDXT1Crunched, 16, 1, 1, true, true);
    texture->ReleaseTextureData();
    ASSERT_TRUE(texture->SetSharedTextureData(crunched));
    // The texture keeps its own reference, so the one from creation is given up here; without this
    // the data would outlive the texture.
    crunched->Release();
    LogRecorder log;
    texture->UploadTexture();
    EXPECT_EQ(log.WithPrefix("Failed to decompress Crunch texture data (size 4x4 format 28 mips 1)").size(), 1u);
    EXPECT_TRUE(Device().uploads.empty());
    EXPECT_FALSE(texture->IsUploaded());
    // A texture becomes findable by its ID through a successful upload, so a failed one must not
    // register it.
    EXPECT_EQ(Texture::FindTextureByID(texture->GetMainTextureID()), nullptr);
    // A non-readable texture normally drops its pixels after uploading. Here nothing reached the
    // device, so the pixels are the sole copy and have to stay.
    EXPECT_NE(texture->GetSharedTextureData(), nullptr);
}

TEST_F(Texture2DTest, ReadPixelsClipsTheRectangleToTheTexture)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(32, 4, kTexFormatRGBA32));
    Device().BeginFrame();
    // The 40-pixel-wide source goes to column 10 of a 32-pixel-wide texture, which leaves room for
    // 32 - 10 = 22 columns.
    texture->ReadPixels(0, 0, 0, 40, 4, 10, 0, false, false);
    Device().EndFrame();
    ASSERT_EQ(Device().readRectangles.size(), 1u);
    EXPECT_EQ(Device().readRectangles[0].width, 22);
    ImageReference view;
    ASSERT_TRUE(texture->GetPixelsRaw(view, 0, 0));
    // Column 9 still holds the 0xCD left by InitTexture; the device's 0x11 begins at column 10 and
    // runs to the last column, 31.
    EXPECT_EQ(view.GetRowPtr(0)[9 * 4], 0xCD);
    EXPECT_EQ(view.GetRowPtr(0)[10 * 4], 0x11);
    EXPECT_EQ(view.GetRowPtr(0)[31 * 4], 0x11);

    LogRecorder log;
    // A destination column equal to the width leaves nothing to copy, which counts as out of
    // bounds and is not quietly clipped to zero.
    texture->ReadPixels(0, 0, 0, 4, 4, 32, 0, false, false);
    EXPECT_EQ(log.WithPrefix("Trying to read pixels out of bounds").size(), 1u);
}

TEST_F(Texture2DTest, SerializedTexturesReadBackByteEqual)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, Texture2D::kMipmapMask));
    texture->SetName("gradient");
    FillGradient(*texture);
    // Turns a texture into text with each pixel byte spelled out, so two textures can be compared
    // as strings and a mismatch can be read in the test output. Without pixel data only the header
    // part is written.
    auto describe = [](Texture2D& read) {
        std::ostringstream text;
        const SharedTextureData* data = read.GetSharedTextureData();
        text << read.GetName() << " " << read.GetDataWidth() << "x" << read.GetDataHeight() << " format " << read.GetTextureFormat() << " mips "
             << read.GetMipmapCount() << " readable " << read.IsReadable();
        if (data != nullptr)
            for (size_t i = 0; i < size_t(data->imageSize); ++i)
                text << " " << int(data->pixels[i]);
        return text.str();
    };
    // Supplies a blank texture to read into, so that values found after a read come from the
    // stream.
    auto make = []() { return static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault)); };
    CheckObjectThroughEverySerializer(*texture, make, describe);
}

TEST_F(Texture2DTest, ImageDataOfTheWrongSizeIsRefused)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);
    // The stored width grows to 8 while the image data stays 64 bytes.
    ScopedTexture<Texture2D> probe;
    ASSERT_TRUE(probe->InitTexture(8, 4, kTexFormatRGBA32));
    dynamic_array<uint8_t> larger = WriteBinaryBytes(*probe);
    // Looks for the first byte that is 4 in one stream and 8 in the other. The height is 4 in both
    // and cannot match. Offset 0 means not found, which the check after the search relies on.
    const size_t widthOffset = [&] {
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (bytes[i] == 4 && larger[i] == 8)
                return i;
        return size_t(0);
    }();
    ASSERT_NE(widthOffset, 0u);
    // The sizes now call for 8 x 4 x 4 = 128 bytes while the stream still carries 64.
    bytes[widthOffset] = 8;
    ScopedTexture<Texture2D> read;
    LogRecorder log;
    ReadBinaryBytes(*read, bytes);
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_EQ(read->GetSharedTextureData(), nullptr);
}

TEST_F(Texture2DTest, StoredSizesTheTextureCannotHaveFailTheRead)
{
    // A non-readable 12 x 20 texture stored without its bytes, as a file stores a streamed one,
    // read as a file reads it.
    ScopedTexture<Texture2D> texture;
    // 12 x 20 at four bytes a pixel is 960 bytes, the number searched for below. The two different
    // sides also make the width and height easy to find as a pair.
    ASSERT_TRUE(texture->InitTexture(12, 20, kTexFormatRGBA32));
    const dynamic_array<uint8_t> written = WriteBinaryBytes(*texture);
    size_t widthOffset = 0;
    // Steps in fours because the ints are aligned, and compares low bytes only, which is enough
    // for values this small in little-endian data.
    while (widthOffset + 8 <= written.size() && !(written[widthOffset] == 12 && written[widthOffset + 4] == 20))
        widthOffset += 4;
    ASSERT_LT(widthOffset + 8, written.size());
    // The five ints are the width, height, image size, format and mip count; m_IsReadable follows them; m_ImageCount follows it, the flags' padding and the
    // priority; the image data's byte count is the next 960 after m_CompleteImageSize.
    const size_t readableOffset = widthOffset + 20;
    // The distance is 20 bytes of ints, 4 for the flags with their padding and 4 for the priority.
    const size_t imageCountOffset = widthOffset + 28;
    const int32_t imageBytes = 960;
    size_t byteCountOffset = imageCountOffset;
    // The search begins at the image count because the stored image size is also 960 and lies
    // earlier. The loop bound keeps the count and its 960 bytes inside the stream.
    while (byteCountOffset + 4 + imageBytes <= written.size() && std::memcmp(written.data() + byteCountOffset, &imageBytes, 4) != 0)
        byteCountOffset += 4;
    ASSERT_LE(byteCountOffset + 4 + imageBytes, written.size());
    const size_t tailOffset = byteCountOffset + 4 + imageBytes;

    struct Case
    {
        const char* name;
        int32_t width, height, imageCount, mipCount;
        bool refused;
    };
    // The sides of 12 x 20 halve through 20, 10, 5, 2 and 1, so five levels are accepted and six
    // are not. One 16384 x 16384 RGBA32 image takes 1 GiB, so five images exceed what 32 bits can
    // count. Forty levels would shift a 32-bit size by more than its width.
    const Case cases[] = {
        {"in range", 12, 20, 1, 1, false},
        {"the largest size", 16384, 16384, 1, 1, false},
        {"the full mip chain", 12, 20, 1, 5, false},
        {"beyond the largest width", 16385, 20, 1, 1, true},
        {"a negative height", 12, -4, 1, 1, true},
        {"a width near the int range", 0x7FFFFFFF, 0x40000001, 1, 1, true},
        {"images past 32-bit data", 16384, 16384, 5, 1, true},
        {"more mips than the size has", 12, 20, 1, 6, true},
        {"mips past every shift", 12, 20, 1, 40, true},
    };
    for (const Case& test : cases)
    {
        // The stored form with the pixel bytes taken out.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(written.size() - imageBytes);
        std::memcpy(bytes.data(), written.data(), byteCountOffset + 4);
        std::memcpy(bytes.data() + byteCountOffset + 4, written.data() + tailOffset, written.size() - tailOffset);
        // The byte count is set to zero to match the removed pixels; otherwise the reader would
        // take the fields after them for image data. As 960 is a multiple of four, the alignment
        // of those fields does not change.
        std::memset(bytes.data() + byteCountOffset, 0, 4);
        bytes[readableOffset] = 0;
        std::memcpy(bytes.data() + widthOffset, &test.width, 4);
        std::memcpy(bytes.data() + widthOffset + 4, &test.height, 4);
        std::memcpy(bytes.data() + imageCountOffset, &test.imageCount, 4);
        // The mip count is the fifth int, 16 bytes after the width.
        std::memcpy(bytes.data() + widthOffset + 16, &test.mipCount, 4);

        ScopedTexture<Texture2D> read;
        LogRecorder log;
        ReadBinaryBytes(*read, bytes, kTransferReadWriteFromSerializedFile);
        if (test.refused)
        {
            EXPECT_EQ(log.WithPrefix("Texture2D '' has out of range width / height or image data").size(), 1u) << test.name;
            EXPECT_EQ(read->GetSharedTextureData(), nullptr) << test.name;
            // A refused read resets the sizes as well, so no later calculation can use the stored
            // ones.
            EXPECT_EQ(read->GetDataWidth(), 0) << test.name;
            EXPECT_EQ(read->GetGPUWidth(), 0) << test.name;
        }
        else
        {
            EXPECT_TRUE(log.entries.empty()) << test.name;
            EXPECT_EQ(read->GetDataWidth(), test.width) << test.name;
            // No bytes came, so no pixel memory is taken for them.
            ASSERT_NE(read->GetSharedTextureData(), nullptr) << test.name;
            EXPECT_TRUE(read->GetSharedTextureData()->pixels.empty()) << test.name;
        }
    }
}

TEST_F(Texture2DTest, GPUSizesNearTheIntRangeSaturateInsteadOfWrapping)
{
    struct Case
    {
        int32_t size;
        bool hasMips;
        TextureFormat format;
        int32_t nonPowerOfTwo;
        int32_t expected;
    };
    // DXT1 rounds 30 up to a multiple of its 4-pixel block, 32. For 0x7FFFFFFF the next multiple
    // would be 2^31, which does not fit a signed int, so the result stays at the largest value. In
    // the same way 0x40000000 is the largest power of two that fits, and one more saturates.
    const Case cases[] = {
        {30, false, kTexFormatDXT1, 2, 32},
        {100, true, kTexFormatRGBA32, 1, 128},
        {0x7FFFFFFE, false, kTexFormatRGBA32, 2, 0x7FFFFFFE},
        {0x7FFFFFFF, false, kTexFormatDXT1, 2, 0x7FFFFFFF},
        {0x40000000, true, kTexFormatRGBA32, 0, 0x40000000},
        {0x40000001, true, kTexFormatRGBA32, 0, 0x7FFFFFFF},
    };
    for (const Case& test : cases)
    {
        GetGraphicsCaps().nonPowerOfTwoLevel[0] = test.nonPowerOfTwo;
        // GetGPUSize is static and works on numbers alone, so sizes near the int range can be
        // tried without allocating a texture.
        EXPECT_EQ(Texture2D::GetGPUSize(test.size, test.hasMips, test.format), test.expected) << test.size << " support " << test.nonPowerOfTwo;
    }
}

TEST_F(Texture2DTest, PixelReadsNeverReportUndecodedBlocks)
{
    struct Case
    {
        const char* name;
        int32_t format;
        bool whole;
        bool succeeds;
        const char* error;
    };
    // Whole-level reads succeed for plain pixels and for ETC2, which is decoded on the way. DXT1
    // is refused with an error, so its blocks are not passed off as colours, and PVRTC is refused
    // when only part of a level is asked for.
    const Case cases[] = {
        {"plain level", kTexFormatRGBA32, true, true, nullptr},
        {"DXT level", kTexFormatDXT1, true, false, "Unsupported texture format"},
        {"ETC2 level", kTexFormatETC2RGB, true, true, nullptr},
        {"partial PVRTC", kTexFormatPVRTC4RGB, false, false, "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch)."},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 8, test.format)) << test.name;
        std::vector<PackedColorRGBA> pixels(64, PackedColorRGBA(1, 2, 3, 4));
        LogRecorder log;
        // The whole read needs room for 8 x 8 = 64 pixels; the partial one takes a 2 x 2 corner of
        // level 0 into the same array.
        const bool read = test.whole ? texture->GetPixels32(0, pixels.data(), 64) : texture->GetPixels(0, 0, 2, 2, 0, pixels.data());
        EXPECT_EQ(read, test.succeeds) << test.name;
        if (test.error != nullptr)
        {
            EXPECT_EQ(log.WithPrefix(test.error).size(), 1u) << test.name;
        }
    }
}

TEST_F(Texture2DTest, PixelWritesCheckFormatLevelAndAccess)
{
    ScopedTexture<Texture2D> bgra;
    ASSERT_TRUE(bgra->InitTexture(2, 2, kTexFormatBGRA32));
    const PackedColorRGBA colors[4] = {};
    LogRecorder log;
    bgra->SetPixels32(0, colors, 4);
    EXPECT_EQ(log.WithPrefix("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on TextureFormat(14)").size(), 1u);

    ScopedTexture<Texture2D> rgb;
    ASSERT_TRUE(rgb->InitTexture(2, 2, kTexFormatRGB24));
    const PackedColorRGBA red[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    rgb->SetPixels32(0, red, 4);
    ImageReference view;
    ASSERT_TRUE(rgb->GetPixelsRaw(view, 0, 0));
    // RGB24 has three bytes a pixel, so the second pixel of the row starts at byte 3. Red there
    // and zero green after it show that the source alpha was left out and not written between
    // pixels.
    EXPECT_EQ(view.GetRowPtr(1)[3], 255);
    EXPECT_EQ(view.GetRowPtr(1)[4], 0);
    const ColorRGBAf blue(0, 0, 1, 1);
    // Mip level -1 is below the first one, and the next call names image 1 in a texture that has
    // only image 0. Each has to log its own message.
    rgb->SetPixels(0, 0, 1, 1, 1, &blue, -1);
    rgb->SetPixels(0, 0, 1, 1, 1, &blue, 0, 1);
    EXPECT_EQ(log.WithPrefix("Invalid mip level").size(), 1u);
    EXPECT_EQ(log.WithPrefix("SetPixels called on an undefined image (valid values are 0 - 0").size(), 1u);

    rgb->SetIsReadable(false);
    rgb->UploadTexture();
    ColorRGBAf read[1];
    EXPECT_FALSE(rgb->GetPixels(0, 0, 1, 1, 0, read));
    // The second failed read stays silent: the check below expects one message for the two calls.
    EXPECT_FALSE(rgb->GetPixels(0, 0, 1, 1, 0, read));
    EXPECT_EQ(log.WithPrefix("Texture '' is not readable").size(), 1u);
    // An empty rectangle succeeds even on a texture that cannot be read, since no pixel is needed
    // for it.
    EXPECT_TRUE(rgb->GetPixels(0, 0, 0, 10, 0, read));
}

TEST_F(Texture2DTest, ATextureFileFromTheDataBuilderReadsBackByteEqual)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    texture->SetName("stored");
    FillGradient(*texture);
    TemporaryFolder folder;
    Texture2D* read = WriteAndReadBack(*texture, folder);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "stored");
    EXPECT_EQ(read->GetMipmapCount(), texture->GetMipmapCount());
    const SharedTextureData* original = texture->GetSharedTextureData();
    const SharedTextureData* loaded = read->GetSharedTextureData();
    ASSERT_NE(loaded, nullptr);
    // This has to stop the test on a mismatch, because the comparison below reads the original's
    // length from both buffers.
    ASSERT_EQ(loaded->imageSize, original->imageSize);
    EXPECT_EQ(std::memcmp(loaded->pixels.data(), original->pixels.data(), size_t(original->imageSize)), 0);
    // Reading through the persistent manager also wakes the object, so it is uploaded with no call
    // from the test.
    EXPECT_TRUE(read->IsUploaded());
    // The texture read back is not held by a ScopedTexture, so the test destroys it itself.
    Object::DestroySingleObject(read);
}

TEST_F(Texture2DTest, ANonReadableCopyWithoutBytesUploadsNothing)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    texture->SetIsReadable(false);
    // Describes a 4 x 4 image of 64 bytes but brings no bytes with it, the state in which an
    // upload finds nothing to send.
    SharedTextureData* empty = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, 4, 4, kTexFormatRGBA32, 64, 1, 1, false, false);
    texture->ReleaseTextureData();
    ASSERT_TRUE(texture->SetSharedTextureData(empty));
    empty->Release();
    LogRecorder log;
    texture->AwakeFromLoad(0);
    EXPECT_EQ(log.WithPrefix("No texture data available to upload").size(), 1u);
    EXPECT_TRUE(Device().uploads.empty());
    // The texture must not count as uploaded, or it would be bound without any content on the
    // device.
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture2DTest, ANonReadableTextureReloadsFromItsFileKeepingRunTimeSettings)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    // The flag is cleared before writing so that it is stored in the file and the texture read
    // back drops its pixels after loading.
    texture->SetIsReadable(false);
    FillGradient(*texture);
    TemporaryFolder folder;
    Texture2D* read = WriteAndReadBack(*texture, folder);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSharedTextureData(), nullptr);
    EXPECT_TRUE(read->CanReloadData());
    // Changed after loading, so it differs from the value in the file; the reload below must not
    // bring the stored one back.
    read->SetFilterMode(0);
    // Loading has already uploaded once, so the reload is measured against this count.
    const size_t uploadsBefore = Device().uploads.size();
    read->UnloadFromGPU(false);
    read->ReloadToGPU();
    ASSERT_EQ(Device().uploads.size(), uploadsBefore + 1);
    // The red byte of pixel 3 in the first row equals its column. As memory held no pixels before
    // the reload, the value can only have come from the file.
    EXPECT_EQ(Device().uploads.back().bytes[4 * 3], 3);
    EXPECT_TRUE(read->IsUploaded());
    EXPECT_EQ(read->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(Device().LastSampler(read->GetMainTextureID())->filter, 0);
    // The pixels fetched for the reload are released again, so the texture ends as it was before.
    EXPECT_EQ(read->GetSharedTextureData(), nullptr);
    Object::DestroySingleObject(read);

    // A texture that still holds its pixels uploads them without touching its file.
    LogRecorder log;
    // This texture was never written to a file, so a reload that tried to open one would show up
    // in the log.
    ScopedTexture<Texture2D> inMemory;
    ASSERT_TRUE(inMemory->InitTexture(4, 4, kTexFormatRGBA32));
    inMemory->ReloadToGPU();
    EXPECT_TRUE(inMemory->IsUploaded());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(Texture2DTest, BindInfoNamesTheBoundCopyOrTheRawTexture)
{
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = 1;
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, Texture2D::kMipmapMask));
    // The format affects only the decode values checked below, where 2 gives 5 for x and 1 for w.
    texture->SetLightmapFormat(2);
    texture->UploadTexture();
    ASSERT_TRUE(texture->HasPaddedCopy());

    TextureBindInfo bound;
    // With false the padded copy is described, at the 100-pixel image size. With true, further
    // down, it is the main texture at its scaled GPU size of 128.
    TextureBindInfo::Fill(bound, texture.texture, false);
    EXPECT_EQ(bound.texture, texture->GetTextureID());
    EXPECT_NE(bound.texture, texture->GetMainTextureID());
    EXPECT_EQ(bound.dimension, 2);
    EXPECT_FLOAT_EQ(bound.width, 100.0f);
    EXPECT_FLOAT_EQ(bound.height, 100.0f);
    EXPECT_FLOAT_EQ(bound.hdrDecode.x, 5.0f);
    EXPECT_FLOAT_EQ(bound.hdrDecode.w, 1.0f);

    TextureBindInfo raw;
    TextureBindInfo::Fill(raw, texture.texture, true);
    EXPECT_EQ(raw.texture, texture->GetMainTextureID());
    EXPECT_FLOAT_EQ(raw.width, 128.0f);

    // Starts from a filled record so that the check proves a null texture clears the old ID.
    TextureBindInfo none = bound;
    TextureBindInfo::Fill(none, nullptr, false);
    EXPECT_FALSE(none.texture.IsValid());
}

TEST_F(Texture2DTest, ExtractImageCopiesRepeatsEdgesPicksMipsAndDecodes)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    FillGradient(*texture);
    Image larger(8, 8, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(larger, kImageBlitCopy));
    // The copy does not scale: column 1 of row 2 keeps its red value 1. Column 7 and row 7 lie
    // outside the 4 x 4 source and repeat its last column and row, 3.
    EXPECT_EQ(larger.GetRowPtr(2)[4 * 1 + 0], 1);
    EXPECT_EQ(larger.GetRowPtr(2)[4 * 7 + 0], 3);
    EXPECT_EQ(larger.GetRowPtr(7)[4 * 1 + 1], 3);
    EXPECT_EQ(larger.GetRowPtr(7)[4 * 7 + 3], 255);

    // With the best-mip flag a 1 × 1 destination takes the last level, not a corner of level 0.
    ImageReference lastLevel;
    // Level 2 of a 4 x 4 texture is its 1 x 1 level. The marker, starting with 9, differs from the
    // 0 at the corner of level 0, so the result shows which level was used.
    ASSERT_TRUE(texture->GetPixelsRaw(lastLevel, 0, 2));
    const uint8_t marker[4] = {9, 8, 7, 6};
    lastLevel.ClearImage(marker);
    Image single(1, 1, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(single, kImageBlitCopy, true));
    EXPECT_EQ(single.GetImageData()[0], 9);
    ASSERT_TRUE(texture->ExtractImage(single, kImageBlitCopy, false));
    EXPECT_EQ(single.GetImageData()[0], 0);

    struct Case
    {
        TextureFormat format;
        bool extracted;
        const char* message;
    };
    // A row without a message expects no particular log text; only the returned value is checked
    // for it.
    const Case cases[] = {
        {kTexFormatETCRGB, true, nullptr},
        {kTexFormatDXT1, false, nullptr},
        {kTexFormatDXT1Crunched, false, "Decrunching failed."},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> compressed;
        // A side of 6 is not a multiple of the 4-pixel blocks, so the last block reaches past the
        // edge and decoding has to cut it off. Pixel (5, 5), checked below, lies in that block.
        ASSERT_TRUE(compressed->InitTexture(6, 6, test.format));
        if (!IsCrunchedTextureFormat(test.format))
            std::memset(compressed->GetSharedTextureData()->pixels.data(), 0, compressed->GetSharedTextureData()->pixels.size());
        else
            compressed->GetSharedTextureData()->pixels.resize_uninitialized(16);
        Image decoded(6, 6, kTexFormatRGBA32);
        LogRecorder log;
        EXPECT_EQ(compressed->ExtractImage(decoded, kImageBlitCopy), test.extracted) << test.format;
        if (test.extracted)
        {
            // ETC RGB has no alpha, so decoding has to fill in an opaque value.
            EXPECT_EQ(decoded.GetRowPtr(5)[4 * 5 + 3], 255);
        }
        if (test.message != nullptr)
        {
            EXPECT_EQ(log.WithPrefix(test.message).size(), 1u);
        }
    }

    ScopedTexture<Texture2D> empty;
    ASSERT_TRUE(empty->InitTexture(4, 4, kTexFormatRGBA32));
    empty->ReleaseTextureData();
    LogRecorder log;
    EXPECT_FALSE(empty->ExtractImage(single));
    EXPECT_EQ(log.WithPrefix("Texture is not accessible.").size(), 1u);
}

TEST_F(Texture2DTest, OpenGLESWithoutMaxLevelUploadsAPartialChainComplete)
{
    struct Case
    {
        int32_t renderer;
        bool hasMaxLevel;
        int32_t uploadedLevels;
    };
    // OpenGL ES treats a mipmapped texture as incomplete unless its levels reach 1 x 1, or a
    // maximum level can be set. Renderers 8 and 17 without that setting therefore get all six
    // levels from 32 down to 1; the other two rows keep the three levels that were asked for.
    const Case cases[] = {{8, false, 6}, {17, false, 6}, {8, true, 3}, {16, false, 3}};
    for (const Case& test : cases)
    {
        Device().SetRendererID(test.renderer);
        GetGraphicsCaps().hasTextureMaxLevel = test.hasMaxLevel;
        Device().uploads.clear();
        ScopedTexture<Texture2D> texture;
        // Requests one image with three levels, 32, 16 and 8, which is half of the full chain.
        ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 3));
        FillGradient(*texture);
        texture->UploadTexture();
        ASSERT_EQ(Device().uploads.size(), 1u) << test.renderer;
        const TextureTestDevice::Upload& upload = Device().uploads[0];
        EXPECT_EQ(upload.mipCount, test.uploadedLevels) << test.renderer;
        EXPECT_EQ(upload.width, 32);
        // Six levels come to 1365 pixels or 5460 bytes, and three to 1344 pixels or 5376 bytes, so
        // the added levels must bring real storage and not just a higher count.
        EXPECT_EQ(upload.bytes.size(), size_t(CalculateMipChainSize(32, 32, kTexFormatRGBA32, test.uploadedLevels))) << test.renderer;
        // Completing the chain must leave level 0 as it was, with the gradient still in place.
        EXPECT_EQ(Pixel(upload, 5, 9)[0], 5);
        EXPECT_EQ(Pixel(upload, 5, 9)[1], 9);
        EXPECT_FALSE(texture->HasPaddedCopy());
    }
}

TEST_F(Texture2DTest, AsyncUploadRequestsSkipLevelsAndDecideConversion)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, Texture2D::kMipmapMask));
    texture->SetName("streamed");
    texture->GetSettingsForEdit().m_WrapV = 2;
    texture->GetStreamData().path = "archive:/data.resS";
    texture->GetStreamData().offset = 100;
    AsyncTextureUploadRecord request;
    // Skipping two levels halves 64 x 32 twice, to 16 x 8.
    texture->FillAsyncUploadRecord(request, 2);
    EXPECT_EQ(request.texture, texture->GetMainTextureID());
    EXPECT_EQ(request.name, "streamed");
    EXPECT_EQ(request.path, "archive:/data.resS");
    EXPECT_EQ(request.uploadWidth, 16);
    EXPECT_EQ(request.uploadHeight, 8);
    // The offset moves past the skipped levels: 100 + 8192 + 2048 = 10340. Five of the seven
    // levels remain, from 16 x 8 down to 1 x 1, which come to 171 pixels or 684 bytes.
    EXPECT_EQ(request.streamOffset, 100u + 64u * 32u * 4u + 32u * 16u * 4u);
    EXPECT_EQ(request.dataSize, CalculateMipChainSize(16, 8, kTexFormatRGBA32, 5));
    EXPECT_EQ(request.samplerWord & 0xFFu, 5u);
    EXPECT_EQ((request.samplerWord >> 14) & 0xFu, 2u);
    // Bits 27 and 28 carry the m_WrapV value of 2 set above.
    EXPECT_EQ((request.samplerWord >> 27) & 0x3u, 2u);
    // Masking three flags and expecting one also proves that the other two are clear: this size
    // needs no conversion and no padded copy.
    EXPECT_EQ(request.flags & (AsyncTextureUploadRecord::kHasMips | AsyncTextureUploadRecord::kSecondaryImageSets | AsyncTextureUploadRecord::kSeparateAlpha),
        AsyncTextureUploadRecord::kHasMips);
    EXPECT_TRUE(texture->IsUploaded());

    // Restricted non-power-of-two support: a mipmapped 100 × 100 texture is converted and padded.
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = 1;
    ScopedTexture<Texture2D> padded;
    ASSERT_TRUE(padded->InitTexture(100, 100, kTexFormatRGBA32, Texture2D::kMipmapMask));
    padded->GetStreamData().path = "archive:/data.resS";
    // The request from the first texture is used again, so the padded values have to replace what
    // it held.
    padded->FillAsyncUploadRecord(request, 0);
    EXPECT_NE(request.flags & AsyncTextureUploadRecord::kSecondaryImageSets, 0u);
    EXPECT_NE(request.flags & AsyncTextureUploadRecord::kSeparateAlpha, 0u);
    EXPECT_EQ(request.uploadFormat.width, 128);
    EXPECT_EQ(request.uploadFormat.mipCount, padded->GetMipmapCount());
    EXPECT_TRUE(padded->HasPaddedCopy());
    // The request names the padded texture by the ID that GetTextureID returns, so the copy that
    // gets filled is the one that is bound later.
    EXPECT_EQ(request.paddedTexture, padded->GetTextureID());
}
