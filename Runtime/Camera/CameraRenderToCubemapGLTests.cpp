/*
 * Draws a camera's surroundings into a small cube render texture on a real OpenGL ES device and
 * checks the colours that arrive. The fixture supplies a sky material and a camera, a test makes
 * the cube and calls RenderToCubemap, and the faces are then read back one centre texel at a time.
 * Since the sky differs above, below and towards the sun, a swapped or flipped face shows up as a
 * wrong colour.
 */
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const std::string kSkyShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
enum { kSkyCubeSize = 16 };

// A camera under the project's sky (ground below, sky above, the sun's glow towards +z) on the
// OpenGL ES device, rendering the views around it into a cube render texture.
class CameraRenderToCubemapGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        // Without a device nothing below is created, which is why TearDown asks for the device
        // before it cleans up.
        if (m_Device == nullptr || IsSkipped())
            return;
        // Held by pointer so that TearDown can end it before the base class shuts down; a plain
        // member would live until the fixture is destroyed.
        m_Settings = std::make_unique<ScopedManager<RenderSettings, kRenderSettingsSlot>>();
        // Loads just the two shaders a render needs here: the sky itself and the copy that
        // RenderToCubemap uses to fill a face.
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(LoadedBuiltinShaders::FromList(kSkyShaderFolder,
            [](const std::string& name) { return name == "Vorel/Skybox" || name == "Hidden/BlitCopy"; })));
        ASSERT_EQ(m_Shaders.GetCount(), 2u);
        m_Sky = Material::CreateMaterial(ScriptMapper::FindShader("Vorel/Skybox"), 0);
        m_Settings->Get().m_SkyboxMaterial = PPtr<Material>(m_Sky);
        m_Eye = MakeGameObject("Eye");
        m_Camera = static_cast<Camera*>(AddComponentByType(*m_Eye, &Camera::s_TypeRecord, nullptr, nullptr));
        m_Camera->SetupRenderTarget(nullptr);
    }

    void TearDown() override
    {
        if (HasDevice())
        {
            // The bindings are cleared before the objects go, so that neither the active texture
            // nor the current camera refers to something destroyed.
            RenderTexture::SetActive(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyObjectImmediate(m_Eye);
            GetRenderBufferManager().ReleaseAll();
            if (Material* copy = GetBlitMaterial(kBlitCopy))
                Object::DestroySingleObject(copy);
            // Either may still be null, for example the cube if a test failed before making it.
            for (Object* object : { static_cast<Object*>(m_Sky), static_cast<Object*>(m_Cube) })
                if (object != nullptr)
                    Object::DestroySingleObject(object);
        }
        m_Settings.reset();
        BuiltinShaderGLESFixture::TearDown();
    }

    // The cube is kept in m_Cube, where FaceCentre reads it and TearDown destroys it. Call it once
    // per test, as a second call would overwrite the pointer to the first cube.
    RenderTexture* MakeCube()
    {
        m_Cube = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Cube->Reset();
        RenderTextureDescriptor descriptor = m_Cube->GetDescriptor();
        descriptor.width = descriptor.height = kSkyCubeSize;
        descriptor.dimension = 4;
        // The cube needs no depth of its own, because the faces are drawn in a temporary that has
        // it and then copied.
        descriptor.depthFormat = 0;
        descriptor.flags = 0;
        m_Cube->SetRenderTextureDesc(descriptor);
        EXPECT_TRUE(m_Cube->Create());
        return m_Cube;
    }

    // The RGB of the face's centre, 0 to 255.
    std::vector<int32_t> FaceCentre(int32_t face)
    {
        // The read takes its pixels from the active target, so the wanted face is bound first.
        // This leaves the cube bound afterwards.
        RenderTexture::SetActive(m_Cube, 0, face, 0);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_Device->ReadScreenPixels(kSkyCubeSize / 2, kSkyCubeSize / 2, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2] };
    }

    std::unique_ptr<ScopedManager<RenderSettings, kRenderSettingsSlot>> m_Settings;
    Material* m_Sky = nullptr;
    RenderTexture* m_Cube = nullptr;
    GameObject* m_Eye = nullptr;
    Camera* m_Camera = nullptr;
};
}

// The sky shader's defaults: sky (0.25, 0.45, 0.85) overhead, ground (0.3, 0.27, 0.25) below. The
// centre texel of a 16-texel face looks a sixteenth of a face below the horizon, so the four side
// faces show the horizon mixed a quarter towards the ground, and +z adds the sun's glow.
TEST_F(CameraRenderToCubemapGLTest, EachFaceLooksAlongItsAxis)
{
    MakeCube();
    m_Eye->QueryTransform()->SetPosition(Vector3f(3, 1, -2));   // the sky goes with the camera
    ASSERT_TRUE(m_Camera->RenderToCubemap(m_Cube, 0x3F)) << m_Console->Text();
    std::vector<int32_t> centres[6];
    for (int32_t face = 0; face < 6; ++face)
        centres[face] = FaceCentre(face);
    // The shader's defaults times 255, rounded: 0.25, 0.45 and 0.85 give 64, 115 and 217. The
    // ground's 0.3, 0.27 and 0.25 give 77, 69 and 64 in the same way.
    const int32_t sky[3] = { 64, 115, 217 };
    const int32_t ground[3] = { 77, 69, 64 };
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(centres[2][channel], sky[channel], 3) << channel;
        EXPECT_NEAR(centres[3][channel], ground[channel], 3) << channel;
        // Away from the sun the sky depends on height alone, so -X and -Z must match +X exactly,
        // without a tolerance.
        EXPECT_EQ(centres[1][channel], centres[0][channel]) << channel;
        EXPECT_EQ(centres[5][channel], centres[0][channel]) << channel;
    }
    // Red is enough to find the glow; the margin of 10 keeps a rounding difference from passing as
    // one.
    EXPECT_GT(centres[4][0], centres[0][0] + 10);   // the sun's glow
}

TEST_F(CameraRenderToCubemapGLTest, TheFaceMaskLeavesTheOtherFacesAlone)
{
    MakeCube();
    for (int32_t face = 0; face < 6; ++face)
    {
        // Paints all faces pure green first, a colour the sky does not produce, so an untouched
        // face can be recognised exactly.
        RenderTexture::SetActive(m_Cube, 0, face, 0);
        ClearColor(0.0f, 1.0f, 0.0f);
    }
    ASSERT_TRUE(m_Camera->RenderToCubemap(m_Cube, 0x04)) << m_Console->Text();   // +Y alone
    for (int32_t face = 0; face < 6; ++face)
    {
        const std::vector<int32_t> centre = FaceCentre(face);
        // Blue tells the two apart: the sky overhead has 217 where the green paint has 0.
        if (face == 2)
            EXPECT_NEAR(centre[2], 217, 3);
        else
            EXPECT_EQ(centre, (std::vector<int32_t> { 0, 255, 0 })) << face;
    }
}
