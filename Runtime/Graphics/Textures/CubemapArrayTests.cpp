/*
 * Exercises cube arrays on a recording test device with fixed limits, so that refusals and their
 * messages come out with known numbers. The tests create a texture, fill or rebuild its faces,
 * apply it and check the upload the device recorded. The reading tests write a valid texture to
 * bytes, patch single 32-bit words at known offsets, read the result into a fresh texture and
 * expect one error and an empty texture. The class registration is checked without a device.
 */
#include "Runtime/Graphics/Textures/CubemapArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Fixes the limits that the expected messages quote: edges up to 2048, and 256 layers, which make
// 42 whole cubes.
class CubemapArrayTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.shaderCapabilities |= kShaderCapabilityCubeMapArrays;
        caps.maxTextureSize = 2048;
        caps.maxTextureArraySlices = 256;
    }
};

// Where the stored fields of an unnamed cube array lie: the empty name, the fallback format and
// the aligned fallback flag come first.
const size_t kStoredCubemapCountOffset = 16;
// Four bytes a field from 12 on: width 12, cube count 16, format 20, mip count 24, data size 28. A
// field added or moved ahead of these shifts them, which the StoredWord checks in the tests are
// there to show.
const size_t kStoredDataSizeOffset = 28;

// Overwrites four bytes in place, in the machine's byte order, so the stored length stays the
// same. The offset must leave four bytes before the end.
void PatchWord(dynamic_array<uint8_t>& bytes, size_t offset, uint32_t value)
{
    memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Copies the bytes out, as they need not be aligned for a direct read. Tests confirm an offset
// with it before they patch there.
uint32_t StoredWord(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Every face of every cube filled with its own colour at each level: face index, level, 7, 9.
void FillFaces(CubemapArray& texture, int32_t levels)
{
    const int32_t width = texture.GetDataWidth();
    for (int32_t face = 0; face < texture.GetImageCount(); ++face)
    {
        uint8_t* start = texture.GetPixelData() + uint64_t(face) * texture.GetFaceSize();
        for (int32_t level = 0; level < levels; ++level)
        {
            // The byte range of one level within its face: for 4 x 4 these are 0-64, 64-80 and
            // 80-84. The level count passed in must not exceed the texture's mip count, or the
            // writes run into the next face, and the texture has to be RGBA32.
            const uint64_t begin = CalculateMipMapOffset(width, width, kTexFormatRGBA32, level);
            const uint64_t end = CalculateMipMapOffset(width, width, kTexFormatRGBA32, level + 1);
            for (uint64_t i = begin; i < end; i += 4)
            {
                const uint8_t colour[4] = {uint8_t(face), uint8_t(level), 7, 9};
                memcpy(start + i, colour, 4);
            }
        }
    }
}
}

TEST(CubemapArrayClass, JoinsTheClassTreeWithoutAnIdOrAName)
{
    const TypeRecord& record = CubemapArray::s_TypeRecord;
    EXPECT_STREQ(record.className, "[UNREGISTERED]");
    EXPECT_EQ(record.persistentTypeID, -1);
    // The parent in the class tree is Texture, although the C++ base is PlainPixelTexture. A
    // search for Texture objects therefore covers cube arrays, and one for Texture2D does not.
    EXPECT_TRUE(record.IsDerivedFrom(&Texture::s_TypeRecord));
    EXPECT_FALSE(record.IsDerivedFrom(&Texture2D::s_TypeRecord));
    EXPECT_EQ(FindTypeByName("CubemapArray", 0), nullptr);
    // -1 stands for having no persistent id, so it must not work as a look-up key.
    EXPECT_EQ(FindTypeByPersistentID(-1), nullptr);
}

TEST_F(CubemapArrayTest, OneCubeOfOneTexelIsSixFacesOfOnesSentToTheDevice)
{
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(1, 1, 1, kTexFormatRGBA32, false));
    EXPECT_EQ(texture->GetDataSize(), 24u);
    EXPECT_EQ(texture->GetFaceSize(), 4u);
    EXPECT_EQ(texture->GetMipmapCount(), 1);
    EXPECT_EQ(texture->GetImageCount(), 6);
    EXPECT_EQ(texture->GetDimension(), 6);
    for (uint64_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetPixelData()[i], 0xFF);

    texture->Apply(false);
    ASSERT_EQ(Device().cubeArrayUploads.size(), 1u);
    const TextureTestDevice::Upload& upload = Device().cubeArrayUploads[0];
    EXPECT_EQ(upload.texture, texture->GetTextureID());
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.depth, 1);
    EXPECT_EQ(upload.format, GetGraphicsFormat(kTexFormatRGBA32, 0));
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(upload.bytes, std::vector<uint8_t>(24, 0xFF));
    EXPECT_EQ(Device().CountCalls(FormatString("UploadTextureCubeArray %u 1x1 1 cubes 4 bytes a face, format %d, 1 mips",
                  texture->GetTextureID().m_ID, upload.format).c_str()), 1);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_NE(texture->GetPixelData(), nullptr) << "a readable texture keeps its pixels";
}

