#include "Tools/DataBuilder/DataFolderFrameTestFixture.h"

#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"

// Clear, then the base pass once with the sun's colour and the cube's world matrix: a directional
// light alone draws no additive pass.
TEST_F(DataFolderFrame, CameraLightAndRendererPlayOneFrame)
{
    WriteData("material Red Vorel/Lit 1 0 0 1\n"
              "camera Camera position 0 1 -5\n"
              "light Sun directional rotation 30 0 0 color 1 0.5 0.25 1 intensity 2\n"
              "object Box Cube.fbx Red position 0.5 0 1 rotation 0 45 0\n");
    LoadSceneOnDevice();
    const MeshRenderer* renderer = FindOnly<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    RenderFrame();

    ASSERT_EQ(m_Device->events, (std::vector<std::string> { "clear", "draw" }));
    // The sun's colour times its intensity, in the colour space the shaders work in.
    const Light* sun = FindOnly<Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetIntensity(), 2.0f);
    const Vector4f& expectedLight = sun->GetLightData().shaderConstants.color;
    const Vector4f& light = m_Device->lightColors[0];
    EXPECT_GT(light.x, light.y);
    EXPECT_FLOAT_EQ(light.x, expectedLight.x);
    EXPECT_FLOAT_EQ(light.y, expectedLight.y);
    EXPECT_FLOAT_EQ(light.z, expectedLight.z);
    const Matrix4x4f expected = renderer->GetGameObject().QueryTransform()->GetLocalToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m_Device->draws[0].world.m_Data[i], expected.m_Data[i], 1e-5f) << i;
    EXPECT_EQ(m_Device->draws[0].indices.size(), 36u);
}

// A renderer whose mesh is not in the default resources draws nothing; the rest of the frame does.
TEST_F(DataFolderFrame, RendererWhoseMeshIsMissingDrawsNothing)
{
    WriteData("material Red Vorel/Lit 1 0 0 1\n"
              "camera Camera position 0 1 -5\n"
              "light Sun directional rotation 30 0 0\n"
              "object Box Cube.fbx Red\n"
              "object Ball Sphere.fbx Red position 2 0 1\n");
    // The sphere's entry is dropped from the default resources: the ball names an object the file lacks.
    {
        std::vector<DataFolderObject> kept;
        BuiltinContent builtin;
        std::string error;
        ASSERT_TRUE(builtin.Make(m_Folder.Child("Content"), error)) << error;
        for (const DataFolderObject& entry : builtin.GetObjects())
        {
            if (entry.localID != 10200)
                kept.push_back(entry);
        }
        ASSERT_TRUE(m_Writer.WriteDefaultResources(kept));
    }
    LogRecorder log;
    LoadSceneOnDevice();
    RenderFrame();
    EXPECT_EQ(m_Device->events, (std::vector<std::string> { "clear", "draw" }));
    RenderFrame();
    EXPECT_EQ(m_Device->draws.size(), 2u);
    size_t reports = 0;
    for (const RecordedLogEntry& entry : log.OfType(kLogTypeError))
        reports += entry.message.find("The mesh of the renderer of 'Ball'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u);
}

// Frames presented with a camera of the scene and overlay canvases for displays 0 and 1: the
// canvas of display 0 draws once per frame, in its display's pass after the camera's clear and
// draw; display 1 is not rendered by the engine, so its canvas never draws.
TEST_F(DataFolderFrame, OverlayCanvasesDrawAfterTheCamerasOncePerRenderedDisplay)
{
    WriteData("material Red Vorel/Lit 1 0 0 1\n"
              "camera Camera position 0 1 -5\n"
              "object Box Cube.fbx Red\n");
    LoadSceneOnDevice();
    ScopedScreenManager screen(64, 64);
    SetDisplayShellCalls(DisplayShellCalls { [] { return uint64_t(2); }, nullptr, nullptr, nullptr });
    UI::Canvas::InstallRendererHost();
    if (GetGlobalShaderPassContext() == nullptr)
        InitializeGlobalShaderPassContext();

    Shader* shader = PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kUIShaderLocalID));
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    std::vector<Object*> assets = { material };
    std::vector<GameObject*> roots;
    for (int32_t display : { 0, 1 })
    {
        GameObject* root = CreateGameObject("Overlay", "RectTransform", nullptr);
        roots.push_back(root);
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(AddComponentByType(*root, &UI::Canvas::s_TypeRecord, nullptr, nullptr));
        canvas.SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
        canvas.SetTargetDisplay(display);
        GameObject* quad = CreateGameObject("Quad", "RectTransform", nullptr);
        quad->QueryTransform()->SetParent(root->QueryTransform(), false);
        UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(AddComponentByType(*quad, &UI::CanvasRenderer::s_TypeRecord, nullptr, nullptr));
        Mesh* mesh = CreateTestQuad(8.0f + 16.0f * display, 8, 8);
        assets.push_back(mesh);
        renderer.SetMesh(mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        canvas.UpdateCanvas();
    }

    for (int frame = 0; frame < 2; ++frame)
    {
        m_Device->events.clear();
        m_Device->draws.clear();
        PresentFrame(false);
        m_Device->EndFrame();
        // The overlay pass clears the stencil before its first canvas.
        EXPECT_EQ(m_Device->events, (std::vector<std::string> { "display 0", "clear", "draw", "clear", "draw" })) << frame;
        ASSERT_EQ(m_Device->draws.size(), 2u);
        const DrawRecordingDevice::Draw& overlay = m_Device->draws[1];
        EXPECT_EQ(overlay.stride, 24u);
        EXPECT_EQ(overlay.Vertex(0)[0], 8.0f) << "the canvas of display 0";
    }

    SetDisplayShellCalls(DisplayShellCalls {});
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    for (Object* asset : assets)
        Object::DestroySingleObject(asset);
}

