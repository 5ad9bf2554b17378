/*
 * Runs LoadImage end to end on images encoded in memory, then reads the stored pixels back.
 * EncodePng and EncodeJpeg make inputs whose pixel values can be predicted, Level0 finds a stored
 * pixel, and LogRecorder catches the reported error. Failing inputs are mostly cut or altered
 * copies of valid images, and a width of 8 shows that the placeholder replaced the picture.
 */
#include "Modules/ImageConversion/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <png.h>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Tools/DataBuilder/Images/JpegWriter.h"

namespace
{
// libpng calls this for successive pieces of its output. The io pointer is the vector that
// EncodePng passed to png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, size_t size)
{
    std::vector<uint8_t>& bytes = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes.insert(bytes.end(), data, data + size);
}

// A PNG of the colour type whose pixel (x, y) has red x, green y, blue 9 (grey: x), rows top first.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, int32_t colorType, int32_t bitDepth)
{
    // The write struct holds the address of this vector, which contains a complete file only after
    // png_write_end.
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int32_t channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    std::vector<uint8_t> row(size_t(width) * channels + 1);
    for (int32_t y = 0; y < height; ++y)
    {
        // The grey path ORs single bits into the row, so it needs to start from zero.
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < width; ++x)
        {
            // This path packs eight pixels to a byte, so it fits a bit depth of 1 and no other.
            // Column 1 sets 0x80 >> 1 = 0x40, and a row of 16 pixels becomes 0x55 0x55.
            if (channels == 1)
            {
                // 1-bit grey: the column's parity.
                if (x & 1)
                    row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                continue;
            }
            uint8_t* pixel = row.data() + size_t(x) * channels;
            // Coordinates wrap at 256: in a 300-pixel row, column 299 gets red 43. Checks on exact
            // values are simplest below that.
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(y);
            pixel[2] = 9;
            // Half-transparent, so a test can tell alpha taken from the file from the 255 that the
            // decoder fills in.
            if (channels == 4)
                pixel[3] = 128;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A JPEG of a flat grey of 200.
std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height)
{
    const std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 200);
    return WriteJpeg(rgb.data(), width, height, 75, false);
}

class LoadImageTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // Without a device the caps are left as they are.
        if (!m_Device)
            return;
        // The images here include 300 x 200 and 64 x 48, so the non-power-of-two level is set
        // explicitly. The limit of 4096 leaves room for the 2000 x 1500 case, which has to fail in
        // decoding and not in sizing.
        GetGraphicsCaps().nonPowerOfTwoLevel[0] = 2;
        GetGraphicsCaps().maxTextureSize = 4096;
    }

    // Here y counts stored rows from the bottom. The pointer leads into the texture's own pixels,
    // so fetch it again after another load.
    const uint8_t* Level0(Texture2D& texture, int32_t x, int32_t y)
    {
        ImageReference view;
        EXPECT_TRUE(texture.GetPixelsRaw(view, 0, 0));
        return view.GetRowPtr(y) + x * GetBytesPerPixel(view.GetFormat());
    }
};
}

TEST_F(LoadImageTest, PngTakesItsSizeInArgb32WithOpaqueAlphaBottomRowFirst)
{
    ScopedTexture<Texture2D> texture;
    // Starts at a different size, so the load has to re-initialise the texture.
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32));
    const std::vector<uint8_t> png = EncodePng(300, 200, PNG_COLOR_TYPE_RGB, 8);
    ASSERT_TRUE(ImageConversion::LoadImage(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 300);
    EXPECT_EQ(texture->GetDataHeight(), 200);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    // The image's top row (y = 0) is stored last.
    const uint8_t* top = Level0(*texture, 5, 199);
    // ARGB32 stores alpha first, so image pixel (5, 0) reads 255, 5, 0, 9. The file has no alpha,
    // and the 255 is the decoder's filler.
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 5);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(top[3], 9);
    // Stored row 0 is image row 199, and green, which holds y, is at index 2.
    EXPECT_EQ(Level0(*texture, 5, 0)[2], 199);
    // Resizing, decoding and applying together cost a single upload.
    EXPECT_EQ(m_Device->device->uploads.size(), 1u);
}

TEST_F(LoadImageTest, OneBitGreyAndAlphaImagesExpand)
{
    ScopedTexture<Texture2D> texture;
    const std::vector<uint8_t> grey = EncodePng(16, 2, PNG_COLOR_TYPE_GRAY, 1);
    ASSERT_TRUE(ImageConversion::LoadImage(*texture, grey.data(), grey.size(), false, false));
    // Index 0 is the filled-in alpha and index 1 is red. Column 1 is odd, so its bit 1 expands to
    // 255, while column 2 stays 0.
    EXPECT_EQ(Level0(*texture, 1, 0)[0], 255);
    EXPECT_EQ(Level0(*texture, 1, 0)[1], 255);
    EXPECT_EQ(Level0(*texture, 2, 0)[1], 0);

    const std::vector<uint8_t> alpha = EncodePng(4, 4, PNG_COLOR_TYPE_RGBA, 8);
    ASSERT_TRUE(ImageConversion::LoadImage(*texture, alpha.data(), alpha.size(), false, false));
    // The file's own alpha of 128 is moved from last place to first, ahead of red, which is 3 in
    // column 3.
    EXPECT_EQ(Level0(*texture, 3, 3)[0], 128);
    EXPECT_EQ(Level0(*texture, 3, 3)[1], 3);
}

