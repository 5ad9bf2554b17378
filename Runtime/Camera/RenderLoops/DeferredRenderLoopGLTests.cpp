#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
// The shader system's global pass context, on which the loops publish their textures, for the
// length of a test that reads them back.
struct ScopedGlobalPassContext
{
    const bool made = GetGlobalShaderPassContext() == nullptr;
    ScopedGlobalPassContext()
    {
        if (made)
            InitializeGlobalShaderPassContext();
    }
    ~ScopedGlobalPassContext()
    {
        if (made)
            CleanupGlobalShaderPassContext();
    }
};

// Ground, three coloured objects, ambient light, a directional and two point lights, one of which
// does not light layer 8, seen from above and behind; drawn through one rendering path at a time.
class DeferredPixelsGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        if (!GetGraphicsCaps().hasDeferredShading || !GetGraphicsCaps().hasLightPrePass)
            GTEST_SKIP() << "the device cannot draw the deferred paths";
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        // Every light draws per pixel in the forward path too, and shadows are on.
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        m_Quality->Get().m_QualitySettings[m_Quality->Get().m_CurrentQuality].pixelLightCount = 4;
        const std::vector<BuiltinShaderDescription> shaders = WithClearShader(VOREL_CONTENT_FOLDER "/Shaders", [](const std::string& name) {
            return name == "Vorel/Lit" || name == "Hidden/Internal-DeferredShading" || name == "Hidden/Internal-PrePassLighting" || name == "Hidden/Internal-StencilWrite"
                || name == "Hidden/Internal-ScreenSpaceShadows" || name == "Hidden/Internal-Colored" || name == "Hidden/Internal-DeferredReflections"
                || name == "Hidden/Internal-CombineDepthNormals" || name == "Hidden/InternalErrorShader";
        });
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(shaders));
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-DeferredShading"));
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-PrePassLighting"));
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-ScreenSpaceShadows"));
        // Reflections run over the lit surface, which has no specular colour: they add nothing.
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-DeferredReflections"));

        m_Eye->QueryTransform()->SetPosition(Vector3f(0.0f, 3.0f, -6.0f));
        m_Eye->QueryTransform()->SetLocalRotation(AboutX(25.0f));
        m_Cube = MakePrimitiveMesh(kPrimitiveCube);
        m_Sphere = MakePrimitiveMesh(kPrimitiveSphere);
        m_Plane = MakePrimitiveMesh(kPrimitivePlane);
        m_Objects.push_back(m_Cube);
        m_Objects.push_back(m_Sphere);
        m_Objects.push_back(m_Plane);
        AddObject("Ground", m_Plane, 0.5f, 0.5f, 0.5f, Vector3f(0, 0, 0), 0);
        AddObject("Red", m_Cube, 0.8f, 0.2f, 0.1f, Vector3f(-1.8f, 0.75f, 0), 0);
        AddObject("Green", m_Sphere, 0.2f, 0.7f, 0.2f, Vector3f(0, 0.5f, 0), 8);
        AddObject("Blue", m_Cube, 0.1f, 0.2f, 0.8f, Vector3f(1.8f, 0.5f, 1), 0);
    }

    void TearDown() override
    {
        CameraTargetGLESFixture::TearDown();
        m_Quality.reset();
        m_Graphics.reset();
    }

    static Quaternionf AboutX(float degrees)
    {
        const float half = degrees * 3.14159265f / 360.0f;
        return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
    }

    void AddObject(const char* name, Mesh* mesh, float r, float g, float b, const Vector3f& position, uint32_t layer)
    {
        Material* material = MakeMaterial("Vorel/Lit");
        ASSERT_NE(material, nullptr);
        FastPropertyName color;
        color.Init("_Color");
        material->SetColor(color.index, ColorRGBAf(r, g, b, 1.0f));
        MeshRenderer* renderer = AddMeshObject(name, mesh, material);
        renderer->GetGameObject().QueryTransform()->SetPosition(position);
        renderer->GetGameObject().SetLayer(layer);
    }

    // A created render texture of that size and colour format that the camera renders into
    // instead of m_Target; null when the device cannot make it.
    RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t colorFormat)
    {
        RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        target->Reset();
        RenderTextureDescriptor descriptor = target->GetDescriptor();
        descriptor.width = width;
        descriptor.height = height;
        descriptor.colorFormat = colorFormat;
        target->SetRenderTextureDesc(descriptor);
        m_Objects.push_back(target);
        if (!target->Create())
            return nullptr;
        m_Camera->SetTargetTexture(target);
        return target;
    }

    Light* AddLight(const char* name, int32_t type, const Vector3f& position, float range)
    {
        GameObject* object = MakeGameObject(name);
        m_GameObjects.push_back(object);
        m_Lights.push_back(object);
        object->QueryTransform()->SetPosition(position);
        object->QueryTransform()->SetLocalRotation(AboutX(50.0f));
        Light* light = static_cast<Light*>(AddComponentByType(*object, &Light::s_TypeRecord, nullptr, nullptr));
        light->SetType(type);
        light->SetColor(ColorRGBAf(1.0f, 0.95f, 0.9f, 1.0f));
        light->SetIntensity(1.0f);
        light->SetRange(range);
        return light;
    }

    // A 60-degree spot light 1.5 above the ground at (0, -2.5), pointing straight down: its cone
    // (and its cookie's square) meets the ground 0.87 from the centre, its range at 3.2.
    Light* AddSpotLookingDown()
    {
        Light* spot = AddLight("Spot", kLightSpot, Vector3f(0.0f, 1.5f, -2.5f), 3.5f);
        spot->GetGameObject().QueryTransform()->SetLocalRotation(AboutX(90.0f));
        spot->SetSpotAngle(60.0f);
        spot->SetIntensity(3.0f);
        return spot;
    }

    void AddLights(bool directionalShadows)
    {
        Light* sun = AddLight("Sun", kLightDirectional, Vector3f(0, 5, 0), 10.0f);
        if (directionalShadows)
        {
            sun->GetWritableLightData().shadows.type = 1;
            sun->Precalc();
        }
        AddLight("LampA", kLightPoint, Vector3f(2.0f, 0.5f, -2.0f), 3.0f);
        Light* lampB = AddLight("LampB", kLightPoint, Vector3f(-0.5f, 1.0f, -1.0f), 2.5f);
        lampB->GetWritableLightData().cullingMask = ~(1u << 8);
        lampB->Precalc();
    }

    // Every pixel's RGB after one render on the path.
    std::vector<uint8_t> RenderPath(int32_t path)
    {
        // Nothing of the render before may show through.
        RenderInto(m_Target, path);
        std::vector<uint8_t> rgba(kTargetSize * kTargetSize * 4);
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, 0, kTargetSize, kTargetSize, rgba.data()));
        return rgba;
    }

    // A point on the ground and whether a light added by the test reaches it.
    struct GroundPoint
    {
        Vector3f position;
        bool lit;
    };

    // Renders paths 1, 3 and 2 before and after addLight: on each path a lit point changes by more
    // than 16 of 255, any other by at most 1, and both deferred paths match the forward image.
    void ExpectLightReachesOnEveryPath(const std::function<void()>& addLight, const std::vector<GroundPoint>& points)
    {
        const int32_t paths[] = { kRenderingPathForward, kRenderingPathDeferred, kRenderingPathLightBuffer };
        std::vector<uint8_t> unlit[3];
        for (size_t index = 0; index < 3; ++index)
            unlit[index] = RenderPath(paths[index]);
        addLight();
        std::vector<uint8_t> forward;
        for (size_t index = 0; index < 3; ++index)
        {
            SCOPED_TRACE(paths[index]);
            const std::vector<uint8_t> lit = RenderPath(paths[index]);
            for (const GroundPoint& point : points)
            {
                const Vector3f viewport = m_Camera->WorldToViewportPoint(point.position);
                const int32_t x = int32_t(viewport.x * kTargetSize), y = int32_t(viewport.y * kTargetSize);
                ASSERT_TRUE(x >= 0 && x < kTargetSize && y >= 0 && y < kTargetSize) << point.position.x << ", " << point.position.z;
                const size_t pixel = size_t(y * kTargetSize + x) * 4;
                int32_t change = 0;
                for (size_t channel = 0; channel < 3; ++channel)
                    change = std::max(change, std::abs(int32_t(lit[pixel + channel]) - int32_t(unlit[index][pixel + channel])));
                if (point.lit)
                    EXPECT_GT(change, 16) << point.position.x << ", " << point.position.z;
                else
                    EXPECT_LE(change, 1) << point.position.x << ", " << point.position.z;
            }
            if (index == 0)
                forward = lit;
            else
                ExpectSameImage(forward, lit, index == 1 ? "deferred" : "light pre-pass");
        }
    }

    // Clears the target to magenta, then renders the camera into it on the path; the target is
    // left active.
    void RenderInto(RenderTexture* target, int32_t path)
    {
        m_Camera->SetRenderingPath(path);
        RenderTexture::SetActive(target);
        m_Device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        m_Camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
        RenderTexture::SetActive(target);
    }

    // Channels within 3 of 255 on 99 % of the pixels, within 8 everywhere.
    static void ExpectSameImage(const std::vector<uint8_t>& forward, const std::vector<uint8_t>& other, const char* what)
    {
        size_t close = 0;
        int32_t worst = 0;
        const size_t pixels = forward.size() / 4;
        for (size_t pixel = 0; pixel < pixels; ++pixel)
        {
            int32_t difference = 0;
            for (size_t channel = 0; channel < 3; ++channel)
                difference = std::max(difference, std::abs(int32_t(forward[pixel * 4 + channel]) - int32_t(other[pixel * 4 + channel])));
            close += difference <= 3 ? 1 : 0;
            worst = std::max(worst, difference);
        }
        EXPECT_GE(close * 100, pixels * 99) << what;
        EXPECT_LE(worst, 8) << what;
    }

    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    Mesh* m_Cube = nullptr;
    Mesh* m_Sphere = nullptr;
    Mesh* m_Plane = nullptr;
    std::vector<GameObject*> m_Lights;
};
}