TEST_F(CubemapArrayTest, RefusalsLogAndLeaveTheTextureAsItWas)
{
    struct Case
    {
        const char* name;
        bool supported;
        int32_t width, height, cubemapCount, format;
        const char* message;
    };
    // Each row breaks a single rule, so one error is expected. In the last row a 2048 x 2048 face
    // of 16-byte texels is 64 MiB and 36 faces pass the limit, while five cubes, at 1.875 GiB,
    // would still fit.
    const Case cases[] = {
        {"no device support", false, 4, 4, 1, kTexFormatRGBA32, "TextureCubeArray is not supported on this platform/GPU"},
        {"invalid format", true, 4, 4, 1, 35, "Invalid texture format (35) for TextureCubeArray"},
        {"wide", true, 4096, 4, 1, kTexFormatRGBA32, "TextureCubeArray has out of range width (got 4096 max supported 2048)"},
        {"no height", true, 4, 0, 1, kTexFormatRGBA32, "TextureCubeArray has out of range height (got 0 max supported 2048)"},
        {"no cubes", true, 4, 4, 0, kTexFormatRGBA32, "TextureCubeArray has out of range cubemap count (got 0 max supported 42)"},
        {"more layers than the device has", true, 4, 4, 43, kTexFormatRGBA32,
            "TextureCubeArray has out of range cubemap count (got 43 max supported 42)"},
        // 2048² float faces: 6 cubes need 2.25 GiB.
        {"2 GiB", true, 2048, 2048, 6, kTexFormatRGBAFloat, "TextureCubeArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ScopedTexture<CubemapArray> texture;
        // A valid texture of 6 * 16 = 96 bytes is the state that each refusal has to preserve.
        ASSERT_TRUE(texture->InitTexture(2, 2, 1, kTexFormatRGBA32, false));
        const uint8_t* pixels = texture->GetPixelData();
        // Switched off only after the first InitTexture, which needs the support, and on again
        // right after the refused call, so that the next row can set up its texture.
        if (!test.supported)
            GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityCubeMapArrays);
        LogRecorder log;
        EXPECT_FALSE(texture->InitTexture(test.width, test.height, test.cubemapCount, test.format, false));
        GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCubeMapArrays;
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, test.message);
        // The same address shows that the old buffer was kept, not replaced by another of equal
        // size.
        EXPECT_EQ(texture->GetPixelData(), pixels);
        EXPECT_EQ(texture->GetDataSize(), 96u);
        EXPECT_EQ(texture->GetDataWidth(), 2);
        EXPECT_EQ(texture->GetCubemapCount(), 1);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    }
}

TEST_F(CubemapArrayTest, RebuiltMipsKeepEachFaceColourAndBlockFormatsOnlyLog)
{
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 2, kTexFormatRGBA32, true));
    ASSERT_EQ(texture->GetMipmapCount(), 3);
    EXPECT_EQ(texture->GetFaceSize(), 84u);
    // Colours go into level 0 alone. Levels 1 and 2 still hold the 0xFF fill, so the values
    // checked below have to come from the rebuild.
    FillFaces(*texture, 1);
    texture->Apply(true);
    for (int32_t face = 0; face < 12; ++face)
    {
        // Level 2 starts after 64 + 16 = 80 of the face's 84 bytes. Finding the plain face number
        // there shows that no texel of a neighbouring face was mixed in.
        const uint8_t* level2 = texture->GetPixelData() + uint64_t(face) * 84 + 80;
        EXPECT_EQ(level2[0], face) << "face " << face;
        EXPECT_EQ(level2[1], 0) << "face " << face;
        EXPECT_EQ(level2[3], 9) << "face " << face;
    }
    ASSERT_EQ(Device().cubeArrayUploads.size(), 1u);
    EXPECT_EQ(Device().cubeArrayUploads[0].depth, 2);
    EXPECT_EQ(Device().cubeArrayUploads[0].mipCount, 3);

    ScopedTexture<CubemapArray> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, 1, kTexFormatDXT5, true));
    const std::vector<uint8_t> before(compressed->GetPixelData(), compressed->GetPixelData() + compressed->GetDataSize());
    LogRecorder log;
    compressed->RebuildMipMap();
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_EQ(log.OfType(kLogTypeError)[0].message, "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
    EXPECT_EQ(std::vector<uint8_t>(compressed->GetPixelData(), compressed->GetPixelData() + compressed->GetDataSize()), before);
}

