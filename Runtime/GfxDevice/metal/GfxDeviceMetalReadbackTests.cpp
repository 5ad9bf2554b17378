/*
 * Drives the Metal readback paths end to end, on a Metal layer whose GPU the tests can hold, fail
 * and inspect. The sources are filled with bytes that name their row, face or slice, so a wrong
 * offset or a missed flip shows up as a wrong number. After a request, read or grab, the tests
 * compare the destination bytes, the status, the console text and the commands recorded in the
 * current command buffer. Work that is not held completes as it is committed, so results can be
 * checked right after the call. Render surfaces a test creates go into a shared list, which is
 * unbound and destroyed at the end, while buffers, plain textures and readback data are released
 * by the test itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
const int32_t kFailed = GfxAsyncReadbackData::kStatusFailed;
// Has to match the text the device logs, as it is looked up in the captured console output.
const char* kOutOfBounds = "Reading pixels out of bounds of the current active render texture";

int32_t GraphicsFormatOf(TextureFormat format)
{
    return GetGraphicsFormatForTextureFormat(format, false);
}

// Bytes 0, 1, 2, ... of the given count, offset by `base`.
std::vector<uint8_t> Ramp(size_t count, uint8_t base = 0)
{
    std::vector<uint8_t> bytes(count);
    // Ramp(24, 100) holds 100 to 123; the cast makes the values wrap past 255.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(base + i);
    return bytes;
}
}

// A test that creates a render surface on its own, without BoundTarget, must add it to m_Surfaces
// to have it destroyed.
class GfxDeviceMetalReadbackTest : public GfxDeviceMetalTest
{
protected:
    GfxBuffer* ComputeBuffer(GfxDeviceMetal& device, uint32_t id, const std::vector<uint8_t>& bytes)
    {
        GfxBufferDesc desc;
        desc.size = uint32_t(bytes.size());
        desc.stride = 4;
        desc.flags = GfxBufferDesc::kFlagRandomWriteMask & 0x0C;
        // This id is what a readback request names in resourceID; the GfxBuffer pointer is needed
        // only to fill and delete the buffer.
        desc.bufferID = id;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        // The buffer is set up empty and the bytes follow as a separate update from offset 0. The
        // caller deletes the buffer.
        device.InitializeBuffer(buffer, nullptr, 0);
        device.SetComputeBufferData(buffer, bytes.data(), bytes.size(), 0);
        return buffer;
    }

    // A request of the texture's region into `destination`.
    static GfxAsyncReadbackRequestDesc TextureRequest(TextureID texture, uint32_t dimension, TextureFormat format, uint32_t mip, uint32_t x, uint32_t y,
        uint32_t z, uint32_t width, uint32_t height, uint32_t depth, void* destination)
    {
        GfxAsyncReadbackRequestDesc request;
        request.resourceID = texture.m_ID;
        // Only the pointer goes into the request, so the vector behind it must live until the
        // readback has completed.
        request.destination = destination;
        // Requests carry a graphics format, while the tests speak of texture formats; the
        // conversion is done here once.
        request.graphicsFormat = uint32_t(GraphicsFormatOf(format));
        request.dimension = dimension;
        request.x = x, request.y = y, request.z = z;
        request.width = width, request.height = height, request.depth = depth;
        request.mipIndex = mip;
        return request;
    }

    // A colour render texture of the size, format 0 (BGRA8) unless given, bound as the only target
    // with its rows filled top down: row r holds bytes (r, 10 + r, 20 + r, 255) in the texture's order.
    RenderSurfaceMetal& BoundTarget(GfxDeviceMetal& device, int32_t width, int32_t height, int32_t samples = 1, int32_t format = 0)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(
            device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), width, height, samples, 1, 2, format, 0));
        m_Surfaces.push_back(surface);
        GfxRenderTargetSetup setup;
        setup.color[0] = surface;
        setup.colorCount = 1;
        device.SetRenderTargetsImpl(setup);
        // Readers of a multisampled surface take its resolve texture, so the rows go there and the
        // multisampled texture itself is not filled.
        FillRows(surface->secondTexture != nullptr ? *surface->secondTexture : *surface->texture, 0);
        return *surface;
    }

    static void FillRows(MTLTexture& texture, uint8_t base)
    {
        const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(texture.PixelFormat());
        for (uint64_t row = 0; row < texture.Height(); ++row)
        {
            std::vector<uint8_t> bytes(texture.Width() * pixelBytes);
            for (uint64_t x = 0; x < texture.Width(); ++x)
            {
                const uint8_t pixel[4] = {uint8_t(base + row), uint8_t(base + 10 + row), uint8_t(base + 20 + row), 255};
                // Copies at most 4 bytes per pixel: a wider format keeps zeros in the rest, a
                // narrower one gets only the first bytes.
                std::memcpy(&bytes[x * pixelBytes], pixel, std::min<uint64_t>(pixelBytes, 4));
            }
            // Uploads one row at a time, row 0 being the top of the texture. With base 0, row 3
            // holds 3, 13, 23, 255.
            texture.ReplaceRegion(MTLRegion::Make2D(0, row, texture.Width(), 1), 0, 0, bytes.data(), 0, 0);
        }
    }

    void TearDown() override
    {
        // A test may end without a device, and then there is nothing to unbind or destroy.
        if (IsGfxDevice())
        {
            // Unbinds first, so that the device does not keep a destroyed surface as its active
            // target.
            GetGfxDevice().SetRenderTargetsImpl(GfxRenderTargetSetup());
            for (RenderSurfaceMetal* surface : m_Surfaces)
            {
                RenderSurfaceBase* base = surface;
                GetGfxDevice().DestroyRenderSurface(base);
            }
        }
        m_Surfaces.clear();
        // The base fixture comes last, because the surfaces above still need the device to be
        // destroyed.
        GfxDeviceMetalTest::TearDown();
    }

    std::vector<RenderSurfaceMetal*> m_Surfaces;
};

TEST_F(GfxDeviceMetalReadbackTest, BufferRangesAreCopiedWhenTheyFitAndRefusedOtherwise)
{
    GfxDeviceMetal& device = Create();
    const std::vector<uint8_t> contents = Ramp(24, 100);
    GfxBuffer* buffer = ComputeBuffer(device, 7, contents);
    struct Case
    {
        uint32_t id, offset, size;
        bool copied;
    };
    // Buffer 7 has 24 bytes: 8 + 16 ends exactly at 24 and is copied, while 9 + 16 = 25 is one too
    // many.
    const Case cases[] = {
        {7, 8, 16, true},
        {7, 9, 16, false},
        {7, 0, 24, true},
        {7, 0xFFFFFFF8u, 32, false},  // wraps round to 24 in 32 bits
        {8, 0, 4, false},             // no such buffer
    };
    for (const Case& c : cases)
    {
        GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
        // 32 bytes are more than the largest copy of 24, so a write past the range is seen, and
        // 0xEE (238) lies outside the contents' 100 to 123.
        std::vector<uint8_t> destination(32, 0xEE);
        GfxAsyncReadbackRequestDesc request;
        request.resourceID = c.id;
        request.destination = destination.data();
        request.x = c.offset;
        request.width = c.size;
        request.height = request.depth = 1;
        // Held across the request, to tell afterwards whether this very command buffer was
        // committed.
        const std::shared_ptr<MTLCommandBuffer> frame = Encoder().CommandBuffer();
        ASSERT_NE(frame, nullptr);
        device.RequestAsyncReadback(data, &request);
        // A copied range has already completed here. A refused buffer request writes no status, so
        // kFailed is the value the data had from its creation.
        EXPECT_EQ(data->status, c.copied ? 0 : kFailed) << c.offset;
        // The request's command buffer goes to the GPU at once; the frame goes on in a new one.
        EXPECT_EQ(frame->IsCommitted(), c.copied) << c.offset;
        if (c.copied)
        {
            EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + c.size),
                std::vector<uint8_t>(contents.begin() + c.offset, contents.begin() + c.offset + c.size));
            EXPECT_EQ(destination[c.size], 0xEE) << "nothing past the range";
            // The request committed the current command buffer. A new one is opened so that the
            // next case finds one to start from.
            Encoder().OpenCommandBuffer();
            EXPECT_NE(Encoder().CommandBuffer(), frame);
        }
        else
        {
            EXPECT_EQ(destination, std::vector<uint8_t>(32, 0xEE));
        }
        device.DeleteAsyncReadbackData(data);
    }
    device.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceMetalReadbackTest, TextureRegionsMustLieInsideTheMipLevelAndSlices)
{
    GfxDeviceMetal& device = Create();
    const TextureID square = device.CreateTextureIDAndRegister();
    // Three levels of 4-byte texels, 4096 + 1024 + 256 = 5376 texels in all, so mip 2 is 16 x 16
    // and is the last.
    const std::vector<uint8_t> mips(size_t(64 * 64 + 32 * 32 + 16 * 16) * 4, 0x40);
    device.UploadTexture2D(square, 2, mips.data(), mips.size(), 64, 64, GraphicsFormatOf(kTexFormatRGBA32), 3, 0, 0);
    // Six faces of 4 x 4, face f filled with f + 1.
    const TextureID cube = device.CreateTextureIDAndRegister();
    std::vector<uint8_t> faces;
    // Values start at 1, so a face differs from cleared memory: face 5 holds 6.
    for (uint8_t face = 0; face < 6; ++face)
        faces.insert(faces.end(), 4 * 4 * 4, uint8_t(face + 1));
    device.UploadTextureCube(cube, faces.data(), faces.size(), 4 * 4 * 4, 4, GraphicsFormatOf(kTexFormatRGBA32), 1, 0);
    // A 4 x 4 x 4 volume, depth slice s filled with 10 + s.
    const TextureID volume = device.CreateTextureIDAndRegister();
    std::vector<uint8_t> planes;
    for (uint8_t plane = 0; plane < 4; ++plane)
        planes.insert(planes.end(), 4 * 4 * 4, uint8_t(10 + plane));
    device.UploadTexture3D(volume, planes.data(), planes.size(), 4, 4, 4, GraphicsFormatOf(kTexFormatRGBA32), 1, 0);
    struct Case
    {
        const char* name;
        TextureID texture;
        uint32_t dimension, mip, x, y, z, width, height, depth;
        bool copied;
        uint8_t byte;  // what the copy holds
    };
    // Regions that end exactly on a limit stand beside ones that go one past it: width 16 and 17
    // in mip 2, face 5 alone and with a sixth index, plane 3 alone and with plane 4. The wrapping
    // x would end at 16 in 32 bits and look valid.
    const Case cases[] = {
        {"mip 2, 16 x 16", square, 1, 2, 0, 0, 0, 16, 16, 1, true, 0x40},
        {"mip 2, 17 x 16", square, 1, 2, 0, 0, 0, 17, 16, 1, false, 0},
        {"mip 3 of 3", square, 1, 3, 0, 0, 0, 1, 1, 1, false, 0},
        {"x wrapping round", square, 1, 0, 0xFFFFFFF0u, 0, 0, 32, 1, 1, false, 0},
        {"cube face 5", cube, 3, 0, 0, 0, 5, 4, 4, 1, true, 6},
        {"cube faces 5 and 6", cube, 3, 0, 0, 0, 5, 4, 4, 2, false, 0},
        {"dimension 6", square, 6, 0, 0, 0, 0, 1, 1, 1, false, 0},
        {"volume slice 3", volume, 2, 0, 0, 0, 3, 4, 4, 1, true, 13},
        {"volume slices 3 and 4", volume, 2, 0, 0, 0, 3, 4, 4, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
        data->status = GfxAsyncReadbackData::kStatusDone;  // a refusal leaves it, but for a bad dimension
        // Room for twice the largest region listed (17 x 16 texels), so even a request accepted by
        // mistake would stay inside the vector.
        std::vector<uint8_t> destination(17 * 16 * 4 * 2, 0xEE);
        const GfxAsyncReadbackRequestDesc request =
            TextureRequest(c.texture, c.dimension, kTexFormatRGBA32, c.mip, c.x, c.y, c.z, c.width, c.height, c.depth, destination.data());
        device.RequestAsyncReadback(data, &request);
        const int32_t refused = c.dimension > 5 ? kFailed : int32_t(GfxAsyncReadbackData::kStatusDone);
        // A completed copy and a refusal that left the status alone both give 0 here; the bytes
        // checked below tell the two apart.
        EXPECT_EQ(data->status, c.copied ? 0 : refused) << c.name;
        const size_t bytes = size_t(c.width) * c.height * c.depth * 4;
        if (c.copied)
        {
            EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + bytes), std::vector<uint8_t>(bytes, c.byte)) << c.name;
            // The first byte after the region: for mip 2 that is byte 16 * 16 * 4 = 1024.
            EXPECT_EQ(destination[bytes], 0xEE) << c.name;
        }
        else
        {
            EXPECT_EQ(destination[0], 0xEE) << c.name;
        }
        device.DeleteAsyncReadbackData(data);
    }
    device.DeleteTexture(square);
    device.DeleteTexture(cube);
    device.DeleteTexture(volume);
}

TEST_F(GfxDeviceMetalReadbackTest, TexturePixelsArriveConvertedToTheRequestedFormat)
{
    GfxDeviceMetal& device = Create();
    const TextureID texture = device.CreateTextureIDAndRegister();
    // BGRA texels b, g, r, a.
    const std::vector<uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device.UploadTexture2D(texture, 2, bgra.data(), bgra.size(), 2, 2, GraphicsFormatOf(kTexFormatBGRA32), 1, 0, 0);
    std::vector<uint8_t> rgba(16, 0);
    // Asks for RGBA from a BGRA texture, so the completion handler has to convert and not just
    // copy.
    const GfxAsyncReadbackRequestDesc request = TextureRequest(texture, 1, kTexFormatRGBA32, 0, 0, 0, 0, 2, 2, 1, rgba.data());
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    device.RequestAsyncReadback(data, &request);
    EXPECT_EQ(data->status, 0);
    // Red and blue change places in each texel, (1, 2, 3, 4) becoming (3, 2, 1, 4). All sixteen
    // source bytes differ, so a texel in the wrong place would show too.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));
    device.DeleteAsyncReadbackData(data);
    device.DeleteTexture(texture);
}

TEST_F(GfxDeviceMetalReadbackTest, AnUpdateWaitsOnlyWhenAskedAndAFailedCommandBufferReportsFailure)
{
    GfxDeviceMetal& device = Create();
    GfxBuffer* buffer = ComputeBuffer(device, 3, Ramp(16, 1));
    // Success and failure go through the same steps; only the injected error differs.
    for (bool fail : {false, true})
    {
        GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
        std::vector<uint8_t> destination(16, 0);
        GfxAsyncReadbackRequestDesc request;
        request.resourceID = 3;
        request.destination = destination.data();
        request.width = 16;
        request.height = request.depth = 1;
        // Held before the request, as the copy would otherwise complete during the commit and the
        // in-flight status could not be seen.
        m_MTLDevice.GPU().SetHeld(true);
        device.RequestAsyncReadback(data, &request);
        // The error is set after the commit but while the GPU is held, so the completion handler
        // finds it when it runs.
        if (fail)
            m_Queue->LastCommandBuffer()->InjectError();
        // 1 is kStatusInFlight, stored by the request just before it committed.
        EXPECT_EQ(data->status, 1);
        device.UpdateAsyncReadbackData(data, false);
        EXPECT_EQ(data->status, 1) << "without wait the update returns while the copy is held";
        // The release must come before the waiting update: that call spins on this same thread,
        // and nothing else would let the GPU go on.
        m_MTLDevice.GPU().SetHeld(false);
        device.UpdateAsyncReadbackData(data, true);
        EXPECT_EQ(data->status, fail ? kFailed : 0);
        // A failed command buffer leaves the zeros in place. The ramp starts at 1 and holds no
        // zero, so the two outcomes cannot be mistaken for each other.
        EXPECT_EQ(destination, fail ? std::vector<uint8_t>(16, 0) : Ramp(16, 1));
        device.DeleteAsyncReadbackData(data);
        Encoder().OpenCommandBuffer();
    }
    // Null data returns at once from both calls, even when asked to wait.
    device.UpdateAsyncReadbackData(nullptr, true);
    device.RequestAsyncReadback(nullptr, nullptr);
    device.DeleteBuffer(buffer);
}

TEST_F(GfxDeviceMetalReadbackTest, ReadPixelsRefusesRectanglesOutsideTheTargetOrTheImage)
{
    GfxDeviceMetal& device = Create();
    RenderSurfaceMetal& target = BoundTarget(device, 8, 8);
    struct Case
    {
        const char* name;
        int32_t x, y, width, height, destinationX, destinationY;
        uint32_t flags;
        bool logged;
    };
    // The target and the image are both 8 x 8. The first two cases end at 9; y -1 is 4294967295
    // when unsigned, and adding 1 in 64 bits does not wrap to 0. The fourth fits the target but
    // ends at column 6 + 4 = 10 of the image. The memoryless case is valid in size and is refused
    // without a message.
    const Case cases[] = {
        {"one past the width", 1, 0, 8, 1, 0, 0, 0, true},
        {"one past the height", 0, 4, 1, 5, 0, 0, 0, true},
        {"negative y", 0, -1, 1, 1, 0, 0, 0, true},
        {"past the image", 0, 0, 4, 4, 6, 0, 0, true},
        {"memoryless", 0, 0, 1, 1, 0, 0, kSurfaceMemoryless, false},
    };
    for (const Case& c : cases)
    {
        // The target is shared by the cases, so the flag is set for one of them and taken off
        // again at the end of the loop body.
        target.flags |= c.flags;
        Image image(8, 8, kTexFormatRGBA32);
        std::memset(image.GetImageData(), 0xEE, 8 * 8 * 4);
        ConsoleCapture console;
        EXPECT_FALSE(device.ReadPixels(image, c.x, c.y, c.width, c.height, c.destinationX, c.destinationY)) << c.name;
        // This prefix is common to the message about the target and the one about the destination
        // image, so it covers both.
        EXPECT_EQ(console.Contains("Reading pixels"), c.logged) << c.name;
        EXPECT_EQ(image.GetImageData()[0], 0xEE) << c.name;
        target.flags &= ~c.flags;
    }
}

TEST_F(GfxDeviceMetalReadbackTest, ReadPixelsTakesRowsFromTheBottomUnlessInvertedAndFlipsThem)
{
    GfxDeviceMetal& device = Create();
    BoundTarget(device, 4, 8);
    for (bool inverted : {false, true})
    {
        device.SetInvertProjectionMatrix(inverted);
        Image image(4, 3, kTexFormatRGBA32);
        // Cleared so that the checks on row 0 and column 0 can tell whether anything was written
        // outside the rectangle.
        std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * 3);
        // Rows 1 and 2 of the target into rows 1 and 2 of the image, at column 1.
        ASSERT_TRUE(device.ReadPixels(image, 0, 1, 2, 2, 1, 1));
        // Counted from the bottom rows 1 and 2 are rows 6 and 5 from the top; inverted, 1 and 2.
        const uint8_t lower = inverted ? 2 : 6, upper = inverted ? 1 : 5;
        for (int32_t row = 1; row <= 2; ++row)
        {
            // Skips column 0, which is 4 bytes in RGBA32, to reach destination column 1.
            const uint8_t* pixel = image.GetRowPtr(row) + 4;
            const uint8_t source = row == 1 ? lower : upper;
            // BGRA8 bytes (r, 10 + r, 20 + r) read as blue, green, red.
            EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{uint8_t(20 + source), uint8_t(10 + source), source, 255}))
                << "inverted " << inverted << " row " << row;
        }
        EXPECT_EQ(image.GetRowPtr(0)[4], 0) << "row 0 untouched";
        EXPECT_EQ(image.GetRowPtr(1)[0], 0) << "column 0 untouched";
    }
    device.SetInvertProjectionMatrix(false);
}

TEST_F(GfxDeviceMetalReadbackTest, AMultisampledTargetReadsItsResolveTexture)
{
    GfxDeviceMetal& device = Create();
    // The last argument asks for 4 samples. BoundTarget then fills only the resolve texture, so
    // the expected byte can come from nowhere else.
    RenderSurfaceMetal& target = BoundTarget(device, 4, 4, 4);
    ASSERT_NE(target.secondTexture, nullptr);
    ASSERT_EQ(target.texture->SampleCount(), 4u);
    // The same channel order as the target, so byte 0 is the row number without a swap.
    Image image(1, 1, kTexFormatBGRA32);
    // Makes y 3 mean row 3 from the top. Otherwise it would turn into 4 - (3 + 1) = 0.
    device.SetInvertProjectionMatrix(true);
    ASSERT_TRUE(device.ReadPixels(image, 0, 3, 1, 1, 0, 0));
    EXPECT_EQ(image.GetImageData()[0], 3) << "row 3 of the resolve texture";
    device.SetInvertProjectionMatrix(false);
}

TEST_F(GfxDeviceMetalReadbackTest, RestrictedAndMemorylessSourcesAreReportedAndNotRead)
{
    GfxDeviceMetal& device = Create();
    RenderSurfaceMetal& target = BoundTarget(device, 4, 4);
    target.texture->SetFramebufferOnly(true);
    Image image(4, 4, kTexFormatRGBA32);
    ConsoleCapture console;
    device.ReadPixels(image, 0, 0, 4, 4, 0, 0);
    EXPECT_TRUE(console.Contains("Metal: Cannot read pixels from restricted buffer. Uncheck 'Metal Restricted backbuffer Use' in PlayerSettings."));
    // Matches the source in size and format, so only the checks on the source stand between this
    // grab and a plain blit.
    RenderSurfaceMetal& destination = *static_cast<RenderSurfaceMetal*>(
        device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 0, 0));
    m_Surfaces.push_back(&destination);
    device.GrabIntoRenderTexture(&destination, nullptr, 0, 0, 4, 4);
    EXPECT_TRUE(console.Contains("Metal: Cannot grab pixels into RenderTexture from restricted buffer."));
    // Taken off before the next grab, so that the memoryless flag is the only reason left to
    // refuse.
    target.texture->SetFramebufferOnly(false);
    target.flags |= kSurfaceMemoryless;
    device.GrabIntoRenderTexture(&destination, nullptr, 0, 0, 4, 4);
    EXPECT_TRUE(console.Contains("Metal: Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture."));
    target.flags &= ~uint32_t(kSurfaceMemoryless);
    EXPECT_EQ(destination.texture->ImageBytes(0, 0, 0)[0], 0);
}

TEST_F(GfxDeviceMetalReadbackTest, ScreenReadsOutsideTheBackBufferAreRefused)
{
    GfxDeviceMetal& device = Create();
    RenderSurfaceMetal& backBuffer = *GetMetalBackBufferColor();
    ASSERT_EQ(backBuffer.width, 4);
    // The back buffer gets a texture the test can fill and the device can read, in the size
    // asserted above.
    backBuffer.texture = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    FillRows(*backBuffer.texture, 0);
    struct Case
    {
        int32_t x, y, width, height;
        bool read;
    };
    // The second case ends at column 1 + 4 = 5 of 4. In the last one, 0x7FFFFFFF + 2 would
    // overflow 32 bits, so the check has to add in 64.
    const Case cases[] = {{0, 0, 4, 4, true}, {1, 0, 4, 1, false}, {0, -1, 1, 1, false}, {0, 0x7FFFFFFF, 1, 2, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels(64, 0xEE);
        ConsoleCapture console;
        EXPECT_EQ(device.ReadScreenPixels(c.x, c.y, c.width, c.height, pixels.data()), c.read);
        EXPECT_EQ(console.Contains(kOutOfBounds), !c.read);
        if (!c.read)
        {
            EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0xEE));
        }
        else
        {
            // RGBA, the bottom row (row 3 from the top) first.
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{23, 13, 3, 255}));
            // The last pixel belongs to the top row, whose bytes (0, 10, 20, 255) come out as red
            // 20, green 10, blue 0.
            EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), (std::vector<uint8_t>{20, 10, 0, 255}));
        }
    }
}

TEST_F(GfxDeviceMetalReadbackTest, GrabbingCopiesOnTheGPUForTheWholeTargetAndOnTheCPUForPartOfIt)
{
    GfxDeviceMetal& device = Create();
    // No pass and no targets: nothing.
    device.SetRenderTargetsImpl(GfxRenderTargetSetup());
    // The destination is RGBA16Float and the source below BGRA8, so the formats differ and the
    // plain blit is ruled out for the whole test.
    RenderSurfaceMetal& half = *static_cast<RenderSurfaceMetal*>(device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0));
    m_Surfaces.push_back(&half);
    ASSERT_EQ(half.texture->PixelFormat(), uint32_t(MTLPixelFormatRGBA16Float));
    Encoder().OpenCommandBuffer();
    const size_t before = Encoder().CommandBuffer()->Commands().size();
    // With no targets bound no pass is opened, so the grab returns before it encodes anything and
    // the command count stays the same.
    device.GrabIntoRenderTexture(&half, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(Encoder().CommandBuffer()->Commands().size(), before);

    RenderSurfaceMetal& source = BoundTarget(device, 4, 4);
    ASSERT_EQ(source.texture->PixelFormat(), uint32_t(MTLPixelFormatBGRA8Unorm));
    // Looks in the current command buffer for a render pass whose first colour attachment is the
    // texture, which is the mark of the drawn copy. No command buffer counts as not drawn.
    const auto drawnInto = [](const MTLTexture* texture) {
        const std::shared_ptr<MTLCommandBuffer>& commands = Encoder().CommandBuffer();
        if (commands == nullptr)
            return false;
        for (const MTLRecordedCommand& command : commands->Commands())
        {
            const MTLRenderCommandEncoder* pass = dynamic_cast<const MTLRenderCommandEncoder*>(command.encoder.get());
            if (pass != nullptr && pass->PassDescriptor().colorAttachments[0].texture.get() == texture)
                return true;
        }
        return false;
    };
    // The whole destination in another format: the device's texture copy, drawn.
    device.GrabIntoRenderTexture(&half, nullptr, 0, 0, 4, 4);
    EXPECT_TRUE(drawnInto(half.texture.get()));
    // The grab closes the pass that the drawn copy used.
    EXPECT_FALSE(Encoder().PassOpen());

    // Part of it: read back and written at the destination's origin, in its format.
    Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    // With inversion on, y 2 is row 2 from the top; without it, the read would take row 4 - (2 +
    // 1) = 1.
    device.SetInvertProjectionMatrix(true);
    // 2 x 1 pixels do not fill the 4 x 4 destination, so CopyTexture is out and the CPU route is
    // taken. It submits the old command buffer, and the one it opens holds no draw into the
    // destination.
    device.GrabIntoRenderTexture(&half, nullptr, 1, 2, 2, 1);
    EXPECT_FALSE(drawnInto(half.texture.get()));
    uint16_t texel[4];
    // The grab wrote at the destination's origin, although the rectangle started at (1, 2) in the
    // source.
    std::memcpy(texel, half.texture->ImageBytes(0, 0, 0), sizeof(texel));
    // Row 2 holds BGRA bytes (2, 12, 22, 255): red 22/255 as a half float, alpha 1.
    EXPECT_NEAR(HalfToFloat(texel[0]), 22.0f / 255.0f, 1e-3f);
    EXPECT_EQ(HalfToFloat(texel[3]), 1.0f);
    device.SetInvertProjectionMatrix(false);
}

TEST_F(GfxDeviceMetalReadbackTest, ACubeTargetIsReadFromTheBoundFace)
{
    GfxDeviceMetal& device = Create();
    // Dimension 4 makes a cube, which the slice count below confirms.
    RenderSurfaceMetal& cube = *static_cast<RenderSurfaceMetal*>(device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), 4, 4, 1, 1, 4, 0, 0));
    m_Surfaces.push_back(&cube);
    ASSERT_EQ(cube.texture->SliceCount(), 6u);
    for (uint64_t face = 0; face < 6; ++face)
    {
        // Each face has one value throughout, face + 1, so the result depends on the face read and
        // not on the row or column.
        const std::vector<uint8_t> texels(4 * 4 * 4, uint8_t(face + 1));
        cube.texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 4, 4), 0, face, texels.data(), 16, 64);
    }
    GfxRenderTargetSetup setup;
    setup.color[0] = &cube;
    setup.colorCount = 1;
    setup.cubeFace = 3;
    device.SetRenderTargetsImpl(setup);
    Image image(1, 1, kTexFormatBGRA32);
    ASSERT_TRUE(device.ReadPixels(image, 2, 2, 1, 1, 0, 0));
    // Face 3 was bound, so 4 is expected; slice 0 would give 1.
    EXPECT_EQ(image.GetImageData()[0], 4);
}

TEST_F(GfxDeviceMetalReadbackTest, AGrabOfTheBackBufferCopiesOnTheGPUOnlyWhileItsIdNamesTheTextureRenderedInto)
{
    GfxDeviceMetal& device = Create();
    // Its format differs from the back buffer's, so the choice lies between the drawn copy and the
    // CPU route, and the id decides it.
    RenderSurfaceMetal& half = *static_cast<RenderSurfaceMetal*>(device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0));
    m_Surfaces.push_back(&half);
    RenderSurfaceMetal& backBuffer = *GetMetalBackBufferColor();
    std::shared_ptr<MTLTexture> made = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    std::shared_ptr<MTLTexture> drawable = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    FillRows(*drawable, 0);
    backBuffer.textureID = device.CreateTextureIDAndRegister();
    for (bool drawableInPlace : {false, true})
    {
        // The id names `made` in both rounds. Only the surface's texture changes, as it does when
        // a display renders into its drawable.
        TexturesMetal::RegisterTexture(backBuffer.textureID, made);
        backBuffer.texture = drawableInPlace ? drawable : made;
        GfxRenderTargetSetup setup;
        setup.color[0] = &backBuffer;
        setup.colorCount = 1;
        device.SetRenderTargetsImpl(setup);
        // Starts the grab without earlier commands in the current buffer, so a pass found
        // afterwards belongs to the grab.
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
        device.GrabIntoRenderTexture(&half, nullptr, 0, 0, 4, 4);
        bool drawn = false;
        if (const std::shared_ptr<MTLCommandBuffer>& commands = Encoder().CommandBuffer())
            for (const MTLRecordedCommand& command : commands->Commands())
            {
                const MTLRenderCommandEncoder* pass = dynamic_cast<const MTLRenderCommandEncoder*>(command.encoder.get());
                drawn = drawn || (pass != nullptr && pass->PassDescriptor().colorAttachments[0].texture == half.texture);
            }
        // With `made` in place the id leads to the rendered texture and the copy is drawn. With
        // the drawable it does not, and the pixels go through the CPU.
        EXPECT_EQ(drawn, !drawableInPlace);
        if (drawableInPlace)
        {
            // The drawable's rows arrive in their order, as a GPU copy would lay them: row 0 (bytes
            // 0, 10, 20 read as blue, green, red) first.
            uint16_t texel[4];
            std::memcpy(texel, half.texture->ImageBytes(0, 0, 0), sizeof(texel));
            EXPECT_NEAR(HalfToFloat(texel[0]), 20.0f / 255.0f, 1e-3f);
        }
    }
    // The back buffer is not one of m_Surfaces, so the test unbinds it and drops its id by hand,
    // in that order.
    device.SetRenderTargetsImpl(GfxRenderTargetSetup());
    TexturesMetal::DeleteTexture(backBuffer.textureID);
}
