/*
 * Checks the copy and conversion functions against a device that records calls as text. Each test
 * builds small textures with known bytes, calls an entry point, and then compares the error log,
 * the CPU pixels and the recorded device calls. The fixture installs the device and adjusts the
 * global capabilities for each test, then restores them, so tests do not influence one another.
 * Refusals are run from tables that clear the log before each row, which lets a row demand exactly
 * one message.
 */
#include "Runtime/GfxDevice/TextureCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// A texture device that writes down every copy it is asked for, one line each.
class CopyRecordingDevice : public TextureTestDevice
{
public:
    // The first word names the kind of copy, followed by the source id and the destination id.
    void CopyTexture(TextureID source, TextureID destination) override { copies.push_back(Format("whole %u %u", source.m_ID, destination.m_ID)); }
    // Records id, element, mip and mip count, first for the source and then for the destination.
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, TextureID destination,
        int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount) override
    {
        copies.push_back(Format("element %u %d %d %d %u %d %d %d", source.m_ID, sourceElement, sourceMip, sourceMipCount, destination.m_ID,
            destinationElement, destinationMip, destinationMipCount));
    }
    // The two mip counts are left unnamed and do not appear in the recorded line. The order is
    // source id, element, mip, x, y, width, height, then destination id, element, mip, x, y.
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t, int32_t x, int32_t y, int32_t width, int32_t height,
        TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t, int32_t destinationX, int32_t destinationY) override
    {
        copies.push_back(Format("region %u %d %d %d %d %d %d %u %d %d %d %d", source.m_ID, sourceElement, sourceMip, x, y, width, height,
            destination.m_ID, destinationElement, destinationMip, destinationX, destinationY));
    }

    // In call order; a test that expects a refusal checks that this has not grown.
    std::vector<std::string> copies;

private:
    // The characters are copied into the returned std::string before the temporary from
    // FormatString goes away.
    template<class... Args>
    static std::string Format(const char* format, Args... args) { return FormatString(format, args...).c_str(); }
};

class TextureCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Only one device can be installed. Skipping here leaves m_Device null, which is how
        // TearDown knows that there is nothing to undo.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        // Saved before the device is set up and before the tests change the capabilities, so
        // TearDown can put the original values back.
        m_Caps = std::make_unique<GraphicsCaps>(GetGraphicsCaps());
        m_Device = NewObjectWithLabel<CopyRecordingDevice>(kMemGfxDevice);
        // From here the engine holds the device and DestroyGfxDevice ends it; m_Device is just a
        // pointer for reading the recorded copies.
        InitializeGfxDevice(m_Device);
        AllowTestRenderTextures();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The array and volume tests need these capabilities. The size limit is only ever raised,
        // so a larger existing limit stays.
        caps.has3DAndArrayTextures = true;
        caps.maxTextureArraySlices = 16;
        caps.maxTextureSize = std::max(caps.maxTextureSize, 1024);
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // Pooled render textures are released while the device they were made on still exists; the
        // capabilities are restored last.
        GetRenderBufferManager().ReleaseAll();
        DestroyGfxDevice();
        GetGraphicsCaps() = *m_Caps;
    }

    // A readable 2D texture whose level-0 bytes count up from `seed`.
    static void Init2D(Texture2D& texture, int32_t size, TextureFormat format, bool mips, uint8_t seed)
    {
        // ASSERT leaves only this helper, not the calling test, which is also why the function
        // returns void.
        ASSERT_TRUE(texture.InitTexture(size, size, format, mips ? Texture2D::kMipmapMask : 0));
        SharedTextureData& data = *texture.GetSharedTextureData();
        // The cast wraps at 256, so seed 1 gives 1, 2, ... 255, 0, 1 and so on. Different seeds
        // make two textures of one format differ from the first byte.
        for (uint64_t i = 0; i < data.imageSize; ++i)
            data.pixels[i] = uint8_t(seed + i);
    }

    // Leaves warnings out, so a test can require no errors and still look for a warning in the
    // log.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> messages;
        for (const RecordedLogEntry& entry : m_Log.OfType(kLogTypeError))
            messages.push_back(entry.message);
        return messages;
    }

    CopyRecordingDevice* m_Device = nullptr;
    std::unique_ptr<GraphicsCaps> m_Caps;
    LogRecorder m_Log;
};

