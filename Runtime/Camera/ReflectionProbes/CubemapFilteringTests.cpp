#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"

namespace
{
// Keeps the filter values each face draw was given ("_Level", "_Texel", "_value"; -1 unset).
class CubeFilterRecordingDevice : public DrawRecordingDevice
{
public:
    struct Values
    {
        float level, texel, value;
    };
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    // ApplyCubeFilterPass calls this once before each quad, so values[i] belongs to draws[i] as
    // long as both are cleared together.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        values.push_back(Values { Read(properties, "_Level"), Read(properties, "_Texel"), Read(properties, "_value") });
    }
    static float Read(const ShaderPropertySheet& properties, const char* name)
    {
        FastPropertyName id;
        id.Init(name);
        // A property that was not set has a negative index and reads as -1, which keeps it apart
        // from a real 0.
        const int32_t index = properties.FindPropertyIndex(id.index, kShaderPropertyFloat);
        return index >= 0 ? properties.GetFloatAt(index) : -1.0f;
    }
    std::vector<Values> values;
};

class CubemapFilteringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returns with m_Device still null, which tells TearDown to leave the device that is
        // already there alone.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<CubeFilterRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // Textures and shaders go first, while the mapper and the device they were used with still
        // exist; the device goes last.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        m_Mapper.reset();
        DestroyGfxDevice();
    }

    // Passing false leaves the blur shader out, so the convolution lacks just one of its two
    // materials.
    void RegisterFilterShaders(bool withBlur = true)
    {
        for (const char* name : { "Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur" })
        {
            if (!withBlur && std::string(name) == "Hidden/CubeBlur")
                continue;
            Shader* shader = MakeOnePassShader(name);
            m_Mapper->Get().AddShader(*shader);
            m_Objects.push_back(shader);
        }
    }

    // Only the settings are filled in here; the filters take the size and the mip flag from them.
    RenderTexture* MakeCube(int32_t size, bool mips)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetDimension(4);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetMipMap(mips);
        m_Objects.push_back(texture);
        return texture;
    }

    CubeFilterRecordingDevice* m_Device = nullptr;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    std::vector<Object*> m_Objects;
};
}

