/*
 * Checks the generated textures on two levels: the texel generators are called directly with known
 * inputs, and whole creations run against a recording test device. The device tests share a
 * fixture that empties the built-in set and fixes the device limits before each test, because a
 * creation is ignored while a set exists. A test adjusts limits or settings first, then creates,
 * then looks textures up by name among the live objects and compares texels, device bindings,
 * default records or recorded uploads. One check depends on process-wide generator state and
 * therefore runs in a child process.
 */
#include "Runtime/Graphics/Textures/BuiltinTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

// The counts skip 8: layers 0 to 7 set as many texels as their number, layers 8 to 15 one more.
// That makes complements possible: layer 3 with 3 texels and layer 12 with 13 add up to all 16.
TEST(BuiltinTextureGenerators, DitherLayersCountTheirTexels)
{
    const int32_t expected[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16 };
    for (int32_t layer = 0; layer < 16; ++layer)
    {
        uint8_t texels[16];
        FillDitherLayer(layer, texels);
        int32_t set = 0;
        // A byte that is neither 0 nor 255 adds 100, which pushes the sum past the largest
        // expected count of 16 and so fails the layer.
        for (uint8_t texel : texels)
            set += texel == 255 ? 1 : (texel == 0 ? 0 : 100);
        EXPECT_EQ(set, expected[layer]) << "layer " << layer;
    }
    // Layers 8-15 are the complements of 7-0.
    uint8_t low[16], high[16];
    FillDitherLayer(3, low);
    FillDitherLayer(12, high);
    for (int32_t j = 0; j < 16; ++j)
        EXPECT_EQ(low[j] ^ high[j], 255);
}

TEST(BuiltinTextureGenerators, SpecularLookUpAtTheLastColumn)
{
    // Adding 0.5 before the cast rounds to the nearest byte, so the check compares the value as an
    // 8-bit texel would hold it.
    EXPECT_EQ(static_cast<int32_t>(BuiltinNHxRoughnessValue(255, 10, 256, 64) * 255.0f + 0.5f), 109);
    // The smoothest rows fade to nothing in the last column.
    EXPECT_EQ(BuiltinNHxRoughnessValue(255, 0, 256, 64), 0.0f);
    EXPECT_FLOAT_EQ(BuiltinAttenuationValue(0, 1024), 1.0f);
    EXPECT_EQ(BuiltinAttenuationValue(1023, 1024), 0.0f);
}

namespace
{
// Starts each test without built-in textures and on a device with neither 3D nor array textures;
// tests that need more raise the limits before they create.
class BuiltinTexturesTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        // A set left by earlier code would turn the test's own creation into a no-op, made under
        // other capabilities.
        CleanupBuiltinTextures();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = false;
        caps.has3DAndArrayTextures = false;
        // The attenuation texture takes format 9 over directly, with two bytes a texel; the
        // attenuation test replaces it case by case.
        caps.defaultFormatByte = 9;
        for (uint32_t& usage : caps.formatUsage)
            usage |= kFormatUsageSample;
    }
    void TearDown() override
    {
        CleanupBuiltinTextures();
        TextureDeviceTest::TearDown();
    }

    // Walks the whole list instead of stopping at the first match, so that a name created twice
    // fails the test. Returns null when no texture has the name.
    static Texture* Find(const char* name)
    {
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindAllDerivedObjects(&Texture::s_TypeRecord, textures, false);
        Texture* found = nullptr;
        for (Object* object : textures)
        {
            if (std::string(object->GetName()) == name)
            {
                EXPECT_EQ(found, nullptr) << name << " twice";
                found = static_cast<Texture*>(object);
            }
        }
        return found;
    }
    // The cast yields null for a missing name as well as for a texture of another class, so
    // callers get null in both cases and for a texture without CPU pixels, and have to check
    // before they index.
    static const uint8_t* Texels(const char* name)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(Find(name));
        if (texture == nullptr || texture->GetSharedTextureData() == nullptr)
            return nullptr;
        return texture->GetSharedTextureData()->pixels.data();
    }
    static const BuiltinTextureRecord& Bound(int32_t index) { return GetGfxDevice().GetBuiltinParamValues().textures[index]; }
};
}