// The self-copy passes the dimension, size and mip tests before it is refused, so its message
// shows that the identity check was reached.
TEST_F(TextureCopyTest, WholeCopyOntoItselfIsRefusedAndAnEqualTextureIsCopiedWithItsPixels)
{
    ScopedTexture<Texture2D> source, destination;
    // Seeds 1 and 100 make the two buffers differ at first, so equal bytes after the copy can only
    // come from the copy.
    Init2D(*source, 16, kTexFormatRGBA32, false, 1);
    Init2D(*destination, 16, kTexFormatRGBA32, false, 100);

    EXPECT_FALSE(Graphics::CopyTexture(source.texture, source.texture));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
    // The log must name the texture concerned, not just carry the right text.
    EXPECT_EQ(m_Log.entries[0].instanceID, source->GetInstanceID());
    EXPECT_TRUE(m_Device->copies.empty());

    EXPECT_TRUE(Graphics::CopyTexture(source.texture, destination.texture));
    const SharedTextureData& from = *source->GetSharedTextureData();
    const SharedTextureData& to = *destination->GetSharedTextureData();
    EXPECT_EQ(std::memcmp(from.pixels.data(), to.pixels.data(), size_t(from.imageSize)), 0);
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0], FormatString("whole %u %u", source->GetTextureID().m_ID, destination->GetTextureID().m_ID).c_str());
}

// Each row passes the checks that come before the one it aims at, so the table also fixes their
// order. The mipped texture, for example, also has more data than the base, yet the mip count is
// what gets reported.
TEST_F(TextureCopyTest, WholeCopyRefusalsComeInOrderAndCopyNothing)
{
    ScopedTexture<Texture2D> base, smaller, mipped, otherFormat;
    Init2D(*base, 16, kTexFormatRGBA32, false, 1);
    Init2D(*smaller, 8, kTexFormatRGBA32, false, 2);
    Init2D(*mipped, 16, kTexFormatRGBA32, true, 3);
    Init2D(*otherFormat, 16, kTexFormatRGB565, false, 4);
    // A snapshot of the destination in the last row, the one case that gets as far as comparing
    // CPU data.
    const std::vector<uint8_t> before(otherFormat->GetSharedTextureData()->pixels.begin(), otherFormat->GetSharedTextureData()->pixels.end());
    const struct
    {
        Texture* source;
        Texture* destination;
        const char* message;
    } cases[] = {
        {nullptr, base.texture, "Graphics.CopyTexture called with null source texture"},
        {base.texture, nullptr, "Graphics.CopyTexture called with null destination texture"},
        {base.texture, smaller.texture, "Graphics.CopyTexture called with mismatching texture sizes (src 16x16x1 dst 8x8x1)"},
        {base.texture, mipped.texture, "Graphics.CopyTexture called with mismatching mip counts (src 1 dst 5)"},
        {base.texture, otherFormat.texture,
            "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=1024 dstsize=512)"},
    };
    for (const auto& c : cases)
    {
        m_Log.entries.clear();
        EXPECT_FALSE(Graphics::CopyTexture(c.source, c.destination)) << c.message;
        ASSERT_EQ(Errors().size(), 1u) << c.message;
        EXPECT_EQ(Errors()[0], c.message);
    }
    // Checked once after the loop, so it covers all the rows together.
    EXPECT_TRUE(m_Device->copies.empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), otherFormat->GetSharedTextureData()->pixels.begin()));
}

