#include "Runtime/Graphics/Textures/Texture.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
class TextureSettings : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        Texture::GetGlobalAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        m_SavedMode = Texture::GetAnisotropicFilteringMode();
    }
    void TearDown() override
    {
        if (!m_Device)
            return;
        Texture::SetAnisotropicFilteringMode(m_SavedMode, true);
        Texture::SetGlobalAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        TextureDeviceTest::TearDown();
    }

    int32_t m_SavedMinAniso = 1, m_SavedMaxAniso = 16, m_SavedMode = 1;
};
}

TEST_F(TextureSettings, AnisotropyFollowsTheGlobalLimitsAndFilter)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t filter;
        int32_t aniso;
        int32_t expected;
    };
    const Case cases[] = {
        {"per texture, clamped to 16", 1, 1, 20, 16},
        {"per texture, zero means one", 1, 1, 0, 1},
        {"forced on raises to 9", 2, 1, 2, 9},
        {"forced on, point filter stays one", 2, 0, 2, 1},
        {"off", 0, 1, 8, 1},
    };
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    for (const Case& test : cases)
    {
        Texture::SetAnisotropicFilteringMode(test.mode, true);
        GLTextureSettings& settings = texture->GetSettingsForEdit();
        settings.m_FilterMode = test.filter;
        settings.m_Aniso = test.aniso;
        texture->ApplySettings();
        const GfxTextureSamplingParams* params = Device().LastSampler(texture->GetTextureID());
        ASSERT_NE(params, nullptr) << test.name;
        EXPECT_EQ(params->anisotropy, test.expected) << test.name;
    }
}

TEST_F(TextureSettings, WrapsFallBackToWhatTheDeviceSamples)
{
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = 1;
    GetGraphicsCaps().hasMirrorOnce = false;
    struct Case
    {
        int32_t width, height, wrap, expected;
    };
    const Case cases[] = {{100, 64, 0, 1}, {128, 64, 0, 0}, {128, 64, 3, 2}};
    for (const Case& test : cases)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(test.width, test.height, kTexFormatRGBA32));
        LogRecorder log;
        texture->SetWrapMode(test.wrap);
        texture->ApplySettings();
        const GfxTextureSamplingParams* params = Device().LastSampler(texture->GetTextureID());
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->wrapU, test.expected) << test.width << "x" << test.height;
        EXPECT_EQ(params->wrapV, test.expected);
        EXPECT_EQ(params->wrapW, test.expected);
        EXPECT_EQ(log.WithPrefix("Using mirror once texture wrap mode").empty(), test.wrap != 3);
    }
}

TEST_F(TextureSettings, SettersReapplyOnlyOnChange)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    Device().samplers.clear();
    texture->SetFilterMode(texture->GetSettings().m_FilterMode);
    texture->GetSettingsForEdit().m_WrapU = 1;
    texture->SetWrapMode(1);
    EXPECT_EQ(Device().samplers.size(), 1u);
    texture->SetWrapMode(1);
    texture->SetAnisoLevel(texture->GetSettings().m_Aniso);
    EXPECT_EQ(Device().samplers.size(), 1u);
}

TEST_F(TextureSettings, GlobalAnisoLimitsOutsideTheRangeAreReportedAndKept)
{
    LogRecorder log;
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_EQ(log.WithPrefix("gUserMinAniso < 1").size(), 1u);
    EXPECT_EQ(log.WithPrefix("gUserMaxAniso > 16").size(), 1u);
    int32_t minimum = 0, maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST(SharedTextureData, AllocatesOnePixelOfSlackFilledWhenAsked)
{
    SharedTextureData* plain = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, 4, 4, kTexFormatRGBA32, 64, 1, 1, true, true);
    ASSERT_EQ(plain->pixels.size(), 68u);
    for (uint8_t byte : plain->pixels)
        ASSERT_EQ(byte, 0xCD);
    SharedTextureData* blocks = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, 8, 8, kTexFormatDXT1, 32, 2, 1, true, false);
    EXPECT_EQ(blocks->pixels.size(), 64u);
    EXPECT_FALSE(plain->IsCompatible(*blocks));
    plain->Release();
    blocks->Release();
}

namespace
{
// The stored form of the sampling settings before the three wrap fields.
struct VersionOneSettings
{
    int32_t filter = 2;
    int32_t aniso = 3;
    float bias = 0.5f;
    int32_t wrapMode = 1;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(filter, "m_FilterMode");
        transfer.Transfer(aniso, "m_Aniso");
        transfer.Transfer(bias, "m_MipBias");
        transfer.Transfer(wrapMode, "m_WrapMode");
    }
};
}

TEST(GLTextureSettings, VersionOneWrapModeAppliesToEveryAxis)
{
    VersionOneSettings stored;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    GLTextureSettings settings;
    settings.m_WrapW = 3;
    ASSERT_TRUE(ReadConvertingBytes(settings, bytes, tree));
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_Aniso, 3);
    EXPECT_FLOAT_EQ(settings.m_MipBias, 0.5f);
    EXPECT_EQ(settings.m_WrapU, 1);
    EXPECT_EQ(settings.m_WrapV, 1);
    EXPECT_EQ(settings.m_WrapW, 1);

    GLTextureSettings current;
    current.m_WrapW = 2;
    CheckThroughEverySerializer(current, [](const GLTextureSettings& expected, const GLTextureSettings& read) {
        EXPECT_EQ(read.m_WrapW, expected.m_WrapW);
        EXPECT_EQ(read.m_FilterMode, expected.m_FilterMode);
    });
}