TEST_F(BuiltinTexturesTest, CreatesTheListedTexturesWithTheirContent)
{
    CreateBuiltinTextures();
    const char* names[] = { "VorelNormalMap", "VorelWhite", "VorelBlack", "VorelRandomRotation", "VorelRed", "VorelGrey", "VorelGrayscaleRamp",
        "VorelHalo", "VorelAttenuation", "VorelBlackCube", "VorelDefault2D", "VorelDefaultCube", "VorelDitherMask2D", "VorelNHxRoughness" };
    for (const char* name : names)
        EXPECT_NE(Find(name), nullptr) << name;
    for (const char* absent : { "VorelDefault3D", "VorelDefault2DArray", "VorelDitherMask3D" })
        EXPECT_EQ(Find(absent), nullptr) << absent << " without 3D and array support";

    // Four expected bytes at an offset into the named texture's pixels. Offsets count bytes: 1020
    // is texel 255, and 4 * (256 + 77) is texel 333, which is column 77 in the second row of a
    // 256-wide ramp, where the value equals the column.
    struct Texel
    {
        const char* name;
        int32_t offset;
        uint8_t rgba[4];
    };
    const Texel texels[] = {
        { "VorelNormalMap", 0, { 127, 127, 255, 255 } },
        { "VorelBlack", 60, { 0, 0, 0, 0 } },
        { "VorelRed", 0, { 255, 0, 0, 0 } },
        { "VorelGrey", 12, { 127, 127, 127, 127 } },
        { "VorelDefault2D", 1020, { 128, 128, 128, 128 } },
        { "VorelGrayscaleRamp", 4 * (256 + 77), { 77, 77, 77, 77 } },
    };
    for (const Texel& texel : texels)
    {
        const uint8_t* data = Texels(texel.name);
        ASSERT_NE(data, nullptr) << texel.name;
        EXPECT_EQ(0, memcmp(data + texel.offset, texel.rgba, 4)) << texel.name << " at " << texel.offset << ": " << int(data[texel.offset]) << ", "
            << int(data[texel.offset + 1]) << ", " << int(data[texel.offset + 2]) << ", " << int(data[texel.offset + 3]);
    }
    // Each rotation texel encodes one angle: R = A from its cosine, B and G from its sine and
    // minus its sine. Which angles depends on the creations before (see the first-creation test).
    const uint8_t* rotations = Texels("VorelRandomRotation");
    ASSERT_NE(rotations, nullptr);
    for (int32_t texel = 0; texel < 256; ++texel)
    {
        const uint8_t* rgba = rotations + texel * 4;
        EXPECT_EQ(rgba[0], rgba[3]) << texel;
        // Values of opposite sign encode to bytes that add up to 255, and rounding may move the
        // sum by one. G = 192 with B = 63 gives exactly 255.
        EXPECT_NEAR(int32_t(rgba[1]) + int32_t(rgba[2]), 255, 1) << texel;
        // Maps 0..255 back to -1..1. R = 17 gives -0.867 and B = 63 gives -0.506, whose squares
        // add up to 1.007; the tolerance of 0.02 absorbs the rounding to bytes.
        const float cosine = rgba[0] / 127.5f - 1.0f, sine = rgba[2] / 127.5f - 1.0f;
        EXPECT_NEAR(cosine * cosine + sine * sine, 1.0f, 0.02f) << texel;
    }
    const uint8_t* halo = Texels("VorelHalo");
    ASSERT_NE(halo, nullptr);
    // One byte a texel and 64 a row: index 2015 is texel (31, 31) beside the centre, while index 0
    // is a corner.
    EXPECT_EQ(halo[31 * 64 + 31], 255);
    EXPECT_EQ(halo[0], 0);
    const uint8_t* dither = Texels("VorelDitherMask2D");
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither[0], 0) << "layer 0 is empty";
    EXPECT_EQ(dither[255], 255) << "layer 15 is full";
    EXPECT_EQ(Find("VorelHalo")->GetSettings().m_WrapU, 1);
    EXPECT_EQ(Find("VorelDitherMask2D")->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(Find("VorelDitherMask2D")->GetHideFlags(), 61u);
    EXPECT_EQ(Find("VorelWhite")->GetHideFlags(), 125u);

    // A second call creates nothing.
    dynamic_array<Object*> before(kMemTempAlloc), after(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture::s_TypeRecord, before, false);
    CreateBuiltinTextures();
    Object::FindAllDerivedObjects(&Texture::s_TypeRecord, after, false);
    EXPECT_EQ(before.size(), after.size());
}

// The rotations' generator is never reset, so only the process's first creation takes its first
// values; a second creation after a clean-up draws other angles. Run in a process of its own.
TEST_F(BuiltinTexturesTest, DISABLED_ChildTheFirstCreationTakesTheGeneratorsFirstRotations)
{
    CreateBuiltinTextures();
    const uint8_t* rotations = Texels("VorelRandomRotation");
    ASSERT_NE(rotations, nullptr);
    // The second entry is compared at byte 8, which is texel 2, not texel 1.
    const uint8_t first[2][4] = { { 17, 192, 63, 17 }, { 69, 241, 14, 69 } };
    EXPECT_EQ(0, memcmp(rotations, first[0], 4));
    EXPECT_EQ(0, memcmp(rotations + 8, first[1], 4));

    CleanupBuiltinTextures();
    CreateBuiltinTextures();
    rotations = Texels("VorelRandomRotation");
    ASSERT_NE(rotations, nullptr);
    EXPECT_NE(0, memcmp(rotations, first[0], 4)) << "the second creation continues the sequence";
}