// Source and destination are the same texture throughout, which is allowed while the elements
// differ.
TEST_F(TextureCopyTest, ElementOfAnArrayCopiesOntoAnotherElementOfTheSameArray)
{
    ScopedTexture<Texture2DArray> array;
    ASSERT_TRUE(array->InitTexture(8, 8, 3, kTexFormatRGBA32, false));
    // 8 * 8 * 4 = 256 bytes, so slice 1 starts at byte 256 of the pixel data, where the loop
    // writes its pattern.
    const size_t slice = size_t(array->GetSliceSize());
    for (size_t i = 0; i < slice; ++i)
        array->GetPixelData()[slice + i] = uint8_t(i * 7);

    EXPECT_TRUE(Graphics::CopyTextureElement(array.texture, 1, array.texture, 0));
    EXPECT_EQ(std::memcmp(array->GetPixelData(), array->GetPixelData() + slice, slice), 0);
    ASSERT_EQ(m_Device->copies.size(), 1u);
    // Reads as element 1, mip 0 of 1, onto element 0, mip 0 of 1. One mip means that the element
    // copy made a single device call.
    EXPECT_EQ(m_Device->copies[0], FormatString("element %u 1 0 1 %u 0 0 1", array->GetTextureID().m_ID, array->GetTextureID().m_ID).c_str());

    // The array has 3 elements and 1 mip. The first row has valid indices and fails on identity
    // alone; each of the others puts one index out of range, with -1 covering the lower bound.
    const struct
    {
        int32_t sourceElement, sourceMip, destinationElement, destinationMip;
        const char* message;
    } refusals[] = {
        {0, 0, 0, 0, "Graphics.CopyTexture called with identical source and destination element (srcElement 0, srcMip 0, dstElement 0, dstMip 0)."},
        {3, 0, 0, 0, "Graphics.CopyTexture called with invalid source element index (got 3, have 3 elements/layers)"},
        {0, 0, -1, 0, "Graphics.CopyTexture called with invalid destination element index (got -1, have 3 elements/layers)"},
        {0, 1, 1, 0, "Graphics.CopyTexture called with invalid source mip level (got 1, have 1 mips)"},
        {0, 0, 1, 2, "Graphics.CopyTexture called with invalid destination mip level (got 2, have 1 mips)"},
    };
    for (const auto& r : refusals)
    {
        m_Log.entries.clear();
        EXPECT_FALSE(Graphics::CopyTextureMip(array.texture, r.sourceElement, r.sourceMip, array.texture, r.destinationElement, r.destinationMip));
        ASSERT_EQ(Errors().size(), 1u) << r.message;
        EXPECT_EQ(Errors()[0], r.message);
    }
    // Still the one copy from before the table: no refused row reached the device.
    EXPECT_EQ(m_Device->copies.size(), 1u);
}

// A full chain from 256 down to 1 has 9 levels. The copies that span the chain need equal counts,
// while the single-mip copy looks only at the sizes of the two levels named.
TEST_F(TextureCopyTest, NineMipsOntoOneFailWholeButMipZeroCopies)
{
    ScopedTexture<Texture2D> mipped, single;
    Init2D(*mipped, 256, kTexFormatRGBA32, true, 5);
    Init2D(*single, 256, kTexFormatRGBA32, false, 9);
    ASSERT_EQ(mipped->GetMipmapCount(), 9);

    EXPECT_FALSE(Graphics::CopyTexture(mipped.texture, single.texture));
    // The count is compared before the loop over the mips starts, so not even mip 0 is copied, and
    // the text is the same as for the whole copy.
    EXPECT_FALSE(Graphics::CopyTextureElement(mipped.texture, 0, single.texture, 0));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Graphics.CopyTexture called with mismatching mip counts (src 9 dst 1)");
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_TRUE(m_Device->copies.empty());

    EXPECT_TRUE(Graphics::CopyTextureMip(mipped.texture, 0, 0, single.texture, 0, 0));
    // Compares the 262144 bytes of mip 0 only, as the mipped texture's data goes on with smaller
    // levels.
    EXPECT_EQ(std::memcmp(mipped->GetSharedTextureData()->pixels.data(), single->GetSharedTextureData()->pixels.data(), 256 * 256 * 4), 0);
    ASSERT_EQ(m_Device->copies.size(), 1u);
    // The counts 9 and 1 are passed on as they are, although just one level is copied.
    EXPECT_EQ(m_Device->copies[0], FormatString("element %u 0 0 9 %u 0 0 1", mipped->GetTextureID().m_ID, single->GetTextureID().m_ID).c_str());

    // Mip 1 of the chain is 128 wide: it cannot land on a 256-wide mip 0.
    EXPECT_FALSE(Graphics::CopyTextureMip(mipped.texture, 0, 1, single.texture, 0, 0));
    EXPECT_EQ(Errors().back(), "Graphics.CopyTexture called with mismatching sizes (src 128x128 dst 256x256)");
}

