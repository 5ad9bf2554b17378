/*
 * Renders a camera into the faces of a cube through RenderToCubemap and checks what each face saw.
 * A callback on the fixture's camera appends one FaceRender per face while that face renders, so
 * the length and order of m_Faces show which faces ran. The tests cover the settings used per face
 * and their restoration, the face mask, refused targets, and the copy into a readable cubemap.
 * Each test skips itself when the fixture has no device.
 */
#include "Runtime/Camera/CameraRenderTestFixture.h"

#include <cmath>

#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// What a face render looked like from inside, recorded before its opaque geometry.
struct FaceRender
{
    float fieldOfView;
    float aspect;
    int32_t renderingPath;
    Vector3f forward;
};

class CameraRenderToCubemapTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        if (!m_Device)
            return;
        // The callback keeps the address of m_Faces, so the vector must stay a member that
        // outlives the camera's renders.
        m_Camera->AddRenderCallback(CameraRenderCallback { RecordFace, &m_Faces, 1 });
    }

    void TearDown() override
    {
        if (m_Device)
        {
            // Textures free their surfaces through the device, so these objects go before the base
            // fixture tears down.
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
        }
        CameraRenderTest::TearDown();
    }

    static void RecordFace(Camera& camera, void* userData)
    {
        const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
        // The camera looks down -z of its view space: forward is minus the view's third row.
        const Vector3f forward(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
        // The values are copied during the render because RenderToCubemap puts the camera's own
        // settings back before it returns.
        static_cast<std::vector<FaceRender>*>(userData)->push_back(FaceRender { camera.GetFov(), camera.GetAspect(), camera.CalculateRenderingPath(), forward });
    }

    // Dimension 4 makes a target that RenderToCubemap accepts, while dimension 2 makes one it
    // refuses as no cubemap. The fixture keeps ownership through m_Objects.
    RenderTexture* MakeRenderTexture(int32_t dimension, int32_t size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->SetDimension(dimension);
        texture->SetWidth(size);
        texture->SetHeight(size);
        m_Objects.push_back(texture);
        return texture;
    }

    Cubemap* MakeCubemap(int32_t size, TextureFormat format, bool readable)
    {
        Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(&Cubemap::s_TypeRecord, &Cubemap::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        cubemap->Reset();
        // Size 0 skips the allocation and leaves a cubemap without a size, which the last refusal
        // case needs.
        if (size > 0)
            cubemap->InitTexture(size, size, format, 0, 6, 1);
        cubemap->SetIsReadable(readable);
        m_Objects.push_back(cubemap);
        return cubemap;
    }

    std::vector<FaceRender> m_Faces;
    std::vector<Object*> m_Objects;
};
}

TEST_F(CameraRenderToCubemapTest, AllSixFacesRenderSquareAtNinetyDegreesAndTheCameraIsRestored)
{
    if (!m_Device)
        GTEST_SKIP();
    RenderTexture* target = MakeRenderTexture(4, 16);
    RenderTexture* previous = MakeRenderTexture(2, 32);
    m_Camera->SetTargetTexture(previous);
    // These settings differ from the 90 degrees, aspect 1 and forward path expected inside a face,
    // so a value left over from the face renders would show up below.
    m_Camera->SetFov(40.0f);
    m_Camera->SetAspect(2.0f);
    m_Camera->SetRenderingPath(kRenderingPathLightBuffer);
    m_GameObject->QueryTransform()->SetPosition(Vector3f(1, 2, 3));

    // 0x3F sets bits 0 to 5, one for each face in the order of the forwards array.
    ASSERT_TRUE(m_Camera->RenderToCubemap(target, 0x3F));
    const Vector3f forwards[6] = { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1) };
    // A fatal check, since the loop indexes six entries.
    ASSERT_EQ(m_Faces.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(m_Faces[face].fieldOfView, 90.0f) << face;
        EXPECT_EQ(m_Faces[face].aspect, 1.0f) << face;
        EXPECT_EQ(m_Faces[face].renderingPath, kRenderingPathForward) << face;   // path 2 renders its faces forward
        EXPECT_EQ(m_Faces[face].forward, forwards[face]) << face;
    }
    EXPECT_EQ(m_Camera->GetFov(), 40.0f);
    EXPECT_EQ(m_Camera->GetAspect(), 2.0f);
    // Writing the old aspect back is not enough: the camera must also remember that 2.0 was set
    // explicitly.
    EXPECT_FALSE(m_Camera->IsAspectImplicit());
    EXPECT_EQ(m_Camera->GetRenderingPath(), kRenderingPathLightBuffer);
    EXPECT_EQ(m_Camera->GetTargetTexture(), previous);
    // The view matrix must follow the transform again instead of staying fixed on the last face.
    EXPECT_TRUE(m_Camera->IsWorldToCameraImplicit());
    EXPECT_FALSE(GetGfxDevice().GetUserWindingFlip());
}