TEST(BuiltinTexturesFirstCreation, TakesTheGeneratorsFirstRotations)
{
    // The DISABLED_ prefix keeps the child test out of ordinary runs, where an earlier test could
    // already have drawn from the generator.
    const ChildProcessResult child = RunTestInChildProcess("BuiltinTexturesTest.DISABLED_ChildTheFirstCreationTakesTheGeneratorsFirstRotations");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // Exit code 0 is not enough: GoogleTest also succeeds when a filter matches no test, so a
    // renamed child would pass unnoticed. The summary line proves that one test ran.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
}

TEST_F(BuiltinTexturesTest, BindsTheBuiltinPropertiesAndTheDefaultsPerDimension)
{
    CreateBuiltinTextures();
    EXPECT_EQ(static_cast<uint32_t>(Bound(0).words[0]), GetWhiteTexture()->GetTextureID().m_ID);
    EXPECT_EQ(Bound(0).words[1], 2);
    EXPECT_EQ(static_cast<uint32_t>(Bound(8).words[0]), GetBlackCubeTextureID().m_ID);
    EXPECT_EQ(static_cast<uint32_t>(Bound(10).words[0]), GetBlackTextureID().m_ID);
    EXPECT_EQ(static_cast<uint32_t>(Bound(17).words[0]), Find("VorelDitherMask2D")->GetTextureID().m_ID);
    EXPECT_EQ(Bound(16).words[0], 0) << "no 3D dither mask without 3D support";
    EXPECT_EQ(Bound(16).words[1], 0);
    EXPECT_NE(Bound(19).words[0], 0);

    const TextureID default2D = Find("VorelDefault2D")->GetTextureID();
    EXPECT_EQ(GetDefaultTextureIDForDimension(2), default2D);
    // The id look-up answers dimension 1 with the 2D default, although the record of dimension 1
    // holds no texture, as checked below. Dimension 3 has none without 3D support, and 9 lies
    // outside 0-6.
    EXPECT_EQ(GetDefaultTextureIDForDimension(1), default2D);
    EXPECT_EQ(GetDefaultTextureIDForDimension(3).m_ID, 0u);
    EXPECT_EQ(GetDefaultTextureIDForDimension(9).m_ID, 0u);
    EXPECT_EQ(GetDefaultTextureForDimension(1, 0).textureID, 0) << "the any-dimension record stays empty";
    EXPECT_EQ(static_cast<uint32_t>(GetDefaultTextureForDimension(2, 0).textureID), default2D.m_ID);
    EXPECT_EQ(GetDefaultTextureForDimension(2, 1).multiSampled, 1);

    ResetBuiltinTextures();
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureForDimension(2, 0).textureID, 0);
    EXPECT_EQ(GetDefaultTextureForDimension(2, 0).defaultName, -1);
    Texture* white = Find("VorelWhite");
    EXPECT_NE(white, nullptr) << "a reset destroys nothing";

    // After the reset CleanupBuiltinTextures no longer knows these textures, so TearDown would
    // leave them alive. They are found by their name prefix and destroyed here.
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture::s_TypeRecord, textures, false);
    for (Object* texture : textures)
    {
        if (std::string(texture->GetName()).rfind("Vorel", 0) == 0)
            Object::DestroySingleObject(texture);
    }
}

