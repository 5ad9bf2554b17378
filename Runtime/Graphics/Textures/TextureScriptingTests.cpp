#include "Runtime/Graphics/Textures/TextureScripting.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
size_t LiveObjectsOf(const TypeRecord* type)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(type, objects, false);
    return objects.size();
}

class TextureScriptingTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 2048;
        caps.nonPowerOfTwoLevel[0] = 2;
        caps.has3DTextures = caps.has3DAndArrayTextures = true;
        caps.maxTextureArraySlices = 16;
    }
};
}

TEST_F(TextureScriptingTest, Texture2DTakesItsFormatAndColourSpaceFromTheGraphicsFormat)
{
    struct Case
    {
        int32_t graphicsFormat;
        TextureFormat format;       // -1: refused
        int32_t colorSpace;
    };
    const Case cases[] = {
        {4, kTexFormatRGBA32, 1},
        {8, kTexFormatRGBA32, 0},
        {500, -1, 0},
        {-3, -1, 0},
    };
    for (const Case& test : cases)
    {
        const size_t before = LiveObjectsOf(&Texture2D::s_TypeRecord);
        LogRecorder log;
        Texture2D* texture = Texture2DScripting::Create(nullptr, 8, 4, test.graphicsFormat, 0, nullptr);
        if (test.format == -1)
        {
            EXPECT_EQ(texture, nullptr) << test.graphicsFormat;
            EXPECT_EQ(log.WithPrefix("Invalid texture format (0) for Texture2D").size(), 1u) << test.graphicsFormat;
            EXPECT_EQ(LiveObjectsOf(&Texture2D::s_TypeRecord), before) << test.graphicsFormat;
            continue;
        }
        ASSERT_NE(texture, nullptr) << test.graphicsFormat;
        EXPECT_EQ(texture->GetTextureFormat(), test.format);
        EXPECT_EQ(texture->GetColorSpace(), test.colorSpace);
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_TRUE(texture->IsUploaded());
        Object::DestroySingleObject(texture);
    }
}

TEST_F(TextureScriptingTest, VolumesAndArraysAreCreatedOrLeaveNothingBehind)
{
    Texture3D* volume = Texture3DScripting::Create(nullptr, 4, 4, 4, 8, true);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetMipmapCount(), 3);
    EXPECT_TRUE(volume->IsUploaded());
    Object::DestroySingleObject(volume);

    Texture2DArray* array = Texture2DArrayScripting::Create(nullptr, 4, 4, 3, 4, false);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetDepth(), 3);
    EXPECT_EQ(array->GetColorSpace(), 1);
    Object::DestroySingleObject(array);

    const size_t volumes = LiveObjectsOf(&Texture3D::s_TypeRecord);
    const size_t arrays = LiveObjectsOf(&Texture2DArray::s_TypeRecord);
    LogRecorder log;
    EXPECT_EQ(Texture3DScripting::Create(nullptr, 4, 4, 4, 1000, false), nullptr);
    EXPECT_EQ(Texture2DArrayScripting::Create(nullptr, 4, 4, 0, 8, false), nullptr);
    EXPECT_EQ(log.WithPrefix("Invalid texture format (0) for Texture3D").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Texture2DArray has out of range depth").size(), 1u);
    EXPECT_EQ(LiveObjectsOf(&Texture3D::s_TypeRecord), volumes);
    EXPECT_EQ(LiveObjectsOf(&Texture2DArray::s_TypeRecord), arrays);
}

TEST_F(TextureScriptingTest, ARenderTextureFromScriptIsDescribedAndMarked)
{
    RenderTexture* texture = RenderTextureScripting::Create(nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_NE(texture->GetDescriptor().flags & RenderTextureDescriptor::kFlagCreatedFromScript, 0u);
    EXPECT_EQ(texture->GetDescriptor().width, 256);
    Object::DestroySingleObject(texture);
}

TEST_F(TextureScriptingTest, CubemapsHaveSixFacesOrLeaveNothingBehind)
{
    Cubemap* cube = CubemapScripting::Create(nullptr, 8, 4, 0, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->GetSharedTextureData(), nullptr);
    EXPECT_EQ(cube->GetSharedTextureData()->imageCount, 6);
    EXPECT_EQ(cube->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(cube->GetColorSpace(), 1);
    Object::DestroySingleObject(cube);

    const size_t cubes = LiveObjectsOf(&Cubemap::s_TypeRecord);
    LogRecorder log;
    EXPECT_EQ(CubemapScripting::Create(nullptr, 8, 500, 0, nullptr), nullptr);
    EXPECT_EQ(CubemapScripting::Create(nullptr, 20000, 8, 0, nullptr), nullptr);
    EXPECT_EQ(log.WithPrefix("Invalid texture format (0) for Texture2D").size(), 1u);
    EXPECT_EQ(LiveObjectsOf(&Cubemap::s_TypeRecord), cubes);
}