TEST_F(DeferredPixelsGLTest, DeferredShadingAndLightPrePassDrawTheSceneAsTheForwardPathDoes)
{
    for (bool shadows : { false, true })
    {
        AddLights(shadows);
        const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
        for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
        {
            const std::vector<uint8_t> other = RenderPath(path);
            EXPECT_EQ(m_Camera->CalculateRenderingPath(), path);
            const std::string what = std::string(path == kRenderingPathDeferred ? "deferred" : "light pre-pass") + (shadows ? " with the sun's shadow" : " without shadows");
            ExpectSameImage(forward, other, what.c_str());
            // The scene is lit, not the background alone.
            size_t lit = 0;
            for (size_t index = 0; index < other.size(); index += 4)
                lit += other[index] > 20 ? 1 : 0;
            EXPECT_GT(lit, other.size() / 16) << what << m_Console->Text();
        }
        for (GameObject* light : m_Lights)
        {
            DestroyObjectImmediate(light);
            m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), light));
        }
        m_Lights.clear();
    }
}

// Without any light the pre-pass path's final pass reads the 16 x 16 "Fake Light Buffer", cleared
// to no light (white without HDR): the ambient scene looks as the forward path draws it. A cube
// whose shader has no pre-pass passes is drawn forward, after the pre-pass objects.
TEST_F(DeferredPixelsGLTest, LightPrePassWithoutLightsReadsTheFakeLightBuffer)
{
    // The loop publishes the light buffer on the shader system's global context.
    ScopedGlobalPassContext globalContext;
    Material* colored = MakeMaterial("Hidden/Internal-Colored");
    ASSERT_NE(colored, nullptr);
    MeshRenderer* unlit = AddMeshObject("Unlit", m_Cube, colored);
    unlit->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.5f, -2.5f));
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    const std::vector<uint8_t> prePass = RenderPath(kRenderingPathLightBuffer);
    ExpectSameImage(forward, prePass, "ambient light alone");

    ShaderTexturePropertyName lightBuffer;
    lightBuffer.Init("_LightBuffer");
    const ShaderPropertySheet& sheet = GetGlobalShaderPassContext()->properties;
    const int32_t texture = sheet.FindPropertyIndex(lightBuffer.texture, kShaderPropertyTexture);
    const int32_t size = sheet.FindPropertyIndex(GetPropertyNameID("_LightBuffer_TexelSize"), kShaderPropertyVector);
    ASSERT_GE(texture, 0);
    ASSERT_GE(size, 0);
    float texel[4];
    sheet.GetVectorAt(size, texel);
    EXPECT_NE(sheet.GetTextureRecordAt(texture).textureID, GetWhiteTexture()->GetTextureID().m_ID);
    EXPECT_EQ(texel[2], 16.0f);
    EXPECT_EQ(texel[3], 16.0f);
    // The unlit cube shows in its own colour over the ground.
    size_t white = 0;
    for (size_t index = 0; index < prePass.size(); index += 4)
        white += prePass[index] == 255 && prePass[index + 1] == 255 && prePass[index + 2] == 255 ? 1 : 0;
    EXPECT_GT(white, 0u);
}

