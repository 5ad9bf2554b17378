/*
 * Runs the texture store on a device made by the fixture and reads the results back from the
 * stored textures: their level counts and pixel formats, the bytes of their images, and the log.
 * The fixture registers one id for each test, which uploads to it and looks at the entry through
 * Texture(). The hand-out test also has to end a render pass and wait for the submit, since a
 * re-upload reaches the handed-out object through a GPU copy made at that point.
 */
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"

#include <cstring>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Gives each test a device and one id that has no entry yet. Entries come from a pool that lives
// until exit, so TearDown must delete the id's entry or it would stay allocated through later
// tests.
class TexturesMetalTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        m_Id = m_Device->CreateTextureIDAndRegister();
    }
    void TearDown() override
    {
        TexturesMetal::DeleteTexture(m_Id);
        GfxDeviceMetalTest::TearDown();
    }

    // Makes the device sample (or not) the texture format's linear graphics format.
    static void SetSampleable(TextureFormat format, bool sampleable)
    {
        // Bit 0 decides whether a block format is uploaded as it is or decoded first; the other
        // usage bits stay.
        uint32_t& usage = GetGraphicsCaps().formatUsage[GetGraphicsFormatForTextureFormat(format, false)];
        usage = sampleable ? (usage | 1u) : (usage & ~1u);
    }
    MTLTexture* Texture() const
    {
        const MetalTextureEntry* entry = TexturesMetal::GetEntry(m_Id);
        return entry != nullptr ? entry->texture.get() : nullptr;
    }
    // Ends a render pass as the device does, then lets the GPU run the frame.
    void EndPassAndSubmit()
    {
        MetalEncoderState& state = Encoder();
        state.OpenCommandBuffer();
        state.SetRenderEncoder(state.CommandBuffer()->RenderCommandEncoder());
        state.EndRenderEncoder();
        // The wait matters: the handed-out texture's bytes are read on the CPU right afterwards.
        state.SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    }

    GfxDeviceMetal* m_Device = nullptr;
    TextureID m_Id;
};

TEST_F(TexturesMetalTest, LevelsBelowTheFormatsSmallestEdgeAreNotMade)
{
    struct Case
    {
        const char* name;
        int32_t dimension;
        TextureFormat format;
        int32_t width, height, depth, requestedLevels;
        uint32_t expectedType;
        uint64_t expectedLevels;
    };
    // The ETC2 row loses the 2 x 2 and 1 x 1 levels, so 9 become 7. The PVRTC cube has a smallest
    // edge of 16, with four levels below it, so 5 become 1. The 8 x 2 texture stops after 8, 4, 2,
    // 1. The last two rows share their sizes and differ in dimension: depth 8 allows 4 levels,
    // while eight elements of 2 x 2 allow 2.
    const Case cases[] = {
        {"4-bit PVRTC cube of 4 x 4", kMetalTextureDimCube, kTexFormatPVRTC4RGBA, 4, 4, 1, 5, MTLTextureTypeCube, 1},
        {"ETC2 with alpha, 4 x 4 blocks", kMetalTextureDim2D, kTexFormatETC2RGBA, 256, 256, 1, 9, MTLTextureType2D, 7},
        {"ASTC 4 x 4 keeps every level", kMetalTextureDim2D, kTexFormatASTCRGB4x4, 256, 256, 1, 9, MTLTextureType2D, 9},
        {"plain format capped by the size", kMetalTextureDim2D, kTexFormatRGBA32, 8, 2, 1, 9, MTLTextureType2D, 4},
        {"3D levels follow the depth", kMetalTextureDim3D, kTexFormatRGBA32, 2, 2, 8, 4, MTLTextureType3D, 4},
        {"array levels ignore the element count", kMetalTextureDim2DArray, kTexFormatRGBA32, 2, 2, 8, 4, MTLTextureType2DArray, 2},
    };
    for (const Case& test : cases)
    {
        // A block format that cannot be sampled would be decoded to a plain one, whose smallest
        // edge may differ, and the level counts with it.
        SetSampleable(test.format, true);
        const int32_t elements = test.dimension == kMetalTextureDimCube ? 6 : test.dimension == kMetalTextureDim2DArray ? test.depth : 1;
        // For a volume this multiplies the whole chain by the full depth, more than the upload
        // reads, since lower levels have fewer slices.
        const size_t bytesPerSlice = size_t(CalculateMipChainSize(test.width, test.height, test.format, test.requestedLevels)) *
            (test.dimension == kMetalTextureDim3D ? test.depth : 1);
        std::vector<uint8_t> data(bytesPerSlice * elements, 0x5A);
        TexturesMetal::UploadTexture(m_Id, test.dimension, test.format, data.data(), bytesPerSlice, test.width, test.height, test.depth,
            test.requestedLevels, false);
        ASSERT_NE(Texture(), nullptr) << test.name;
        EXPECT_EQ(Texture()->TextureType(), test.expectedType) << test.name;
        EXPECT_EQ(Texture()->MipmapLevelCount(), test.expectedLevels) << test.name;
        EXPECT_EQ(Texture()->Usage(), uint64_t(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget | MTLTextureUsagePixelFormatView)) << test.name;
    }
}

