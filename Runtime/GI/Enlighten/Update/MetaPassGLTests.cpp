/*
 * Draws a lightmapped quad through the meta pass on the OpenGL ES device and checks the texels
 * handed back: colour, emission, coverage, the fallback for a material without a meta pass, and
 * lightmap coordinates taken from an additional vertex stream. The fixture owns the mesh, the
 * object and the materials. A test puts a material on the renderer, builds an entry holding the
 * renderer's instance id and hands it to RenderAlbedo or RenderEmission. Without a device the
 * fixture makes none of these objects, so each test asks HasDevice before it touches them.
 */
#include "Runtime/GI/Enlighten/Update/MetaPass.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/GIRenderingTesting.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// The project's "Standard" and "Vorel/Lit" shaders on the OpenGL ES device and one lightmapped quad
// renderer.
class MetaPassGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        std::vector<BuiltinShaderDescription> descriptions
            = LoadedBuiltinShaders::FromList(kShaderFolder, [](const std::string& name) { return name == "Standard" || name == "Vorel/Lit"; });
        // Both shaders have to be found here, because UseMaterial looks them up by name; a missing
        // one ends the set-up instead of failing later inside a draw.
        ASSERT_EQ(descriptions.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(descriptions));
        m_Mesh = CreateLightmappedQuad();
        m_GameObject = MakeGameObject("Quad");
        static_cast<MeshFilter*>(AddComponentByType(*m_GameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(m_Mesh);
        m_Renderer = static_cast<MeshRenderer*>(AddComponentByType(*m_GameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }
    // The objects go before the base class's tear-down, in the reverse order of set-up, and the
    // game object goes before the mesh and materials its components refer to.
    void TearDown() override
    {
        if (HasDevice())
        {
            GetRenderBufferManager().ReleaseAll();
            DestroyObjectImmediate(m_GameObject);
            Object::DestroySingleObject(m_Mesh);
            for (Material* material : m_Materials)
                Object::DestroySingleObject(material);
        }
        BuiltinShaderGLESFixture::TearDown();
    }

    // Slot 0 is overwritten on each call, so the latest material is the one drawn. Earlier ones
    // stay in m_Materials until tear-down, and back() reaches the latest.
    Material* UseMaterial(const ColorRGBAf& colour, const ColorRGBAf& emission, uint32_t flags, const char* shader = "Standard")
    {
        Material* material = Material::CreateMaterial(ScriptMapper::FindShader(shader), 0);
        material->SetColor(InternGIPropertyName("_Color"), colour);
        material->SetColor(InternGIPropertyName("_EmissionColor"), emission);
        material->SetTextureProperty(InternGIPropertyName("_MainTex"), GetWhiteTexture());
        material->SetLightmapFlags(flags);
        m_Materials.push_back(material);
        m_Renderer->SetMaterialCount(1);
        m_Renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
        return material;
    }
    // The scale-offset keeps its default of scale 1 and offset 0, so the mesh's lightmap
    // coordinates reach the target unchanged.
    MetaPassRendererEntry Entry() const
    {
        MetaPassRendererEntry entry;
        entry.renderer = m_Renderer->GetInstanceID();
        return entry;
    }

    Mesh* m_Mesh = nullptr;
    GameObject* m_GameObject = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    std::vector<Material*> m_Materials;
};
}

TEST_F(MetaPassGLTest, StandardWritesItsColourAsAlbedoAndItsEmissionOnlyWhenRealtimeEmissive)
{
    if (!HasDevice())
        GTEST_SKIP();
    UseMaterial(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0.5f, 0, 1), 1);
    const MetaPassRendererEntry entry = Entry();
    // An odd rectangle that the 4 x 4 target's own viewport could not be mistaken for, so a
    // missing restore shows.
    const RectInt viewport(1, 2, 30, 20);
    m_Device->SetViewport(viewport);
    const Matrix4x4f view = m_Device->GetViewMatrix();
    // One downsample halves the 4 x 4 target to 2 x 2, which makes four texels of four bytes.
    std::vector<uint8_t> albedo(2 * 2 * 4, 0);
    ASSERT_TRUE(RenderAlbedo(4, 4, &entry, 1, albedo.data(), 1, 1, nullptr));
    for (int32_t texel = 0; texel < 4; ++texel)
    {
        // Bounds rather than exact bytes: red has to dominate, while a small shader contribution
        // to green is tolerated.
        EXPECT_GT(albedo[size_t(texel) * 4], 230) << texel;
        EXPECT_LT(albedo[size_t(texel) * 4 + 1], 8) << texel;
        EXPECT_EQ(albedo[size_t(texel) * 4 + 3], 255) << texel;
    }
    const RectInt after = m_Device->GetViewport();
    EXPECT_TRUE(after.x == viewport.x && after.y == viewport.y && after.width == viewport.width && after.height == viewport.height);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device->GetViewMatrix().m_Data[i], view.m_Data[i]) << "view restored";

    // Emission has four half floats per texel, so index 1 is the first texel's green and index 3
    // its alpha.
    std::vector<uint16_t> emission(2 * 2 * 4, 0);
    ASSERT_TRUE(RenderEmission(4, 4, &entry, 1, emission.data(), 1, 1, nullptr));
    EXPECT_NEAR(HalfToFloat(emission[1]), 0.5f, 0.01f);
    EXPECT_EQ(HalfToFloat(emission[3]), 1.0f);

    // Flags 5 (real-time but also "no emission"): nothing drawn over the cleared (0, 0, 0, 1).
    m_Materials.back()->SetLightmapFlags(5);
    // The buffer still holds the 0.5 green of the draw before, so reading 0 proves that this call
    // wrote it again.
    ASSERT_TRUE(RenderEmission(4, 4, &entry, 1, emission.data(), 1, 1, nullptr));
    EXPECT_EQ(HalfToFloat(emission[1]), 0.0f);
    EXPECT_EQ(HalfToFloat(emission[3]), 1.0f);
}