// The render texture of that name, null when none exists.
RenderTexture* FindRenderTexture(const char* name)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&RenderTexture::s_TypeRecord, textures, false);
    for (Object* texture : textures)
    {
        if (std::string(texture->GetName()) == name)
            return static_cast<RenderTexture*>(texture);
    }
    return nullptr;
}

// Both deferred paths build the camera's depth-normals texture from their depth and normals:
// background pixels keep its clear colour (0.5, 0.5, 1, 1); the ground's face up, away from the
// camera's view axis, and lie nearer than the far plane.
TEST_F(DeferredPixelsGLTest, DepthNormalsOfBothDeferredPathsKeepTheClearColourOnTheBackground)
{
    AddLights(false);
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
    {
        RenderPath(path);
        RenderTexture* texture = FindRenderTexture("Camera DepthNormals");
        ASSERT_NE(texture, nullptr) << path;
        ASSERT_EQ(texture->GetDataWidth(), kTargetSize) << path;
        RenderTexture::SetActive(texture);
        std::vector<uint8_t> rgba(kTargetSize * kTargetSize * 4);
        ASSERT_TRUE(m_Device->ReadScreenPixels(0, 0, kTargetSize, kTargetSize, rgba.data()));
        // The top row sees the sky, the bottom row's middle the ground.
        const uint8_t* sky = &rgba[((kTargetSize - 1) * kTargetSize) * 4];
        const uint8_t* ground = &rgba[(kTargetSize / 2) * 4];
        EXPECT_EQ(std::vector<uint8_t>(sky, sky + 4), (std::vector<uint8_t> { 128, 128, 255, 255 })) << path;
        EXPECT_GT(ground[1], 140) << path;   // the up normal leans to the top of the view
        EXPECT_LT(ground[2], 128) << path;   // a few units away, of a far plane much further
        texture->SetName("");                // the next path makes its own
    }
}

