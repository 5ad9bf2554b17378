#include "Runtime/Graphics/Mesh/RenderNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/ScopedGraphicsCaps.h"

namespace
{
ShaderTagID Tag(const char* text)
{
    return ShaderTagID::Intern(text);
}

// Grab passes need no programs; render textures without power-of-two sizes let them run.
class ReplacementSubShaderTest : public ::testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().nonPowerOfTwoLevel[1] = 2; }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
    }

    // One sub-shader per value of "RenderType" (null: the tag is missing), each with two grab
    // passes (a lone one is dropped).
    Shader* MakeShader(std::vector<const char*> renderTypes)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/Replacement";
        for (const char* renderType : renderTypes)
        {
            SerializedPass grab;
            grab.m_Type = kSerializedPassGrab;
            SerializedSubShader subShader;
            subShader.m_Passes.push_back(grab);
            subShader.m_Passes.push_back(grab);
            if (renderType != nullptr)
                subShader.m_Tags.Add(Tag("RenderType"), Tag(renderType));
            parsed.m_SubShaders.push_back(subShader);
        }
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        return shader;
    }

    ScopedCaps m_Caps;
    std::vector<Shader*> m_Shaders;
};

TEST_F(ReplacementSubShaderTest, TheMaterialsTagValuePicksTheReplacementSubShader)
{
    Shader* replacement = MakeShader({ "Opaque", "Transparent" });
    Shader* transparent = MakeShader({ "Transparent" });
    Shader* untagged = MakeShader({ nullptr });
    SharedMaterialData* overriding = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
    overriding->SetTagOverride(Tag("RenderType").id, Tag("Opaque").id);
    SharedMaterialData* plain = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
    const int32_t renderType = Tag("RenderType").id;

    struct Case
    {
        const char* what;
        const Shader* materialShader;
        ShaderReplaceData replace;
        const SharedMaterialData* material;
        int32_t expected;
    };
    const Case cases[] = {
        { "no replacement: the active sub-shader", transparent, {}, plain, transparent->GetActiveSubShaderIndex() },
        { "no tag: the first sub-shader", transparent, { replacement, 0 }, plain, 0 },
        { "the shader's tag", transparent, { replacement, renderType }, plain, 1 },
        { "the material's override wins", transparent, { replacement, renderType }, overriding, 0 },
        { "no value anywhere: not drawn", untagged, { replacement, renderType }, plain, -1 },
        { "a value no sub-shader has: not drawn", MakeShader({ "Cutout" }), { replacement, renderType }, plain, -1 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FindReplacementSubShader(test.materialShader, test.replace, test.material), test.expected) << test.what;
    overriding->Release();
    plain->Release();
}
}