TEST_F(TexturesMetalTest, EmptySizesAndBadIdsMakeNothing)
{
    const uint8_t pixel[4] = {};
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, pixel, 0, 4, 1, false);
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, pixel, 4, 0, 1, false);
    // A size of 0 returns before anything is created, so even an id in range gets no entry.
    EXPECT_EQ(TexturesMetal::GetEntry(m_Id), nullptr);

    // Deleting an id without an entry is quiet; one past the table's range is reported.
    LogRecorder log;
    TexturesMetal::DeleteTexture(m_Id);
    EXPECT_TRUE(log.entries.empty());
    TexturesMetal::DeleteTexture(TextureID{0x100000});
    TexturesMetal::UploadTexture2D(TextureID{0x100000}, kMetalTextureDim2D, kTexFormatRGBA32, pixel, 1, 1, 1, false);
    EXPECT_EQ(TexturesMetal::GetNativeTexturePointer(TextureID{0x100000}), nullptr);
    // One report for each of the three calls: the upload returns right after its own lookup, so it
    // does not log twice.
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "Resource ID out of range in GetResource: 1048576 (max is 1048575)");
}

TEST_F(TexturesMetalTest, ImagesLandAtTheirElementLevelAndSlice)
{
    // Two elements of three levels, every image filled with a byte naming it.
    const int32_t width = 4, height = 2, levels = 3, elements = 2;
    // The levels are 4 x 2, 2 x 1 and 1 x 1 at 4 bytes a pixel: 32 + 8 + 4 = 44 bytes an element,
    // 88 in all.
    const size_t bytesPerSlice = size_t(CalculateMipChainSize(width, height, kTexFormatRGBA32, levels));
    std::vector<uint8_t> data;
    for (int32_t element = 0; element < elements; ++element)
        for (int32_t level = 0; level < levels; ++level)
            data.insert(data.end(), size_t(CalculateMipLevelSize(width, height, kTexFormatRGBA32, level)), uint8_t(0x10 * element + level + 1));
    ASSERT_EQ(data.size(), bytesPerSlice * elements);
    TexturesMetal::UploadTexture(m_Id, kMetalTextureDim2DArray, kTexFormatRGBA32, data.data(), bytesPerSlice, width, height, elements, levels, false);
    ASSERT_NE(Texture(), nullptr);
    for (uint64_t element = 0; element < uint64_t(elements); ++element)
    {
        for (uint64_t level = 0; level < uint64_t(levels); ++level)
        {
            const uint64_t size = Texture()->ImageSize(level);
            const uint8_t* image = Texture()->ImageBytes(level, element, 0);
            ASSERT_NE(image, nullptr);
            // The fill runs from 0x01 to 0x03 for element 0 and from 0x11 to 0x13 for element 1,
            // so an image in the wrong place shows which one it was.
            EXPECT_EQ(std::vector<uint8_t>(image, image + size), std::vector<uint8_t>(size, uint8_t(0x10 * element + level + 1)))
                << "element " << element << " level " << level;
        }
    }
}

