/*
 * Checks the cube texture against a recording test device, and the crunch unpacking against a
 * decoder double. The cube tests fill the faces with colours that tell them apart, so a wrong face
 * offset shows as a wrong byte in the mips or the upload. The crunch tests install a function
 * table whose lambdas read and record through g_Double, which has to point at the fixture's
 * m_Double while the table is in use. Its fields are set before a call to choose the header, the
 * bytes written and the step that fails.
 */
#include "Runtime/Graphics/Textures/CubemapTexture.h"

#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/TextureCodecs/CrunchDecompressor.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
class CubemapTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        // Level 1 is the restricted NPOT support: enough for a single level, too little for a
        // chain. The limits are set after the base SetUp, and are left alone when there is no
        // device.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 2048;
        caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 1;
    }
};

// Fills level 0 of every face with its own RGBA colour (face index in red, 40 × index in green).
void FillFaces(Cubemap& cube)
{
    SharedTextureData& data = *cube.GetSharedTextureData();
    const uint64_t level0 = CalculateImageSize(data.width, data.height, data.format);
    for (int32_t face = 0; face < 6; ++face)
    {
        // Faces are imageSize apart, which includes the lower levels; those stay unfilled here for
        // RebuildMipMap to produce.
        uint8_t* pixels = data.pixels.data() + face * data.imageSize;
        for (uint64_t i = 0; i < level0; i += 4)
        {
            const uint8_t colour[4] = {uint8_t(face), uint8_t(40 * face), 200, 255};
            memcpy(pixels + i, colour, 4);
        }
    }
}
}

TEST_F(CubemapTest, InitTextureRefusesUnsquareAndUnsupportedSizes)
{
    struct Case
    {
        int32_t width, height, flags;
        const char* message;   // null: accepted
    };
    // 64x32 has power-of-two sides and so gets as far as the square check. The two 48x48 rows
    // differ only in the mip flag, which decides between refused and accepted.
    const Case cases[] = {
        {64, 32, 0, "Cubemap faces must be square"},
        {48, 48, Texture2D::kMipmapMask, "NPOT Cubemaps are not supported"},
        {48, 48, 0, nullptr},
        {16, 16, Texture2D::kMipmapMask, nullptr},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<Cubemap> cube;
        LogRecorder log;
        // Passed explicitly because the NPOT check looks at mipCount, not at the flags; -1 would
        // count as a single level.
        const int32_t mipCount = (test.flags & Texture2D::kMipmapMask) != 0 ? CalculateFullMipCount(test.width, test.height) : -1;
        const bool accepted = cube->InitTexture(test.width, test.height, kTexFormatRGBA32, test.flags, 1, mipCount);
        EXPECT_EQ(accepted, test.message == nullptr) << test.width << "x" << test.height;
        if (test.message != nullptr)
        {
            EXPECT_EQ(log.WithPrefix(test.message).size(), 1u) << test.message;
            EXPECT_EQ(cube->GetSharedTextureData(), nullptr);
        }
        else
        {
            ASSERT_NE(cube->GetSharedTextureData(), nullptr);
            EXPECT_EQ(cube->GetSharedTextureData()->imageCount, 6);
        }
    }
}

TEST_F(CubemapTest, RebuiltMipsKeepEachFacesColourAndBlockFormatsOnlyLog)
{
    ScopedTexture<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    FillFaces(*cube);
    cube->RebuildMipMap();
    const SharedTextureData& data = *cube->GetSharedTextureData();
    ASSERT_EQ(data.mipCount, 3);
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t level = 1; level < 3; ++level)
        {
            // Each face has one colour, so averaging within it changes nothing; mixing in pixels
            // of a neighbouring face would shift red and green.
            const uint8_t* pixel = data.pixels.data() + face * data.imageSize + CalculateMipMapOffset(4, 4, kTexFormatRGBA32, level);
            EXPECT_EQ(pixel[0], face) << "face " << face << " level " << level;
            EXPECT_EQ(pixel[1], 40 * face) << "face " << face << " level " << level;
        }

    ScopedTexture<Cubemap> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT5, Texture2D::kMipmapMask));
    const dynamic_array<uint8_t>& pixels = compressed->GetSharedTextureData()->pixels;
    const std::vector<uint8_t> before(pixels.begin(), pixels.end());
    LogRecorder log;
    compressed->RebuildMipMap();
    EXPECT_EQ(log.WithPrefix("Rebuilding mipmaps of compressed textures is not supported").size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), before);
}