// Simple, sliced and tiled sprites of the scene text, each in its colour: the one-unit sprite's
// quad, nine quads of the sliced one and fifteen of the tiled one (a 2 x 1 unit drawing with
// quarter-unit borders: three half-unit tiles across the middle), each at its renderer's place.
TEST_F(DataFolderFrame, SimpleSlicedAndTiledSpritesDrawInTheirColours)
{
    WriteData("material Sprite Sprites/Default 1 1 1 1\n"
              "camera Camera position 0 0 -5\n"
              "sprite Simple Sprite color 1 0 0 1 position -2 0 0\n"
              "sprite Sliced Sprite color 0 1 0 1 mode sliced size 2 1 position 0 1 0\n"
              "sprite Tiled Sprite color 0 0 1 1 mode tiled size 2 1 position 0 -1 0\n");
    LoadSceneOnDevice();
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindAllDerivedObjects(&SpriteRenderer::s_TypeRecord, renderers, false);
    ASSERT_EQ(renderers.size(), 3u);
    RenderFrame();

    struct Expected
    {
        const char* name;
        int32_t indexCount;
        uint32_t colour;  // RGBA bytes, red lowest
        float x, y;
    };
    const Expected expected[] = {
        { "Simple", 6, 0xFF0000FFu, -2.0f, 0.0f },
        { "Sliced", 54, 0xFF00FF00u, 0.0f, 1.0f },
        { "Tiled", 90, 0xFFFF0000u, 0.0f, -1.0f },
    };
    ASSERT_EQ(m_Device->events.front(), "clear");
    ASSERT_EQ(m_Device->draws.size(), 3u);
    for (const Expected& sprite : expected)
    {
        SCOPED_TRACE(sprite.name);
        const DrawRecordingDevice::Draw* found = nullptr;
        for (const DrawRecordingDevice::Draw& draw : m_Device->draws)
        {
            if (draw.world.m_Data[12] == sprite.x && draw.world.m_Data[13] == sprite.y)
                found = &draw;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ranges.at(0).indexCount, sprite.indexCount);
        // Position, then the renderer's colour baked into every vertex.
        const uint32_t vertexCount = uint32_t(found->ranges[0].vertexCount);
        ASSERT_GT(vertexCount, 0u);
        for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
        {
            uint32_t colour = 0;
            std::memcpy(&colour, found->Vertex(int32_t(vertex), 12), sizeof(colour));
            ASSERT_EQ(colour, sprite.colour) << vertex;
        }
    }
}

// A material whose texture names an object the default resources lack: its renderer draws
// nothing, the others do, and the reference is reported once however many frames are drawn.
TEST_F(DataFolderFrame, MaterialWhoseTextureIsMissingDrawsNothing)
{
    WriteData("material Red Vorel/Lit 1 0 0 1\n"
              "material Broken Vorel/Lit 0 1 0 1\n"
              "camera Camera position 0 1 -5\n"
              "light Sun directional rotation 30 0 0\n"
              "object Box Cube.fbx Red\n"
              "object Ball Sphere.fbx Broken position 2 0 1\n",
        [](const std::vector<Object*>& made) {
            for (Object* object : made)
            {
                Material* material = object->IsDerivedFrom(&Material::s_TypeRecord) ? static_cast<Material*>(object) : nullptr;
                if (material == nullptr || std::strcmp(material->GetName(), "Broken") != 0)
                    continue;
                FastPropertyName mainTex;
                mainTex.Init("_MainTex");
                const InstanceID absent = GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, 424242);
                material->GetSavedProperties().m_TexEnvs[mainTex.index].m_Texture = PPtr<Texture>(absent);
            }
        });
    LogRecorder log;
    LoadSceneOnDevice();
    RenderFrame();
    EXPECT_EQ(m_Device->events, (std::vector<std::string> { "clear", "draw" }));
    RenderFrame();
    EXPECT_EQ(m_Device->draws.size(), 2u);
    EXPECT_EQ(m_Device->draws[0].indices.size(), 36u);  // the cube
    size_t reports = 0;
    for (const RecordedLogEntry& entry : log.OfType(kLogTypeError))
        reports += entry.message.find("The texture '_MainTex' of material 'Broken'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u);
}

