#include "Runtime/Shaders/Tintrix/GrabPass.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/TextureTestDevice.h"

namespace
{
using namespace Tintrix;

int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A camera rendering into a 64 x 32 target, with grab passes applied through ApplyPass.
class GrabPassTest : public RenderTextureDeviceTest
{
protected:
    void SetUp() override
    {
        RenderTextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        m_Target.width = 64;
        m_Target.height = 32;
        m_Target.colorSurface = true;
        m_Camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->Reset();
        m_Camera->SetTargetBuffers(&m_Target, nullptr);
        m_LentBefore = GetRenderBufferManager().GetLentCount();
    }
    void TearDown() override
    {
        if (m_Device)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            ReleaseGrabPassTextures();
            // The textures' surfaces belong to this test's device.
            GetRenderBufferManager().ReleaseAll();
            Object::DestroySingleObject(m_Camera);
        }
        RenderTextureDeviceTest::TearDown();
    }

    void Apply(int32_t grabName)
    {
        Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kPassKindGrab);
        pass->m_GrabTextureName = grabName;
        EXPECT_EQ(ApplyPass(*pass, 0, nullptr, m_Context, nullptr, nullptr, nullptr), -1);
        pass->Release();
    }
    uint32_t TextureIdOf(const char* name) const
    {
        const int32_t index = m_Context.properties.FindPropertyIndex(PropertyId(name), kShaderPropertyTexture);
        return index < 0 ? 0 : uint32_t(m_Context.properties.GetTextureRecordAt(index).textureID);
    }
    uint32_t Lent() const { return GetRenderBufferManager().GetLentCount() - m_LentBefore; }

    RenderSurfaceBase m_Target;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
    uint32_t m_LentBefore = 0;
};

TEST_F(GrabPassTest, WithoutARenderingCameraAGrabPassDoesNothing)
{
    Apply(-1);
    Apply(PropertyId("_Refraction"));
    EXPECT_TRUE(Device().grabs.empty());
    EXPECT_EQ(TextureIdOf("_GrabTexture"), 0u);
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(GrabPassTest, UnnamedGrabsCopyEveryTimeIntoGrabTextureAndReturnThePreviousTexture)
{
    GetRenderManager().SetCurrentCamera(m_Camera);
    Apply(-1);
    ASSERT_EQ(Device().grabs.size(), 1u);
    EXPECT_EQ(Device().grabs[0].second.width, 64);
    EXPECT_EQ(Device().grabs[0].second.height, 32);
    const uint32_t first = TextureIdOf("_GrabTexture");
    EXPECT_NE(first, 0u);
    const Texture* texture = Texture::FindTextureByID(TextureID{ first });
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_STREQ(texture->GetName(), "GrabPass Temp");
    EXPECT_EQ(static_cast<const RenderTexture*>(texture)->GetDescriptor().depthFormat, 0);

    Apply(-1);
    EXPECT_EQ(Device().grabs.size(), 2u);
    EXPECT_NE(TextureIdOf("_GrabTexture"), 0u);
    EXPECT_EQ(Lent(), 1u);  // the first grab's texture went back before the second was taken

    ReleaseGrabPassTextures();
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(GrabPassTest, ANamedGrabCopiesOncePerCamera)
{
    GetRenderManager().SetCurrentCamera(m_Camera);
    const int32_t refraction = PropertyId("_Refraction");
    Apply(refraction);
    Apply(refraction);
    EXPECT_EQ(Device().grabs.size(), 1u);
    const uint32_t refractionTexture = TextureIdOf("_Refraction");
    EXPECT_NE(refractionTexture, 0u);
    EXPECT_EQ(TextureIdOf("_GrabTexture"), 0u);

    Apply(PropertyId("_Behind"));
    EXPECT_EQ(Device().grabs.size(), 2u);
    EXPECT_NE(TextureIdOf("_Behind"), refractionTexture);
    EXPECT_EQ(Lent(), 2u);

    // After the camera the name is grabbed anew.
    ReleaseGrabPassTextures();
    EXPECT_EQ(Lent(), 0u);
    Apply(refraction);
    EXPECT_EQ(Device().grabs.size(), 3u);
}
}
