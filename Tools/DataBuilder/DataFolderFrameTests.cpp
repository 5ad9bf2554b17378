#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/TextMeshCache.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/FramePresentation.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/DrawRecordingDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/MeshFixtures.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/ScopedScreenManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinSkinWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// A Data folder that the data builder writes from content text plays one frame on a device that
// records what it is asked to draw.
namespace
{
const char* const kShaderList = "shader 17 Hidden/InternalErrorShader\npass - Program.glsl\n"
                                "shader 20002 Vorel/Lit\nproperty _Color 1 1 1 1\npass FORWARDBASE Program.glsl\npass FORWARDADD Program.glsl zwrite 0 blend 1 1\n"
                                "shader 20100 UI/Default\nkeyword VOREL_UI_CLIP_RECT\npass - Program.glsl ztest vorel_GUIZTestMode zwrite 0 cull 0 blend 5 10\n"
                                "shader 20110 Sprites/Default\npass - Program.glsl zwrite 0 cull 0 blend 5 10\n";
const int64_t kUIShaderLocalID = 20100;
const char* const kInstalledFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Draws are written down in order with the main light's colour the programs would read.
class FrameRecordingDevice : public DrawRecordingDevice
{
public:
    FrameRecordingDevice()
    {
        FindBuiltinVector("_LightColor0", &m_LightColorIndex);
        FindBuiltinVector("_WorldSpaceLightPos0", &m_LightPositionIndex);
    }

    // Every program is usable: nothing is compiled here.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        DrawRecordingDevice::Clear(clearFlags, color, depth, stencil);
        events.push_back("clear");
        clears.push_back(clearFlags);
    }
    bool SetActiveDisplay(int32_t displayIndex) override
    {
        events.push_back("display " + std::to_string(displayIndex));
        return DrawRecordingDevice::SetActiveDisplay(displayIndex);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration) override
    {
        DrawRecordingDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        events.push_back("draw");
        lightColors.push_back(GetBuiltinParamValues().vectors[m_LightColorIndex]);
        lightPositions.push_back(GetBuiltinParamValues().vectors[m_LightPositionIndex]);
    }

    std::vector<std::string> events;
    std::vector<uint32_t> clears;       // the flags of each clear
    std::vector<Vector4f> lightColors;  // per draw
    std::vector<Vector4f> lightPositions;

private:
    int32_t m_LightColorIndex = 0;
    int32_t m_LightPositionIndex = 0;
};

class DataFolderFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        StartManagedTestRuntime();
        m_PreviousBuild = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = static_cast<BuildSettings*>(Object::Produce(&BuildSettings::s_TypeRecord, &BuildSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Build->scenes.push_back(core::string("Assets/Frame.scene"));
        m_Build->AwakeFromLoad(0);
        SetManagerInContext(kBuildSettingsSlot, m_Build);
    }

    void TearDown() override
    {
        if (m_Build == nullptr)
            return;
        const std::vector<std::string> files = { m_Writer.PathOf(DataFolderWriter::LevelName(0)), m_Writer.PathOf(DataFolderWriter::SharedAssetsName(0)),
            m_Writer.PathOf(DataFolderWriter::kDefaultResourcesName), kBuiltinResourcesBindingPath };
        // As a scene change and the player's exit do, the scene's objects and the assets read for it
        // go while the device that holds their buffers is still there.
        UnloadOldScenes();
        UnloadUnusedAssets(true, false);
        DestroyObjectsReadFrom(files);
        if (m_Device != nullptr)
            DestroyGfxDevice();
        for (const std::string& file : files)
            GetPersistentManager().UnloadStream(file.c_str(), true);
        SetManagerInContext(kBuildSettingsSlot, m_PreviousBuild);
        Object::DestroySingleObject(m_Build);
    }

    // The live objects read from the files, such as the default resources, which the collection
    // of unused assets keeps.
    static void DestroyObjectsReadFrom(const std::vector<std::string>& paths)
    {
        PersistentManager& manager = GetPersistentManager();
        std::vector<int32_t> fileIndices;
        for (const std::string& path : paths)
            fileIndices.push_back(manager.PathToFileIndex(path.c_str(), false));
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        Object::FindAllDerivedObjectIDs(&Object::s_TypeRecord, ids, false);
        for (InstanceID id : ids)
        {
            Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
            SerializedObjectIdentifier identifier {};
            if (object != nullptr && object->IsPersistent() && manager.InstanceIDToSerializedObjectIdentifier(id, identifier)
                && std::find(fileIndices.begin(), fileIndices.end(), identifier.fileIndex) != fileIndices.end())
                Object::DestroySingleObject(object);
        }
    }

    // The default resources with the shaders of kShaderList and the built-in meshes, and scene 0
    // from the scene text; nothing written stays in memory, so loading reads the files. edit, when
    // given, changes the scene's objects before they are written.
    // moreShaders are appended to the list; withFont adds the built-in font "Arial.ttf", withSkin
    // the built-in GUI skin (which needs the scripting manager's GUI classes).
    void WriteData(const std::string& sceneText, const std::function<void(const std::vector<Object*>&)>& edit = nullptr,
        const std::string& moreShaders = std::string(), bool withFont = false, bool withSkin = false)
    {
        m_Folder.WriteFile("Content/Shaders/Program.glsl", "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n");
        m_Folder.WriteFile("Content/Shaders/BuiltinShaders.txt", kShaderList + moreShaders);
        const std::string scenePath = m_Folder.WriteFile("Content/Scene.txt", sceneText);
        std::vector<Object*> made;
        {
            BuiltinContent builtin;
            std::string error;
            ASSERT_TRUE(builtin.Make(m_Folder.Child("Content"), error)) << error;
            std::vector<DataFolderObject> resources = builtin.GetObjects();
            BuiltinFontObjects font;
            if (withFont)
                font = MakeBuiltinFont(m_Writer, kInstalledFontPath);
            resources.insert(resources.end(), font.objects.begin(), font.objects.end());
            BuiltinSkinObjects skin;
            if (withSkin)
                skin = MakeBuiltinSkin(m_Writer, font.font, error);
            EXPECT_EQ(skin.objects.empty(), !withSkin) << error;
            resources.insert(resources.end(), skin.objects.begin(), skin.objects.end());
            ASSERT_TRUE(m_Writer.WriteDefaultResources(resources));
            for (const std::vector<Object*>* written : { &skin.made, &font.made })
            {
                for (Object* object : *written)
                    Object::DestroySingleObject(object);
            }
            std::vector<DataFolderObject> level;
            ASSERT_TRUE(AddSceneText(m_Writer, 0, scenePath, builtin, level, made, error)) << error;
            if (edit)
                edit(made);
            ASSERT_TRUE(m_Writer.WriteLevel(0, level));
            for (auto object = made.rbegin(); object != made.rend(); ++object)
                Object::DestroySingleObject(*object);
        }
        PreloadData* preload = static_cast<PreloadData*>(Object::Produce(&PreloadData::s_TypeRecord, &PreloadData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(m_Writer.WriteSharedAssets(0, { { 1, preload } }));
        Object::DestroySingleObject(preload);
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer.PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
    }

    void LoadSceneOnDevice()
    {
        m_Device = NewObjectWithLabel<FrameRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        if (LoadSceneOperation* operation = PlayerLoadFirstScene(true))
            operation->Release();
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
    }

    void RenderFrame()
    {
        m_Device->BeginFrame();
        GetRenderManager().RenderDisplayCameras(0);
        m_Device->EndFrame();
    }

    TemporaryFolder m_Folder;
    ScopedCurrentDirectory m_Directory { m_Folder.Path() };
    DataFolderWriter m_Writer { m_Folder.Path() };
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousBuild = nullptr;
    FrameRecordingDevice* m_Device = nullptr;
};

// The one loaded object of the class; null when there is none or more than one.
template<class T>
const T* FindOnly()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(&T::s_TypeRecord, found, false);
    return found.size() == 1 ? static_cast<const T*>(found[0]) : nullptr;
}
}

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
    if (!GetBuiltinResourceManager().IsReady())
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

