/*
 * Tests the built-in UI shader from its source description to pixels on the OpenGL ES device. The
 * first test reads only the description and checks the names the canvas code relies on. The others
 * write the shader into a temporary default-resources file, load it back through the persistent
 * manager, draw an overlay canvas and read single pixels. Each frame follows the same order:
 * clear, update the canvas, run the overlay pass of display 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Content/Shaders/UIDefaultShaderNames.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// The built-in canvas shader as the data builder writes it from Content/Shaders.
namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// Fills found only on success. On failure it returns false and error says whether the list could
// not be read or held no such shader.
bool ReadDefaultUIShader(BuiltinShaderDescription& found, std::string& error)
{
    std::vector<BuiltinShaderDescription> shaders;
    if (!ReadBuiltinShaderList(kShaderFolder, "BuiltinShaders.txt", shaders, error))
        return false;
    const auto shader = std::find_if(shaders.begin(), shaders.end(), [](const BuiltinShaderDescription& each) { return each.name == UI::kDefaultShaderName; });
    if (shader == shaders.end())
    {
        error = "no UI/Default in the list";
        return false;
    }
    found = *shader;
    return true;
}
}

// Stencil variants and canvases switch these by name: the shader must declare every one.
TEST(UIDefaultShader, DeclaresTheCanvasPropertiesAndKeywords)
{
    BuiltinShaderDescription shader;
    std::string error;
    ASSERT_TRUE(ReadDefaultUIShader(shader, error)) << error;
    std::vector<std::string> properties;
    for (const BuiltinShaderProperty& property : shader.properties)
        properties.push_back(property.name);
    // The expected names come from the constants shared with the UI code, so a rename on one side
    // only is caught here.
    std::vector<std::string> expected(std::begin(UI::kStencilPropertyNames), std::end(UI::kStencilPropertyNames));
    expected.insert(expected.end(), { UI::kAlphaClipProperty, "_MainTex" });
    for (const std::string& name : expected)
        EXPECT_NE(std::find(properties.begin(), properties.end(), name), properties.end()) << name;
    // Properties may include extras, but the keywords must be exactly these two and in this order,
    // as whole vectors are compared.
    EXPECT_EQ(shader.keywords, (std::vector<std::string> { UI::kClipRectKeyword, UI::kAlphaClipKeyword }));
    ASSERT_EQ(shader.passes.size(), 1u);
    // The depth test is bound to the global float that SetGUIZTestMode writes, which is how one
    // shader serves both overlay and camera canvases.
    EXPECT_EQ(shader.passes[0].stateProperties.at("ztest"), "vorel_GUIZTestMode");
    EXPECT_EQ(shader.passes[0].zWrite, 0);
}

namespace
{
// An overlay canvas drawn on the OpenGL ES device with "UI/Default" loaded from the default
// resources the data builder wrote; the frame is a 64 x 64 target that the test reads back.
class CanvasOverlayGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    // Render target and screen share this size, so one canvas unit covers one pixel and quad
    // coordinates can be used directly as pixel positions.
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        // The base fixture may skip or leave no device. The early return then keeps m_Shader null,
        // which the opening assertion of each test would report.
        CurrentGfxDeviceGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        UI::Canvas::InstallRendererHost();
        if (GetGlobalShaderPassContext() == nullptr)
            InitializeGlobalShaderPassContext();
        CreateBuiltinTextures();
        Target(Color(kSize), Depth(kSize));
        // Loaded last, since its programs are compiled on the device that is set up above.
        m_Shader = LoadDefaultUIShader();
    }

    void TearDown() override
    {
        // Runs even when SetUp returned early, so the steps below check what exists. Canvases go
        // first and take their child quads along; then the materials and meshes, then the shader
        // the materials were made from.
        for (int32_t id : m_Roots)
        {
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
        }
        for (Object* object : m_Assets)
            Object::DestroySingleObject(object);
        // Its programs live on this test's device: the next test loads it again.
        if (m_Shader != nullptr)
            Object::DestroySingleObject(m_Shader);
        if (m_Writer != nullptr)
        {
            // The file is closed under both its real path and the built-in path mapped to it,
            // before the temporary folder is removed with the fixture's members.
            GetPersistentManager().UnloadStream(m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str(), true);
            GetPersistentManager().UnloadStream(kBuiltinResourcesBindingPath, true);
        }
        if (m_Device != nullptr && IsGfxDevice())
            CleanupBuiltinTextures();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // Written into the default resources and read back through the persistent manager, so the
    // device compiles the stored programs as a player loads them.
    Shader* LoadDefaultUIShader()
    {
        BuiltinShaderDescription description;
        std::string error;
        EXPECT_TRUE(ReadDefaultUIShader(description, error)) << error;
        m_Writer = std::make_unique<DataFolderWriter>(m_Folder.Path());
        {
            // The set lives only for the write, so the shader returned below comes from the file
            // and not from these objects.
            BuiltinShaderSet set;
            set.Add({ description }, kBuiltinResourcesBindingPath);
            EXPECT_TRUE(m_Writer->WriteDefaultResources(set.GetObjects()));
        }
        // Sends lookups of the built-in path to the file just written; the shader is then found by
        // that path and its local id. A failed load gives null.
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
        return PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, description.localID));
    }

    UI::Canvas& OverlayCanvas()
    {
        GameObject* gameObject = CreateGameObject("Overlay", "RectTransform", nullptr);
        // Only the canvas object is recorded as a root, because the quads are parented below it
        // and are destroyed with it.
        m_Roots.push_back(gameObject->GetInstanceID());
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(AddComponentByType(*gameObject, &UI::Canvas::s_TypeRecord, nullptr, nullptr));
        canvas.SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
        return canvas;
    }

    // A white-textured quad in the colour on a material of the loaded shader, below the canvas.
    UI::CanvasRenderer& Quad(UI::Canvas& canvas, float x, float y, float size, const ColorRGBAf& color)
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        Mesh* mesh = CreateTestQuad(x, y, size);
        m_Assets.insert(m_Assets.end(), { material, mesh });
        GameObject* gameObject = CreateGameObject("Quad", "RectTransform", nullptr);
        gameObject->QueryTransform()->SetParent(canvas.GetGameObject().QueryTransform(), false);
        UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(AddComponentByType(*gameObject, &UI::CanvasRenderer::s_TypeRecord, nullptr, nullptr));
        renderer.SetMesh(mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        // With a white texture the renderer's colour alone decides what the pixels show.
        renderer.SetTexture(GetWhiteTexture());
        renderer.SetColor(color);
        return renderer;
    }

    // The camera's clear to the background, then the overlay pass of display 0.
    void DrawFrame(UI::Canvas& canvas, float clearDepth = 1.0f)
    {
        // Colour, depth and stencil are all reset, so a second DrawFrame in one test does not
        // build on the first. The depth value is a parameter so that a test can start from the
        // nearest depth.
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.302f, 0.502f, 1.0f), clearDepth, 0);
        canvas.UpdateCanvas();
        UI::RenderOverlayCanvases(0);
    }

    // Packed with red in the top byte: 51 is 0x33, 77 is 0x4D, 128 is 0x80, and alpha is 0xFF.
    static constexpr uint32_t kBackground = 0x334D80FFu;  // 0.2, 0.302, 0.502 of 255
    static constexpr uint32_t kRed = 0xFF0000FFu;

    ScopedFixtureMonoManager m_Scripting;
    ScopedScreenManager m_Screen { kSize, kSize };
    // Declared before m_Writer, so the writer is destroyed while its folder still exists.
    TemporaryFolder m_Folder;
    std::unique_ptr<DataFolderWriter> m_Writer;
    Shader* m_Shader = nullptr;
    std::vector<int32_t> m_Roots;
    std::vector<Object*> m_Assets;
};
}

TEST_F(CanvasOverlayGLTest, ARedQuadReadsBackRedWhereItLiesAndTheBackgroundElsewhere)
{
    ASSERT_NE(m_Shader, nullptr);
    UI::Canvas& canvas = OverlayCanvas();
    // The quad covers 16 to 48 on both axes. (17, 46) lies just inside one corner, while the four
    // background points lie beyond its corners, its left side and its upper edge.
    Quad(canvas, 16, 16, 32, ColorRGBAf(1, 0, 0, 1));
    DrawFrame(canvas);
    EXPECT_EQ(Pixel(32, 32), kRed);
    EXPECT_EQ(Pixel(17, 46), kRed);
    for (const auto& [x, y] : { std::pair<int32_t, int32_t> { 4, 4 }, { 60, 60 }, { 8, 32 }, { 32, 56 } })
        EXPECT_EQ(Pixel(x, y), kBackground) << x << "," << y;

    // Overlays test depth with vorel_GUIZTestMode, "always": a depth buffer left at its nearest
    // hides nothing.
    DrawFrame(canvas, 0.0f);
    EXPECT_EQ(Pixel(32, 32), kRed);
}

// Half of the quad lies outside its clip rectangle, and a half-transparent quad blends over the
// background.
TEST_F(CanvasOverlayGLTest, ClippingCutsTheQuadAndTransparencyBlends)
{
    ASSERT_NE(m_Shader, nullptr);
    UI::Canvas& canvas = OverlayCanvas();
    // Position, then width and height: x runs from 16 to 32 and y from 16 to 48. Pixel (24, 32) is
    // inside, and (40, 32) is on the quad but cut away.
    const float clip[4] = { 16, 16, 16, 32 };
    Quad(canvas, 16, 16, 32, ColorRGBAf(1, 0, 0, 1)).EnableRectClipping(clip);
    // Covers x 0 to 8 and y 28 to 36, clear of the red quad, so (4, 32) blends with the background
    // only.
    Quad(canvas, 0, 28, 8, ColorRGBAf(1, 1, 1, 0.5f));
    DrawFrame(canvas);
    EXPECT_EQ(Pixel(24, 32), kRed);
    EXPECT_EQ(Pixel(40, 32), kBackground);
    uint8_t rgba[4] = {};
    ASSERT_TRUE(m_Device->ReadScreenPixels(4, 32, 1, 1, rgba));
    // Half white over the background gives (255 + 51) / 2 = 153 for red and 191 for blue; the
    // tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(rgba[0], (255 + 51) / 2, 2);
    EXPECT_NEAR(rgba[2], (255 + 128) / 2, 2);
}