// The scenes' lit surface gives the GI its own colour, not the default material's white.
TEST_F(MetaPassGLTest, LitSurfaceWritesItsColourAsAlbedo)
{
    if (!HasDevice())
        GTEST_SKIP();
    UseMaterial(ColorRGBAf(0.2f, 0.6f, 0.4f, 1), ColorRGBAf(0, 0, 0, 1), 0, "Vorel/Lit");
    // Checked first because a shader without the pass would be drawn with the fallback material,
    // and the colour checks below would then fail for a less obvious reason.
    EXPECT_GE(GetMetaPassIndex(*m_Materials.back()), 0);
    const MetaPassRendererEntry entry = Entry();
    std::vector<uint8_t> albedo(2 * 2 * 4, 0);
    ASSERT_TRUE(RenderAlbedo(4, 4, &entry, 1, albedo.data(), 1, 1, nullptr));
    for (int32_t texel = 0; texel < 4; ++texel)
    {
        // The colour arrives as plain bytes: 0.2 x 255 = 51, 0.6 x 255 = 153 and 0.4 x 255 = 102,
        // within 3 for rounding.
        EXPECT_NEAR(albedo[size_t(texel) * 4], 51, 3) << texel;
        EXPECT_NEAR(albedo[size_t(texel) * 4 + 1], 153, 3) << texel;
        EXPECT_NEAR(albedo[size_t(texel) * 4 + 2], 102, 3) << texel;
    }
}