// Covers two sides of the CPU step: finding the right bytes inside a volume, and refusing levels
// of equal size whose byte counts differ.
TEST_F(TextureCopyTest, MipCopiesCarryTheirElementsPixelsAndRefuseUnequalData)
{
    // Volume mips are whole volumes: slice 1 of mip 1 lies after all of mip 0.
    ScopedTexture<Texture3D> volume, flat;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    ASSERT_TRUE(flat->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    // Mip 0 is 4 * 4 * 4 texels of 4 bytes, 256 in all, and one slice of mip 1 is 16 bytes. The
    // pattern therefore goes to byte 256 + 16 = 272.
    const size_t mip0 = 4 * 4 * 4 * 4, slice1 = 2 * 2 * 4;
    for (size_t i = 0; i < slice1; ++i)
        volume->GetPixelData()[mip0 + slice1 + i] = uint8_t(200 + i);
    // Mip 1 of the 4x4x4 volume measures 2x2, the same as mip 0 of the flat one, so the sizes
    // agree though the levels do not.
    EXPECT_TRUE(Graphics::CopyTextureMip(volume.texture, 1, 1, flat.texture, 0, 0));
    EXPECT_EQ(std::memcmp(flat->GetPixelData(), volume->GetPixelData() + mip0 + slice1, slice1), 0);

    ScopedTexture<Texture2D> rgba, rgb565;
    Init2D(*rgba, 8, kTexFormatRGBA32, false, 1);
    Init2D(*rgb565, 8, kTexFormatRGB565, false, 2);
    // Both are 8x8, so the size check passes; 8 * 8 * 4 = 256 bytes against 8 * 8 * 2 = 128 is
    // what stops the copy.
    EXPECT_FALSE(Graphics::CopyTextureMip(rgba.texture, 0, 0, rgb565.texture, 0, 0));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? (srcsize=256 dstsize=128)");
    EXPECT_EQ(m_Device->copies.size(), 1u) << "only the volume copy reached the device";
}

TEST_F(TextureCopyTest, RegionCopiesPixelsAndRefusesRegionsThatDoNotFit)
{
    ScopedTexture<Texture2D> source, destination;
    Init2D(*source, 256, kTexFormatRGBA32, false, 0);
    Init2D(*destination, 256, kTexFormatRGBA32, false, 0);
    // The destination starts at zero, so a texel written outside the region would show.
    std::memset(destination->GetSharedTextureData()->pixels.data(), 0, 256 * 256 * 4);

    // Takes 4x2 texels at (3, 2) in the source to (10, 20) in the destination.
    EXPECT_TRUE(Graphics::CopyTextureRegion(source.texture, 0, 0, 3, 2, 4, 2, destination.texture, 0, 0, 10, 20));
    const uint8_t* from = source->GetSharedTextureData()->pixels.data();
    const uint8_t* to = destination->GetSharedTextureData()->pixels.data();
    // Each row is compared over 4 texels, 16 bytes. Row r of a 256-wide RGBA32 image starts at
    // byte r * 256 * 4.
    for (int32_t row = 0; row < 2; ++row)
        EXPECT_EQ(std::memcmp(to + ((20 + row) * 256 + 10) * 4, from + ((2 + row) * 256 + 3) * 4, 16), 0) << row;
    // Rows 20 and 21 were written, so row 22 is the first one below; columns 10 to 13 were
    // written, so column 14 is the first one to the right.
    EXPECT_EQ(to[(22 * 256 + 10) * 4], 0) << "the row below the region is left alone";
    EXPECT_EQ(to[(20 * 256 + 14) * 4], 0) << "the texel right of the region is left alone";
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0], FormatString("region %u 0 0 3 2 4 2 %u 0 0 10 20", source->GetTextureID().m_ID, destination->GetTextureID().m_ID).c_str());

    // Taken after the successful copy, so the comparison at the end looks for changes made by the
    // refused ones.
    const std::vector<uint8_t> before(to, to + 256 * 256 * 4);
    const struct
    {
        int32_t sourceX, sourceY, width, height, destinationX, destinationY;
        const char* message;
    } refusals[] = {
        {250, 0, 10, 1, 0, 0,
            "Graphics.CopyTexture called with region not fitting in source element (srcX 250, srcY 0, srcWidth 10, srcHeight 1, srcMip 0)"},
        {0, 0, 4, 4, 0, -1,
            "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY 0, srcWidth 4, srcHeight 4, dstX 0, dstY -1)"},
        {0, 0, 4, 4, 254, 0,
            "Graphics.CopyTexture called with region not fitting in destination element (dstX 254, dstY 0, srcWidth 4, srcHeight 4, dstMip 0)"},
        // Sums that wrap round in 32 bits.
        {INT_MAX - 5, 0, 10, 1, 0, 0,
            "Graphics.CopyTexture called with region not fitting in source element (srcX 2147483642, srcY 0, srcWidth 10, srcHeight 1, srcMip 0)"},
        {0, 0, 10, 1, INT_MAX - 5, 0,
            "Graphics.CopyTexture called with region not fitting in destination element (dstX 2147483642, dstY 0, srcWidth 10, srcHeight 1, dstMip 0)"},
        {0, 0, 1, INT_MAX, 0, 0,
            "Graphics.CopyTexture called with region not fitting in source element (srcX 0, srcY 0, srcWidth 1, srcHeight 2147483647, srcMip 0)"},
    };
    for (const auto& r : refusals)
    {
        m_Log.entries.clear();
        EXPECT_FALSE(Graphics::CopyTextureRegion(source.texture, 0, 0, r.sourceX, r.sourceY, r.width, r.height, destination.texture, 0, 0, r.destinationX,
            r.destinationY));
        ASSERT_EQ(Errors().size(), 1u) << r.message;
        EXPECT_EQ(Errors()[0], r.message);
    }
    // The count from the first copy has not changed, so no refused region reached the device.
    EXPECT_EQ(m_Device->copies.size(), 1u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), to));
}