TEST_F(LoadImageTest, JpegLoadsAsRgb24AndReusesAMatchingBuffer)
{
    ScopedTexture<Texture2D> texture;
    // Size and format already match what the JPEG will need, which is the condition for
    // DecodeToTexture to keep the existing pixel data.
    ASSERT_TRUE(texture->InitTexture(64, 48, kTexFormatRGB24));
    const SharedTextureData* before = texture->GetSharedTextureData();
    const std::vector<uint8_t> jpeg = EncodeJpeg(64, 48);
    ASSERT_TRUE(ImageConversion::LoadImage(*texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetSharedTextureData(), before);
    // JPEG is lossy, so the flat 200 is expected back only to within 3.
    EXPECT_NEAR(Level0(*texture, 10, 10)[0], 200, 3);
}

TEST_F(LoadImageTest, AJpegWithMissingScanDataFailsWithAnError)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(64, 48);
    const std::vector<uint8_t> headerOnly = JpegHeadersOnly(jpeg);
    ASSERT_LT(headerOnly.size(), jpeg.size());
    // The frame header declares 2000 x 1500 over the same missing data.
    std::vector<uint8_t> declaredLarger = headerOnly;
    SetJpegFrameSize(declaredLarger, 2000, 1500);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The last case cuts midway between the end of the headers and the end of the file. With 600
    // bytes of headers in a 1000-byte file, for instance, it would keep 800, so some rows decode
    // before the data runs out.
    const Case cases[] = {
        {"headers without scan data", headerOnly},
        {"a larger declared size without scan data", declaredLarger},
        {"half the scan data", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + (headerOnly.size() + jpeg.size()) / 2)},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        // A new recorder for each case makes the expected count of one apply to that case alone.
        LogRecorder log;
        EXPECT_FALSE(ImageConversion::LoadImage(*texture, test.bytes.data(), test.bytes.size(), false, false)) << test.name;
        // This text is a libjpeg warning, which OnJpegMessage turns into a failure. It is the same
        // for all three cases, whatever size the header declares.
        EXPECT_EQ(log.WithPrefix("LoadImage failed: Corrupt JPEG data: premature end of data segment").size(), 1u) << test.name;
        // The texture had already been sized for the JPEG when decoding failed, so a width of 8
        // proves that the placeholder took over.
        EXPECT_EQ(texture->GetDataWidth(), 8) << test.name;
    }

    // Only the end-of-image marker missing: every row is there, so the image loads.
    ScopedTexture<Texture2D> texture;
    LogRecorder log;
    // Drops the two marker bytes. FillInputBuffer supplies a marker of its own when the source
    // runs short, so the library finishes without a warning.
    const std::vector<uint8_t> withoutEnd(jpeg.begin(), jpeg.end() - 2);
    EXPECT_TRUE(ImageConversion::LoadImage(*texture, withoutEnd.data(), withoutEnd.size(), false, false));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(texture->GetDataWidth(), 64);
}

TEST_F(LoadImageTest, ACompressRequestDecodesUncompressed)
{
    ScopedTexture<Texture2D> texture;
    const std::vector<uint8_t> png = EncodePng(8, 8, PNG_COLOR_TYPE_RGB, 8);
    // Passes true for compress, unlike the other tests.
    ASSERT_TRUE(ImageConversion::LoadImage(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    // Stored row 7 is image row 0, and index 1 is red, equal to the column.
    EXPECT_EQ(Level0(*texture, 3, 7)[1], 3);
}

TEST_F(LoadImageTest, UndecodableBytesLeaveTheQuestionMarkAndReportTheError)
{
    const std::vector<uint8_t> png = EncodePng(32, 32, PNG_COLOR_TYPE_RGB, 8);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // A cut PNG fails in ReadPngBytes, which gives the exact text. For the seven-byte case just
    // the common prefix is checked. The empty case reaches no decoder and keeps the default
    // message.
    const Case cases[] = {
        {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "LoadImage failed: Read Error"},
        {"PNG signature only", {0x89, 'P', 'N', 'G', 1, 2, 3}, "LoadImage failed: "},
        {"empty", {}, "LoadImage failed: the data is neither a PNG nor a JPEG image"},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        LogRecorder log;
        EXPECT_FALSE(ImageConversion::LoadImage(*texture, test.bytes.data(), test.bytes.size(), false, false)) << test.name;
        EXPECT_EQ(log.WithPrefix(test.error).size(), 1u) << test.name;
        // Stops the test on a wrong format, because the byte offsets checked below hold only for
        // three-byte pixels.
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << test.name;
        EXPECT_EQ(texture->GetDataWidth(), 8);
        // Bottom stored row: white, white, white, red, red, ...
        EXPECT_EQ(Level0(*texture, 2, 0)[1], 255) << test.name;
        EXPECT_EQ(Level0(*texture, 3, 0)[0], 255) << test.name;
        EXPECT_EQ(Level0(*texture, 3, 0)[1], 0) << test.name;
    }
}