// Spot and point lights whose light meshes the resources lack cover their screen rectangles with
// quads: both deferred paths light the scene with them as the forward path does.
TEST_F(DeferredPixelsGLTest, LocalLightsDrawnAsQuadsLightAsTheForwardPathDoes)
{
    AddLights(false);
    Light* spot = AddLight("Spot", kLightSpot, Vector3f(-1.0f, 2.5f, -1.5f), 5.0f);
    spot->SetSpotAngle(50.0f);
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
        ExpectSameImage(forward, RenderPath(path), path == kRenderingPathDeferred ? "deferred" : "light pre-pass");
}

// The deferred paths light their objects with the ambient colour they store themselves for the
// frame: what an earlier forward render left in the forward loop's ambient value does not show,
// as on a scene's first frame, before any camera has drawn forward.
TEST_F(DeferredPixelsGLTest, DeferredPathsTakeTheAmbientTheyStoreForTheFrame)
{
    AddLights(false);
    m_Settings->Get().m_AmbientSkyColor = ColorRGBAf(0.1f, 0.45f, 0.2f, 1.0f);
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    const int32_t forwardAmbient = GetBuiltinVectorIndex("vorel_AmbientSky");
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
    {
        m_Device->SetBuiltinVector(forwardAmbient, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        ExpectSameImage(forward, RenderPath(path), path == kRenderingPathDeferred ? "deferred" : "light pre-pass");
    }
}

// Lights of strong colours: the deferred paths hand their lighting shaders the colour the forward
// path's shaders get, in the colour space the shaders work in (gamma here), not the linear one.
TEST_F(DeferredPixelsGLTest, ColouredLightsLightAsTheForwardPathDoes)
{
    ScopedPlayerSettings settings;
    settings.Get().m_ActiveColorSpace = 0;
    AddLights(false);
    const ColorRGBAf colours[] = { ColorRGBAf(1.0f, 0.6f, 0.3f, 1.0f), ColorRGBAf(0.3f, 0.8f, 1.0f, 1.0f), ColorRGBAf(0.5f, 1.0f, 0.4f, 1.0f) };
    for (size_t index = 0; index < m_Lights.size() && index < 3; ++index)
        static_cast<Light*>(m_Lights[index]->QueryComponentByType(&Light::s_TypeRecord))->SetColor(colours[index]);
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
        ExpectSameImage(forward, RenderPath(path), path == kRenderingPathDeferred ? "deferred" : "light pre-pass");
}

// With the light meshes in the resources (made by code here, their data not yet on the device),
// spot and point lights draw as volumes: those clear of both planes are marked in the stencil
// first, a point light around the camera draws its far faces unmarked. Both deferred paths light
// the scene with them as the forward path does. The spot points straight down and lights the
// ground within its cone.
TEST_F(DeferredPixelsGLTest, LocalLightsDrawnAsVolumesLightAsTheForwardPathDoes)
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsReady())
        resources.RegisterBuiltinResources();
    for (auto [kind, name] : { std::pair { kPrimitiveIcosahedron, "icosahedron.fbx" }, std::pair { kPrimitiveIcosphere, "icosphere.fbx" },
             std::pair { kPrimitivePyramid, "pyramid.fbx" } })
    {
        const InstanceID id = resources.GetResourceInstanceID(&Mesh::s_TypeRecord, name);
        ASSERT_NE(id, 0) << name;
        ASSERT_EQ(Object::IDToPointer(id), nullptr) << name;
        m_Objects.push_back(MakePrimitiveMesh(kind, id));
    }
    const std::vector<uint8_t> ambient = RenderPath(kRenderingPathForward);

    Light* spot = AddLight("Spot", kLightSpot, Vector3f(0.0f, 1.0f, -2.5f), 1.4f);
    spot->GetGameObject().QueryTransform()->SetLocalRotation(AboutX(90.0f));
    spot->SetSpotAngle(80.0f);
    spot->SetColor(ColorRGBAf(1.0f, 0.5f, 0.2f, 1.0f));
    AddLight("Small", kLightPoint, Vector3f(1.0f, 0.5f, 0.5f), 1.5f);                 // icosahedron
    AddLight("Large", kLightPoint, Vector3f(-1.5f, 0.8f, 0.5f), 2.5f);                // icosphere
    Light* around = AddLight("Around", kLightPoint, Vector3f(0.3f, 2.8f, -5.5f), 4.5f);   // holds the camera
    around->SetColor(ColorRGBAf(0.3f, 0.4f, 1.0f, 1.0f));
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    size_t lit = 0;
    for (size_t index = 0; index < forward.size(); index += 4)
        lit += forward[index] > ambient[index] + 8 || forward[index + 2] > ambient[index + 2] + 8 ? 1 : 0;
    EXPECT_GT(lit * 50, forward.size() / 4);   // the lights reach 2 % of the view
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
    {
        const std::vector<uint8_t> other = RenderPath(path);
        ExpectSameImage(forward, other, path == kRenderingPathDeferred ? "deferred" : "light pre-pass");
    }
}