TEST_F(BuiltinTexturesTest, WithVolumeSupportTheDitherMaskAndDefaultsExist)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().has3DAndArrayTextures = true;
    GetGraphicsCaps().maxTextureArraySlices = 16;
    GetGraphicsCaps().max3DTextureSize = 16;
    GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCubeMapArrays;
    CreateBuiltinTextures();
    Texture* mask = Find("VorelDitherMask3D");
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(Find("VorelDefault3D"), nullptr);
    ASSERT_NE(Find("VorelDefault2DArray"), nullptr);
    EXPECT_EQ(static_cast<uint32_t>(Bound(16).words[0]), mask->GetTextureID().m_ID);
    EXPECT_EQ(Bound(16).words[1], 3);
    EXPECT_EQ(GetDefaultTextureIDForDimension(3), Find("VorelDefault3D")->GetTextureID());
    EXPECT_EQ(GetDefaultTextureIDForDimension(5), Find("VorelDefault2DArray")->GetTextureID());

    // The cube-array default: one cube of six grey 1 x 1 faces, sent to the device as such.
    Texture* cubeArray = Find("VorelDefaultCubeArray");
    ASSERT_NE(cubeArray, nullptr);
    EXPECT_EQ(cubeArray->GetDimension(), 6);
    EXPECT_EQ(cubeArray->GetImageCount(), 6);
    EXPECT_EQ(cubeArray->GetHideFlags(), 61u);
    EXPECT_EQ(cubeArray->GetColorSpace(), 1);
    EXPECT_EQ(GetDefaultTextureIDForDimension(6), cubeArray->GetTextureID());
    EXPECT_EQ(GetDefaultTextureForDimension(6, 0).textureID, int32_t(cubeArray->GetTextureID().m_ID));
    ASSERT_EQ(Device().cubeArrayUploads.size(), 1u);
    const TextureTestDevice::Upload& upload = Device().cubeArrayUploads[0];
    EXPECT_EQ(upload.texture, cubeArray->GetTextureID());
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.depth, 1);
    // Six faces of one 4-byte texel make 24 bytes. InitTexture fills a cube array with 0xFF, so
    // 0x80 shows that the grey was written before the upload.
    EXPECT_EQ(upload.bytes, std::vector<uint8_t>(24, 0x80));
}

TEST_F(BuiltinTexturesTest, WithoutCubeArraySupportDimensionSixHasNoDefault)
{
    GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityCubeMapArrays);
    // Leaves room for two whole cubes (16 / 6), so that the layer limit cannot be the reason for
    // the missing default.
    GetGraphicsCaps().maxTextureArraySlices = 16;
    CreateBuiltinTextures();
    EXPECT_EQ(Find("VorelDefaultCubeArray"), nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(6).m_ID, 0u);
    EXPECT_TRUE(Device().cubeArrayUploads.empty());
}

TEST_F(BuiltinTexturesTest, AttenuationFollowsTheDeviceFormat)
{
    struct Case
    {
        int32_t capsFormat;
        int32_t format;
        uint32_t texel512;
        bool warns;
    };
    // The texel values are one point of the curve in different encodings: 4854 / 65535 and 19 /
    // 255 are both about 0.074, and so is 0x2CBD read as a half float. Format 12 is not taken
    // over: the texture ends up in format 1 and a warning is logged.
    const Case cases[] = {
        { 9, 9, 4854, false },
        { 1, 1, 19, false },
        { 63, 63, 19, false },
        { 15, 15, 0x2CBD, false },
        { 12, 1, 19, true },
    };
    for (const Case& c : cases)
    {
        // Each case needs a fresh set, because a creation is skipped while one exists and the
        // former format would remain.
        CleanupBuiltinTextures();
        GetGraphicsCaps().defaultFormatByte = c.capsFormat;
        LogRecorder log;
        CreateBuiltinTextures();
        Texture2D* attenuation = GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetTextureFormat(), c.format) << c.capsFormat;
        const uint8_t* data = attenuation->GetSharedTextureData()->pixels.data();
        const int32_t bytes = c.format == 9 || c.format == 15 ? 2 : 1;
        // Zeroed first because memcpy fills just one or two of the four bytes; the low bytes come
        // first on a little-endian machine.
        uint32_t at512 = 0, last = 0;
        memcpy(&at512, data + 512 * bytes, bytes);
        memcpy(&last, data + 1023 * bytes, bytes);
        EXPECT_NEAR(at512, c.texel512, c.format == 15 ? 2u : 0u) << c.capsFormat;
        EXPECT_EQ(last, 0u) << c.capsFormat;
        const std::string message = "TextureFormat " + std::to_string(c.capsFormat) + " is not supported as attenuation texture, falling back to Alpha8";
        EXPECT_EQ(log.WithPrefix(message).size(), c.warns ? 1u : 0u) << c.capsFormat;
    }
}

TEST_F(BuiltinTexturesTest, SRGBColourTexturesUploadInTheirSRGBFormatInLinearSpace)
{
    ScopedPlayerSettings settings;
    settings.Get().m_ActiveColorSpace = 1;
    CreateBuiltinTextures();
    const TextureID grey = Find("VorelGrey")->GetTextureID();
    const TextureID ramp = Find("VorelGrayscaleRamp")->GetTextureID();
    // -1 remains if a texture was never uploaded, which fails the checks below; with several
    // uploads the last one counts.
    int32_t greyFormat = -1, rampFormat = -1;
    for (const TextureTestDevice::Upload& upload : Device().uploads)
    {
        if (upload.texture == grey)
            greyFormat = upload.format;
        if (upload.texture == ramp)
            rampFormat = upload.format;
    }
    EXPECT_EQ(greyFormat, 4);
    EXPECT_EQ(rampFormat, 8) << "linear data keeps its linear format";
}