TEST_F(TexturesMetalTest, FormatsMetalCannotTakeAreConvertedPerImage)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> source;  // one 2 x 1 image
        uint32_t expectedPixelFormat;
        std::vector<uint8_t> expected;
    };
    // ARGB32 stores alpha first, so the 9 moves behind 1, 2, 3; RGB24 has none and gets 255.
    const Case cases[] = {
        {"RGB24 gains an opaque alpha", kTexFormatRGB24, {1, 2, 3, 4, 5, 6}, MTLPixelFormatRGBA8Unorm, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"ARGB32 is reordered", kTexFormatARGB32, {9, 1, 2, 3, 8, 4, 5, 6}, MTLPixelFormatRGBA8Unorm, {1, 2, 3, 9, 4, 5, 6, 8}},
    };
    for (const Case& test : cases)
    {
        TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, test.format, test.source.data(), 2, 1, 1, false);
        ASSERT_NE(Texture(), nullptr) << test.name;
        EXPECT_EQ(Texture()->PixelFormat(), test.expectedPixelFormat) << test.name;
        std::vector<uint8_t> stored(test.expected.size());
        ASSERT_TRUE(Texture()->GetBytes(stored.data(), 0, 0, MTLRegion::Make2D(0, 0, 2, 1), 0, 0)) << test.name;
        EXPECT_EQ(stored, test.expected) << test.name;
    }

    // ARGB4444 becomes the 16-bit RGBA4444 layout: same bytes per pixel, so one 2-byte pixel each.
    const uint8_t argb4444[4] = {0x21, 0x43, 0x65, 0x87};
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatARGB4444, argb4444, 2, 1, 1, false);
    ASSERT_NE(Texture(), nullptr);
    EXPECT_EQ(MTLPixelFormatBytesPerPixel(Texture()->PixelFormat()), 2u);
}

TEST_F(TexturesMetalTest, UnsampleableHalfFloatBlocksBecomeAHalfFloatTexture)
{
    // The decode target holds 8 bytes a pixel; the texture must be made for it, not as RGBA8.
    SetSampleable(kTexFormatBC6H, false);
    const int32_t kRGBA16Float = 48;
    uint32_t& halfUsage = GetGraphicsCaps().formatUsage[kRGBA16Float];
    const uint32_t savedUsage = halfUsage;
    halfUsage |= 1u;
    // Four 4 x 4 blocks of 16 bytes cover the 8 x 8 image.
    std::vector<uint8_t> blocks(size_t(CalculateImageSize(8, 8, kTexFormatBC6H)), 0x11);
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatBC6H, blocks.data(), 8, 8, 1, false);
    // Restored ahead of the assertions, because a failing ASSERT leaves the test at once and the
    // changed usage would stay.
    halfUsage = savedUsage;
    ASSERT_NE(Texture(), nullptr);
    EXPECT_EQ(Texture()->PixelFormat(), uint32_t(MTLPixelFormatRGBA16Float));
    // 8 x 8 pixels of 8 bytes make 512; an RGBA8 texture would hold 256.
    EXPECT_EQ(Texture()->ImageSize(0), 8u * 8u * 8u);
}

TEST_F(TexturesMetalTest, CubeArraysAndFormatsWithoutAPixelFormatAreRefusedBeforeTheDevice)
{
    struct Case
    {
        const char* name;
        int32_t dimension;
        TextureFormat format;
        const char* message;
    };
    const Case cases[] = {
        {"cube array", kMetalTextureDimCubeArray, kTexFormatRGBA32, "cube arrays are not supported"},
        {"format without a pixel format", kMetalTextureDim2D, 35, "format 35 has no Metal pixel format"},
    };
    for (const Case& test : cases)
    {
        // An earlier texture of the id goes too.
        const uint8_t pixel[4] = {};
        TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, pixel, 1, 1, 1, false);
        ASSERT_NE(TexturesMetal::GetEntry(m_Id), nullptr);
        // Recording starts after the first upload, so the one expected entry comes from the
        // refused upload.
        LogRecorder log;
        DeviceLogCapture deviceLog;
        // Two elements of six 4 x 4 faces at 4 bytes a pixel: 384 bytes each, 768 in all.
        std::vector<uint8_t> data(4 * 4 * 4 * 6 * 2);
        TexturesMetal::UploadTexture(m_Id, test.dimension, test.format, data.data(), 4 * 4 * 4 * 6, 4, 4, 2, 1, false);
        EXPECT_EQ(TexturesMetal::GetEntry(m_Id), nullptr) << test.name;
        ASSERT_EQ(log.entries.size(), 1u) << test.name;
        EXPECT_NE(log.entries[0].message.find(test.message), std::string::npos) << log.entries[0].message;
        // The refusal comes from the store itself; a descriptor passed on to the device could have
        // logged a message of its own.
        EXPECT_FALSE(deviceLog.Contains("MTLDevice:")) << test.name;
    }
}