TEST_F(MetaPassGLTest, AMaterialWithoutMetaPassFallsBackToStandard)
{
    if (!HasDevice())
        GTEST_SKIP();
    Material* shaderless = Material::CreateMaterial(nullptr, 0);
    m_Materials.push_back(shaderless);
    m_Renderer->SetMaterialCount(1);
    m_Renderer->SetMaterialIDRaw(shaderless->GetInstanceID(), 0);
    EXPECT_EQ(GetMetaPassIndex(*shaderless), -1);
    EXPECT_EQ(GetMetaPassIndex(*UseMaterial(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 0)), 1);
    // UseMaterial in the check above put its own material into slot 0, so the shaderless one has
    // to go back before the draw.
    m_Renderer->SetMaterialIDRaw(shaderless->GetInstanceID(), 0);
    const MetaPassRendererEntry entry = Entry();
    std::vector<uint8_t> albedo(4 * 4, 0);
    ASSERT_TRUE(RenderAlbedo(4, 4, &entry, 1, albedo.data(), 1, 1, nullptr));
    // Alpha marks coverage: a texel that nothing was drawn to would read 0 here.
    EXPECT_EQ(albedo[3], 255) << "drawn with the default Standard material's meta pass";
}

TEST_F(MetaPassGLTest, LightmapCoordinatesOfTheAdditionalVertexStreamsLayTheRendererOut)
{
    if (!HasDevice())
        GTEST_SKIP();
    // The renderer's own mesh has no lightmap coordinates (its first ones, over the whole quad,
    // would stand in); its stream mesh supplies them.
    Mesh* plain = CreateTestMesh({ { { 0, 0, 0 }, { 0, 0, -1 }, { 0, 0 } }, { { 0, 1, 0 }, { 0, 0, -1 }, { 0, 1 } }, { { 1, 1, 0 }, { 0, 0, -1 }, { 1, 1 } },
                                   { { 1, 0, 0 }, { 0, 0, -1 }, { 1, 0 } } },
                                 { 0, 1, 2, 0, 2, 3 });
    plain->UploadMeshData(GetGfxDevice());
    Mesh* stream = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    VertexChannelsInfo layout = {};
    // The stream carries nothing but the second texture coordinate set: two floats at offset 0, so
    // eight bytes per vertex.
    layout.channels[kVertexChannelTexCoord0 + 1] = ChannelInfo { 0, 0, kChannelFormatFloat32, 2 };
    // Only the right half of the lightmap: x from 0.5 to 1.
    const float lightmapUVs[8] = { 0.5f, 0, 0.5f, 1, 1, 1, 1, 0 };
    // Coordinates pair with the plain mesh by vertex index, so both list the corners in the same
    // order: the vertex at (0, 1, 0) gets (0.5, 1) and the one at (1, 0, 0) gets (1, 0).
    stream->SetVertexData(layout, lightmapUVs, 4);
    stream->UploadMeshData(GetGfxDevice());
    static_cast<MeshFilter*>(m_GameObject->QueryComponentByType(&MeshFilter::s_TypeRecord))->SetMesh(plain);
    UseMaterial(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), 0);
    const MetaPassRendererEntry entry = Entry();
    std::vector<uint8_t> albedo(4 * 4 * 4, 0);
    m_Renderer->SetAdditionalVertexStreams(stream);
    // No downsample and no dilation, so the raw coverage is seen; a single dilation pass would
    // already spread column 2 into column 1.
    ASSERT_TRUE(RenderAlbedo(4, 4, &entry, 1, albedo.data(), 0, 0, nullptr));
    // Texel centres lie at (x + 0.5) / 4, so columns 0 and 1 (0.125, 0.375) fall left of the drawn
    // half and columns 2 and 3 (0.625, 0.875) inside it. Row 1 stands for the others.
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(albedo[(size_t(1) * 4 + size_t(x)) * 4 + 3], x < 2 ? 0 : 255) << "right half drawn through the stream: " << x;
    // Both temporary meshes are detached before they are destroyed, so the renderer and its filter
    // are not left referring to them in tear-down.
    m_Renderer->SetAdditionalVertexStreams(nullptr);
    static_cast<MeshFilter*>(m_GameObject->QueryComponentByType(&MeshFilter::s_TypeRecord))->SetMesh(m_Mesh);
    Object::DestroySingleObject(stream);
    Object::DestroySingleObject(plain);
}
