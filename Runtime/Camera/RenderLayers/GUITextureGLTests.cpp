/*
 * Draws GUI rectangles and a light halo with the project's real shaders, reads the 64 x 64 target
 * back and compares pixels. The fixture sets up the device, shader pass context, built-in
 * textures, target, script mapper and shaders in that order, and destroys the objects and
 * materials that use them before taking them down. Tests put what they create in two lists whose
 * entries TearDown destroys, so a failed assertion leaks nothing. Rows read back count from the
 * bottom, while GUI y counts from the top.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Rendering/LoadedBuiltinShaders.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
const PackedColorRGBA kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);
const PackedColorRGBA kEdge(255, 255, 0, 255), kMiddle(96, 96, 96, 255);

// The project's GUI-texture and halo shaders on the OpenGL ES device, loaded from default
// resources the data builder wrote from Content/Shaders; a 64 x 64 target read back.
class CameraExtrasGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        CurrentGfxDeviceGLESFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked again here
        // before the device is used.
        if (m_Device == nullptr || IsSkipped())
            return;
        // The pass context is global: only a fixture that found none makes one, and the flag lets
        // TearDown clean up just that one.
        m_OwnsPassContext = GetGlobalShaderPassContext() == nullptr;
        if (m_OwnsPassContext)
            InitializeGlobalShaderPassContext();
        CreateBuiltinTextures();
        Target(Color(kSize), Depth(kSize));
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
        LoadShaders({ "Hidden/Internal-GUITexture", "Hidden/Internal-GUIRoundedRect", "Hidden/Internal-Halo" });
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp was skipped or failed, so the device is checked before
        // anything that needs it is released.
        if (m_Device != nullptr && IsGfxDevice())
        {
            for (GameObject* object : m_GameObjects)
                DestroyObjectImmediate(object);
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
            // Both looked up before either goes: each getter makes whichever is missing.
            Material* guiMaterials[] = { GetDefaultGUITextureMaterial(), GetGUIRoundedRectMaterial() };
            for (Material* material : guiMaterials)
            {
                // The getters return null while their shaders are missing, as after a failed load.
                // The materials go before their shaders are unloaded.
                if (material != nullptr)
                    Object::DestroySingleObject(material);
            }
            m_Shaders.Unload();
            CleanupBuiltinTextures();
            if (m_OwnsPassContext)
                CleanupGlobalShaderPassContext();
        }
        m_Mapper.reset();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // A name without a shader in the folder makes the counts differ; that fatal failure during
    // SetUp keeps the test body from running without its shader.
    void LoadShaders(std::vector<std::string> names)
    {
        const std::vector<BuiltinShaderDescription> descriptions = LoadedBuiltinShaders::FromList(kShaderFolder,
            [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); });
        ASSERT_EQ(descriptions.size(), names.size());
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(descriptions));
    }

    // Every pixel of the target, bottom row first.
    std::vector<PackedColorRGBA> Frame()
    {
        std::vector<PackedColorRGBA> pixels(size_t(kSize) * kSize);
        // EXPECT, as the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, 0, kSize, kSize, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    static bool Same(PackedColorRGBA a, PackedColorRGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    ScopedScreenManager m_Screen { kSize, kSize };
    LoadedBuiltinShaders m_Shaders;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
    bool m_OwnsPassContext = false;
};

// A 16 x 16 texture whose 4 x 4 corners are red (bottom left), green (bottom right), blue (top
// left) and white (top right), its edges yellow and its middle grey; texture rows bottom first.
Texture2D* MakeNineSliceTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(16, 16, kTexFormatRGBA32, 0);
    texture->SetFilterMode(0);
    std::vector<PackedColorRGBA> texels(256);
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 16; ++x)
        {
            // Columns 0-3 and 12-15 are borders and 4-11 the middle, likewise for rows. A corner
            // texel is also an edge texel, so the corner colours are chosen last and replace
            // kEdge.
            const bool left = x < 4, right = x >= 12, bottom = y < 4, top = y >= 12;
            PackedColorRGBA color = (left || right || bottom || top) ? kEdge : kMiddle;
            if (left && bottom)
                color = kRed;
            else if (right && bottom)
                color = kGreen;
            else if (left && top)
                color = kBlue;
            else if (right && top)
                color = kWhite;
            texels[size_t(y) * 16 + x] = color;
        }
    }
    texture->SetPixels32(0, texels.data(), 256);
    texture->Apply();
    return texture;
}
}

// With 4-pixel borders in a 64 x 32 rectangle, the corners must stay 4 x 4 while the 8 x 8 middle
// stretches to 56 x 24.
TEST_F(CameraExtrasGLTest, NineSlicedTextureKeepsItsCornersAndStretchesTheRest)
{
    Texture2D* texture = MakeNineSliceTexture();
    m_Objects.push_back(texture);
    // GUI space is the target in pixels, y growing downwards from the top row.
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    ClearColor(0.0f, 0.0f, 0.0f);
    DrawGUITexture(Rectf(0, 0, 64, 32), texture, 4, 4, 4, 4, ColorRGBAf(1, 1, 1, 1), nullptr);
    const std::vector<PackedColorRGBA> frame = Frame();

    // The rectangle covers the top 32 rows (32-63, bottom first); the texture's top is its top.
    auto at = [&](int32_t x, int32_t row) { return frame[size_t(row) * kSize + x]; };
    int32_t wrong = 0;
    for (int32_t row = 32; row < 64; ++row)
    {
        for (int32_t x = 0; x < 64; ++x)
        {
            // The borders in target pixels: the right one starts at 64 - 4 = 60, the bottom one
            // ends before 32 + 4 = 36 and the top one starts at 64 - 4 = 60.
            const bool left = x < 4, right = x >= 60, bottom = row < 36, top = row >= 60;
            PackedColorRGBA expected = (left || right || bottom || top) ? kEdge : kMiddle;
            if (left && bottom)
                expected = kRed;
            else if (right && bottom)
                expected = kGreen;
            else if (left && top)
                expected = kBlue;
            else if (right && top)
                expected = kWhite;
            // Every mismatch is counted, as the increment runs only for a wrong pixel, but just
            // the first five are printed so that a broken draw does not flood the output.
            if (!Same(at(x, row), expected) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << row << " is " << int(at(x, row).r) << " " << int(at(x, row).g) << " " << int(at(x, row).b);
        }
    }
    EXPECT_EQ(wrong, 0) << m_Console->Text();
    EXPECT_TRUE(Same(at(30, 10), PackedColorRGBA(0, 0, 0, 255))) << "below the rectangle stays clear";
}

// Renders one halo 10 units along z from the camera and follows its brightness from the centre of
// the target to the right edge.
TEST_F(CameraExtrasGLTest, AHaloBrightensItsLightsPositionMostAndFadesTowardsItsRing)
{
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-Halo"));
    GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    m_GameObjects.push_back(eye);
    Camera* camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    GameObject* lamp = CreateGameObject("Lamp", "Transform", nullptr);
    m_GameObjects.push_back(lamp);
    lamp->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    HaloManager& halos = GetHaloManager();
    const int32_t handle = halos.AddHalo();
    halos.UpdateHalo(handle, lamp->QueryTransform(), PackedColorRGBA(255, 200, 100, 255), 1, nullptr, 2.0f);

    ClearColor(0.0f, 0.0f, 0.0f);
    m_Device->SetProjectionMatrix(camera->GetProjectionMatrix());
    ShaderPassContext& context = *GetGlobalShaderPassContext();
    halos.RenderHalos(*camera, context, camera->GetWorldToCameraMatrix());
    // Deleted before TearDown destroys the lamp whose transform the halo was given. The pixels are
    // already in the target, so Frame can still read them.
    halos.DeleteHalo(handle);
    const std::vector<PackedColorRGBA> frame = Frame();
    // Red is the strongest channel of the halo's colour, 255, so it gives the widest range to
    // compare.
    auto red = [&](int32_t x, int32_t y) { return int32_t(frame[size_t(y) * kSize + x].r); };

    // The light is on the camera's axis: the middle of the target.
    const int32_t centre = red(32, 32);
    EXPECT_GT(centre, 200) << m_Console->Text();
    // The last pair is 62 and 63, the final column. Equal neighbours are allowed, since the
    // background is flat black; the strict comparison at 38 below proves that the halo does fade.
    for (int32_t x = 32; x < 63; ++x)
        EXPECT_GE(red(x, 32), red(x + 1, 32)) << "falling off at " << x;
    EXPECT_LT(red(38, 32), centre);
    EXPECT_EQ(red(2, 2), 0) << "the background outside the ring is untouched";
    EXPECT_EQ(red(61, 61), 0);
}

// The same rectangle is drawn twice, first with radii alone and then with border widths alone, so
// each shader value is checked without the other.
TEST_F(CameraExtrasGLTest, RoundedRectangleCutsItsCornersAndABorderLeavesItsMiddleOpen)
{
    Material* rounded = GetGUIRoundedRectMaterial();
    ASSERT_NE(rounded, nullptr);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    const int32_t noBorders[4] = { 0, 0, 0, 0 };
    const PackedColorRGBA white(255, 255, 255, 255);

    // Radii of 10: the corner pixels are cut, the middles of the edges kept.
    ClearColor(0.0f, 0.0f, 0.0f);
    // Border widths that are all 0 reach the shader as the rectangle's own size, which fills it.
    // Radii of 10 stay as they are, the limit being half of 32, 16.
    DrawGUITexture(Rectf(0, 0, 64, 32), GetWhiteTexture(), Rectf(0, 0, 1, 1), noBorders, white, Vector4f(0, 0, 0, 0), Vector4f(10, 10, 10, 10), rounded, -1);
    std::vector<PackedColorRGBA> frame = Frame();
    auto red = [&](int32_t x, int32_t row) { return int32_t(frame[size_t(row) * kSize + x].r); };
    // The pixel's centre is 9.5 pixels from the corner circle's centre on both axes, about 13.4
    // away and so outside the radius of 10.
    EXPECT_EQ(red(0, 63), 0) << "top-left corner " << m_Console->Text();
    EXPECT_EQ(red(63, 32), 0) << "bottom-right corner";
    EXPECT_EQ(red(32, 63), 255) << "middle of the top edge";
    EXPECT_EQ(red(0, 48), 255) << "middle of the left edge";
    EXPECT_EQ(red(32, 48), 255);

    // A 4-pixel border: the middle is left open, the edges drawn.
    ClearColor(0.0f, 0.0f, 0.0f);
    DrawGUITexture(Rectf(0, 0, 64, 32), GetWhiteTexture(), Rectf(0, 0, 1, 1), noBorders, white, Vector4f(4, 4, 4, 4), Vector4f(0, 0, 0, 0), rounded, -1);
    frame = Frame();
    // This pixel lies 15.5 pixels below the top edge, past the 4-pixel border; the next two lie
    // 1.5 pixels from the left and top edges, within it.
    EXPECT_EQ(red(32, 48), 0) << "inside the border";
    EXPECT_EQ(red(1, 48), 255) << "on the left border";
    EXPECT_EQ(red(32, 62), 255) << "on the top border";
}
