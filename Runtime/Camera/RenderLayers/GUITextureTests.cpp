/*
 * Checks the GUI rectangle's vertices, indices and clamped shader values as plain numbers, then
 * the draw call itself on a device that records draws instead of rendering. The geometry and
 * clamping tests need no device, but pixel snapping depends on global clip matrices and a global
 * screen size, which the snapping test sets and puts back. The draw tests share a fixture that
 * installs its own device, counts the draws a call adds and reads the values handed to the shader
 * out of the material.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"

namespace
{
const PackedColorRGBA kWhite(255, 255, 255, 255);
const int32_t kNoBorders[4] = { 0, 0, 0, 0 };

TEST(GUITextureGeometry, NoBorderIsOneQuadWithTheTopEdgeAtTheTexturesTop)
{
    GUITextureGeometry geometry;
    BuildGUITextureGeometry(Rectf(10, 20, 100, 50), 0.0f, 1.0f, 0.0f, 1.0f, Vector2f(1.0f / 16, 1.0f / 16), kNoBorders, kWhite, geometry);
    ASSERT_EQ(geometry.vertexCount, 4);
    ASSERT_EQ(geometry.indexCount, 6);
    // Each row is x, y, u, v. The bottom edge comes first, y = 20 + 50 = 70 with v 0, and the top
    // edge, y = 20, gets v 1.
    const float expected[4][4] = { { 10, 70, 0, 0 }, { 110, 70, 1, 0 }, { 10, 20, 0, 1 }, { 110, 20, 1, 1 } };
    for (int32_t i = 0; i < 4; ++i)
    {
        const GUIVertex& v = geometry.vertices[i];
        EXPECT_EQ(std::vector<float>({ v.x, v.y, v.u, v.v }), std::vector<float>(expected[i], expected[i] + 4)) << "vertex " << i;
    }
    EXPECT_EQ(std::vector<uint16_t>(geometry.indices, geometry.indices + 6), (std::vector<uint16_t> { 0, 2, 1, 1, 2, 3 }));
}

TEST(GUITextureGeometry, BordersMakeNineSlicesWhoseCornersKeepTheirTexels)
{
    // Expected columns run from left to right and rows from bottom to top. In the second case the
    // right border of 6 puts a column at 64 - 6 = 58 and the bottom border of 5 a row at 32 - 5 =
    // 27. A border of 0, as at the top of the third, makes two rows coincide without dropping any
    // vertex.
    struct Case
    {
        Rectf rect;
        int32_t borders[4];   // left, right, top, bottom
        float columns[4];
        float rows[4];        // bottom (y1) first
    };
    const Case cases[] = {
        { Rectf(0, 0, 64, 32), { 4, 4, 4, 4 }, { 0, 4, 60, 64 }, { 32, 28, 4, 0 } },
        { Rectf(0, 0, 64, 32), { 2, 6, 3, 5 }, { 0, 2, 58, 64 }, { 32, 27, 3, 0 } },
        { Rectf(0, 0, 10, 10), { 8, 8, 0, 1 }, { 0, 8, 2, 10 }, { 10, 9, 0, 0 } },   // overlapping: the inner columns cross
    };
    for (const Case& c : cases)
    {
        GUITextureGeometry geometry;
        BuildGUITextureGeometry(c.rect, 0.0f, 1.0f, 0.0f, 1.0f, Vector2f(1.0f / 16, 1.0f / 16), c.borders, kWhite, geometry);
        ASSERT_EQ(geometry.vertexCount, 16);
        ASSERT_EQ(geometry.indexCount, 54);
        for (int32_t row = 0; row < 4; ++row)
        {
            for (int32_t column = 0; column < 4; ++column)
            {
                const GUIVertex& v = geometry.vertices[row * 4 + column];
                EXPECT_EQ(v.x, c.columns[column]) << "row " << row << " column " << column;
                EXPECT_EQ(v.y, c.rows[row]) << "row " << row << " column " << column;
            }
        }
        // Texture coordinates move in by the borders' texels.
        EXPECT_FLOAT_EQ(geometry.vertices[1].u, c.borders[0] / 16.0f);
        EXPECT_FLOAT_EQ(geometry.vertices[2].u, 1.0f - c.borders[1] / 16.0f);
        // Vertices 4 and 8 begin the second and third rows from the bottom, so they carry the
        // bottom and top borders: 5 / 16 = 0.3125 and 1 - 3 / 16 = 0.8125 in the second case.
        EXPECT_FLOAT_EQ(geometry.vertices[4].v, c.borders[3] / 16.0f);
        EXPECT_FLOAT_EQ(geometry.vertices[8].v, 1.0f - c.borders[2] / 16.0f);
    }
    GUITextureGeometry geometry;
    BuildGUITextureGeometry(Rectf(0, 0, 64, 32), 0.0f, 1.0f, 0.0f, 1.0f, Vector2f(1.0f / 16, 1.0f / 16), cases[0].borders, kWhite, geometry);
    EXPECT_EQ(std::vector<uint16_t>(geometry.indices, geometry.indices + 12), (std::vector<uint16_t> { 0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6 }));
    // Nine quads of 6 indices fill 54, so the last quad starts at 48; it joins vertices 10, 11, 14
    // and 15, the top right slice.
    EXPECT_EQ(std::vector<uint16_t>(geometry.indices + 48, geometry.indices + 54), (std::vector<uint16_t> { 10, 14, 11, 11, 14, 15 }));
}

TEST(GUITextureGeometry, InnerEdgesSnapToPixelsWithTheRectangle)
{
    Matrix4x4f projection;
    // A 100-unit projection on a 100-pixel screen makes one GUI unit one pixel, so snapping lands
    // on whole numbers.
    projection.SetOrtho(0.0f, 100.0f, 100.0f, 0.0f, -1.0f, 100.0f);
    Matrix4x4f inverse;
    InvertMatrixGaussJordan(projection, &inverse);
    SetGUIClipMatrices(projection, inverse);
    SetGUIScreenSize(Vector2f(100.0f, 100.0f));
    const int32_t borders[4] = { 3, 3, 3, 3 };
    GUITextureGeometry geometry;
    BuildGUITextureGeometry(Rectf(0.4f, 0.0f, 20.0f, 20.0f), 0.0f, 1.0f, 0.0f, 1.0f, Vector2f(0.1f, 0.1f), borders, kWhite, geometry);
    EXPECT_NEAR(geometry.vertices[1].x, 3.0f, 1e-4f);    // 3.4 snapped
    EXPECT_NEAR(geometry.vertices[2].x, 17.0f, 1e-4f);   // 17.4 snapped
    // The matrices and the screen size are global and would otherwise carry over into later tests,
    // which expect unsnapped positions.
    SetGUIClipMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
    SetGUIScreenSize(Vector2f(0.0f, 0.0f));
    // Without a screen size nothing snaps.
    BuildGUITextureGeometry(Rectf(0.4f, 0.0f, 20.0f, 20.0f), 0.0f, 1.0f, 0.0f, 1.0f, Vector2f(0.1f, 0.1f), borders, kWhite, geometry);
    EXPECT_FLOAT_EQ(geometry.vertices[1].x, 3.4f);
}

TEST(GUITextureShaderValues, RadiiAndBorderWidthsAreClampedToTheRectangle)
{
    EXPECT_EQ(ClampGUICornerRadii(Vector4f(40, 40, 40, 40), 100, 50), Vector4f(25, 25, 25, 25));
    // Negative radii become 0, and 30 is cut to 25, half of the smaller side, 50.
    EXPECT_EQ(ClampGUICornerRadii(Vector4f(-3, 10, 0, 30), 100, 50), Vector4f(0, 10, 0, 25));
    EXPECT_EQ(ClampGUIBorderWidths(Vector4f(0, 0, 0, 0), Vector4f(5, 5, 5, 5), 100, 50), Vector4f(100, 50, 100, 50));
    // Each width is limited by its side less its own radius: 200 becomes 100 - 10 = 90 and 40
    // becomes 50 - 20 = 30. The negative width becomes 0, and 2 fits as it is.
    EXPECT_EQ(ClampGUIBorderWidths(Vector4f(200, 40, -1, 2), Vector4f(10, 20, 0, 0), 100, 50), Vector4f(90, 30, 0, 2));
}

// A recording device on which every shader pass applies.
class GUITestDevice : public DrawRecordingDevice
{
public:
    ~GUITestDevice() override { ReleaseDynamicVBO(); }
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

class DrawGUITextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installing a second device would clash with a running engine's. After the skip m_Device
        // is still null, which tells TearDown that there is nothing to release.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<GUITestDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_OwnsPassContext = GetGlobalShaderPassContext() == nullptr;
        if (m_OwnsPassContext)
            InitializeGlobalShaderPassContext();
        m_Shader = MakeShaderWithPasses("Test/TwoPasses", 2);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Material->SetName("Nine");
        m_Texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Texture->Reset();
        ASSERT_TRUE(m_Texture->InitTexture(16, 16, kTexFormatRGBA32));
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // The material goes before its shader, and all three objects go before the device.
        Object::DestroySingleObject(m_Texture);
        Object::DestroySingleObject(m_Material);
        Object::DestroySingleObject(m_Shader);
        if (m_OwnsPassContext)
            CleanupGlobalShaderPassContext();
        DestroyGfxDevice();
    }

    // Returns how many draws this one call added, so earlier draws do not matter. The radii of 40
    // are larger than the rectangle allows and the border widths are 0, so both clamping rules
    // show in the material afterwards.
    size_t Draw(Texture* texture, int32_t pass)
    {
        const size_t before = m_Device->draws.size();
        const int32_t borders[4] = { 4, 4, 4, 4 };
        DrawGUITexture(Rectf(0, 0, 64, 32), texture, Rectf(0, 0, 1, 1), borders, kWhite, Vector4f(0, 0, 0, 0), Vector4f(40, 40, 40, 40), m_Material, pass);
        return m_Device->draws.size() - before;
    }

    // Reads a vector back from the material by property name. A missing sheet or property gives -1
    // in all four components, which matches none of the expected values.
    Vector4f SheetVector(const char* name) const
    {
        FastPropertyName property;
        property.Init(name);
        const SharedMaterialData* data = m_Material->GetSharedMaterialData();
        const int32_t offset = data != nullptr ? data->properties.FindVectorProperty(property.index) : -1;
        Vector4f value(-1, -1, -1, -1);
        if (offset >= 0)
            std::memcpy(&value, data->properties.GetValueBuffer() + offset, sizeof(value));
        return value;
    }

    GUITestDevice* m_Device = nullptr;
    bool m_OwnsPassContext = false;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_Texture = nullptr;
};

// The two-pass shader accepts passes 0 and 1. The two refused calls log one error each, in call
// order, and the first message carries the material name and pass count that SetUp chose.
TEST_F(DrawGUITextureTest, PassMinusOneDrawsEveryPassAndAPassBeyondThemIsAnError)
{
    LogRecorder log;
    EXPECT_EQ(Draw(m_Texture, -1), 2u);
    EXPECT_EQ(Draw(m_Texture, 1), 1u);
    EXPECT_EQ(Draw(m_Texture, 3), 0u);
    EXPECT_EQ(Draw(nullptr, -1), 0u);
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 2u);
    EXPECT_EQ(log.OfType(kLogTypeError)[0].message, "Invalid pass number (3) for Graphics.DrawTexture. Material=Nine, npasses=2");
    EXPECT_EQ(log.OfType(kLogTypeError)[1].message, "DrawGUITexture: texture is null");
}

TEST_F(DrawGUITextureTest, DrawsTheNineSlicesAndHandsTheShaderItsRectangle)
{
    ASSERT_EQ(Draw(m_Texture, 0), 1u);
    const DrawRecordingDevice::Draw& draw = m_Device->draws.back();
    ASSERT_EQ(draw.stride, sizeof(GUIVertex));
    EXPECT_EQ(draw.indexSize, 2);
    // Half of the smaller side, 32 / 2 = 16, replaces the requested 40.
    EXPECT_EQ(SheetVector("_CornerRadiuses"), Vector4f(16, 16, 16, 16));
    EXPECT_EQ(SheetVector("_Rect"), Vector4f(0, 0, 64, 32));
    // Widths of 0 are replaced by the rectangle's width and height, twice over.
    EXPECT_EQ(SheetVector("_BorderWidths"), Vector4f(64, 32, 64, 32));
}
}
