#include "Runtime/Shaders/ScriptMapper.h"

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Shader.h"

namespace
{
Shader* NewShader(const char* name, uint32_t hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    shader->SetName(name);
    shader->SetHideFlags(hideFlags);
    return shader;
}
}

TEST(ScriptMapper, LegacyNamesMapExactlyAndOnce)
{
    const struct
    {
        const char* name;
        const char* replacement;
    } cases[] = {
        { "Diffuse", "Legacy Shaders/Diffuse" },
        { " Diffuse", "Legacy Shaders/Diffuse" },
        { "diffuse", nullptr },
        { "Diffuse ", nullptr },
        { "Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse" },
        { "RenderFX/Skybox", "Skybox/6 Sided" },
        { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
        { "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" },
        { "Legacy Shaders/Diffuse", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };
    for (const auto& testCase : cases)
    {
        const char* replacement = ScriptMapper::GetLegacyShaderName(testCase.name);
        if (testCase.replacement == nullptr)
            EXPECT_EQ(replacement, nullptr) << (testCase.name ? testCase.name : "(null)");
        else
            EXPECT_STREQ(replacement, testCase.replacement) << testCase.name;
    }
}

TEST(ScriptMapper, ChoiceAmongOneNamePrefersShadersNotHiddenAsBuiltin)
{
    Shader* plain = NewShader("Test/Same", 0);
    Shader* otherPlain = NewShader("Test/Same", 0);
    Shader* builtin = NewShader("Test/Same", 61);
    Shader* partlyHidden = NewShader("Test/Same", 60);
    const PPtr<Shader> missing(static_cast<InstanceID>(0x7FFFFF00));

    const struct
    {
        std::vector<Shader*> order;
        bool withMissing;
        Shader* expected;
    } cases[] = {
        { { plain, otherPlain }, false, otherPlain },
        { { plain, builtin }, false, plain },
        { { builtin, plain }, false, plain },
        { { builtin }, false, builtin },
        { { builtin, partlyHidden }, false, partlyHidden },
        { { plain }, true, plain },
        { {}, true, nullptr },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        dynamic_array<PPtr<Shader> > candidates(kMemTempAlloc);
        for (Shader* shader : cases[i].order)
            candidates.push_back(PPtr<Shader>(shader));
        if (cases[i].withMissing)
            candidates.push_back(missing);
        EXPECT_EQ(ChooseShaderOfName(candidates), cases[i].expected) << i;
    }
    for (Shader* shader : { plain, otherPlain, builtin, partlyHidden })
        Object::DestroySingleObject(shader);
}

TEST(ScriptMapper, FindShaderFallsBackToTheLegacyReplacement)
{
    Shader* replacement = NewShader("Legacy Shaders/Self-Illumin/Bumped Specular", 0);
    EXPECT_EQ(ScriptMapper::FindShader("Self-Illumin/BumpedSpecular"), replacement);
    EXPECT_EQ(ScriptMapper::FindShader("Self-Illumin/Bumped Specular"), replacement);
    EXPECT_EQ(ScriptMapper::FindShader("self-illumin/bumpedspecular"), nullptr);
    Object::DestroySingleObject(replacement);
}