// The frame's camera loop gives each camera its stack, whose cache lends the deferred paths
// their G-buffer and light buffer: off-screen and display cameras render deferred there as they
// do alone, not forward for want of the textures.
TEST_F(DeferredPixelsGLTest, CamerasOfTheFrameRenderDeferredThroughTheirStacks)
{
    AddLights(false);
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    const struct { int32_t path; const char* texture; } cases[] = {
        { kRenderingPathDeferred, "Deferred GBuffer" },
        { kRenderingPathLightBuffer, "Light Buffer" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texture);
        m_Camera->SetRenderingPath(c.path);
        RenderTexture::SetActive(m_Target);
        m_Device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        GetRenderManager().RenderCameras();
        EXPECT_EQ(GetRenderManager().GetCurrentStackState(), nullptr);
        RenderTexture* made = FindRenderTexture(c.texture);
        ASSERT_NE(made, nullptr);
        made->SetName("");
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(kTargetSize * kTargetSize * 4);
        ASSERT_TRUE(m_Device->ReadScreenPixels(0, 0, kTargetSize, kTargetSize, rgba.data()));
        ExpectSameImage(forward, rgba, c.texture);
    }

    // Without a target texture the camera is a display camera.
    m_Camera->SetTargetTexture(nullptr);
    m_Camera->SetRenderingPath(kRenderingPathDeferred);
    ASSERT_EQ(GetRenderManager().GetOnScreenCameras().size(), 1u);
    GetRenderManager().RenderDisplayCameras(0);
    EXPECT_NE(FindRenderTexture("Deferred GBuffer"), nullptr);
    EXPECT_EQ(GetRenderManager().GetCurrentStackState(), nullptr);
}