// A compressed region is no error: the function returns true, the GPU copy is issued, and the
// destination's CPU pixels keep their old bytes.
TEST_F(TextureCopyTest, CompressedRegionWarnsAndStillCopiesOnTheGPU)
{
    ScopedTexture<Texture2D> source, destination;
    Init2D(*source, 16, kTexFormatDXT1, false, 1);
    Init2D(*destination, 16, kTexFormatDXT1, false, 50);
    const std::vector<uint8_t> before(destination->GetSharedTextureData()->pixels.begin(), destination->GetSharedTextureData()->pixels.end());

    // Offsets and sizes are multiples of 4, the block size of DXT1.
    EXPECT_TRUE(Graphics::CopyTextureRegion(source.texture, 0, 0, 4, 4, 8, 8, destination.texture, 0, 0, 0, 0));
    EXPECT_TRUE(Errors().empty());
    const std::vector<RecordedLogEntry> warnings = m_Log.OfType(kLogTypeWarning);
    // One warning though both textures are compressed, because the source is tested first and ends
    // the CPU step.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format 10)");
    EXPECT_EQ(warnings[0].instanceID, source->GetInstanceID());
    EXPECT_EQ(m_Device->copies.size(), 1u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), destination->GetSharedTextureData()->pixels.begin()));
}

