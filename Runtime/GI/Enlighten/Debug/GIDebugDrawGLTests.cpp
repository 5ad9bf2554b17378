#include "Runtime/GI/Enlighten/Debug/GIDebugDraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/GIRenderingTesting.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"

namespace
{
const int32_t kScreenWidth = 1136;
const int32_t kScreenHeight = 640;

// The GI debug shaders on the OpenGL ES device, a 1136 x 640 screen drawn into a render texture
// of that size, a green 64 x 64 texture and a lightmapped quad renderer listed in the scene GI
// mapping at (0.5, 0.5, 0.25, 0.25) of its system.
class GIDebugDrawGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(GIDebugTestShaders()));
        m_Screen = std::make_unique<ScopedScreenManager>(kScreenWidth, kScreenHeight);
        m_Lightmaps = std::make_unique<ScopedManager<LightmapSettings, kLightmapSettingsSlot>>();
        GetGraphicsCaps().maxRenderTextureSize = 2048;  // the fixture's caps go back afterwards
        m_Target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Target->Reset();
        RenderTextureDescriptor descriptor = m_Target->GetDescriptor();
        descriptor.width = kScreenWidth;
        descriptor.height = kScreenHeight;
        m_Target->SetRenderTextureDesc(descriptor);
        ASSERT_TRUE(m_Target->Create());

        m_Texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(m_Texture->InitTexture(64, 64, kTexFormatRGBA32));
        const std::vector<PackedColorRGBA> green(64 * 64, PackedColorRGBA { 0, 255, 0, 255 });
        m_Texture->SetPixels32(0, green.data(), int32_t(green.size()));
        m_Texture->Apply();

        m_Mesh = CreateLightmappedQuad();
        m_GameObject = MakeGameObject("Quad");
        static_cast<MeshFilter*>(AddComponentByType(*m_GameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(m_Mesh);
        m_Renderer = static_cast<MeshRenderer*>(AddComponentByType(*m_GameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        m_Renderer->SetMaterialCount(1);
        EnlightenSceneMapping& mapping = m_Lightmaps->Get().GetEnlightenSceneMapping();
        mapping.m_Systems.push_back(EnlightenSystemInformation());
        EnlightenRendererInformation information;
        information.renderer = m_Renderer->GetInstanceID();
        information.dynamicLightmapSTInSystem = StoredVector4 { 0.5f, 0.5f, 0.25f, 0.25f };
        mapping.m_Renderers.push_back(information);
        mapping.BuildRendererIndex();
    }

    void TearDown() override
    {
        if (HasDevice())
        {
            RenderTexture::SetActive(nullptr);
            DestroyObjectImmediate(m_GameObject);
            Object::DestroySingleObject(m_Mesh);
            Object::DestroySingleObject(m_Texture);
            Object::DestroySingleObject(m_Target);
            GetRenderBufferManager().ReleaseAll();
        }
        m_Lightmaps.reset();
        m_Screen.reset();
        BuiltinShaderGLESFixture::TearDown();
    }

    // Draws the overlay over a black screen and keeps the screen's pixels.
    void DrawOverlay(int32_t textureType, float scale)
    {
        RenderTexture::SetActive(m_Target);
        m_Device->SetViewport(RectInt(0, 0, kScreenWidth, kScreenHeight));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        DrawTextureOverlay(m_Texture, m_Renderer, textureType, scale);
        m_Pixels.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
        ASSERT_TRUE(m_Device->ReadScreenPixels(0, 0, kScreenWidth, kScreenHeight, m_Pixels.data()));
    }
    // RGB of the screen's pixel (x, y from the lower left).
    std::vector<int32_t> At(int32_t x, int32_t y) const
    {
        const uint8_t* pixel = m_Pixels.data() + (size_t(y) * kScreenWidth + size_t(x)) * 4;
        return { pixel[0], pixel[1], pixel[2] };
    }
    struct ExpectedPixel
    {
        int32_t x, y;
        std::vector<int32_t> colour;
    };
    void ExpectPixels(const std::vector<ExpectedPixel>& pixels) const
    {
        for (const ExpectedPixel& pixel : pixels)
            EXPECT_EQ(At(pixel.x, pixel.y), pixel.colour) << pixel.x << "," << pixel.y;
    }

    std::unique_ptr<ScopedScreenManager> m_Screen;
    std::unique_ptr<ScopedManager<LightmapSettings, kLightmapSettingsSlot>> m_Lightmaps;
    RenderTexture* m_Target = nullptr;
    Texture2D* m_Texture = nullptr;
    Mesh* m_Mesh = nullptr;
    GameObject* m_GameObject = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    std::vector<uint8_t> m_Pixels;
};

const std::vector<int32_t> kBlack { 0, 0, 0 };
const std::vector<int32_t> kGreen { 0, 255, 0 };
const std::vector<int32_t> kWhite { 255, 255, 255 };
const std::vector<int32_t> kHighlight { 242, 184, 68 };  // the highlight frame colour in bytes
const std::vector<int32_t> kBox { 125, 176, 250 };       // the box and wireframe colour in bytes
}

// A 64 x 64 texture fills 630 x 630 pixels from (5, 5) inside a white frame from (4, 4); the
// renderer's layout in its GI system, the middle quarter of the texture, is drawn over it.
TEST_F(GIDebugDrawGLTest, AtScaleOneTheTextureFillsTheScreensHeightWithTheRenderersLayoutOverIt)
{
    if (!HasDevice())
        GTEST_SKIP();
    const RectInt viewport(0, 0, 100, 50);
    RenderTexture::SetActive(m_Target);
    m_Device->SetViewport(viewport);
    DrawTextureOverlay(m_Texture, m_Renderer, 3, 1.0f);
    const RectInt after = m_Device->GetViewport();
    EXPECT_TRUE(after.x == viewport.x && after.y == viewport.y && after.width == viewport.width && after.height == viewport.height) << "viewport restored";

    ASSERT_NO_FATAL_FAILURE(DrawOverlay(3, 1.0f));
    ExpectPixels({
        { 3, 3, kBlack },     { 4, 4, kWhite },      { 635, 4, kWhite },   { 4, 635, kWhite }, { 635, 635, kWhite }, { 636, 300, kBlack },
        { 5, 5, kGreen },     { 634, 634, kGreen },  { 100, 100, kGreen }, { 600, 600, kGreen },
        { 320, 320, kBox },   { 170, 170, kBox },    { 460, 460, kBox },
    });
}

// A baked type lays the wireframe out by the renderer's baked lightmap tiling instead.
TEST_F(GIDebugDrawGLTest, ABakedTypeShowsTheRenderersBakedTiling)
{
    if (!HasDevice())
        GTEST_SKIP();
    m_Renderer->m_LightmapTilingOffset = Vector4f(0.25f, 0.25f, 0.0f, 0.0f);
    ASSERT_NO_FATAL_FAILURE(DrawOverlay(9, 1.0f));
    ExpectPixels({ { 80, 80, kBox }, { 320, 320, kGreen } });
}

// At scale 0 the texture keeps its size in the highlight-coloured frame, with no wireframe.
TEST_F(GIDebugDrawGLTest, AtScaleZeroTheTextureKeepsItsSizeInTheHighlightFrame)
{
    if (!HasDevice())
        GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(DrawOverlay(3, 0.0f));
    ExpectPixels({ { 4, 4, kHighlight }, { 69, 69, kHighlight }, { 70, 70, kBlack }, { 5, 5, kGreen }, { 68, 68, kGreen }, { 36, 36, kGreen } });
}

// The bounds box: lines of the box colour around the bounds grown by 1 %, in the scene's view.
TEST_F(GIDebugDrawGLTest, TheBoundsBoxIsDrawnAsLinesAroundTheBounds)
{
    if (!HasDevice())
        GTEST_SKIP();
    RenderTexture::SetActive(m_Target);
    m_Device->SetViewport(RectInt(0, 0, kScreenWidth, kScreenHeight));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Matrix4x4f ortho;
    ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetProjectionMatrix(ortho);
    m_Device->SetViewMatrix(identity);
    m_Device->UpdateViewProjectionMatrix();
    m_Device->SetWorldMatrix(identity);
    // Extents 0.495 grown by 1 % reach 0.5: the box's sides stand at a quarter and three
    // quarters of the screen.
    DrawBoundsBox(Vector3f(0, 0, 0), Vector3f(0.495f, 0.495f, 0.495f));
    m_Pixels.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
    ASSERT_TRUE(m_Device->ReadScreenPixels(0, 0, kScreenWidth, kScreenHeight, m_Pixels.data()));
    int32_t lit = 0;
    for (int32_t x = kScreenWidth / 4 - 2; x <= kScreenWidth / 4 + 2; ++x)
        lit += At(x, kScreenHeight / 2) == kBox ? 1 : 0;
    EXPECT_GE(lit, 1) << "the left edge";
    EXPECT_EQ(At(kScreenWidth / 2, kScreenHeight / 2), kBlack) << "inside the box";
    EXPECT_EQ(At(kScreenWidth / 8, kScreenHeight / 2), kBlack) << "outside";
}