namespace GUIFrameScripts
{
int32_t s_Clicks = 0;
bool s_DefaultSkin = false;  // else the test skin
const VorelEngine::Rect kLabelRect { 10.0f, 10.0f, 80.0f, 20.0f };
const VorelEngine::Rect kButtonRect { 10.0f, 40.0f, 60.0f, 30.0f };

// A label and a button of the current skin or the test skin, whose styles take the built-in font.
struct Panel : VorelEngine::MonoBehaviour
{
    void OnGUI()
    {
        VorelEngine::GUISkin* skin = s_DefaultSkin ? VorelEngine::GUI::get_skin() : GUIPassTestSkin();
        VorelEngine::GUI::Label(kLabelRect, VorelEngine::GUIContent::Temp(OrvaneNewString("Hello")), skin->m_Label);
        if (VorelEngine::GUI::Button(kButtonRect, VorelEngine::GUIContent::Temp(OrvaneNewString("Go")), skin->m_Button))
            ++s_Clicks;
    }
};
}

ORVANE_CLASS(GUIFrameScripts::Panel, "GUIFrameScripts", "Panel", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnGUI", &GUIFrameScripts::Panel::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// A script's label and button on a Data folder's frame, drawn with the test skin or with the
// built-in skin the folder holds.
class GUIFrame : public DataFolderFrame
{
protected:
    void PlayGUIFrame(bool defaultSkin);
};

// The built-in skin's frame: the GUI's default-skin binding must be the engine's, which a test of
// the test skin replaces for the rest of its process.
class DefaultSkinGUIFrame : public GUIFrame
{
};

// A tap queued for the GUI clicks the button once, and the display's repaint after the cameras
// draws the label's text mesh with the text material, whose "_MainTex" is the built-in font's
// glyph texture, inside the clip.
void GUIFrame::PlayGUIFrame(bool defaultSkin)
{
    ScopedFixtureMonoManager scripting;
    WriteData("camera Camera position 0 1 -5\n", nullptr,
        "shader 20120 Hidden/Internal-GUITextureClip\ntexture _MainTex white\nfloat _ManualTex2SRGB 0\npass - Program.glsl ztest 8 zwrite 0 cull 0 blend 5 10\n"
        "shader 20121 Hidden/Internal-GUITextureClipText\nproperty _Color 1 1 1 1\ntexture _MainTex white\npass - Program.glsl ztest 8 zwrite 0 cull 0 blend 5 10\n",
        true, defaultSkin);
    // Registered again: an earlier test may have bound the file's ids afresh.
    GetBuiltinResourceManager().RegisterBuiltinResources();
    LoadSceneOnDevice();
    ScopedScreenManager screen(320, 240);
    if (GetGlobalShaderPassContext() == nullptr)
        InitializeGlobalShaderPassContext();
    GUIFrameScripts::s_DefaultSkin = defaultSkin;
    if (defaultSkin)
    {
        // As the player's preload list does at start-up, the skin's script is read first.
        ASSERT_NE(Object::IDToPointer(BuiltinSkinScriptReference()), nullptr);
        RegisterAllInternalCalls();
        ForgetGUIStyleResources();
        ScriptingObjectPtr builtinSkin = GetGUIDefaultSkin();
        ASSERT_NE(builtinSkin, nullptr);
        if (reinterpret_cast<ScriptingObjectPtr>(VorelEngine::GUIUtility::GetDefaultSkin()) != builtinSkin)
            GTEST_SKIP() << "this process serves the test skin as the default";
    }
    else
    {
        InstallGUIPassBindings();
        GUIPassTestSkin();
    }
    ForgetGUIStyleResources();
    LogRecorder log;
    TextRendering::ClearTextMeshGeneratorCache();

    // The GUI finds its shaders by name.
    Object* previousMapper = GetManagerFromContext(kScriptMapperSlot);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    for (const auto& [localID, name] : { std::pair<int64_t, const char*>(20120, "Hidden/Internal-GUITextureClip"), { 20121, "Hidden/Internal-GUITextureClipText" } })
        mapper->GetShaders().Add(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, localID), core::string(name));
    SetManagerInContext(kScriptMapperSlot, mapper);

    GameObject* panelObject = CreateGameObject("Panel", "Transform", nullptr);
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    script->m_ClassName = "Panel";
    script->m_Namespace = "GUIFrameScripts";
    script->m_AssemblyName = kTestScriptImage;
    script->AwakeFromLoad(0);
    MonoBehaviour* panel = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    panel->m_Script = PPtr<MonoScript>(script);
    panel->CreateScriptInstance(nullptr, nullptr, script);
    panelObject->AddComponentPairNoAwake(panel);
    panel->AwakeFromLoad(0);

    GUIFrameScripts::s_Clicks = 0;
    for (int32_t type : { kInputEventMouseDown, kInputEventMouseUp })
    {
        InputEvent tap(0);
        tap.type = type;
        tap.mousePosition = Vector2f(30.0f, 55.0f);
        tap.clickCount = 1;
        GetGUIEventManager().QueueEvent(tap);
    }
    PlayerLoopNativeFunction sendQueuedEvents = GetPlayerLoopStepTable().nativeSteps[53];
    ASSERT_NE(sendQueuedEvents, nullptr);
    sendQueuedEvents();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);
    EXPECT_EQ(GetGUIEventManager().Size(), 0) << "both halves of the tap were used";
    sendQueuedEvents();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);

    m_Device->draws.clear();
    PresentFrame(false);
    m_Device->EndFrame();
    EXPECT_EQ(GUIFrameScripts::s_Clicks, 1);
    if (defaultSkin)
    {
        // The pass drew with the skin of the data: its label style, found without a complaint.
        ASSERT_NE(VorelEngine::GUI::s_Skin, nullptr);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(VorelEngine::GUI::s_Skin), GetGUIDefaultSkin());
        ASSERT_NE(VorelEngine::GUI::s_Skin->m_Label, nullptr);
        EXPECT_EQ(static_cast<::GUIStyle*>(VorelEngine::GUI::s_Skin->m_Label->m_Ptr)->m_Name, "label");
        EXPECT_TRUE(log.WithPrefix("Failed to find default skin").empty());
        EXPECT_TRUE(log.WithPrefix("The referenced script").empty());
    }

    Material* textMaterial = GetGUITextMaterial();
    ASSERT_NE(textMaterial, nullptr);
    TextRendering::Font* font = TextRendering::GetDefaultFont();
    ASSERT_NE(font, nullptr);
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    ASSERT_NE(font->GetGlyphTextureID(), 0);
    EXPECT_EQ(textMaterial->GetTexture(mainTex.index), static_cast<Texture*>(PPtr<Texture>(font->GetGlyphTextureID())));

    // The label's text: four vertices a character, placed by a translation inside the label's rectangle.
    const DrawRecordingDevice::Draw* text = nullptr;
    for (const DrawRecordingDevice::Draw& draw : m_Device->draws)
    {
        if (draw.stride == 24u && draw.vertices.size() == 24u * 4u * 6u)
            text = &draw;
    }
    ASSERT_NE(text, nullptr);
    const Vector2f origin(text->world.Get(0, 3), text->world.Get(1, 3));
    EXPECT_GE(origin.x, GUIFrameScripts::kLabelRect.m_XMin);
    EXPECT_LT(origin.x, GUIFrameScripts::kLabelRect.m_XMin + GUIFrameScripts::kLabelRect.m_Width);
    EXPECT_GE(origin.y, GUIFrameScripts::kLabelRect.m_YMin);
    EXPECT_LT(origin.y, GUIFrameScripts::kLabelRect.m_YMin + GUIFrameScripts::kLabelRect.m_Height);
    const Rectf clip = GetGUIDeviceClipRect();
    EXPECT_GE(origin.x, clip.x);
    EXPECT_LT(origin.x, clip.x + clip.width);

    DestroyGameObjectHierarchy(*panelObject);
    Object::DestroySingleObject(script);
    TextRendering::ClearTextMeshGeneratorCache();
    for (Material* material : { GetGUITextMaterial(), GetGUITextureMaterial() })
        Object::DestroySingleObject(material);
    ForgetGUIStyleResources();
    // The loaded font would otherwise outlive the folder and the device it packs glyphs with.
    Object* glyphs = Object::IDToPointer(font->GetGlyphTextureID());
    Object::DestroySingleObject(font);
    if (glyphs != nullptr)
        Object::DestroySingleObject(glyphs);
    SetManagerInContext(kScriptMapperSlot, previousMapper);
    Object::DestroySingleObject(mapper);
}
}

TEST_F(GUIFrame, GUILabelAndButtonTakeATapAndDrawTheLabelText)
{
    PlayGUIFrame(false);
}

// With the built-in skin of the data, a label and a button of GUI.skin work the same way.
TEST_F(DefaultSkinGUIFrame, GUILabelAndButtonOfTheBuiltinSkinTakeATapAndDrawTheLabelText)
{
    PlayGUIFrame(true);
}