TEST_F(CubemapArrayTest, AnUnreadableTextureDropsItsPixelsAtUploadAndStoresNone)
{
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, 1, kTexFormatRGBA32, false));
    texture->SetIsReadable(false);
    // The upload takes the pixels first; FinishUpload then frees them because the texture is not
    // readable.
    texture->Apply(false);
    ASSERT_EQ(Device().cubeArrayUploads.size(), 1u);
    EXPECT_EQ(texture->GetPixelData(), nullptr);
    EXPECT_EQ(texture->GetDataSize(), 0u);

    // Stored without image data, it reads back with no buffer at all.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);
    ScopedTexture<CubemapArray> read;
    LogRecorder log;
    // Data size and image data length are both stored as 0 here. Transfer accepts an empty length
    // without comparing sizes, hence no error.
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    EXPECT_FALSE(read->IsReadable());
    EXPECT_EQ(read->GetPixelData(), nullptr);
    EXPECT_EQ(read->GetDataSize(), 0u);
}

TEST_F(CubemapArrayTest, StoredFormReadsBackThroughEverySerializer)
{
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 2, kTexFormatRGBA32, true));
    FillFaces(*texture, 3);
    // Covers fields that InitTexture does not set, so that a lost colour space or wrap mode shows
    // in the description.
    texture->SetColorSpaceRaw(1);
    texture->GetSettingsForEdit().m_WrapV = 2;

    TypeTree tree;
    BuildTypeTree(*texture, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        names.push_back(field.Name());
        const bool hidden = names.back() == "m_Width" || names.back() == "m_CubemapCount" || names.back() == "m_MipCount" || names.back() == "m_DataSize";
        // The flag is expected on the four fields for which Transfer passes 0x10 and must be
        // absent from the rest, m_Format included.
        EXPECT_EQ(field.GetNode().m_MetaFlag & 0x10, hidden ? 0x10u : 0u) << names.back();
    }
    const std::vector<std::string> expected = {"m_Name", "m_ForcedFallbackFormat", "m_DownscaleFallback", "m_Width", "m_CubemapCount", "m_Format",
        "m_MipCount", "m_DataSize", "m_TextureSettings", "m_ColorSpace", "m_IsReadable", "image data", "m_StreamData"};
    EXPECT_EQ(names, expected);

    // Condenses the state into one string for comparison. The pixels are appended with an explicit
    // length because they contain zero bytes. The texel size is not a stored field, so including
    // it checks that reading derives it again.
    auto describe = [](CubemapArray& cube) {
        std::string text = FormatString("%d %d %d %d %llu %llu %d %d %g", cube.GetDataWidth(), cube.GetCubemapCount(), cube.GetTextureFormat(),
            cube.GetMipmapCount(), (unsigned long long)cube.GetFaceSize(), (unsigned long long)cube.GetDataSize(), cube.GetColorSpace(),
            cube.GetSettings().m_WrapV, cube.GetTexelSize().x).c_str();
        if (cube.GetPixelData() != nullptr)
            text.append(reinterpret_cast<const char*>(cube.GetPixelData()), size_t(cube.GetDataSize()));
        return text;
    };
    CheckObjectThroughEverySerializer(*texture, [] {
        CubemapArray* copy = static_cast<CubemapArray*>(Object::Produce(&CubemapArray::s_TypeRecord, &CubemapArray::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        copy->Reset();
        return copy;
    }, describe);
}

TEST_F(CubemapArrayTest, ReadingSplitsTheDataSizeIntoFacesAndRefusesDataOfAnotherSize)
{
    // 5 x 5 RGBA32 faces of one level: 100 bytes each, 1200 for two cubes.
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(5, 5, 2, kTexFormatRGBA32, false));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);
    ASSERT_EQ(StoredWord(bytes, kStoredCubemapCountOffset), 2u);
    ASSERT_EQ(StoredWord(bytes, kStoredDataSizeOffset), 1200u);
    {
        ScopedTexture<CubemapArray> read;
        ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
        EXPECT_EQ(read->GetFaceSize(), 100u);
        EXPECT_EQ(read->GetDataSize(), 1200u);
        EXPECT_FLOAT_EQ(read->GetTexelSize().y, 0.2f);
    }

    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // No cubes leave no face for the 1200 bytes, 1196 disagrees with the 1200 bytes that follow,
    // and 3 cubes would need 18 * 100 = 1800.
    const Case cases[] = {
        {"no cubemaps", kStoredCubemapCountOffset, 0},
        {"a data size the image data does not have", kStoredDataSizeOffset, 1196},
        {"more cubemaps than the image data holds", kStoredCubemapCountOffset, 3},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        dynamic_array<uint8_t> broken = bytes;
        PatchWord(broken, test.offset, test.value);
        ScopedTexture<CubemapArray> read;
        LogRecorder log;
        ReadBinaryBytes(*read, broken);
        EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
        EXPECT_EQ(read->GetPixelData(), nullptr);
        EXPECT_EQ(read->GetFaceSize(), 0u);
        // Applying without a buffer has to return before it reaches the device.
        read->Apply(false);
        EXPECT_TRUE(Device().cubeArrayUploads.empty()) << "nothing to send";
    }
}

