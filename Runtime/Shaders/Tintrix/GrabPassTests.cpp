/*
 * Runs grab passes through ApplyPass on a device that records the copies, and checks when the
 * target is copied, which texture property the context's sheet ends up with and how many render
 * buffers stay lent. The fixture supplies a 64 x 32 target, a camera and a context; a test makes
 * the camera current itself when it wants a grab to happen. Grabs are applied either directly or
 * through a GrabPassMap prepared beforehand, and the last test looks at the texture description
 * alone. Grab textures outlive the pass that took them, so tear-down returns them before the
 * device goes.
 */
#include "Runtime/Shaders/Tintrix/GrabPass.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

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
        // Without a device m_Camera stays null, and TearDown makes the same check before it
        // destroys the camera.
        if (!m_Device)
            return;
        m_Target.width = 64;
        m_Target.height = 32;
        m_Target.colorSurface = true;
        m_Camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->Reset();
        m_Camera->SetTargetBuffers(&m_Target, nullptr);
        // The render-buffer manager is not owned by the fixture, so Lent() counts only what was
        // lent after this point.
        m_LentBefore = GetRenderBufferManager().GetLentCount();
    }
    void TearDown() override
    {
        if (m_Device)
        {
            // The order matters: the render manager must stop pointing at the camera before it is
            // destroyed, and the grab textures go back to the manager before it is told to release
            // everything.
            GetRenderManager().SetCurrentCamera(nullptr);
            ReleaseGrabPassTextures();
            // The textures' surfaces belong to this test's device.
            GetRenderBufferManager().ReleaseAll();
            Object::DestroySingleObject(m_Camera);
        }
        RenderTextureDeviceTest::TearDown();
    }

    // A null map takes the direct path, a given map the prepared one. Each call builds its own
    // pass, so a named grab that is copied only once must be remembered outside the pass. -1 is
    // ApplyPass's result for a pass that is not a normal one.
    void Apply(int32_t grabName, const GrabPassMap* grabs = nullptr)
    {
        Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kPassKindGrab);
        pass->m_GrabTextureName = grabName;
        EXPECT_EQ(ApplyPass(*pass, 0, nullptr, m_Context, nullptr, grabs, nullptr, nullptr), -1);
        pass->Release();
    }
    // Every call brings a new pass object, so a grab counts as already prepared because of its
    // name and not because of the pass.
    bool Prepare(GrabPassMap& grabs, int32_t grabName, const Camera* camera)
    {
        Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kPassKindGrab);
        pass->m_GrabTextureName = grabName;
        const bool prepared = PrepareGrabPass(grabs, *pass, camera);
        pass->Release();
        return prepared;
    }
    static uint32_t TextureIdIn(const ShaderPropertySheet& sheet, const char* name)
    {
        // A missing property gives 0, which the tests read as "no texture bound".
        const int32_t index = sheet.FindPropertyIndex(PropertyId(name), kShaderPropertyTexture);
        return index < 0 ? 0 : uint32_t(sheet.GetTextureRecordAt(index).textureID);
    }
    uint32_t TextureIdOf(const char* name) const { return TextureIdIn(m_Context.properties, name); }
    RenderTextureDescriptor GrabDesc() const
    {
        RenderTextureDescriptor desc;
        RectInt rect;
        MakeGrabTextureDesc(*m_Camera, desc, rect);
        return desc;
    }
    uint32_t Lent() const { return GetRenderBufferManager().GetLentCount() - m_LentBefore; }

    RenderSurfaceBase m_Target;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
    uint32_t m_LentBefore = 0;
};

TEST_F(GrabPassTest, WithoutARenderingCameraAGrabPassDoesNothing)
{
    // No camera was made current, so both the unnamed (-1) and the named grab must leave without a
    // copy, a property or a lent buffer.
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
    // The sheet holds only the texture's id, so the object is looked up by it to check its size,
    // name and missing depth buffer.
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

TEST_F(GrabPassTest, TheTexelSizeSignFollowsTheDevicesProjectionFlip)
{
    GetGraphicsCaps().usesTopTextureOrigin = false;
    GetRenderManager().SetCurrentCamera(m_Camera);
    // The unnamed grab suits this loop because each application takes it anew; a named one would
    // come back unchanged from the first round and keep that round's sign.
    for (bool inverted : { true, false })
    {
        GetGfxDevice().SetInvertProjectionMatrix(inverted);
        Apply(-1);
        const Texture* texture = Texture::FindTextureByID(TextureID { TextureIdOf("_GrabTexture") });
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetTexelSize().y < 0.0f, inverted);
    }
    GetGfxDevice().SetInvertProjectionMatrix(false);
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
    // A named grab fills only its own property and leaves the unnamed grab's alone.
    EXPECT_EQ(TextureIdOf("_GrabTexture"), 0u);

    Apply(PropertyId("_Behind"));
    EXPECT_EQ(Device().grabs.size(), 2u);
    EXPECT_NE(TextureIdOf("_Behind"), refractionTexture);
    EXPECT_EQ(Lent(), 2u);

    // After the camera the name is grabbed anew.
    ReleaseGrabPassTextures();
    // Releasing returns both textures and forgets the names, so the same name copies again: one
    // copy for each of the two names and this one make three.
    EXPECT_EQ(Lent(), 0u);
    Apply(refraction);
    EXPECT_EQ(Device().grabs.size(), 3u);
}

