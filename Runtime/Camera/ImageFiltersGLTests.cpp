/*
 * Checks full-screen blits by the pixels they leave in a render target on an OpenGL ES device.
 * When there is a device, the fixture loads the project's copy shader and two small test shaders
 * whose GLSL is put together here from strings. A test makes its textures and materials, fills the
 * target with a known colour where the result depends on it, then blits or runs an effect chain
 * and reads the target back. The objects made on the way are listed in the fixture and destroyed
 * in its teardown.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// A full-screen pass that writes one colour, or adds one to "_MainTex".
std::string ColorProgram(const char* fragmentBody)
{
    // Both stages share one string and are told apart by VERTEX and FRAGMENT. The argument becomes
    // the whole body of the fragment main, so it must be complete statements that write out_Color.
    return std::string(
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform highp mat4 vorel_ObjectToWorld;\n"
        "uniform highp mat4 vorel_MatrixVP;\n"
        "uniform highp vec4 _MainTex_ST;\n"
        "in highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\n"
        "out highp vec2 vs_TEXCOORD0;\n"
        "void main()\n"
        "{\n"
        "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
        "    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform lowp sampler2D _MainTex;\n"
        "in highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out vec4 out_Color;\n"
        "void main()\n"
        "{\n") + fragmentBody + "}\n#endif\n";
}

// The destination factor alone separates the two kinds of pass: 1 adds the output to what the
// target holds, 0 replaces it.
BuiltinShaderPass FullScreenPass(const char* fragmentBody, bool additive)
{
    BuiltinShaderPass pass;
    pass.program = ColorProgram(fragmentBody);
    pass.zTest = 8;
    pass.zWrite = 0;
    pass.cull = 0;
    pass.sourceBlend = 1;
    pass.destinationBlend = additive ? 1 : 0;
    return pass;
}

// "_MainTex" has to be declared here: the tests blit without kBlitSetMainTex, and the source is
// then bound only because the material has that property.
BuiltinShaderDescription TestShader(int64_t localID, const char* name, std::vector<BuiltinShaderPass> passes)
{
    BuiltinShaderDescription description;
    description.localID = localID;
    description.name = name;
    BuiltinShaderProperty mainTex;
    mainTex.name = "_MainTex";
    mainTex.type = 4;
    mainTex.defaultTexture = "white";
    description.properties.push_back(mainTex);
    description.passes = std::move(passes);
    return description;
}

// Adds 16/255 to red, as the effects of the chain do.
Material* s_AddRedMaterial = nullptr;
// An effect callback receives only the component and two textures, so the context and the material
// reach it through these globals. Set both before DoRender runs the chain.
ShaderPassContext* s_ChainContext = nullptr;

void AddRedEffect(Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::BlitWithMaterial(*s_ChainContext, source, destination, 0, s_AddRedMaterial, -1, ImageFilters::kBlitSetTarget, -1,
        Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// Blits on the OpenGL ES device with shaders loaded from default resources the data builder wrote:
// the project's "Hidden/BlitCopy" and the test's own passes.
class ImageFiltersGLTest : public BuiltinShaderGLESFixture
{
protected:
    // A skip or failure in the base SetUp only returns from that call, so the state is checked
    // again before any shader is loaded.
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        LoadShaders();
    }

    void TearDown() override
    {
        // The active target is unbound before the temporaries are released and the textures
        // destroyed, and all of it comes before the base TearDown. Without a device nothing was
        // made, so there is nothing to release.
        if (HasDevice())
        {
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().ReleaseAll();
            for (int32_t index = 0; index < kBuiltinBlitMaterialCount; ++index)
            {
                if (Material* material = GetBlitMaterialIfMade(index))
                    Object::DestroySingleObject(material);
            }
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
        }
        BuiltinShaderGLESFixture::TearDown();
    }

    // Asks for index 0 only, since "Hidden/BlitCopy" is the one built-in blit shader that
    // LoadShaders provides. The material is made on first use, so after a test that never copied
    // it is made here and destroyed at once.
    static Material* GetBlitMaterialIfMade(int32_t index)
    {
        // A shader that is not loaded gives no material and only an error, which the test ignores.
        return index == kBlitCopy ? GetBlitMaterial(index) : nullptr;
    }

    void LoadShaders()
    {
        std::vector<BuiltinShaderDescription> descriptions =
            LoadedBuiltinShaders::FromList(kShaderFolder, [](const std::string& name) { return name == "Hidden/BlitCopy"; });
        // Stops the setup if the folder no longer yields exactly one shader of that name;
        // otherwise the copy test would fail later with a less direct message.
        ASSERT_EQ(descriptions.size(), 1u);
        // The first pass overwrites with red and the second adds blue, so the final colour tells
        // which passes ran and in which order.
        descriptions.push_back(TestShader(90001, "Test/RedThenBlue",
            { FullScreenPass("    out_Color = vec4(1.0, 0.0, 0.0, 1.0);\n", false), FullScreenPass("    out_Color = vec4(0.0, 0.0, 1.0, 1.0);\n", true) }));
        descriptions.push_back(TestShader(90002, "Test/AddRed",
            { FullScreenPass("    out_Color = texture(_MainTex, vs_TEXCOORD0) + vec4(16.0 / 255.0, 0.0, 0.0, 0.0);\n", false) }));
        // A fatal assertion inside a called function leaves only that function; the wrapper makes
        // this one return as well.
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(descriptions));
    }

    Material* MakeMaterial(const char* shaderName)
    {
        // The name must belong to a shader that LoadShaders has loaded. Pass the material to no
        // other owner, as TearDown destroys it through m_Objects.
        Material* material = Material::CreateMaterial(ScriptMapper::FindShader(shaderName), 0);
        m_Objects.push_back(material);
        return material;
    }

    RenderTexture* MakeTarget(int32_t size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        // The descriptor is a local copy, so the new size counts only once it is handed back, and
        // that has to happen before Create.
        RenderTextureDescriptor descriptor = texture->GetDescriptor();
        descriptor.width = descriptor.height = size;
        descriptor.depthFormat = 0;
        texture->SetRenderTextureDesc(descriptor);
        EXPECT_TRUE(texture->Create());
        m_Objects.push_back(texture);
        return texture;
    }

    // The target's pixels, bottom row first, as RGBA bytes.
    std::vector<uint8_t> Pixels(RenderTexture* target, int32_t size)
    {
        RenderTexture::SetActive(target);
        // Four bytes per texel: a 4 by 4 target gives 64 bytes, with 16 to a row.
        std::vector<uint8_t> rgba(4 * size_t(size) * size_t(size));
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, 0, size, size, rgba.data()));
        return rgba;
    }

    // Leaves the target active, so a caller that blits next should still name its destination.
    void Fill(RenderTexture* target, float r, float g, float b)
    {
        RenderTexture::SetActive(target);
        ClearColor(r, g, b);
    }

    std::vector<Object*> m_Objects;
    ShaderPassContext m_Context;
};
}

TEST_F(ImageFiltersGLTest, TheCopyShaderCopiesEveryTexelAndAnUpsideDownSourceReversesTheRows)
{
    Texture2D* source = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(source);
    ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32, 0));
    std::vector<PackedColorRGBA> texels(16);
    // Every texel differs from the others in red, green and blue, so one that lands in the wrong
    // place is noticed. Index 0 gives (0, 255, 64) and index 15 gives (240, 15, 184).
    for (int32_t index = 0; index < 16; ++index)
        texels[index] = PackedColorRGBA { uint8_t(16 * index), uint8_t(255 - 16 * index), uint8_t(64 + 8 * index), 255 };
    source->SetPixels32(0, texels.data(), 16);
    source->Apply();
    RenderTexture* target = MakeTarget(4);

    ImageFilters::Blit(m_Context, source, target, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
    std::vector<uint8_t> copied = Pixels(target, 4);
    EXPECT_EQ(0, std::memcmp(copied.data(), texels.data(), copied.size())) << m_Console->Text();

    source->FlipTexelSizeY(false);
    // Confirms that the flip took effect; with a positive height the second blit would just repeat
    // the first.
    ASSERT_LT(source->GetTexelSize().y, 0.0f);
    ImageFilters::Blit(m_Context, source, target, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
    std::vector<uint8_t> flipped = Pixels(target, 4);
    // The result is indexed in bytes and the source in texels: row 0 compares bytes 0 to 15 with
    // texels 12 to 15, the source's last row.
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(0, std::memcmp(&flipped[size_t(row) * 16], &texels[size_t(3 - row) * 4], 16)) << "row " << row;
}

TEST_F(ImageFiltersGLTest, EveryPassDrawsInOrderAndOnePassAlone)
{
    Material* material = MakeMaterial("Test/RedThenBlue");
    RenderTexture* target = MakeTarget(4);
    Fill(target, 0.0f, 0.0f, 0.0f);
    ImageFilters::BlitWithMaterial(m_Context, GetWhiteTexture(), target, 0, material, -1, ImageFilters::kBlitSetTarget, -1, Vector2f(1.0f, 1.0f),
        Vector2f(0.0f, 0.0f));
    RenderTexture::SetActive(target);
    // Red replaces black and blue is added to it, giving magenta. In the reverse order red would
    // overwrite the blue and the pixel would read 0xFF0000FF.
    EXPECT_EQ(Pixel(1, 2), 0xFF00FFFFu);

    // Pass 1 adds to the target, so the magenta left by the first blit must be cleared or the red
    // would still be there.
    Fill(target, 0.0f, 0.0f, 0.0f);
    ImageFilters::BlitWithMaterial(m_Context, GetWhiteTexture(), target, 0, material, 1, ImageFilters::kBlitSetTarget, -1, Vector2f(1.0f, 1.0f),
        Vector2f(0.0f, 0.0f));
    RenderTexture::SetActive(target);
    EXPECT_EQ(Pixel(1, 2), 0x0000FFFFu);
}

TEST_F(ImageFiltersGLTest, ThreeEffectsInPlaceEachAddTheirRed)
{
    s_AddRedMaterial = MakeMaterial("Test/AddRed");
    s_ChainContext = &m_Context;
    RenderTexture* target = MakeTarget(8);
    Fill(target, 64.0f / 255.0f, 32.0f / 255.0f, 128.0f / 255.0f);
    dynamic_array<ImageEffect> effects(kMemTempAlloc);
    // The three entries are equal, with a null user and the same callback. They go straight to
    // DoRender because AddImageEffect would keep only one of them.
    for (int32_t index = 0; index < 3; ++index)
    {
        ImageEffect effect;
        effect.callback = AddRedEffect;
        effects.push_back(effect);
    }

    ImageFilters::DoRender(m_Context, target, target, effects);
    RenderTexture::SetActive(target);
    // Red is 64 + 3 * 16 = 112, while green and blue keep 32 and 128, so the pixel reads
    // 0x702080FF. A skipped effect would leave red at 96.
    EXPECT_EQ(Pixel(3, 5), uint32_t(64 + 48) << 24 | 32u << 16 | 128u << 8 | 0xFFu) << m_Console->Text();
}