// On OpenGL ES 3 both deferred paths copy their depth into "Deferred Depth", which they publish
// as the camera's depth texture: a camera asking for depth gets no depth pass of its own.
TEST_F(DeferredPixelsGLTest, DeferredCamerasTakeTheirDepthTextureFromTheDepthCopy)
{
    AddLights(false);
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
    {
        SCOPED_TRACE(path);
        RenderPath(path);
        RenderTexture* copy = FindRenderTexture("Deferred Depth");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(FindRenderTexture("Camera DepthTexture"), nullptr);
        copy->SetName("");   // the next path makes its own
    }
}

// A point light lights nothing beyond its range: there both deferred paths keep the value the
// scene has without it, though the quad the light draws with (no light meshes here) covers more.
TEST_F(DeferredPixelsGLTest, PixelsBeyondAPointLightsRangeKeepTheUnlitValue)
{
    const std::vector<uint8_t> forwardUnlit = RenderPath(kRenderingPathForward);
    const std::vector<uint8_t> unlit[] = { RenderPath(kRenderingPathDeferred), RenderPath(kRenderingPathLightBuffer) };
    AddLight("Lamp", kLightPoint, Vector3f(1.5f, 0.3f, -1.0f), 1.2f);
    const std::vector<uint8_t> forward = RenderPath(kRenderingPathForward);
    const int32_t paths[] = { kRenderingPathDeferred, kRenderingPathLightBuffer };
    for (size_t index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(paths[index]);
        const std::vector<uint8_t> lit = RenderPath(paths[index]);
        size_t reached = 0, beyond = 0;
        for (size_t pixel = 0; pixel < lit.size(); pixel += 4)
        {
            int32_t change = 0;
            for (size_t channel = 0; channel < 3; ++channel)
                change = std::max(change, std::abs(int32_t(lit[pixel + channel]) - int32_t(unlit[index][pixel + channel])));
            reached += change > 8 ? 1 : 0;
            // Where the forward path shows no light, the deferred one adds none either.
            bool forwardSame = true;
            for (size_t channel = 0; channel < 3; ++channel)
                forwardSame = forwardSame && forward[pixel + channel] == forwardUnlit[pixel + channel];
            if (forwardSame)
            {
                ++beyond;
                EXPECT_LE(change, 1) << "pixel " << pixel / 4;
            }
        }
        EXPECT_GT(reached, 0u);
        EXPECT_GT(beyond, lit.size() / 4 / 2);
    }
}

// A spot light pointing down lights the ground inside its cone only: ground outside the cone but
// within the light's range keeps the value the scene has without the light, on every path, and
// the deferred paths (the light drawn as a quad over its whole rectangle) match the forward one.
TEST_F(DeferredPixelsGLTest, SpotLightsLightOnlyTheGroundInsideTheirCone)
{
    ExpectLightReachesOnEveryPath(
        [this] { AddSpotLookingDown(); },
        {
            { Vector3f(0.0f, 0.0f, -2.5f), true },
            { Vector3f(0.3f, 0.0f, -2.5f), true },
            { Vector3f(0.0f, 0.0f, -2.2f), true },
            { Vector3f(1.6f, 0.0f, -2.5f), false },
            { Vector3f(-1.6f, 0.0f, -2.5f), false },
            { Vector3f(0.0f, 0.0f, -1.0f), false },
            { Vector3f(1.2f, 0.0f, -1.5f), false },
        });
}