// Every built-in mesh draws by its resource name, each with its whole index list.
TEST_F(DataFolderFrame, EveryBuiltinMeshDrawsByItsResourceName)
{
    WriteData("material Red Vorel/Lit 1 0 0 1\n"
              "camera Camera position 0 0 -12\n"
              "object A Cube.fbx Red position -4 0 0\n"
              "object B Sphere.fbx Red position -2 0 0\n"
              "object C Plane.fbx Red position 0 -2 0 scale 0.2 1 0.2\n"
              "object D Cylinder.fbx Red position 2 0 0\n"
              "object E Quad.fbx Red position 4 0 0\n");
    LoadSceneOnDevice();
    RenderFrame();
    std::vector<size_t> indexCounts;
    for (const DrawRecordingDevice::Draw& draw : m_Device->draws)
        indexCounts.push_back(draw.indices.size());
    std::sort(indexCounts.begin(), indexCounts.end());
    EXPECT_EQ(indexCounts, (std::vector<size_t> { 6, 36, 288, 600, 2304 }));
}

// The default resources carry the spot lights' default cookie, so the scene's render settings find
// it without an error: a soft white disc, opaque at the centre and clear at the corners.
TEST_F(DataFolderFrame, RenderSettingsFindTheDefaultSpotCookie)
{
    WriteData("camera Camera position 0 1 -5\n");
    // Registered afresh: after an earlier test's default resources were unloaded the table may
    // name ids this test's file no longer has.
    GetBuiltinResourceManager().RegisterBuiltinResources();
    LogRecorder log;
    LoadSceneOnDevice();
    EXPECT_TRUE(log.WithPrefix("The resource ").empty());
    ASSERT_NE(GetRenderSettings(), nullptr);
    Texture2D* cookie = GetRenderSettings()->GetSpotCookie();
    ASSERT_NE(cookie, nullptr);
    ASSERT_EQ(cookie, GetBuiltinResourceManager().GetResource(&Texture2D::s_TypeRecord, "Soft.psd"));
    PackedColorRGBA centre, corner;
    ASSERT_TRUE(cookie->GetPixels(32, 32, 1, 1, 0, &centre));
    ASSERT_TRUE(cookie->GetPixels(0, 0, 1, 1, 0, &corner));
    EXPECT_GT(centre.a, 250);
    EXPECT_EQ(corner.a, 0);
    EXPECT_EQ(centre.r, 255);
}

// The default resources carry the deferred loops' light volumes and the probe cube, which the
// loops find by name without an error.
TEST_F(DataFolderFrame, DeferredLightMeshesAreFoundInTheDefaultResources)
{
    WriteData("camera Camera position 0 1 -5\n");
    // Registered afresh: after an earlier test's default resources were unloaded the table may
    // name ids this test's file no longer has.
    GetBuiltinResourceManager().RegisterBuiltinResources();
    LoadSceneOnDevice();
    LogRecorder log;
    struct Case
    {
        DeferredLightMeshKind kind;
        uint32_t vertices;
    };
    for (const Case& c : { Case { DeferredLightMeshKind::Icosahedron, 12 }, Case { DeferredLightMeshKind::Icosphere, 162 },
             Case { DeferredLightMeshKind::Pyramid, 5 }, Case { DeferredLightMeshKind::Cube, 24 } })
    {
        const Mesh* mesh = GetDeferredLightMesh(c.kind);
        ASSERT_NE(mesh, nullptr) << GetDeferredLightMeshName(c.kind);
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices) << GetDeferredLightMeshName(c.kind);
    }
    EXPECT_TRUE(log.WithPrefix("The resource ").empty());
}