TEST_F(GrabPassTest, PreparedGrabsArePublishedAtOnceAndCopiedWhenApplied)
{
    // Preparing publishes into the global pass context. The context may exist already, so the test
    // cleans it up only if it created it.
    const bool ownsGlobals = GetGlobalShaderPassContext() == nullptr;
    if (ownsGlobals)
        InitializeGlobalShaderPassContext();
    const ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
    GetRenderManager().SetCurrentCamera(m_Camera);
    const int32_t refraction = PropertyId("_Refraction");
    GrabPassMap grabs(kMemTempAlloc);
    // A null camera is refused before anything is added to the map.
    EXPECT_FALSE(Prepare(grabs, refraction, nullptr));
    EXPECT_EQ(grabs.GetCount(), 0u);

    // A name is prepared once per loop; preparing copies nothing yet.
    EXPECT_TRUE(Prepare(grabs, refraction, m_Camera));
    EXPECT_TRUE(Prepare(grabs, refraction, m_Camera));
    EXPECT_TRUE(Prepare(grabs, -1, m_Camera));
    // Three successful calls leave two records and two lent textures, because the second call for
    // the name finds the first one's record.
    EXPECT_EQ(grabs.GetCount(), 2u);
    EXPECT_EQ(Lent(), 2u);
    EXPECT_TRUE(Device().grabs.empty());
    const uint32_t texture = TextureIdIn(globals, "_Refraction");
    EXPECT_NE(texture, 0u);
    EXPECT_GE(globals.FindVectorProperty(PropertyId("_Refraction_TexelSize")), 0);
    EXPECT_NE(TextureIdIn(globals, "_GrabTexture"), 0u);

    // Applied: the named grab copies once, the unnamed one every time; a name the loop did not
    // prepare binds and copies nothing.
    Apply(refraction, &grabs);
    Apply(refraction, &grabs);
    EXPECT_EQ(Device().grabs.size(), 1u);
    // The context's sheet receives the very texture that preparing put into the global sheet, so
    // readers of either sheet see the same copy.
    EXPECT_EQ(TextureIdOf("_Refraction"), texture);
    Apply(-1, &grabs);
    Apply(-1, &grabs);
    // One named copy and two unnamed ones make three; the last record is then checked to cover the
    // whole target.
    EXPECT_EQ(Device().grabs.size(), 3u);
    EXPECT_EQ(Device().grabs[2].second.width, 64);
    EXPECT_EQ(Device().grabs[2].second.height, 32);
    Apply(PropertyId("_Elsewhere"), &grabs);
    EXPECT_EQ(Device().grabs.size(), 3u);
    EXPECT_EQ(TextureIdOf("_Elsewhere"), 0u);
    EXPECT_EQ(Lent(), 2u);

    // A later loop of the same camera finds the named grab filled.
    GrabPassMap later(kMemTempAlloc);
    // The new map has no record of the name, but the camera's texture for it is still held and
    // already filled, so applying it leaves the count at three.
    EXPECT_TRUE(Prepare(later, refraction, m_Camera));
    Apply(refraction, &later);
    EXPECT_EQ(Device().grabs.size(), 3u);
    if (ownsGlobals)
        CleanupGlobalShaderPassContext();
}

TEST_F(GrabPassTest, GrabTexturesAreSRGBUnlessInTheHDRFormatAndFollowTheCamerasHDRAndDynamicScale)
{
    const int32_t hdrFormat = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    // If the camera's default format were the HDR one, the sRGB expectation below would not hold.
    ASSERT_NE(m_Camera->GetDefaultColorFormat(), hdrFormat);
    RenderTextureDescriptor desc = GrabDesc();
    EXPECT_EQ(desc.width, 64);
    EXPECT_EQ(desc.height, 32);
    EXPECT_EQ(desc.samples, 1);
    EXPECT_EQ(desc.depthFormat, 0);
    // The whole flag word is compared, so an extra flag fails the test just as a missing one does.
    EXPECT_EQ(desc.flags, 0x82u | RenderTextureDescriptor::kFlagSRGB);

    GetGraphicsCaps().hasDynamicResolution = true;
    m_Camera->SetAllowDynamicResolution(true);
    EXPECT_EQ(GrabDesc().flags, 0x486u);

    // Grabbing a render texture takes its size and format; an HDR one is not sRGB.
    ScopedTexture<RenderTexture> target;
    RenderTextureDescriptor targetDesc = target->GetDescriptor();
    targetDesc.width = 16;
    targetDesc.height = 8;
    targetDesc.samples = 4;
    targetDesc.colorFormat = hdrFormat;
    target->SetRenderTextureDesc(targetDesc);
    RenderTexture::SetActive(target.texture);
    desc = GrabDesc();
    // The active texture is reset before the later descriptions are made, which must come from the
    // camera again, and before the scoped texture goes away.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(desc.width, 16);
    EXPECT_EQ(desc.height, 8);
    EXPECT_EQ(desc.samples, 1);
    EXPECT_EQ(desc.colorFormat, hdrFormat);
    // The camera still allows dynamic resolution here, yet the flags show no trace of it: with an
    // active render texture that setting is not taken from the camera.
    EXPECT_EQ(desc.flags, 0x82u);

    // A camera rendering HDR straight to its target grabs in the HDR format.
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    graphics.Get().GetTierSettings(GetGraphicsCaps().activeTier).useHDR = 1;
    m_Camera->SetAllowDynamicResolution(false);
    m_Camera->SetHDR(true);
    desc = GrabDesc();
    EXPECT_EQ(desc.colorFormat, hdrFormat);
    EXPECT_EQ(desc.flags, 0x82u);
    // The tier setting stays on, so the camera's own switch is enough to bring the sRGB flag back.
    m_Camera->SetHDR(false);
    EXPECT_EQ(GrabDesc().flags, 0x82u | RenderTextureDescriptor::kFlagSRGB);
}
}