TEST_F(CubemapArrayTest, AStoredCubeCountInitTextureWouldRefuseLeavesTheTextureEmpty)
{
    // The stored default, no cubes at all, reads back as the empty texture without a word.
    {
        // 0 is the one count that reading accepts although InitTexture refuses it.
        ScopedTexture<CubemapArray> empty;
        ScopedTexture<CubemapArray> read;
        LogRecorder log;
        EXPECT_TRUE(ReadAsLoaded(*read, WriteBinaryBytes(*empty)));
        EXPECT_TRUE(log.OfType(kLogTypeError).empty());
        EXPECT_EQ(read->GetImageCount(), 0);
    }

    // A streamed cube array: stored without bytes, its pixels named by its stream data, so that
    // the loading thread's awake queues their upload.
    ScopedTexture<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 1, kTexFormatRGBA32, false));
    texture->SetIsReadable(false);
    texture->Apply(false);
    // 384 bytes are six 4 x 4 faces of 64 bytes. Apply has already dropped the pixels of the
    // unreadable texture, so the stored form carries a path but no bytes.
    texture->GetStreamData() = StreamingInfo { 0, 384, "cubes.resS" };
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*texture);
    ASSERT_EQ(StoredWord(bytes, kStoredCubemapCountOffset), 1u);

    // 357913942 * 6 is 2147483652, five past the largest int; one cube fewer gives 2147483646,
    // which still fits.
    const int32_t counts[] = {
        -1,
        43,           // one cube past the device's 256 layers
        357913942,    // the first count whose six faces pass the int range
        0x7FFFFFFF,
    };
    for (int32_t count : counts)
    {
        SCOPED_TRACE(count);
        dynamic_array<uint8_t> broken = bytes;
        PatchWord(broken, kStoredCubemapCountOffset, uint32_t(count));
        ScopedTexture<CubemapArray> read;
        // The source texture has already been uploaded once, so the checks below compare with a
        // count taken here.
        const size_t uploads = Device().cubeArrayUploads.size();
        LogRecorder log;
        EXPECT_TRUE(ReadAsLoaded(*read, broken));
        // Once the count is refused, Transfer skips the message about the data size, so one bad
        // value gives one error. The read itself still succeeds.
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << "one line for the object";
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message,
            FormatString("CubemapArray '' has out of range m_CubemapCount %d (max supported 42); the texture stays empty", count).c_str());
        EXPECT_EQ(read->GetCubemapCount(), 0);
        EXPECT_EQ(read->GetImageCount(), 0);
        EXPECT_EQ(read->GetFaceSize(), 0u);
        EXPECT_EQ(read->GetPixelData(), nullptr);
        // A path left here could still have an upload queued for a texture without faces.
        EXPECT_TRUE(read->GetStreamData().path.empty()) << "nothing left to stream";
        EXPECT_FALSE(read->IsUploaded());
        EXPECT_EQ(Device().cubeArrayUploads.size(), uploads);

        // Empty, not broken: it can be made anew.
        ASSERT_TRUE(read->InitTexture(2, 2, 1, kTexFormatRGBA32, false));
        read->Apply(false);
        EXPECT_EQ(Device().cubeArrayUploads.size(), uploads + 1);
    }
}