namespace
{
// A camera clearing with the scene's skybox clears depth and stencil only, draws the opaque cube,
// then the sky around the camera at ten times its far plane, lit by no sun without a light.
class SkyboxFrame : public DataFolderFrame
{
protected:
    // Draws the frame with the sky in shader; the sky's draws, each checked against verticesEach
    // (0: the sphere's count) from vertex index x verticesEach, with vertices of stride bytes.
    void DrawSky(const char* shader, size_t draws, int32_t verticesEach, uint32_t stride)
    {
        std::string shaders = "shader 20004 Vorel/Skybox\nfloat _Rotation 0\npass - Program.glsl zwrite 0 cull 0\nshader 20005 Test/SixSided\n";
        for (int face = 0; face < 6; ++face)
            shaders += "pass - Program.glsl zwrite 0 cull 0\n";
        WriteData(std::string("material Red Vorel/Lit 1 0 0 1\nmaterial Sky ") + shader + " 1 1 1 1 _Rotation 30\n"
                  "skybox Sky\n"
                  "camera Camera position 1 2 -5 far 1000\n"
                  "object Box Cube.fbx Red\n",
            nullptr, shaders);
        LoadSceneOnDevice();
        RenderFrame();
        ASSERT_EQ(m_Device->clears.size(), 1u);
        EXPECT_EQ(m_Device->clears[0], uint32_t(kGfxClearDepth | kGfxClearStencil));
        ASSERT_EQ(m_Device->draws.size(), 1 + draws);
        EXPECT_EQ(m_Device->draws[0].indices.size(), 36u) << "the cube first";
        for (size_t index = 0; index < draws; ++index)
        {
            const DrawRecordingDevice::Draw& draw = m_Device->draws[1 + index];
            ASSERT_EQ(draw.ranges.size(), 1u);
            EXPECT_EQ(draw.stride, stride);
            EXPECT_EQ(draw.ranges[0].firstVertex, int32_t(index) * verticesEach);
            EXPECT_EQ(draw.ranges[0].vertexCount, verticesEach != 0 ? verticesEach : GetSkySphereVertexCount());
            const float expectedWorld[16] = { 10000, 0, 0, 0, 0, 10000, 0, 0, 0, 0, 10000, 0, 1, 2, -5, 1 };
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(draw.world.m_Data[i], expectedWorld[i]) << i;
            const Vector4f& sunColor = m_Device->lightColors[1 + index];
            EXPECT_EQ(sunColor.x + sunColor.y + sunColor.z, 0.0f) << "no sun";
        }
    }
};
}

// A one-pass sky draws a sphere of unit directions, white, whose texture coordinate is the
// direction itself, refined towards the horizon.
TEST_F(SkyboxFrame, OnePassSkyDrawsTheSphere)
{
    DrawSky("Vorel/Skybox", 1, 0, 28);
    ASSERT_EQ(m_Device->draws.size(), 2u);
    const DrawRecordingDevice::Draw& sphere = m_Device->draws[1];
    const int32_t count = sphere.ranges[0].vertexCount;
    EXPECT_EQ(count % 3, 0);
    EXPECT_GT(count, 8 * 64 * 3) << "more than the subdivided octahedron";
    for (int32_t vertex = 0; vertex < count; ++vertex)
    {
        const float* position = sphere.Vertex(vertex);
        const float* direction = sphere.Vertex(vertex, 16);
        uint32_t colour = 0;
        std::memcpy(&colour, sphere.Vertex(vertex, 12), sizeof(colour));
        ASSERT_NEAR(position[0] * position[0] + position[1] * position[1] + position[2] * position[2], 1.0f, 1e-5f) << vertex;
        ASSERT_EQ(colour, 0xFFFFFFFFu);
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_EQ(direction[axis], position[axis]);
    }
}

// The sky is lit by the scene's sun: towards it and in its final colour.
TEST_F(SkyboxFrame, SkyIsLitByTheSun)
{
    WriteData("material Sky Vorel/Skybox 1 1 1 1\n"
              "skybox Sky\n"
              "camera Camera\n"
              "light Sun directional rotation 90 0 0 color 1 0.5 0.25 1 intensity 1\n",
        nullptr, "shader 20004 Vorel/Skybox\npass - Program.glsl zwrite 0 cull 0\n");
    LoadSceneOnDevice();
    RenderFrame();
    ASSERT_EQ(m_Device->draws.size(), 1u);
    const Light* sun = FindOnly<Light>();
    ASSERT_NE(sun, nullptr);
    const ColorRGBAf& expected = sun->GetLightData().finalColor;
    const Vector4f& color = m_Device->lightColors[0];
    EXPECT_FLOAT_EQ(color.x, expected.r);
    EXPECT_FLOAT_EQ(color.y, expected.g);
    EXPECT_FLOAT_EQ(color.z, expected.b);
    EXPECT_GT(color.x, color.z);
    // Pitched down 90 degrees, the sun shines straight down: towards it is up.
    const Vector4f& towards = m_Device->lightPositions[0];
    EXPECT_NEAR(towards.x, 0.0f, 1e-5f);
    EXPECT_NEAR(towards.y, 1.0f, 1e-5f);
    EXPECT_NEAR(towards.z, 0.0f, 1e-5f);
    EXPECT_EQ(towards.w, 0.0f);
}

// A six-pass sky draws the cube's faces, face i with pass i from vertex 6 i.
TEST_F(SkyboxFrame, SixPassSkyDrawsTheCubesFaces)
{
    DrawSky("Test/SixSided", 6, 6, 24);
}