// The G-buffer of four textures, normals and lighting in 10:10:10:2 where the device renders that
// format; with HDR the camera's own floating-point target takes the lighting slot.
TEST_F(DeferredPixelsGLTest, GBufferKeepsNormalsAndLightingWideAndHDRLightsTheCameraTarget)
{
    constexpr int32_t kColor32 = 0, kWide = 8, kGraphicsFormatRGB10A2 = 75, kRenderUsage = 3;
    const bool wide = GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGB10A2, kRenderUsage, 0);
    AddLights(false);
    m_Graphics->Get().GetTierSettings(GetGraphicsCaps().activeTier).useHDR = 1;
    for (bool hdr : { false, true })
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        RenderPath(kRenderingPathDeferred);
        std::vector<int32_t> formats;
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindAllDerivedObjects(&RenderTexture::s_TypeRecord, textures, false);
        for (Object* object : textures)
        {
            RenderTexture* texture = static_cast<RenderTexture*>(object);
            if (std::string(texture->GetName()) != "Deferred GBuffer")
                continue;
            formats.push_back(texture->GetDescriptor().colorFormat);
            texture->SetName("");   // the next render makes its own
        }
        std::sort(formats.begin(), formats.end());
        std::vector<int32_t> expected = { kColor32, kColor32, wide ? kWide : kColor32 };
        if (!hdr)
            expected.push_back(wide ? kWide : kColor32);
        EXPECT_EQ(formats, expected);
    }
}

// A G-buffer or "Deferred NormalsSpec" texture the device refuses (here: a size above its limit
// for render textures, which the camera's own 24 x 32 target was made under) sends every opaque
// object of the path forward: the stack warns of the texture it could not make, and the image is
// the forward path's, background cleared, no object lost.
TEST_F(DeferredPixelsGLTest, PathTexturesTheDeviceRefusesSendEveryObjectForward)
{
    constexpr int32_t kWidth = 24;
    RenderTexture* target = MakeTarget(kWidth, kTargetSize, 0);
    ASSERT_NE(target, nullptr);
    AddLights(false);
    auto render = [&](int32_t path) {
        RenderInto(target, path);
        std::vector<uint8_t> rgba(kWidth * kTargetSize * 4);
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, 0, kWidth, kTargetSize, rgba.data()));
        return rgba;
    };
    const std::vector<uint8_t> forward = render(kRenderingPathForward);
    ScopedCaps caps;
    GetGraphicsCaps().maxRenderTextureSize = 16;
    const struct
    {
        int32_t path;
        const char* warning;
    } cases[] = {
        { kRenderingPathDeferred, "Failed to create temporary builtin render texture (type 10 size -1x-1 color format 0 depth format 0)" },
        { kRenderingPathLightBuffer, "Failed to create temporary builtin render texture (type 7 size -1x-1 color format 0 depth format 0)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogRecorder log;
        const std::vector<uint8_t> image = render(c.path);
        EXPECT_EQ(log.WithPrefix(c.warning).size(), 1u);
        ExpectSameImage(forward, image, "refused texture");
    }
}

// An HDR camera whose light pre-pass "Light Buffer" the device cannot render (its half-float
// format refused after the camera's own target was made) draws every opaque object forward once
// the buffer fails, lights and all, as the forward path does; the deferred path, which lights the
// HDR target itself, still draws deferred.
TEST_F(DeferredPixelsGLTest, ARefusedLightBufferSendsEveryPrePassObjectForward)
{
    constexpr int32_t kHalf = 2, kGraphicsFormatHalfRGBA = 48;
    // The camera's HDR keyword reaches the loops through the shader system's global context.
    ScopedGlobalPassContext globalContext;
    RenderTexture* target = MakeTarget(kTargetSize, kTargetSize, kHalf);
    if (target == nullptr)
        GTEST_SKIP() << "the device renders no half-float target";
    m_Graphics->Get().GetTierSettings(GetGraphicsCaps().activeTier).useHDR = 1;
    m_Camera->SetHDR(true);
    AddLights(false);
    // Every pixel's RGB as floats after one render on the path.
    auto render = [&](int32_t path) {
        RenderInto(target, path);
        std::vector<uint16_t> halves(kTargetSize * kTargetSize * 4);
        ImageReference image(kTargetSize, kTargetSize, kTargetSize * 8, kTexFormatRGBAHalf, halves.data());
        EXPECT_TRUE(m_Device->ReadPixels(image, 0, 0, kTargetSize, kTargetSize, 0, 0));
        std::vector<float> rgb;
        for (size_t index = 0; index < halves.size(); index += 4)
            for (size_t channel = 0; channel < 3; ++channel)
                rgb.push_back(HalfToFloat(halves[index + channel]));
        return rgb;
    };
    const std::vector<float> forward = render(kRenderingPathForward);
    ScopedCaps caps;
    GetGraphicsCaps().formatUsage[kGraphicsFormatHalfRGBA] &= ~uint32_t(kFormatUsageRender);
    for (int32_t path : { kRenderingPathLightBuffer, kRenderingPathDeferred })
    {
        SCOPED_TRACE(path);
        LogRecorder log;
        const std::vector<float> image = render(path);
        const size_t refused = log.WithPrefix("Failed to create temporary builtin render texture (type 8 size -1x-1 color format 2 depth format 0)").size();
        EXPECT_EQ(refused, path == kRenderingPathLightBuffer ? 1u : 0u);
        size_t lit = 0;
        float worst = 0.0f;
        for (size_t index = 0; index < image.size(); ++index)
        {
            worst = std::max(worst, std::fabs(image[index] - forward[index]));
            lit += forward[index] > 0.1f ? 1 : 0;
        }
        EXPECT_LE(worst, 8.0f / 255.0f);
        EXPECT_GT(lit, image.size() / 16);
    }
}