// The same pair is copied twice, once with a quarter of the area and once whole, so the region
// size alone decides the outcome.
TEST_F(TextureCopyTest, DepthRenderTextureCopiesOnlyAsAWholeSubresource)
{
    ScopedTexture<RenderTexture> depth, target;
    for (RenderTexture* texture : {depth.texture, target.texture})
    {
        texture->SetWidth(32);
        texture->SetHeight(32);
    }
    // The colour format makes the source count as a depth render texture, which sends the copy
    // down the whole-subresource path.
    depth->SetColorFormat(1);
    target->SetColorFormat(1);

    EXPECT_FALSE(Graphics::CopyTextureRegion(depth.texture, 0, 0, 0, 0, 16, 16, target.texture, 0, 0, 0, 0));
    EXPECT_EQ(Errors().back(), "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
    EXPECT_TRUE(m_Device->copies.empty());

    EXPECT_TRUE(Graphics::CopyTextureRegion(depth.texture, 0, 0, 0, 0, 32, 32, target.texture, 0, 0, 0, 0));
    ASSERT_EQ(m_Device->copies.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the string. It shows that
    // the region call was turned into an element copy.
    EXPECT_EQ(m_Device->copies[0].rfind("element ", 0), 0u);
}

// The log is not cleared between the three refusals, so each check reads the newest entry and the
// total is compared at the end.
TEST_F(TextureCopyTest, ConvertTextureRefusesRenderTargetsUnsupportedFormatsAndDevicesWithoutCopies)
{
    ScopedTexture<Texture2D> source, compressed;
    ScopedTexture<RenderTexture> renderTarget;
    Init2D(*source, 16, kTexFormatRGBA32, false, 1);
    Init2D(*compressed, 16, kTexFormatDXT1, false, 1);
    // The mask must not be 0 here, or the first two calls would stop at the missing-support check
    // and never reach their own.
    GetGraphicsCaps().textureCopyMask = 31;

    EXPECT_FALSE(Graphics::ConvertTexture(source.texture, 0, renderTarget.texture, 0));
    EXPECT_EQ(Errors().back(), "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.");
    // The message belongs to the destination, the texture that has the wrong type.
    EXPECT_EQ(m_Log.entries.back().instanceID, renderTarget->GetInstanceID());

    // Format 10 has no entry in the conversion table, so the call is refused before a temporary is
    // borrowed.
    EXPECT_FALSE(Graphics::ConvertTexture(source.texture, 0, compressed.texture, 0));
    EXPECT_EQ(Errors().back(),
        "Unsupported destination format in Graphics.ConvertTexture (10). This is likely because the device does not support this format as a rendertarget "
        "format.");

    // With the mask at 0 the same arguments fail earlier and with a different message, as support
    // is tested first.
    GetGraphicsCaps().textureCopyMask = 0;
    EXPECT_FALSE(Graphics::ConvertTexture(source.texture, 0, compressed.texture, 0));
    EXPECT_EQ(Errors().back(), "Graphics.ConvertTexture is not supported on the target device.");
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_TRUE(m_Device->copies.empty());
}

// Follows a successful conversion from the draw to the release, with a source that has no mips and
// a destination that has them; the chain has to come from the temporary.
TEST_F(TextureCopyTest, ConvertTextureCopiesEveryMipOfItsTemporaryAndGivesItBack)
{
    ScopedTexture<Texture2D> source, destination;
    Init2D(*source, 16, kTexFormatRGBA32, false, 1);
    Init2D(*destination, 16, kTexFormatRGB565, true, 2);
    GetGraphicsCaps().textureCopyMask = 31;
    // Set beforehand so that the last check can tell whether the state was put back after the
    // draw.
    m_Device->SetSRGBWrite(true);

    EXPECT_TRUE(Graphics::ConvertTexture(source.texture, 0, destination.texture, 0));
    // A 16x16 chain has 5 levels, and each is a device copy of its own.
    ASSERT_EQ(m_Device->copies.size(), 5u);
    for (int32_t mip = 0; mip < 5; ++mip)
    {
        // The temporary's id is not known to the test, so the expected text starts after it and is
        // searched for within the line. For mip 2 it reads element 0, mip 2 of 5, the
        // destination's id, then the same again.
        const std::string expected = FormatString(" 0 %d 5 %u 0 %d 5", mip, destination->GetTextureID().m_ID, mip).c_str();
        EXPECT_NE(m_Device->copies[mip].find(expected), std::string::npos) << m_Device->copies[mip];
    }
    // A temporary that was not handed back would still be counted as lent.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), 0u);
    EXPECT_TRUE(m_Device->GetSRGBWrite()) << "the device's sRGB writes are as before";
}
}