TEST_F(CubemapTest, UploadSendsSixFacesAndANonReadableCubeDropsItsData)
{
    for (const bool readable : {true, false})
    {
        Device().cubeUploads.clear();
        ScopedTexture<Cubemap> cube;
        ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
        cube->SetIsReadable(readable);
        FillFaces(*cube);
        // Read before the upload, since the non-readable cube has no data afterwards.
        const uint64_t faceSize = cube->GetSharedTextureData()->imageSize;
        cube->UploadTexture();
        ASSERT_EQ(Device().cubeUploads.size(), 1u);
        const TextureTestDevice::Upload& upload = Device().cubeUploads[0];
        EXPECT_EQ(upload.bytes.size(), 6 * faceSize);
        // The test device records the face size as depth: 64 + 16 + 4 = 84 bytes, so 504 for the
        // cube.
        EXPECT_EQ(uint64_t(upload.depth), faceSize);
        EXPECT_EQ(upload.width, 4);
        EXPECT_EQ(upload.mipCount, 3);
        EXPECT_EQ(upload.format, 8);
        // Byte 420 is the red value of face 5's first pixel, so the last face must sit at the
        // right offset.
        EXPECT_EQ(upload.bytes[5 * faceSize], 5);
        EXPECT_TRUE(cube->IsUploaded());
        EXPECT_EQ(cube->GetSettings().m_WrapW, 1);
        EXPECT_EQ(cube->GetSharedTextureData() != nullptr, readable);
    }

    // A cube without its faces logs and sends the device nothing.
    Device().cubeUploads.clear();
    ScopedTexture<Cubemap> empty;
    LogRecorder log;
    empty->UploadTexture();
    EXPECT_EQ(log.WithPrefix("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6").size(), 1u);
    EXPECT_TRUE(Device().cubeUploads.empty());
    EXPECT_FALSE(empty->IsUploaded());
}

TEST_F(CubemapTest, SourceTexturesReadBackAtTheStoredCount)
{
    ScopedTexture<Cubemap> cube;
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, 0));
    FillFaces(*cube);
    // Three differs from the six a new Cubemap starts with, so a reader that ignored the stored
    // count would show up in the text from describe.
    cube->GetSourceTexturesForEdit().resize_initialized(3);
    // Puts into text what must survive the round trip: width, source count and the pixel bytes, 2
    // x 2 x 4 x 6 = 96 of them.
    auto describe = [](Cubemap& read) {
        std::ostringstream text;
        const SharedTextureData* data = read.GetSharedTextureData();
        text << read.GetDataWidth() << " sources " << read.GetSourceTextures().size();
        if (data != nullptr)
            for (size_t i = 0; i < data->pixels.size() && i < size_t(data->imageSize * 6); ++i)
                text << " " << int(data->pixels[i]);
        return text.str();
    };
    auto make = []() { return static_cast<Cubemap*>(Object::Produce(&Cubemap::s_TypeRecord, &Cubemap::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault)); };
    CheckObjectThroughEverySerializer(*cube, make, describe);
}

// A crunch decoder double: its header and its failures are set per test; each unpacked level of
// each face is filled with the level number plus one, and every call is recorded.
namespace
{
struct CrunchDouble
{
    crnd_texture_info info;
    bool infoReadable = true;
    // Levels count from 0, so -1 matches none.
    int32_t failLevel = -1;
    bool failEnd = false;
    std::vector<std::vector<uint8_t*> > levelDestinations;
    std::vector<uint32_t> rowPitches;
    // Rows of blocks to fill per level; a level left at 0 is recorded but gets no bytes.
    uint32_t blockRows[16] = {};
};
CrunchDouble* g_Double = nullptr;
int g_Context = 0;

const CrunchDecompressorFunctions kDoubleFunctions = {
    [](const void*, uint32_t) -> crnd_unpack_context { return &g_Context; },
    [](const void*, uint32_t, crnd_texture_info* info) {
        *info = g_Double->info;
        return g_Double->infoReadable;
    },
    [](crnd_unpack_context, void** destinations, uint32_t, uint32_t rowPitch, uint32_t level) {
        if (int32_t(level) == g_Double->failLevel)
            return false;
        std::vector<uint8_t*> faces;
        for (uint32_t face = 0; face < g_Double->info.m_faces; ++face)
        {
            faces.push_back(static_cast<uint8_t*>(destinations[face]));
            // Level plus one keeps level 0 apart from zeroed memory. With a pitch of 32 and 2
            // block rows this writes 64 bytes, so a wrong pitch would fill the wrong number of
            // bytes.
            memset(destinations[face], int(level + 1), rowPitch * g_Double->blockRows[level]);
        }
        g_Double->levelDestinations.push_back(faces);
        g_Double->rowPitches.push_back(rowPitch);
        return true;
    },
    [](crnd_unpack_context) { return !g_Double->failEnd; },
};

class CrunchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This value passes the version check in DecompressCrunchTexture. m_faces must match the
        // face count passed there, as the double loops over it to read the destinations.
        m_Double.info.m_userdata0 = 1;
        m_Double.info.m_faces = 6;
        m_Double.info.m_format = 2;   // DXT5 blocks
        g_Double = &m_Double;
        SetCrunchDecompressorFunctions(&kDoubleFunctions);
    }
    void TearDown() override
    {
        // Take the table out before clearing g_Double, which the lambdas dereference.
        SetCrunchDecompressorFunctions(nullptr);
        g_Double = nullptr;
    }

    CrunchDouble m_Double;
    // The double never reads these bytes; just a non-null pointer and the size of 8 count.
    const uint8_t m_File[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};
}