TEST_F(CubemapFilteringTest, WithoutTexturesOrShadersNothingIsDrawn)
{
    RenderTexture* a = MakeCube(8, true);
    RenderTexture* b = MakeCube(8, true);
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, true), 0xFFFFFFFFu);   // no shaders yet
    EXPECT_EQ(BlendCubemap(a, b, a, 0.5f), 0);
    RegisterFilterShaders(false);
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, true), 0xFFFFFFFFu);   // no blur shader
    RegisterFilterShaders();
    // All the shaders are registered by now, so only the null texture can cause the refusal.
    EXPECT_EQ(ConvolveCubemap(nullptr, b, 0, 0x3F, 1, 3, true), 0xFFFFFFFFu);
    EXPECT_EQ(ConvolveCubemap(a, nullptr, 0, 0x3F, 1, 3, true), 0xFFFFFFFFu);
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(CubemapFilteringTest, TheBlurWalksTheMipsOfTheMaskedFaces)
{
    RegisterFilterShaders();
    RenderTexture* a = MakeCube(8, true);
    RenderTexture* b = MakeCube(8, true);
    // Mips 1 to 3 of five faces: the last face left out reports 0 and leaves a point-filtered.
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x1F, 1, 3, false), 0u);
    // Three mips of five faces. The first draw writes mip 1, with texel 1 / (8 >> 1) = 0.25 from
    // level 0; the last writes mip 3, with texel 1 from level 2.
    EXPECT_EQ(m_Device->draws.size(), 15u);
    ASSERT_EQ(m_Device->values.size(), 15u);
    EXPECT_EQ(m_Device->values[0].texel, 0.25f);
    EXPECT_EQ(m_Device->values[0].level, 0.0f);
    EXPECT_EQ(m_Device->values[14].texel, 1.0f);
    EXPECT_EQ(m_Device->values[14].level, 2.0f);
    EXPECT_EQ(a->GetSettings().m_FilterMode, 0);

    // All six faces, then the final pass: levels 0 and 2 copied back into b (12 faces), then
    // mips 1 to 3 of a from b's blurred levels by roughness (18); a becomes trilinear.
    m_Device->draws.clear();
    // Cleared along with draws so that the last value below comes from the second run.
    m_Device->values.clear();
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, true), 1u);
    EXPECT_EQ(m_Device->draws.size(), 18u + 12u + 18u);
    EXPECT_EQ(a->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(b->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(m_Device->values.back().level, 7.0f);   // the 1 x 1 mip reads the last level
}

TEST_F(CubemapFilteringTest, AOnePixelCubeSkipsTheBlur)
{
    RegisterFilterShaders();
    RenderTexture* a = MakeCube(1, false);
    RenderTexture* b = MakeCube(1, false);
    // 1 >> 1 is 0, so no mip is visited and the final pass, which needs the blur to have reached a
    // 1 x 1 mip, does not run either. The result is still bit 5 of the mask.
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 0, 5, true), 1u);
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(CubemapFilteringTest, BlendDrawsEveryFaceOfEveryMipWithTheFactorClamped)
{
    RegisterFilterShaders();
    RenderTexture* a = MakeCube(4, false);
    RenderTexture* b = MakeCube(4, false);
    struct Case
    {
        bool mips;
        float factor;
        size_t draws;
        float value;
    };
    // A 4-texel cube has mips 0 to 2, so 3 x 6 = 18 draws ending at level 2; without mips there
    // are 6, all at level 0. The factors 3 and -2 are clamped to 1 and 0.
    for (const Case& c : { Case { true, 3.0f, 18, 1.0f }, Case { false, -2.0f, 6, 0.0f }, Case { false, 0.25f, 6, 0.25f } })
    {
        m_Device->draws.clear();
        m_Device->values.clear();
        // The sources have no mips in any case, so it is the destination alone that sets the
        // number of draws.
        RenderTexture* destination = MakeCube(4, c.mips);
        EXPECT_EQ(BlendCubemap(a, b, destination, c.factor), 1);
        EXPECT_EQ(m_Device->draws.size(), c.draws);
        ASSERT_FALSE(m_Device->values.empty());
        EXPECT_EQ(m_Device->values[0].value, c.value);
        EXPECT_EQ(m_Device->values.back().level, c.mips ? 2.0f : 0.0f);
    }
}

// The cached materials outlive their shaders: once the shaders are gone the filters refuse again
// rather than drawing the materials with the error shader.
TEST_F(CubemapFilteringTest, MaterialsWhoseShadersWentAreNotDrawn)
{
    RegisterFilterShaders();
    RenderTexture* a = MakeCube(8, true);
    RenderTexture* b = MakeCube(8, true);
    // Both filters must succeed once here, so that all three materials are cached before their
    // shaders go.
    ASSERT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, true), 1u);
    ASSERT_EQ(BlendCubemap(a, b, a, 0.5f), 1);
    // Collected first and destroyed in a second loop, because erasing from m_Objects while walking
    // it would invalidate the iteration.
    std::vector<Object*> shaders;
    for (Object* object : m_Objects)
    {
        if (object->IsDerivedFrom(&Shader::s_TypeRecord))
            shaders.push_back(object);
    }
    for (Object* shader : shaders)
    {
        // Taken out of m_Objects before it is destroyed, or TearDown would destroy it a second
        // time.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), shader));
        Object::DestroySingleObject(shader);
    }
    // The runs above did draw, so without this the last check could not tell that the refused
    // calls drew nothing.
    m_Device->draws.clear();
    EXPECT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, true), 0xFFFFFFFFu);
    EXPECT_EQ(BlendCubemap(a, b, a, 0.5f), 0);
    EXPECT_TRUE(m_Device->draws.empty());
}