TEST_F(TexturesMetalTest, SubRectanglesAreWrittenUnconverted)
{
    std::vector<uint8_t> zero(4 * 4 * 4);
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, zero.data(), 4, 4, 1, false);
    const uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Covers pixels 2 and 3 of row 3, so the patch lands in bytes 8 to 15 of that row.
    TexturesMetal::UploadTextureSubData2D(m_Id, patch, 0, 2, 3, 2, 1, kTexFormatRGBA32);
    uint8_t row[16] = {};
    // Reading the whole row also shows that the pixels to the left are untouched.
    ASSERT_TRUE(Texture()->GetBytes(row, 16, 0, MTLRegion::Make2D(0, 3, 4, 1), 0, 0));
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(row, expected, 16), 0);
    // Without an entry nothing happens.
    TexturesMetal::UploadTextureSubData2D(TextureID{m_Id.m_ID + 1}, patch, 0, 0, 0, 2, 1, kTexFormatRGBA32);
}

TEST_F(TexturesMetalTest, HandedOutTexturesStayTheSameAndGetNewPixelsAfterThePass)
{
    std::vector<uint8_t> first(4 * 4 * 4, 0x11);
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, first.data(), 4, 4, 1, false);
    MTLTexture* handed = TexturesMetal::GetNativeTexturePointer(m_Id);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(TexturesMetal::GetNativeTexturePointer(m_Id), handed);

    // A re-upload of the same shape keeps the handed-out object and copies into it on the GPU.
    std::vector<uint8_t> second(4 * 4 * 4, 0x22);
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, second.data(), 4, 4, 1, false);
    EXPECT_NE(Texture(), handed);
    EXPECT_EQ(TexturesMetal::GetNativeTexturePointer(m_Id), handed);
    EXPECT_EQ(TexturesMetal::GetPendingNativeRefreshCount(), 1u);
    // The old byte is still there because the copy waits for the end of a pass.
    EXPECT_EQ(handed->ImageBytes(0, 0, 0)[0], 0x11);
    EndPassAndSubmit();
    EXPECT_EQ(TexturesMetal::GetPendingNativeRefreshCount(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(handed->ImageBytes(0, 0, 0), handed->ImageBytes(0, 0, 0) + 64), second);

    // Another shape lets the old object go, with one error, and hands out the new texture. Two
    // levels read the 4 x 4 image and the 2 x 2 one after it.
    LogRecorder log;
    std::vector<uint8_t> twoLevels(4 * 4 * 4 + 2 * 2 * 4, 0x33);
    // The level count goes from 1 to 2, which is enough to count as another shape.
    TexturesMetal::UploadTexture2D(m_Id, kMetalTextureDim2D, kTexFormatRGBA32, twoLevels.data(), 4, 4, 2, false);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message.rfind("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\n", 0), 0u);
    // A texture of another shape is not queued, since the old object cannot take its levels.
    EXPECT_EQ(TexturesMetal::GetPendingNativeRefreshCount(), 0u);
    EXPECT_EQ(TexturesMetal::GetNativeTexturePointer(m_Id), Texture());
    // Still one: asking again hands out the new texture without logging.
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(TexturesMetalTest, RegisteredTexturesComeFromNativeCodeByAddress)
{
    std::shared_ptr<MTLTexture> native = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
    m_Device->RegisterNativeTexture(m_Id, native.get(), 0);
    ASSERT_NE(TexturesMetal::GetEntry(m_Id), nullptr);
    EXPECT_EQ(TexturesMetal::GetEntry(m_Id)->texture, native);
    // No resolve texture is set, so this first request gets the registered object itself.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(m_Id), native.get());
    m_Device->UnregisterNativeTexture(m_Id);
    EXPECT_EQ(TexturesMetal::GetEntry(m_Id), nullptr);
    // The entry held the texture twice, as its texture and as the handed-out object; both
    // references are gone and just the test's own is left.
    EXPECT_EQ(native.use_count(), 1);
}
}