TEST_F(CrunchTest, FacesLieAFullChainApartWithBlockRowPitches)
{
    // 8x8 DXT5: levels of 64, 16 and 16 bytes (2x2, 1x1 and 1x1 blocks); a full chain has 4 levels.
    m_Double.blockRows[0] = 2;
    m_Double.blockRows[1] = 1;
    uint64_t size = sizeof(m_File);
    TextureFormat format = -1;
    uint8_t* output = DecompressCrunchTexture(m_File, size, format, 2, 8, 8, 6, kMemTempAlloc);
    ASSERT_NE(output, nullptr);
    const uint64_t stride = CalculateFullMipChainSize(8, 8, kTexFormatDXT5);
    EXPECT_EQ(stride, 64u + 16 + 16 + 16);
    EXPECT_EQ(size, stride * 6);
    EXPECT_EQ(format, kTexFormatDXT5);
    ASSERT_EQ(m_Double.levelDestinations.size(), 2u);
    // (8 + 3) / 4 = 2 blocks of 16 bytes give 32; the 4-wide level has one block, hence 16.
    EXPECT_EQ(m_Double.rowPitches, (std::vector<uint32_t> {32, 16}));
    for (uint32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(m_Double.levelDestinations[0][face], output + face * stride);
        EXPECT_EQ(m_Double.levelDestinations[1][face], output + face * stride + 64);
        // Byte 63 is the last of level 0 and byte 64 the first of level 1, so the two meet without
        // gap or overlap.
        EXPECT_EQ(output[face * stride + 63], 1);
        EXPECT_EQ(output[face * stride + 64], 2);
    }
    FreeWithLabel(output, kMemTempAlloc);
}

TEST_F(CrunchTest, FailuresAreLoggedAndGiveNothing)
{
    struct Case
    {
        uint32_t userData;
        bool infoReadable;
        int32_t failLevel;
        bool failEnd;
        const char* message;
    };
    // The unpacking failure comes at level 1, after level 0 has succeeded, so the output is given
    // up part-way through the chain.
    const Case cases[] = {
        {1, true, -1, false, "Failed getting crunch texture info."},   // crunch format 3 with no caller format
        {0, true, -1, false, "The texture could not be loaded because it has been encoded with an older version of Crunch."},
        {1, false, -1, false, "Failed getting crunch texture info."},
        {1, true, 1, false, "Failed unpacking crunch mip level."},
        {1, true, -1, true, "Failed crunch end."},
    };
    for (const Case& test : cases)
    {
        m_Double.info.m_userdata0 = test.userData;
        m_Double.infoReadable = test.infoReadable;
        m_Double.failLevel = test.failLevel;
        m_Double.failEnd = test.failEnd;
        const bool noFormat = &test == &cases[0];
        // Format 3 maps to no texture format and so leans on the caller's, which is -1 in this
        // row. Format 2 brings its own, so the other rows do not fail for want of a format.
        m_Double.info.m_format = noFormat ? 3 : 2;
        uint64_t size = sizeof(m_File);
        TextureFormat format = noFormat ? -1 : 12;
        LogRecorder log;
        EXPECT_EQ(DecompressCrunchTexture(m_File, size, format, 2, 8, 8, 6, kMemTempAlloc), nullptr) << test.message;
        EXPECT_EQ(log.WithPrefix(test.message).size(), 1u) << test.message;
        // The unpacked size is written only at the very end, so a failure leaves the 8 that was
        // passed in.
        EXPECT_EQ(size, sizeof(m_File)) << test.message;
    }
}

TEST_F(CrunchTest, CrunchedCubesUploadTheirUnpackedFaces)
{
    ScopedTextureTestDevice device;
    m_Double.blockRows[0] = 1;
    m_Double.info.m_format = 0;   // DXT1 blocks
    // Levels 4x4, 2x2 and 1x1 take one 8-byte block each: 24 bytes a face and 144 for the cube,
    // though only the first level is unpacked.
    uint64_t faceSize = CalculateFullMipChainSize(4, 4, kTexFormatDXT1);
    ASSERT_TRUE(UploadCubemapData(TextureID(5), m_File, sizeof(m_File), sizeof(m_File), 4, 4, 1, 97, kUploadCrunched | kUploadKeepsSource,
        *device.device));
    ASSERT_EQ(device.device->cubeUploads.size(), 1u);
    const TextureTestDevice::Upload& upload = device.device->cubeUploads[0];
    EXPECT_EQ(uint64_t(upload.depth), faceSize);
    EXPECT_EQ(upload.bytes.size(), 6 * faceSize);
    // kUploadKeepsSource has to be gone, because the unpacked buffer is freed once the upload
    // returns.
    EXPECT_EQ(upload.flags, uint32_t(kUploadCrunched));
    EXPECT_EQ(upload.bytes[5 * faceSize], 1);

    m_Double.failLevel = 0;
    LogRecorder log;
    EXPECT_FALSE(UploadCubemapData(TextureID(5), m_File, sizeof(m_File), sizeof(m_File), 4, 4, 1, 97, kUploadCrunched, *device.device));
    EXPECT_EQ(device.device->cubeUploads.size(), 1u);
}