TEST_F(CameraRenderToCubemapTest, TheFaceMaskPicksTheFacesRendered)
{
    if (!m_Device)
        GTEST_SKIP();
    RenderTexture* target = MakeRenderTexture(4, 8);
    ASSERT_TRUE(m_Camera->RenderToCubemap(target, 0x01));
    ASSERT_EQ(m_Faces.size(), 1u);
    EXPECT_EQ(m_Faces[0].forward, Vector3f(1, 0, 0));
    // The callback only appends, so the record of the first render has to go before the next
    // count.
    m_Faces.clear();
    // 0x30 sets bits 4 and 5, the +z and -z faces, so entry 1 is -z.
    ASSERT_TRUE(m_Camera->RenderToCubemap(target, 0x30));
    ASSERT_EQ(m_Faces.size(), 2u);
    EXPECT_EQ(m_Faces[1].forward, Vector3f(0, 0, -1));
}

TEST_F(CameraRenderToCubemapTest, TargetsOfAnotherKindAreRefusedWithTheirMessage)
{
    if (!m_Device)
        GTEST_SKIP();
    struct Case
    {
        Texture* target;
        const char* message;
    };
    const Case cases[] = {
        { MakeRenderTexture(2, 16), "Render texture must be a cubemap for camera with name 'Eye'" },
        { MakeCubemap(8, kTexFormatRGBA32, false), "Unable to render to cubemap for camera with name 'Eye'. Make sure it's marked as 'Readable'." },
        { MakeCubemap(8, kTexFormatRGB565, true),
            "Unsupported texture format while rendering to cubemap for camera with name 'Eye'. Needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf." },
        { nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Eye'." },
        // A cube without a size would otherwise borrow a viewport-sized temporary.
        { MakeCubemap(0, kTexFormatRGBA32, true), "Error while rendering to cubemap for camera with name 'Eye'. Failed to get temporary render texture." },
    };
    // Each refusal must return false, log exactly one error tied to the camera, and render
    // nothing. m_Faces is not cleared between cases, so a face rendered by one case also fails
    // those after it.
    for (const Case& c : cases)
    {
        LogRecorder log;
        EXPECT_FALSE(m_Camera->RenderToCubemap(c.target, 0x3F)) << c.message;
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << c.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, c.message);
        EXPECT_EQ(log.OfType(kLogTypeError)[0].instanceID, m_Camera->GetInstanceID());
        EXPECT_TRUE(m_Faces.empty()) << c.message;
    }
}

TEST_F(CameraRenderToCubemapTest, AReadableCubemapGetsEachFaceRead)
{
    if (!m_Device)
        GTEST_SKIP();
    Cubemap* cubemap = MakeCubemap(8, kTexFormatRGBA32, true);
    for (int32_t factor : { 1, 2 })
    {
        m_Faces.clear();
        m_Device->device->readRectangles.clear();
        LogRecorder log;
        // 0x3B is 111011 in binary: bit 2 is clear, so +y is left out and five faces remain.
        ASSERT_TRUE(m_Camera->RenderToCubemap(cubemap, 0x3B, nullptr, nullptr, factor)) << factor;
        EXPECT_EQ(m_Faces.size(), 5u) << factor;
        ASSERT_EQ(m_Device->device->readRectangles.size(), 5u) << factor;
        // The rectangle read stays at the cubemap's own 8x8 for factor 2 as well, because the
        // larger render is scaled down before it is read.
        EXPECT_EQ(m_Device->device->readRectangles[0].width, 8) << factor;
        EXPECT_EQ(m_Device->device->readRectangles[0].height, 8) << factor;
        // A larger temporary is scaled down by a blit, whose shader this device does not load.
        if (factor == 1)
        {
            EXPECT_TRUE(log.OfType(kLogTypeError).empty());
        }
    }
}