// A spot light's cookie shapes its light on every path as on the forward one: a cookie opaque on
// its left half (the light's -x side) and clear on its right lights the ground under the left half
// of the spot's square only; both deferred paths match the forward image.
TEST_F(DeferredPixelsGLTest, SpotCookiesShapeTheLightOnEveryPath)
{
    constexpr int32_t kCookieSize = 8, kClamp = 1;
    Texture2D* cookie = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(cookie);
    ASSERT_TRUE(cookie->InitTexture(kCookieSize, kCookieSize, kTexFormatRGBA32, 0));
    std::vector<PackedColorRGBA> texels(kCookieSize * kCookieSize);
    for (int32_t index = 0; index < kCookieSize * kCookieSize; ++index)
        texels[index] = PackedColorRGBA { 255, 255, 255, uint8_t(index % kCookieSize < kCookieSize / 2 ? 255 : 0) };
    cookie->SetPixels32(0, texels.data(), kCookieSize * kCookieSize);
    cookie->SetWrapMode(kClamp);
    cookie->Apply();

    ExpectLightReachesOnEveryPath(
        [this, cookie] { AddSpotLookingDown()->SetCookie(cookie); },
        {
            { Vector3f(-0.4f, 0.0f, -2.5f), true },
            { Vector3f(-0.6f, 0.0f, -2.2f), true },
            { Vector3f(0.4f, 0.0f, -2.5f), false },
            { Vector3f(0.6f, 0.0f, -2.8f), false },
        });
}

// A forward camera over a partial viewport whose edges fall between pixels (3.2 to 28.8) clears
// and draws its whole pixel rectangle (3 to 28 both ways) and nothing outside it, with shadow
// maps drawn before the clear as without them.
TEST_F(DeferredPixelsGLTest, AForwardCameraFillsItsWholePartialViewportWithOrWithoutShadowMaps)
{
    m_Camera->SetNormalizedViewportRect(Rectf(0.1f, 0.1f, 0.8f, 0.8f));
    const RectInt pixels = m_Camera->GetPixelRectInt();
    ASSERT_EQ(pixels.x, 3);
    ASSERT_EQ(pixels.width, 26);
    for (bool shadows : { false, true })
    {
        AddLights(shadows);
        const std::vector<uint8_t> image = RenderPath(kRenderingPathForward);
        int32_t wrong = 0;
        for (int32_t y = 0; y < kTargetSize; ++y)
        {
            for (int32_t x = 0; x < kTargetSize; ++x)
            {
                const uint8_t* rgba = &image[size_t(y * kTargetSize + x) * 4];
                const bool untouched = rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 255;
                const bool inside = x >= pixels.x && x < pixels.x + pixels.width && y >= pixels.y && y < pixels.y + pixels.height;
                if (untouched == inside && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " left as it was" : " drawn outside the viewport") << (shadows ? " with shadows" : "");
            }
        }
        EXPECT_EQ(wrong, 0) << (shadows ? "with the sun's shadow" : "without shadows");
        for (GameObject* light : m_Lights)
        {
            DestroyObjectImmediate(light);
            m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), light));
        }
        m_Lights.clear();
    }
}
